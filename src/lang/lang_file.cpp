#include "lang/lang_file.h"

#include "common/atomic_file.h"
#include "common/file_limits.h"
#include "common/error.h"
#include "common/text_to_int.h"
#include "common/utf.h"

namespace lantrov::lang {

namespace {

constexpr char16_t Pilcrow = u'\u00B6';

// A line longer than this cannot be a caption or a message: it is skipped whole.
constexpr std::size_t Max_Line_Units = 65536;

// Removes blanks and control characters from both ends.
std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && text.front() <= u' ') text.remove_prefix(1);
    while (!text.empty() && text.back() <= u' ') text.remove_suffix(1);
    return text;
}

// An optional sign and decimal digits, within the table's range; -1 otherwise.
int Entry_Number(std::u16string_view text)
{
    std::string ascii;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool sign = i == 0 && (c == u'+' || c == u'-');
        if (!sign && (c < u'0' || c > u'9')) return -1;
        ascii += static_cast<char>(c);
    }
    return Text_To_Int_Def(ascii, -1);
}

}  // namespace

std::u16string Decode_Lang_Text(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF")) return Utf8_To_Utf16(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE")) return Utf16_Bytes_To_Utf16(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return Utf16_Bytes_To_Utf16(bytes.substr(2), true);
    if (Is_Valid_Utf8(bytes)) return Utf8_To_Utf16(bytes);
    return Windows1252_To_Utf16(bytes);
}

void Apply_Lang_Line(String_Table& table, std::u16string_view line)
{
    line = Trim(line);
    if (line.size() > Max_Line_Units || line.find(u'\0') != std::u16string_view::npos) return;
    if (!line.starts_with(u"STR")) return;

    // The number runs from after "STR" up to the character before "=", which
    // the format reserves for a blank and is dropped whatever it is.
    const std::size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos || equals < 5) return;
    const int number = Entry_Number(Trim(line.substr(3, equals - 4)));
    if (number < 0 || number >= String_Table::String_Count) return;

    std::u16string_view text = Trim(line.substr(equals + 1));
    if (const std::size_t comment = text.find(u"/#/"); comment != std::u16string_view::npos) {
        text = Trim(text.substr(0, comment));
    }
    if (text.empty()) return;

    // Pilcrows protect leading and trailing blanks: the text runs from after
    // an opening one to before the next one, and nothing trims it again.
    if (text.front() == Pilcrow) text.remove_prefix(1);
    if (const std::size_t close = text.find(Pilcrow); close != std::u16string_view::npos) {
        text = text.substr(0, close);
    }
    table.Set(number, Utf16_To_Utf8(text));
}

void Apply_Lang_Text(String_Table& table, std::u16string_view text)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
        Apply_Lang_Line(table, text.substr(start, end - start));
        if (end >= text.size()) break;
        start = end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
    }
}

void Load_Lang_File(String_Table& table, const std::string& path)
{
    Apply_Lang_Text(table, Decode_Lang_Text(Read_File(path, Language_File_Limit)));
}

}  // namespace lantrov::lang
