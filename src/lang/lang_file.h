#pragma once

#include "lang/string_table.h"

#include <string>
#include <string_view>

namespace lantrov::lang {

// Decodes a language file's bytes: a byte-order mark selects UTF-8, UTF-16 LE
// or UTF-16 BE; without one the bytes are UTF-8 when valid, else Windows-1252.
std::u16string Decode_Lang_Text(std::string_view bytes);

// Applies one line of a language file ("STR<number> = <text> /#/ comment")
// to the table; a line of any other form changes nothing.
void Apply_Lang_Line(String_Table& table, std::u16string_view line);

// Applies the lines of a decoded language file in order (CR LF, LF or CR ends).
void Apply_Lang_Text(String_Table& table, std::u16string_view text);

// Overlays a language file on the table. A file that cannot be read, or is
// larger than a language file may be, changes nothing and throws an Error naming it.
void Load_Lang_File(String_Table& table, const std::string& path);

}  // namespace lantrov::lang
