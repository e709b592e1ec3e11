#include "ui/widgets.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace lantrov::ui {
namespace {

TEST(Octet_Field, DotMovesToTheNextField)
{
    QWidget form;
    auto* first = new Octet_Field(&form);
    auto* second = new Octet_Field(&form);
    form.show();
    QApplication::setActiveWindow(&form);
    first->setFocus();
    QTest::keyClicks(first, "192");
    QTest::keyClick(first, Qt::Key_Period);
    ASSERT_TRUE(second->hasFocus());
    QTest::keyClicks(second, "1680");
    EXPECT_EQ(first->text(), "192");
    EXPECT_EQ(second->text(), "168") << "three digits at most";
}

TEST(Link_Label, ShowsAnAnchorAndReportsItsTarget)
{
    QWidget form;
    auto* link = new Link_Label(&form);
    link->Set_Link("http://host/a?b=1&c=2", "New <Version>");
    EXPECT_EQ(link->text(), "<a href=\"http://host/a?b=1&amp;c=2\">New &lt;Version&gt;</a>");
    QString reported;
    QObject::connect(link, &QLabel::linkActivated, [&](const QString& target) { reported = target; });
    emit link->linkActivated("http://host/a?b=1&c=2");
    EXPECT_EQ(reported, "http://host/a?b=1&c=2");
}

TEST(Picture_Button, GoesByItsCaptionElseItsHint)
{
    QWidget form;
    auto* button = new Picture_Button(&form, Picture::Info, 0, 0, 50, 50);
    const struct {
        const char* caption;
        const char* hint;
        const char* name;
    } cases[] = {
        {"", "Information", "Information"},
        {"New Configuration", "Create a new configuration", "New Configuration"},
        {"", "Informazioni", "Informazioni"},  // each language change names it again
    };
    for (const auto& c : cases) {
        button->Set_Texts(c.caption, c.hint);
        EXPECT_EQ(button->accessibleName(), c.name) << c.hint;
        EXPECT_EQ(button->toolTip(), c.hint);
    }
}

}  // namespace
}  // namespace lantrov::ui
