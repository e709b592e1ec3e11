#include "app/new_project_dialog.h"

#include "app/projects.h"
#include "lang/string_numbers.h"
#include "ui/message_boxes.h"
#include "ui/texts.h"

namespace lantrov::app {

namespace texts = lang::str::new_project;

TFNew_Project::TFNew_Project(TWorkspace& workspace, const lang::String_Table& strings, QWidget* parent)
    : QDialog(parent), workspace_(workspace), strings_(strings)
{
    setObjectName("TFNew_Project");
    setFixedSize(331, 162);
    P_Title = new ui::Title_Panel(this);
    P_Title->setGeometry(0, 0, 331, 69);
    Label1 = ui::Named("Label1", ui::Make_Label(this, 16, 70));
    E_New_Proj = ui::Named("E_New_Proj", new QLineEdit(this));
    E_New_Proj->setGeometry(16, 94, 297, 24);
    P_Button = new ui::Button_Panel(this, 85, 203);
    P_Button->setGeometry(0, 162 - 40, 331, 40);

    // Enter in the name field confirms, as the OK button does.
    connect(E_New_Proj, &QLineEdit::returnPressed, this, [this] { Btn_OKClick(); });
    connect(P_Button->Btn_OK, &QToolButton::clicked, this, [this] { Btn_OKClick(); });
    connect(P_Button->Btn_Cancel, &QToolButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

void TFNew_Project::Set_Lang()
{
    setWindowTitle(ui::Text(strings_, texts::Window_Caption));
    P_Title->L_SW_Desc->setText(ui::Text(strings_, texts::L_SW_Desc));
    P_Title->L_SW_Desc->adjustSize();
    Label1->setText(ui::Text(strings_, texts::Label1));
    Label1->adjustSize();
    // The name field goes by the label above it.
    E_New_Proj->setAccessibleName(Label1->text());
    E_New_Proj->setToolTip(ui::Text(strings_, texts::E_New_Proj_Hint));
    P_Button->Btn_OK->Set_Texts(ui::Text(strings_, texts::Btn_OK_Caption), ui::Text(strings_, texts::Btn_OK_Hint));
    P_Button->Btn_Cancel->Set_Texts(ui::Text(strings_, texts::Btn_Cancel_Caption),
                                    ui::Text(strings_, texts::Btn_Cancel_Hint));
}

void TFNew_Project::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    E_New_Proj->clear();
    E_New_Proj->setFocus();
}

void TFNew_Project::Btn_OKClick()
{
    const int refusal = Create_Project(workspace_, E_New_Proj->text().toStdString());
    if (refusal != 0) {
        ui::Boxes().Error(this, ui::Text(strings_, refusal));
        return;
    }
    accept();
}

}  // namespace lantrov::app
