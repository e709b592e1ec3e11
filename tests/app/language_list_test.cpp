#include "app/language_list.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lantrov::app {
namespace {

namespace fs = std::filesystem;

TEST(Create_Lang_List, ListsLngFilesThatAreNotReadOnlyIgnoringCase)
{
    test::Temp_Dir dir;
    for (const char* name : {"gamma.lng", "Zulu.lng", "alpha.lng", "b.lng", "B.lng", "Beta.lng", "Écrit.lng",
                             "ReadOnly.lng", "Shared.lng", "Upper.LNG", "notes.txt", "a.lng.bak", ".lng"}) {
        test::Write_Bytes(dir / name, "STR300 = x\n");
    }
    fs::permissions(dir / "ReadOnly.lng", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Readable, and writable by its group only: not read-only, though its owner may not write it.
    fs::permissions(dir / "Shared.lng", fs::perms::owner_read | fs::perms::group_read | fs::perms::group_write |
                                            fs::perms::others_read);
    fs::create_directory(dir / "x.lng");

    const std::vector<std::string> expected = {"alpha.lng", "B.lng",      "b.lng",    "Beta.lng",
                                               "gamma.lng", "Shared.lng", "Zulu.lng", "Écrit.lng"};
    EXPECT_EQ(Create_Lang_List(dir.Path()), expected);
    EXPECT_TRUE(Create_Lang_List(dir / "missing").empty());
}

TEST(Lang_Page, PagesSlotsAndButtons)
{
    struct Case {
        int count, page;
        TLang_Page shown;
    };
    const Case cases[] = {
        {7, 1, {2, 6, false, true}},  {7, 2, {2, 1, true, false}},   {6, 1, {1, 6, false, false}},
        {1, 1, {1, 1, false, false}}, {12, 2, {2, 6, true, false}},  {13, 2, {3, 6, true, true}},
        {13, 3, {3, 1, true, false}}, {0, 1, {0, 0, false, false}},  // nothing to show, nowhere to go
    };
    for (const Case& c : cases) {
        const TLang_Page shown = Lang_Page(c.count, c.page);
        const std::string where = std::to_string(c.count) + " languages, page " + std::to_string(c.page);
        EXPECT_EQ(shown.pages, c.shown.pages) << where;
        EXPECT_EQ(shown.slot_count, c.shown.slot_count) << where;
        EXPECT_EQ(shown.prev_visible, c.shown.prev_visible) << where;
        EXPECT_EQ(shown.next_visible, c.shown.next_visible) << where;
    }
}

TEST(Lang_Page, EntriesAndSteps)
{
    EXPECT_EQ(Lang_Entry(1, 1), 0);
    EXPECT_EQ(Lang_Entry(1, 6), 5);
    EXPECT_EQ(Lang_Entry(2, 1), 6);
    EXPECT_EQ(Lang_Entry(3, 2), 13);

    struct Case {
        int page, pages;
        bool forward;
        int result;
    };
    const Case steps[] = {
        {1, 2, true, 2}, {2, 2, true, 2}, {2, 2, false, 1}, {1, 2, false, 1}, {1, 0, true, 1}, {1, 0, false, 1},
    };
    for (const Case& c : steps) {
        EXPECT_EQ(Step_Lang_Page(c.page, c.pages, c.forward), c.result)
            << c.page << " of " << c.pages << (c.forward ? " forward" : " back");
    }
    EXPECT_EQ(Lang_Name_Of("Italiano.lng"), "Italiano");
}

TEST(Flag_Picture, OwnFlagThenDefaultThenNone)
{
    test::Temp_Dir dir;
    EXPECT_EQ(Flag_Picture(dir.Path(), "Italiano"), "");
    test::Write_Bytes(dir / "DefaultFlag.bmp", "BM");
    EXPECT_EQ(Flag_Picture(dir.Path(), "Italiano"), dir / "DefaultFlag.bmp");
    test::Write_Bytes(dir / "Italiano.bmp", "BM");
    EXPECT_EQ(Flag_Picture(dir.Path(), "Italiano"), dir / "Italiano.bmp");
    fs::create_directory(dir / "Deutsch.bmp");  // a folder is no picture
    EXPECT_EQ(Flag_Picture(dir.Path(), "Deutsch"), dir / "DefaultFlag.bmp");
}

}  // namespace
}  // namespace lantrov::app
