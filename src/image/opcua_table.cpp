#include "image/opcua_table.h"

#include "common/atomic_file.h"
#include "common/paths.h"
#include "common/utf.h"
#include "image/opcua_client_reader.h"
#include "opcua/enumerations.h"

#include <cstring>

namespace lantrov::image {

namespace {

// Eight bytes at a time: certificates and keys can be megabytes long.
bool Is_Ascii(std::string_view text)
{
    std::uint64_t bits = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        bits |= word;
    }
    for (; i < text.size(); ++i) bits |= static_cast<unsigned char>(text[i]);
    return (bits & 0x8080808080808080u) == 0;
}

// A text the image stores with a terminating zero, or not at all when empty.
std::size_t Terminated_Length(const std::string& text)
{
    return text.empty() ? 0 : text.size() + 1;
}

// The identifier text of a variable; it has no terminator, its length is in the record.
std::string_view Identifier_Text(const TOPC_UA_Var& var)
{
    if (var.identifierType == opcua::Node_String) return var.Astring;
    if (var.identifierType == opcua::Node_ByteString) return var.byteString;
    return {};
}

// The address pass: records first, then the shared empty text E, then the
// texts in the order the image stores them.
void Compute_Addresses(TOPC_UA_Main& table, std::uint32_t base)
{
    table.server_number = static_cast<std::uint32_t>(table.opcua_server.size());
    table.opcua_server_add = base + static_cast<std::uint32_t>(OPC_UA_Header_Size);

    std::uint32_t records =
        table.opcua_server_add + table.server_number * static_cast<std::uint32_t>(OPC_UA_Server_Record_Size);
    for (TOPC_UA_Server& server : table.opcua_server) {
        server.num_requests = static_cast<std::uint32_t>(server.requests.size());
        server.requests_add = records;
        records += server.num_requests * static_cast<std::uint32_t>(OPC_UA_Var_Record_Size);
    }

    const std::uint32_t empty = records;
    std::uint32_t next = empty + 1;
    const auto place = [&](const std::string& text) {
        if (text.empty()) return empty;
        const std::uint32_t address = next;
        next += static_cast<std::uint32_t>(text.size() + 1);
        return address;
    };

    table.ntp_address_add = place(table.ntp_address);
    for (TOPC_UA_Server& server : table.opcua_server) {
        server.server_address_add = place(server.server_address);
        server.username_add = place(server.username);
        server.password_add = place(server.password);
        server.cert_add = place(server.cert);
        server.priv_key_add = place(server.priv_key);
    }
    for (TOPC_UA_Server& server : table.opcua_server) {
        for (TOPC_UA_Var& var : server.requests) {
            if (var.identifierType == opcua::Node_String) {
                var.Astring_add = next;
                next += static_cast<std::uint32_t>(var.Astring.size());
            } else if (var.identifierType == opcua::Node_ByteString) {
                var.byteString_add = next;
                next += static_cast<std::uint32_t>(var.byteString.size());
            }
        }
    }
}

// Writes little-endian values and device texts into memory sized beforehand.
class Image_Writer {
public:
    explicit Image_Writer(std::uint8_t* at) : at_(at) {}

    void U8(std::uint8_t value) { *at_++ = value; }
    void U16(std::uint16_t value)
    {
        U8(static_cast<std::uint8_t>(value));
        U8(static_cast<std::uint8_t>(value >> 8));
    }
    void U32(std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8) U8(static_cast<std::uint8_t>(value >> shift));
    }
    void Zeros(std::size_t count)
    {
        std::memset(at_, 0, count);
        at_ += count;
    }
    void Text(std::string_view text)
    {
        if (text.empty()) return;
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }
    void Terminated_Text(std::string_view text)
    {
        if (text.empty()) return;
        Text(text);
        U8(0);
    }

private:

    std::uint8_t* at_;
};

