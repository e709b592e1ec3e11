/*
 * Builds the communication parameter dialog from static tables of sections and rows, then moves
 * one TPar_Gen between ParGen.xml and its controls. Construction fills each section from its row
 * table, recording every control with the field it edits in bindings_ and its label and hint in
 * rows_. Set_Lang reads rows_ for its texts. Each show started by the program reloads the file
 * into loaded_ and the controls. OK reads the controls back, checks them, asks before overwriting
 * an unreadable file, and saves. Move_GroupBoxs keeps the controls that depend on DHCP enabled or
 * disabled and refits the section heights.
 */
#include "params/par_gen_window.h"

#include "common/error.h"
#include "lang/string_numbers.h"
#include "params/par_gen_checks.h"
#include "params/par_gen_editing.h"
#include "params/par_gen_file.h"
#include "ui/message_boxes.h"
#include "ui/texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <span>

namespace lantrov::params {

namespace str = lang::str::par_gen;

namespace {

// Fixed pixel layout inside each section body. Row tops advance by Row_Step, and octet field k
// starts at Input_Left + k * Octet_Step, which leaves a 6-pixel gap (61 - 55) for its dot.
constexpr int Client_Width = 460;
constexpr int Client_Height = 700;
constexpr int Label_Left = 14;
constexpr int Input_Left = 191;
constexpr int Input_Width = 238;
constexpr int Octet_Width = 55;
constexpr int Octet_Step = 61;
constexpr int Field_Height = 21;
constexpr int First_Row_Top = 10;
constexpr int Row_Step = 28;
constexpr int Bottom_Margin = 12;
// The whole height of the section that is not fitted, header included; Build_Section subtracts the
// header to get the body.
constexpr int NTP_Height = 94;
const QColor Back_Colour(248, 247, 237);


// Chooses the control a row builds; how its value is read and written follows the type of the
// bound member instead.
enum class Kind { Text, Check, Octets, List };

// One line of a section: its control (or four octet fields), its label or
// caption, its hint and the value it shows.
struct Row {
    Kind kind;
    const char* name;  // the control; for octet fields the stem that 1 to 4 complete
    int hint;          // for octet fields the first of four consecutive hints
    const char* label_name = nullptr;  // the label at the left; none for check boxes and the gateway octets
    int label = 0;                     // the label's text, or a check box's caption
    // Used by text, check and list rows; octet rows bind their four octets instead.
    Par_Gen_Member member = Text_Field{};
    std::array<Text_Field, 4> octets{};
    // Only list rows fill this, in the order of the stored indexes.
    std::span<const char* const> items{};
    bool beside_previous = false;  // on the line of the row above (the gateway octets beside their box)
    bool name_limit = false;       // the device name: a limited number of typed characters
};

// Rows appear top to bottom in table order; an octet row's four hints must be consecutive string
// ids starting at hint.
const Row Ethernet_Rows[] = {
    {.kind = Kind::Text, .name = "E_EthConn_Device_Name", .hint = str::E_EthConn_Device_Name_Hint,
     .label_name = "L_EthConn_Device_Name", .label = str::L_EthConn_Device_Name,
     .member = &TPar_Gen::Eth_Conn_Device_Name, .name_limit = true},
    {.kind = Kind::Check, .name = "CB_EthConn_En_DHCP_Cable", .hint = str::CB_EthConn_En_DHCP_Cable_Hint,
     .label = str::CB_EthConn_En_DHCP_Cable, .member = &TPar_Gen::Eth_Conn_DHCP_Cable},
    {.kind = Kind::Check, .name = "CB_EthConn_En_DHCP_WiFi", .hint = str::CB_EthConn_En_DHCP_WiFi_Hint,
     .label = str::CB_EthConn_En_DHCP_WiFi, .member = &TPar_Gen::Eth_Conn_DHCP_WiFi},
    {.kind = Kind::Check, .name = "CB_EthConn_Enable_DNS", .hint = str::CB_EthConn_Enable_DNS_Hint,
     .label = str::CB_EthConn_Enable_DNS, .member = &TPar_Gen::Eth_Conn_Enable_DNS},
    {.kind = Kind::Octets, .name = "E_EthConn_Pri_DNS_IP", .hint = str::E_EthConn_Pri_DNS_IP1_Hint,
     .label_name = "L_EthConn_Primary_DNS", .label = str::L_EthConn_Primary_DNS,
     .octets = {&TPar_Gen::Eth_Conn_Primary_DNS1, &TPar_Gen::Eth_Conn_Primary_DNS2,
                &TPar_Gen::Eth_Conn_Primary_DNS3, &TPar_Gen::Eth_Conn_Primary_DNS4}},
    {.kind = Kind::Octets, .name = "E_EthConn_Sec_DNS_IP", .hint = str::E_EthConn_Sec_DNS_IP1_Hint,
     .label_name = "L_EthConn_Secondary_DNS", .label = str::L_EthConn_Secondary_DNS,
     .octets = {&TPar_Gen::Eth_Conn_Secondary_DNS1, &TPar_Gen::Eth_Conn_Secondary_DNS2,
                &TPar_Gen::Eth_Conn_Secondary_DNS3, &TPar_Gen::Eth_Conn_Secondary_DNS4}},
};

const Row OPC_UA_Client_Rows[] = {
    {.kind = Kind::Octets, .name = "E_OPC_UA_Client_IP", .hint = str::E_OPC_UA_Client_IP1_Hint,
     .label_name = "L_OPC_UA_Client_IP", .label = str::L_OPC_UA_Client_IP,
     .octets = {&TPar_Gen::OPC_UA_Client_IP1, &TPar_Gen::OPC_UA_Client_IP2, &TPar_Gen::OPC_UA_Client_IP3,
                &TPar_Gen::OPC_UA_Client_IP4}},
    {.kind = Kind::Octets, .name = "E_OPC_UA_Client_SM", .hint = str::E_OPC_UA_Client_SM1_Hint,
     .label_name = "L_OPC_UA_Client_SM", .label = str::L_OPC_UA_Client_SM,
     .octets = {&TPar_Gen::OPC_UA_Client_SM1, &TPar_Gen::OPC_UA_Client_SM2, &TPar_Gen::OPC_UA_Client_SM3,
                &TPar_Gen::OPC_UA_Client_SM4}},
    {.kind = Kind::Check, .name = "CB_OPC_UA_Client_En_GAT", .hint = str::CB_OPC_UA_Client_En_GAT_Hint,
     .label = str::CB_OPC_UA_Client_En_GAT, .member = &TPar_Gen::OPC_UA_Client_EN_GAT},
    {.kind = Kind::Octets, .name = "E_OPC_UA_Client_GAT", .hint = str::E_OPC_UA_Client_GAT1_Hint,
     .octets = {&TPar_Gen::OPC_UA_Client_GAT1, &TPar_Gen::OPC_UA_Client_GAT2, &TPar_Gen::OPC_UA_Client_GAT3,
                &TPar_Gen::OPC_UA_Client_GAT4},
     .beside_previous = true},
};

const Row Modbus_Slave_Rows[] = {
    {.kind = Kind::List, .name = "CB_ModbusSlave_Serial", .hint = str::CB_ModbusSlave_Serial_Hint,
     .label_name = "L_ModbusSlave_Serial", .label = str::L_ModbusSlave_Serial,
     .member = &TPar_Gen::MODBUS_SLAVE_SERIAL, .items = Serial_Items},
    {.kind = Kind::List, .name = "CB_ModbusSlave_Baudrate", .hint = str::CB_ModbusSlave_Baudrate_Hint,
     .label_name = "L_ModbusSlave_Baudrate", .label = str::L_ModbusSlave_Baudrate,
     .member = &TPar_Gen::MODBUS_SLAVE_BAUDRATE, .items = Baudrate_Items},
    {.kind = Kind::List, .name = "CB_ModbusSlave_Parity", .hint = str::CB_ModbusSlave_Parity_Hint,
     .label_name = "L_ModbusSlave_Parity", .label = str::L_ModbusSlave_Parity,
     .member = &TPar_Gen::MODBUS_SLAVE_PARITY, .items = Parity_Items},
    {.kind = Kind::List, .name = "CB_ModbusSlave_StopBits", .hint = str::CB_ModbusSlave_StopBits_Hint,
     .label_name = "L_ModbusSlave_StopBits", .label = str::L_ModbusSlave_StopBits,
     .member = &TPar_Gen::MODBUS_SLAVE_STOPBITS, .items = StopBits_Items},
    {.kind = Kind::Text, .name = "E_ModbusSlave_IDDevice", .hint = str::E_ModbusSlave_IDDevice_Hint,
     .label_name = "L_ModbusSlave_IDDevice", .label = str::L_ModbusSlave_IDDevice,
     .member = &TPar_Gen::MODBUS_SLAVE_IDDEVICE},
    {.kind = Kind::Check, .name = "CB_ModbusSlave_ReadInput", .hint = str::CB_ModbusSlave_ReadInput_Hint,
     .label = str::CB_ModbusSlave_ReadInput, .member = &TPar_Gen::MODBUS_SLAVE_READ_INPUT_REGISTER},
};

const Row NTP_Rows[] = {
    {.kind = Kind::Text, .name = "E_NTP_Server_URL", .hint = str::E_NTP_Server_URL_Hint,
     .label_name = "L_NTP_Server_URL", .label = str::L_NTP_Server_URL, .member = &TPar_Gen::NTP_Server_URL},
    {.kind = Kind::Text, .name = "E_NTP_Poll_Time", .hint = str::E_NTP_Poll_Time_Hint,
     .label_name = "L_NTP_Poll_Time", .label = str::L_NTP_Poll_Time, .member = &TPar_Gen::NTP_Poll_Time},
};

// The sections of this model, top to bottom.
struct Section_Layout {
    const char* name;
    int header;
    std::span<const Row> rows;
    bool fitted;  // fitted to its controls; otherwise it keeps its designed height
};

// Must stay in the order of Section_Widgets(), since Build_Section, Order_TAB_Panels and
// Move_GroupBoxs index both by the same k.
const Section_Layout Sections[] = {
    {"CP_Ethernet_Connection", str::CP_Ethernet_Connection, Ethernet_Rows, true},
    {"CP_OPC_UA_Client", str::CP_OPC_UA_Client, OPC_UA_Client_Rows, true},
    {"CP_Modbus_Slave", str::CP_Modbus_Slave, Modbus_Slave_Rows, true},
    {"CP_NTP", str::CP_NTP, NTP_Rows, false},
};

// A column of widgets edge to edge, without margins or gaps.
QVBoxLayout* Tight_Column(QWidget* owner)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// Every control gets the same height, Field_Height, at absolute coordinates within its section
// body.
template <class Control>
Control* Place(Control* control, const char* name, int left, int top, int width)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left, top, width, Field_Height);
    return control;
}

