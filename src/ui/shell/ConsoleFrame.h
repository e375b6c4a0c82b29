#pragma once
// One frame in the console: the frame engine that owns it on its own thread, what the console
// keeps of it (the link's state, the read-only mirror of its records, its event history), its
// trends, fault copy, names and protected outputs, its logging pair, the context its windows
// read and its tree. The console around it (Console) holds the one main window, its menus and
// docks, and the connection dialog; a frame tells it what concerns more than itself through
// its Host.
//
// Nothing here waits on the link: connecting, "&Reinitialize" and every window's commands are
// requests to the engine, and what the engine finds arrives through the follower, in order.

#include "engine/FrameEngine.h"
#include "engine/FrameFollower.h"
#include "link/ComSelect.h"
#include "link/FrameList.h"
#include "link/LinkSupervisor.h"
#include "logging/clsLogFile.h"
#include "logging/clsLogging.h"
#include "model/clsVoltages.h"
#include "monitor/AlertMode.h"
#include "monitor/clsCardInventory.h"
#include "monitor/clsEventRecorder.h"
#include "monitor/clsTrendHistory.h"
#include "switching/RoutingState.h"
#include "ui/base/FrameWindows.h"
#include "ui/base/WindowContext.h"
#include "ui/base/WindowRegistry.h"
#include "ui/shell/Awareness.h"
#include "ui/shell/frmTree.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QProgressDialog;
class QTimer;

namespace tessivar {
class IClock;
class IFileSystem;
class IOperatorPrompt;
class ISettingsStore;
class ITimeFormatter;
} // namespace tessivar

namespace tessivar::ui {

class mdiMain;

class ConsoleFrame : public QObject, private engine::FrameFollower::Listener {
    Q_OBJECT
public:
    // What a frame needs of the console around it, and what it tells it.
    class Host {
    public:
        virtual ~Host() = default;
        virtual mdiMain& main() = 0;
        // The console's tree, made and docked when the first frame wants it.
        virtual frmTree& consoleTree() = 0;
        virtual frmTree* treeWidget() const = 0;
        // Where the frame's root goes among the others: after the roots of the frames opened
        // before it.
        virtual std::size_t treePosition(const ConsoleFrame& frame) const = 0;
        // Shows a box of the frame's engine without holding this thread.
        virtual void present(ConsoleFrame& frame, const engine::PromptBox& box,
                             std::function<void(int)> answered) = 0;
        virtual Awareness& awareness() = 0;
        // The connection's link is open: its dialog goes.
        virtual void frameLinkOpened(ConsoleFrame& frame) = 0;
        // The frame is connected and read for the first time: its tree can be shown.
        virtual void frameConnected(ConsoleFrame& frame) = 0;
        virtual void frameLinkChanged(ConsoleFrame& frame, const LinkStatus& before) = 0;
        // "&Reinitialize" brought a new frame and its tree was rebuilt.
        virtual void frameRebuilt(ConsoleFrame& frame) = 0;
        // The frame said whether it has a watchdog to show (watchdogVisible, watchdogEnabled).
        virtual void frameWatchdogChanged(ConsoleFrame& frame) = 0;
        // Something the facility overview shows of the frame changed: its health, its
        // controller's state.
        virtual void frameChanged(ConsoleFrame& frame) = 0;
    };

    struct Services {
        ISettingsStore& store;
        // The windows' own boxes (validation, questions about a file).
        IOperatorPrompt& prompt;
        IFileSystem& files;
        IClock& clock;
        ITimeFormatter& formatter;
        // The ports the engine's channel uses; the Qt ones when not given.
        engine::FrameEngine::Services* enginePorts = nullptr;
        // Where the slots that have held a card are remembered, per frame; empty for this
        // run only (the demo).
        std::string memoryFolder{};
        // Where the frame's own settings live in the store (FrameList): empty for the first
        // frame's usual place.
        std::string scope{};
        // The frame's label; empty: named by its address or port once it is connected.
        std::string label{};
    };

    ConsoleFrame(Host& host, Services services);
    ~ConsoleFrame() override;

    // A read of the frame shorter than this shows no progress box.
    static constexpr int kProgressDelayMs = 300;

