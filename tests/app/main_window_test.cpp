#include "app/main_window.h"
#include "app/projects.h"
#include "app/new_project_dialog.h"
#include "app/open_project_dialog.h"
#include "app/options_dialog.h"
#include "support/scripted_boxes.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace lantrov::app {
namespace {

namespace fs = std::filesystem;

// A main window started on a workspace in a fresh folder.
class Main_Window_Test : public ::testing::Test {
protected:
    std::unique_ptr<TFZaroviriFirmWare> Start(bool newer_version = false)
    {
        newer_version_ = newer_version;
        return std::make_unique<TFZaroviriFirmWare>(workspace, strings, dir.Path(), [this] { return newer_version_; });
    }

    // Runs `action` once the next modal dialog is open, then lets it close.
    static void When_Modal(std::function<void(QWidget*)> action)
    {
        QTimer::singleShot(0, [action] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            action(dialog);
        });
    }

    test::Temp_Dir dir;
    TWorkspace workspace;
    lang::String_Table strings;
    test::Scripted_Boxes boxes;
    bool newer_version_ = false;
};

TEST_F(Main_Window_Test, StepsTwoToFourNeedAProject)
{
    auto window = Start();
    EXPECT_EQ(window->L_Name_Conf->text(), "None Configuration Opened ");
    EXPECT_EQ(window->L_Name_Conf_L2->text(), "Use Step1 to open or create new configuration");
    for (QAbstractButton* step : {window->Btn_Prm_Gen, window->Btn_OPC_UA_Client_Access, window->Btn_CreateBin}) {
        QTest::mouseClick(step, Qt::LeftButton);
    }
    EXPECT_EQ(boxes.Texts(), std::vector<QString>(3, "Error! Project not Valid"));
    EXPECT_FALSE(fs::exists(dir / "PROJECTS/bin"));
}

TEST_F(Main_Window_Test, NewProjectByOkAndByEnter)
{
    auto window = Start();
    When_Modal([](QWidget* dialog) {
        auto* d = static_cast<TFNew_Project*>(dialog);
        d->E_New_Proj->setText("Line1");
        QTest::mouseClick(d->P_Button->Btn_OK, Qt::LeftButton);
    });
    window->Create_New_Project();
    EXPECT_TRUE(fs::is_directory(dir / "PROJECTS/Line1/bin"));
    EXPECT_EQ(window->L_Name_Conf->text(), "Opened Configuration of the Converter : ");
    EXPECT_EQ(window->L_Name_Conf_L2->text(), "Line1");

    When_Modal([](QWidget* dialog) {
        auto* d = static_cast<TFNew_Project*>(dialog);
        EXPECT_TRUE(d->E_New_Proj->text().isEmpty()) << "each show starts with an empty name";
        QTest::keyClicks(d->E_New_Proj, "Line2");
        QTest::keyClick(d->E_New_Proj, Qt::Key_Return);
    });
    window->Create_New_Project();
    EXPECT_TRUE(fs::is_directory(dir / "PROJECTS/Line2/bin"));
    EXPECT_EQ(workspace.Project_Dir, dir / "PROJECTS/Line2");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Main_Window_Test, NewProjectRefusalsKeepTheDialogOpen)
{
    auto window = Start();
    fs::create_directories(dir / "PROJECTS/Existing");
    const std::pair<QString, QString> cases[] = {
        {"", "Error! Name Project is not valid"},
        {"Existing", "Error! Name project is not valid because directory already exists"},
        {"..", "Error! Name project is not valid"},
        {"a/b", "Error! Name project is not valid"},
        {"a\\b", "Error! Name project is not valid"},
    };
    TFNew_Project& dialog = window->FNew_Project();
    dialog.show();
    for (const auto& [name, message] : cases) {
        boxes.shown.clear();
        dialog.E_New_Proj->setText(name);
        QTest::mouseClick(dialog.P_Button->Btn_OK, Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), std::vector<QString>{message}) << name.toStdString();
        EXPECT_TRUE(dialog.isVisible()) << name.toStdString();
        EXPECT_EQ(dialog.E_New_Proj->text(), name) << "the typed name stays";
    }
    dialog.reject();
    EXPECT_FALSE(workspace.Project_Active());
}

TEST_F(Main_Window_Test, OpenDialogChoosesTheActiveProjectInItsFoldersCase)
{
    fs::create_directories(dir / "PROJECTS/Alpha");
    fs::create_directories(dir / "PROJECTS/beta");
    test::Write_Bytes(dir / "PROJECTS/readme.txt", "not a project");
    auto window = Start();
    // An active name that differs from its folder in letter case only.
    workspace.Project_Name = "BETA";
    workspace.Project_Dir = dir / "PROJECTS/beta";

    TFOpenConf& dialog = window->FOpenConf();
    dialog.show();
    EXPECT_EQ(dialog.ListBox1->count(), 2);
    EXPECT_EQ(dialog.Name_Conf, "beta");
    EXPECT_EQ(dialog.ListBox1->currentItem()->text(), "beta");
    dialog.reject();

    // No project active: the first listed folder is chosen; a change of selection is the choice.
    Open_Project(workspace, "");
    dialog.show();
    EXPECT_EQ(dialog.Name_Conf, dialog.ListBox1->item(0)->text().toStdString());
    dialog.ListBox1->setCurrentRow(1);
    EXPECT_EQ(dialog.Name_Conf, dialog.ListBox1->item(1)->text().toStdString());
    dialog.reject();
}

