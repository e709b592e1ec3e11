#include "app/termination.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace lantrov::app {

namespace {

// A signal handler may do next to nothing: it writes the signal's number into
// this pipe, and the event loop reads it and closes the window.
int signal_pipe[2] = {-1, -1};

void On_Signal(int signal_number)
{
    const int saved_errno = errno;
    const auto byte = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const ssize_t written = ::write(signal_pipe[1], &byte, 1);
    errno = saved_errno;
}

}  // namespace

void Close_On_Termination(QWidget* main_window)
{
    if (signal_pipe[0] >= 0 || ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;

    // A window already closed has saved; a second request finds it hidden.
    const QPointer<QWidget> window(main_window);
    const auto close = [window] {
        if (window && window->isVisible()) window->close();
    };
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, main_window);
    QObject::connect(notifier, &QSocketNotifier::activated, main_window, [close] {
        unsigned char bytes[16];
        while (::read(signal_pipe[0], bytes, sizeof bytes) > 0) {
        }
        close();
    });
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, main_window, [close](QSessionManager&) { close(); });

    struct sigaction action {};
    action.sa_handler = On_Signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal_number : {SIGTERM, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
}

}  // namespace lantrov::app
