#pragma once

#include "lang/string_table.h"

#include <string>

namespace lantrov::lang {

// Makes the table hold the built-in English texts overlaid with the language
// file `language_dir`/`language_name`.lng. When that file is missing or cannot
// be read, `language_name` becomes "English" and "English.lng", if present, is
// used. Gives why a file that is there could not be read, or an empty text.
std::string Load_Language(String_Table& table, const std::string& language_dir, std::string& language_name);

}  // namespace lantrov::lang
