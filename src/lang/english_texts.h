#pragma once

#include <cstddef>

namespace lantrov::lang {

// One built-in English text of the string table. Entries not listed are " ".
struct English_Text {
    int number;
    const char* text;  // UTF-8
};

extern const English_Text English_Texts[];
extern const std::size_t English_Text_Count;

}  // namespace lantrov::lang
