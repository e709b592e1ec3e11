#include "image/bank_dump.h"

#include "common/utf.h"
#include "image/bank2_layout.h"
#include "image/parameter_block.h"
#include "opcua/guid.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace lantrov::image {

namespace {

constexpr std::size_t Bank1_Size = Parameter_Block_Size;
constexpr std::size_t Checksum_Offset = offsetof(TParameterBlock, checksum);

std::uint32_t Get(std::string_view image, std::size_t offset, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(image[offset + i])) << (8 * i);
    }
    return value;
}

std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Image bytes as a quoted text: one character per byte, control bytes escaped.
std::string Quoted(std::string_view bytes)
{
    std::string printable;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            printable += escaped;
        } else {
            printable += c;
        }
    }
    return "\"" + Latin1_To_Utf8(printable) + "\"";
}

class Listing {
public:
    void Field(std::size_t offset, std::string_view name, const std::string& value)
    {
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "%6zu  ", offset);
        text_ += prefix;
        text_ += name;
        text_ += std::string(name.size() < 22 ? 22 - name.size() : 1, ' ');
        text_ += value;
        text_ += '\n';
    }
    void Line(const std::string& line) { text_ += line + "\n"; }
    std::string Text() && { return std::move(text_); }

private:
    std::string text_;
};

std::uint32_t Byte_Sum(std::string_view image, std::size_t end)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < end; ++i) sum += static_cast<unsigned char>(image[i]);
    return sum;
}

// Resolves device addresses of bank 2 to texts inside the image.
class Bank2_Reader {
public:
    Bank2_Reader(std::string_view image, std::uint32_t base) : image_(image), base_(base) {}

    // A zero-terminated text at `address`, or a note why it cannot be read.
    std::string Terminated_Text(std::uint32_t address) const
    {
        if (!Inside(address)) return Hex(address) + " (outside the image)";
        const std::size_t start = address - base_;
        const std::size_t end = image_.find('\0', start);
        if (end == std::string_view::npos) return Hex(address) + " (text runs past the image end)";
        return Hex(address) + " " + Quoted(image_.substr(start, end - start));
    }

    // `length` bytes at `address`, or a note why they cannot be read.
    std::string Counted_Text(std::uint32_t address, std::uint32_t length) const
    {
        if (length == 0) return Hex(address) + " \"\"";
        if (!Inside(address) || address - base_ + std::size_t{length} > image_.size()) {
            return Hex(address) + " (" + std::to_string(length) + " bytes outside the image)";
        }
        return Hex(address) + " " + Quoted(image_.substr(address - base_, length));
    }

private:
    bool Inside(std::uint32_t address) const { return address >= base_ && address - base_ < image_.size(); }

    std::string_view image_;
    std::uint32_t base_;
};

std::string Options_Text(std::uint32_t options)
{
    std::string text = Hex(options);
    const std::pair<std::uint8_t, const char*> bits[] = {
        {Option_On_Change, "on change"}, {Option_On_Command, "on command"}, {Option_On_Timer, "on timer"},
        {Option_Swap, "swap"},           {Option_Swap_Word, "swap word"},   {Option_Swap_All, "swap all"},
    };
    std::string names;
    for (const auto& [bit, name] : bits) {
        if (options & bit) names += names.empty() ? name : std::string(", ") + name;
    }
    return names.empty() ? text : text + " (" + names + ")";
}

// The listed value of each bank 1 field, from the field's bytes.
std::string Decimal(std::string_view field)
{
    return std::to_string(Get(field, 0, field.size()));
}

std::string Hex_Value(std::string_view field)
{
    return Hex(Get(field, 0, field.size()));
}

std::string Octets(std::string_view field)
{
    return std::to_string(static_cast<unsigned char>(field[0])) + "." +
           std::to_string(static_cast<unsigned char>(field[1])) + "." +
           std::to_string(static_cast<unsigned char>(field[2])) + "." +
           std::to_string(static_cast<unsigned char>(field[3]));
}

std::string Gateway(std::string_view field)
{
    return Octets(field) + (Get(field, 0, 4) == 0xFFFFFFFF ? " (no gateway)" : "");
}

std::string Serial_Flags(std::string_view field)
{
    const auto flags = static_cast<std::uint8_t>(field[0]);
    return Hex(flags) + ((flags & Serial_Rs232) ? " (RS232" : " (RS485") +
           ((flags & Serial_Input_Register_Off) ? ", input register reading off)" : ")");
}

std::string Stop_Bits(std::string_view field)
{
    const auto stop_bits = static_cast<unsigned char>(field[0]);
    return std::to_string(stop_bits) + (stop_bits == 2 ? " (two)" : stop_bits == 0 ? " (one)" : "");
}

