#pragma once

#include "ui/widgets.h"

#include <QDialog>

namespace lantrov::app {

// The about box: the build identity in fixed English texts.
class TFAbout : public QDialog {
public:
    explicit TFAbout(QWidget* parent = nullptr);

    QLabel* Label2;   // device description
    QLabel* Label9;   // software code
    QLabel* Label10;  // version
    QLabel* Label12;  // manual code
    ui::Link_Label* Label4;
    ui::Picture_Button* LbButton1;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace lantrov::app
