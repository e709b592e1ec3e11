#pragma once

#include <string>
#include <vector>

namespace lantrov::lang {

// The numbered texts every window shows. Once filled it always holds exactly
// String_Count entries; loading a language only replaces entries.
class String_Table {
public:
    static constexpr int String_Count = 3600;

    // Number of entries: 0 before Load_English_Table, String_Count after.
    int Size() const { return static_cast<int>(texts_.size()); }

    // The entry's text; a number outside the table gives an empty text.
    const std::string& Text(int number) const;
    const std::string& operator[](int number) const { return Text(number); }

    // Replaces one entry; numbers outside the table are ignored.
    void Set(int number, std::string text);

    // Empties the table and fills it with the built-in English texts.
    void Load_English_Table();

private:
    std::vector<std::string> texts_;
};

}  // namespace lantrov::lang
