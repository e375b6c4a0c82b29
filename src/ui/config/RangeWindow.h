#pragma once
// What the two range windows share: the "Range of Outputs" frame with its two boxes, the
// progress row that shows a long run and lets the operator stop it between outputs, OK and
// Cancel, and the run of OK itself. The run goes on where the frame lives; the window shows
// its progress as it comes and stays usable meanwhile. "Stop" and closing the window both
// ask the run to stop before its next output; a run whose window was closed ends without a
// report.

#include "config/OutputRange.h"
#include "ui/base/ChildWindow.h"

#include <QGroupBox>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>
#include <stop_token>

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

    // A run of total outputs begins: "Stop" is ready, and the bar shows unless the run is of
    // one output.
    void begin(int total);
    // The run has reached its output done + 1 of total.
    void advance(int done, int total);
    // After the run.
    void end();

    QProgressBar* progress = nullptr;
    QLabel* lblCount = nullptr;
    QPushButton* btnStop = nullptr;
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
    ~RangeWindow() override;

    // Lays the window out: the range, the window's own frames, the progress row, the buttons.
    void setFrames(std::initializer_list<QWidget*> frames);
    // "OK" pressed: the window hands its controls to its form here.
    virtual void btnExecute_Click() = 0;
    // Runs the form's execute with the typed range, the progress row and OK waiting for the
    // end, and shows the range as the form wrote it back.
    void runRange(RangeForm& form,
                  const std::function<std::optional<OutputRange>(RangeRunHooks)>& execute);

    void closeEvent(QCloseEvent* event) override;

private:
    void stopRun();

    std::stop_source stop_;
    // Asked only when the window closes during a run.
    std::stop_source closing_;
    bool running_ = false;
    bool abandoned_ = false;
};

} // namespace tessivar::ui