TEST_F(Main_Window_Test, OpeningAnEmptiedListLeavesNoProject)
{
    fs::create_directories(dir / "PROJECTS/Alpha");
    auto window = Start();
    When_Modal([](QWidget* dialog) { static_cast<TFOpenConf*>(dialog)->accept(); });
    window->Open_Project();
    EXPECT_EQ(workspace.Project_Name, "Alpha");
    EXPECT_EQ(window->L_Name_Conf_L2->text(), "Alpha");

    fs::remove_all(dir / "PROJECTS/Alpha");
    When_Modal([](QWidget* dialog) { static_cast<TFOpenConf*>(dialog)->accept(); });
    window->Open_Project();
    EXPECT_FALSE(workspace.Project_Active());
    EXPECT_EQ(window->L_Name_Conf->text(), "None Configuration Opened ");
    QTest::mouseClick(window->Btn_Prm_Gen, Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Error! Project not Valid"});
}

TEST_F(Main_Window_Test, Step4CompilesTheBankFiles)
{
    fs::create_directories(dir / "PROJECTS/Line1/bin");
    auto window = Start();
    Open_Project(workspace, "Line1");
    QTest::mouseClick(window->Btn_CreateBin, Qt::LeftButton);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(fs::file_size(dir / "PROJECTS/Line1/bin/bank1.bin"), 2048u);
    EXPECT_EQ(fs::file_size(dir / "PROJECTS/Line1/bin/bank2.bin"), 17u);

    test::Write_Bytes(dir / "PROJECTS/Line1/ParGen.xml", "<Par_Gen><broken>");
    QTest::mouseClick(window->Btn_CreateBin, Qt::LeftButton);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains("is not valid XML")) << boxes.shown[0].text.toStdString();
}

TEST_F(Main_Window_Test, UpdateCheckShowsAndHidesTheLink)
{
    test::Write_Bytes(dir / "Lantrov.xml", "<c><lastinternet><enable_internet>1</enable_internet>"
                                           "<enable_update>1</enable_update></lastinternet></c>");
    auto window = Start(true);
    EXPECT_TRUE(window->Timer_Update->isActive());
    EXPECT_EQ(window->Timer_Update->interval(), 60000);
    EXPECT_TRUE(window->LL_Update->isHidden());

    window->Timer_UpdateTimer();
    EXPECT_FALSE(window->LL_Update->isHidden());
    EXPECT_TRUE(window->LL_Update->text().contains("New Version Available. Click Here for more Details"));
    EXPECT_TRUE(window->LL_Update->text().contains("/Home/download/download.asp#HDQ7R41"));
    EXPECT_EQ(window->Timer_Update->interval(), 7200000);
    EXPECT_TRUE(window->Timer_Update->isActive());

    newer_version_ = false;
    window->Timer_UpdateTimer();
    EXPECT_TRUE(window->LL_Update->isHidden());
}

TEST_F(Main_Window_Test, OptionsConfirmedSaveAtOnceAndSwitchTheTimer)
{
    auto window = Start();
    const struct {
        bool internet;
        bool update;
        bool timer;
    } cases[] = {{true, false, false}, {true, true, true}, {false, true, false}};
    for (const auto& c : cases) {
        When_Modal([&c](QWidget* dialog) {
            auto* options = static_cast<TFSoftOptions*>(dialog);
            options->CB_En_Con->setChecked(c.internet);
            options->CB_Update->setChecked(c.update);
            QTest::mouseClick(options->Btn_OK, Qt::LeftButton);
        });
        QTest::mouseClick(window->Btn_Opz, Qt::LeftButton);
        EXPECT_EQ(window->Timer_Update->isActive(), c.timer) << c.internet << c.update;
        const std::string saved = test::Read_Bytes(dir / "Lantrov.xml");
        EXPECT_NE(saved.find(std::string("<enable_internet>") + (c.internet ? "1" : "0")), std::string::npos);
    }
}

TEST_F(Main_Window_Test, ClosingWritesTheSettings)
{
    test::Write_Bytes(dir / "Lantrov.xml", "<c><lastproj><projectname>Gone</projectname></lastproj></c>");
    auto window = Start();
    EXPECT_FALSE(window->Timer_Update->isActive());
    window->show();
    window->close();
    const std::string saved = test::Read_Bytes(dir / "Lantrov.xml");
    EXPECT_NE(saved.find("<projectname>Gone</projectname>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<ipaddress>192.168.2.205</ipaddress>"), std::string::npos) << saved;
}

}  // namespace
}  // namespace lantrov::app
