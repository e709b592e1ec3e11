#include "ui/collapsible_section.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace lantrov::ui {

namespace {

constexpr int Header_Height_Px = 30;

const char* const Header_Style =
    "QPushButton { background: rgb(231, 216, 216); border: none; color: grey;"
    " font-family: Verdana; font-size: 11pt; font-weight: bold; text-align: left; padding-left: 8px; }";
const char* const Chevron_Style =
    "QToolButton { background: transparent; border: none; color: grey; font-weight: bold; }"
    " QToolButton:hover { color: red; }";

}  // namespace

Collapsible_Section::Collapsible_Section(QWidget* parent) : QWidget(parent)
{
    header_ = new QPushButton(this);
    header_->setFixedHeight(Header_Height_Px);
    header_->setStyleSheet(Header_Style);
    header_->setCursor(Qt::PointingHandCursor);

    // The chevron sits on the header's right end and shows which way a click goes.
    chevron_ = new QToolButton(header_);
    chevron_->setStyleSheet(Chevron_Style);
    chevron_->setFocusPolicy(Qt::NoFocus);
    chevron_->setAccessibleName(QString());
    auto* header_layout = new QHBoxLayout(header_);
    header_layout->setContentsMargins(0, 0, 8, 0);
    header_layout->addStretch(1);
    header_layout->addWidget(chevron_);

    body_ = new QWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(body_);

    connect(header_, &QPushButton::clicked, this, [this] { Set_Collapsed(!collapsed_); });
    connect(chevron_, &QToolButton::clicked, this, [this] { Set_Collapsed(!collapsed_); });
    Set_Collapsed(false);
}

void Collapsible_Section::Set_Caption(const QString& caption)
{
    header_->setText(caption);
    header_->setAccessibleName(caption);
}

QString Collapsible_Section::Caption() const
{
    return header_->text();
}

void Collapsible_Section::Set_Body_Height(int height)
{
    body_->setFixedHeight(height);
}

int Collapsible_Section::Header_Height() const
{
    return Header_Height_Px;
}

void Collapsible_Section::Set_Collapsed(bool collapsed)
{
    collapsed_ = collapsed;
    body_->setVisible(!collapsed);
    chevron_->setText(collapsed ? QStringLiteral("\u02C5") : QStringLiteral("\u02C4"));
}

}  // namespace lantrov::ui