void Write_Identifier(Image_Writer& out, const TOPC_UA_Var& var)
{
    switch (var.identifierType) {
    case opcua::Node_Numeric:
        out.U32(var.numeric);
        out.Zeros(12);
        break;
    case opcua::Node_String:
        out.U32(static_cast<std::uint32_t>(var.Astring.size()));
        out.U32(var.Astring_add);
        out.Zeros(8);
        break;
    case opcua::Node_Guid:
        out.U32(var.Guid.data1);
        out.U16(var.Guid.data2);
        out.U16(var.Guid.data3);
        for (const std::uint8_t byte : var.Guid.data4) out.U8(byte);
        break;
    case opcua::Node_ByteString:
        out.U32(static_cast<std::uint32_t>(var.byteString.size()));
        out.U32(var.byteString_add);
        out.Zeros(8);
        break;
    default:
        out.Zeros(16);
        break;
    }
}

}  // namespace

void Read_OPC_UA_Client(TOPC_UA_Main& table, const std::string& opc_ua_client_file, std::uint32_t base)
{
    // The list is replaced only once the whole file has been read.
    if (File_Exists(opc_ua_client_file)) {
        table.opcua_server = Read_Client_Servers(Read_File(opc_ua_client_file), opc_ua_client_file);
    }
    Compute_Addresses(table, base);
}

std::size_t OPC_UA_Table_Size(const TOPC_UA_Main& table)
{
    std::size_t size = OPC_UA_Header_Size + 1 + Terminated_Length(table.ntp_address);
    for (const TOPC_UA_Server& server : table.opcua_server) {
        size += OPC_UA_Server_Record_Size + Terminated_Length(server.server_address) +
                Terminated_Length(server.username) + Terminated_Length(server.password) +
                Terminated_Length(server.cert) + Terminated_Length(server.priv_key);
        for (const TOPC_UA_Var& var : server.requests) {
            size += OPC_UA_Var_Record_Size + Identifier_Text(var).size();
        }
    }
    return size;
}

std::size_t Write_OPC_UA_Table(const TOPC_UA_Main& table, std::vector<std::uint8_t>& buffer, std::size_t position)
{
    const std::size_t end = position + OPC_UA_Table_Size(table);
    if (buffer.size() < end) buffer.resize(end);
    Image_Writer out(buffer.data() + position);

    out.U32(table.server_number);
    out.U32(table.ntp_poll);
    out.U32(table.ntp_address_add);
    out.U32(table.opcua_server_add);

    for (const TOPC_UA_Server& server : table.opcua_server) {
        out.U32(server.server_address_add);
        out.U32(server.user_pass_auth_flag);
        out.U32(server.username_add);
        out.U32(server.password_add);
        out.U32(server.cert_add);
        out.U32(server.priv_key_add);
        out.U32(server.security_type);
        out.U32(server.security_policy);
        out.U32(server.num_requests);
        out.U32(server.requests_add);
    }

    for (const TOPC_UA_Server& server : table.opcua_server) {
        for (const TOPC_UA_Var& var : server.requests) {
            out.U16(var.namespaceIndex);
            out.U16(var.identifierType);
            Write_Identifier(out, var);
            out.U32(var.position);
            out.U32(var.time);
            out.U8(var.Atype);
            out.U8(var.is_read);
            out.U8(var.options);
            out.U8(var.StartBit);
            out.U16(var.Start);
            out.U16(var.Tot);
        }
    }

    out.U8(0);  // the shared empty text
    out.Terminated_Text(table.ntp_address);
    for (const TOPC_UA_Server& server : table.opcua_server) {
        out.Terminated_Text(server.server_address);
        out.Terminated_Text(server.username);
        out.Terminated_Text(server.password);
        out.Terminated_Text(server.cert);
        out.Terminated_Text(server.priv_key);
    }
    for (const TOPC_UA_Server& server : table.opcua_server) {
        for (const TOPC_UA_Var& var : server.requests) out.Text(Identifier_Text(var));
    }
    return end;
}

std::string Device_Text(std::string_view text)
{
    return Is_Ascii(text) ? std::string(text) : Utf16_Low_Bytes(text, std::string_view::npos);
}

}  // namespace lantrov::image
