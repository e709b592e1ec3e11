#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace lantrov::device {

// One datagram of the update protocol, request or reply (docs/device_protocol.md).
// On the wire, big-endian:
//   0  2  magic "Q7"          12  4  address
//   2  1  version (1)         16  4  argument
//   3  1  command; bit 7 set  20  1  status (0 in a request)
//         in a reply          21  1  reserved (0)
//   4  4  session             22  2  data length n
//   8  4  sequence            24  n  data
//                             24+n 4 CRC-32 of bytes 0 .. 23+n
enum class Command : std::uint8_t {
    Open_Session = 0x01,
    Unlock = 0x02,
    Erase = 0x03,
    Write = 0x04,
    Finish_Write = 0x05,
    Read = 0x06,
    Write_Css = 0x07,
    Write_Internal_Data = 0x08,
    Go_To_Boot = 0x09,
    Go_To_App = 0x0A,
};

enum class Status : std::uint8_t {
    Ok = 0,
    No_Session = 1,
    Unknown_Command = 2,
    Bad_Arguments = 3,
    Out_Of_Memory_Range = 4,
    Locked = 5,
    Wrong_Key = 6,
    Verify_Failed = 7,
    Wrong_Port = 8,
};

inline constexpr std::size_t Header_Size = 24;
inline constexpr std::size_t Trailer_Size = 4;
// Every datagram fits one Ethernet frame without IP fragmentation:
// 1500 bytes of MTU less 20 of IP header and 8 of UDP header.
inline constexpr std::size_t Max_Datagram = 1472;
inline constexpr std::size_t Max_Data = Max_Datagram - Header_Size - Trailer_Size;
// The data of one write or read: a power of two under Max_Data, so every
// region (2048-byte bank 1, KiB-sized firmware) splits into whole chunks
// aligned with the device's pages.
inline constexpr std::size_t Chunk_Size = 1024;

struct Datagram {
    Command command = Command::Open_Session;
    bool reply = false;
    std::uint32_t session = 0;
    std::uint32_t sequence = 0;
    std::uint32_t address = 0;
    std::uint32_t argument = 0;
    Status status = Status::Ok;
    std::vector<std::uint8_t> data;  // at most Max_Data bytes
};

std::vector<std::uint8_t> Encode(const Datagram& datagram);

// Nothing when the bytes are not one whole, intact datagram: too short or too
// long, wrong magic or version, a data length that disagrees with the size,
// or a CRC that does not match. Such a datagram is dropped unanswered.
std::optional<Datagram> Decode(std::span<const std::uint8_t> bytes);

// The command's name as the user reads it in a failure message.
std::string_view Command_Name(Command command);
std::string_view Status_Text(Status status);

// Big-endian fields inside a datagram's data.
void Put_U32(std::vector<std::uint8_t>& out, std::uint32_t value);
std::uint32_t Get_U32(std::span<const std::uint8_t> bytes, std::size_t offset);

}  // namespace lantrov::device
