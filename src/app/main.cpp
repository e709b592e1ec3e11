#include "app/application.h"
#include "app/main_window.h"
#include "app/termination.h"
#include "app/version_check.h"
#include "app/web_links.h"
#include "common/paths.h"
#include "opcua/scan_server_window.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    QApplication qt(argc, argv);

    // The program-wide state, its string table still empty, comes before any window.
    lantrov::app::TApplication application(lantrov::Executable_Dir(), [] {
        return lantrov::app::Check_Version(lantrov::app::Update_Server());
    });
    const auto main_window = lantrov::app::Start_Main_Window(application);
    main_window->move(main_window->screen()->availableGeometry().center() - main_window->rect().center());
    main_window->show();
    lantrov::app::Close_On_Termination(main_window.get());
    const int code = qt.exec();
    // A browse left behind by Cancel may still run inside the browsing
    // library; ending here keeps the library's clean-up from pulling its
    // state from under it.
    if (lantrov::opcua::Browse_Running()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
