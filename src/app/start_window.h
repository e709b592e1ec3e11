#pragma once

#include "app/workspace.h"

#include <QWidget>

namespace lantrov::app {

// The first window of the program: shows the build identity and the state
// the workspace start-up produced, and saves the settings when it closes.
class Start_Window : public QWidget {
public:
    explicit Start_Window(TWorkspace& workspace, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TWorkspace& workspace_;
};

}  // namespace lantrov::app
