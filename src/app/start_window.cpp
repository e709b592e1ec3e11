#include "app/start_window.h"

#include "app/build_identity.h"
#include "app/settings_file.h"
#include "common/error.h"
#include "lang/string_table.h"

#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace lantrov::app {

namespace {

QString Qt_Text(const std::string& text)
{
    return QString::fromStdString(text);
}

QLabel* Add_Label(QVBoxLayout* layout, const QString& text, int point_size = 0, bool bold = false)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    if (point_size > 0) font.setPointSize(point_size);
    font.setBold(bold);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    return label;
}

}  // namespace

Start_Window::Start_Window(TWorkspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace)
{
    const lang::String_Table& strings = lang::The_String_Table();
    setWindowTitle(Main_Window_Title);
    setFixedSize(694, 396);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    Add_Label(layout, Software_Code, 24, true)->setStyleSheet("color: grey");
    Add_Label(layout, Device_Description, 11, true)->setStyleSheet("color: grey");
    Add_Label(layout, QString("Version %1").arg(Software_Version));
    layout->addSpacing(16);
    if (workspace_.Project_Active()) {
        Add_Label(layout, Qt_Text(strings[11] + workspace_.Project_Name), 0, true);
    } else {
        Add_Label(layout, Qt_Text(strings[9]), 0, true);
        Add_Label(layout, Qt_Text(strings[10]));
    }
    layout->addSpacing(16);
    Add_Label(layout, "Workspace: " + Qt_Text(workspace_.Exe_Dir));
    Add_Label(layout, "Language: " + Qt_Text(workspace_.Language_Name));
    layout->addStretch();
}

void Start_Window::closeEvent(QCloseEvent* event)
{
    try {
        Save_Setting(workspace_);
    } catch (const Error& error) {
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(error.what()));
    }
    event->accept();
}

}  // namespace lantrov::app
