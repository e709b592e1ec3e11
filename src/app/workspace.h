#pragma once

#include "lang/string_table.h"

#include <string>
#include <vector>

namespace lantrov::app {

// The program-wide state: workspace folders, the active project and its file
// paths, the saved settings and what the update window keeps for the run.
struct TWorkspace {
    std::string Exe_Dir;
    std::string Master_Dir;
    std::string Projects_Dir;
    std::string Language_Dir;

    std::string Project_Name;  // active project, or the remembered last one
    std::string Project_Dir;   // empty while no project is active

    std::string ParGen_File;
    std::string OPC_UA_Client_File;
    // Project files of the editors of other converter families; this build never opens them.
    std::string BACnet_Slave_SetAccess_File;
    std::string CAN_Rec_Frames_File;
    std::string CAN_Send_Frames_File;
    std::string SDO_Server_CANopen_File;
    std::string SDO_Client_CANopen_File;
    std::string PDO_CANopen_File;
    std::string DMX_Default_Values_File;
    std::string J1939_Rec_Frames_File;
    std::string J1939_Send_Frames_File;
    std::string NMEA_Rec_Frames_File;
    std::string NMEA_Send_Frames_File;
    std::string SNMP_Trap_File;
    std::string KNX_SetAccess_File;
    std::string MQTT_Set_Topic_File;

    std::string Device_IP = "192.168.2.205";
    std::string Language_Name = "English";
    bool enable_internet = false;
    bool enable_update = false;
    bool enable_jump_field_tables = false;
    bool Double_Click_Auto_Size = false;

    int Update_Option = 0;
    bool Read_Back = true;

    bool Project_Active() const { return !Project_Dir.empty(); }
};

// Recomputes every project file path from Project_Dir.
void Set_Files(TWorkspace& workspace);

// The workspace part of program start: sets the folders from `exe_dir` and
// creates the missing ones (one level; failures are not reported), reads the
// settings, loads the language into `table` and decides the active project.
// Gives what the user should be told: a settings or language file that is
// there but could not be read, each named with its reason.
std::vector<std::string> Start_Workspace(TWorkspace& workspace, lang::String_Table& table, const std::string& exe_dir);

// The update timer runs only when the user allows the internet and automatic checks.
bool Update_Timer_Enabled(const TWorkspace& workspace);

// Makes Project_Name the active project when its folder exists below
// Projects_Dir; otherwise no project is active and the name stays remembered.
void Decide_Active_Project(TWorkspace& workspace);

}  // namespace lantrov::app
