#include "app/about_box.h"

#include "app/web_links.h"
#include "support/find_control.h"
#include "ui/desktop.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lantrov::app {
namespace {

// With a configured web host the box links to the home page; with the
// placeholder it says so, and neither the address nor the logo leads anywhere.
TEST(TFAbout, LinksOnlyToAConfiguredWebHost)
{
    std::vector<QString> opened;
    ui::Set_Url_Opener([&opened](const QString& url) { opened.push_back(url); });
    const QString home = QString::fromStdString(Home_Page_Url());
    const struct {
        bool configured;
        QString address;
        std::vector<QString> opened;  // by a click on the logo
    } cases[] = {
        {true, "<a href=\"" + home.toHtmlEscaped() + "\">" + QString::fromStdString(Web_Host_Caption()) + "</a>",
         {home}},
        {false, "Web host not configured", {}},
    };
    for (const auto& c : cases) {
        opened.clear();
        TFAbout about(nullptr, c.configured);
        about.show();
        auto* address = test::Find<QLabel>(&about, "Label4");
        EXPECT_EQ(address->text(), c.address) << c.configured;
        EXPECT_LE(address->geometry().right(), about.width()) << c.configured;
        QTest::mouseClick(test::Find(&about, "Image2"), Qt::LeftButton);
        EXPECT_EQ(opened, c.opened) << c.configured;
    }
    ui::Set_Url_Opener(nullptr);
}

}  // namespace
}  // namespace lantrov::app
