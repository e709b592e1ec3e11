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
#include "params/par_gen_window.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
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
    return ok ? 0 : 1;
}
