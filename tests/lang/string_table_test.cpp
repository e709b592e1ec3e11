#include "lang/english_texts.h"
#include "lang/string_table.h"

#include <gtest/gtest.h>

#include <set>

namespace lantrov::lang {
namespace {

TEST(String_Table, EnglishTableHasEveryEntryWithItsBlanks)
{
    String_Table table;
    EXPECT_EQ(table.Size(), 0);
    table.Load_English_Table();
    ASSERT_EQ(table.Size(), 3600);

    EXPECT_EQ(table[0], "Begin");
    EXPECT_EQ(table[9], "None Configuration Opened ");
    EXPECT_EQ(table[18], "Error! Project not Valid");
    EXPECT_EQ(table[306], " / ");
    EXPECT_EQ(table[410], "Insert Third byte of IP Address");
    EXPECT_EQ(table[1300], "Error in Server Number %d in Read Variable %d!! Position must be between 0 and %d");
    EXPECT_EQ(table[3419], "Error Secondary DNS!! DNS 4 must be between 0 and 255");
    EXPECT_EQ(table[28], " ") << "unquoted entries are a single blank";
    EXPECT_EQ(table[3599], " ");
}

TEST(String_Table, BuiltInTextsAreUniqueAndInRange)
{
    std::set<int> seen;
    for (std::size_t i = 0; i < English_Text_Count; ++i) {
        const int number = English_Texts[i].number;
        EXPECT_GE(number, 0);
        EXPECT_LT(number, String_Table::String_Count);
        EXPECT_TRUE(seen.insert(number).second) << "entry " << number << " twice";
    }
}

TEST(String_Table, ReloadRestoresEnglishAndOutOfRangeIsHarmless)
{
    String_Table table;
    table.Load_English_Table();
    table.Set(18, "Errore");
    table.Set(3600, "ignored");
    table.Set(-1, "ignored");
    EXPECT_EQ(table[18], "Errore");
    EXPECT_EQ(table[3600], "");
    table.Load_English_Table();
    EXPECT_EQ(table[18], "Error! Project not Valid");
}

}  // namespace
}  // namespace lantrov::lang
