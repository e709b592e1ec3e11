#pragma once

#include "app/web_links.h"
#include "ui/widgets.h"

#include <QDialog>

namespace lantrov::app {

// The about box: the build identity in fixed English texts.
class TFAbout : public QDialog {
public:
    // Without a configured web host the box says so instead of linking to a
    // page that does not exist.
    explicit TFAbout(QWidget* parent = nullptr, bool web_host_configured = Web_Host_Configured());

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* Label2;   // device description
    QLabel* Label9;   // software code
    QLabel* Label10;  // version
    QLabel* Label12;  // manual code
};

}  // namespace lantrov::app
