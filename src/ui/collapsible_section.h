#pragma once

#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <QWidget>

namespace lantrov::ui {

// A section of a stack with a header that collapses and expands its body.
// Controls sit on the body at fixed places; the owner sets the body's height.
class Collapsible_Section : public QWidget {
public:
    explicit Collapsible_Section(QWidget* parent);

    void Set_Caption(const QString& caption);
    QString Caption() const;

    // The widget the section's controls are placed on.
    QWidget* Body() const { return body_; }
    void Set_Body_Height(int height);

    QPushButton* Header() const { return header_; }
    int Header_Height() const;

    bool Collapsed() const { return collapsed_; }
    void Set_Collapsed(bool collapsed);

private:
    QPushButton* header_;
    QToolButton* chevron_;
    QWidget* body_;
    bool collapsed_ = false;
};

}  // namespace lantrov::ui
