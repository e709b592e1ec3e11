#pragma once

#include "app/workspace.h"
#include "lang/string_table.h"
#include "opcua/opcua_server.h"
#include "opcua/row_operations.h"
#include "opcua/scan_list.h"
#include "opcua/search_library.h"
#include "ui/variable_table_view.h"
#include "ui/widgets.h"

#include <QDialog>
#include <QLabel>
#include <QSplitter>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace lantrov::opcua {

class TFOPC_UA_Add_Server;
class TFOPC_UA_Scan_Server;

// The client access editor (Step 3): the project's OPC UA servers and, for the
// server selected in the upper table, the variables the device reads from it
// and writes to it. Every showing reads OPC_UA_Client.xml afresh; OK checks
// and saves the whole list, Cancel writes nothing.
//
// A variable table's rows reach the model when the table loses the focus,
// into the server that was selected when it took the focus; every button
// first takes the focus from the tables. The variable tables always show the
// selected server, refreshed after every change of the selection or of the
// server list, so rows never land in another server.
class TFOPC_UA_Client_Access : public QDialog {
public:
    // `server_dialog` gives the server dialog, made once by the caller;
    // `search_library` browses servers for Scan.
    TFOPC_UA_Client_Access(const app::TWorkspace& workspace, const lang::String_Table& strings,
                           TRow_Clipboard& row_clipboard, const TSearch_Library& search_library,
                           std::function<TFOPC_UA_Add_Server&()> server_dialog, QWidget* parent = nullptr);

    void Set_Lang();
    void FormShow();
    void Btn_OKClick();
    void Btn_Add_ServerClick();
    void Btn_Modify_ServerClick();
    void Btn_Delete_ServerClick();
    void Btn_Scan_ServerClick();
    void ACG_OPC_UA_ServerClickCell(int row);
    // `row` -1 is a double click below the last row.
    void ACG_OPC_UA_ServerDblClickCell(int row);
    void ACG_OPC_UA_Var_Enter(ui::Variable_Table* table);
    void ACG_OPC_UA_Var_Exit(ui::Variable_Table* table);
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    void Btn_AutoPositionClick();

    void Show_OPC_UA_Server_List();
    void Show_OPC_UA_Var_List();
    void Add_Server();
    void Modify_Server();
    void Delete_Server();
    void Save_Variable_in_Read();
    void Save_Variable_in_Write();
    // Browses the selected server and appends the variables ticked in the
    // browsing dialog to its read and write lists.
    void Scan_Server();
    TImport_Count Add_Variables_In_Read();
    TImport_Count Add_Variables_In_Write();

    // The browsing dialog, made at its first use; it keeps the last browse.
    TFOPC_UA_Scan_Server& FOPC_UA_Scan_Server();

    const std::vector<TOPC_UA_Server>& OPC_UA_Server_List() const { return servers_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The selected server's index, when the selected row stands for one.
    std::optional<std::size_t> Selected() const;
    ui::Variable_Table* Active_Table() const;
    // Ends the editing of a variable table and takes the focus from it to
    // `button`, so its rows are stored before the button acts.
    void Leave_Var_Tables(QWidget* button);
    void Focus_Moved(QWidget* old, QWidget* now);
    // Rebuilds the selected server's list from `table` after a row operation.
    void Store_Selected(ui::Variable_Table* table);
    // Adds the variables ticked in `column` of the last browse to `list`.
    TImport_Count Add_Variables(Scan_Column column, std::vector<TOPC_UA_Variable>& list);
    // Asks `question` before adding to a list that is not empty: Yes
    // appends, No empties the list first, Cancel leaves it. False when nothing was added.
    bool Import_Into(std::vector<TOPC_UA_Variable>& list, int question, TImport_Count (TFOPC_UA_Client_Access::*add)(),
                     TImport_Count& count);

    ui::Title_Panel* P_Title;
    QLabel* L_Client_Unreadable;  // shown while the file was read only in part
    QSplitter* Splitter1;
    QWidget* P_OPC_UA_Server_List;
    QLabel* L_Server_List_Title;
    QTableWidget* ACG_OPC_UA_Server;
    ui::Picture_Button* Btn_Add_Server;
    ui::Picture_Button* Btn_Modify_Server;
    ui::Picture_Button* Btn_Delete_Server;
    ui::Picture_Button* Btn_Scan_Server;
    QWidget* P_OPC_UA_Var_List;
    QLabel* L_Variables_List_Title;
    QTabWidget* PC_OPC_UA_Vars;
    QWidget* TS_OPC_UA_Var_Read;
    QWidget* TS_OPC_UA_Var_Write;
    ui::Variable_Table* ACG_OPC_UA_Var_R;
    ui::Variable_Table* ACG_OPC_UA_Var_W;
    ui::Picture_Button* Btn_OK;
    ui::Picture_Button* Btn_Cancel;
    ui::Picture_Button* Btn_DelRow;
    ui::Picture_Button* Btn_InsRow;
    ui::Picture_Button* Btn_CopyRow;
    ui::Picture_Button* Btn_PasteRow;
    ui::Picture_Button* Btn_AutoPosition;

    const app::TWorkspace& workspace_;
    const lang::String_Table& strings_;
    TRow_Clipboard& row_clipboard_;
    const TSearch_Library& search_library_;
    TFOPC_UA_Scan_Server* scan_dialog_ = nullptr;
    std::function<TFOPC_UA_Add_Server&()> server_dialog_;

    std::vector<TOPC_UA_Server> servers_;  // OPC_UA_Server_List
    int Ind_Server = -1;
    ui::Variable_Table* entered_ = nullptr;  // the table whose focus set Ind_Server
    bool Do_Copy_Read = false;
    bool Do_Copy_Write = false;
    QStringList Hint_Server_List;
    // The question OK asks before it replaces a file read only in part.
    std::optional<std::string> replace_question_;
};

}  // namespace lantrov::opcua
