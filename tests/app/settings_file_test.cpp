#include "app/settings_file.h"

#include "common/error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lantrov::app {
namespace {

using test::Read_Bytes;
using test::Temp_Dir;
using test::Write_Bytes;

// A workspace whose fields hold values no default has, so a test sees what Load_Setting set.
TWorkspace Stale_Workspace(const std::string& exe_dir)
{
    TWorkspace ws;
    ws.Exe_Dir = exe_dir;
    ws.Project_Name = "stale";
    ws.Device_IP = "stale";
    ws.Language_Name = "stale";
    ws.enable_internet = ws.enable_update = ws.enable_jump_field_tables = ws.Double_Click_Auto_Size = true;
    return ws;
}

void Expect_Defaults(const TWorkspace& ws, const std::string& why)
{
    EXPECT_EQ(ws.Project_Name, "") << why;
    EXPECT_EQ(ws.Device_IP, "192.168.2.205") << why;
    EXPECT_EQ(ws.Language_Name, "English") << why;
    EXPECT_FALSE(ws.enable_internet) << why;
    EXPECT_FALSE(ws.enable_update) << why;
    EXPECT_FALSE(ws.enable_jump_field_tables) << why;
    EXPECT_FALSE(ws.Double_Click_Auto_Size) << why;
}

TEST(Save_Setting, WritesTheExactTree)
{
    Temp_Dir dir;
    TWorkspace ws;
    ws.Exe_Dir = dir.Path();
    ws.Project_Name = "Line1";
    ws.enable_update = true;
    ws.Double_Click_Auto_Size = true;
    Save_Setting(ws);

    EXPECT_EQ(Read_Bytes(dir / "Lantrov.xml"),
              "<Conf_Settings>\n"
              "  <lastproj>\n"
              "    <projectname>Line1</projectname>\n"
              "  </lastproj>\n"
              "  <lastipadd>\n"
              "    <ipaddress>192.168.2.205</ipaddress>\n"
              "  </lastipadd>\n"
              "  <lastlang>\n"
              "    <language>English</language>\n"
              "  </lastlang>\n"
              "  <lastinternet>\n"
              "    <enable_internet>0</enable_internet>\n"
              "    <enable_update>1</enable_update>\n"
              "    <enable_jump_field_tables>0</enable_jump_field_tables>\n"
              "    <Double_Click_Auto_Size>1</Double_Click_Auto_Size>\n"
              "  </lastinternet>\n"
              "</Conf_Settings>\n");
}

TEST(Load_Setting, RoundTripKeepsEveryValue)
{
    Temp_Dir dir;
    TWorkspace saved;
    saved.Exe_Dir = dir.Path();
    saved.Project_Name = " Linea <1> & \u00E8 ";
    saved.Device_IP = "";
    saved.Language_Name = "Italiano";
    saved.enable_internet = true;
    saved.enable_jump_field_tables = true;
    Save_Setting(saved);

    TWorkspace loaded = Stale_Workspace(dir.Path());
    Load_Setting(loaded);
    EXPECT_EQ(loaded.Project_Name, saved.Project_Name);
    EXPECT_EQ(loaded.Device_IP, "") << "an empty element gives an empty value, not the default";
    EXPECT_EQ(loaded.Language_Name, "Italiano");
    EXPECT_TRUE(loaded.enable_internet);
    EXPECT_FALSE(loaded.enable_update);
    EXPECT_TRUE(loaded.enable_jump_field_tables);
    EXPECT_FALSE(loaded.Double_Click_Auto_Size);
}

TEST(Load_Setting, EachValueFallsBackOnItsOwn)
{
    Temp_Dir dir;
    Write_Bytes(dir / "Lantrov.xml",
                "<Anything>"
                "<lastipadd><ipaddress> 10.0.0.7 </ipaddress></lastipadd>"
                "<lastlang/>"
                "<lastinternet><enable_internet>1</enable_internet>"
                "<enable_jump_field_tables>true</enable_jump_field_tables>"
                "<Double_Click_Auto_Size> 1</Double_Click_Auto_Size></lastinternet>"
                "</Anything>");
    TWorkspace ws = Stale_Workspace(dir.Path());
    Load_Setting(ws);
    EXPECT_EQ(ws.Project_Name, "") << "missing group";
    EXPECT_EQ(ws.Device_IP, " 10.0.0.7 ") << "text is not trimmed; the root is not looked up by name";
    EXPECT_EQ(ws.Language_Name, "English") << "group without its value element";
    EXPECT_TRUE(ws.enable_internet);
    EXPECT_FALSE(ws.enable_update) << "missing flag";
    EXPECT_FALSE(ws.enable_jump_field_tables) << "\"true\" is not \"1\"";
    EXPECT_FALSE(ws.Double_Click_Auto_Size) << "\" 1\" is not \"1\"";
}

TEST(Load_Setting, FlagIsTrueOnlyForExactlyOne)
{
    for (const char* text : {"0", "01", "true", "1 ", "", "yes", "2"}) {
        Temp_Dir dir;
        Write_Bytes(dir / "Lantrov.xml", std::string("<c><lastinternet><enable_update>") + text +
                                              "</enable_update></lastinternet></c>");
        TWorkspace ws = Stale_Workspace(dir.Path());
        Load_Setting(ws);
        EXPECT_FALSE(ws.enable_update) << '"' << text << '"';
    }
}

TEST(Load_Setting, UnusableFileGivesTheDefaults)
{
    struct Case {
        const char* name;
        std::string content;
        bool told;  // the file is named in what the user is told
    };
    const Case cases[] = {
        {"missing file", "", false},
        {"empty file", "", true},
        {"not XML", "projectname=Line1", true},
        {"broken XML", "<Conf_Settings><lastproj><projectname>Line1</lastproj>", true},
        {"binary junk", std::string("\x00\xFF\xFE<\x01\x02\x80", 7), true},
        {"declaration first", "<?xml version=\"1.0\"?><Conf_Settings><lastproj><projectname>Line1"
                              "</projectname></lastproj></Conf_Settings>", false},
        {"comment first", "<!-- saved --><Conf_Settings><lastproj><projectname>Line1"
                          "</projectname></lastproj></Conf_Settings>", false},
        {"enormous", "<c><lastproj>" + std::string(8 << 20, 'x') + "</lastproj>", true},
    };
    for (const Case& c : cases) {
        Temp_Dir dir;
        if (std::string(c.name) != "missing file") Write_Bytes(dir / "Lantrov.xml", c.content);
        TWorkspace ws = Stale_Workspace(dir.Path());
        const std::string problem = Load_Setting(ws);
        Expect_Defaults(ws, c.name);
        EXPECT_EQ(problem.find(dir / "Lantrov.xml") != std::string::npos, c.told) << c.name << ": " << problem;
    }
}

TEST(Load_Setting, FileLargerThanMemoryGivesTheDefaults)
{
    // 30 GiB without data blocks: refused by its size, never allocated.
    Temp_Dir dir;
    Write_Bytes(dir / "Lantrov.xml", "");
    std::filesystem::resize_file(dir / "Lantrov.xml", 30ull << 30);
    TWorkspace ws = Stale_Workspace(dir.Path());
    const std::string problem = Load_Setting(ws);
    Expect_Defaults(ws, "huge file");
    EXPECT_NE(problem.find("larger than"), std::string::npos) << problem;
}

TEST(Save_Setting, FailureNamesTheFileAndKeepsTheOldOne)
{
    Temp_Dir dir;
    const std::string folder = dir / "blocked";
    std::filesystem::create_directories(folder + "/Lantrov.xml/inside");
    TWorkspace ws;
    ws.Exe_Dir = folder;
    try {
        Save_Setting(ws);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find(folder + "/Lantrov.xml"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/Lantrov.xml/inside"));
}

}  // namespace
}  // namespace lantrov::app
