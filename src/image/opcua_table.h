#pragma once

#include "opcua/guid.h"
#include "opcua/var_types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lantrov::image {

// Bank 2: the device's OPC UA work list. A 16-byte header, one 40-byte record
// per server, one 36-byte record per variable, one zero byte that is the
// shared empty text, then the texts. Every `_add` field is a device address
// (base + offset in the image), so the device uses the records in place.
// The records hold their texts already in the device's form (Device_Text),
// so a text's length is its size and the image takes it as it is.
// The records' layout in the image is described in bank2_layout.h.

// Where the device loads bank 2, and the most it holds.
inline constexpr std::uint32_t OPC_UA_Table_Base = 0x80000;
inline constexpr std::size_t OPC_UA_Table_Capacity = 131072;

// Bits of TOPC_UA_Var::options.
inline constexpr std::uint8_t Option_On_Change = 0x01;
inline constexpr std::uint8_t Option_On_Command = 0x02;
inline constexpr std::uint8_t Option_On_Timer = 0x04;
inline constexpr std::uint8_t Option_Swap = 0x10;
inline constexpr std::uint8_t Option_Swap_Word = 0x20;
inline constexpr std::uint8_t Option_Swap_All = 0x40;

// A UTF-8 text in the device's form: the low byte of each UTF-16 code unit,
// so characters above U+00FF keep only their low byte and the length counts
// UTF-16 code units.
std::string Device_Text(std::string_view text);

// One enabled variable. Only the identifier field that `identifierType`
// selects is filled (`numeric`, `Astring`, `Guid` or `byteString`); the image
// stores no other.
struct TOPC_UA_Var {
    std::uint16_t namespaceIndex = 0;
    std::uint16_t identifierType = 0;  // 0 numeric, 3 string, 4 GUID, 5 byte string
    std::uint32_t numeric = 0;
    std::string Astring;
    std::uint32_t Astring_add = 0;
    opcua::TOPC_UA_Guid Guid;
    std::string byteString;
    std::uint32_t byteString_add = 0;
    std::uint32_t position = 0;
    std::uint32_t time = 0;
    std::uint8_t Atype = 0;
    std::uint8_t is_read = 0;
    std::uint8_t options = 0;
    std::uint8_t StartBit = 0;
    std::uint16_t Start = 0;  // first byte used within the value
    std::uint16_t Tot = 0;    // number of bytes used
};

// One enabled server: enabled read variables first, then enabled write variables.
struct TOPC_UA_Server {
    std::string server_address;
    std::uint32_t server_address_add = 0;
    std::uint32_t user_pass_auth_flag = 0;  // authorization code
    std::string username;
    std::uint32_t username_add = 0;
    std::string password;
    std::uint32_t password_add = 0;
    std::string cert;
    std::uint32_t cert_add = 0;
    std::string priv_key;
    std::uint32_t priv_key_add = 0;
    std::uint32_t security_type = 0;  // security type code + 1
    std::uint32_t security_policy = 0;
    std::uint32_t num_requests = 0;
    std::vector<TOPC_UA_Var> requests;
    std::uint32_t requests_add = 0;
};

struct TOPC_UA_Main {
    std::uint32_t server_number = 0;
    std::uint32_t ntp_poll = 0;  // from ParGen.xml
    std::string ntp_address;     // from ParGen.xml, in the device's form
    std::uint32_t ntp_address_add = 0;
    std::vector<TOPC_UA_Server> opcua_server;
    std::uint32_t opcua_server_add = 0;
};

// Reads the enabled servers and variables of OPC_UA_Client.xml into `table`
// when the file exists, replacing its server list; then, in either case,
// computes every device address for `base`. The NTP fields are left as they
// are. A file that is not well-formed XML, lacks a structure element or a
// required attribute, or holds a NameSpaceIndex, Position or read Time that is
// not an integer throws an Error naming the file, the server, the variable
// and the attribute; `table` is then unchanged.
void Read_OPC_UA_Client(TOPC_UA_Main& table, const std::string& opc_ua_client_file, std::uint32_t base);

// The length of the image that Write_OPC_UA_Table produces for `table`.
std::size_t OPC_UA_Table_Size(const TOPC_UA_Main& table);

// Writes the image into `buffer` at `position` (growing the buffer when
// needed) and returns the position after its last byte. The addresses must
// have been computed by Read_OPC_UA_Client for the table as it is.
std::size_t Write_OPC_UA_Table(const TOPC_UA_Main& table, std::vector<std::uint8_t>& buffer, std::size_t position);

// The variable type lookups for `Start` and `Tot` live with the variable type table.
using opcua::Is_String_Type;
using opcua::Var_Type_Size;

}  // namespace lantrov::image
