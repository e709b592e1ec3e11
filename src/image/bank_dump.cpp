#include "image/bank_dump.h"

#include "common/utf.h"
#include "image/opcua_table.h"
#include "image/parameter_block.h"

#include <cstdio>

namespace lantrov::image {

namespace {

constexpr std::size_t Bank1_Size = Parameter_Block_Size;
constexpr std::size_t Checksum_Offset = offsetof(TParameterBlock, checksum);
constexpr std::size_t Header_Size = OPC_UA_Header_Size;
constexpr std::size_t Server_Record_Size = OPC_UA_Server_Record_Size;
constexpr std::size_t Variable_Record_Size = OPC_UA_Var_Record_Size;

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

std::string Octets(std::string_view image, std::size_t offset)
{
    return std::to_string(static_cast<unsigned char>(image[offset])) + "." +
           std::to_string(static_cast<unsigned char>(image[offset + 1])) + "." +
           std::to_string(static_cast<unsigned char>(image[offset + 2])) + "." +
           std::to_string(static_cast<unsigned char>(image[offset + 3]));
}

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

const char* Node_Type_Label(std::uint32_t code)
{
    switch (code) {
    case 0: return "numeric";
    case 3: return "string";
    case 4: return "GUID";
    case 5: return "byte string";
    default: return "unknown";
    }
}

std::string Options_Text(std::uint32_t options)
{
    std::string text = Hex(options);
    const std::pair<std::uint32_t, const char*> bits[] = {
        {0x01, "on change"}, {0x02, "on command"}, {0x04, "on timer"},
        {0x10, "swap"},      {0x20, "swap word"},  {0x40, "swap all"},
    };
    std::string names;
    for (const auto& [bit, name] : bits) {
        if (options & bit) names += names.empty() ? name : std::string(", ") + name;
    }
    return names.empty() ? text : text + " (" + names + ")";
}

std::string Guid_Text_At(std::string_view image, std::size_t offset)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-", Get(image, offset, 4), Get(image, offset + 4, 2),
                  Get(image, offset + 6, 2));
    std::string guid = text;
    for (std::size_t i = 0; i < 8; ++i) {
        std::snprintf(text, sizeof text, "%02X", static_cast<unsigned char>(image[offset + 8 + i]));
        guid += text;
        if (i == 1) guid += '-';
    }
    return guid;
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
    const std::uint8_t serial_flags = static_cast<std::uint8_t>(image[97]);
    const std::uint32_t dhcp = Get(image, 1256, 2);
    const std::string_view name_field = image.substr(1300, 32);
    const std::string_view name = name_field.substr(0, name_field.find('\0'));
    const std::uint32_t stop_bits = static_cast<unsigned char>(image[430]);
    const std::uint32_t sum = Byte_Sum(image, Checksum_Offset);
    const std::uint32_t stored = Get(image, Checksum_Offset, 4);

    out.Field(0, "fixed", std::to_string(Get(image, 0, 4)));
    out.Field(4, "fixed", std::to_string(Get(image, 4, 4)));
    out.Field(12, "fixed", std::to_string(Get(image, 12, 4)));
    out.Field(24, "modbus_id", std::to_string(Get(image, 24, 4)));
    out.Field(40, "ip_address", Octets(image, 40));
    out.Field(44, "subnet_mask", Octets(image, 44));
    out.Field(48, "gateway", Octets(image, 48) + (Get(image, 48, 4) == 0xFFFFFFFF ? " (no gateway)" : ""));
    out.Field(52, "fixed", std::to_string(Get(image, 52, 2)));
    out.Field(54, "fixed", std::to_string(Get(image, 54, 2)));
    out.Field(56, "fixed", std::to_string(Get(image, 56, 2)));
    out.Field(97, "serial_flags",
              Hex(serial_flags) + ((serial_flags & 0x01) ? " (RS232" : " (RS485") +
                  ((serial_flags & 0x40) ? ", input register reading off)" : ")"));
    out.Field(400, "baud_rate", std::to_string(Get(image, 400, 4)));
    out.Field(424, "parity", std::to_string(static_cast<unsigned char>(image[424])));
    out.Field(430, "stop_bits", std::to_string(stop_bits) + (stop_bits == 2 ? " (two)" : stop_bits == 0 ? " (one)" : ""));
    out.Field(436, "data_bits", std::to_string(static_cast<unsigned char>(image[436])));
    out.Field(1256, "dhcp_flags",
              Hex(dhcp) + ((dhcp & 1) ? " (cable" : " (no cable") + ((dhcp & 2) ? ", Wi-Fi)" : ", no Wi-Fi)"));
    out.Field(1300, "device_name", Quoted(name));
    out.Field(1340, "dns_secondary", Octets(image, 1340));
    out.Field(1420, "dns_primary", Octets(image, 1420));
    out.Field(1572, "opcua_table_address", Hex(Get(image, 1572, 4)));
    out.Field(Checksum_Offset, "checksum",
              std::to_string(stored) + (stored == sum ? " (ok)" : " (wrong: the bytes sum to " + std::to_string(sum) + ")"));
    return std::move(out).Text();
}

