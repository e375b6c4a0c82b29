#pragma once
// Presses buttons of the active window by object name, as the operator would click them, one
// after another (the hidden --press option, and the screenshot job's presses). Each press
// waits until the frame work the one before asked for has come back and its window has had a
// moment to lay out and repaint, so Move Status copies a Status column that Get Status has
// filled.
//
// Besides button names: "cell:IN,OUT" clicks that crosspoint of the active window's crosspoint
// view, "row:N" chooses row N of its grid as a double click would, "names:DIR" names the
// frame's ports from DIR/inputs.csv and DIR/outputs.csv as an import would, "protect:N"
// protects output N, "text:NAME=TEXT" types TEXT into the active window's text box NAME,
// "choose:NAME=TEXT" chooses the entry TEXT of its list box NAME, and "wait:MS" lets MS
// milliseconds pass (while a script makes the frame misbehave through its control port).

#include <QString>
#include <QStringList>

#include <functional>

namespace tessivar::ui {

class Console;

struct PressSteps {
    // Least time from one press (or the start) to the next.
    int spacingMs = 600;
    // Told before each press, with its name.
    std::function<void(const QString&)> pressing;
    // Told when a press's frame work has come back.
    std::function<void(const QString&)> pressed;
    // After the last press's frame work has come back (at once when there is none).
    std::function<void()> done;
};

void pressInTurn(Console& console, const QStringList& names, PressSteps steps);

} // namespace tessivar::ui
