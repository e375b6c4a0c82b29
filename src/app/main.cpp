// tessivar: the console program. Without arguments it starts as the operator knows it: splash,
// connection dialog, main window. The command line adds a self-contained demo on a simulated
// frame and a way to connect without typing into the dialog.

#include "common/Clock.h"
#include "common/FileSystem.h"
#include "link/ComSelect.h"
#include "link/FrameArguments.h"
#include "link/serialDevicePath.h"
#include "platform/QtKeychainStore.h"
#include "platform/QtSettingsStore.h"
#include "platform/TerminationSignals.h"
#include "sim/FrameSimulator.h"
#include "ui/base/Pictures.h"
#include "ui/base/QtOperatorPrompt.h"
#include "ui/base/mdiMain.h"
#include "ui/shell/Console.h"
#include "ui/shell/DemoFrame.h"
#include "ui/shell/LatencyProbe.h"
#include "ui/shell/PressJob.h"
#include "ui/shell/QtTimeFormatter.h"
#include "ui/shell/ScreenshotJob.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tessivar;

// The facility overview shows this many frames at once on a 1920 x 1080 screen.
constexpr std::size_t kMostConsoleFrames = 64;

// The log files live in the program's directory; an installed program's directory is not
// the operator's to write, so they go to the per-user data folder then.
std::string logDirectory() {
    const QString programDir = QCoreApplication::applicationDirPath();
    if (QFileInfo(programDir).isWritable())
        return programDir.toStdString();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return data.toStdString();
}

