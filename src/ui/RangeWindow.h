#pragma once
// What the two range windows share: the "Range of Outputs" frame with its two boxes, the
// progress row that shows a long run and lets the operator stop it between outputs, OK and
// Cancel, and the run of OK itself.

#include "config/OutputRange.h"
#include "ui/ChildWindow.h"

#include <QGroupBox>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tessivar::ui {

class OutputRangeBox : public QGroupBox {
    Q_OBJECT
public:
    explicit OutputRangeBox(QWidget* parent = nullptr);

    // The values as the range check wrote them back.
    void show(const std::string& start, const std::string& end);

    QLineEdit* txtStart = nullptr;
    QLineEdit* txtEnd = nullptr;
};

class RangeRunBar : public QWidget {
    Q_OBJECT
public:
    explicit RangeRunBar(QWidget* parent = nullptr);

    // Before a run: the bar stays hidden for a run of one output.
    void begin();
    // After the run.
    void end();
    // Between two outputs: shows how far the run is, lets the window system run, and says
    // whether to go on, stop (the operator pressed "Stop") or abandon (the window is closing).
    RangeStep between(ChildWindow& window, int done, int total);

    QProgressBar* progress = nullptr;
    QLabel* lblCount = nullptr;
    QPushButton* btnStop = nullptr;

private:
    bool stopRequested_ = false;
};

class RangeWindow : public ChildWindow {
    Q_OBJECT
public:
    OutputRangeBox* fraRange = nullptr;
    RangeRunBar* runBar = nullptr;
    QPushButton* btnExecute = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    RangeWindow(WindowContext& context, const QString& kind, const QString& title);

    // Lays the window out: the range, the window's own frames, the progress row, the buttons.
    void setFrames(std::initializer_list<QWidget*> frames);
    // "OK" pressed: the window hands its controls to its form here.
    virtual void btnExecute_Click() = 0;
    // Runs the form's execute with the typed range, the progress row and OK waiting for the
    // end, and shows the range as the form wrote it back.
    void runRange(RangeForm& form,
                  const std::function<std::optional<RangeRun>(const RangeRunHooks&)>& execute);
};

} // namespace tessivar::ui
