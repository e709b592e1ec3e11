#include "ui/message_boxes.h"

#include <QMessageBox>

namespace lantrov::ui {

namespace {

// A modal box whose text is shown as it is: names, paths and translated
// texts are never read as HTML.
QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const char* title, const QString& text,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton escape)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setEscapeButton(escape);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

class Qt_Message_Boxes : public Message_Boxes {
public:
    void Error(QWidget* parent, const QString& text) override
    {
        Show(parent, QMessageBox::Critical, "Error", text, QMessageBox::Ok, QMessageBox::Ok);
    }

    void Warning(QWidget* parent, const QString& text) override
    {
        Show(parent, QMessageBox::Warning, "Warning", text, QMessageBox::Ok, QMessageBox::Ok);
    }

    void Information(QWidget* parent, const QString& text) override
    {
        Show(parent, QMessageBox::Information, "Information", text, QMessageBox::Ok, QMessageBox::Ok);
    }

    Answer Confirm(QWidget* parent, const QString& text, bool with_cancel) override
    {
        const auto buttons = with_cancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                         : QMessageBox::Yes | QMessageBox::No;
        const auto escape = with_cancel ? QMessageBox::Cancel : QMessageBox::No;
        switch (Show(parent, QMessageBox::Question, "Confirm", text, buttons, escape)) {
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
