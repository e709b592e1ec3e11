#include "lang/load_language.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lantrov::lang {
namespace {

TEST(Load_Language, UsesTheNamedFileOnTopOfEnglish)
{
    test::Temp_Dir dir;
    test::Write_Bytes(dir / "Italiano.lng", "STR18 = Errore! Progetto non valido\n");
    test::Write_Bytes(dir / "Deutsch.lng", "STR0 = Anfang\n");
    String_Table table;
    std::string name = "Italiano";
    Load_Language(table, dir.Path(), name);
    EXPECT_EQ(table[18], "Errore! Progetto non valido");
    EXPECT_EQ(name, "Italiano");

    // Switching to a file that does not set entry 18 brings its English text back.
    name = "Deutsch";
    Load_Language(table, dir.Path(), name);
    EXPECT_EQ(table[0], "Anfang");
    EXPECT_EQ(table[18], "Error! Project not Valid");
}

TEST(Load_Language, MissingFileFallsBackToEnglish)
{
    struct Case {
        const char* name;
        std::string language;
        bool english_file;
        const char* entry_0;
    };
    const Case cases[] = {
        {"missing file, no English.lng", "Klingon", false, "Begin"},
        {"missing file, English.lng present", "Klingon", true, "Start"},
        {"empty name", "", true, "Start"},
    };
    for (const Case& c : cases) {
        test::Temp_Dir dir;
        test::Write_Bytes(dir / ".lng", "STR0 = Hidden\n");
        if (c.english_file) test::Write_Bytes(dir / "English.lng", "STR0 = Start\n");
        String_Table table;
        std::string name = c.language;
        EXPECT_EQ(Load_Language(table, dir.Path(), name), "") << c.name;
        EXPECT_EQ(name, "English") << c.name;
        EXPECT_EQ(table[0], c.entry_0) << c.name;
        EXPECT_EQ(table.Size(), 3600) << c.name;
    }
}

TEST(Load_Language, UnreadableFileFallsBackToEnglishAndSaysWhy)
{
    // Larger than a language file may be (without data blocks), or a folder in a file's place.
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {{"huge", "larger than"}, {"folder", "Is a directory"}};
    for (const auto& c : cases) {
        test::Temp_Dir dir;
        const std::string path = dir / "Italiano.lng";
        if (std::string(c.name) == "huge") {
            test::Write_Bytes(path, "STR0 = Inizio\n");
            std::filesystem::resize_file(path, 30ull << 30);
        } else {
            std::filesystem::create_directory(path);
        }
        test::Write_Bytes(dir / "English.lng", "STR0 = Start\n");
        String_Table table;
        std::string name = "Italiano";
        const std::string problem = Load_Language(table, dir.Path(), name);
        EXPECT_NE(problem.find(path), std::string::npos) << c.name << ": " << problem;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.name << ": " << problem;
        EXPECT_EQ(name, "English") << c.name;
        EXPECT_EQ(table[0], "Start") << c.name;
    }
}

}  // namespace
}  // namespace lantrov::lang
