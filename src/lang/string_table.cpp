/*
 * Keeps the numbered interface texts in a vector indexed by number; reads and writes outside its
 * range are ignored.
 */
#include "lang/string_table.h"

#include "lang/english_texts.h"

namespace lantrov::lang {

const std::string& String_Table::Text(int number) const
{
    static const std::string empty;
    if (number < 0 || number >= Size()) return empty;
    return texts_[static_cast<std::size_t>(number)];
}

void String_Table::Set(int number, std::string text)
{
    if (number < 0 || number >= Size()) return;
    texts_[static_cast<std::size_t>(number)] = std::move(text);
}

void String_Table::Load_English_Table()
{
    // The table is sized to String_Count with a one-space text first, so numbers the English list
    // leaves out keep that text.
    texts_.assign(String_Count, " ");
    for (std::size_t i = 0; i < English_Text_Count; ++i) {
        texts_[static_cast<std::size_t>(English_Texts[i].number)] = English_Texts[i].text;
    }
}

}  // namespace lantrov::lang
