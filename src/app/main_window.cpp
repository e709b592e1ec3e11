#include "app/main_window.h"

#include "app/about_box.h"
#include "app/build_identity.h"
#include "app/new_project_dialog.h"
#include "app/open_project_dialog.h"
#include "app/options_dialog.h"
#include "app/projects.h"
#include "app/settings_file.h"
#include "app/web_links.h"
#include "common/error.h"
#include "lang/string_numbers.h"
#include "opcua/client_access_window.h"
#include "opcua/server_dialog.h"
#include "params/par_gen_window.h"
#include "ui/desktop.h"
#include "ui/message_boxes.h"
#include "ui/texts.h"
#include "update/boot_window.h"
#include "update/start_program.h"

#include <QCloseEvent>
#include <QFrame>

namespace lantrov::app {

namespace {

namespace texts = lang::str::main_window;

constexpr int Client_Width = 694;
constexpr int Client_Height = 396;
constexpr int First_Check_Ms = 60000;
constexpr int Check_Interval_Ms = 7200000;

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

TFZaroviriFirmWare::TFZaroviriFirmWare(TApplication& application)
    : application_(application), workspace_(application.Workspace), strings_(application.String_Table)
{
    setObjectName("TFZaroviriFirmWare");
    setWindowTitle(Main_Window_Title);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Client_Width, Client_Height);

    auto* P_Title = new ui::Title_Panel(this);
    P_Title->setGeometry(0, 0, 500, 69);
    P_Title->setAutoFillBackground(false);
    P_Title->L_SW_Desc->setText(Device_Description);
    P_Title->L_SW_Desc->adjustSize();
    L_Begin = ui::Named("L_Begin", ui::Make_Label(this, 16, 84, 0, true, true));

    auto* Shape2 = ui::Named("Shape2", new QFrame(this));
    Shape2->setGeometry(80, 70, 348, 36);
    Shape2->setFrameShape(QFrame::Box);
    Shape2->setStyleSheet("color: silver");
    L_Name_Conf = ui::Named("L_Name_Conf", ui::Make_Label(this, 87, 75));
    L_Name_Conf_L2 = ui::Named("L_Name_Conf_L2", ui::Make_Label(this, 87, 88));

    Btn_Info = ui::Named("Btn_Info", new ui::Picture_Button(this, ui::Picture::Info, 516, 8, 50, 50));
    Btn_Opz = ui::Named("Btn_Opz", new ui::Picture_Button(this, ui::Picture::Options, 574, 8, 50, 50));
    Btn_Close = ui::Named("Btn_Close", new ui::Picture_Button(this, ui::Picture::Close, 632, 8, 50, 50));

    LL_Update = ui::Named("LL_Update", new ui::Link_Label(this));
    LL_Update->move(208, 19);
    LL_Update->hide();
    connect(LL_Update, &QLabel::linkActivated, this, [](const QString& link) { ui::Open_Url(link); });

    // Steps 44 pixels apart: the label at 128, its button at 112.
    for (int k = 0; k < 4; ++k) {
        L_Step[k] = ui::Make_Label(this, 16, 128 + 44 * k, 0, true, true);
        L_Step[k]->setObjectName(QString("L_Step_%1").arg(k + 1));
    }
    Btn_New = ui::Named("Btn_New", new ui::Picture_Button(this, ui::Picture::New, 80, 112, 170, 36));
    Btn_Open = ui::Named("Btn_Open", new ui::Picture_Button(this, ui::Picture::Open, 258, 112, 170, 36));
    Btn_Prm_Gen =
        ui::Named("Btn_Prm_Gen", new ui::Picture_Button(this, ui::Picture::Parameters, 80, 156, 170, 36));
    Btn_OPC_UA_Client_Access = ui::Named("Btn_OPC_UA_Client_Access",
                                         new ui::Picture_Button(this, ui::Picture::Network, 80, 200, 170, 36));
    Btn_CreateBin =
        ui::Named("Btn_CreateBin", new ui::Picture_Button(this, ui::Picture::Download, 80, 244, 170, 36));
    for (ui::Picture_Button* button :
         {Btn_Info, Btn_Opz, Btn_Close, Btn_New, Btn_Open, Btn_Prm_Gen, Btn_OPC_UA_Client_Access, Btn_CreateBin}) {
        connect(button, &QToolButton::clicked, this, [this, button] { Btn_Click(button); });
    }

    auto* Shape1 = ui::Named("Shape1", new QFrame(this));
    Shape1->setGeometry(10, 295, 674, 1);
    Shape1->setFrameShape(QFrame::HLine);
    Shape1->setStyleSheet("color: silver");

    // The maker's web address, level with L_Step_4; a long host name moves left rather than past the edge.
    auto* L_Tarvello = ui::Named("L_Tarvello", new ui::Click_Label(this, [this] { L_TarvelloClick(); }));
    ui::Style_Label(L_Tarvello, 565, 260, 0, true, true);
    L_Tarvello->setText(Text(Web_Host_Caption()));
    L_Tarvello->adjustSize();
    ui::Keep_Left_Of(L_Tarvello, Client_Width - 8);

