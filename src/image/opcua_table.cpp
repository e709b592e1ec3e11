#include "image/opcua_table.h"

#include "common/atomic_file.h"
#include "common/paths.h"
#include "common/utf.h"
#include "image/bank2_layout.h"
#include "image/opcua_client_reader.h"

#include <bit>
#include <cstring>
#include <type_traits>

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

// Visits the fields of `kind` in layout order.
template <class Layout, class Visit>
void For_Each_Field(const Layout& layout, TField_Kind kind, Visit visit)
{
    for (const auto& field : layout) {
        if (field.kind == kind) visit(field);
    }
}

// Visits the texts in the order the image stores them, each with its record
// and its address field: the zero-terminated texts of the header and of every
// server through `terminated`, then the identifier texts of every variable,
// which have no terminator, through `counted`.
template <class Table, class Terminated, class Counted>
void For_Each_Text(Table& table, Terminated terminated, Counted counted)
{
    For_Each_Field(Main_Layout, TField_Kind::Text_Address, [&](const auto& field) { terminated(table, field); });
    for (auto& server : table.opcua_server) {
        For_Each_Field(Server_Layout, TField_Kind::Text_Address, [&](const auto& field) { terminated(server, field); });
    }
    for (auto& server : table.opcua_server) {
        for (auto& var : server.requests) {
            if (const TIdentifier_Layout* layout = Find_Identifier_Layout(var.identifierType)) {
                For_Each_Field(layout->parts, TField_Kind::Counted_Text_Address,
                               [&](const auto& field) { counted(var, field); });
            }
        }
    }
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
    For_Each_Text(
        table,
        [&](auto& record, const auto& field) {
            const std::string& text = record.*field.text;
            record.*field.address = text.empty() ? empty : next;
            next += static_cast<std::uint32_t>(Terminated_Length(text));
        },
        [&](TOPC_UA_Var& var, const auto& field) {
            var.*field.address = next;
            next += static_cast<std::uint32_t>((var.*field.text).size());
        });
}

// Writes little-endian values and device texts into memory sized beforehand.
class Image_Writer {
public:
    explicit Image_Writer(std::uint8_t* at) : at_(at) {}

    void U8(std::uint8_t value) { *at_++ = value; }
    // The low `size` bytes of `value`; the host is little-endian like the device.
    void Uint(std::uint64_t value, std::size_t size)
    {
        static_assert(std::endian::native == std::endian::little);
        std::memcpy(at_, &value, size);
        at_ += size;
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

// The identifier area: the parts of the variable's identifier type, then zeros.
void Write_Identifier(Image_Writer& out, const TOPC_UA_Var& var)
{
    const TIdentifier_Layout* layout = Find_Identifier_Layout(var.identifierType);
    if (layout != nullptr) {
        for (const TRecord_Field<TOPC_UA_Var>& part : layout->parts) out.Uint(part.value(var), part.size);
    }
    out.Zeros(Identifier_Area_Size - (layout != nullptr ? Layout_Size(layout->parts) : 0));
}

// One record, field after field: the layout is contiguous, so the fields follow one another.
template <class Record, std::size_t N>
void Write_Record(Image_Writer& out, const TRecord_Field<Record> (&layout)[N], const Record& record)
{
    for (const TRecord_Field<Record>& field : layout) {
        if constexpr (std::is_same_v<Record, TOPC_UA_Var>) {
            if (field.kind == TField_Kind::Identifier) {
                Write_Identifier(out, record);
                continue;
            }
        }
        out.Uint(field.value(record), field.size);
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
    std::size_t size = OPC_UA_Header_Size + 1;  // the header and the shared empty text
    for (const TOPC_UA_Server& server : table.opcua_server) {
        size += OPC_UA_Server_Record_Size + server.requests.size() * OPC_UA_Var_Record_Size;
    }
    For_Each_Text(
        table, [&](const auto& record, const auto& field) { size += Terminated_Length(record.*field.text); },
        [&](const TOPC_UA_Var& var, const auto& field) { size += (var.*field.text).size(); });
    return size;
}

std::size_t Write_OPC_UA_Table(const TOPC_UA_Main& table, std::vector<std::uint8_t>& buffer, std::size_t position)
{
    const std::size_t end = position + OPC_UA_Table_Size(table);
    if (buffer.size() < end) buffer.resize(end);
    Image_Writer out(buffer.data() + position);

    Write_Record(out, Main_Layout, table);
    for (const TOPC_UA_Server& server : table.opcua_server) Write_Record(out, Server_Layout, server);
    for (const TOPC_UA_Server& server : table.opcua_server) {
        for (const TOPC_UA_Var& var : server.requests) Write_Record(out, Var_Layout, var);
    }

    out.U8(0);  // the shared empty text
    For_Each_Text(
        table, [&](const auto& record, const auto& field) { out.Terminated_Text(record.*field.text); },
        [&](const TOPC_UA_Var& var, const auto& field) { out.Text(var.*field.text); });
    return end;
}

std::string Device_Text(std::string_view text)
{
    return Is_Ascii(text) ? std::string(text) : Utf16_Low_Bytes(text, std::string_view::npos);
}

}  // namespace lantrov::image
