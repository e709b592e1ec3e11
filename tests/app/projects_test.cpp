#include "app/projects.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace lantrov::app {
namespace {

namespace fs = std::filesystem;
namespace texts = lang::str::new_project;

TWorkspace Workspace_In(const test::Temp_Dir& dir)
{
    TWorkspace ws;
    ws.Projects_Dir = dir / "PROJECTS";
    fs::create_directories(ws.Projects_Dir);
    fs::create_directories(dir / "PROJECTS/Existing");
    return ws;
}

TEST(Create_Project, RefusalsInTheirOrder)
{
    const std::pair<std::string, int> cases[] = {
        {"", texts::Name_Empty},
        {"Existing", texts::Name_Already_Exists},
        {".", texts::Name_Not_Valid},
        {"..", texts::Name_Not_Valid},
        {"../Outside", texts::Name_Not_Valid},
        {"a/b", texts::Name_Not_Valid},
        {"a\\b", texts::Name_Not_Valid},
        {"tab\tname", texts::Name_Not_Valid},
        {std::string(300, 'n'), texts::Name_Not_Valid},  // longer than a folder name may be
    };
    for (const auto& [name, refusal] : cases) {
        test::Temp_Dir dir;
        TWorkspace ws = Workspace_In(dir);
        EXPECT_EQ(Create_Project(ws, name), refusal) << name;
        EXPECT_FALSE(ws.Project_Active()) << name;
        EXPECT_FALSE(fs::exists(dir / "Outside")) << name;
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(ws.Projects_Dir)) ++entries;
        EXPECT_EQ(entries, 1u) << name << ": nothing is created";
    }
}

TEST(Create_Project, MakesTheFolderWithBinAndActivatesIt)
{
    test::Temp_Dir dir;
    TWorkspace ws = Workspace_In(dir);
    EXPECT_EQ(Create_Project(ws, " Line 1 "), 0);
    EXPECT_TRUE(fs::is_directory(dir / "PROJECTS/ Line 1 /bin"));
    EXPECT_EQ(ws.Project_Name, " Line 1 ");
    EXPECT_EQ(ws.Project_Dir, dir / "PROJECTS/ Line 1 ");
    EXPECT_EQ(ws.ParGen_File, dir / "PROJECTS/ Line 1 /ParGen.xml");
}

TEST(Open_Project, ListsFoldersAndFindsTheActiveOne)
{
    test::Temp_Dir dir;
    fs::create_directories(dir / "PROJECTS/Alpha");
    fs::create_directories(dir / "PROJECTS/beta");
    test::Write_Bytes(dir / "PROJECTS/notes.txt", "a file");
    std::vector<std::string> names = Load_Existing_Configuration(dir / "PROJECTS");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta"}));
    const int beta = Search_Open_Conf(names, "BETA");
    ASSERT_EQ(beta, 1);
    EXPECT_EQ(Search_Open_Conf(names, "gamma"), -1);
    EXPECT_EQ(Search_Open_Conf(names, ""), -1);
    EXPECT_TRUE(Load_Existing_Configuration(dir / "missing").empty());

    TWorkspace ws;
    ws.Projects_Dir = dir / "PROJECTS";
    Open_Project(ws, names[static_cast<std::size_t>(beta)]);
    EXPECT_EQ(ws.Project_Dir, dir / "PROJECTS/beta");
    EXPECT_EQ(ws.OPC_UA_Client_File, dir / "PROJECTS/beta/OPC_UA_Client.xml");
    Open_Project(ws, "");
    EXPECT_FALSE(ws.Project_Active());
}

TEST(Search_Open_Conf, ExactNameBeforeOneInAnotherCase)
{
    const std::vector<std::string> names = {"Alpha", "Beta", "beta", "GAMMA"};
    const std::pair<const char*, int> cases[] = {
        {"beta", 2}, {"Beta", 1}, {"BETA", 1}, {"gamma", 3}, {"alpha", 0}, {"Delta", -1},
    };
    for (const auto& [name, position] : cases) EXPECT_EQ(Search_Open_Conf(names, name), position) << name;
}

}  // namespace
}  // namespace lantrov::app
