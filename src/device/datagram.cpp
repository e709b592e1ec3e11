/*
 * Turns a Datagram into the bytes laid out in datagram.h and back, and names commands and statuses
 * for messages. Encode appends the fields in wire order and ends with a CRC-32 of everything
 * before it. Decode checks the size, magic, version, the length field and that CRC before it reads
 * any field, so its fixed offsets only ever touch a buffer already known to hold a whole datagram.
 */
#include "device/datagram.h"

#include "device/crc32.h"

namespace lantrov::device {

namespace {

constexpr std::uint8_t Magic_0 = 'Q';
constexpr std::uint8_t Magic_1 = '7';
constexpr std::uint8_t Version = 1;
constexpr std::uint8_t Reply_Bit = 0x80;

void Put_U16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

}  // namespace

// Most significant byte first: 0x07A00 goes out as 00 00 7A 00.
void Put_U32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Reads four bytes at `offset` with no bounds check; the caller must keep offset + 4 within
// `bytes`.
std::uint32_t Get_U32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return std::uint32_t(bytes[offset]) << 24 | std::uint32_t(bytes[offset + 1]) << 16 |
           std::uint32_t(bytes[offset + 2]) << 8 | std::uint32_t(bytes[offset + 3]);
}

std::vector<std::uint8_t> Encode(const Datagram& d)
{
    std::vector<std::uint8_t> out;
    out.reserve(Header_Size + d.data.size() + Trailer_Size);
    out.push_back(Magic_0);
    out.push_back(Magic_1);
    out.push_back(Version);
    // Bit 7 marks a reply: a reply to Write (0x04) carries 0x84, and Decode masks the bit off
    // again.
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(d.command) | (d.reply ? Reply_Bit : 0)));
    Put_U32(out, d.session);
    Put_U32(out, d.sequence);
    Put_U32(out, d.address);
    Put_U32(out, d.argument);
    out.push_back(static_cast<std::uint8_t>(d.status));
    out.push_back(0);
    // Decode accepts a datagram only when 24 + this length + 4 equals its received size.
    Put_U16(out, static_cast<std::uint16_t>(d.data.size()));
    out.insert(out.end(), d.data.begin(), d.data.end());
    // The CRC covers bytes 0 to 23+n, exactly what has been appended so far.
    Put_U32(out, Crc32(out));
    return out;
}

std::optional<Datagram> Decode(std::span<const std::uint8_t> bytes)
{
    // From 28 bytes (no data) up to 1472.
    if (bytes.size() < Header_Size + Trailer_Size || bytes.size() > Max_Datagram) return std::nullopt;
    if (bytes[0] != Magic_0 || bytes[1] != Magic_1 || bytes[2] != Version) return std::nullopt;
    const std::size_t length = std::size_t(bytes[22]) << 8 | bytes[23];
    // For example, 1024 bytes of data need exactly 24 + 1024 + 4 = 1052 bytes.
    if (Header_Size + length + Trailer_Size != bytes.size()) return std::nullopt;
    const std::size_t body = Header_Size + length;
    if (Crc32(bytes.first(body)) != Get_U32(bytes, body)) return std::nullopt;

    Datagram d;
    d.reply = (bytes[3] & Reply_Bit) != 0;
    // The byte is cast without checking that it is a known command; Command_Name shows unknown
    // values as "unknown command".
    d.command = static_cast<Command>(bytes[3] & ~Reply_Bit);
    d.session = Get_U32(bytes, 4);
    d.sequence = Get_U32(bytes, 8);
    d.address = Get_U32(bytes, 12);
    d.argument = Get_U32(bytes, 16);
    d.status = static_cast<Status>(bytes[20]);
    d.data.assign(bytes.begin() + Header_Size, bytes.begin() + static_cast<std::ptrdiff_t>(body));
    return d;
}

std::string_view Command_Name(Command command)
{
    switch (command) {
    case Command::Open_Session: return "open session";
    case Command::Unlock: return "unlock";
    case Command::Erase: return "erase";
    case Command::Write: return "write";
    case Command::Finish_Write: return "finish write";
    case Command::Read: return "read";
    case Command::Write_Css: return "CSS write";
    case Command::Write_Internal_Data: return "internal-data write";
    case Command::Go_To_Boot: return "go to boot";
    case Command::Go_To_App: return "go to application";
    }
    return "unknown command";
}

std::string_view Status_Text(Status status)
{
    switch (status) {
    case Status::Ok: return "done";
    case Status::No_Session: return "no open session";
    case Status::Unknown_Command: return "unknown command";
    case Status::Bad_Arguments: return "bad arguments";
    case Status::Out_Of_Memory_Range: return "outside the device memory";
    case Status::Locked: return "memory locked by its protection";
    case Status::Wrong_Key: return "wrong protection address or value";
    case Status::Verify_Failed: return "memory differs from the data sent";
    case Status::Wrong_Port: return "not served on this port";
    }
    return "unknown status";
}

}  // namespace lantrov::device
