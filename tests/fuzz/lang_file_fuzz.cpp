// A language file's bytes: decoding (byte-order mark, UTF-8, Windows-1252)
// and the line parser that overlays the string table.
#include "fuzz_support.h"

#include "common/utf.h"
#include "lang/lang_file.h"
#include "lang/string_table.h"

using namespace lantrov;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = fuzz::As_Text(data, size);
    const std::u16string text = lang::Decode_Lang_Text(bytes);

    // A file in valid UTF-8 without a byte-order mark reads as exactly its bytes.
    if (!bytes.starts_with("\xEF\xBB\xBF") && Is_Valid_Utf8(bytes)) {
        fuzz::Require(Utf16_To_Utf8(text) == bytes, "valid UTF-8 decodes to the same text");
    }

    // Blank entries make the copy per input cheap and leave only what the file set to check.
    static const lang::String_Table blank = [] {
        lang::String_Table table;
        table.Load_English_Table();
        for (int number = 0; number < table.Size(); ++number) table.Set(number, "");
        return table;
    }();
    lang::String_Table table = blank;
    lang::Apply_Lang_Text(table, text);
    // The windows hand every entry to Qt as UTF-8, whatever the file held.
    for (int number = 0; number < table.Size(); ++number) {
        fuzz::Require(Is_Valid_Utf8(table.Text(number)), "every table entry is valid UTF-8");
    }
    return 0;
}
