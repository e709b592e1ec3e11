#include "ui/widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace lantrov::ui {
namespace {

TEST(Octet_Field, DotsFollowTheChainAndNeverReachTheText)
{
    QWidget form;
    auto* first = new Octet_Field(&form);
    auto* second = new Octet_Field(&form);
    auto* disabled = new Octet_Field(&form);
    auto* outside = new Octet_Field(&form);  // next in the tab order, but not in any chain
    first->Set_Next(second);
    disabled->Set_Next(outside);
    outside->setEnabled(false);
    second->setText("168");
    form.show();
    QApplication::setActiveWindow(&form);

    first->setFocus();
    QTest::keyClicks(first, "0x1F.");
    EXPECT_EQ(first->text(), "0x1F") << "any text, of any length";
    ASSERT_TRUE(second->hasFocus());
    EXPECT_EQ(second->selectedText(), "168") << "arriving by a dot selects the text";
    QTest::keyClicks(second, "2.");
    EXPECT_EQ(second->text(), "2");
    EXPECT_TRUE(second->hasFocus()) << "the end of a chain drops the dot";

    disabled->setFocus();
    QTest::keyClick(disabled, Qt::Key_Period);
    EXPECT_TRUE(disabled->hasFocus()) << "a field that cannot take the focus stops the dot";
    EXPECT_EQ(disabled->text(), "");
}

TEST(Octet_Field, TabSelectsTheWholeText)
{
    QWidget form;
    auto* first = new Octet_Field(&form);
    auto* second = new Octet_Field(&form);
    second->setText("255");
    second->setSelection(0, 1);  // a part left selected from before
    form.show();
    QApplication::setActiveWindow(&form);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_EQ(second->selectedText(), "255");
}

TEST(Link_Label, ShowsAnAnchorAndReportsItsTarget)
{
    QWidget form;
    auto* link = new Link_Label(&form);
    link->Set_Link("http://host/a?b=1&c=2", "New <Version>");
    EXPECT_EQ(link->text(), "<a href=\"http://host/a?b=1&amp;c=2\">New &lt;Version&gt;</a>");
    // A click on the text reports the target as it was given, unescaped.
    QSignalSpy activated(link, &QLabel::linkActivated);
    form.show();
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toString(), "http://host/a?b=1&c=2");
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

// What a label shows, as a screen reader reads it: the text without markup.
QString Shown_Text(QLabel* label)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

TEST(Make_Label, ShowsNamesAndPathsAsTheyAre)
{
    QWidget form;
    for (const QString text : {"<b>Proj", "/home/<i>x</i>/PROJECTS", "a < b > c"}) {
        QLabel* label = Make_Label(&form, 0, 0, 0, true, true);
        label->setText(text);
        EXPECT_EQ(Shown_Text(label), text);
        auto* click_label = new Click_Label(&form, [] {});
        click_label->setText(text);
        EXPECT_EQ(Shown_Text(click_label), text);
    }
}

TEST(Click_Label, ReportsALeftClickReleasedOverIt)
{
    QWidget form;
    int clicks = 0;
    auto* label = new Click_Label(&form, [&clicks] { ++clicks; });
    label->setText("www.example.com");
    label->adjustSize();
    form.show();
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(label, Qt::RightButton, {}, QPoint(2, 2));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
}

TEST(Keep_Left_Of, MovesLeftOnlyAsFarAsNeeded)
{
    QWidget form;
    form.resize(694, 396);
    const struct {
        int width;
        int left;  // afterwards
    } cases[] = {{100, 565}, {121, 565}, {122, 564}, {400, 286}};
    for (const auto& c : cases) {
        auto* label = new QLabel(&form);
        label->setGeometry(565, 260, c.width, 20);
        Keep_Left_Of(label, 686);
        EXPECT_EQ(label->x(), c.left) << c.width;
        EXPECT_EQ(label->y(), 260);
    }
}

}  // namespace
}  // namespace lantrov::ui
