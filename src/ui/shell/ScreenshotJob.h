#pragma once

#include <QString>
#include <QStringList>

namespace tessivar::ui {

class Console;

// Expands the tree (with several frames, each root's first level), opens the logging window
// unless windows were opened already (--open), presses the named buttons of the active window
// (PressJob), lets the last answers arrive and repaint, saves a picture of the main window to
// path and ends the program. With several frames it first waits until each has been polled
// all the way round twice, so the overview shows what their controllers said and what a drill
// sent after the start changed.
void scheduleScreenshot(Console& console, const QString& path, const QStringList& press = {});

} // namespace tessivar::ui
