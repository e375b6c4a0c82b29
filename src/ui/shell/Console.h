#pragma once
// The console as one object: the frame engine that owns the frame on its own thread, the
// read-only mirror of the frame that every window renders from, the start-up routine and the
// shared objects of the user-interface thread. The program's main() only reads the command
// line and hands it here.
//
// Nothing here waits on the link. Start-up, "&Reinitialize" and every window's commands are
// requests to the engine; what the engine finds arrives as IFrameView calls, in order, and
// is applied to the mirror, the tree, the event history and the trends.

#include "engine/FrameEngine.h"
#include "engine/FrameView.h"
#include "link/AccessCodeKeeper.h"
#include "link/ComSelect.h"
#include "link/LinkSupervisor.h"
#include "logging/clsLogFile.h"
#include "logging/clsLogging.h"
#include "model/clsVoltages.h"
#include "monitor/AlertMode.h"
#include "monitor/MonitorPorts.h"
#include "monitor/clsCardInventory.h"
#include "monitor/clsEventRecorder.h"
#include "monitor/clsTrendHistory.h"
#include "switching/RoutingState.h"
#include "ui/base/WindowContext.h"
#include "ui/shell/frmCOMSelect.h"
#include "ui/shell/frmTree.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QDockWidget;
class QLabel;
class QMessageBox;
class QProgressDialog;
class QTimer;

namespace tessivar {
class IClock;
class IFileSystem;
class IOperatorPrompt;
class IPromptPresenter;
class ISecretStore;
class ISettingsStore;
class ITimeFormatter;
} // namespace tessivar

namespace tessivar::ui {

class AlertBoxes;
class Awareness;
class DesktopNotifier;
class frmEvents;
class mdiMain;

struct StartOptions {
    // Fill the dialog with these and press OK for the operator.
    std::optional<ConnectTarget> connect;
    // Connect without showing the dialog at all (the demo); the dialog appears only when
    // that fails.
    bool silentConnect = false;
    bool showSplash = true;
};

class Console : public QObject, private engine::IFrameView {
    Q_OBJECT
public:
    struct Services {
        ISettingsStore& store;
        // The windows' own boxes (validation, questions about a file).
        IOperatorPrompt& prompt;
        IFileSystem& files;
        IClock& clock;
        ITimeFormatter& formatter;
        // The serial device a COM number maps to, shown in the dialog.
        std::function<std::string(int)> devicePathFor;
        // Ends the program at once (the dialog's close box, "Cancel", "&Exit").
        std::function<void()> endProgram;
        // Shows the engine's boxes without holding this thread; a presenter over prompt
        // when not given.
        IPromptPresenter* presenter = nullptr;
        // The ports the engine's channel uses; the Qt ones when not given.
        engine::FrameEngine::Services* enginePorts = nullptr;
        // The desktop's keyring for the access code; none: the settings store keeps it.
        ISecretStore* keyring = nullptr;
        // Where the settings store keeps its file, as the operator finds it; empty when the
        // settings are kept in memory.
        std::string settingsPlace = {};
        // Where the slots that have held a card are remembered, per frame; empty for this
        // run only (the demo).
        std::string memoryFolder{};
    };
    // How long start-up waits for the keyring before the settings file keeps the code.
    static constexpr int kKeyringWaitMs = 10000;

    explicit Console(Services services);
    ~Console() override;

    // Start-up: splash, the connection dialog (or a silent connection) and, once the frame
    // is connected and read, the main window with the tree. Returns at once; started() is
    // emitted when the main window is up.
    void Main(const StartOptions& options);
    bool isStarted() const { return started_; }
    // A read of the frame shorter than this shows no progress box.
    static constexpr int kProgressDelayMs = 300;

    mdiMain& main() { return *main_; }
    // The window the engine's boxes belong to: the main window once it is up, the connection
    // dialog before; never a window that may close before the box does.
    QWidget* boxParent() const;
    frmTree* tree() { return tree_; }
    frmCOMSelect* dialog() { return dialog_; }
    AccessCodeKeeper& accessCode() { return *accessCode_; }
    engine::FrameEngine& engine() { return *engine_; }
    // The frame as the windows see it: copies of the engine's records.
    clsCardInventory& inventory() { return mirror_; }
    const LinkStatus& link() const { return link_; }
    int fanControllers() const { return fanControllers_; }
    clsLogFile* logFile() { return logFile_.get(); }
    clsLogging* logging() { return logging_.get(); }
    clsVoltages* voltages() { return &voltages_; }
    std::int16_t& selectedCardNumber() { return selectedCardNumber_; }
    ISettingsStore& store() { return s_.store; }
    IOperatorPrompt& prompt() { return s_.prompt; }
    FrameRouting& routing() { return routing_; }

    // Builds the tree again from the mirror.
    void loadTree();
    // "&Reinitialize": the inventory again; the tree is rebuilt when the new frame is out.
    void reinitialize();
    bool reinitializing() const { return reinitializing_; }

