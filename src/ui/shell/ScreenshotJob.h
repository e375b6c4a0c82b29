#pragma once

#include <QString>
#include <QStringList>

namespace tessivar::ui {

class Console;

// Expands the tree, opens the logging window unless windows were opened already (--open),
// presses the named buttons of the active window (PressJob), lets the last answers arrive and
// repaint, saves a picture of the main window to path and ends the program.
void scheduleScreenshot(Console& console, const QString& path, const QStringList& press = {});

} // namespace tessivar::ui
