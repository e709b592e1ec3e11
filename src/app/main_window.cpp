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
#include "ui/desktop.h"
#include "ui/message_boxes.h"

#include <QCloseEvent>
#include <QScreen>

namespace lantrov::app {

namespace {

constexpr int Client_Width = 694;
constexpr int Client_Height = 396;
constexpr int First_Check_Ms = 60000;
constexpr int Check_Interval_Ms = 7200000;
constexpr int Project_Not_Valid = 18;

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

TFZaroviriFirmWare::TFZaroviriFirmWare(TWorkspace& workspace, lang::String_Table& strings, const std::string& exe_dir,
                                       std::function<bool()> check_version)
    : workspace_(workspace), strings_(strings), check_version_(std::move(check_version))
{
    setWindowTitle(Main_Window_Title);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Client_Width, Client_Height);

    P_Title = new ui::Title_Panel(this);
    P_Title->setGeometry(0, 0, 500, 69);
    P_Title->setAutoFillBackground(false);
    P_Title->L_SW_Desc->setText(Device_Description);
    P_Title->L_SW_Desc->adjustSize();
    L_Begin = ui::Make_Label(this, 16, 84, 0, true, true);

    auto* Shape2 = new QFrame(this);
    Shape2->setGeometry(80, 70, 348, 36);
    Shape2->setFrameShape(QFrame::Box);
    Shape2->setStyleSheet("color: silver");
    L_Name_Conf = ui::Make_Label(this, 87, 75);
    L_Name_Conf_L2 = ui::Make_Label(this, 87, 88);

    Btn_Info = new ui::Picture_Button(this, ui::Picture::Info, 516, 8, 50, 50);
    Btn_Opz = new ui::Picture_Button(this, ui::Picture::Options, 574, 8, 50, 50);
    Btn_Close = new ui::Picture_Button(this, ui::Picture::Close, 632, 8, 50, 50);

    LL_Update = new ui::Link_Label(this);
    LL_Update->move(208, 19);
    LL_Update->hide();
    connect(LL_Update, &QLabel::linkActivated, this, [](const QString& link) { ui::Open_Url(link); });

    // Steps 44 pixels apart: the label at 128, its button at 112.
    for (int k = 0; k < 4; ++k) L_Step[k] = ui::Make_Label(this, 16, 128 + 44 * k, 0, true, true);
    Btn_New = new ui::Picture_Button(this, ui::Picture::New, 80, 112, 170, 36);
    Btn_Open = new ui::Picture_Button(this, ui::Picture::Open, 258, 112, 170, 36);
    Btn_Prm_Gen = new ui::Picture_Button(this, ui::Picture::Parameters, 80, 156, 170, 36);
    Btn_OPC_UA_Client_Access = new ui::Picture_Button(this, ui::Picture::Network, 80, 200, 170, 36);
    Btn_CreateBin = new ui::Picture_Button(this, ui::Picture::Download, 80, 244, 170, 36);
    for (ui::Picture_Button* button :
         {Btn_Info, Btn_Opz, Btn_Close, Btn_New, Btn_Open, Btn_Prm_Gen, Btn_OPC_UA_Client_Access, Btn_CreateBin}) {
        connect(button, &QToolButton::clicked, this, [this, button] { Btn_Click(button); });
    }

    auto* Shape1 = new QFrame(this);
    Shape1->setGeometry(10, 295, 674, 1);
    Shape1->setFrameShape(QFrame::HLine);
    Shape1->setStyleSheet("color: silver");

    L_Tarvello = new ui::Link_Label(this);
    L_Tarvello->move(565, 260);
    L_Tarvello->setCursor(Qt::PointingHandCursor);
    L_Tarvello->Set_Link(Text(Home_Page_Url()), Text(Web_Host_Caption()));
    connect(L_Tarvello, &QLabel::linkActivated, this, [this](const QString&) { L_TarvelloClick(); });

