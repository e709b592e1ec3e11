#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <functional>

#include "ui/pictures.h"

namespace lantrov::ui {

// Gives `control` its object name, the name tests and accessibility tools find it by.
template <class Control>
Control* Named(const char* name, Control* control)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// A flat button with a picture, an optional caption beside it and a hint.
class Picture_Button : public QToolButton {
public:
    Picture_Button(QWidget* parent, Picture picture, int left, int top, int width, int height);
    // Also names the button for accessibility tools: its caption, else its hint.
    void Set_Texts(const QString& caption, const QString& hint);
};

// One octet of an IPv4 address. A dot is never inserted: it moves the focus to
// the next field of the chain when that one can take it, else it is dropped.
// The field takes any text, so a value from a file is shown whole.
class Octet_Field : public QLineEdit {
public:
    explicit Octet_Field(QWidget* parent);
    // The field a dot moves to; nullptr ends the chain.
    void Set_Next(Octet_Field* next);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The whole text is selected when the focus comes by Tab or by a dot, so typing replaces it.
    void focusInEvent(QFocusEvent* event) override;

private:
    Octet_Field* next_ = nullptr;
};

// A label that shows an HTML anchor and hands its target to the desktop's browser.
class Link_Label : public QLabel {
public:
    explicit Link_Label(QWidget* parent);
    // Shows `text` as a link to `target`.
    void Set_Link(const QString& target, const QString& text);
};

// A label in the given place; `point_size` 0 keeps the default size. Its
// text is shown as it is: names, paths and translated texts are never read as HTML.
QLabel* Make_Label(QWidget* parent, int left, int top, int point_size = 0, bool bold = false, bool grey = false);

// Gives `label` the place and type of Make_Label.
void Style_Label(QLabel* label, int left, int top, int point_size = 0, bool bold = false, bool grey = false);

// A plain-text label with a hand cursor that reports a click of the left
// button released over it.
class Click_Label : public QLabel {
public:
    Click_Label(QWidget* parent, std::function<void()> on_click);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> on_click_;
};

// Moves `control` left, as far as needed, so that it ends before `right_edge` of its parent.
void Keep_Left_Of(QWidget* control, int right_edge);

// The band across the top of every window (P_Title): the software code in
// large grey type (L_SW_Code) and, below it, the window's description (L_SW_Desc).
class Title_Panel : public QWidget {
public:
    explicit Title_Panel(QWidget* parent);
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
};

// The band across the bottom of a dialog (P_Button) with its OK and Cancel
// buttons (Btn_OK, Btn_Cancel), either at the given places or kept at the
// right edge as the dialog grows.
class Button_Panel : public QWidget {
public:
    static constexpr int Right_Anchored = -1;
    Button_Panel(QWidget* parent, int ok_left = Right_Anchored, int cancel_left = Right_Anchored);
    Picture_Button* Btn_OK;
    Picture_Button* Btn_Cancel;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool right_anchored_;
};

}  // namespace lantrov::ui
