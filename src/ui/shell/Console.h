#pragma once
// The console: the one main window with its menus, docks and status bar, the connection
// dialog at start-up, and the frames it watches, each a ConsoleFrame with its engine on a
// thread of its own, so a frame whose link is lost never holds the others. An operator who
// watches one frame sees the console as it always was; "File > Add Frame..." (or --connect
// given more than once) adds frames beside it: the tree gets a root per frame, every window's
// title names its frame, the alerts panel and the event history a column for it, and the
// facility overview shows every frame at a glance. The program's main() only reads the
// command line and hands it here.
//
// Nothing here waits on a link. What a frame's engine finds reaches its ConsoleFrame, which
// tells the console what concerns more than the frame: its dialog, the status bar, the tree,
// the overview.

#include "engine/FrameEngine.h"
#include "link/AccessCodeKeeper.h"
#include "link/ComSelect.h"
#include "link/FrameArguments.h"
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
#include "ui/base/WindowContext.h"
#include "ui/shell/ConsoleFrame.h"
#include "ui/shell/frmCOMSelect.h"
#include "ui/shell/frmFrameList.h"
#include "ui/shell/frmTree.h"
#include "views/FacilityOverview.h"

#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <deque>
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
class frmOverview;
class mdiMain;

struct StartOptions {
    // Fill the dialog with these and press OK for the operator.
    std::optional<ConnectTarget> connect;
    // The first frame's label; empty: its address or port.
    std::string label;
    // Frames beside the first, each connected as the first is; one that cannot be reached
    // shows its own dialog.
    std::vector<FrameLink> moreFrames;
    // Connect without showing the dialog at all (the demo); the dialog appears only when
    // that fails.
    bool silentConnect = false;
    bool showSplash = true;
    // Without a frame named here, offer the frames the operator had open last time, when
    // there were several.
    bool offerSavedFrames = true;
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
        // Tests: every frame's poll cycle and windows move only when the test says so.
        bool handDriven = false;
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

    // The frames watched, in the order they were opened; the first.
    ConsoleFrame& frame() { return *frames_.front().frame; }
    std::size_t frameCount() const { return frames_.size(); }
    ConsoleFrame& frame(std::size_t index) { return *frames_.at(index).frame; }
    // The frame with this label; nullptr for none.
    ConsoleFrame* frameNamed(const std::string& label) const;
    // The frame the menus act on: the one whose window is active or whose node the operator
    // chose last.
    ConsoleFrame& currentFrame() { return current_ ? *current_ : frame(); }
    // The console watches several frames (titles name them, the tree has a root each).
    bool severalFrames() const { return frames_.size() > 1; }

    // "File > Add Frame...": the connection dialog for another frame. The frame joins the
    // others once it is connected; giving the dialog up gives the frame up.
    void addFrame();
    // The same without the operator typing: the fields of this link, the dialog shown only
    // when the attempt fails.
    ConsoleFrame& addFrame(const FrameLink& link);
    // Stops watching a frame: its windows close, it hears its close sequence, its nodes
    // leave the tree. The last frame is not closed this way (the main window closes).
    void closeFrame(ConsoleFrame& frame);
    // The history of every frame, each entry with its frame's label.
    clsEventRecorder& history() { return history_; }
    // The facility overview while it is open.
    frmOverview* overview() const;
    // Opens the overview (or brings it to the front).
    void showOverview();
    QAction* mnuAddFrame = nullptr;
    QAction* mnuCloseFrame = nullptr;
    QAction* mnuOverview = nullptr;
    // At the top of the Settings menu while there are several frames: which one it acts on.
    QAction* mnuFrameHeading = nullptr;
    // The start-up offer of the frames of the last run, while it is up.
    frmFrameList* frameListOffer() const { return frameList_; }

    // --- The first frame's (the only one's, for an operator who watches one) ---
    frmTree* tree() { return frame().tree(); }
    engine::FrameEngine& engine() { return frame().engine(); }
    clsCardInventory& inventory() { return frame().inventory(); }
    const LinkStatus& link() const { return frames_.front().frame->link(); }
    int fanControllers() const { return frames_.front().frame->fanControllers(); }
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
    bool reinitializing() const { return frames_.front().frame->reinitializing(); }

    // "&Reinitialize" of the menus' frame: the inventory again; its nodes are rebuilt when
    // the new frame is out.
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

