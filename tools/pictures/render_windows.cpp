// Renders the configurator's windows to PNG files, for the documentation.
//
//   lantrov-pictures OUTPUT_DIR     (run with QT_QPA_PLATFORM=offscreen on a headless machine)
#include "app/about_box.h"
#include "app/application.h"
#include "app/main_window.h"
#include "app/new_project_dialog.h"
#include "app/open_project_dialog.h"
#include "app/options_dialog.h"
#include "opcua/server_dialog.h"
#include "opcua/client_access_window.h"
#include "opcua/opcua_client_file.h"
#include "opcua/scan_server_window.h"
#include "params/par_gen_window.h"
#include "update/boot_window.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

namespace {

bool Save(QWidget* window, const QString& path)
{
    window->show();
    QApplication::processEvents();
    const bool saved = window->grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", path.toLocal8Bit().constData());
    window->hide();
    return saved;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication qt(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lantrov-pictures OUTPUT_DIR\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);

    // A workspace with a few projects and languages, as an integrator's might look.
    QTemporaryDir workspace_dir;
    const std::string root = workspace_dir.path().toStdString();
    for (const char* project : {"Line1", "Packaging", "Boiler_Room"}) {
        std::filesystem::create_directories(root + "/PROJECTS/" + project + "/bin");
    }
    std::filesystem::create_directories(root + "/LANGUAGE");
    for (const char* language : {"English", "Italiano", "Deutsch"}) {
        std::FILE* file = std::fopen((root + "/LANGUAGE/" + language + ".lng").c_str(), "w");
        if (file) std::fclose(file);
    }
    if (std::FILE* par_gen = std::fopen((root + "/PROJECTS/Line1/ParGen.xml").c_str(), "w")) {
        std::fputs("<Par_Gen><OPC_UA_Client_IP1>192</OPC_UA_Client_IP1><OPC_UA_Client_IP2>168</OPC_UA_Client_IP2>"
                   "<OPC_UA_Client_IP3>2</OPC_UA_Client_IP3><OPC_UA_Client_IP4>205</OPC_UA_Client_IP4>"
                   "<OPC_UA_Client_EN_GAT>1</OPC_UA_Client_EN_GAT><Eth_Conn_Device_Name>Line1 gateway"
                   "</Eth_Conn_Device_Name><MODBUS_SLAVE_SERIAL>1</MODBUS_SLAVE_SERIAL></Par_Gen>",
                   par_gen);
        std::fclose(par_gen);
    }
    if (std::FILE* settings = std::fopen((root + "/Lantrov.xml").c_str(), "w")) {
        std::fputs("<Conf_Settings><lastproj><projectname>Line1</projectname></lastproj></Conf_Settings>", settings);
        std::fclose(settings);
    }

    // Line1's OPC UA servers: a PLC with a few variables read and written, and a second server.
    {
        using lantrov::opcua::TOPC_UA_Server;
        using lantrov::opcua::TOPC_UA_Variable;
        const auto variable = [](const char* name, const char* node, const char* type, const char* position) {
            TOPC_UA_Variable v;
            v.Enable = true;
            v.DispalyName = name;
            v.Set_NodeType("String");
            v.nameSpaceIndex = 2;
            v.Set_NodeID(node);
            v.Set_VarType(type);
            v.VarArray = "Variable";
            v.Start = "0";
            v.Len = "0";
            v.OnChange = "Y";
            v.OnCMD = "N";
            v.OnTimer = "N";
            v.Time = "1000";
            v.Position = position;
            return v;
        };
        TOPC_UA_Server plc;
        plc.Enable = true;
        plc.ServerAddress = "opc.tcp://192.168.2.40:4840";
        plc.Authorization = "Username and Password";
        plc.UserName = "operator";
        plc.Password = "line1-operator";
        plc.SecurityType = "None";
        plc.SecurityPolicy = "None";
        plc.Mnemonic = "Line 1 PLC";
        plc.Var_List_R = {variable("Speed", "Line1.Conveyor.Speed", "Float", "0"),
                          variable("Temperature", "Line1.Oven.Temperature", "Float", "2"),
                          variable("Running", "Line1.Conveyor.Running", "Boolean", "4"),
                          variable("Count", "Line1.Counter.Total", "UInt32", "5")};
        plc.Var_List_W = {variable("Set speed", "Line1.Conveyor.SetSpeed", "Float", "100")};
        TOPC_UA_Server meter = plc;
        meter.ServerAddress = "opc.tcp://192.168.2.41:4840";
        meter.Authorization = "Anonymous";
        meter.Mnemonic = "Energy meter";
        meter.Var_List_R = {variable("Power", "Meter.Power", "Double", "7")};
        meter.Var_List_W.clear();
        lantrov::opcua::Save_OPC_UA_Client({plc, meter}, root + "/PROJECTS/Line1/OPC_UA_Client.xml");
    }

    lantrov::app::TApplication application(root, [] { return false; });
    const auto main_window = lantrov::app::Start_Main_Window(application);
    bool ok = Save(main_window.get(), out + "/main_window.png");
    main_window->FNew_Project().show();
    main_window->FNew_Project().findChild<QLineEdit*>("E_New_Proj")->setText("Line2");
    ok = Save(&main_window->FNew_Project(), out + "/new_project_dialog.png") && ok;
    ok = Save(&main_window->FOpenConf(), out + "/open_project_dialog.png") && ok;
    ok = Save(&main_window->FSoftOptions(), out + "/options_dialog.png") && ok;
    ok = Save(&main_window->FAbout(), out + "/about_box.png") && ok;
    ok = Save(&main_window->FParGen(), out + "/par_gen_window.png") && ok;
    ok = Save(&main_window->FOPC_UA_Client_Access(), out + "/client_access_editor.png") && ok;

    // The update window of Step 4, offering the remembered device address.
    application.Workspace.Device_IP = "192.168.2.205";
    lantrov::update::TFBoot boot_window(application.Workspace, application.String_Table, {});
    ok = Save(&boot_window, out + "/boot_window.png") && ok;

    // The server dialog modifying a server, once in each of its three layouts.
    lantrov::opcua::TFOPC_UA_Add_Server server_dialog(application.String_Table);
    server_dialog.FormType = lantrov::opcua::Modify_Mode;
    lantrov::opcua::TServer_Dialog_Values server;
    server.ServerAddress = "opc.tcp://192.168.2.40:4840";
    server.UserName = "operator";
    server.Password = "line1-operator";
    server.Certificate = "-----BEGIN CERTIFICATE-----\nMIIDazCCAlOgAwIBAgIUQx7b...\n-----END CERTIFICATE-----";
    server.PrivateKey = "-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0B...\n-----END PRIVATE KEY-----";
    server.Sec_Type = 2;
    server.Sec_Policy = 3;
    server.Mnemonic = "Line 1 PLC";
    for (const auto& [auth, picture] : {std::pair{0, "anonymous"}, std::pair{1, "user"}, std::pair{2, "certificate"}}) {
        server.Auth = auth;
        server_dialog.Put_Values(server);
        ok = Save(&server_dialog, out + "/server_dialog_" + picture + ".png") && ok;
    }

    // The browsing dialog with the rows of a browse, built without a server.
    {
        using lantrov::opcua::Scan_Variable;
        lantrov::opcua::TFOPC_UA_Scan_Server scan(application.String_Table, application.Search_Library);
        const auto named = [](const char* id, const char* name, std::int32_t type, std::uint8_t access) {
            opcua_structure record{};
            record.nameSpaceIndex = 2;
            record.identifierType = 3;
            record.stringname = id;
            record.stringLength = static_cast<std::uint32_t>(std::strlen(id));
            record.displayName = name;
            record.dataType = type;
            record.accessLevel = access;
            return Scan_Variable(record);
        };
        scan.List_Var = {named("Line1.Conveyor.Speed", "Speed", 9, 3),
                         named("Line1.Conveyor.SetSpeed", "SetSpeed", 9, 2),
                         named("Line1.Conveyor.Running", "Running", 0, 1),
                         named("Line1.Oven.Temperature", "Temperature", 9, 1),
                         named("Line1.Oven.Setpoint", "Setpoint", 9, 3),
                         named("Line1.Counter.Total", "Total", 6, 1),
                         named("Line1.Counter.Reset", "Reset", 0, 2),
                         named("Line1.Recipe.Name", "RecipeName", 11, 3)};
        opcua_structure numeric{};
        numeric.nameSpaceIndex = 3;
        numeric.numeric = 100100;
        numeric.displayName = "PowerMeter";
        numeric.dataType = 10;
        numeric.accessLevel = 1;
        scan.List_Var.push_back(Scan_Variable(numeric));
        scan.List_Var[3].read = false;
        ok = Save(&scan, out + "/scan_server.png") && ok;
    }
    return ok ? 0 : 1;
}
