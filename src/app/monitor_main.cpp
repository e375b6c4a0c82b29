// tessivar-monitor: one frame watched without a display, for a facility's monitoring stack.
// It connects as the console does, polls at the same tick, and keeps the frame's state, its
// event history and the link's health for whoever asks; it never shows a box.

#include "common/Clock.h"
#include "common/FileSystem.h"
#include "common/OverlaySettingsStore.h"
#include "common/TimeFormatter.h"
#include "link/ComSelect.h"
#include "link/FrameArguments.h"
#include "platform/QtSettingsStore.h"
#include "platform/TerminationSignals.h"
#include "service/Credentials.h"
#include "service/FrameMonitor.h"
#include "service/HttpEndpoint.h"
#include "service/LogRecord.h"
#include "service/MonitorOptions.h"
#include "service/PublishedState.h"
#include "service/ServiceManager.h"
#include "service/WebConfig.h"
#include "sim/FrameSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace tessivar;

[[noreturn]] void fail(const QString& text) {
    std::fprintf(stderr, "tessivar-monitor: %s\n", qPrintable(text));
    std::exit(2);
}

std::string readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// Standard error is the journal's stream (systemd says which in JOURNAL_STREAM): the journal
// stamps the time itself and reads the priority from the record.
bool stderrIsJournal() {
    const QByteArray stream = qgetenv("JOURNAL_STREAM");
    const int colon = stream.indexOf(':');
    if (colon < 0)
        return false;
    struct stat st {};
    if (fstat(2, &st) != 0)
        return false;
    return stream.left(colon).toULongLong() == static_cast<unsigned long long>(st.st_dev) &&
           stream.mid(colon + 1).toULongLong() == static_cast<unsigned long long>(st.st_ino);
}

