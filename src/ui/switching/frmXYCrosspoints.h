#pragma once
// "XY Crosspoints": the crosspoint view of the whole frame with its buttons. What it shows
// and does is the core window's (switching/frmXYCrosspoints.h) over the routing state it
// shares with the switch panel; this widget lays out the buttons, the zoom, the legend, the
// hover line and the progress of a read or a take.

#include "switching/frmXYCrosspoints.h"
#include "ui/base/ChildWindow.h"

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tessivar::ui {

class CrosspointView;

class frmXYCrosspoints : public ChildWindow {
    Q_OBJECT
public:
    explicit frmXYCrosspoints(WindowContext& context, QWidget* parent = nullptr);
    ~frmXYCrosspoints() override;

    tessivar::frmXYCrosspoints& core() { return *core_; }

    CrosspointView* grdCrosspoints = nullptr;
    QPushButton* cmdGetStatus = nullptr;
    QPushButton* cmdTake = nullptr;
    QPushButton* cmdClearScratch = nullptr;
    QPushButton* cmdZoomIn = nullptr;
    QPushButton* cmdZoomOut = nullptr;
    QPushButton* cmdFit = nullptr;
    QLabel* lblPending = nullptr;
    // Which stored frame's protected outputs are in force.
    QLabel* lblProtection = nullptr;
    QLabel* lblHover = nullptr;
    QWidget* fraProgress = nullptr;
    QProgressBar* prgStatus = nullptr;
    QLabel* lblProgress = nullptr;
    QPushButton* cmdStop = nullptr;

protected:
    void load() override;
    void refresh() override;

private:
    QPushButton* button(const QString& caption, const char* name,
                        const std::function<void()>& action);
    void showProgress(int n, int total);
    void showState();

    // The view's own calls to the frame: what is still under way when it closes reaches
    // nothing.
    std::unique_ptr<IFrameCalls> calls_;
    std::unique_ptr<ISwitchPanelHost> host_;
    std::unique_ptr<IOperatorPrompt> prompt_;
    std::unique_ptr<tessivar::frmXYCrosspoints> core_;
    Subscription rowsChanged_;
    Subscription protectionChanged_;
};

} // namespace tessivar::ui
