#pragma once

#include "device/update_runner.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace lantrov::updater {

// The updater's window: the job's operations, each with its progress bar, one
// bar for the whole job, a status line and the log. It only shows the state
// of a runner it is given, already started; closing it cancels the run. It
// first shows the state at the timer's first tick, or when Refresh is called.
class Updater_Window : public QWidget {
public:
    explicit Updater_Window(device::Update_Runner& runner, QWidget* parent = nullptr);

    // Called once, when the run has ended, with whether it succeeded.
    std::function<void(bool success)> On_Finished;

    // Shows the runner's latest state; the window's timer calls it every 50 ms.
    void Refresh();
    // Says in the status line that the window closes by itself after `seconds`.
    void Announce_Closing(double seconds);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    device::Update_Runner& runner_;
    QLabel* L_Title;
    QLabel* L_Device;
    std::vector<QProgressBar*> PB_Operations;
    QProgressBar* PB_Overall;
    QLabel* L_Status;
    QPlainTextEdit* M_Log;
    QPushButton* Btn_Close;
    QTimer timer_;
    std::size_t lines_shown_ = 0;
    bool finished_ = false;
};

}  // namespace lantrov::updater