// Sets a value of the record from its control, or the control from the value.
struct Value_Into_Control {
    const TPar_Gen& source;
    QWidget* control;

    void operator()(Text_Field member) const
    {
        auto* field = static_cast<QLineEdit*>(control);
        const QString text = QString::fromStdString(source.*member);
        // A limit bounds typing only: a longer text from the file is shown, and saved, whole.
        field->setMaxLength(std::max(field->maxLength(), static_cast<int>(text.size())));
        // The limit is raised before setText, because QLineEdit cuts any set text to maxLength;
        // with the default 31, a 40-character name from the file would be cut.
        field->setText(text);
    }
    void operator()(Flag_Field member) const { static_cast<QCheckBox*>(control)->setChecked(source.*member); }
    void operator()(Index_Field member) const
    {
        auto* list = static_cast<QComboBox*>(control);
        // An index outside the list gives -1, which leaves the combo box with no current item.
        list->setCurrentIndex(Shown_Item(source.*member, static_cast<std::size_t>(list->count())));
    }
};

// Reads a control back into the record; loaded supplies the file's index for a list that shows no
// item.
struct Value_From_Control {
    TPar_Gen& target;
    const TPar_Gen& loaded;
    const QWidget* control;

    void operator()(Text_Field member) const
    {
        target.*member = static_cast<const QLineEdit*>(control)->text().toStdString();
    }
    void operator()(Flag_Field member) const { target.*member = static_cast<const QCheckBox*>(control)->isChecked(); }
    void operator()(Index_Field member) const
    {
        // currentIndex() is -1 only while no item is shown, so the out-of-range index from the
        // file is saved unchanged.
        target.*member = Saved_Index(loaded.*member, static_cast<const QComboBox*>(control)->currentIndex());
    }
};

}  // namespace

