#include "update/boot_window.h"

#include "common/error.h"
#include "lang/string_numbers.h"
#include "ui/message_boxes.h"
#include "ui/texts.h"
#include "update/ipv4_text.h"
#include "update/update_job.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace lantrov::update {

namespace str = lang::str::boot;

namespace {

constexpr int Client_Width = 449;
constexpr int IP_Address_Height = 49;
constexpr int Options_Height = 72;
constexpr int Button_Height = 40;
constexpr int Title_Height = 69;
constexpr int Client_Height = Title_Height + IP_Address_Height + Options_Height + Button_Height;
constexpr int Left = 16;
constexpr int Octet_Width = 41;
constexpr int Octet_Step = 53;
constexpr int Field_Height = 21;
const QColor Back_Colour(248, 247, 237);

QWidget* Panel(QWidget* parent, const char* name, int height)
{
    auto* panel = ui::Named(name, new QWidget(parent));
    panel->setFixedHeight(height);
    return panel;
}

}  // namespace

TFBoot::~TFBoot() = default;

TFBoot::TFBoot(app::TWorkspace& workspace, const lang::String_Table& strings, Updater_Starter start_updater,
               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      workspace_(workspace),
      strings_(strings),
      start_updater_(std::move(start_updater))
{
    setObjectName("TFBoot");
    setFont(QFont("Verdana", 8));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Back_Colour);
    palette.setColor(QPalette::Base, Back_Colour);
    setPalette(palette);
    setAutoFillBackground(true);
    setFixedSize(Client_Width, Client_Height);

    P_Title = new ui::Title_Panel(this);
    QFont code_font = P_Title->L_SW_Code->font();
    code_font.setPointSize(24);
    P_Title->L_SW_Code->setFont(code_font);
    P_Title->L_SW_Code->adjustSize();
    // The larger code needs the description a little lower.
    P_Title->L_SW_Desc->move(P_Title->L_SW_Desc->x(), 47);
    // The fields and lists keep the system's white behind their text.
    const QPalette fields = QApplication::palette();

    P_IP_Address = Panel(this, "P_IP_Address", IP_Address_Height);
    L_IP_Address = ui::Named("L_IP_Address", ui::Make_Label(P_IP_Address, Left, 4));
    for (int k = 0; k < 4; ++k) {
        const QByteArray name = "E_IP" + QByteArray::number(k + 1);
        E_IP[k] = ui::Named(name.constData(), new ui::Octet_Field(P_IP_Address));
        E_IP[k]->setGeometry(Left + k * Octet_Step, 22, Octet_Width, Field_Height);
        E_IP[k]->setPalette(fields);
        E_IP[k]->setText("0");
        if (k > 0) {
            E_IP[k - 1]->Set_Next(E_IP[k]);
            QLabel* dot = ui::Make_Label(P_IP_Address, 0, 0);
            dot->setText(".");
            dot->setGeometry(Left + k * Octet_Step - 8, 22, 4, Field_Height - 3);
            dot->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        }
    }
    L_IP_Address->setBuddy(E_IP[0]);

    P_Options = Panel(this, "P_Options", Options_Height);
    L_Update_Option = ui::Named("L_Update_Option", ui::Make_Label(P_Options, Left, 4));
    CB_Update_Options = ui::Named("CB_Update_Options", new QComboBox(P_Options));
    CB_Update_Options->setGeometry(Left, 22, 228, 22);
    CB_Update_Options->setPalette(fields);
    L_Update_Option->setBuddy(CB_Update_Options);
    CB_Update_Option_Read_Back = ui::Named("CB_Update_Option_Read_Back", new QCheckBox(P_Options));
    CB_Update_Option_Read_Back->setGeometry(Left + 228 + 16, 22, Client_Width - 2 * Left - 228 - 16, 22);

    P_Button = Panel(this, "P_Button", Button_Height);
    Btn_Cancel = ui::Named("Btn_Cancel", new ui::Picture_Button(P_Button, ui::Picture::Cancel, Left, 6, 110, 28));
    Btn_Update = ui::Named("Btn_Update", new ui::Picture_Button(P_Button, ui::Picture::Download,
                                                                Client_Width - Left - 228, 6, 228, 28));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget* panel : {static_cast<QWidget*>(P_Title), P_IP_Address, P_Options}) column->addWidget(panel);
    column->addStretch(1);
    column->addWidget(P_Button);

    connect(Btn_Cancel, &QToolButton::clicked, this, &TFBoot::reject);
    connect(Btn_Update, &QToolButton::clicked, this, [this] { Btn_UpdateClick(); });
    Set_Lang();
}

void TFBoot::Set_Ping(Echo_Client* echo, Ping_Clock* clock)
{
    echo_ = echo ? echo : &system_echo_;
    clock_ = clock ? clock : &system_clock_;
}

