#pragma once

class QWidget;

namespace lantrov::app {

// Ends the program as the user would when the system asks it to: SIGTERM,
// SIGHUP and the desktop session's end close `main_window` the normal way,
// so its close handler saves the settings, once. Call once, before the event
// loop runs; the signals are handled from then on.
void Close_On_Termination(QWidget* main_window);

}  // namespace lantrov::app