// A password from standard input, without its echo on a terminal; nothing at its end.
std::optional<std::string> readPassword(const char* prompt) {
    const bool terminal = ::isatty(0) == 1;
    termios saved{};
    if (terminal) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        ::tcgetattr(0, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(0, TCSAFLUSH, &quiet);
    }
    std::string line;
    bool got = false;
    for (int c; (c = std::getchar()) != EOF;) {
        got = true;
        if (c == '\n')
            break;
        line += static_cast<char>(c);
    }
    if (terminal) {
        ::tcsetattr(0, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (!got)
        return std::nullopt;
    return line;
}

// --hash-password: the bcrypt hash basic_auth_users takes, of a password read from standard
// input (asked twice on a terminal).
[[noreturn]] void hashPassword() {
    const auto password = readPassword("Password: ");
    if (!password || password->empty())
        fail(QStringLiteral("no password on standard input"));
    if (::isatty(0) == 1) {
        const auto again = readPassword("Again: ");
        if (!again || *again != *password)
            fail(QStringLiteral("the two passwords differ"));
    }
    const std::string hash = service::bcryptHash(*password);
    if (hash.empty())
        fail(QStringLiteral("the system's crypt cannot make a bcrypt hash"));
    std::printf("%s\n", hash.c_str());
    std::exit(0);
}

// The log files go where the service manager keeps the program's state, or to the per-user
// data folder.
std::string logDirectory(const QString& chosen) {
    QString dir = chosen;
    if (dir.isEmpty())
        dir = qEnvironmentVariable("STATE_DIRECTORY").section(':', 0, 0);
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return dir.toStdString();
}

// Which slots of the frame have held a card is kept where the service manager keeps the
// program's state, or in the per-user data folder.
std::string memoryDirectory() {
    QString dir = qEnvironmentVariable("STATE_DIRECTORY").section(':', 0, 0);
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/frames";
    return QDir().mkpath(dir) ? dir.toStdString() : std::string();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessivar"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tessivar"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSIVAR_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Watches one Quorvel routing switcher frame without a display and keeps its state, "
        "event history and link health for a monitoring system."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption connectTo(
        QStringLiteral("connect"),
        QStringLiteral("The frame's link: serial:N or telnet://HOST[:PORT]; NAME= before it "
                       "names the frame, as --frame does. Without it, the link stored in the "
                       "settings."),
        QStringLiteral("[NAME=]LINK"));
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("Read the settings (link, access code, and the [Monitor] keys Frame, "
                       "Listen, WebConfig, SimpleLog, DetailLog) from this INI file instead of "
                       "the user's. The monitor never writes it."),
        QStringLiteral("FILE"));
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Start a simulated frame in this process and watch it."));
    const QCommandLineOption demoFrame(
        QStringLiteral("demo-frame"),
        QStringLiteral("Frame description for --demo (JSON) instead of the built-in demo frame."),
        QStringLiteral("FILE"));
    const QCommandLineOption frame(
        QStringLiteral("frame"),
        QStringLiteral("The name the frame's series and events carry (label \"frame\"). "
                       "Default: [Monitor] Frame, else the link."),
        QStringLiteral("NAME"));
    const QCommandLineOption logDir(
        QStringLiteral("log-dir"),
        QStringLiteral("Folder for the log files the settings enable. Default: the service's "
                       "state folder, else the per-user data folder."),
        QStringLiteral("DIR"));
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QStringLiteral("Serve /metrics, /events and /healthz on ADDR:PORT ([V6ADDR]:PORT; port 0 "
                       "for any free one). Default: [Monitor] Listen, else %1. Any address "
                       "but loopback opens the endpoint to the network.")
            .arg(QString::fromUtf8(service::kDefaultListen)),
        QStringLiteral("ADDR:PORT"));
    const QCommandLineOption webConfig(
        QStringLiteral("web.config.file"),
        QStringLiteral("TLS and basic auth for the endpoint, in the Prometheus exporters' web "
                       "configuration format (tls_server_config, basic_auth_users). Default: "
                       "[Monitor] WebConfig, else plain HTTP without credentials."),
        QStringLiteral("FILE"));
    const QCommandLineOption hash(
        QStringLiteral("hash-password"),
        QStringLiteral("Read a password from standard input, print its bcrypt hash for "
                       "basic_auth_users and exit."));
    parser.addOptions({connectTo, config, demo, demoFrame, frame, listen, logDir, webConfig, hash});
    parser.process(app);
    if (parser.isSet(hash))
        hashPassword();

    FrameArguments frameArguments;
    for (const QString& link : parser.values(connectTo))
        frameArguments.connect.push_back(link.toStdString());
    // An empty --frame leaves the name to the settings, as it always has.
    if (!parser.value(frame).isEmpty())
        frameArguments.frame = parser.value(frame).toStdString();
    if (parser.isSet(demoFrame))
        frameArguments.demoFrame = parser.value(demoFrame).toStdString();
    frameArguments.demo = parser.isSet(demo);
    const auto frames = chooseFrames(frameArguments, [](const std::string&) { return false; });
    if (!frames.value)
        fail(QString::fromStdString(frames.message));

    // The settings are read, never written: what the engine commits while it connects stays
    // in memory, so neither the administrator's file nor the operator's stored connection
    // changes under them.
    std::unique_ptr<ISettingsStore> stored;
    if (parser.isSet(config)) {
        const QString path = parser.value(config);
        if (!QFileInfo(path).isReadable())
            fail(QStringLiteral("cannot read the configuration file %1").arg(path));
        stored = std::make_unique<QtSettingsStore>(path);
    } else if (parser.isSet(demo)) {
        stored = std::make_unique<MemorySettingsStore>();
    } else {
        stored = std::make_unique<QtSettingsStore>();
    }
    OverlaySettingsStore store(*stored);

    std::optional<ConnectTarget> target;
    std::unique_ptr<sim::FrameSimulator> simulator;
    if (parser.isSet(demo)) {
        const QString path = parser.isSet(demoFrame) ? parser.value(demoFrame)
                                                     : QStringLiteral(":/frames/demo.json");
        const std::string json = readFile(path);
        if (json.empty())
            fail(QStringLiteral("cannot read the frame description %1").arg(path));
        try {
            simulator = std::make_unique<sim::FrameSimulator>(sim::FrameSimulator::fromJson(json));
            sim::SimulatorOptions options;
            options.telnetPort = 0;
            options.controlPort = 0;
            const auto endpoints = simulator->start(options);
            // Fault drills go to the control port ("offline output 3"; "help" lists them).
            std::printf("demo frame: telnet port %u, control port %u\n",
                        static_cast<unsigned>(endpoints.telnetPort),
                        static_cast<unsigned>(endpoints.controlPort));
            std::fflush(stdout);
            target = loopbackTarget(endpoints.telnetPort);
        } catch (const std::exception& e) {
            fail(QStringLiteral("the simulated frame did not start: %1").arg(e.what()));
        }
    }
    if (!frames.value->links.empty())
        target = frames.value->links.front().target;
    const ComSelectFields fields = service::connectFields(store, target);

    std::string frameName =
        frames.value->links.empty() ? frames.value->name : frames.value->links.front().name;
    if (frameName.empty())
        frameName = store.get(service::kMonitorSection, "Frame", "");
    if (frameName.empty())
        frameName = parser.isSet(demo) ? "demo" : service::defaultFrameName(fields);

    std::string listenText = parser.value(listen).toStdString();
    if (listenText.empty())
        listenText = store.get(service::kMonitorSection, "Listen", service::kDefaultListen);
    const auto listenAddress = service::parseListenAddress(listenText);
    if (!listenAddress.value)
        fail(QString::fromStdString(listenAddress.message));

    // Named in the settings, a relative path is read beside the settings file (under
    // systemd: beside the credential the unit hands over).
    QString webConfigPath = parser.value(webConfig);
    if (webConfigPath.isEmpty()) {
        webConfigPath =
            QString::fromStdString(store.get(service::kMonitorSection, "WebConfig", ""));
        if (!webConfigPath.isEmpty() && QFileInfo(webConfigPath).isRelative() &&
            parser.isSet(config))
            webConfigPath = QFileInfo(parser.value(config)).dir().filePath(webConfigPath);
    }
    service::WebConfig web;
    if (!webConfigPath.isEmpty()) {
        auto loaded = service::loadWebConfig(webConfigPath.toStdString());
        if (!loaded.value)
            fail(QString::fromStdString(loaded.message));
        web = std::move(*loaded.value);
    }

    StdFileSystem files(logDirectory(parser.value(logDir)));
    SystemClock clock;
    CLocaleTimeFormatter formatter;
    const bool journal = stderrIsJournal();
    service::LogSink log = [&clock, journal](service::LogLevel level, const std::string& text) {
        const std::string record = service::logRecord(
            level, text, journal ? std::nullopt : std::optional<LocalDateTime>(clock.localNow()));
        std::fputs(record.c_str(), stderr);
    };

    const auto notify = service::serviceManagerNotifier();
    service::PublishedState published;
    service::FrameMonitor monitor(
        service::FrameMonitor::Services{
            engine::FrameEngine::Services{store,
                                          files,
                                          clock,
                                          formatter,
                                          {},
                                          {},
                                          parser.isSet(demo) ? std::string() : memoryDirectory()},
            log,
            {},
            notify},
        frameName, published);

    // Bound before the frame is reached: a port in use is the administrator's to know at
    // once, and a scrape meanwhile says the link is not up yet.
    service::HttpEndpoint endpoint(published, std::move(web));
    if (const auto failed = endpoint.listen(*listenAddress.value))
        fail(QString::fromStdString(*failed));
    const std::string& host = listenAddress.value->host;
    const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    std::printf("listening on %s://%s:%u/metrics\n", endpoint.secure() ? "https" : "http",
                shown.c_str(), static_cast<unsigned>(endpoint.port()));
    std::fflush(stdout);

    // A service manager's stop or Ctrl+C: the endpoint closes every connection at once,
    // whatever its clients do, and the engine ends as the console's does (the close sequence
    // on a live link), the whole within a second. SIGHUP (systemctl reload) reads the frame
    // again.
    TerminationSignals received(nullptr, true);
    QObject::connect(&received, &TerminationSignals::received, &app, [&](int signalNumber) {
        if (signalNumber == SIGHUP) {
            monitor.reload();
            return;
        }
        log(service::LogLevel::Info, "stopping");
        endpoint.stop();
        if (!monitor.shutdown(std::chrono::milliseconds(900))) {
            std::fflush(nullptr);
            std::_Exit(0);
        }
        QCoreApplication::quit();
    });
    // The unit's watchdog is fed from the engine's thread, a sixth of its interval apart: an
    // engine held longer than the rest of the interval has hung.
    if (const auto watchdog = service::serviceManagerWatchdog())
        monitor.keepEngineAlive(
            std::max(std::chrono::duration_cast<std::chrono::milliseconds>(*watchdog / 6),
                     std::chrono::milliseconds(100)),
            [notify] { notify("WATCHDOG=1"); });
    log(service::LogLevel::Info, "watching frame \"" + frameName + "\"");
    monitor.engine().start();
    if (const auto logging = service::loggingChoice(store))
        monitor.engine().setLogging(*logging);
    monitor.start(fields);
    return QCoreApplication::exec();
}