    Timer_Update = new QTimer(this);
    Timer_Update->setInterval(First_Check_Ms);
    connect(Timer_Update, &QTimer::timeout, this, [this] { Timer_UpdateTimer(); });

    // The workspace start-up: folders, settings, language, active project.
    Start_Workspace(workspace_, strings_, exe_dir);
    Switch_Update_Timer();
    Set_Lang();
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
    FNew_Project();
    FOpenConf();
    FAbout();
    FSoftOptions();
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
        soft_options_ = new TFSoftOptions(workspace_, strings_, [this] { Change_Language(); },
                                          [this] { return check_version_(); }, this);
    }
    return *soft_options_;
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
        ui::Boxes().Error(this, Text(strings_[Project_Not_Valid]));
        return;
    }
    // The parameter and OPC UA windows join here as they are built.
    if (sender == Btn_CreateBin) Update_Device();
}

void TFZaroviriFirmWare::Create_New_Project()
{
    if (FNew_Project().exec() == QDialog::Accepted) Show_Active_Project();
}

void TFZaroviriFirmWare::Open_Project()
{
    if (FOpenConf().exec() != QDialog::Accepted) return;
    app::Open_Project(workspace_, FOpenConf().Name_Conf);
    Show_Active_Project();
}

void TFZaroviriFirmWare::Update_Device()
{
    try {
        image::Compile_Banks(Compile_State, workspace_.ParGen_File, workspace_.OPC_UA_Client_File);
        image::Save_Banks(Compile_State, workspace_.Project_Dir);
    } catch (const Error& error) {
        ui::Boxes().Error(this, error.what());
        return;
    }
    // The update window joins here.
}

void TFZaroviriFirmWare::Set_Lang()
{
    L_Begin->setText(Text(strings_[0]));
    L_Begin->adjustSize();
    for (int k = 0; k < 4; ++k) {
        L_Step[k]->setText(Text(strings_[1 + k]));
        L_Step[k]->adjustSize();
    }
    Btn_Info->Set_Texts("", Text(strings_[12]));
    Btn_Opz->Set_Texts("", Text(strings_[13]));
    Btn_Close->Set_Texts("", Text(strings_[14]));
    Btn_New->Set_Texts(Text(strings_[15]), Text(strings_[22]));
    Btn_Open->Set_Texts(Text(strings_[16]), Text(strings_[23]));
    Btn_CreateBin->Set_Texts(Text(strings_[17]), Text(strings_[26]));
    Btn_Prm_Gen->Set_Texts(Text(strings_[20]), Text(strings_[24]));
    Btn_OPC_UA_Client_Access->Set_Texts(Text(strings_[21]), Text(strings_[25]));
    Show_Active_Project();
}

void TFZaroviriFirmWare::Show_Active_Project()
{
    if (workspace_.Project_Active()) {
        L_Name_Conf->setText(Text(strings_[11]));
        L_Name_Conf_L2->setText(Text(workspace_.Project_Name));
    } else {
        L_Name_Conf->setText(Text(strings_[9]));
        L_Name_Conf_L2->setText(Text(strings_[10]));
    }
    L_Name_Conf->adjustSize();
    L_Name_Conf_L2->adjustSize();
}

void TFZaroviriFirmWare::Change_Language()
{
    // Every window fetches its texts again, in a fixed order.
    Set_Lang();
    // Windows not built yet take their texts when they are.
    if (new_project_) new_project_->Set_Lang();
    if (open_conf_) open_conf_->Set_Lang();
    if (soft_options_) soft_options_->Set_Lang();
}

void TFZaroviriFirmWare::Switch_Update_Timer()
{
    if (Update_Timer_Enabled(workspace_)) {
        Timer_Update->start();
    } else {
        Timer_Update->stop();
    }
}

void TFZaroviriFirmWare::Timer_UpdateTimer()
{
    Timer_Update->stop();
    if (check_version_()) {
        LL_Update->Set_Link(Text(Download_Page_Url()), Text(strings_[19]));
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