std::string Dhcp_Flags(std::string_view field)
{
    const std::uint32_t dhcp = Get(field, 0, field.size());
    return Hex(dhcp) + ((dhcp & Dhcp_Cable) ? " (cable" : " (no cable") + ((dhcp & Dhcp_WiFi) ? ", Wi-Fi)" : ", no Wi-Fi)");
}

std::string Zero_Padded_Text(std::string_view field)
{
    return Quoted(field.substr(0, field.find('\0')));
}

struct TBank1_Field {
    std::string_view name;
    std::size_t offset;
    std::size_t size;
    std::string (*show)(std::string_view field);
};

#define LANTROV_BANK1_FIELD(name, member, show) \
    TBank1_Field { name, offsetof(TParameterBlock, member), sizeof(TParameterBlock::member), show }

// The listed fields of the parameter block, in offset order; the checksum follows them.
constexpr TBank1_Field Bank1_Fields[] = {
    LANTROV_BANK1_FIELD("fixed", fixed_0, Decimal),
    LANTROV_BANK1_FIELD("fixed", fixed_4, Decimal),
    LANTROV_BANK1_FIELD("fixed", fixed_12, Decimal),
    LANTROV_BANK1_FIELD("modbus_id", modbus_id, Decimal),
    LANTROV_BANK1_FIELD("ip_address", ip_address, Octets),
    LANTROV_BANK1_FIELD("subnet_mask", subnet_mask, Octets),
    LANTROV_BANK1_FIELD("gateway", gateway, Gateway),
    LANTROV_BANK1_FIELD("fixed", fixed_52, Decimal),
    LANTROV_BANK1_FIELD("fixed", fixed_54, Decimal),
    LANTROV_BANK1_FIELD("fixed", fixed_56, Decimal),
    LANTROV_BANK1_FIELD("serial_flags", serial_flags, Serial_Flags),
    LANTROV_BANK1_FIELD("baud_rate", baud_rate, Decimal),
    LANTROV_BANK1_FIELD("parity", parity, Decimal),
    LANTROV_BANK1_FIELD("stop_bits", stop_bits, Stop_Bits),
    LANTROV_BANK1_FIELD("data_bits", data_bits, Decimal),
    LANTROV_BANK1_FIELD("dhcp_flags", dhcp_flags, Dhcp_Flags),
    LANTROV_BANK1_FIELD("device_name", device_name, Zero_Padded_Text),
    LANTROV_BANK1_FIELD("dns_secondary", dns_secondary, Octets),
    LANTROV_BANK1_FIELD("dns_primary", dns_primary, Octets),
    LANTROV_BANK1_FIELD("opcua_table_address", opcua_table_address, Hex_Value),
};

#undef LANTROV_BANK1_FIELD

// The GUID in an identifier area at `at`, read by the parts of its layout.
opcua::TOPC_UA_Guid Guid_At(std::string_view image, std::size_t at)
{
    constexpr const auto& data1 = Field_Named(Guid_Identifier, "data1");
    constexpr const auto& data2 = Field_Named(Guid_Identifier, "data2");
    constexpr const auto& data3 = Field_Named(Guid_Identifier, "data3");
    constexpr const auto& data4 = Field_Named(Guid_Identifier, "data4");
    opcua::TOPC_UA_Guid guid;
    guid.data1 = Get(image, at + data1.offset, data1.size);
    guid.data2 = static_cast<std::uint16_t>(Get(image, at + data2.offset, data2.size));
    guid.data3 = static_cast<std::uint16_t>(Get(image, at + data3.offset, data3.size));
    std::memcpy(guid.data4.data(), image.data() + at + data4.offset, guid.data4.size());
    return guid;
}

// The value of an identifier area at `at`: a number, a GUID, or a text with its address.
std::string Identifier_Value(const TIdentifier_Layout& layout, std::string_view image, std::size_t at,
                             const Bank2_Reader& texts)
{
    if (layout.identifierType == opcua::Node_Guid) return opcua::Guid_Text(Guid_At(image, at));
    std::uint32_t length = 0;
    for (const TRecord_Field<TOPC_UA_Var>& part : layout.parts) {
        const std::uint32_t value = Get(image, at + part.offset, part.size);
        if (part.kind == TField_Kind::Text_Length) length = value;
        if (part.kind == TField_Kind::Counted_Text_Address) return texts.Counted_Text(value, length);
    }
    return std::to_string(Get(image, at + layout.parts[0].offset, layout.parts[0].size));
}

