#pragma once
// "Router/Switch Status": the crosspoint switching panel. What it does is the core panel's
// (switching/frmSwitch.h); this widget lays out the fields, buttons and the grid, mirrors
// the pattern fields, shows the progress of a read or a take and forwards the operator's
// actions.

#include "switching/frmSwitch.h"
#include "ui/base/ChildWindow.h"

#include <QElapsedTimer>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;

namespace tessivar::ui {

class SpreadGridView;

class frmSwitch : public ChildWindow {
    Q_OBJECT
public:
    explicit frmSwitch(WindowContext& context, QWidget* parent = nullptr);
    ~frmSwitch() override;

    tessivar::frmSwitch& panel() { return *panel_; }

    // The file dialogs of "Load...", "Save..." and "Save Status... ": scratchpad files or all
    // files, starting in the folder a scratchpad was last saved to or loaded from (at first
    // the documents folder), a save offering a name that says what and when
    // ("scratchpad-2026-12-13-1902.spd", "status-..."), asking nothing about overwriting (the
    // panel asks that itself).
    QFileDialog* fileDialog(bool save, bool fromStatus = false);

    QMenuBar* menuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuExit = nullptr;

    std::array<QLabel*, 4> lblRange{};
    QLineEdit* txtStartInput = nullptr;
    QLineEdit* txtStartOutput = nullptr;
    QLineEdit* txtBlockSize = nullptr;
    QLineEdit* txtStepSize = nullptr;
    QCheckBox* chkUseSynch2 = nullptr;
    QCheckBox* chkDiagonalWrap = nullptr;
    QCheckBox* chkGetStatusAfter = nullptr;
    QPushButton* cmdAllCallInc = nullptr;
    QPushButton* cmdAllCall = nullptr;
    QPushButton* cmdAllCallDec = nullptr;
    QPushButton* cmdDiagonalInc = nullptr;
    QPushButton* cmdDiagonal = nullptr;
    QPushButton* cmdDiagonalDec = nullptr;

    SpreadGridView* grdStatus = nullptr;
    QWidget* fraProgress = nullptr;
    QProgressBar* prgStatus = nullptr;
    QLabel* lblProgress = nullptr;
    QPushButton* cmdStop = nullptr;
    QPushButton* cmdGetStatus = nullptr;
    QPushButton* cmdSaveStatus = nullptr;
    QPushButton* cmdMoveStatus = nullptr;
    QCheckBox* chkContinualStatus = nullptr;
    QPushButton* cmdTakeSelected = nullptr;
    QPushButton* cmdTakeAll = nullptr;
    QPushButton* cmdClearSelected = nullptr;
    QPushButton* cmdClearAll = nullptr;
    QPushButton* cmdLoad = nullptr;
    QPushButton* cmdSave = nullptr;
    // Protects the selected rows' outputs, or frees them.
    QPushButton* cmdProtect = nullptr;
    // Which stored frame's protected outputs are in force.
    QLabel* lblProtection = nullptr;

    QMenu* mnuPopup = nullptr;
    QAction* mnuLoadDiagonal = nullptr;
    QAction* mnuFillUp = nullptr;
    QAction* mnuFillDown = nullptr;
    QAction* mnuReverse = nullptr;
    QAction* mnuDelete = nullptr;
    // Also Ctrl+Z anywhere in the panel outside a cell being edited.
    QAction* mnuUndoClear = nullptr;
    QAction* mnuTake = nullptr;

protected:
    void load() override;
    void refresh() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* buildRangeFrame();
    QGroupBox* buildPatternFrame();
    QGroupBox* buildStatusFrame();
    // A button whose click runs the action as a guarded handler of the panel.
    QPushButton* button(const QString& caption, const std::function<void()>& action);
    void showFields();
    void showProtection();
    void fitColumns();
    void showProgress(int n, int total);
    void chooseFile(bool save, bool fromStatus);
    void exitPanel();

    // The panel's own calls to the frame: what is still under way when it closes reaches
    // nothing.
    std::unique_ptr<IFrameCalls> calls_;
    std::unique_ptr<ISwitchPanelHost> host_;
    std::unique_ptr<IOperatorPrompt> prompt_;
    std::unique_ptr<tessivar::frmSwitch> panel_;
    bool leaving_ = false;
    Subscription namesChanged_;
    Subscription protectionChanged_;
    Subscription rowsChanged_;
    QElapsedTimer progressShown_;
};

} // namespace tessivar::ui