    engine::FrameEngine& engine() { return *engine_; }
    // The frame as the windows see it: copies of the engine's records.
    clsCardInventory& inventory() { return follower_.mirror(); }
    const LinkStatus& link() const { return follower_.link(); }
    int fanControllers() const { return follower_.fanControllers(); }
    bool watchdogVisible() const { return follower_.watchdogVisible(); }
    bool watchdogEnabled() const { return follower_.watchdogEnabled(); }
    // The history of what the poll cycle reported and the trends it sampled.
    clsEventRecorder& events() { return follower_.events(); }
    clsTrendHistory& trends() { return trends_; }
    FrameAwareness& awareness() { return awareness_; }
    clsLogFile* logFile() { return logFile_.get(); }
    clsLogging* logging() { return logging_.get(); }
    clsVoltages* voltages() { return &voltages_; }
    std::int16_t& selectedCardNumber() { return selectedCardNumber_; }
    FrameRouting& routing() { return routing_; }
    // What every child window of this frame reads.
    WindowContext& context() { return *context_; }
    FrameWindows& windows() { return windows_; }
    // The console's tree once this frame has its nodes in it.
    frmTree* tree() { return branch_ ? host_.treeWidget() : nullptr; }
    frmTree::Branch* branch() { return branch_; }
    // Connected and read at least once.
    bool isConnected() const { return connected_; }
    // The frame's own view of the settings store.
    ScopedSettingsStore& store() { return store_; }
    const std::string& scope() const { return store_.scope(); }

    // The frame's name: what the operator called it, or its address or port.
    const std::string& label() const { return label_; }
    void setLabel(const std::string& label);
    // While the console watches several frames each window's title names its frame.
    void showFrameName(bool several);
    // What the controller last said of its state ("ACTIVE", "STANDBY"); empty until read.
    const std::string& controllerState() const { return controllerState_; }

    // The connection sequence for these fields; done(connected) once the engine is through,
    // before the frame's own steps after a connection.
    void connect(const ComSelectFields& fields, std::function<void(bool)> done);
    // "&Reinitialize": the inventory again; the tree is rebuilt when the new frame is out.
    void reinitialize();
    bool reinitializing() const { return reinitializing_; }
    // Puts the frame's nodes in the console's tree, or builds them again from the mirror.
    void loadTree();
    // Takes the frame's nodes out of the tree (the console stops watching it).
    void detachTree();
    // The logging window changed the choice; the engine's poll cycle takes it, with the
    // header or footer the window writes as it switches a file.
    void loggingChanged(std::optional<LogFileMark> mark = {});
    // The windows this frame opens, by kind.
    void registerWindows();
    // The alert mode the console chose, for the engine's poll cycle.
    void setAlertMode(AlertMode mode);

    // Ends the engine within the time given (it sends verbose-on when the link is live);
    // false when it did not end in time.
    bool shutdown(std::chrono::milliseconds within);
    // A read cut short leaves no progress box behind.
    void endProgress();

private:
    // FrameFollower::Listener
    void linkChanged(const LinkStatus& before) override;
    void linkOpened() override;
    void connectionFailed(const std::string& why) override;
    void inventoryStarted() override;
    void inventoryProgress(const std::string& category, std::int16_t card,
                           std::int16_t count) override;
    void inventoryRead(const clsCardInventory::Image& image, bool anew) override;
    void fanControllersRead() override;
    void cardPolled(const clsQuorvelBoard& copy, std::int16_t treeCategory,
                    std::int16_t number) override;
    void pollEvent(const PollEvent& event) override;
    void pollRoundCompleted() override;
    void keptChanged(engine::FrameFollower::Kept what) override;
    void redrawTreeNode(std::int16_t category, std::int16_t card, bool online) override;
    void alert(const std::string& card, const std::string& message) override;
    void refused(const std::string& text) override;
    void askOperator(const engine::PromptBox& box, engine::EnginePrompt::Answer answer) override;

    void showProgress();
    void connected();

    Host& host_;
    Services s_;
    ScopedSettingsStore store_;
    engine::FrameFollower follower_;
    clsTrendHistory trends_;
    clsVoltages voltages_;
    FrameRouting routing_{store_};
    std::int16_t selectedCardNumber_ = 0;
    FrameAwareness awareness_;
    std::unique_ptr<engine::FrameEngine> engine_;
    // The logging window's own pair; the engine's poll cycle takes a copy of each change.
    std::unique_ptr<clsLogFile> logFile_;
    std::unique_ptr<clsLogging> logging_;
    FrameWindows windows_;
    frmTree::Branch* branch_ = nullptr;
    std::string label_;
    std::string controllerState_;
    QPointer<QProgressDialog> progress_;
    // The frame is being read; the box shows once the read has taken kProgressDelayMs, with
    // the last card it was told of (none yet: maximum -1).
    bool reading_ = false;
    QTimer* progressDelay_ = nullptr;
    QString progressText_;
    int progressValue_ = 0;
    int progressMaximum_ = -1;
    std::unique_ptr<WindowContext> context_;
    bool connected_ = false;
    bool reinitializing_ = false;
};

} // namespace tessivar::ui
