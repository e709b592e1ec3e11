// Starts a window and quits as soon as it is first painted. Built twice:
// as the configurator's start (LANTROV_PROBE_FULL) and as a minimal Qt
// Widgets program, so window_startup_bench can time both the same way.
#include <QApplication>
#include <QEvent>
#include <QLabel>

#ifdef LANTROV_PROBE_FULL
#include "app/main_window.h"
#include "common/paths.h"
#include "lang/string_table.h"
#endif

namespace {

// Quits the application at the first paint of the watched window.
class Quit_On_Paint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) QApplication::quit();
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    Quit_On_Paint quit;
#ifdef LANTROV_PROBE_FULL
    lantrov::app::TWorkspace workspace;
    lantrov::app::TFZaroviriFirmWare window(workspace, lantrov::lang::The_String_Table(), lantrov::Executable_Dir(),
                                            [] { return false; });
#else
    QLabel window("Hello");
    window.resize(694, 396);
#endif
    window.installEventFilter(&quit);
    window.show();
    return application.exec();
}