// A row as built: its label (if any) and its controls, in tab order.
struct TFParGen::Built_Row {
    // Points into the static row tables, which outlive the window.
    const Row* row;
    QLabel* label;
    std::vector<QWidget*> controls;
};

TFParGen::~TFParGen() = default;

TFParGen::TFParGen(const app::TWorkspace& workspace, const lang::String_Table& strings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      workspace_(workspace),
      strings_(strings)
{
    setObjectName("TFParGen");
    setFont(QFont("Verdana", 8));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Back_Colour);
    setPalette(palette);
    setAutoFillBackground(true);
    // The user may change the height only.
    setFixedWidth(Client_Width);
    resize(Client_Width, Client_Height);

    P_Title = new ui::Title_Panel(this);
    QPalette band = P_Title->palette();
    band.setColor(QPalette::Base, Back_Colour);
    P_Title->setPalette(band);
    L_ParGen_Unreadable = new QLabel(this);
    // Plain text, so the error text can never be read as markup.
    L_ParGen_Unreadable->setTextFormat(Qt::PlainText);
    L_ParGen_Unreadable->setObjectName("L_ParGen_Unreadable");
    L_ParGen_Unreadable->setWordWrap(true);
    L_ParGen_Unreadable->setContentsMargins(14, 4, 14, 4);
    L_ParGen_Unreadable->setStyleSheet("color: rgb(192, 0, 0); font-weight: bold");
    L_ParGen_Unreadable->hide();
    CPG = new QScrollArea(this);
    CPG->setObjectName("CPG");
    CPG->setWidgetResizable(true);
    // The width is fixed, so a horizontal bar would only take space.
    CPG->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CPG->setFrameShape(QFrame::NoFrame);
    P_Button = new ui::Button_Panel(this);
    Btn_OK = P_Button->Btn_OK;
    Btn_Cancel = P_Button->Btn_Cancel;

    QVBoxLayout* layout = Tight_Column(this);
    layout->addWidget(P_Title);
    layout->addWidget(L_ParGen_Unreadable);
    // Stretch factor 1 gives all extra height to the scroll area, keeping title, warning and
    // buttons at their natural height.
    layout->addWidget(CPG, 1);
    layout->addWidget(P_Button);

    auto* stack = new QWidget;
    QVBoxLayout* stack_layout = Tight_Column(stack);
    // The sections are created before Build_Section runs, because it finds its widget through
    // Section_Widgets().
    for (ui::Collapsible_Section** section : {&CP_Ethernet_Connection, &CP_OPC_UA_Client, &CP_Modbus_Slave, &CP_NTP}) {
        *section = new ui::Collapsible_Section(stack);
        stack_layout->addWidget(*section);
    }
    for (std::size_t k = 0; k < std::size(Sections); ++k) Build_Section(k);
    // When the sections are shorter than the viewport, the stretch keeps them at the top.
    stack_layout->addStretch(1);
    CPG->setWidget(stack);

    // The wheel anywhere over the stack scrolls the stack, never a list or field under the pointer.
    CPG->viewport()->installEventFilter(this);
    // Installed after every section is built, so controls created later would not be filtered;
    // without the filter a combo box under the pointer would change its value on the wheel.
    for (QWidget* child : stack->findChildren<QWidget*>()) child->installEventFilter(this);

    connect(Btn_OK, &QToolButton::clicked, this, [this] { Btn_OKClick(); });
    connect(Btn_Cancel, &QToolButton::clicked, this, &QDialog::reject);
    for (const Par_Gen_Member member : {Par_Gen_Member(&TPar_Gen::Eth_Conn_DHCP_Cable),
                                        Par_Gen_Member(&TPar_Gen::Eth_Conn_DHCP_WiFi)}) {
        // Control_Of cannot be null here, since both flags are bound in Ethernet_Rows; toggling
        // either re-evaluates which fields are enabled.
        connect(static_cast<QCheckBox*>(Control_Of(member)), &QCheckBox::toggled, this, [this] { Move_GroupBoxs(); });
    }

    // Called last, because each of these reads the bindings_ and rows_ that Build_Section just
    // filled.
    Order_TAB_Panels();
    Move_GroupBoxs();
    Set_Lang();
}

