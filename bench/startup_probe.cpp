// Starts a window and quits as soon as it is first painted. Built twice:
// as the configurator's start (LANTROV_PROBE_FULL) and as a minimal Qt
// Widgets program, so window_startup_bench can time both the same way.
#include <QApplication>
#include <QEvent>
#include <QLabel>

#include <memory>

#ifdef LANTROV_PROBE_FULL
#include "app/application.h"
#include "app/main_window.h"
#include "common/paths.h"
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
    QApplication qt(argc, argv);
    Quit_On_Paint quit;
#ifdef LANTROV_PROBE_FULL
    // The program's own start-up, without the version check.
    lantrov::app::TApplication application(lantrov::Executable_Dir(), [] { return false; });
    const auto window = lantrov::app::Start_Main_Window(application);
#else
    const auto window = std::make_unique<QLabel>("Hello");
    window->resize(694, 396);
#endif
    window->installEventFilter(&quit);
    window->show();
    return qt.exec();
}