std::string readDemoFrame(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

[[noreturn]] void fail(const QString& text) {
    std::fprintf(stderr, "tessivar: %s\n", qPrintable(text));
    std::exit(2);
}

// --help and --version must work without a display.
bool wantsTextOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h" || a == "--version" || a == "-v" || a == "--help-all")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    std::unique_ptr<QCoreApplication> application;
    if (wantsTextOnly(argc, argv))
        application = std::make_unique<QCoreApplication>(argc, argv);
    else
        application = std::make_unique<QApplication>(argc, argv);
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("Tessivar"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tessivar"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSIVAR_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Monitoring and control console for one Quorvel routing switcher frame."));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption demo(QStringLiteral("demo"),
                            QStringLiteral("Start a simulated frame in this process and connect to "
                                           "it over Telnet, without the connection dialog."));
    QCommandLineOption demoFrame(QStringLiteral("demo-frame"),
                                 QStringLiteral("Frame description for --demo (JSON) instead of "
                                                "the built-in demo frame."),
                                 QStringLiteral("FILE"));
    QCommandLineOption frame(
        QStringLiteral("frame"),
        QStringLiteral("The frame's name, shown in the main window's title. (With --demo, "
                       "--frame FILE is the old spelling of --demo-frame FILE.)"),
        QStringLiteral("NAME"));
    QCommandLineOption connectTo(
        QStringLiteral("connect"),
        QStringLiteral("Fill the connection dialog with LINK and press OK: serial:N or "
                       "telnet://HOST[:PORT]; NAME= before it names the frame, as --frame "
                       "does. Repeat it to watch several frames (up to 64) in one console."),
        QStringLiteral("[NAME=]LINK"));
    QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                  QStringLiteral("Save a picture of the main window and quit."),
                                  QStringLiteral("FILE"));
    screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption open(
        QStringLiteral("open"),
        QStringLiteral("After the frame is read, open the window of the tree node with this "
                       "text (\"Output 3\", \"Frame Controller Status\"), as a click on it "
                       "would, or a Settings window by its caption (\"Matrix Watchdog\"). "
                       "Repeat it to open several, in order."),
        QStringLiteral("TEXT"));
    // Buttons (by object name) to press in the active window once the --open windows are up,
    // each once the frame work of the one before is back: for pictures of windows that open
    // from another window's button, and for runs that drive a window (bench/run). The
    // screenshot's own spelling is kept for the scripts that use it.
    QCommandLineOption press(
        QStringList{QStringLiteral("press"), QStringLiteral("screenshot-press")},
        QStringLiteral("Press this button of the active window."), QStringLiteral("NAME"));
    press.setFlags(QCommandLineOption::HiddenFromHelp);
    // Unattended runs (the soak): boxes are logged to FILE and answered after a moment.
    QCommandLineOption answerBoxes(QStringLiteral("answer-boxes"),
                                   QStringLiteral("Log message boxes to FILE and answer them."),
                                   QStringLiteral("FILE"));
    answerBoxes.setFlags(QCommandLineOption::HiddenFromHelp);
    // bench/run: how late a 5 ms timer on the user-interface thread fires, written to FILE.
    QCommandLineOption probeLatency(QStringLiteral("probe-latency"),
                                    QStringLiteral("Write the user-interface thread's timer "
                                                   "lateness to FILE."),
                                    QStringLiteral("FILE"));
    probeLatency.setFlags(QCommandLineOption::HiddenFromHelp);
    // bench/run: when a fault or an outage reached the operator. Each entry of the event history
    // as it is recorded, stamped with the monotonic clock the simulator's command log uses.
    QCommandLineOption logEvents(QStringLiteral("log-events"),
                                 QStringLiteral("Append each event the history records to FILE "
                                                "with its monotonic time."),
                                 QStringLiteral("FILE"));
    logEvents.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({demo, demoFrame, frame, connectTo, screenshot, open, press, answerBoxes,
                       probeLatency, logEvents});
    parser.process(app);
    QApplication::setWindowIcon(ui::programIcon());

    FrameArguments frameArguments;
    for (const QString& link : parser.values(connectTo))
        frameArguments.connect.push_back(link.toStdString());
    if (parser.isSet(frame))
        frameArguments.frame = parser.value(frame).toStdString();
    if (parser.isSet(demoFrame))
        frameArguments.demoFrame = parser.value(demoFrame).toStdString();
    frameArguments.demo = parser.isSet(demo);
    frameArguments.frameMayBeDescription = true;
    frameArguments.mostFrames = kMostConsoleFrames;
    const auto frames = chooseFrames(frameArguments, [](const std::string& path) {
        return QFileInfo(QString::fromStdString(path)).isFile();
    });
    if (!frames.value)
        fail(QString::fromStdString(frames.message));
    for (const std::string& note : frames.value->notes)
        std::fprintf(stderr, "tessivar: %s\n", note.c_str());
    const std::vector<FrameLink>& links = frames.value->links;
    const std::string frameName = links.empty() ? frames.value->name : links.front().name;

    ui::StartOptions options;
    std::unique_ptr<sim::FrameSimulator> simulator;
    // The demo keeps its settings in memory: its loopback address must not replace the
    // operator's stored connection. It leaves the keyring alone too.
    std::unique_ptr<ISettingsStore> store;
    std::unique_ptr<QtKeychainStore> keyring;
    QString settingsPlace;
    if (parser.isSet(demo)) {
        const QString path = frames.value->demoFrame
                                 ? QString::fromStdString(*frames.value->demoFrame)
                                 : QStringLiteral(":/frames/demo.json");
        const std::string json = readDemoFrame(path);
        if (json.empty())
            fail(QStringLiteral("cannot read the frame description %1").arg(path));
        try {
            simulator = std::make_unique<sim::FrameSimulator>(sim::FrameSimulator::fromJson(json));
            const auto endpoints = ui::startDemoFrame(*simulator);
            // The engineer rehearses faults against the demo through its control port
            // (e.g. "offline output 3"; "help" lists the drills).
            std::printf("demo frame: telnet port %u, control port %u\n",
                        static_cast<unsigned>(endpoints.telnetPort),
                        static_cast<unsigned>(endpoints.controlPort));
            std::fflush(stdout);
            options.connect = loopbackTarget(endpoints.telnetPort);
            options.silentConnect = true;
        } catch (const std::exception& e) {
            fail(QStringLiteral("the simulated frame did not start: %1").arg(e.what()));
        }
        store = std::make_unique<MemorySettingsStore>();
    } else {
        auto stored = std::make_unique<QtSettingsStore>();
        settingsPlace = stored->fileName();
        const QString home = QDir::homePath();
        if (settingsPlace.startsWith(home + '/'))
            settingsPlace = QStringLiteral("~") + settingsPlace.mid(home.size());
        store = std::move(stored);
        keyring = std::make_unique<QtKeychainStore>();
    }
    if (!links.empty()) {
        options.connect = links.front().target;
        options.moreFrames.assign(links.begin() + 1, links.end());
    }
    options.label = frameName;
    // The demo's frame is new at every start: no frames of a last run are offered.
    options.offerSavedFrames = !parser.isSet(demo);
    if (parser.isSet(screenshot))
        options.showSplash = false;

    std::unique_ptr<IOperatorPrompt> promptIn;
    std::unique_ptr<IPromptPresenter> presenter;
    // The engine's boxes belong to the console's lasting window, once there is a console.
    ui::Console* boxOwner = nullptr;
    if (parser.isSet(answerBoxes)) {
        const std::string log = parser.value(answerBoxes).toStdString();
        promptIn = std::make_unique<AnsweringPrompt>(log, std::chrono::milliseconds(1500));
        presenter = std::make_unique<AnsweringPresenter>(log, std::chrono::milliseconds(1500));
    } else {
        promptIn = std::make_unique<QtOperatorPrompt>();
        presenter = std::make_unique<QtPromptPresenter>(
            [&boxOwner]() -> QWidget* { return boxOwner ? boxOwner->boxParent() : nullptr; });
    }
    IOperatorPrompt& prompt = *promptIn;
    StdFileSystem files(logDirectory());
    SystemClock clock;
    ui::QtTimeFormatter formatter;
    ISettingsStore& settings = *store;
    ui::Console::Services services{
        settings,
        prompt,
        files,
        clock,
        formatter,
        [&settings](int comPort) {
            return serialDevicePath(settings, static_cast<std::int16_t>(comPort));
        },
        // Settings are written through at once and every log line is closed after it, so
        // ending here loses nothing.
        [] {
            std::fflush(nullptr);
            std::_Exit(0);
        },
        presenter.get(),
    };
    services.keyring = keyring.get();
    services.settingsPlace = settingsPlace.toStdString();
    // The slots that have held a card are remembered per frame beside the operator's other
    // data; the demo's frame is new at every start and remembers nothing.
    if (!parser.isSet(demo)) {
        const QString memory =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/frames";
        if (QDir().mkpath(memory))
            services.memoryFolder = memory.toStdString();
    }
    std::unique_ptr<ui::LatencyProbe> probe;
    if (parser.isSet(probeLatency))
        probe = std::make_unique<ui::LatencyProbe>(parser.value(probeLatency));
    // Outlives the console, which may still record while it ends.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> eventsOut(nullptr, &std::fclose);
    if (parser.isSet(logEvents)) {
        eventsOut.reset(std::fopen(qPrintable(parser.value(logEvents)), "a"));
        if (!eventsOut)
            fail(QStringLiteral("--log-events: cannot write %1").arg(parser.value(logEvents)));
    }
    ui::Console console(services);
    boxOwner = &console;
    // A named frame says its name in the title: consoles side by side on a desk are told
    // apart at a glance. A console of several frames names each in the tree instead.
    if (!frameName.empty() && links.size() <= 1)
        console.main().setWindowTitle(console.main().windowTitle() + QStringLiteral(" - ") +
                                      QString::fromStdString(frameName));
    if (eventsOut) {
        // "SECONDS CATEGORY|CARD|TEXT", written through at once: the reader waits on it.
        console.history().subscribe([out = eventsOut.get()](const EventEntry& e) {
            const double now =
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                    .count();
            std::fprintf(out, "%.6f %s|%s|%s\n", now, eventCategoryText(e.category).c_str(),
                         e.card.c_str(), oneLine(e.text).c_str());
            std::fflush(out);
        });
    }
    // A service manager's stop or Ctrl+C in the terminal ends the program as closing the main
    // window does: the child windows close, the frame hears verbose-on, then the program ends.
    TerminationSignals terminate;
    QObject::connect(&terminate, &TerminationSignals::received, &console,
                     [&console] { console.main().close(); });
    std::vector<std::string> texts;
    for (const QString& text : parser.values(open))
        texts.push_back(text.toStdString());
    QObject::connect(&console, &ui::Console::started, &console, [&] {
        const std::string unknown = console.openNodes(texts);
        if (!unknown.empty())
            std::fprintf(stderr, "tessivar: --open: %s", unknown.c_str());
        // The windows just opened have been laid out, painted and refreshed once by then.
        if (probe)
            QTimer::singleShot(1000, probe.get(), [&probe] { probe->mark("open"); });
        if (parser.isSet(screenshot)) {
            ui::scheduleScreenshot(console, parser.value(screenshot), parser.values(press));
            return;
        }
        if (!parser.isSet(press))
            return;
        // Each press is told on standard output when its frame work is back, so a script
        // knows when the window has done what it was asked.
        ui::PressSteps steps;
        steps.pressing = [&probe, first = true](const QString&) mutable {
            if (probe && first)
                probe->mark("press");
            first = false;
        };
        steps.pressed = [](const QString& name) {
            std::printf("pressed %s\n", qPrintable(name));
            std::fflush(stdout);
        };
        ui::pressInTurn(console, parser.values(press), std::move(steps));
    });
    console.Main(options);
    // Asked to end while the splash was up: its own loop took the quit.
    if (console.isClosing())
        return 0;
    return QApplication::exec();
}
