#pragma once

#include "app/workspace.h"
#include "lang/string_table.h"
#include "ui/widgets.h"

#include <QDialog>
#include <QListWidget>

#include <string>
#include <vector>

namespace lantrov::app {

// Step 1, open configuration: lists the project folders and returns the
// chosen name in Name_Conf; the main window makes it active.
class TFOpenConf : public QDialog {
public:
    TFOpenConf(const TWorkspace& workspace, const lang::String_Table& strings, QWidget* parent = nullptr);

    void Set_Lang();

    // The project selected when the dialog closed, in its folder's letter
    // case; empty when nothing was selected.
    const std::string& Name_Conf() const { return name_conf_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Name_Conf follows the selection, by mouse or keyboard, also when it is cleared.
    void Follow_Selection();

    const TWorkspace& workspace_;
    const lang::String_Table& strings_;

    ui::Title_Panel* P_Title;
    QLabel* Label1;
    QListWidget* ListBox1;
    ui::Button_Panel* P_Button;

    std::string name_conf_;
    std::vector<std::string> SL;
};

}  // namespace lantrov::app
