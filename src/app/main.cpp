#include "app/start_window.h"
#include "app/workspace.h"
#include "common/paths.h"
#include "lang/string_table.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);

    lantrov::app::TWorkspace workspace;
    lantrov::app::Start_Workspace(workspace, lantrov::lang::The_String_Table(), lantrov::Executable_Dir());

    lantrov::app::Start_Window window(workspace);
    window.show();
    return application.exec();
}
