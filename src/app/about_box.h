#pragma once

#include "ui/widgets.h"

#include <QDialog>

namespace lantrov::app {

// The about box: the build identity in fixed English texts.
class TFAbout : public QDialog {
public:
    explicit TFAbout(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* Label2;   // device description
    QLabel* Label9;   // software code
    QLabel* Label10;  // version
    QLabel* Label12;  // manual code
};

}  // namespace lantrov::app