    // Opens the window of the tree node whose text this is, as a click on it would; "LABEL:
    // TEXT" names a frame other than the first. False, with nothing opened, when no node has
    // that text.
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
    // The main window is up with the frames named at start connected and read (or their
    // dialogs open again, for those that could not be reached).
    void started();
    // A frame joined the others or left them.
    void framesChanged();
    // "&Reinitialize" brought a new frame and the tree was rebuilt.
    void inventoryRebuilt();

private:
    // One frame and what the console keeps beside it.
    struct Slot {
        std::unique_ptr<ConsoleFrame> frame;
        // Its connection dialog while it is being connected.
        QPointer<frmCOMSelect> dialog;
        // Connecting without its dialog: the dialog shows only if the attempt fails.
        bool silent = false;
        // Its entries copied into the console's history.
        int subscription = 0;
        // Named at start: started() waits for it.
        bool atStart = false;
        // Its label is the operator's (command line, dialog, last run's list); otherwise it
        // is named by the address or port of each attempt.
        bool named = false;
    };

    // ConsoleFrame::Host
    frmTree& consoleTree() override;
    frmTree* treeWidget() const override { return tree_; }
    std::size_t treePosition(const ConsoleFrame& frame) const override;
    void present(ConsoleFrame& frame, const engine::PromptBox& box,
                 std::function<void(int)> answered) override;
    void frameLinkOpened(ConsoleFrame& frame) override;
    void frameConnected(ConsoleFrame& frame) override;
    void frameLinkChanged(ConsoleFrame& frame, const LinkStatus& before) override;
    void frameRebuilt(ConsoleFrame& frame) override;
    void frameWatchdogChanged(ConsoleFrame& frame) override;
    void frameChanged(ConsoleFrame& frame) override;

    ConsoleFrame& makeFrame(const std::string& scope, const std::string& label);
    void startEngine(ConsoleFrame& frame);
    Slot* slotOf(const ConsoleFrame& frame);
    // A frame's dialog: the usual one for the first frame, "Add Frame" for the others.
    frmCOMSelect* makeDialog(Slot& slot, bool adding);
    void connectSlot(Slot& slot, const ComSelectFields& fields, std::function<void(bool)> done);
    void giveUp(ConsoleFrame& frame);
    void offerSavedFrames(const std::vector<SavedFrame>& saved, const StartOptions& options);
    void openSaved(const std::vector<SavedFrame>& chosen);
    void startClassic(const StartOptions& options);
    void maybeStarted();
    void setCurrent(ConsoleFrame* frame);
    // The number of frames changed: titles, roots, columns, menus, the list kept for the
    // next start.
    void severalChanged();
    void saveFrameList();
    // A frame given up or closed leaves the frames; its slot goes with it.
    void retire(Slot& slot);
    void reapClosedFrames();
    void scheduleOverview();
    void refreshOverview();
    std::vector<FrameGlance> glances() const;
    // The access code is found: the dialog shows it, and a connection the command line asked
    // for goes ahead.
    void awaitAccessCode(bool silent, bool connect);
    void codeFound(const AccessCodeKeeper::Found& found);
    void addAlertMenu();
    void addFrameMenus();
    void applyAlertMode(AlertMode mode);
    void showLinkState();
    void tellOutage(ConsoleFrame& frame, const LinkStatus& status);
    std::string boxTitle(const ConsoleFrame& frame) const;

    Services s_;
    std::unique_ptr<IPromptPresenter> ownPresenter_;
    IPromptPresenter* presenter_ = nullptr;
    std::unique_ptr<mdiMain> main_;
    std::unique_ptr<AlertBoxes> alertBoxes_;
    std::unique_ptr<Awareness> awareness_;
    clsEventRecorder history_;
    // A deque: a frame added keeps every other slot where it was, so a slot's reference held
    // across adding one (the first frame's, while the frames named beside it start) stays
    // good.
    std::deque<Slot> frames_;
    // Frames the console stopped watching, kept until their windows have gone.
    std::vector<std::unique_ptr<ConsoleFrame>> closed_;
    ConsoleFrame* current_ = nullptr;
    std::unique_ptr<DesktopNotifier> notifier_;
    AlertMode alertMode_ = AlertMode::Notify;
    QPointer<QDockWidget> eventsDock_;
    QPointer<frmCOMSelect> dialog_;
    QPointer<frmFrameList> frameList_;
    QPointer<frmTree> tree_;
    QPointer<QMdiSubWindow> overview_;
    QTimer overviewDue_;
    std::unique_ptr<AccessCodeKeeper> accessCode_;
    QTimer keyringWait_;
    // The command line's connection waits for the access code.
    bool connectWhenCodeFound_ = false;
    // The first frame's start asked for a silent connection (the dialog only if it fails).
    bool silent_ = false;
    QTimer linkTimer_;
    bool wasSeveral_ = false;
    bool started_ = false;
    bool closing_ = false;
};

} // namespace tessivar::ui
