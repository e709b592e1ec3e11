#include "ui/widgets.h"

#include "app/build_identity.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <utility>

namespace lantrov::ui {

namespace {

constexpr int Title_Height = 69;
constexpr int Button_Band_Height = 40;
constexpr int Button_Width = 110;
constexpr int Button_Height = 28;

}  // namespace

Picture_Button::Picture_Button(QWidget* parent, Picture picture, int left, int top, int width, int height)
    : QToolButton(parent)
{
    setGeometry(left, top, width, height);
    const int icon_size = height > 40 ? 32 : 20;
    setIcon(Picture_Icon(picture, icon_size));
    setIconSize(QSize(icon_size, icon_size));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(false);
    setCursor(Qt::PointingHandCursor);
}

void Picture_Button::Set_Texts(const QString& caption, const QString& hint)
{
    setText(caption);
    setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    setToolTip(hint);
    setAccessibleName(caption.isEmpty() ? hint : caption);
}

Octet_Field::Octet_Field(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignCenter);
}

void Octet_Field::Set_Next(Octet_Field* next)
{
    next_ = next;
}

void Octet_Field::keyPressEvent(QKeyEvent* event)
{
    if (event->text() == ".") {
        // A dot moves on like Tab, so the next field arrives with its text selected.
        if (next_ && next_->isVisible() && next_->isEnabled()) next_->setFocus(Qt::TabFocusReason);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void Octet_Field::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) selectAll();
}

Link_Label::Link_Label(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setOpenExternalLinks(false);
}

void Link_Label::Set_Link(const QString& target, const QString& text)
{
    setText("<a href=\"" + target.toHtmlEscaped() + "\">" + text.toHtmlEscaped() + "</a>");
    adjustSize();
}

QLabel* Make_Label(QWidget* parent, int left, int top, int point_size, bool bold, bool grey)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    Style_Label(label, left, top, point_size, bold, grey);
    return label;
}

void Style_Label(QLabel* label, int left, int top, int point_size, bool bold, bool grey)
{
    label->move(left, top);
    QFont font = label->font();
    if (point_size > 0) font.setPointSize(point_size);
    font.setBold(bold);
    label->setFont(font);
    if (grey) label->setStyleSheet("color: grey");
}

Click_Label::Click_Label(QWidget* parent, std::function<void()> on_click)
    : QLabel(parent), on_click_(std::move(on_click))
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
}

void Click_Label::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) on_click_();
}

void Keep_Left_Of(QWidget* control, int right_edge)
{
    control->move(std::min(control->x(), right_edge - control->width()), control->y());
}

Title_Panel::Title_Panel(QWidget* parent) : QWidget(parent)
{
    setObjectName("P_Title");
    setFixedHeight(Title_Height);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    L_SW_Code = Named("L_SW_Code", Make_Label(this, 16, 8, 20, true, true));
    L_SW_Code->setText(app::Software_Code);
    L_SW_Code->adjustSize();
    L_SW_Desc = Named("L_SW_Desc", Make_Label(this, 16, 42, 0, true, true));
}

Button_Panel::Button_Panel(QWidget* parent, int ok_left, int cancel_left)
    : QWidget(parent), right_anchored_(ok_left == Right_Anchored)
{
    setObjectName("P_Button");
    setFixedHeight(Button_Band_Height);
    Btn_OK = Named("Btn_OK", new Picture_Button(this, Picture::Ok, ok_left < 0 ? 0 : ok_left, 6, Button_Width,
                                                Button_Height));
    Btn_Cancel = Named("Btn_Cancel", new Picture_Button(this, Picture::Cancel, cancel_left < 0 ? 0 : cancel_left,
                                                        6, Button_Width, Button_Height));
}

void Button_Panel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!right_anchored_) return;
    Btn_Cancel->move(width() - 16 - Button_Width, 6);
    Btn_OK->move(width() - 16 - 8 - 2 * Button_Width, 6);
}

}  // namespace lantrov::ui
