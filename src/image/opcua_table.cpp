#include "image/opcua_table.h"

#include "common/atomic_file.h"
#include "common/file_limits.h"
#include "common/paths.h"
#include "common/utf.h"
#include "image/bank2_layout.h"
#include "image/opcua_client_reader.h"

#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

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

// Calls `visit` with the index of the layout of `identifier_type` in
// Identifier_Layouts as a compile-time constant; `none` when it has none.
template <std::size_t Index = 0, class Visit, class None>
void With_Identifier_Layout(std::uint32_t identifier_type, Visit visit, None none)
{
    if constexpr (Index == std::size(Identifier_Layouts)) {
        none();
    } else if (identifier_type == static_cast<std::uint32_t>(Identifier_Layouts[Index].identifierType)) {
        visit(std::integral_constant<std::size_t, Index>{});
    } else {
        With_Identifier_Layout<Index + 1>(identifier_type, visit, none);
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
            With_Identifier_Layout(
                var.identifierType,
                [&](auto index) {
                    For_Each_Field(Identifier_Layouts[index].parts, TField_Kind::Counted_Text_Address,
                                   [&](const auto& field) { counted(var, field); });
                },
                [] {});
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

// Writes the fields of `layout` in order; the layout is contiguous, so they
// follow one another. Unrolled at compile time, so that each field becomes a
// direct store of its member.
template <const auto& Layout, class Record>
void Write_Fields(Image_Writer& out, const Record& record);

// The identifier area: the parts of the variable's identifier type, then zeros.
void Write_Identifier(Image_Writer& out, const TOPC_UA_Var& var)
{
    With_Identifier_Layout(
        var.identifierType,
        [&](auto index) {
            static constexpr auto parts = Identifier_Layouts[index].parts;
            Write_Fields<parts>(out, var);
            out.Zeros(Identifier_Area_Size - Layout_Size(parts));
        },
        [&] { out.Zeros(Identifier_Area_Size); });
}

template <const auto& Layout, class Record>
void Write_Fields(Image_Writer& out, const Record& record)
{
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        const auto write = [&](const TRecord_Field<Record>& field) {
            if (field.kind == TField_Kind::Identifier) {
                if constexpr (std::is_same_v<Record, TOPC_UA_Var>) Write_Identifier(out, record);
            } else {
                out.Uint(field.value(record), field.size);
            }
        };
        (write(Layout[I]), ...);
    }(std::make_index_sequence<std::size(Layout)>());
}

}  // namespace

void Read_OPC_UA_Client(TOPC_UA_Main& table, const std::string& opc_ua_client_file, std::uint32_t base)
{
    // The list is replaced only once the whole file has been read.
    if (!Nothing_At(opc_ua_client_file)) {
        table.opcua_server =
            Read_Client_Servers(Read_File(opc_ua_client_file, Project_File_Limit), opc_ua_client_file);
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

    Write_Fields<Main_Layout>(out, table);
    for (const TOPC_UA_Server& server : table.opcua_server) Write_Fields<Server_Layout>(out, server);
    for (const TOPC_UA_Server& server : table.opcua_server) {
        for (const TOPC_UA_Var& var : server.requests) Write_Fields<Var_Layout>(out, var);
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
