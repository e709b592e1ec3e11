#pragma once

#include "app/workspace.h"
#include "image/compile_state.h"
#include "lang/string_table.h"
#include "ui/widgets.h"

#include <QFrame>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

namespace lantrov::app {

class TFAbout;
class TFNew_Project;
class TFOpenConf;
class TFSoftOptions;

// The program's home page: the build identity, the active project and the
// four numbered steps. Creating it runs the workspace start-up and creates
// the other windows; closing it saves the settings and ends the program.
class TFZaroviriFirmWare : public QWidget {
public:
    // `exe_dir` is the workspace folder; `check_version` asks the update
    // server whether a newer version exists.
    TFZaroviriFirmWare(TWorkspace& workspace, lang::String_Table& strings, const std::string& exe_dir,
                       std::function<bool()> check_version);
    ~TFZaroviriFirmWare() override;

    void Btn_Click(QObject* sender);
    void Create_New_Project();
    void Open_Project();
    void Update_Device();
    void Set_Lang();
    void Change_Language();
    void Timer_UpdateTimer();
    void L_TarvelloClick();

    ui::Title_Panel* P_Title;  // L_SW_Code and L_SW_Desc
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
    ui::Link_Label* L_Tarvello;
    QTimer* Timer_Update;

    // The other windows. They are created once, in a fixed order, right after
    // this window is first painted (or at first use), and live as long as it.
    TFNew_Project& FNew_Project();
    TFOpenConf& FOpenConf();
    TFAbout& FAbout();
    TFSoftOptions& FSoftOptions();
    void Create_Windows();

    image::TCompile_State Compile_State;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Show_Active_Project();
    void Switch_Update_Timer();

    TWorkspace& workspace_;
    lang::String_Table& strings_;
    std::function<bool()> check_version_;
    bool windows_scheduled_ = false;
    TFNew_Project* new_project_ = nullptr;
    TFOpenConf* open_conf_ = nullptr;
    TFAbout* about_ = nullptr;
    TFSoftOptions* soft_options_ = nullptr;
};

}  // namespace lantrov::app
