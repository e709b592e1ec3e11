/*
 * Runs the client access editor dialog. On each show it loads the OPC UA client file into
 * servers_, lists the servers in the upper table and the selected server's read and write
 * variables in two tabbed tables below. Only OK writes servers_ back to the file, and only after
 * the checks pass. Edits in a variable table reach servers_ when focus leaves that table, through
 * Focus_Moved and ACG_OPC_UA_Var_Exit, or through Store_Selected after a row button. Every button
 * handler first calls Leave_Var_Tables so open edits are stored before it acts.
 */
#include "opcua/client_access_window.h"

#include "common/error.h"
#include "lang/string_numbers.h"
#include "opcua/client_access.h"
#include "opcua/opcua_client_checks.h"
#include "opcua/opcua_client_file.h"
#include "opcua/scan_server_window.h"
#include "opcua/server_dialog.h"
#include "ui/message_boxes.h"
#include "ui/texts.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

namespace lantrov::opcua {

namespace str = lang::str::client_access;

namespace {

constexpr int Client_Width = 1150;
constexpr int Client_Height = 660;
// The splitter starts the server panel at this height and the variable panel at the rest, 660 -
// 220 = 440.
constexpr int Server_Panel_Height = 220;
// Column 0 holds the row number and columns 1 to 10 the texts from Server_Row_Texts, so this stays
// one more than their count.
constexpr int Server_Columns = 11;
constexpr int Button_Width = 110;
constexpr int Button_Height = 28;

// The texts of a server's row in the server table, columns 1 to 10.
QStringList Server_Row_Texts(const TOPC_UA_Server& server)
{
    // Ten texts: Enable as Y or N, then nine string fields in column order, so texts[column - 1]
    // fills columns 1 to 10.
    QStringList texts{server.Enable ? "Y" : "N"};
    for (const std::string* text : {&server.ServerAddress, &server.Authorization, &server.UserName, &server.Password,
                                    &server.Certificate, &server.PrivateKey, &server.SecurityType,
                                    &server.SecurityPolicy, &server.Mnemonic}) {
        texts << QString::fromStdString(*text);
    }
    return texts;
}

bool Within(const QWidget* table, const QWidget* widget)
{
    // True for the table itself or any widget inside it, such as an open cell editor; a null
    // widget, which focusChanged can pass, is never within.
    return widget && (widget == table || table->isAncestorOf(widget));
}

// A bar of picture buttons from left to right.
QHBoxLayout* Button_Bar(QWidget* owner)
{
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 8, 6);
    bar->setSpacing(8);
    // The owner must already have a QVBoxLayout, since the cast is unchecked; both panels create
    // one before asking for a bar.
    static_cast<QVBoxLayout*>(owner->layout())->addLayout(bar);
    return bar;
}

ui::Picture_Button* Add_Button(QHBoxLayout* bar, QWidget* owner, const char* name, ui::Picture picture)
{
    auto* button = ui::Named(name, new ui::Picture_Button(owner, picture, 0, 0, Button_Width, Button_Height));
    // A fixed size keeps every button in a bar the same whatever its caption.
    button->setFixedSize(Button_Width, Button_Height);
    bar->addWidget(button);
    return button;
}

QLabel* Title_Label(QWidget* owner, const char* name)
{
    auto* label = ui::Named(name, new QLabel(owner));
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(8, 4, 8, 4);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

TFOPC_UA_Client_Access::TFOPC_UA_Client_Access(const app::TWorkspace& workspace, const lang::String_Table& strings,
                                               TRow_Clipboard& row_clipboard, const TSearch_Library& search_library,
                                               std::function<TFOPC_UA_Add_Server&()> server_dialog, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint),
      workspace_(workspace),
      strings_(strings),
      row_clipboard_(row_clipboard),
      search_library_(search_library),
      server_dialog_(std::move(server_dialog))
{
    setObjectName("TFOPC_UA_Client_Access");
    resize(Client_Width, Client_Height);

    P_Title = new ui::Title_Panel(this);
    L_Client_Unreadable = ui::Named("L_Client_Unreadable", new QLabel(this));
    L_Client_Unreadable->setTextFormat(Qt::PlainText);
    L_Client_Unreadable->setWordWrap(true);
    L_Client_Unreadable->setContentsMargins(14, 4, 14, 4);
    L_Client_Unreadable->setStyleSheet("color: rgb(192, 0, 0); font-weight: bold");
    // Hidden until FormShow finds the file read only in part.
    L_Client_Unreadable->hide();
    Splitter1 = ui::Named("Splitter1", new QSplitter(Qt::Vertical, this));
    // Neither panel can be dragged down to nothing.
    Splitter1->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(P_Title);
    layout->addWidget(L_Client_Unreadable);
    layout->addWidget(Splitter1, 1);

    // The server panel: title, table, buttons.
    P_OPC_UA_Server_List = ui::Named("P_OPC_UA_Server_List", new QWidget(Splitter1));
    auto* server_layout = new QVBoxLayout(P_OPC_UA_Server_List);
    server_layout->setContentsMargins(0, 0, 0, 0);
    L_Server_List_Title = Title_Label(P_OPC_UA_Server_List, "L_Server_List_Title");
    server_layout->addWidget(L_Server_List_Title);
    ACG_OPC_UA_Server = ui::Named("ACG_OPC_UA_Server", new QTableWidget(1, Server_Columns, P_OPC_UA_Server_List));
    ACG_OPC_UA_Server->setSelectionBehavior(QAbstractItemView::SelectRows);
    ACG_OPC_UA_Server->setSelectionMode(QAbstractItemView::SingleSelection);
    ACG_OPC_UA_Server->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ACG_OPC_UA_Server->verticalHeader()->hide();  // column 0 numbers the rows
    server_layout->addWidget(ACG_OPC_UA_Server, 1);
    QHBoxLayout* server_bar = Button_Bar(P_OPC_UA_Server_List);
    Btn_Add_Server = Add_Button(server_bar, P_OPC_UA_Server_List, "Btn_Add_Server", ui::Picture::New);
    Btn_Modify_Server = Add_Button(server_bar, P_OPC_UA_Server_List, "Btn_Modify_Server", ui::Picture::Options);
    Btn_Delete_Server = Add_Button(server_bar, P_OPC_UA_Server_List, "Btn_Delete_Server", ui::Picture::Close);
    Btn_Scan_Server = Add_Button(server_bar, P_OPC_UA_Server_List, "Btn_Scan_Server", ui::Picture::Refresh);
    server_bar->addStretch(1);

    // The variable panel: title, the two tabs, buttons.
    P_OPC_UA_Var_List = ui::Named("P_OPC_UA_Var_List", new QWidget(Splitter1));
    auto* var_layout = new QVBoxLayout(P_OPC_UA_Var_List);
    var_layout->setContentsMargins(0, 0, 0, 0);
    L_Variables_List_Title = Title_Label(P_OPC_UA_Var_List, "L_Variables_List_Title");
    var_layout->addWidget(L_Variables_List_Title);
    PC_OPC_UA_Vars = ui::Named("PC_OPC_UA_Vars", new QTabWidget(P_OPC_UA_Var_List));
    var_layout->addWidget(PC_OPC_UA_Vars, 1);
    // Both tabs are built the same way; each Variable_Table is told whether it edits the read or
    // the write list.
    for (auto [page, table, name, kind] :
         {std::tuple{&TS_OPC_UA_Var_Read, &ACG_OPC_UA_Var_R, "TS_OPC_UA_Var_Read", Var_Table::Read},
          std::tuple{&TS_OPC_UA_Var_Write, &ACG_OPC_UA_Var_W, "TS_OPC_UA_Var_Write", Var_Table::Write}}) {
        *page = ui::Named(name, new QWidget);
        auto* page_layout = new QVBoxLayout(*page);
        page_layout->setContentsMargins(0, 0, 0, 0);
        *table = new ui::Variable_Table(strings_, kind, *page);
        page_layout->addWidget(*table);
    }
    // The tab captions are fixed here; Set_Lang does not change them but copies them into the
    // tables' accessible names.
    PC_OPC_UA_Vars->addTab(TS_OPC_UA_Var_Read, "Variables in Read");
    PC_OPC_UA_Vars->addTab(TS_OPC_UA_Var_Write, "Variables in Write");
    QHBoxLayout* var_bar = Button_Bar(P_OPC_UA_Var_List);
    Btn_OK = Add_Button(var_bar, P_OPC_UA_Var_List, "Btn_OK", ui::Picture::Ok);
    Btn_Cancel = Add_Button(var_bar, P_OPC_UA_Var_List, "Btn_Cancel", ui::Picture::Cancel);
    Btn_DelRow = Add_Button(var_bar, P_OPC_UA_Var_List, "Btn_DelRow", ui::Picture::Close);
    Btn_InsRow = Add_Button(var_bar, P_OPC_UA_Var_List, "Btn_InsRow", ui::Picture::New);
    Btn_CopyRow = Add_Button(var_bar, P_OPC_UA_Var_List, "Btn_CopyRow", ui::Picture::Previous);
    Btn_PasteRow = Add_Button(var_bar, P_OPC_UA_Var_List, "Btn_PasteRow", ui::Picture::Next);
    Btn_AutoPosition = Add_Button(var_bar, P_OPC_UA_Var_List, "Btn_AutoPosition", ui::Picture::Parameters);
    var_bar->addStretch(1);

    // The panels start at 220 and 440 pixels, and stretch factor 1 on the variable panel gives it
    // any extra height when the dialog grows.
    Splitter1->setSizes({Server_Panel_Height, Client_Height - Server_Panel_Height});
    Splitter1->setStretchFactor(1, 1);

    // Each of these buttons calls its handler through the member pointer; Cancel is connected
    // apart because it also closes the dialog.
    const std::pair<ui::Picture_Button*, void (TFOPC_UA_Client_Access::*)()> handlers[] = {
        {Btn_Add_Server, &TFOPC_UA_Client_Access::Btn_Add_ServerClick},
        {Btn_Modify_Server, &TFOPC_UA_Client_Access::Btn_Modify_ServerClick},
        {Btn_Delete_Server, &TFOPC_UA_Client_Access::Btn_Delete_ServerClick},
        {Btn_Scan_Server, &TFOPC_UA_Client_Access::Btn_Scan_ServerClick},
        {Btn_OK, &TFOPC_UA_Client_Access::Btn_OKClick},
        {Btn_DelRow, &TFOPC_UA_Client_Access::Btn_DelRowClick},
        {Btn_InsRow, &TFOPC_UA_Client_Access::Btn_InsRowClick},
        {Btn_CopyRow, &TFOPC_UA_Client_Access::Btn_CopyRowClick},
        {Btn_PasteRow, &TFOPC_UA_Client_Access::Btn_PasteRowClick},
        {Btn_AutoPosition, &TFOPC_UA_Client_Access::Btn_AutoPositionClick},
    };
    for (const auto& [button, handler] : handlers) {
        connect(button, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    }
    connect(Btn_Cancel, &QToolButton::clicked, this, [this] {
        // Open edits are stored like for any button, but FormShow reloads servers_ from the file
        // on the next show, so nothing kept here outlives the cancel.
        Leave_Var_Tables(Btn_Cancel);
        reject();
    });
    connect(ACG_OPC_UA_Server, &QTableWidget::cellClicked, this,
            [this](int row, int) { ACG_OPC_UA_ServerClickCell(row + 1); });
    // However the selection moves (keys too), the variable tables follow it.
    connect(ACG_OPC_UA_Server, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previous_row, int) {
                if (row != previous_row) Show_OPC_UA_Var_List();
            });
    // Double-clicks arrive at the viewport and are handled in eventFilter.
    ACG_OPC_UA_Server->viewport()->installEventFilter(this);
    // Focus changes anywhere in the application are watched, so entering a variable table records
    // its server and leaving it stores the table.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) { Focus_Moved(old, now); });

    Set_Lang();
}

bool TFOPC_UA_Client_Access::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click on a cell passes its 1-based row; one on no cell passes -1, which
    // ServerDblClickCell turns into adding a server.
    if (watched == ACG_OPC_UA_Server->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QModelIndex index = ACG_OPC_UA_Server->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        ACG_OPC_UA_ServerDblClickCell(index.isValid() ? index.row() + 1 : -1);
        // Consumed, so the table does no default double-click handling.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFOPC_UA_Client_Access::Set_Lang()
{
    setWindowTitle(ui::Text(strings_, str::Window_Caption));
    P_Title->L_SW_Desc->setText(ui::Text(strings_, str::L_SW_Desc));
    P_Title->L_SW_Desc->adjustSize();
    L_Server_List_Title->setText(ui::Text(strings_, str::L_Server_List_Title));
    L_Variables_List_Title->setText(ui::Text(strings_, str::L_Variables_List_Title));
    // Pairs each button with its caption and hint numbers; Btn_AutoPosition is left out and gets
    // fixed texts below.
    const struct {
        ui::Picture_Button* button;
        int caption;
        int hint;
    } buttons[] = {
        {Btn_Add_Server, str::Btn_Add_Server_Caption, str::Btn_Add_Server_Hint},
        {Btn_Modify_Server, str::Btn_Modify_Server_Caption, str::Btn_Modify_Server_Hint},
        {Btn_Delete_Server, str::Btn_Delete_Server_Caption, str::Btn_Delete_Server_Hint},
        {Btn_Scan_Server, str::Btn_Scan_Server_Caption, str::Btn_Scan_Server_Hint},
        {Btn_OK, str::Btn_OK_Caption, str::Btn_OK_Hint},
        {Btn_Cancel, str::Btn_Cancel_Caption, str::Btn_Cancel_Hint},
        {Btn_DelRow, str::Btn_DelRow_Caption, str::Btn_DelRow_Hint},
        {Btn_InsRow, str::Btn_InsRow_Caption, str::Btn_InsRow_Hint},
        {Btn_CopyRow, str::Btn_CopyRow_Caption, str::Btn_CopyRow_Hint},
        {Btn_PasteRow, str::Btn_PasteRow_Caption, str::Btn_PasteRow_Hint},
    };
    for (const auto& b : buttons) b.button->Set_Texts(ui::Text(strings_, b.caption), ui::Text(strings_, b.hint));
    Btn_AutoPosition->Set_Texts("Auto Pos", "");

    // The server table's headers and, from column 1 on, their hints.
    Hint_Server_List.clear();
    // Header numbers run on from Server_N, one per column, and hints from Server_Enable_Hint for
    // column 1; column 3 takes Server_N + 3 and hint Server_Enable_Hint + 2, kept at
    // Hint_Server_List[2].
    for (int column = 0; column < Server_Columns; ++column) {
        auto* header = new QTableWidgetItem(ui::Text(strings_, str::Server_N + column));
        if (column > 0) {
            Hint_Server_List << ui::Text(strings_, str::Server_Enable_Hint + column - 1);
            header->setToolTip(Hint_Server_List.back());
        }
        ACG_OPC_UA_Server->setHorizontalHeaderItem(column, header);
    }
    // Accessible names follow the title texts, so they change with the language.
    ACG_OPC_UA_Server->setAccessibleName(L_Server_List_Title->text());
    PC_OPC_UA_Vars->setAccessibleName(L_Variables_List_Title->text());
    Splitter1->setAccessibleName(L_Variables_List_Title->text());
    ACG_OPC_UA_Var_R->setAccessibleName(PC_OPC_UA_Vars->tabText(0));
    ACG_OPC_UA_Var_W->setAccessibleName(PC_OPC_UA_Vars->tabText(1));
    ACG_OPC_UA_Var_R->Model().Set_Lang();
    ACG_OPC_UA_Var_W->Model().Set_Lang();
    // The scan dialog exists only once it has been opened, so only then is it updated.
    if (scan_dialog_) scan_dialog_->Set_Lang();
}

void TFOPC_UA_Client_Access::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show the program asks for reloads; a spontaneous one, as when the window system
    // restores the window, keeps the unsaved edits.
    if (!event->spontaneous()) FormShow();
}

void TFOPC_UA_Client_Access::FormShow()
{
    for (ui::Variable_Table* table : {ACG_OPC_UA_Var_R, ACG_OPC_UA_Var_W}) {
        // The table settings are taken from the workspace again on every show.
        table->Set_Settings(workspace_.enable_jump_field_tables, workspace_.Double_Click_Auto_Size);
    }
    // With entered_ cleared, a focus change during the reload stores nothing from a table into the
    // new list.
    Ind_Server = -1;
    entered_ = nullptr;
    // The file is read afresh on each show, so servers_ never carries edits from a cancelled
    // session.
    TOPC_UA_Client_Load load = Load_OPC_UA_Client(workspace_.OPC_UA_Client_File);
    const std::optional<TPartial_Load_Texts> partial = Partial_Load_Texts(load, strings_);
    servers_ = std::move(load.servers);
    // Set only when the file was read in part, so OK then asks before overwriting it; otherwise OK
    // saves without asking.
    replace_question_ = partial ? std::optional(partial->question) : std::nullopt;
    L_Client_Unreadable->setText(partial ? QString::fromStdString(partial->note) : QString());
    L_Client_Unreadable->setAccessibleName(L_Client_Unreadable->text());
    L_Client_Unreadable->setVisible(partial.has_value());

    Show_OPC_UA_Server_List();
    // Signals are not blocked here, so a change of current row already refreshes the variable
    // tables; the call below covers a row that did not change.
    ACG_OPC_UA_Server->setCurrentCell(0, 0);
    Show_OPC_UA_Var_List();
    PC_OPC_UA_Vars->setCurrentIndex(0);
    // A new session starts with no copied row marked as coming from either table.
    Do_Copy_Read = false;
    Do_Copy_Write = false;
    Ind_Server = -1;
    entered_ = nullptr;
    // The error box comes after the tables are filled, so the dialog behind it shows what was
    // read.
    if (partial) ui::Boxes().Error(this, QString::fromStdString(partial->note));
}

void TFOPC_UA_Client_Access::Show_OPC_UA_Server_List()
{
    const int current = ACG_OPC_UA_Server->currentRow();
    // At least one row is kept; with no servers it is a blank row, which Selected maps to no
    // server.
    const int rows = std::max(1, static_cast<int>(servers_.size()));
    // With signals blocked no currentCellChanged refresh happens while rows are rebuilt, which is
    // why callers call Show_OPC_UA_Var_List themselves.
    const QSignalBlocker quiet(ACG_OPC_UA_Server);
    ACG_OPC_UA_Server->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const bool has_server = static_cast<std::size_t>(row) < servers_.size();
        const QStringList texts = has_server ? Server_Row_Texts(servers_[static_cast<std::size_t>(row)]) : QStringList();
        for (int column = 0; column < Server_Columns; ++column) {
            QString text;
            if (column == 0 && has_server) text = QString::number(row + 1);
            if (column > 0 && has_server) text = texts[column - 1];
            ACG_OPC_UA_Server->setItem(row, column, new QTableWidgetItem(text));
        }
    }
    // The previous current row is kept, clamped to the new last row: row 2 current and a deletion
    // leaving 2 rows makes row 1 current; with none current before, none is set.
    if (current >= 0) ACG_OPC_UA_Server->setCurrentCell(std::min(current, rows - 1), 0);
}

std::optional<std::size_t> TFOPC_UA_Client_Access::Selected() const
{
    // currentRow() is 0-based and -1 when none, so -1 becomes row 0 and gives no server, as does
    // the blank row when servers_ is empty.
    return Selected_Server(ACG_OPC_UA_Server->currentRow() + 1, servers_.size());
}

void TFOPC_UA_Client_Access::Show_OPC_UA_Var_List()
{
    // With no server selected both tables are emptied.
    if (const std::optional<std::size_t> server = Selected()) {
        ACG_OPC_UA_Var_R->Model().Show_Var_List(servers_[*server].Var_List_R);
        ACG_OPC_UA_Var_W->Model().Show_Var_List(servers_[*server].Var_List_W);
    } else {
        ACG_OPC_UA_Var_R->Model().Erase();
        ACG_OPC_UA_Var_W->Model().Erase();
    }
}

void TFOPC_UA_Client_Access::Focus_Moved(QWidget* old, QWidget* now)
{
    // Exits run before entries: when focus moves straight from one table to the other, the first
    // is stored for the server it was entered with before the second's entry overwrites Ind_Server
    // and entered_.
    for (ui::Variable_Table* table : {ACG_OPC_UA_Var_R, ACG_OPC_UA_Var_W}) {
        if (Within(table, old) && !Within(table, now)) ACG_OPC_UA_Var_Exit(table);
    }
    for (ui::Variable_Table* table : {ACG_OPC_UA_Var_R, ACG_OPC_UA_Var_W}) {
        if (Within(table, now) && !Within(table, old)) ACG_OPC_UA_Var_Enter(table);
    }
}

void TFOPC_UA_Client_Access::ACG_OPC_UA_Var_Enter(ui::Variable_Table* table)
{
    const std::optional<std::size_t> server = Selected();
    // The server is fixed at entry, so the table is stored into it even if the server selection
    // changes before focus leaves.
    Ind_Server = server ? static_cast<int>(*server) : -1;
    entered_ = table;
}

void TFOPC_UA_Client_Access::ACG_OPC_UA_Var_Exit(ui::Variable_Table* table)
{
    // A table not recorded as entered is not stored, so an exit without a matching entry does
    // nothing.
    if (table != entered_) return;
    // Ind_Server is -1 when no server was selected on entry; then nothing is stored.
    if (Ind_Server >= 0) {
        if (table == ACG_OPC_UA_Var_R) {
            Save_Variable_in_Read();
        } else {
            Save_Variable_in_Write();
        }
    }
    Ind_Server = -1;
    entered_ = nullptr;
}

void TFOPC_UA_Client_Access::Save_Variable_in_Read()
{
    // An index of -1 or one past the end of servers_ stores nothing.
    if (Ind_Server < 0 || static_cast<std::size_t>(Ind_Server) >= servers_.size()) return;
    ACG_OPC_UA_Var_R->Model().Store_Var_List(servers_[static_cast<std::size_t>(Ind_Server)].Var_List_R);
}

void TFOPC_UA_Client_Access::Save_Variable_in_Write()
{
    if (Ind_Server < 0 || static_cast<std::size_t>(Ind_Server) >= servers_.size()) return;
    ACG_OPC_UA_Var_W->Model().Store_Var_List(servers_[static_cast<std::size_t>(Ind_Server)].Var_List_W);
}

void TFOPC_UA_Client_Access::Leave_Var_Tables(QWidget* button)
{
    for (ui::Variable_Table* table : {ACG_OPC_UA_Var_R, ACG_OPC_UA_Var_W}) {
        // Ending the edit commits an open cell editor; moving focus to the button then fires
        // focusChanged, which stores the table through Focus_Moved.
        if (Within(table, QApplication::focusWidget()) || Within(table, focusWidget())) {
            table->End_Editing();
            button->setFocus(Qt::OtherFocusReason);
        }
    }
    // Without an active window no focus moves; the table is stored all the same.
    if (entered_) ACG_OPC_UA_Var_Exit(entered_);
}

ui::Variable_Table* TFOPC_UA_Client_Access::Active_Table() const
{
    // The table on the shown tab; any page other than the read one counts as write.
    return PC_OPC_UA_Vars->currentWidget() == TS_OPC_UA_Var_Read ? ACG_OPC_UA_Var_R : ACG_OPC_UA_Var_W;
}

void TFOPC_UA_Client_Access::ACG_OPC_UA_ServerClickCell(int row)
{
    Leave_Var_Tables(ACG_OPC_UA_Server);
    // The left table is stored first, then the variable tables show the clicked server.
    if (row > 0) Show_OPC_UA_Var_List();
}

void TFOPC_UA_Client_Access::ACG_OPC_UA_ServerDblClickCell(int row)
{
    Leave_Var_Tables(ACG_OPC_UA_Server);
    // -1 means the double-click hit no cell; any row, the blank one included, goes to
    // Modify_Server, which changes nothing without a selected server.
    if (row == -1) {
        Add_Server();
    } else {
        Modify_Server();
    }
}

void TFOPC_UA_Client_Access::Btn_Add_ServerClick()
{
    Leave_Var_Tables(Btn_Add_Server);
    Add_Server();
}

void TFOPC_UA_Client_Access::Btn_Modify_ServerClick()
{
    Leave_Var_Tables(Btn_Modify_Server);
    Modify_Server();
}

void TFOPC_UA_Client_Access::Btn_Delete_ServerClick()
{
    Leave_Var_Tables(Btn_Delete_Server);
    Delete_Server();
}

void TFOPC_UA_Client_Access::Btn_Scan_ServerClick()
{
    Leave_Var_Tables(Btn_Scan_Server);
    Scan_Server();
}

TFOPC_UA_Scan_Server& TFOPC_UA_Client_Access::FOPC_UA_Scan_Server()
{
    // Created on first use, parented to this dialog and kept; Add_Variables reads List_Var from
    // this same instance after the scan.
    if (!scan_dialog_) scan_dialog_ = new TFOPC_UA_Scan_Server(strings_, search_library_, this);
    return *scan_dialog_;
}

void TFOPC_UA_Client_Access::Scan_Server()
{
    namespace scan = lang::str::scan_server;
    const std::optional<std::size_t> server = Selected();
    // A scan needs a selected server and a loaded search library; either missing shows an error
    // and stops.
    if (!server) {
        ui::Boxes().Error(this, ui::Text(strings_, scan::Select_Server_First));
        return;
    }
    if (!search_library_.Loaded()) {
        ui::Boxes().Error(this, ui::Text(strings_, scan::Library_Missing) + "\n" +
                                    QString::fromStdString(search_library_.Problem()));
        return;
    }
    TFOPC_UA_Scan_Server& dialog = FOPC_UA_Scan_Server();
    const TScan_Target target = Scan_Target(servers_[*server]);
    dialog.Server = target.Record();
    const int result = dialog.exec();
    dialog.Server = {};  // its texts are about to go
    // A cancelled scan changes nothing.
    if (result != QDialog::Accepted) return;

    TImport_Count read, write;
    bool added = false;
    if (!dialog.List_Var.empty()) {
        // Rows typed but not yet stored must not be lost under the imported ones.
        Store_Selected(ACG_OPC_UA_Var_R);
        Store_Selected(ACG_OPC_UA_Var_W);
        TOPC_UA_Server& scanned = servers_[*server];
        // Read is imported before write; the write call stands left of || added, so it runs even
        // when the read import added rows.
        added = Import_Into(scanned.Var_List_R, scan::Append_Read_Question,
                            &TFOPC_UA_Client_Access::Add_Variables_In_Read, read);
        added = Import_Into(scanned.Var_List_W, scan::Append_Write_Question,
                            &TFOPC_UA_Client_Access::Add_Variables_In_Write, write) || added;
    }
    // The tables are refilled from servers_ to show any imported rows.
    Show_OPC_UA_Var_List();
    // A report is built only when at least one list took an import, and a box appears only when
    // that report is not empty.
    const std::string report = added ? Import_Report(strings_, dialog.List_Var, read, write) : std::string();
    if (!report.empty()) ui::Boxes().Information(this, QString::fromStdString(report));
}

bool TFOPC_UA_Client_Access::Import_Into(std::vector<TOPC_UA_Variable>& list, int question,
                                         TImport_Count (TFOPC_UA_Client_Access::*add)(), TImport_Count& count)
{
    // An empty list takes the import at once. Otherwise Yes appends to the rows there, No clears
    // them first, and any other answer skips this list and leaves count untouched.
    if (!list.empty()) {
        switch (ui::Boxes().Confirm(this, ui::Text(strings_, question), true)) {
        case ui::Answer::Yes: break;
        case ui::Answer::No: list.clear(); break;
        default: return false;
        }
    }
    count = (this->*add)();
    return true;
}

TImport_Count TFOPC_UA_Client_Access::Add_Variables(Scan_Column column, std::vector<TOPC_UA_Variable>& list)
{
    const TScan_List& found = FOPC_UA_Scan_Server().List_Var;
    // Imports into list the rows of the last scan that are ticked in the given column.
    return Import_Variables(found, Ticked(found, column), list);
}

TImport_Count TFOPC_UA_Client_Access::Add_Variables_In_Read()
{
    const std::optional<std::size_t> server = Selected();
    // The selected server is looked up again; with none, nothing is imported and an empty count is
    // returned.
    return server ? Add_Variables(Scan_Column::Read, servers_[*server].Var_List_R) : TImport_Count{};
}

TImport_Count TFOPC_UA_Client_Access::Add_Variables_In_Write()
{
    const std::optional<std::size_t> server = Selected();
    return server ? Add_Variables(Scan_Column::Write, servers_[*server].Var_List_W) : TImport_Count{};
}

void TFOPC_UA_Client_Access::Add_Server()
{
    // A server is appended at the end only when the dialog returns one; the tables are refreshed
    // either way.
    if (std::optional<TOPC_UA_Server> server = server_dialog_().Show_Add()) servers_.push_back(std::move(*server));
    Show_OPC_UA_Server_List();
    Show_OPC_UA_Var_List();
}

void TFOPC_UA_Client_Access::Modify_Server()
{
    // Show_Modify gets the selected server itself; with none selected only the refresh below runs.
    if (const std::optional<std::size_t> server = Selected()) server_dialog_().Show_Modify(servers_[*server]);
    Show_OPC_UA_Server_List();
    Show_OPC_UA_Var_List();
}

void TFOPC_UA_Client_Access::Delete_Server()
{
    const std::optional<std::size_t> server = Selected();
    if (!server) return;
    // Only a Yes deletes.
    if (ui::Boxes().Confirm(this, ui::Text(strings_, str::Delete_Server_Question), true) != ui::Answer::Yes) return;
    // The refresh below clamps the current row to the shorter list.
    servers_.erase(servers_.begin() + static_cast<std::ptrdiff_t>(*server));
    Show_OPC_UA_Server_List();
    Show_OPC_UA_Var_List();
}

void TFOPC_UA_Client_Access::Store_Selected(ui::Variable_Table* table)
{
    const std::optional<std::size_t> server = Selected();
    if (!server) return;
    // Ind_Server is set only to aim the save at the selected server and goes back to -1
    // afterwards.
    Ind_Server = static_cast<int>(*server);
    if (table == ACG_OPC_UA_Var_R) {
        Save_Variable_in_Read();
    } else {
        Save_Variable_in_Write();
    }
    Ind_Server = -1;
}

void TFOPC_UA_Client_Access::Btn_DelRowClick()
{
    Leave_Var_Tables(Btn_DelRow);
    ui::Variable_Table* table = Active_Table();
    const int row = table->Selected_Row();
    // A row of 0 counts as no row; then, or without a selected server, nothing happens.
    if (!Selected() || row == 0) return;
    // The row number is appended straight after the question text, so row 4 adds "4".
    const QString question = ui::Text(strings_, str::Delete_Row_Question) + QString::number(row);
    if (ui::Boxes().Confirm(this, question, false) != ui::Answer::Yes) return;
    table->Grid_Delete_Row(row);
    // Leave_Var_Tables stored the table before the row change, so the change reaches servers_ only
    // through this call.
    Store_Selected(table);
}

void TFOPC_UA_Client_Access::Btn_InsRowClick()
{
    Leave_Var_Tables(Btn_InsRow);
    ui::Variable_Table* table = Active_Table();
    const int row = table->Selected_Row();
    if (!Selected() || row == 0) return;
    table->Grid_Insert_Row(row, true);
    // As with a deletion, the inserted row is stored into the selected server at once.
    Store_Selected(table);
}

void TFOPC_UA_Client_Access::Btn_CopyRowClick()
{
    Leave_Var_Tables(Btn_CopyRow);
    ui::Variable_Table* table = Active_Table();
    const int row = table->Selected_Row();
    if (!Selected() || row == 0) return;
    // Copying changes no table, so nothing is stored.
    table->Grid_Copy_Row(row, row_clipboard_);
    // Records which table the clipboard row came from: a copy from read sets Do_Copy_Read and
    // clears Do_Copy_Write, and the other way round.
    Do_Copy_Read = table == ACG_OPC_UA_Var_R;
    Do_Copy_Write = !Do_Copy_Read;
}

void TFOPC_UA_Client_Access::Btn_PasteRowClick()
{
    Leave_Var_Tables(Btn_PasteRow);
    ui::Variable_Table* table = Active_Table();
    const int row = table->Selected_Row();
    if (!Selected() || row == 0) return;
    // The flag for the target table tells the paste whether the clipboard row was copied from a
    // table of the same kind.
    table->Grid_Paste_Row(row, table == ACG_OPC_UA_Var_R ? Do_Copy_Read : Do_Copy_Write, row_clipboard_);
    Store_Selected(table);
}

void TFOPC_UA_Client_Access::Btn_AutoPositionClick()
{
    Leave_Var_Tables(Btn_AutoPosition);
    const std::optional<std::size_t> server = Selected();
    if (!server) return;
    if (ui::Boxes().Confirm(this, ui::Text(strings_, str::Auto_Position_Question), false) != ui::Answer::Yes) return;
    // Both lists of the selected server are laid out after the ends of the server before it. The
    // edits were already stored, so the current rows are used, and the tables are then refilled to
    // show the new positions.
    Auto_Position(servers_, *server);
    Show_OPC_UA_Var_List();
}

void TFOPC_UA_Client_Access::Btn_OKClick()
{
    // Edits still open in a variable table are stored before the checks read servers_.
    Leave_Var_Tables(Btn_OK);
    // A failed check shows its message and keeps the dialog open.
    if (const Check_Result failure = Controllo_Dati(servers_, strings_)) {
        ui::Boxes().Error(this, QString::fromStdString(failure->message));
        return;
    }
    // Asked only after a partial load; any answer but Yes keeps the dialog open without saving.
    if (replace_question_ &&
        ui::Boxes().Confirm(this, QString::fromStdString(*replace_question_), false) != ui::Answer::Yes) {
        return;
    }
    // A save error is shown and the dialog stays open, so the edits are kept.
    try {
        Save_OPC_UA_Client(servers_, workspace_.OPC_UA_Client_File);
    } catch (const Error& error) {
        ui::Boxes().Error(this, QString::fromStdString(error.what()));
        return;
    }
    // Accepted only once the file has been written.
    accept();
}

}  // namespace lantrov::opcua