// Same order as Sections, which the index-based loops rely on.
std::array<ui::Collapsible_Section*, 4> TFParGen::Section_Widgets() const
{
    return {CP_Ethernet_Connection, CP_OPC_UA_Client, CP_Modbus_Slave, CP_NTP};
}

void TFParGen::Build_Section(std::size_t index)
{
    const Section_Layout& layout = Sections[index];
    ui::Collapsible_Section* section = Section_Widgets()[index];
    section->setObjectName(QString::fromLatin1(layout.name));
    section->setAutoFillBackground(true);
    QWidget* body = section->Body();
    // Example: with a 24-pixel header, the NTP body gets 70 of the 94 pixels.
    if (!layout.fitted) section->Set_Body_Height(NTP_Height - section->Header_Height());

    // Starts one step above, so the first row's increment places it at First_Row_Top: rows then
    // sit at 10, 38, 66, and a row beside the previous one keeps the previous top.
    int top = First_Row_Top - Row_Step;
    // Within one section, the last octet field of one row is linked to the first field of the next
    // row.
    ui::Octet_Field* chain_end = nullptr;  // the octet fields of a section form one dot chain
    for (std::size_t r = 0; r < layout.rows.size(); ++r) {
        const Row& row = layout.rows[r];
        if (!row.beside_previous) top += Row_Step;
        Built_Row built{&row, nullptr, {}};
        if (row.label_name) {
            // Translated texts are shown as they are, never as markup.
            built.label = Place(new QLabel(body), row.label_name, Label_Left, top, Input_Left - Label_Left);
            built.label->setTextFormat(Qt::PlainText);
        }
        switch (row.kind) {
        case Kind::Text: {
            auto* field = Place(new QLineEdit(body), row.name, Input_Left, top, Input_Width);
            // Typing cannot go past 31 characters, or past a longer loaded name. The limit follows
            // the length downward as the name is shortened: a 40-character name cut to 39 gets
            // limit 39. Since the limit never falls below the current length, setMaxLength never
            // truncates the text.
            if (row.name_limit) {
                field->setMaxLength(Device_Name_Typed_Max);
                connect(field, &QLineEdit::textChanged, field,
                        [field](const QString& text) { field->setMaxLength(Device_Name_Limit(int(text.size()))); });
            }
            built.controls.push_back(field);
            bindings_.emplace_back(row.member, field);
            break;
        }
        case Kind::Check: {
            const bool labels_next_row = r + 1 < layout.rows.size() && layout.rows[r + 1].beside_previous;
            // Beside octets the box ends at the input column (177 pixels wide); otherwise it spans
            // label and input columns (415 pixels).
            const int width = labels_next_row ? Input_Left - Label_Left : Input_Left + Input_Width - Label_Left;
            auto* box = Place(new QCheckBox(body), row.name, Label_Left, top, width);
            built.controls.push_back(box);
            bindings_.emplace_back(row.member, box);
            break;
        }
        case Kind::Octets:
            for (int k = 0; k < 4; ++k) {
                // Names run from stem1 to stem4, e.g. E_OPC_UA_Client_IP1.
                const QByteArray name = QByteArray(row.name) + QByteArray::number(k + 1);
                auto* field = Place(new ui::Octet_Field(body), name.constData(), Input_Left + k * Octet_Step, top,
                                    Octet_Width);
                // The dot fills the gap before every field but the first: it starts 5 pixels left
                // of the field and is 4 pixels wide, just past the previous field's end.
                if (k > 0) Place(new QLabel(".", body), "", Input_Left + k * Octet_Step - 5, top, 4);
                if (chain_end) chain_end->Set_Next(field);
                chain_end = field;
                built.controls.push_back(field);
                // Octet k is bound to field k, and Set_Lang gives it hint row.hint + k.
                bindings_.emplace_back(row.octets[k], field);
            }
            break;
        case Kind::List: {
            auto* list = Place(new QComboBox(body), row.name, Input_Left, top, Input_Width);
            // Item order equals stored index order, so a list position is the saved value.
            for (const char* item : row.items) list->addItem(QString::fromLatin1(item));
            built.controls.push_back(list);
            bindings_.emplace_back(row.member, list);
            break;
        }
        }
        // The buddy is the first control, so the label's mnemonic focuses the first octet of an
        // address.
        if (built.label) built.label->setBuddy(built.controls.front());
        rows_.push_back(std::move(built));
    }
}

