#pragma once

#include "ui/message_boxes.h"

#include <QString>

#include <deque>
#include <stdexcept>
#include <vector>

namespace lantrov::test {

// Message boxes that answer from a script and remember what they showed.
// Installed for the lifetime of the object.
class Scripted_Boxes : public ui::Message_Boxes {
public:
    struct Shown {
        enum Kind { Error, Warning, Information, Confirm } kind;
        QString text;
    };

    Scripted_Boxes() { ui::Set_Boxes(this); }
    ~Scripted_Boxes() override { ui::Set_Boxes(nullptr); }

    // The answers the next confirmations give, in order.
    void Answer_With(std::initializer_list<ui::Answer> answers) { answers_.insert(answers_.end(), answers); }

    void Error(QWidget*, const QString& text) override { shown.push_back({Shown::Error, text}); }
    void Warning(QWidget*, const QString& text) override { shown.push_back({Shown::Warning, text}); }
    void Information(QWidget*, const QString& text) override { shown.push_back({Shown::Information, text}); }
    ui::Answer Confirm(QWidget*, const QString& text, bool) override
    {
        shown.push_back({Shown::Confirm, text});
        if (answers_.empty()) throw std::logic_error("no scripted answer for: " + text.toStdString());
        const ui::Answer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    // The texts shown, in order.
    std::vector<QString> Texts() const
    {
        std::vector<QString> texts;
        for (const Shown& s : shown) texts.push_back(s.text);
        return texts;
    }

    std::vector<Shown> shown;

private:
    std::deque<ui::Answer> answers_;
};

}  // namespace lantrov::test
