#include "app/about_box.h"

#include "app/build_identity.h"
#include "ui/desktop.h"

namespace lantrov::app {

namespace {

QLabel* Fixed_Label(QWidget* parent, const char* name, int left, int top, const QString& text, bool bold = false)
{
    QLabel* label = ui::Named(name, ui::Make_Label(parent, left, top, 0, bold));
    label->setText(text);
    label->adjustSize();
    return label;
}

}  // namespace

TFAbout::TFAbout(QWidget* parent, bool web_host_configured) : QDialog(parent)
{
    setObjectName("TFAbout");
    setWindowTitle("About...");
    const QString web_host =
        web_host_configured ? QString::fromStdString(Web_Host_Caption()) : QString("Web host not configured");
    auto* Image2 = ui::Named("Image2", new ui::Picture_Button(this, ui::Picture::Logo, 32, 24, 81, 81));
    Image2->setIconSize(QSize(64, 64));
    Image2->setAutoRaise(true);
    // The logo leads where the web address does, and goes by it.
    Image2->setAccessibleName(web_host);
    if (web_host_configured) {
        connect(Image2, &QToolButton::clicked, this, [] { ui::Open_Url(QString::fromStdString(Home_Page_Url())); });
    } else {
        Image2->setCursor(Qt::ArrowCursor);
    }

    Fixed_Label(this, "Label1", 128, 24, "Software Lantrov ", true);
    Label2 = Fixed_Label(this, "Label2", 128, 39, "");
    Fixed_Label(this, "Label6", 128, 62, "Software Code : ");
    Label9 = Fixed_Label(this, "Label9", 240, 62, "");
    Fixed_Label(this, "Label3", 128, 77, "Version :");
    Label10 = Fixed_Label(this, "Label10", 240, 77, "");
    Fixed_Label(this, "Label8", 128, 93, "Document Code :");
    Label12 = Fixed_Label(this, "Label12", 240, 93, "");

    if (web_host_configured) {
        auto* Label4 = ui::Named("Label4", new ui::Link_Label(this));
        Label4->Set_Link(QString::fromStdString(Home_Page_Url()), web_host);
        Label4->move(316, 131);
        // A long host name moves left rather than running past the box.
        ui::Keep_Left_Of(Label4, 425 - 8);
        connect(Label4, &QLabel::linkActivated, this, [](const QString& link) { ui::Open_Url(link); });
    } else {
        ui::Keep_Left_Of(Fixed_Label(this, "Label4", 316, 131, web_host), 425 - 8);
    }

    auto* LbButton1 = ui::Named("LbButton1", new ui::Picture_Button(this, ui::Picture::Ok, 32, 115, 81, 22));
    LbButton1->Set_Texts("OK", "");
    connect(LbButton1, &QToolButton::clicked, this, &QDialog::accept);
}

void TFAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    for (auto [label, text] : {std::pair{Label2, Device_Description}, std::pair{Label9, Software_Code},
                               std::pair{Label10, Software_Version}, std::pair{Label12, Manual_Code}}) {
        label->setText(text);
        label->adjustSize();
    }
    setFixedSize(425, 148);
}

}  // namespace lantrov::app
