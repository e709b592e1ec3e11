#include "app/open_project_dialog.h"

#include "app/projects.h"
#include "lang/string_numbers.h"
#include "ui/texts.h"

#include <QVBoxLayout>

namespace lantrov::app {

namespace texts = lang::str::open_conf;

TFOpenConf::TFOpenConf(const TWorkspace& workspace, const lang::String_Table& strings, QWidget* parent)
    : QDialog(parent), workspace_(workspace), strings_(strings)
{
    setObjectName("TFOpenConf");
    resize(377, 351);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    P_Title = new ui::Title_Panel(this);
    layout->addWidget(P_Title);

    auto* body = new QVBoxLayout();
    body->setContentsMargins(16, 4, 16, 8);
    Label1 = ui::Named("Label1", new QLabel(this));
    Label1->setTextFormat(Qt::PlainText);
    body->addWidget(Label1);
    ListBox1 = ui::Named("ListBox1", new QListWidget(this));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    body->addWidget(ListBox1, 1);
    layout->addLayout(body, 1);

    P_Button = new ui::Button_Panel(this);
    layout->addWidget(P_Button);

    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] { Follow_Selection(); });
    connect(P_Button->Btn_OK, &QToolButton::clicked, this, &QDialog::accept);
    connect(P_Button->Btn_Cancel, &QToolButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

void TFOpenConf::Set_Lang()
{
    setWindowTitle(ui::Text(strings_, texts::Window_Caption));
    P_Title->L_SW_Desc->setText(ui::Text(strings_, texts::L_SW_Desc));
    P_Title->L_SW_Desc->adjustSize();
    Label1->setText(ui::Text(strings_, texts::Label1));
    // The list goes by the label above it.
    ListBox1->setAccessibleName(Label1->text());
    ListBox1->setToolTip(ui::Text(strings_, texts::ListBox1_Hint));
    P_Button->Btn_OK->Set_Texts(ui::Text(strings_, texts::Btn_OK_Caption), ui::Text(strings_, texts::Btn_OK_Hint));
    P_Button->Btn_Cancel->Set_Texts(ui::Text(strings_, texts::Btn_Cancel_Caption),
                                    ui::Text(strings_, texts::Btn_Cancel_Hint));
}

void TFOpenConf::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    SL = Load_Existing_Configuration(workspace_.Projects_Dir);
    {
        const QSignalBlocker quiet(ListBox1);
        ListBox1->clear();
        for (const std::string& name : SL) ListBox1->addItem(QString::fromStdString(name));
    }
    const std::string active = workspace_.Project_Active() ? workspace_.Project_Name : std::string();
    const int found = Search_Open_Conf(SL, active);
    if (found >= 0) {
        ListBox1->setCurrentRow(found);
    } else if (!SL.empty()) {
        ListBox1->setCurrentRow(0);
    }
    Follow_Selection();
}

void TFOpenConf::Follow_Selection()
{
    // The current row stays when Ctrl+click or a click below the items clears the selection.
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    const int row = selected.isEmpty() ? -1 : ListBox1->row(selected.front());
    name_conf_ = row >= 0 && row < static_cast<int>(SL.size()) ? SL[static_cast<std::size_t>(row)] : std::string();
}

}  // namespace lantrov::app
