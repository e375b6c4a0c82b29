#pragma once
// Layout helpers of the configuration windows. These windows take the whole area right of the
// tree, but their controls form a small form: it sits centred near the top instead of being
// stretched across the screen.

#include <QBoxLayout>
#include <QString>

#include <initializer_list>

class QPushButton;
class QWidget;

namespace tessivar::ui {

class ChildWindow;

// Gives a control its name (the name the window's code and tests know it by).
template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

// Puts panel in a column of the given width, centred horizontally near the top of window.
void placeCentred(QWidget* window, QLayout* panel, int width);
// Buttons side by side at the right, as a dialog's.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons);
// Closes the window's sub-window (a window in the middle of a handler hides until it ends).
void closeWindow(ChildWindow& window);

} // namespace tessivar::ui
