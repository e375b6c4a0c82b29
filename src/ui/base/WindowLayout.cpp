/*
 * Builds the shared layouts of the configuration windows, and closes a child window whether or not
 * it sits in an MDI sub-window.
 */
#include "ui/base/WindowLayout.h"

#include "ui/base/ChildWindow.h"
#include "ui/base/mdiMain.h"

#include <QMdiSubWindow>
#include <QPushButton>

namespace tessivar::ui {

void placeCentred(QWidget* window, QLayout* panel, int width) {
    // A small form: its window opens at the form's size instead of filling the area.
    window->setProperty(mdiMain::kContentSize, QStringLiteral("both"));
    auto* column = new QWidget(window);
    column->setLayout(panel);
    column->setFixedWidth(width);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* across = new QHBoxLayout;
    across->addStretch(1);
    across->addWidget(column);
    across->addStretch(1);
    // This becomes the window's own layout. Its trailing stretch keeps the form near the top, and
    // the side stretches centre it.
    auto* down = new QVBoxLayout(window);
    down->setContentsMargins(16, 24, 16, 16);
    down->addLayout(across);
    down->addStretch(1);
}

// The leading stretch pushes the buttons to the right. The caller must add the returned layout to
// a layout or widget, which then owns it.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons) {
        b->setMinimumWidth(88);
        row->addWidget(b);
    }
    return row;
}

void closeWindow(ChildWindow& window) {
    // A window inside the MDI area is closed through its sub-window; a free-standing one closes
    // itself.
    if (QMdiSubWindow* sub = window.subWindow())
        sub->close();
    else
        window.close();
}

} // namespace tessivar::ui
