/*
 * Tests the software options dialog TFSoftOptions by finding its child controls by name and
 * clicking them, covering how the language list is paged and sorted, choosing a language through a
 * confirmation box, how the update controls follow the internet box, what OK and Cancel write
 * back, and the manual update check. Each test builds its own Options_Fixture, which points the
 * workspace's language folder at a temporary directory, loads the English string table and builds
 * the dialog. Language files and flags are written into that folder before show(). Message boxes
 * are answered by a Scripted_Boxes script, and links go through a replaceable URL opener.
 */
#include "app/options_dialog.h"

#include "app/web_links.h"
#include "support/find_control.h"
#include "support/scripted_boxes.h"
#include "support/temp_dir.h"
#include "ui/desktop.h"

#include <QCheckBox>
#include <QImage>
#include <QLocale>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace lantrov::app {
namespace {

namespace fs = std::filesystem;

// A language folder, the workspace and string table around it, and the dialog.
struct Options_Fixture {
    // The default version check reports no newer version, for tests that never press the check
    // button.
    explicit Options_Fixture(std::function<bool()> check_version = [] { return false; })
    {
        workspace.Language_Dir = dir.Path();
        strings.Load_English_Table();
        // The language-change callback counts calls and has the dialog reapply its texts through
        // Set_Lang. Because dialog is declared last, it is destroyed first, before the workspace
        // and string table it was given.
        dialog = std::make_unique<TFSoftOptions>(
            workspace, strings,
            [this] {
                ++language_changes;
                dialog->Set_Lang();
            },
            std::move(check_version));
    }

    // The file name is the language name plus ".lng" in the temporary folder. Empty content is
    // enough for a language to be listed.
    void Add_Language(const std::string& name, std::string_view content = "")
    {
        test::Write_Bytes(dir / (name + ".lng"), content);
    }

    // The dialog's control named `name`.
    template <class Control = QWidget>
    Control* Find(const char* name) const
    {
        return test::Find<Control>(dialog.get(), name);
    }
    QLabel* Label(const char* name) const { return Find<QLabel>(name); }
    QCheckBox* Box(const char* name) const { return Find<QCheckBox>(name); }

    // Counts how many of the six name slots are visible on the current page. With seven listed
    // languages, the first page shows 6 and the second shows 1.
    int Shown_Slots() const
    {
        int shown = 0;
        for (const char* name : {"L_L1", "L_L2", "L_L3", "L_L4", "L_L5", "L_L6"}) {
            shown += Label(name)->isVisible() ? 1 : 0;
        }
        return shown;
    }

    // Selects the tab holding `name` so that its controls become visible and can take clicks.
    void Show_Tab(const char* name) const { Find<QTabWidget>("PC_Options")->setCurrentWidget(Find(name)); }