    // The history of what the poll cycle reported, the trends it sampled, and where its
    // offline alerts go.
    clsEventRecorder& events() { return events_; }
    clsTrendHistory& trends() { return trends_; }
    AlertBoxes& alertBoxes() { return *alertBoxes_; }
    // Faults, the alerts panel and what the status bar counts.
    Awareness& awareness() { return *awareness_; }
    DesktopNotifier& notifier() { return *notifier_; }
    frmEvents* eventsWindow() const;
    AlertMode alertMode() const { return alertMode_; }
    // Switches the alert mode and stores it (settings "Options", "Alerts").
    void setAlertMode(AlertMode mode);
    QAction* mnuAlertBoxes = nullptr;
    QAction* mnuAlertNotify = nullptr;
    // Settings > Alerts > "Acknowledge Alerts That Ended" (settings "Options",
    // "AcknowledgeEnded").
    QAction* mnuAcknowledgeEnded = nullptr;
    // The status bar's link state.
    QLabel* lblLink = nullptr;

    // The logging window changed the choice; the engine's poll cycle takes it, with the
    // header or footer the window writes as it switches a file.
    void loggingChanged(std::optional<LogFileMark> mark = {});

    // What every child window reads of the console.
    WindowContext& context() { return *context_; }

    // Opens the window of the tree node whose text this is, as a click on it would. False,
    // with nothing opened, when no node has that text.
    bool openNodeByText(const std::string& text);
    // Every node text of the tree, in its order.
    std::vector<std::string> nodeTexts() const;
    // Opens the windows of these node texts in order (the command line's --open). A text
    // that names no node is skipped; the result says so, with the texts that exist, and is
    // empty when every text was found.
    std::string openNodes(const std::vector<std::string>& texts);

    // The main window closes: the engine ends (within a second, whatever the link is doing),
    // then the program.
    void close();
    bool isClosing() const { return closing_; }

signals:
    // The frame is connected and read, the main window is up.
    void started();
    // "&Reinitialize" brought a new frame and the tree was rebuilt.
    void inventoryRebuilt();

private:
    // IFrameView
    void linkChanged(const LinkStatus& status) override;
    void linkOpened() override;
    void inventoryStarted() override;
    void inventoryProgress(const std::string& category, std::int16_t card,
                           std::int16_t count) override;
    void inventoryRead(const clsCardInventory::Image& image, bool anew) override;
    void fanControllersRead(int count) override;
    void recordChanged(const std::string& category, std::int16_t number,
                       const clsCardInventory::CardPtr& copy) override;
    void cardPolled(const clsQuorvelBoard& copy, std::int16_t treeCategory,
                    std::int16_t number) override;
    void pollEvent(const PollEvent& event) override;
    void pollRoundCompleted() override;
    void faultsChanged(const std::shared_ptr<const FaultWatch>& judged) override;
    void connectionFailed(const std::string& text) override;
    void refused(const std::string& text) override;
    void redrawTreeNode(std::int16_t category, std::int16_t card, bool online) override;
    void watchdogMenuVisible(bool visible) override;
    void watchdogMenuEnabled(bool enabled) override;
    void alert(const std::string& card, const std::string& message) override;
    void askOperator(const engine::PromptBox& box, engine::EnginePrompt::Answer answer) override;

    void showProgress();
    void endProgress();
    void connectTo(const ComSelectFields& fields, std::function<void(bool)> done);
    // The access code is found: the dialog shows it, and a connection the command line asked
    // for goes ahead.
    void codeFound(const AccessCodeKeeper::Found& found);
    void connected();
    void registerWindows();
    void addAlertMenu();
    void applyAlertMode(AlertMode mode);
    void showLinkState();
    void tellOutage(const LinkStatus& status);

    Services s_;
    std::unique_ptr<IPromptPresenter> ownPresenter_;
    IPromptPresenter* presenter_ = nullptr;
    clsCardInventory mirror_;
    clsEventRecorder events_;
    clsTrendHistory trends_;
    clsVoltages voltages_;
    FrameRouting routing_{s_.store};
    std::int16_t selectedCardNumber_ = 0;
    int fanControllers_ = 0;
    LinkStatus link_;
    std::unique_ptr<mdiMain> main_;
    std::unique_ptr<AlertBoxes> alertBoxes_;
    std::unique_ptr<DesktopNotifier> notifier_;
    std::unique_ptr<engine::FrameEngine> engine_;
    std::unique_ptr<Awareness> awareness_;
    AlertMode alertMode_ = AlertMode::Notify;
    QPointer<QDockWidget> eventsDock_;
    // The logging window's own pair; the engine's poll cycle takes a copy of each change.
    std::unique_ptr<clsLogFile> logFile_;
    std::unique_ptr<clsLogging> logging_;
    QPointer<frmCOMSelect> dialog_;
    std::unique_ptr<AccessCodeKeeper> accessCode_;
    QTimer keyringWait_;
    // The command line's connection waits for the access code.
    bool connectWhenCodeFound_ = false;
    QPointer<frmTree> tree_;
    QPointer<QProgressDialog> progress_;
    QTimer linkTimer_;
    // The frame is being read; the box shows once the read has taken kProgressDelayMs, with
    // the last card it was told of (none yet: maximum -1).
    bool reading_ = false;
    QTimer* progressDelay_ = nullptr;
    QString progressText_;
    int progressValue_ = 0;
    int progressMaximum_ = -1;
    std::unique_ptr<WindowContext> context_;
    bool silent_ = false;
    bool started_ = false;
    bool reinitializing_ = false;
    bool closing_ = false;
};

} // namespace tessivar::ui
