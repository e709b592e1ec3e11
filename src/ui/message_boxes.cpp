#include "ui/message_boxes.h"

#include <QMessageBox>

namespace lantrov::ui {

namespace {

class Qt_Message_Boxes : public Message_Boxes {
public:
    void Error(QWidget* parent, const QString& text) override { QMessageBox::critical(parent, "Error", text); }

    void Warning(QWidget* parent, const QString& text) override { QMessageBox::warning(parent, "Warning", text); }

    Answer Confirm(QWidget* parent, const QString& text, bool with_cancel) override
    {
        const auto buttons = with_cancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                         : QMessageBox::Yes | QMessageBox::No;
        const auto escape = with_cancel ? QMessageBox::Cancel : QMessageBox::No;
        QMessageBox box(QMessageBox::Question, "Confirm", text, buttons, parent);
        box.setEscapeButton(escape);
        switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return with_cancel ? Answer::Cancel : Answer::No;
        }
    }
};

Qt_Message_Boxes qt_boxes;
Message_Boxes* current = &qt_boxes;

}  // namespace

Message_Boxes& Boxes()
{
    return *current;
}

void Set_Boxes(Message_Boxes* boxes)
{
    current = boxes ? boxes : &qt_boxes;
}

}  // namespace lantrov::ui