void TFParGen::Order_TAB_Panels()
{
    for (std::size_t k = 0; k < std::size(Sections); ++k) {
        // Captions are numbered from 1, e.g. "1. " followed by the Ethernet header text.
        Section_Widgets()[k]->Set_Caption(QString::number(k + 1) + ". " + ui::Text(strings_, Sections[k].header));
    }
}

// Linear search over all bindings; returns nullptr for a member no row binds.
QWidget* TFParGen::Control_Of(const Par_Gen_Member& member) const
{
    for (const auto& [bound, control] : bindings_) {
        if (bound == member) return control;
    }
    return nullptr;
}

void TFParGen::Set_Lang()
{
    setWindowTitle(ui::Text(strings_, str::Window_Caption));
    P_Title->L_SW_Desc->setText(ui::Text(strings_, str::L_SW_Desc));
    P_Title->L_SW_Desc->adjustSize();
    Btn_OK->Set_Texts(ui::Text(strings_, str::Btn_OK_Caption), ui::Text(strings_, str::Btn_OK_Hint));
    Btn_Cancel->Set_Texts(ui::Text(strings_, str::Btn_Cancel_Caption), ui::Text(strings_, str::Btn_Cancel_Hint));
    for (const Built_Row& built : rows_) {
        const Row& row = *built.row;
        const QString label = ui::Text(strings_, row.label);
        if (built.label) built.label->setText(label);
        for (std::size_t k = 0; k < built.controls.size(); ++k) {
            QWidget* control = built.controls[k];
            // k is 0 for single controls, so only octet rows read the following hints.
            const QString hint = ui::Text(strings_, row.hint + static_cast<int>(k));
            // A check box has no separate label, so its caption takes the label text.
            if (auto* box = qobject_cast<QCheckBox*>(control)) box->setText(label);
            control->setToolTip(hint);
            control->setAccessibleDescription(hint);
            // Octet fields share one label, so each is named by its own hint.
            control->setAccessibleName(row.kind == Kind::Octets ? hint : label);
        }
    }
}

