#include "app/workspace.h"

#include "app/settings_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lantrov::app {
namespace {

using test::Read_Bytes;
using test::Temp_Dir;
using test::Write_Bytes;

namespace fs = std::filesystem;

TEST(Start_Workspace, FirstStartInAnEmptyFolder)
{
    Temp_Dir dir;
    TWorkspace ws;
    lang::String_Table table;
    Start_Workspace(ws, table, dir.Path());

    for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"}) {
        EXPECT_TRUE(fs::is_directory(dir / folder)) << folder;
    }
    EXPECT_EQ(ws.Master_Dir, dir / "MASTER");
    EXPECT_EQ(ws.Projects_Dir, dir / "PROJECTS");
    EXPECT_EQ(ws.Language_Dir, dir / "LANGUAGE");
    EXPECT_FALSE(ws.Project_Active());
    EXPECT_EQ(ws.Device_IP, "192.168.2.205");
    EXPECT_EQ(ws.Language_Name, "English");
    EXPECT_FALSE(Update_Timer_Enabled(ws));
    EXPECT_TRUE(ws.Read_Back);
    EXPECT_EQ(ws.Update_Option, 0);
    EXPECT_EQ(table[0], "Begin");

    Save_Setting(ws);
    const std::string saved = Read_Bytes(dir / "Lantrov.xml");
    EXPECT_NE(saved.find("<projectname />"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<enable_internet>0</enable_internet>"), std::string::npos);
}

TEST(Start_Workspace, RememberedProjectIsActiveOnlyWhileItsFolderExists)
{
    Temp_Dir dir;
    Write_Bytes(dir / "Lantrov.xml", "<Conf_Settings><lastproj><projectname>Line1</projectname></lastproj>"
                                     "<lastinternet><enable_internet>1</enable_internet></lastinternet>"
                                     "</Conf_Settings>");
    TWorkspace ws;
    lang::String_Table table;
    Start_Workspace(ws, table, dir.Path());
    EXPECT_FALSE(ws.Project_Active());
    EXPECT_EQ(ws.Project_Name, "Line1");
    EXPECT_FALSE(Update_Timer_Enabled(ws)) << "internet on, update check missing";
    Save_Setting(ws);

    fs::create_directories(dir / "PROJECTS/Line1/bin");
    TWorkspace next;
    Start_Workspace(next, table, dir.Path());
    EXPECT_TRUE(next.Project_Active());
    EXPECT_EQ(next.Project_Dir, dir / "PROJECTS/Line1");
    EXPECT_EQ(next.ParGen_File, dir / "PROJECTS/Line1/ParGen.xml");
    EXPECT_EQ(next.OPC_UA_Client_File, dir / "PROJECTS/Line1/OPC_UA_Client.xml");
    EXPECT_EQ(next.MQTT_Set_Topic_File, dir / "PROJECTS/Line1/MQTT_Set_Topic.xml");
}

TEST(Start_Workspace, UnsafeRememberedNameNeverActivatesAFolderOutsideProjects)
{
    Temp_Dir dir;
    fs::create_directories(dir / "PROJECTS");
    fs::create_directories(dir / "outside");
    Write_Bytes(dir / "Lantrov.xml",
                "<c><lastproj><projectname>../outside</projectname></lastproj></c>");
    TWorkspace ws;
    lang::String_Table table;
    Start_Workspace(ws, table, dir.Path());
    EXPECT_FALSE(ws.Project_Active());
    EXPECT_EQ(ws.Project_Name, "../outside");
}

TEST(Start_Workspace, LanguageFromSettingsWithFallback)
{
    Temp_Dir dir;
    fs::create_directories(dir / "LANGUAGE");
    Write_Bytes(dir / "LANGUAGE/Italiano.lng", "STR0 = Inizio\n");
    for (const auto& [language, entry_0, name_after] :
         {std::tuple{"Italiano", "Inizio", "Italiano"}, std::tuple{"", "Begin", "English"},
          std::tuple{"Gone", "Begin", "English"}}) {
        Write_Bytes(dir / "Lantrov.xml",
                    std::string("<c><lastlang><language>") + language + "</language></lastlang></c>");
        TWorkspace ws;
        lang::String_Table table;
        Start_Workspace(ws, table, dir.Path());
        EXPECT_EQ(table[0], entry_0) << language;
        EXPECT_EQ(ws.Language_Name, name_after) << language;
    }
}

TEST(Set_Files, DerivesEverySixteenPathsFromTheProjectFolder)
{
    TWorkspace ws;
    ws.Project_Dir = "/w/PROJECTS/P";
    Set_Files(ws);
    const std::pair<const std::string*, const char*> expected[] = {
        {&ws.ParGen_File, "ParGen.xml"},
        {&ws.OPC_UA_Client_File, "OPC_UA_Client.xml"},
        {&ws.BACnet_Slave_SetAccess_File, "BACnet_Slave_SetAccess.xml"},
        {&ws.CAN_Rec_Frames_File, "CAN_Rec_Frames.xml"},
        {&ws.CAN_Send_Frames_File, "CAN_Send_Frames.xml"},
        {&ws.SDO_Server_CANopen_File, "SDO_Server_CANopen.xml"},
        {&ws.SDO_Client_CANopen_File, "SDO_Client_CANopen.xml"},
        {&ws.PDO_CANopen_File, "PDO_CANopen.xml"},
        {&ws.DMX_Default_Values_File, "DMX_Default_Values.xml"},
        {&ws.J1939_Rec_Frames_File, "J1939_Rec_Frames.xml"},
        {&ws.J1939_Send_Frames_File, "J1939_Send_Frames.xml"},
        {&ws.NMEA_Rec_Frames_File, "NMEA_Rec_Frames.xml"},
        {&ws.NMEA_Send_Frames_File, "NMEA_Send_Frames.xml"},
        {&ws.SNMP_Trap_File, "SNMP_Trap.xml"},
        {&ws.KNX_SetAccess_File, "KNX_SetAccess.xml"},
        {&ws.MQTT_Set_Topic_File, "MQTT_Set_Topic.xml"},
    };
    for (const auto& [field, name] : expected) EXPECT_EQ(*field, std::string("/w/PROJECTS/P/") + name);
}

}  // namespace
}  // namespace lantrov::app
