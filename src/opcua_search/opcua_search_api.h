#pragma once

// The C interface of the OPC_UA_Search browsing library, shared by the
// library and the program that loads it.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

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

#ifdef __cplusplus
}
#endif