void TFParGen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring a minimized window, keep the user's edits; only a show
    // started by the program reloads the file.
    if (!event->spontaneous()) FormShow();
}

void TFParGen::FormShow()
{
    // Read afresh on every show, so changes made to the file since the last showing appear.
    const Par_Gen_Opening opening = Open_Par_Gen(workspace_.ParGen_File);
    unreadable_ = opening.Unreadable();
    loaded_ = opening.values;
    Values_Into_Controls(loaded_);
    // Runs after the values are set, so the cable DHCP flag from the file decides which address
    // fields are enabled.
    Move_GroupBoxs();
    L_ParGen_Unreadable->setText(unreadable_ ? ui::Text(strings_, str::L_ParGen_Unreadable) : QString());
    L_ParGen_Unreadable->setAccessibleName(L_ParGen_Unreadable->text());
    L_ParGen_Unreadable->setVisible(unreadable_);
    // The parser's own reason is shown as well as the red warning line.
    if (unreadable_) ui::Boxes().Error(this, QString::fromStdString(opening.error));
}

void TFParGen::Values_Into_Controls(const TPar_Gen& par_gen)
{
    for (const auto& [member, control] : bindings_) std::visit(Value_Into_Control{par_gen, control}, member);
}

TPar_Gen TFParGen::Values_From_Controls() const
{
    // Every key in the file table has a bound control (33 in all), so no field keeps this default.
    TPar_Gen par_gen;
    for (const auto& [member, control] : bindings_) {
        std::visit(Value_From_Control{par_gen, loaded_, control}, member);
    }
    return par_gen;
}

