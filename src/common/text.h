#pragma once

#include <string>
#include <string_view>

namespace lantrov {

// Removes blanks and control characters (every byte up to the space) from both ends.
std::string_view Trim(std::string_view text);

// Upper-cases the ASCII letters a to z and leaves every other byte alone.
std::string Upper_Ascii(std::string_view text);

// True when the two texts are equal once their ASCII letters are upper-cased.
bool Equal_Upper_Ascii(std::string_view a, std::string_view b);

}  // namespace lantrov
