#pragma once

#include <QString>

class QWidget;

namespace lantrov::ui {

enum class Answer { Ok, Yes, No, Cancel };

// The modal message boxes every window shows. Windows never build a box
// themselves: they go through Boxes(), so a test can put scripted answers
// in place and read what was shown.
class Message_Boxes {
public:
    virtual ~Message_Boxes() = default;

    // An error icon and one OK button.
    virtual void Error(QWidget* parent, const QString& text) = 0;
    // A warning icon and one OK button.
    virtual void Warning(QWidget* parent, const QString& text) = 0;
    // An information icon and one OK button: a report, nothing went wrong.
    virtual void Information(QWidget* parent, const QString& text) = 0;
    // A question with Yes and No, and Cancel when `with_cancel`; gives the button pressed
    // (closing the box counts as No, or Cancel when there is one).
    virtual Answer Confirm(QWidget* parent, const QString& text, bool with_cancel) = 0;
};

// The boxes in use: Qt message boxes unless Set_Boxes put others in place.
Message_Boxes& Boxes();

// Puts `boxes` in place (nullptr: the Qt boxes again). The caller keeps ownership.
void Set_Boxes(Message_Boxes* boxes);

}  // namespace lantrov::ui
