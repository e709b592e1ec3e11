#pragma once

#include <cstdint>
#include <span>

namespace lantrov::device {

// CRC-32 as in Ethernet and zlib (reflected polynomial 0xEDB88320, initial
// value and final XOR 0xFFFFFFFF). `previous` continues a running CRC over
// several pieces: Crc32(b, Crc32(a)) equals the CRC of a followed by b.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous = 0);

}  // namespace lantrov::device
