#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace lantrov::lang {

// A message format of the string table with its successive "%d" replaced by
// `values` in order; every other character, other "%" sequences and surplus
// "%d" are kept as they are, so a translated text can never misuse the values.
std::string Fill_Numbers(std::string_view format, std::initializer_list<int> values);

}  // namespace lantrov::lang
