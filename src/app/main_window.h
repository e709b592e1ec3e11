#pragma once

#include "app/application.h"
#include "ui/widgets.h"

#include <QTimer>
#include <QWidget>

#include <memory>

namespace lantrov::params {
class TFParGen;
}

namespace lantrov::opcua {
class TFOPC_UA_Client_Access;
class TFOPC_UA_Add_Server;
}  // namespace lantrov::opcua

namespace lantrov::update {
class TFBoot;
}

namespace lantrov::app {

class TFAbout;
class TFNew_Project;
class TFOpenConf;
class TFSoftOptions;

// The program's home page: the build identity, the active project and the
// four numbered steps. It works on the application's state, creates the
// other windows once it is first painted, and closing it saves the settings
// and ends the program.
class TFZaroviriFirmWare : public QWidget {
public:
    // Lays the window out; Show_Start_State fills it once the workspace has started.
    explicit TFZaroviriFirmWare(TApplication& application);
    ~TFZaroviriFirmWare() override;

    // Switches the update timer and applies the texts, with the active
    // project, from the started workspace.
    void Show_Start_State();

    void Btn_Click(QObject* sender);
    void Create_New_Project();
    void Open_Project();
    void Update_Device();
    void Set_Lang();
    void Change_Language();
    void Timer_UpdateTimer();
    void L_TarvelloClick();

    // The other windows. They are created once, in a fixed order, right after
    // this window is first painted (or at first use), and live as long as it.
    params::TFParGen& FParGen();
    TFNew_Project& FNew_Project();
    TFOpenConf& FOpenConf();
    TFAbout& FAbout();
    TFSoftOptions& FSoftOptions();
    opcua::TFOPC_UA_Client_Access& FOPC_UA_Client_Access();
    opcua::TFOPC_UA_Add_Server& FOPC_UA_Add_Server();
    update::TFBoot& FBoot();
    void Create_Windows();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Show_Active_Project();
    void Switch_Update_Timer();

    TApplication& application_;
    TWorkspace& workspace_;
    const lang::String_Table& strings_;

    QLabel* L_Begin;
    QLabel* L_Name_Conf;
    QLabel* L_Name_Conf_L2;
    ui::Picture_Button* Btn_Info;
    ui::Picture_Button* Btn_Opz;
    ui::Picture_Button* Btn_Close;
    ui::Link_Label* LL_Update;
    QLabel* L_Step[4];
    ui::Picture_Button* Btn_New;
    ui::Picture_Button* Btn_Open;
    ui::Picture_Button* Btn_Prm_Gen;
    ui::Picture_Button* Btn_OPC_UA_Client_Access;
    ui::Picture_Button* Btn_CreateBin;
    QTimer* Timer_Update;

    bool windows_scheduled_ = false;
    params::TFParGen* par_gen_ = nullptr;
    TFNew_Project* new_project_ = nullptr;
    TFOpenConf* open_conf_ = nullptr;
    TFAbout* about_ = nullptr;
    TFSoftOptions* soft_options_ = nullptr;
    opcua::TFOPC_UA_Client_Access* client_access_ = nullptr;
    opcua::TFOPC_UA_Add_Server* add_server_ = nullptr;
    update::TFBoot* boot_ = nullptr;
};

// The program's start-up, in its order: the main window laid out on the
// application's state, the workspace started, then the window filled in.
// The other windows follow once the main window is first painted.
std::unique_ptr<TFZaroviriFirmWare> Start_Main_Window(TApplication& application);

}  // namespace lantrov::app
