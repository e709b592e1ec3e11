#include "opcua/server_dialog.h"

#include "lang/string_numbers.h"
#include "opcua/enumerations.h"
#include "ui/message_boxes.h"
#include "ui/texts.h"

#include <QShowEvent>

namespace lantrov::opcua {

namespace str = lang::str::server_dialog;

namespace {

constexpr int Client_Width = 407;
constexpr int Label_Left = 16;
constexpr int Label_Width = 120;
constexpr int Field_Left = 140;
constexpr int Field_Width = 251;
constexpr int Label_Drop = 3;  // a label stands this much lower than its field
constexpr int Enable_Top = 78;
constexpr int Address_Top = 104;
constexpr int Auth_Top = 136;

QLabel* Make_Label(QWidget* parent, const char* name, int field_top)
{
    auto* label = ui::Named(name, new QLabel(parent));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(Label_Left, field_top + Label_Drop, Label_Width, Server_Field_Height);
    return label;
}

template <class Field>
Field* Make_Field(QWidget* parent, const char* name, QLabel* label, int top, int height = Server_Field_Height)
{
    auto* field = ui::Named(name, new Field(parent));
    field->setGeometry(Field_Left, top, Field_Width, height);
    label->setBuddy(field);
    return field;
}

// A list that offers only its entries: the names of codes 0 to count - 1.
QComboBox* Make_List(QWidget* parent, const char* name, QLabel* label, int top, std::string (*entry_name)(std::int32_t),
                     int count)
{
    auto* list = Make_Field<QComboBox>(parent, name, label, top);
    list->setEditable(false);
    for (int code = 0; code < count; ++code) list->addItem(QString::fromStdString(entry_name(code)));
    return list;
}

QPlainTextEdit* Make_Text_Box(QWidget* parent, const char* name, QLabel* label)
{
    auto* box = Make_Field<QPlainTextEdit>(parent, name, label, 0, Server_Text_Box_Height);
    // Tab moves on to the next control, as in every other field.
    box->setTabChangesFocus(true);
    return box;
}

// Names a control for the user's tools by its label (or caption) and gives it its hint.
void Name_Control(QWidget* control, const QString& name, const QString& hint)
{
    control->setAccessibleName(name);
    control->setAccessibleDescription(hint);
    control->setToolTip(hint);
}

}  // namespace

TFOPC_UA_Add_Server::TFOPC_UA_Add_Server(const lang::String_Table& strings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      strings_(strings)
{
    setObjectName("TFOPC_UA_Add_Server");
    P_Title = new ui::Title_Panel(this);
    P_Title->setGeometry(0, 0, Client_Width, P_Title->height());

    CB_OPC_UA_Server_Enable = ui::Named("CB_OPC_UA_Server_Enable", new QCheckBox(this));
    CB_OPC_UA_Server_Enable->setGeometry(Field_Left, Enable_Top, Field_Width, Server_Field_Height);
    L_Server_Add = Make_Label(this, "L_Server_Add", Address_Top);
    E_Server_Add = Make_Field<QLineEdit>(this, "E_Server_Add", L_Server_Add, Address_Top);
    L_Auth = Make_Label(this, "L_Auth", Auth_Top);
    CB_Auth = Make_List(this, "CB_Auth", L_Auth, Auth_Top, Auth_Name, Auth_Entries);
    // The movable rows are placed by Change_Fields.
    L_User = Make_Label(this, "L_User", 0);
    E_User = Make_Field<QLineEdit>(this, "E_User", L_User, 0);
    L_Pass = Make_Label(this, "L_Pass", 0);
    E_Pass = Make_Field<QLineEdit>(this, "E_Pass", L_Pass, 0);
    E_Pass->setEchoMode(QLineEdit::Password);
    L_Certificate = Make_Label(this, "L_Certificate", 0);
    RE_Certificate = Make_Text_Box(this, "RE_Certificate", L_Certificate);
    L_Priv_Key = Make_Label(this, "L_Priv_Key", 0);
    RE_Priv_Key = Make_Text_Box(this, "RE_Priv_Key", L_Priv_Key);
    L_Sec_Type = Make_Label(this, "L_Sec_Type", 0);
    CB_Sec_Type = Make_List(this, "CB_Sec_Type", L_Sec_Type, 0, Sec_Type_Name, Sec_Type_Entries);
    L_Sec_Policy = Make_Label(this, "L_Sec_Policy", 0);
    CB_Sec_Policy = Make_List(this, "CB_Sec_Policy", L_Sec_Policy, 0, Sec_Policy_Name, Sec_Policy_Entries);
    L_Mnemonic = Make_Label(this, "L_Mnemonic", 0);
    E_Mnemonic = Make_Field<QLineEdit>(this, "E_Mnemonic", L_Mnemonic, 0);
    P_Button = new ui::Button_Panel(this);

    connect(CB_Auth, &QComboBox::currentIndexChanged, this, [this] { Change_Fields(); });
    connect(CB_Sec_Type, &QComboBox::currentIndexChanged, this, [this] { Check_Authorization(); });
    connect(P_Button->Btn_OK, &QToolButton::clicked, this, [this] { Btn_OKClick(); });
    connect(P_Button->Btn_Cancel, &QToolButton::clicked, this, &QDialog::reject);

    Put_Values(TServer_Dialog_Values{});
    Change_Fields();
    Check_Authorization();
    Set_Lang();
}

QLabel* TFOPC_UA_Add_Server::Row_Label(Server_Row row) const
{
    QLabel* const labels[Server_Rows] = {L_User, L_Pass, L_Certificate, L_Priv_Key, L_Sec_Type, L_Sec_Policy, L_Mnemonic};
    return labels[row];
}

QWidget* TFOPC_UA_Add_Server::Row_Field(Server_Row row) const
{
    QWidget* const fields[Server_Rows] = {E_User,        E_Pass,      RE_Certificate, RE_Priv_Key,
                                          CB_Sec_Type, CB_Sec_Policy, E_Mnemonic};
    return fields[row];
}

void TFOPC_UA_Add_Server::Set_Lang()
{
    Show_Mode_Texts();
    const QString enable = ui::Text(strings_, str::CB_OPC_UA_Server_Enable);
    CB_OPC_UA_Server_Enable->setText(enable);
    Name_Control(CB_OPC_UA_Server_Enable, enable, ui::Text(strings_, str::CB_OPC_UA_Server_Enable_Hint));

    struct Labelled {
        QLabel* label;
        QWidget* field;
        int caption;
        int hint;
    };
    const Labelled rows[] = {
        {L_Server_Add, E_Server_Add, str::L_Server_Add, str::E_Server_Add_Hint},
        {L_Auth, CB_Auth, str::L_Auth, str::CB_Auth_Hint},
        {L_User, E_User, str::L_User, str::E_User_Hint},
        {L_Pass, E_Pass, str::L_Pass, str::E_Pass_Hint},
        {L_Certificate, RE_Certificate, str::L_Certificate, str::RE_Certificate_Hint},
        {L_Priv_Key, RE_Priv_Key, str::L_Priv_Key, str::RE_Priv_Key_Hint},
        {L_Sec_Type, CB_Sec_Type, str::L_Sec_Type, str::CB_Sec_Type_Hint},
        {L_Sec_Policy, CB_Sec_Policy, str::L_Sec_Policy, str::CB_Sec_Policy_Hint},
        {L_Mnemonic, E_Mnemonic, str::L_Mnemonic, str::E_Mnemonic_Hint},
    };
    for (const Labelled& row : rows) {
        const QString caption = ui::Text(strings_, row.caption);
        row.label->setText(caption);
        Name_Control(row.field, caption, ui::Text(strings_, row.hint));
    }
    P_Button->Btn_OK->Set_Texts(ui::Text(strings_, str::Btn_OK_Caption), ui::Text(strings_, str::Btn_OK_Hint));
    P_Button->Btn_Cancel->Set_Texts(ui::Text(strings_, str::Btn_Cancel_Caption),
                                    ui::Text(strings_, str::Btn_Cancel_Hint));
}

void TFOPC_UA_Add_Server::Show_Mode_Texts()
{
    const bool modify = FormType == Modify_Mode;
    setWindowTitle(ui::Text(strings_, modify ? str::Window_Caption_Modify : str::Window_Caption_Add));
    P_Title->L_SW_Desc->setText(ui::Text(strings_, modify ? str::L_SW_Desc_Modify : str::L_SW_Desc_Add));
    P_Title->L_SW_Desc->adjustSize();
}

std::optional<TOPC_UA_Server> TFOPC_UA_Add_Server::Show_Add()
{
    FormType = Add_Mode;
    if (exec() != QDialog::Accepted) return std::nullopt;
    TOPC_UA_Server server;
    Store_Values(Values(), server);
    return server;
}

bool TFOPC_UA_Add_Server::Show_Modify(TOPC_UA_Server& server)
{
    FormType = Modify_Mode;
    Put_Values(Values_Of(server));
    if (exec() != QDialog::Accepted) return false;
    Store_Values(Values(), server);
    return true;
}

void TFOPC_UA_Add_Server::Put_Values(const TServer_Dialog_Values& values)
{
    CB_OPC_UA_Server_Enable->setChecked(values.Enable);
    E_Server_Add->setText(QString::fromStdString(values.ServerAddress));
    CB_Auth->setCurrentIndex(values.Auth);
    E_User->setText(QString::fromStdString(values.UserName));
    E_Pass->setText(QString::fromStdString(values.Password));
    RE_Certificate->setPlainText(QString::fromStdString(values.Certificate));
    RE_Priv_Key->setPlainText(QString::fromStdString(values.PrivateKey));
    CB_Sec_Type->setCurrentIndex(values.Sec_Type);
    CB_Sec_Policy->setCurrentIndex(values.Sec_Policy);
    E_Mnemonic->setText(QString::fromStdString(values.Mnemonic));
    given_ = values;
    shown_ = Read_Controls();
}

TServer_Dialog_Values TFOPC_UA_Add_Server::Values() const
{
    return Untouched_As_Given(given_, shown_, Read_Controls());
}

TServer_Dialog_Values TFOPC_UA_Add_Server::Read_Controls() const
{
    return {
        .Enable = CB_OPC_UA_Server_Enable->isChecked(),
        .ServerAddress = E_Server_Add->text().toStdString(),
        .Auth = CB_Auth->currentIndex(),
        .UserName = E_User->text().toStdString(),
        .Password = E_Pass->text().toStdString(),
        .Certificate = RE_Certificate->toPlainText().toStdString(),
        .PrivateKey = RE_Priv_Key->toPlainText().toStdString(),
        .Sec_Type = CB_Sec_Type->currentIndex(),
        .Sec_Policy = CB_Sec_Policy->currentIndex(),
        .Mnemonic = E_Mnemonic->text().toStdString(),
    };
}

void TFOPC_UA_Add_Server::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFOPC_UA_Add_Server::FormShow()
{
    Show_Mode_Texts();
    if (FormType != Modify_Mode) Put_Values(TServer_Dialog_Values{});
    Change_Fields();
    Check_Authorization();
    E_Server_Add->setFocus();
}

void TFOPC_UA_Add_Server::Change_Fields()
{
    const std::optional<TServer_Fields_Layout> layout = Fields_Layout(CB_Auth->currentIndex());
    if (!layout) return;
    for (std::size_t k = 0; k < Server_Rows; ++k) {
        const auto row = static_cast<Server_Row>(k);
        QLabel* label = Row_Label(row);
        QWidget* field = Row_Field(row);
        const bool shown = layout->Shown(row);
        label->setVisible(shown);
        field->setVisible(shown);
        if (!shown) continue;
        field->move(Field_Left, layout->top[row]);
        label->move(Label_Left, layout->top[row] + Label_Drop);
    }
    setFixedSize(Client_Width, layout->client_height);
    P_Button->setGeometry(0, layout->client_height - Server_Button_Band_Height, Client_Width,
                          Server_Button_Band_Height);
}

void TFOPC_UA_Add_Server::Check_Authorization()
{
    const TPolicy_State policy = Policy_For(CB_Sec_Type->currentIndex(), CB_Sec_Policy->currentIndex());
    CB_Sec_Policy->setCurrentIndex(policy.index);
    CB_Sec_Policy->setEnabled(policy.enabled);
}

void TFOPC_UA_Add_Server::Btn_OKClick()
{
    if (const Check_Result failure = Controlla_Dati(Values(), strings_)) {
        ui::Boxes().Error(this, QString::fromStdString(failure->message));
        return;
    }
    accept();
}

}  // namespace lantrov::opcua
