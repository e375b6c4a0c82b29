/*
 * Implements the value box's colour handling: every colour change goes through setRoleColour,
 * which edits a copy of the palette and sets it back only when that role's colour differs, so
 * repeating the same value costs no palette change.
 */
#include "ui/controls/ValueBox.h"

#include "ui/controls/Indicators.h"

namespace tessivar::ui {

ValueBox::ValueBox(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAutoFillBackground(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setMinimumHeight(fontMetrics().height() + 10);
    setRoleColour(QPalette::Window, kWhite);
    setTextColour(kBlack);
}

void ValueBox::setValue(const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (t != this->text())
        setText(t);
}

void ValueBox::setTextColour(Colour colour) {
    setRoleColour(QPalette::WindowText, colour);
}

void ValueBox::setBackground(Colour colour) {
    if (colour == background_)
        return;
    background_ = colour;
    setRoleColour(QPalette::Window, colour);
    setTextColour(colour == kRed ? kWhite : kBlack);
}

void ValueBox::setRoleColour(QPalette::ColorRole role, Colour colour) {
    QPalette p = palette();
    if (p.color(role) == toQColor(colour))
        return;
    p.setColor(role, toQColor(colour));
    setPalette(p);
}

QSize ValueBox::sizeHint() const {
    const QSize text = QLabel::sizeHint();
    // Example: a label hint of 60 by 20 gives 120 by 28, since the width never drops below 120; a
    // hint 200 wide gives 216.
    return {std::max(text.width() + 16, 120), text.height() + 8};
}

} // namespace tessivar::ui
