/*
 * Tests the language-file reader. Lines of the form STR<number> = text replace entries of a
 * String_Table preloaded with the English texts, while malformed, out-of-range or unrecognised
 * lines leave entries as they were. Decode_Lang_Text turns raw file bytes into UTF-16 by honouring
 * byte-order marks and otherwise reading UTF-8 or Windows-1252. Apply_Lang_Text applies a whole
 * text, Apply_Lang_Line a single line, and Load_Lang_File reads a file from disk.
 */
#include "lang/lang_file.h"

#include "common/error.h"

#include "common/utf.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace lantrov::lang {
namespace {

// The bytes of a UTF-16 file with its byte-order mark.
std::string Utf16_File(std::u16string_view text, bool big_endian)
{
    // The mark is FF FE for little-endian and FE FF for big-endian; each UTF-16 unit then follows
    // as two bytes in that order, so U+20AC becomes AC 20 or 20 AC.
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
    }
    return bytes;
}

class Lang_File_Test : public ::testing::Test {
protected:
    // Every test starts from the English table, so an untouched entry can be compared with its
    // English text.
    void SetUp() override { table.Load_English_Table(); }

    void Apply(const std::string& utf8_text) { Apply_Lang_Text(table, Utf8_To_Utf16(utf8_text)); }

    String_Table table;
};

struct Line_Case {
    const char* name;
    const char* line;
    int number;            // entry looked at
    const char* expected;  // its text afterwards; nullptr: unchanged
};

TEST_F(Lang_File_Test, LineRules)
{
    // Comments start at /#/. Blanks around the text are dropped unless the text sits between
    // pilcrows. Without a blank before =, the character just before it is dropped, so STR12=Hello
    // sets entry 1 and STR5=Hello has no number left. Entries run from 0 to 3599.
    const Line_Case cases[] = {
        {"comment is cut", "STR12 = Hello /#/ greeting", 12, "Hello"},
        {"no blank before = drops the last digit", "STR12=Hello", 1, "Hello"},
        {"no blank before = leaves the full number alone", "STR12=Hello", 12, nullptr},
        {"one digit without blank is no number", "STR5=Hello", 5, nullptr},
        {"one digit with blank", "STR5 = Hello", 5, "Hello"},
        {"the character before = is dropped whatever it is", "STR7x= Seven", 7, "Seven"},
        {"blanks and tabs around the line", " \t STR300 = Options \t ", 300, "Options"},
        {"lower case str", "str13 = x", 13, nullptr},
        {"character before STR", "#STR13 = x", 13, nullptr},
        {"last entry", "STR3599 = X", 3599, "X"},
        {"above the table", "STR3600 = X", 3599, nullptr},
        {"negative number", "STR-1 = X", 0, nullptr},
        {"number with blanks inside the field", "STR 14  = Spaced", 14, "Spaced"},
        {"hexadecimal is not a number here", "STR$E = Hex", 14, nullptr},
        {"huge number", "STR99999999999 = X", 0, nullptr},
        {"no equals sign", "STR15 Hello", 15, nullptr},
        {"empty text", "STR9 =", 9, nullptr},
        {"blank text", "STR9 =    ", 9, nullptr},
        {"only a comment", "STR9 = /#/ nothing", 9, nullptr},
        {"pilcrows keep blanks", "STR9 = \u00B6  none \u00B6", 9, "  none "},
        {"two pilcrows give an empty text", "STR9 = \u00B6\u00B6", 9, ""},
        {"opening pilcrow only", "STR9 = \u00B6 open", 9, " open"},
        {"text after the closing pilcrow is dropped", "STR9 = \u00B6a\u00B6 b", 9, "a"},
        {"comment cut before pilcrows", "STR9 = \u00B6 a /#/ \u00B6", 9, " a"},
        {"second = belongs to the text", "STR16 = a = b", 16, "a = b"},
        {"non-ASCII text", "STR17 = Aggiorna Unit\u00E0", 17, "Aggiorna Unit\u00E0"},
    };
    for (const Line_Case& c : cases) {
        // A fresh table for each case keeps one case's change from showing in the next.
        String_Table fresh;
        fresh.Load_English_Table();
        const std::string before = fresh[c.number];
        Apply_Lang_Line(fresh, Utf8_To_Utf16(c.line));
        EXPECT_EQ(fresh[c.number], c.expected ? std::string(c.expected) : before) << c.name;
    }
}

TEST_F(Lang_File_Test, LaterLineWinsAndOtherLinesAreIgnored)
{
    // Lines end at \r\n, \r or \n. Comment, header and empty lines are ignored, and the later
    // STR18 replaces the earlier one.
    Apply("; a free comment line\n"
          "[Header]\n"
          "\n"
          "STR18 = First\r\n"
          "STR18 = Second\r"
          "STR19 = Nineteen");
    EXPECT_EQ(table[18], "Second");
    EXPECT_EQ(table[19], "Nineteen");
    EXPECT_EQ(table[20], "Set Communication");
}

TEST_F(Lang_File_Test, BadLinesAreSkippedAndTheRestIsRead)
{
    // The 100000-character line, the line with a NUL and the junk line are each skipped. Entries 2
    // and 3 keep their English text while 1 and 4 are read, and no entries are added.
    std::string text = "STR1 = One\n";
    text += "STR2 = " + std::string(100000, 'x') + "\n";     // a huge line
    text += std::string("STR3 = Th\0ree\n", 14);            // a NUL byte
    text += "\x01\x02\x03 junk \xFF\xFE\n";                     // junk
    text += "STR4 = Four\n";
    Apply_Lang_Text(table, Decode_Lang_Text(text));
    EXPECT_EQ(table[1], "One");
    EXPECT_EQ(table[2], "Step 2");
    EXPECT_EQ(table[3], "Step 3");
    EXPECT_EQ(table[4], "Four");
    EXPECT_EQ(table.Size(), String_Table::String_Count);
}

TEST(Decode_Lang_Text, HonoursByteOrderMarksAndFallsBackToWindows1252)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Every encoding of the same line must decode to the same text; in Windows-1252 the bytes E9
    // and 80 are e-acute and the euro sign.
    const std::string expected = "STR5 = Caf\u00E9 \u20AC";
    const Case cases[] = {
        {"UTF-8 with mark", "\xEF\xBB\xBF" "STR5 = Caf\xC3\xA9 \xE2\x82\xAC"},
        {"UTF-8 without mark", "STR5 = Caf\xC3\xA9 \xE2\x82\xAC"},
        {"Windows-1252", "STR5 = Caf\xE9 \x80"},
        {"UTF-16 LE", Utf16_File(u"STR5 = Caf\u00E9 \u20AC", false)},
        {"UTF-16 BE", Utf16_File(u"STR5 = Caf\u00E9 \u20AC", true)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16_To_Utf8(Decode_Lang_Text(c.bytes)), expected) << c.name;
    }
}

TEST(Load_Lang_File, ReadsAFileAndReportsAMissingOne)
{
    test::Temp_Dir dir;
    test::Write_Bytes(dir / "Italiano.lng", Utf16_File(u"STR0 = Inizio\r\nSTR1 = Passo 1\r\n", false));
    String_Table table;
    table.Load_English_Table();
    Load_Lang_File(table, dir / "Italiano.lng");
    EXPECT_EQ(table[0], "Inizio");
    EXPECT_EQ(table[1], "Passo 1");
    // A missing file throws Error and leaves the entries loaded before it in place.
    EXPECT_THROW(Load_Lang_File(table, dir / "Missing.lng"), Error);
    EXPECT_EQ(table[0], "Inizio");
}

}  // namespace
}  // namespace lantrov::lang
