#pragma once
// A window's value box: a bordered, centred, white read-only box whose text and background
// colours core decides (views/Colours.h).

#include "common/Colours.h"

#include <QLabel>

#include <string>

namespace tessivar::ui {

class ValueBox : public QLabel {
    Q_OBJECT
public:
    explicit ValueBox(QWidget* parent = nullptr);
    void setValue(const std::string& text);
    void setTextColour(Colour colour);
    // A red background turns the text white, so an error count stays readable.
    void setBackground(Colour colour);
    Colour background() const { return background_; }
    QSize sizeHint() const override;

private:
    void setRoleColour(QPalette::ColorRole role, Colour colour);

    Colour background_ = kWhite;
};

} // namespace tessivar::ui
