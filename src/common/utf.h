#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lantrov {

// Texts inside the core are UTF-8. Where the device or a file format counts
// "characters", it counts UTF-16 code units, so these helpers convert both ways.
// Malformed input never fails: each bad sequence becomes U+FFFD.

bool Is_Valid_Utf8(std::string_view text);
std::u16string Utf8_To_Utf16(std::string_view text);
std::string Utf16_To_Utf8(std::u16string_view text);

// Decodes raw UTF-16 bytes (no byte-order mark); an odd last byte is dropped.
std::u16string Utf16_Bytes_To_Utf16(std::string_view bytes, bool big_endian);

// Decodes Windows-1252; the five bytes it leaves undefined map to U+0081 etc.
std::u16string Windows1252_To_Utf16(std::string_view bytes);

// Reads bytes as ISO-8859-1: each byte becomes the character of the same
// number, so raw bytes survive a later Utf16_Low_Bytes unchanged.
std::string Latin1_To_Utf8(std::string_view bytes);

// The first `max_units` UTF-16 code units of `text`, each stored as its low
// byte: how the device keeps a name in an 8-bit field.
std::string Utf16_Low_Bytes(std::string_view text, std::size_t max_units);

}  // namespace lantrov