std::string Dump_Bank2(std::string_view image, std::uint32_t base)
{
    Listing out;
    const Bank2_Reader texts(image, base);
    out.Line("bank 2: OPC UA table at " + Hex(base) + ", " + std::to_string(image.size()) + " bytes");
    if (image.size() < Header_Size) {
        out.Line("error: the image is shorter than its 16-byte header");
        return std::move(out).Text();
    }
    const std::uint32_t server_number = Get(image, 0, 4);
    out.Field(0, "server_number", std::to_string(server_number));
    out.Field(4, "ntp_poll", std::to_string(Get(image, 4, 4)));
    out.Field(8, "ntp_address_add", texts.Terminated_Text(Get(image, 8, 4)));
    out.Field(12, "opcua_server_add", Hex(Get(image, 12, 4)));

    const std::size_t servers_end = Header_Size + std::size_t{server_number} * Server_Record_Size;
    if (servers_end > image.size()) {
        out.Line("error: " + std::to_string(server_number) + " server records do not fit in the image");
        return std::move(out).Text();
    }
    for (std::uint32_t s = 0; s < server_number; ++s) {
        const std::size_t at = Header_Size + s * Server_Record_Size;
        out.Line("server " + std::to_string(s + 1));
        out.Field(at, "server_address_add", texts.Terminated_Text(Get(image, at, 4)));
        out.Field(at + 4, "user_pass_auth_flag", std::to_string(Get(image, at + 4, 4)));
        out.Field(at + 8, "username_add", texts.Terminated_Text(Get(image, at + 8, 4)));
        out.Field(at + 12, "password_add", texts.Terminated_Text(Get(image, at + 12, 4)));
        out.Field(at + 16, "cert_add", texts.Terminated_Text(Get(image, at + 16, 4)));
        out.Field(at + 20, "priv_key_add", texts.Terminated_Text(Get(image, at + 20, 4)));
        out.Field(at + 24, "security_type", std::to_string(Get(image, at + 24, 4)));
        out.Field(at + 28, "security_policy", std::to_string(Get(image, at + 28, 4)));
        const std::uint32_t requests = Get(image, at + 32, 4);
        const std::uint32_t requests_add = Get(image, at + 36, 4);
        out.Field(at + 32, "num_requests", std::to_string(requests));
        out.Field(at + 36, "requests_add", Hex(requests_add));

        for (std::uint32_t v = 0; v < requests; ++v) {
            const std::uint64_t address = std::uint64_t{requests_add} + std::uint64_t{v} * Variable_Record_Size;
            if (address < base || address - base + Variable_Record_Size > image.size()) {
                out.Line("  error: variable record " + std::to_string(v + 1) + " at " +
                         Hex(static_cast<std::uint32_t>(address)) + " lies outside the image");
                break;
            }
            const std::size_t r = static_cast<std::size_t>(address - base);
            const std::uint32_t type = Get(image, r + 2, 2);
            out.Line("  variable " + std::to_string(v + 1) + (image[r + 29] ? " (read)" : " (write)"));
            out.Field(r, "  namespaceIndex", std::to_string(Get(image, r, 2)));
            out.Field(r + 2, "  identifierType", std::to_string(type) + " (" + Node_Type_Label(type) + ")");
            if (type == 3 || type == 5) {
                out.Field(r + 4, type == 3 ? "  Astring" : "  byteString",
                          texts.Counted_Text(Get(image, r + 8, 4), Get(image, r + 4, 4)));
            } else if (type == 4) {
                out.Field(r + 4, "  Guid", Guid_Text_At(image, r + 4));
            } else {
                out.Field(r + 4, "  numeric", std::to_string(Get(image, r + 4, 4)));
            }
            out.Field(r + 20, "  position", std::to_string(Get(image, r + 20, 4)));
            out.Field(r + 24, "  time", std::to_string(Get(image, r + 24, 4)));
            out.Field(r + 28, "  Atype", std::to_string(static_cast<unsigned char>(image[r + 28])));
            out.Field(r + 29, "  is_read", std::to_string(static_cast<unsigned char>(image[r + 29])));
            out.Field(r + 30, "  options", Options_Text(static_cast<unsigned char>(image[r + 30])));
            out.Field(r + 31, "  StartBit", std::to_string(static_cast<unsigned char>(image[r + 31])));
            out.Field(r + 32, "  Start", std::to_string(Get(image, r + 32, 2)));
            out.Field(r + 34, "  Tot", std::to_string(Get(image, r + 34, 2)));
        }
    }
    return std::move(out).Text();
}

}  // namespace lantrov::image