    test::Temp_Dir dir;
    TWorkspace workspace;
    lang::String_Table strings;
    int language_changes = 0;
    std::unique_ptr<TFSoftOptions> dialog;
};

// Writes a 24 by 16 red BMP. A failed save stops only this helper, not the calling test.
void Write_Flag(const std::string& path)
{
    QImage flag(24, 16, QImage::Format_RGB32);
    flag.fill(Qt::red);
    ASSERT_TRUE(flag.save(QString::fromStdString(path), "BMP"));
}

TEST(TFSoftOptions, SevenLanguagesGiveTwoPages)
{
    Options_Fixture f;
    // Sorted without regard to case, these are Alpha, bulgarian, Czech, Danish, english, French,
    // then Greek, so Greek is the only one pushed onto page 2.
    for (const char* name : {"Greek", "bulgarian", "Czech", "Danish", "english", "French", "Alpha"}) {
        f.Add_Language(name);
    }
    f.Add_Language("Locked");
    // Taking away every write bit keeps Locked.lng out of the list, as the check on page 2 shows.
    fs::permissions(f.dir / "Locked.lng", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Only Alpha gets a flag, and there is no DefaultFlag.bmp, so I_L2 stays hidden.
    Write_Flag(f.dir / "Alpha.bmp");
    f.dialog->show();

    EXPECT_EQ(f.Label("L_Page_Lang")->text(), "Page 1 / 2");
    EXPECT_EQ(f.Shown_Slots(), 6);
    EXPECT_EQ(f.Label("L_L1")->text(), "Alpha");
    EXPECT_EQ(f.Label("L_L2")->text(), "bulgarian");
    EXPECT_EQ(f.Label("L_L6")->text(), "French");
    EXPECT_TRUE(f.Label("I_L1")->isVisible()) << "own flag";
    EXPECT_FALSE(f.Label("I_L2")->isVisible()) << "no flag and no default flag";
    EXPECT_FALSE(f.Find("Btn_Prev")->isVisible());
    EXPECT_TRUE(f.Find("Btn_Next")->isVisible());

    QTest::mouseClick(f.Find("Btn_Next"), Qt::LeftButton);
    EXPECT_EQ(f.Label("L_Page_Lang")->text(), "Page 2 / 2");
    EXPECT_EQ(f.Shown_Slots(), 1);
    EXPECT_EQ(f.Label("L_L1")->text(), "Greek") << "the read-only Locked.lng is not listed";
    EXPECT_TRUE(f.Find("Btn_Prev")->isVisible());
    EXPECT_FALSE(f.Find("Btn_Next")->isVisible());

    QTest::mouseClick(f.Find("Btn_Prev"), Qt::LeftButton);
    EXPECT_EQ(f.Label("L_Page_Lang")->text(), "Page 1 / 2");
    EXPECT_EQ(f.Shown_Slots(), 6);
}

TEST(TFSoftOptions, LanguagesInTheUsersOrder)
{
    const QLocale before;
    // A fixed locale makes the order checked below depend on this locale alone. Accented names
    // fall beside their base letters, so Čeština comes after Beta and Éire before Zulu.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Options_Fixture f;
    const char* sorted[] = {"alpha", "Beta", "\u010Ce\u0161tina", "\u00C9ire", "Zulu"};
    for (const char* name : sorted) f.Add_Language(name);
    f.dialog->show();
    for (int slot = 1; slot <= 5; ++slot) {
        const std::string label = "L_L" + std::to_string(slot);
        EXPECT_EQ(f.Label(label.c_str())->text(), QString::fromUtf8(sorted[slot - 1])) << label;
    }
    QLocale::setDefault(before);
}

TEST(TFSoftOptions, ChoosingALanguage)
{
    struct Case {
        const char* what;
        ui::Answer answer;
        bool click_picture;
        bool ok;
        const char* title;  // the window's caption afterwards
        const char* setting;
        int language_changes;
    };
    // A Yes loads the chosen table at once and fires one language change, so the caption becomes
    // the table's STR300. Only OK writes Language_Name, so after Yes and Cancel the texts are
    // German while the setting stays English.
    const Case cases[] = {
        {"yes, then Cancel", ui::Answer::Yes, false, false, "Optionen", "English", 1},
        {"yes by the flag, then OK", ui::Answer::Yes, true, true, "Optionen", "Deutsch", 1},
        {"no, then OK", ui::Answer::No, false, true, "Software Options", "English", 0},
    };
    for (const Case& c : cases) {
        Options_Fixture f;
        // STR300 gives the new caption, and STR304 gives the selected-language label checked
        // below.
        f.Add_Language("Deutsch", "STR300 = Optionen\nSTR304 = \xC2\xB6" "Sprache: \xC2\xB6\n");
        f.Add_Language("Italiano");
        // A default flag gives Deutsch a picture, so I_L1 can be clicked in the flag case.
        Write_Flag(f.dir / "DefaultFlag.bmp");
        f.workspace.Language_Name = "English";
        test::Scripted_Boxes boxes;
        boxes.Answer_With({c.answer});
        f.dialog->show();
        TFSoftOptions& d = *f.dialog;

        // The click lands at (2, 2), inside either the name label or the flag picture.
        QTest::mouseClick(f.Label(c.click_picture ? "I_L1" : "L_L1"), Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Do you want to change the Language from English to Deutsch?"})
            << c.what;
        EXPECT_EQ(d.windowTitle(), c.title) << c.what;
        EXPECT_EQ(f.language_changes, c.language_changes) << c.what;
        EXPECT_EQ(f.workspace.Language_Name, "English") << c.what << ": the setting waits for OK";
        if (c.answer == ui::Answer::Yes) {
            EXPECT_EQ(f.Label("L_Sel_Lang")->text(), "Sprache: Deutsch") << c.what;
            // Two languages fit on one page, so the page count reads 1 of 1.
            EXPECT_EQ(f.Label("L_Page_Lang")->text(), "Page 1 / 1") << c.what;
        } else {
            EXPECT_EQ(f.Label("L_Sel_Lang")->text(), "Selected Language : English") << c.what;
        }

        QTest::mouseClick(f.Find(c.ok ? "Btn_OK" : "Btn_Cancel"), Qt::LeftButton);
        EXPECT_EQ(d.result(), c.ok ? QDialog::Accepted : QDialog::Rejected) << c.what;
        EXPECT_EQ(f.workspace.Language_Name, c.setting) << c.what;
        // The string table keeps the last loaded language even after Cancel.
        EXPECT_EQ(f.strings[300], c.title) << c.what << ": the texts stay as chosen";
    }
}

TEST(TFSoftOptions, UpdateControlsFollowTheInternetBox)
{
    struct Case {
        bool internet, update;
        bool update_enabled, check_enabled;
    };
    // CB_Update is enabled only while internet is on. The check button also needs the update tick.
    const Case cases[] = {
        {false, false, false, false},
        {false, true, false, false},
        {true, false, true, false},
        {true, true, true, true},
    };
    for (const Case& c : cases) {
        Options_Fixture f;
        f.workspace.enable_internet = c.internet;
        f.workspace.enable_update = c.update;
        f.dialog->show();
        const std::string where = std::string("internet ") + (c.internet ? "on" : "off") + ", update " +
                                  (c.update ? "on" : "off");
        EXPECT_EQ(f.Box("CB_Update")->isEnabled(), c.update_enabled) << where;
        EXPECT_EQ(f.Find("Btn_Check_Update")->isEnabled(), c.check_enabled) << where;
        EXPECT_EQ(f.Box("CB_Update")->isChecked(), c.update) << where;
    }

    // Clicks apply the rule at once; a disabled CB_Update keeps its tick.
    Options_Fixture f;
    f.workspace.enable_internet = true;
    f.workspace.enable_update = true;
    f.dialog->show();
    f.Show_Tab("TS_Con_Options");
    // The click lands near the left edge at mid-height, so it hits the check indicator.
    QTest::mouseClick(f.Box("CB_En_Con"), Qt::LeftButton, {}, QPoint(4, f.Box("CB_En_Con")->height() / 2));
    EXPECT_FALSE(f.Box("CB_En_Con")->isChecked());
    EXPECT_FALSE(f.Box("CB_Update")->isEnabled());
    EXPECT_TRUE(f.Box("CB_Update")->isChecked());
    EXPECT_FALSE(f.Find("Btn_Check_Update")->isEnabled());
}

TEST(TFSoftOptions, OkWritesTheFlagsAndCancelDoesNot)
{
    struct Case {
        bool internet, update, jump, auto_size;
    };
    const Case cases[] = {
        {true, true, false, true},
        {false, true, true, false},  // the update tick is written while its box is disabled
    };
    for (const Case& c : cases) {
        for (const bool ok : {true, false}) {
            Options_Fixture f;
            // The workspace starts with the opposite of each case value. After OK each flag must
            // equal the box, and after Cancel it must keep the inverted start.
            f.workspace.enable_internet = !c.internet;
            f.workspace.enable_update = !c.update;
            f.workspace.enable_jump_field_tables = !c.jump;
            f.workspace.Double_Click_Auto_Size = !c.auto_size;
            f.dialog->show();
            f.Box("CB_En_Con")->setChecked(c.internet);
            f.Box("CB_Update")->setChecked(c.update);
            f.Box("CB_Soft_Set_Jump_Table")->setChecked(c.jump);
            f.Box("CB_DoubleClick_Auto_Size")->setChecked(c.auto_size);
            QTest::mouseClick(f.Find(ok ? "Btn_OK" : "Btn_Cancel"), Qt::LeftButton);

            const bool changed = ok;
            // With ok, c.internet == true yields c.internet. With Cancel, it yields !c.internet,
            // the untouched start value.
            EXPECT_EQ(f.workspace.enable_internet, c.internet == changed);
            EXPECT_EQ(f.workspace.enable_update, c.update == changed);
            EXPECT_EQ(f.workspace.enable_jump_field_tables, c.jump == changed);
            EXPECT_EQ(f.workspace.Double_Click_Auto_Size, c.auto_size == changed);
            EXPECT_EQ(f.workspace.Language_Name, "English");
        }
    }
}

TEST(TFSoftOptions, ManualCheckShowsItsResult)
{
    std::vector<QString> opened;
    // Opened URLs are recorded instead of going to a browser. The opener is cleared after the
    // loop.
    ui::Set_Url_Opener([&](const QString& url) { opened.push_back(url); });
    for (const bool newer : {true, false}) {
        int checks = 0;
        // The version check counts its calls and answers with `newer`, so one button press must
        // call it exactly once.
        Options_Fixture f([&] {
            ++checks;
            return newer;
        });
        f.workspace.enable_internet = true;
        f.workspace.enable_update = true;
        f.dialog->show();
        f.Show_Tab("TS_Con_Options");
        auto* result = f.Find<ui::Link_Label>("LL_Check_Update");
        EXPECT_FALSE(result->isVisible());

        QTest::mouseClick(f.Find("Btn_Check_Update"), Qt::LeftButton);
        EXPECT_EQ(checks, 1);
        EXPECT_TRUE(result->isVisible());
        const QString url = QString::fromStdString(Download_Page_Url());
        if (newer) {
            EXPECT_EQ(result->text(),
                      "<a href=\"" + url + "\">New Version Available. Click Here for more Details</a>");
            // Emitting linkActivated directly stands for a click on the link and must reach the
            // opener with the download page URL.
            emit result->linkActivated(url);
            EXPECT_EQ(opened, std::vector<QString>{url});
        } else {
            EXPECT_EQ(result->text(), "No Update Available");
        }
    }
    ui::Set_Url_Opener(nullptr);
}

}  // namespace
}  // namespace lantrov::app