void TFBoot::Set_Lang()
{
    const auto text = [this](int number) { return ui::Text(strings_, number); };
    setWindowTitle(text(str::Window_Caption));
    P_Title->L_SW_Desc->setText(text(str::L_SW_Desc));
    P_Title->L_SW_Desc->adjustSize();
    for (const auto& [label, number] :
         {std::pair{L_IP_Address, str::L_IP_Address}, std::pair{L_Update_Option, str::L_Update_Option}}) {
        label->setText(text(number));
        label->adjustSize();
        label->setAccessibleName(label->text());
    }
    for (int k = 0; k < 4; ++k) {
        // The fields share one label, so each is named by its own hint.
        const QString hint = text(str::E_IP1_Hint + k);
        E_IP[k]->setToolTip(hint);
        E_IP[k]->setAccessibleName(hint);
    }
    CB_Update_Options->clear();
    for (const int option : {str::Option_Firmware_And_Configuration, str::Option_Firmware, str::Option_Configuration}) {
        CB_Update_Options->addItem(text(option));
    }
    CB_Update_Options->setCurrentIndex(0);
    CB_Update_Options->setToolTip(text(str::CB_Update_Options_Hint));
    CB_Update_Options->setAccessibleName(L_Update_Option->text());
    CB_Update_Options->setAccessibleDescription(text(str::CB_Update_Options_Hint));
    CB_Update_Option_Read_Back->setText(text(str::CB_Update_Option_Read_Back));
    CB_Update_Option_Read_Back->setToolTip(text(str::CB_Update_Option_Read_Back_Hint));
    CB_Update_Option_Read_Back->setAccessibleName(CB_Update_Option_Read_Back->text());
    Btn_Cancel->Set_Texts(text(str::Btn_Cancel_Caption), text(str::Btn_Cancel_Hint));
    Btn_Update->Set_Texts(text(str::Btn_Update_Caption), text(str::Btn_Update_Hint));
}

void TFBoot::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

void TFBoot::FormShow()
{
    Set_Lang();
    if (const auto octets = Split_Device_IP(workspace_.Device_IP)) {
        for (int k = 0; k < 4; ++k) E_IP[k]->setText(QString::fromStdString((*octets)[k]));
    }
    CB_Update_Options->setCurrentIndex(workspace_.Update_Option);
    CB_Update_Option_Read_Back->setChecked(workspace_.Read_Back);
    if (E_IP[0]->isVisible() && E_IP[0]->isEnabled()) E_IP[0]->setFocus();
}

std::string TFBoot::Address_Text() const
{
    std::array<std::string, 4> octets;
    for (int k = 0; k < 4; ++k) octets[k] = E_IP[k]->text().toStdString();
    return Join_Device_IP(octets);
}

bool TFBoot::Send_Ping()
{
    // The window stays responsive during the check, but no second update and no closing can start meanwhile.
    checking_ = true;
    Btn_Update->setEnabled(false);
    Btn_Cancel->setEnabled(false);
    last_check_ = update::Send_Ping(Address_Text(), *echo_, *clock_, [] { QApplication::processEvents(); });
    ping_res = last_check_.ping_res;
    Btn_Update->setEnabled(true);
    Btn_Cancel->setEnabled(true);
    checking_ = false;
    return last_check_.answered;
}

void TFBoot::Btn_UpdateClick()
{
    if (checking_) return;
    if (!Send_Ping()) {
        if (ping_res == Ping_No_Reply) {
            ui::Boxes().Warning(this, ui::Text(strings_, str::Device_Not_Found));
        } else {
            QString message = ui::Text(strings_, str::Check_IP_Address);
            // The address is not to blame when the system permits no echo requests: say why.
            if (last_check_.unavailable) message += "\n\n" + QString::fromStdString(last_check_.error);
            ui::Boxes().Error(this, message);
        }
        return;
    }
    workspace_.Device_IP = Address_Text();
    workspace_.Update_Option = CB_Update_Options->currentIndex();
    workspace_.Read_Back = CB_Update_Option_Read_Back->isChecked();
    const TUpdate_Request request{.IP_Address_Dev = workspace_.Device_IP,
                                  .Update_Option = workspace_.Update_Option,
                                  .Read_Back = workspace_.Read_Back,
                                  .Master_Dir = workspace_.Master_Dir,
                                  .Project_Dir = workspace_.Project_Dir};
    try {
        Compile_XML_Parameter_New_Boot(request, workspace_.Exe_Dir);
    } catch (const Error& error) {
        ui::Boxes().Error(this, QString::fromStdString(error.what()));
        return;
    }
    if (start_updater_) start_updater_(Updater_Path(workspace_.Exe_Dir));
}

void TFBoot::reject()
{
    if (!checking_) QDialog::reject();
}

void TFBoot::closeEvent(QCloseEvent* event)
{
    if (checking_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace lantrov::update
