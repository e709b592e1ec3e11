#include "app/workspace.h"

#include "app/project_name.h"
#include "app/settings_file.h"
#include "common/paths.h"
#include "lang/load_language.h"

namespace lantrov::app {

namespace {

struct Project_File {
    std::string TWorkspace::*field;
    const char* name;
};

const Project_File Project_Files[] = {
    {&TWorkspace::ParGen_File, "ParGen.xml"},
    {&TWorkspace::OPC_UA_Client_File, "OPC_UA_Client.xml"},
    {&TWorkspace::BACnet_Slave_SetAccess_File, "BACnet_Slave_SetAccess.xml"},
    {&TWorkspace::CAN_Rec_Frames_File, "CAN_Rec_Frames.xml"},
    {&TWorkspace::CAN_Send_Frames_File, "CAN_Send_Frames.xml"},
    {&TWorkspace::SDO_Server_CANopen_File, "SDO_Server_CANopen.xml"},
    {&TWorkspace::SDO_Client_CANopen_File, "SDO_Client_CANopen.xml"},
    {&TWorkspace::PDO_CANopen_File, "PDO_CANopen.xml"},
    {&TWorkspace::DMX_Default_Values_File, "DMX_Default_Values.xml"},
    {&TWorkspace::J1939_Rec_Frames_File, "J1939_Rec_Frames.xml"},
    {&TWorkspace::J1939_Send_Frames_File, "J1939_Send_Frames.xml"},
    {&TWorkspace::NMEA_Rec_Frames_File, "NMEA_Rec_Frames.xml"},
    {&TWorkspace::NMEA_Send_Frames_File, "NMEA_Send_Frames.xml"},
    {&TWorkspace::SNMP_Trap_File, "SNMP_Trap.xml"},
    {&TWorkspace::KNX_SetAccess_File, "KNX_SetAccess.xml"},
    {&TWorkspace::MQTT_Set_Topic_File, "MQTT_Set_Topic.xml"},
};

}  // namespace

void Set_Files(TWorkspace& workspace)
{
    for (const Project_File& file : Project_Files) {
        workspace.*file.field = Join_Path(workspace.Project_Dir, file.name);
    }
}

void Decide_Active_Project(TWorkspace& workspace)
{
    // A hand-edited name such as "../x" must never make a folder outside PROJECTS active.
    const std::string folder = Join_Path(workspace.Projects_Dir, workspace.Project_Name);
    workspace.Project_Dir = Project_Name_Is_Safe(workspace.Project_Name) && Folder_Exists(folder) ? folder : "";
}

std::vector<std::string> Start_Workspace(TWorkspace& workspace, lang::String_Table& table, const std::string& exe_dir)
{
    workspace.Exe_Dir = exe_dir;
    workspace.Master_Dir = Join_Path(exe_dir, "MASTER");
    workspace.Projects_Dir = Join_Path(exe_dir, "PROJECTS");
    workspace.Language_Dir = Join_Path(exe_dir, "LANGUAGE");
    for (const std::string* folder : {&workspace.Master_Dir, &workspace.Projects_Dir, &workspace.Language_Dir}) {
        if (!Folder_Exists(*folder)) Make_Folder(*folder);
    }

    workspace.Project_Name.clear();
    workspace.Read_Back = true;
    std::vector<std::string> problems;
    for (std::string problem : {Load_Setting(workspace),
                                lang::Load_Language(table, workspace.Language_Dir, workspace.Language_Name)}) {
        if (!problem.empty()) problems.push_back(std::move(problem));
    }
    Decide_Active_Project(workspace);
    Set_Files(workspace);
    return problems;
}

bool Update_Timer_Enabled(const TWorkspace& workspace)
{
    return workspace.enable_internet && workspace.enable_update;
}

}  // namespace lantrov::app