// Lists the record at `at` field by field, each name after `indent`.
template <class Record, std::size_t N>
void List_Record(Listing& out, std::string_view image, std::size_t at, const TRecord_Field<Record> (&layout)[N],
                 const Bank2_Reader& texts, const std::string& indent)
{
    for (const TRecord_Field<Record>& field : layout) {
        const std::size_t offset = at + field.offset;
        const std::uint32_t value = field.kind == TField_Kind::Identifier ? 0 : Get(image, offset, field.size);
        const std::string name = indent + std::string(field.name);
        switch (field.kind) {
        case TField_Kind::Address: out.Field(offset, name, Hex(value)); break;
        case TField_Kind::Text_Address: out.Field(offset, name, texts.Terminated_Text(value)); break;
        case TField_Kind::Options: out.Field(offset, name, Options_Text(value)); break;
        case TField_Kind::Node_Type: {
            const TIdentifier_Layout* identifier = Find_Identifier_Layout(value);
            out.Field(offset, name,
                      std::to_string(value) + " (" + std::string(identifier ? identifier->label : "unknown") + ")");
            break;
        }
        case TField_Kind::Identifier: {
            // A code without a layout of its own is shown as a number.
            constexpr const auto& type = Field_Named(Var_Layout, "identifierType");
            const TIdentifier_Layout* identifier = Find_Identifier_Layout(Get(image, at + type.offset, type.size));
            const TIdentifier_Layout& shown = identifier ? *identifier : Identifier_Layouts[0];
            out.Field(offset, indent + std::string(shown.name), Identifier_Value(shown, image, offset, texts));
            break;
        }
        default: out.Field(offset, name, std::to_string(value)); break;
        }
    }
}

}  // namespace

bool Looks_Like_Bank1(std::string_view image)
{
    return image.size() == Bank1_Size && Byte_Sum(image, Checksum_Offset) == Get(image, Checksum_Offset, 4);
}

std::string Dump_Bank1(std::string_view image)
{
    Listing out;
    out.Line("bank 1: parameter block, " + std::to_string(image.size()) + " bytes");
    if (image.size() != Bank1_Size) {
        out.Line("error: a parameter block is 2048 bytes");
        return std::move(out).Text();
    }
    for (const TBank1_Field& field : Bank1_Fields) {
        out.Field(field.offset, field.name, field.show(image.substr(field.offset, field.size)));
    }
    const std::uint32_t sum = Byte_Sum(image, Checksum_Offset);
    const std::uint32_t stored = Get(image, Checksum_Offset, 4);
    out.Field(Checksum_Offset, "checksum",
              std::to_string(stored) + (stored == sum ? " (ok)" : " (wrong: the bytes sum to " + std::to_string(sum) + ")"));
    return std::move(out).Text();
}

std::string Dump_Bank2(std::string_view image, std::uint32_t base)
{
    constexpr const auto& server_number_field = Field_Named(Main_Layout, "server_number");
    constexpr const auto& num_requests_field = Field_Named(Server_Layout, "num_requests");
    constexpr const auto& requests_add_field = Field_Named(Server_Layout, "requests_add");
    constexpr const auto& is_read_field = Field_Named(Var_Layout, "is_read");

    Listing out;
    const Bank2_Reader texts(image, base);
    out.Line("bank 2: OPC UA table at " + Hex(base) + ", " + std::to_string(image.size()) + " bytes");
    if (image.size() < OPC_UA_Header_Size) {
        out.Line("error: the image is shorter than its " + std::to_string(OPC_UA_Header_Size) + "-byte header");
        return std::move(out).Text();
    }
    List_Record(out, image, 0, Main_Layout, texts, "");

    const std::uint32_t server_number = Get(image, server_number_field.offset, server_number_field.size);
    const std::size_t servers_end = OPC_UA_Header_Size + std::size_t{server_number} * OPC_UA_Server_Record_Size;
    if (servers_end > image.size()) {
        out.Line("error: " + std::to_string(server_number) + " server records do not fit in the image");
        return std::move(out).Text();
    }
    for (std::uint32_t s = 0; s < server_number; ++s) {
        const std::size_t at = OPC_UA_Header_Size + s * OPC_UA_Server_Record_Size;
        out.Line("server " + std::to_string(s + 1));
        List_Record(out, image, at, Server_Layout, texts, "");

        const std::uint32_t requests = Get(image, at + num_requests_field.offset, num_requests_field.size);
        const std::uint32_t requests_add = Get(image, at + requests_add_field.offset, requests_add_field.size);
        for (std::uint32_t v = 0; v < requests; ++v) {
            const std::uint64_t address = std::uint64_t{requests_add} + std::uint64_t{v} * OPC_UA_Var_Record_Size;
            if (address < base || address - base + OPC_UA_Var_Record_Size > image.size()) {
                out.Line("  error: variable record " + std::to_string(v + 1) + " at " +
                         Hex(static_cast<std::uint32_t>(address)) + " lies outside the image");
                break;
            }
            const std::size_t r = static_cast<std::size_t>(address - base);
            out.Line("  variable " + std::to_string(v + 1) + (image[r + is_read_field.offset] ? " (read)" : " (write)"));
            List_Record(out, image, r, Var_Layout, texts, "  ");
        }
    }
    return std::move(out).Text();
}

}  // namespace lantrov::image
