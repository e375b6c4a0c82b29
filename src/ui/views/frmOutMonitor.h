/*
 * Declares the Qt view of the output monitor window, which owns its core object, builds the health
 * widgets and the two monitors' lists and detail boxes, and passes list choices and button presses
 * on to the core. The lists are filled in load and again whenever port names or protection change;
 * render copies the core's readings into the widgets. shown_ records the output each list last
 * marked, so render moves a list's cursor only when that monitor's output changes.
 */
#pragma once

#include "common/Notifier.h"
#include "ui/base/ChildWindow.h"
#include "views/frmOutMonitor.h"

#include <array>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace tessivar::ui {

class LedIndicator;
class ValueBox;
class VIndicator;

// "Output Monitor": renders the core window (views/frmOutMonitor) and forwards the
// operator's choices of monitored outputs and the two buttons.
class frmOutMonitor : public ChildWindow {
    Q_OBJECT
public:
    explicit frmOutMonitor(WindowContext& context, QWidget* parent = nullptr);

    const tessivar::frmOutMonitor& core() const { return core_; }

    LedIndicator* LEDV1 = nullptr;
    LedIndicator* LEDV3 = nullptr;
    QLabel* lblV1 = nullptr;
    QLabel* lblV3 = nullptr;
    ValueBox* lblCtrlPort = nullptr;
    ValueBox* lblFPGA = nullptr;
    ValueBox* lblErrors = nullptr;
    VIndicator* VIndicatorTemp = nullptr;
    QLabel* lblTemperature = nullptr;
    QPushButton* btnClearErrors = nullptr;
    QPushButton* btnPower = nullptr;
    QListWidget* lstOutputs1 = nullptr;
    QListWidget* lstOutputs2 = nullptr;
    // Index 0 for monitor 1, 1 for monitor 2.
    std::array<ValueBox*, 2> lblOutCard{};
    std::array<ValueBox*, 2> lblLock{};
    std::array<ValueBox*, 2> lblInput{};
    std::array<ValueBox*, 2> lblInpCard{};
    std::array<ValueBox*, 2> lblSigPresent{};
    std::array<ValueBox*, 2> lblMatCard{};

protected:
    void load() override;
    void refresh() override;
    void activated() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Any number other than 1 yields the second list, so callers must pass 1 or 2.
    QListWidget* list(int monitor) const { return monitor == 1 ? lstOutputs1 : lstOutputs2; }
    // Takes a 0-based list row; a negative row, meaning no current item, is ignored.
    void choose(int monitor, int row);
    // One cell height serves both as the list grid height and as the row height for the lists'
    // fixed height.
    int cellHeight() const;
    void fillLists();
    void render();

    tessivar::frmOutMonitor core_;
    // Each monitor's output as the list last marked it.
    std::array<std::optional<int>, 2> shown_{};
    // These hold the subscriptions made in load to port name and protection changes, each of which
    // refills the lists.
    Subscription namesChanged_;
    Subscription protectionChanged_;
};

} // namespace tessivar::ui
