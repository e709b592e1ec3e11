#include "app/main_window.h"
#include "app/version_check.h"
#include "app/web_links.h"
#include "app/workspace.h"
#include "common/paths.h"
#include "lang/string_table.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);

    lantrov::app::TWorkspace workspace;
    lantrov::app::TFZaroviriFirmWare main_window(workspace, lantrov::lang::The_String_Table(),
                                                 lantrov::Executable_Dir(), [] {
                                                     return lantrov::app::Check_Version(
                                                         lantrov::app::Update_Server());
                                                 });
    main_window.move(main_window.screen()->availableGeometry().center() - main_window.rect().center());
    main_window.show();
    return application.exec();
}
