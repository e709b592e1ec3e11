#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lantrov::image {

// Readable listings of the two device images, for integrators and tests:
// every field with its offset, every device address resolved to its text.
// Damaged or truncated images are listed as far as they go, with a note
// where they stop making sense; nothing is read outside the image.

// True when `image` is 2048 bytes whose stored checksum matches.
bool Looks_Like_Bank1(std::string_view image);

std::string Dump_Bank1(std::string_view image);
std::string Dump_Bank2(std::string_view image, std::uint32_t base);

}  // namespace lantrov::image
