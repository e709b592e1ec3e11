#pragma once

#include "lang/string_table.h"
#include "opcua/scan_list.h"
#include "opcua/search_library.h"
#include "ui/widgets.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include <memory>

namespace lantrov::opcua {

class TScan_Table_Model;
struct TBrowse;

// The server browsing dialog: lists the variables of a live OPC UA server
// and lets the user tick those to read and to write. The caller fills
// `Server` before each showing; `List_Var` holds the last browse, with its
// ticks, for the caller to import after OK.
//
// The browse runs on a worker thread a moment after the dialog is shown; the
// dialog stays responsive, shows how many variables were found so far, and
// Cancel abandons the browse at once. An abandoned worker finishes on its own
// without touching the dialog.
class TFOPC_UA_Scan_Server : public QDialog {
public:
    TFOPC_UA_Scan_Server(const lang::String_Table& strings, const TSearch_Library& library, QWidget* parent = nullptr);
    ~TFOPC_UA_Scan_Server() override;

    opcua_server_to_discover Server{};
    TScan_List List_Var;

    void FormShow();
    void Timer_ScanTimer();
    // Both select buttons and both clear buttons: `sender` says which column.
    void Btn_SelectAllReadClick(QWidget* sender);
    void Btn_ClearAllReadClick(QWidget* sender);
    void Show_Variables_List();
    void Erase_Table();
    void Set_Lang();

    // True between the showing and the end of a browse.
    bool Browsing() const { return browse_ != nullptr || Timer_Scan->isActive(); }

    // Closing abandons a browse still running.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Browse_Finished();
    void Abandon_Browse();
    void Show_Progress();
    void Set_Browsing(bool browsing);

    ui::Title_Panel* P_Title;
    QLabel* LWaiting;
    QLabel* L_Filter;
    QLineEdit* Edit_Filter;
    QLabel* L_Progress;
    QTableView* ACG_OPC_UA_Scan_Var;
    ui::Picture_Button* Btn_OK;
    ui::Picture_Button* Btn_Cancel;
    ui::Picture_Button* Btn_SelectAllRead;
    ui::Picture_Button* Btn_ClearAllRead;
    ui::Picture_Button* Btn_SelectAllWrite;
    ui::Picture_Button* Btn_ClearAllWrite;
    QTimer* Timer_Scan;
    QTimer* Timer_Progress;  // refreshes L_Progress while a browse runs

    const lang::String_Table& strings_;
    const TSearch_Library& library_;
    TScan_Table_Model* model_;
    std::shared_ptr<TBrowse> browse_;  // the browse running, shared with its worker
    QElapsedTimer elapsed_;
};

// True while a browse, abandoned or not, still runs in the browsing library.
// The program then ends without running the library's own clean-up under it.
bool Browse_Running();

}  // namespace lantrov::opcua