void TFParGen::Move_GroupBoxs()
{
    // Only the cable and Wi-Fi device type enables the box; for this model it stays disabled but
    // its value is still loaded and saved.
    Control_Of(&TPar_Gen::Eth_Conn_DHCP_WiFi)->setEnabled(DHCP_WiFi_Enabled(Model_Device_Type));
    const bool dhcp_cable = static_cast<QCheckBox*>(Control_Of(&TPar_Gen::Eth_Conn_DHCP_Cable))->isChecked();
    for (const auto& [member, control] : bindings_) {
        // Only the enabled state changes: disabled fields keep their values, and those values are
        // saved too.
        if (Set_By_DHCP_Cable(member)) control->setEnabled(!dhcp_cable);
    }
    for (std::size_t k = 0; k < std::size(Sections); ++k) {
        if (!Sections[k].fitted) continue;
        ui::Collapsible_Section* section = Section_Widgets()[k];
        // Example: a last row at top 150 with height 21 has bottom 170, giving a body height of
        // 170 + 1 + 12 = 183.
        section->Set_Body_Height(section->Body()->childrenRect().bottom() + 1 + Bottom_Margin);
    }
}

void TFParGen::Btn_OKClick()
{
    const TPar_Gen values = Values_From_Controls();
    // On a failed check the window stays open with the user's values, and nothing is written.
    if (const Check_Result failure = Controllo_Dati(values, strings_)) {
        ui::Boxes().Error(this, QString::fromStdString(failure->message));
        return;
    }
    // Anything but Yes to overwriting an unreadable file keeps the window open and the file as it
    // was.
    if (unreadable_ &&
        ui::Boxes().Confirm(this, ui::Text(strings_, str::Replace_Unreadable_Question), false) != ui::Answer::Yes) {
        return;
    }
    try {
        Save_Par_Gen(values, workspace_.ParGen_File);
    } catch (const Error& error) {
        ui::Boxes().Error(this, QString::fromStdString(error.what()));
        return;
    }
    // Reached only after the file is written.
    accept();
}

void TFParGen::FormMouseWheel(int delta)
{
    QScrollBar* bar = CPG->verticalScrollBar();
    // A positive delta means the wheel turned away from the user, so the stack scrolls up.
    const auto action = delta > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
    // One single step per configured wheel line: with 3 lines per notch, each event moves the bar
    // three steps.
    for (int line = 0; line < QApplication::wheelScrollLines(); ++line) bar->triggerAction(action);
}

bool TFParGen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        FormMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        // The event is consumed, so the filtered field or list under the pointer never receives
        // it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace lantrov::params
