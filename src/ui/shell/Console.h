#pragma once
// The console: the one main window with its menus, docks and status bar, the connection
// dialog at start-up, and the frames it watches, each a ConsoleFrame with its engine on a
// thread of its own. The program's main() only reads the command line and hands it here.
//
// Nothing here waits on a link. What a frame's engine finds reaches its ConsoleFrame, which
// tells the console what concerns more than the frame: its dialog, the status bar, the main
// window's first showing.

#include "engine/FrameEngine.h"
#include "link/AccessCodeKeeper.h"
#include "link/ComSelect.h"
#include "link/LinkSupervisor.h"
#include "logging/clsLogFile.h"
#include "logging/clsLogging.h"
#include "model/clsVoltages.h"
#include "monitor/AlertMode.h"
#include "monitor/clsCardInventory.h"
#include "monitor/clsEventRecorder.h"
#include "monitor/clsTrendHistory.h"
#include "switching/RoutingState.h"
#include "ui/base/WindowContext.h"
#include "ui/shell/ConsoleFrame.h"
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

class Console : public QObject, private ConsoleFrame::Host {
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
    static constexpr int kProgressDelayMs = ConsoleFrame::kProgressDelayMs;

    mdiMain& main() override { return *main_; }
    // The window the engine's boxes belong to: the main window once it is up, the connection
    // dialog before; never a window that may close before the box does.
    QWidget* boxParent() const;
    frmCOMSelect* dialog() { return dialog_; }
    AccessCodeKeeper& accessCode() { return *accessCode_; }

    // The frames watched, in the order they were opened.
    ConsoleFrame& frame() { return *frames_.front(); }

    // --- The first frame's (the only one's, for an operator who watches one) ---
    frmTree* tree() { return frame().tree(); }
    engine::FrameEngine& engine() { return frame().engine(); }
    clsCardInventory& inventory() { return frame().inventory(); }
    const LinkStatus& link() const { return frames_.front()->link(); }
    int fanControllers() const { return frames_.front()->fanControllers(); }
    clsLogFile* logFile() { return frame().logFile(); }
    clsLogging* logging() { return frame().logging(); }
    clsVoltages* voltages() { return frame().voltages(); }
    std::int16_t& selectedCardNumber() { return frame().selectedCardNumber(); }
    FrameRouting& routing() { return frame().routing(); }
    clsEventRecorder& events() { return frame().events(); }
    clsTrendHistory& trends() { return frame().trends(); }
    WindowContext& context() { return frame().context(); }
    void loggingChanged(std::optional<LogFileMark> mark = {}) { frame().loggingChanged(mark); }
    void loadTree() { frame().loadTree(); }
    bool reinitializing() const { return frames_.front()->reinitializing(); }

    // "&Reinitialize": the inventory again; the tree is rebuilt when the new frame is out.
    void reinitialize();

    // Where offline alerts go in "boxes" mode.
    AlertBoxes& alertBoxes() { return *alertBoxes_; }
    // Faults, the alerts panel and what the status bar counts.
    Awareness& awareness() override { return *awareness_; }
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

    // Opens the window of the tree node whose text this is, as a click on it would. False,
    // with nothing opened, when no node has that text.
    bool openNodeByText(const std::string& text);
    // Every node text of the tree, in its order.
    std::vector<std::string> nodeTexts() const;
    // Opens the windows of these node texts in order (the command line's --open). A text
    // that names no node is skipped; the result says so, with the texts that exist, and is
    // empty when every text was found.
    std::string openNodes(const std::vector<std::string>& texts);

    // The main window closes: the engines end (within a second, whatever the links are
    // doing), then the program.
    void close();
    bool isClosing() const { return closing_; }

signals:
    // The frame is connected and read, the main window is up.
    void started();
    // "&Reinitialize" brought a new frame and the tree was rebuilt.
    void inventoryRebuilt();

private:
    // ConsoleFrame::Host
    void present(const engine::PromptBox& box, std::function<void(int)> answered) override;
    void frameLinkOpened(ConsoleFrame& frame) override;
    void frameConnected(ConsoleFrame& frame) override;
    void frameLinkChanged(ConsoleFrame& frame, const LinkStatus& before) override;
    void frameRebuilt(ConsoleFrame& frame) override;
    void frameWatchdogChanged(ConsoleFrame& frame) override;

    void connectTo(const ComSelectFields& fields, std::function<void(bool)> done);
    // The access code is found: the dialog shows it, and a connection the command line asked
    // for goes ahead.
    void codeFound(const AccessCodeKeeper::Found& found);
    void addAlertMenu();
    void applyAlertMode(AlertMode mode);
    void showLinkState();
    void tellOutage(const LinkStatus& status);

    Services s_;
    std::unique_ptr<IPromptPresenter> ownPresenter_;
    IPromptPresenter* presenter_ = nullptr;
    std::unique_ptr<mdiMain> main_;
    std::unique_ptr<AlertBoxes> alertBoxes_;
    std::unique_ptr<Awareness> awareness_;
    std::vector<std::unique_ptr<ConsoleFrame>> frames_;
    std::unique_ptr<DesktopNotifier> notifier_;
    AlertMode alertMode_ = AlertMode::Notify;
    QPointer<QDockWidget> eventsDock_;
    QPointer<frmCOMSelect> dialog_;
    std::unique_ptr<AccessCodeKeeper> accessCode_;
    QTimer keyringWait_;
    // The command line's connection waits for the access code.
    bool connectWhenCodeFound_ = false;
    QTimer linkTimer_;
    bool silent_ = false;
    bool started_ = false;
    bool closing_ = false;
};

} // namespace tessivar::ui
