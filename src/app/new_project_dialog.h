#pragma once

#include "app/workspace.h"
#include "lang/string_table.h"
#include "ui/widgets.h"

#include <QDialog>
#include <QLineEdit>

namespace lantrov::app {

// Step 1, new configuration: asks for a name, creates the project folder and
// makes it the active project.
class TFNew_Project : public QDialog {
public:
    TFNew_Project(TWorkspace& workspace, const lang::String_Table& strings, QWidget* parent = nullptr);

    void Set_Lang();
    void Btn_OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TWorkspace& workspace_;
    const lang::String_Table& strings_;

    ui::Title_Panel* P_Title;
    QLabel* Label1;
    QLineEdit* E_New_Proj;
    ui::Button_Panel* P_Button;
};

}  // namespace lantrov::app