    Timer_Update = ui::Named("Timer_Update", new QTimer(this));
    Timer_Update->setInterval(First_Check_Ms);
    connect(Timer_Update, &QTimer::timeout, this, [this] { Timer_UpdateTimer(); });
}

void TFZaroviriFirmWare::Show_Start_State()
{
    Switch_Update_Timer();
    Set_Lang();
    // A settings or language file that is there but could not be read is
    // named once the event loop runs, over the shown window.
    QTimer::singleShot(0, this, [this] {
        for (const std::string& problem : application_.Start_Problems) ui::Boxes().Error(this, Text(problem));
        application_.Start_Problems.clear();
    });
}

std::unique_ptr<TFZaroviriFirmWare> Start_Main_Window(TApplication& application)
{
    auto main_window = std::make_unique<TFZaroviriFirmWare>(application);
    application.Start_Workspace();
    main_window->Show_Start_State();
    return main_window;
}

bool TFZaroviriFirmWare::event(QEvent* event)
{
    // The other windows are built once this one has been painted, so it shows at once.
    if (event->type() == QEvent::Paint && !windows_scheduled_) {
        windows_scheduled_ = true;
        QTimer::singleShot(0, this, [this] { Create_Windows(); });
    }
    return QWidget::event(event);
}

void TFZaroviriFirmWare::Create_Windows()
{
    FParGen();
    FNew_Project();
    FOpenConf();
    FAbout();
    FSoftOptions();
    FOPC_UA_Client_Access();
    FOPC_UA_Add_Server();
    FBoot();
}

params::TFParGen& TFZaroviriFirmWare::FParGen()
{
    if (!par_gen_) par_gen_ = new params::TFParGen(workspace_, strings_, this);
    return *par_gen_;
}

TFNew_Project& TFZaroviriFirmWare::FNew_Project()
{
    if (!new_project_) new_project_ = new TFNew_Project(workspace_, strings_, this);
    return *new_project_;
}

TFOpenConf& TFZaroviriFirmWare::FOpenConf()
{
    if (!open_conf_) open_conf_ = new TFOpenConf(workspace_, strings_, this);
    return *open_conf_;
}

TFAbout& TFZaroviriFirmWare::FAbout()
{
    if (!about_) about_ = new TFAbout(this);
    return *about_;
}

TFSoftOptions& TFZaroviriFirmWare::FSoftOptions()
{
    if (!soft_options_) {
        soft_options_ = new TFSoftOptions(workspace_, application_.String_Table, [this] { Change_Language(); },
                                          [this] { return application_.Check_Version(); }, this);
    }
    return *soft_options_;
}

opcua::TFOPC_UA_Client_Access& TFZaroviriFirmWare::FOPC_UA_Client_Access()
{
    if (!client_access_) {
        client_access_ = new opcua::TFOPC_UA_Client_Access(workspace_, strings_, application_.Row_Clipboard,
                                                           application_.Search_Library,
                                                           [this]() -> opcua::TFOPC_UA_Add_Server& {
                                                               return FOPC_UA_Add_Server();
                                                           },
                                                           this);
    }
    return *client_access_;
}

opcua::TFOPC_UA_Add_Server& TFZaroviriFirmWare::FOPC_UA_Add_Server()
{
    if (!add_server_) add_server_ = new opcua::TFOPC_UA_Add_Server(strings_, this);
    return *add_server_;
}

update::TFBoot& TFZaroviriFirmWare::FBoot()
{
    if (!boot_) {
        // The updater runs with an empty command line in a normally shown
        // window; the job beside it is all it is told.
        boot_ = new update::TFBoot(workspace_, strings_,
                                   [](const std::string& program) { update::Start_Program(program, "", false); },
                                   this);
    }
    return *boot_;
}

TFZaroviriFirmWare::~TFZaroviriFirmWare() = default;

void TFZaroviriFirmWare::Btn_Click(QObject* sender)
{
    if (sender == Btn_New) return Create_New_Project();
    if (sender == Btn_Open) return Open_Project();
    if (sender == Btn_Close) {
        close();
        return;
    }
    if (sender == Btn_Info) {
        FAbout().exec();
        return;
    }
    if (sender == Btn_Opz) {
        if (FSoftOptions().exec() == QDialog::Accepted) {
            try {
                Save_Setting(workspace_);
            } catch (const Error& error) {
                ui::Boxes().Error(this, error.what());
            }
            Switch_Update_Timer();
        }
        return;
    }
    if (!workspace_.Project_Active()) {
        ui::Boxes().Error(this, ui::Text(strings_, texts::Project_Not_Valid));
        return;
    }
    if (sender == Btn_Prm_Gen) {
        FParGen().exec();
        return;
    }
    if (sender == Btn_OPC_UA_Client_Access) {
        FOPC_UA_Client_Access().exec();
        return;
    }
    if (sender == Btn_CreateBin) Update_Device();
}

void TFZaroviriFirmWare::Create_New_Project()
{
    if (FNew_Project().exec() == QDialog::Accepted) Show_Active_Project();
}

void TFZaroviriFirmWare::Open_Project()
{
    if (FOpenConf().exec() != QDialog::Accepted) return;
    app::Open_Project(workspace_, FOpenConf().Name_Conf());
    Show_Active_Project();
}

void TFZaroviriFirmWare::Update_Device()
{
    try {
        image::Compile_Banks(application_.Compile_State, workspace_.ParGen_File, workspace_.OPC_UA_Client_File);
        image::Save_Banks(application_.Compile_State, workspace_.Project_Dir);
    } catch (const Error& error) {
        ui::Boxes().Error(this, error.what());
        return;
    }
    FBoot().Form_Type = 1;
    FBoot().exec();
}

void TFZaroviriFirmWare::Set_Lang()
{
    L_Begin->setText(ui::Text(strings_, texts::L_Begin));
    L_Begin->adjustSize();
    for (int k = 0; k < 4; ++k) {
        L_Step[k]->setText(ui::Text(strings_, texts::L_Step_1 + k));
        L_Step[k]->adjustSize();
    }
    Btn_Info->Set_Texts("", ui::Text(strings_, texts::Btn_Info_Hint));
    Btn_Opz->Set_Texts("", ui::Text(strings_, texts::Btn_Opz_Hint));
    Btn_Close->Set_Texts("", ui::Text(strings_, texts::Btn_Close_Hint));
    const struct {
        ui::Picture_Button* button;
        int caption;
        int hint;
    } steps[] = {
        {Btn_New, texts::Btn_New_Caption, texts::Btn_New_Hint},
        {Btn_Open, texts::Btn_Open_Caption, texts::Btn_Open_Hint},
        {Btn_CreateBin, texts::Btn_CreateBin_Caption, texts::Btn_CreateBin_Hint},
        {Btn_Prm_Gen, texts::Btn_Prm_Gen_Caption, texts::Btn_Prm_Gen_Hint},
        {Btn_OPC_UA_Client_Access, texts::Btn_OPC_UA_Client_Access_Caption, texts::Btn_OPC_UA_Client_Access_Hint},
    };
    for (const auto& step : steps) {
        step.button->Set_Texts(ui::Text(strings_, step.caption), ui::Text(strings_, step.hint));
    }
    Show_Active_Project();
}

void TFZaroviriFirmWare::Show_Active_Project()
{
    if (workspace_.Project_Active()) {
        L_Name_Conf->setText(ui::Text(strings_, texts::L_Name_Conf_Open));
        L_Name_Conf_L2->setText(Text(workspace_.Project_Name));
    } else {
        L_Name_Conf->setText(ui::Text(strings_, texts::L_Name_Conf_None));
        L_Name_Conf_L2->setText(ui::Text(strings_, texts::L_Name_Conf_L2_None));
    }
    L_Name_Conf->adjustSize();
    L_Name_Conf_L2->adjustSize();
}

void TFZaroviriFirmWare::Change_Language()
{
    // Every window fetches its texts again, in a fixed order: this one, new,
    // open, options, then the update, parameter, OPC UA client access, server
    // and browsing windows as they are built. Windows not created yet take
    // their texts when they are.
    Set_Lang();
    if (new_project_) new_project_->Set_Lang();
    if (open_conf_) open_conf_->Set_Lang();
    if (soft_options_) soft_options_->Set_Lang();
    if (boot_) boot_->Set_Lang();
    if (par_gen_) par_gen_->Set_Lang();
    if (client_access_) client_access_->Set_Lang();
    if (add_server_) add_server_->Set_Lang();
}

void TFZaroviriFirmWare::Switch_Update_Timer()
{
    if (Update_Timer_Enabled(workspace_)) {
        // A running timer keeps its time: restarting it would push the next check back.
        if (!Timer_Update->isActive()) Timer_Update->start();
    } else {
        Timer_Update->stop();
    }
}

void TFZaroviriFirmWare::Timer_UpdateTimer()
{
    Timer_Update->stop();
    if (application_.Check_Version()) {
        LL_Update->Set_Link(Text(Download_Page_Url()), ui::Text(strings_, texts::LL_Update));
        LL_Update->show();
    } else {
        LL_Update->hide();
    }
    Timer_Update->setInterval(Check_Interval_Ms);
    Timer_Update->start();
}

void TFZaroviriFirmWare::L_TarvelloClick()
{
    ui::Open_Url(Text(Home_Page_Url()));
}

void TFZaroviriFirmWare::closeEvent(QCloseEvent* event)
{
    try {
        Save_Setting(workspace_);
    } catch (const Error& error) {
        ui::Boxes().Error(this, error.what());
    }
    event->accept();
}

}  // namespace lantrov::app
