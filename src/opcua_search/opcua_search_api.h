#pragma once

// The C interface of the OPC_UA_Search browsing library, shared by the
// library and the program that loads it.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The server to browse. Field order and types are those of the 32-bit
// record of 32 bytes; the texts are native pointers to zero-terminated
// UTF-8 texts (none may be null; an unused one is empty).
typedef struct opcua_server_to_discover {
    const char* server_address;   // opc.tcp://host:port[/path]
    int32_t user_pass_auth_flag;  // 0 anonymous, 1 user name and password, 2 certificate
    const char* username;
    const char* password;
    const char* cert;
    const char* priv_key;
    int32_t security_type;        // 0 none, 1 sign, 2 sign and encrypt
    int32_t security_policy;      // 0 None .. 5 Aes256_Sha256_RsaPss
} opcua_server_to_discover;

// One variable found on a server. Field order and types are those of the
// 32-bit record of 56 bytes; the text fields are native pointers, so on a
// 64-bit build the record is larger and its offsets differ. The texts are
// zero-terminated and stay valid until the next opcua_client_begin.
typedef struct opcua_structure {
    uint16_t nameSpaceIndex;
    uint16_t identifierType;  // 0 numeric, 3 string, 4 GUID, 5 byte string
    uint32_t numeric;
    const char* stringname;   // UTF-8
    uint32_t stringLength;
    uint32_t guide1;
    uint16_t guide2;
    uint16_t guide3;
    uint8_t guide4[8];
    const char* byteString;   // the identifier's raw bytes, one character per byte
    uint32_t byteStringLength;
    const char* displayName;  // UTF-8
    uint32_t displayNameLength;
    int32_t dataType;         // variable type code, 0 Boolean to 14 ByteString; others possible
    uint8_t accessLevel;      // bit 0 readable, bit 1 writable; 0 is taken as both
    uint8_t spare[3];
} opcua_structure;

// Connects to the server, browses it and returns the number of variables
// found; 0 or less means nothing is listed, whatever the reason.
int32_t opcua_client_begin(opcua_server_to_discover server);

// What a caller may watch of a browse while it runs on another thread.
// Both fields are read and written atomically (__atomic builtins or
// std::atomic_ref); the caller zeroes them before the call.
typedef struct opcua_browse_watch {
    int32_t found;   // set by the library: variables found so far
    int32_t cancel;  // set by the caller: non-zero abandons the browse
} opcua_browse_watch;

// Optional entry point: opcua_client_begin, watched. `watch` stays valid
// until the call returns; once `cancel` is set the call returns 0 soon,
// within a fraction of a second, whatever the server does.
int32_t opcua_client_begin_watched(opcua_server_to_discover server, opcua_browse_watch* watch);

// Fills `record` with variable number `index` (0 <= index < the number the
// last opcua_client_begin returned); gives 0, or -1 for a bad index or record.
int32_t opcua_return_variable(opcua_structure* record, int32_t index);

#ifdef __cplusplus
}
#endif
