#pragma once
// "Open Frames": at start, the frames the operator had open when the console last ran, each
// checked, to be opened again together; or the connection dialog of one frame instead. Only
// an operator who has watched several frames ever sees it.

#include "link/FrameList.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace tessivar {
class IOperatorPrompt;
class ISettingsStore;
} // namespace tessivar

namespace tessivar::ui {

class frmFrameList : public QDialog {
    Q_OBJECT
public:
    struct Actions {
        // The frames the operator left checked, in the list's order.
        std::function<void(std::vector<SavedFrame> frames)> open;
        // The connection dialog of one frame instead.
        std::function<void()> oneFrame;
        // Ends the program (the operator confirmed leaving).
        std::function<void()> endProgram;
    };

    frmFrameList(ISettingsStore& store, IOperatorPrompt& prompt, std::vector<SavedFrame> frames,
                 Actions actions, QWidget* parent = nullptr);

    QListWidget* lstFrames = nullptr;
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdOneFrame = nullptr;
    QPushButton* cmdCancel = nullptr;

    // How the list shows a frame: its label and the link its settings name.
    static std::string describe(ISettingsStore& store, const SavedFrame& frame);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void openChecked();
    void enableOpen();

    IOperatorPrompt& prompt_;
    std::vector<SavedFrame> frames_;
    Actions actions_;
};

} // namespace tessivar::ui
