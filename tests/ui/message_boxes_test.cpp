#include "ui/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace lantrov::ui {
namespace {

// Names, paths and translated texts come out in the box as they went in,
// never read as HTML; the box answers as the button pressed.
TEST(Message_Boxes, ShowTheirTextAsItIs)
{
    const QString text = "Error! <b>Proj</b> in /home/<i>x</i>";
    const struct {
        const char* kind;
        std::function<void()> show;
    } boxes[] = {
        {"error", [&] { Boxes().Error(nullptr, text); }},
        {"warning", [&] { Boxes().Warning(nullptr, text); }},
        {"information", [&] { Boxes().Information(nullptr, text); }},
        {"confirmation", [&] { EXPECT_EQ(Boxes().Confirm(nullptr, text, true), Answer::Cancel); }},
    };
    for (const auto& box : boxes) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr) << box.kind;
            seen = true;
            EXPECT_EQ(shown->textFormat(), Qt::PlainText) << box.kind;
            EXPECT_EQ(shown->text(), text) << box.kind;
            shown->reject();
        });
        box.show();
        EXPECT_TRUE(seen) << box.kind;
    }
}

}  // namespace
}  // namespace lantrov::ui
