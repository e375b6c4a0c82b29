// tessivar-monitor: frames watched without a display, one or a whole facility's, for a
// monitoring stack. Each frame is connected as the console connects, polled at the same tick,
// and its state, event history and link health kept for whoever asks; it never shows a box.

#include "common/Clock.h"
#include "common/FileSystem.h"
#include "common/TimeFormatter.h"
#include "link/ComSelect.h"
#include "platform/QtSettingsStore.h"
#include "platform/TerminationSignals.h"
#include "service/Credentials.h"
#include "service/Facility.h"
#include "service/FrameSources.h"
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

#include <malloc.h>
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
    // A monitor of a facility runs an engine thread per frame, each allocating a little now
    // and then: an arena each (the allocator's default, up to eight per core) would leave
    // most of every arena's pages half used.
    mallopt(M_ARENA_MAX, 2);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessivar"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tessivar"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSIVAR_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Watches Quorvel routing switcher frames without a display, one or a whole facility's, "
        "and keeps each frame's state, event history and link health for a monitoring "
        "system."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption connectTo(
        QStringLiteral("connect"),
        QStringLiteral("A frame's link: serial:N or telnet://HOST[:PORT]; NAME= before it "
                       "names the frame. Give it once per frame. Without it, the link stored "
                       "in the settings."),
        QStringLiteral("[NAME=]LINK"));
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("A frame's settings (link, access code, and the [Monitor] keys Frame, "
                       "Listen, WebConfig, SimpleLog, DetailLog) from this INI file instead of "
                       "the user's. Give it once per frame; with one --connect, that link "
                       "instead of the file's. The monitor never writes it."),
        QStringLiteral("FILE"));
    const QCommandLineOption configDir(
        QStringLiteral("config-dir"),
        QStringLiteral("Watch one frame per *.conf file of this folder, each named by its "
                       "[Monitor] Frame or its file's name; a reload (SIGHUP) starts the frames "
                       "added to it and ends the ones removed."),
        QStringLiteral("DIR"));
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Start a simulated frame in this process and watch it."));
    const QCommandLineOption demoFrame(
        QStringLiteral("demo-frame"),
        QStringLiteral("Frame description for --demo (JSON) instead of the built-in demo frame."),
        QStringLiteral("FILE"));
    const QCommandLineOption frame(
        QStringLiteral("frame"),
        QStringLiteral("The name the frame's series and events carry (label \"frame\") when "
                       "one frame is watched. Default: [Monitor] Frame, else the link."),
        QStringLiteral("NAME"));
    const QCommandLineOption logDir(
        QStringLiteral("log-dir"),
        QStringLiteral("Folder for the log files the settings enable (with several frames, a "
                       "folder per frame in it). Default: the service's state folder, else the "
                       "per-user data folder."),
        QStringLiteral("DIR"));
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QStringLiteral("Serve /metrics, /events and /healthz for every frame on ADDR:PORT "
                       "([V6ADDR]:PORT; port 0 for any free one). Default: [Monitor] Listen, "
                       "else %1. Any address but loopback opens the endpoint to the network.")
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
    parser.addOptions(
        {connectTo, config, configDir, demo, demoFrame, frame, listen, logDir, webConfig, hash});
    parser.process(app);
    if (parser.isSet(hash))
        hashPassword();
    if (parser.isSet(demoFrame) && !parser.isSet(demo))
        fail(QStringLiteral("--demo-frame needs --demo"));

    service::FrameSources sources;
    for (const QString& link : parser.values(connectTo))
        sources.connect.push_back(link.toStdString());
    for (const QString& file : parser.values(config))
        sources.configFiles.push_back(file.toStdString());
    if (parser.isSet(configDir)) {
        if (parser.values(configDir).size() > 1)
            fail(QStringLiteral("--config-dir names one folder"));
        sources.configDir = parser.value(configDir).toStdString();
    }
    // An empty --frame leaves the name to the settings, as it always has.
    if (!parser.value(frame).isEmpty())
        sources.frame = parser.value(frame).toStdString();
    sources.demo = parser.isSet(demo);
    // The settings are read, never written: what an engine commits while it connects stays
    // in memory, so neither the administrator's files nor the operator's stored connection
    // change under them.
    sources.stored = sources.demo
                         ? std::shared_ptr<ISettingsStore>(std::make_shared<MemorySettingsStore>())
                         : std::make_shared<QtSettingsStore>();

    std::unique_ptr<sim::FrameSimulator> simulator;
    if (sources.demo) {
        if (!sources.connect.empty())
            fail(QStringLiteral("--demo and --connect cannot be combined"));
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
            sources.demoLink = loopbackTarget(endpoints.telnetPort);
        } catch (const std::exception& e) {
            fail(QStringLiteral("the simulated frame did not start: %1").arg(e.what()));
        }
    }

    auto frames = service::readFrames(sources);
    if (!frames.value)
        fail(QString::fromStdString(frames.message));
    if (frames.value->empty())
        fail(QStringLiteral("no frame to watch: the folder %1 holds no *.conf file")
                 .arg(parser.value(configDir)));
    const auto keys = service::endpointKeys(*frames.value);
    if (!keys.value)
        fail(QString::fromStdString(keys.message));

    std::string listenText = parser.value(listen).toStdString();
    if (listenText.empty())
        listenText = keys.value->listen.value_or(service::kDefaultListen);
    const auto listenAddress = service::parseListenAddress(listenText);
    if (!listenAddress.value)
        fail(QString::fromStdString(listenAddress.message));

    // Named in the settings, a relative path is read beside the settings file (under
    // systemd: beside the credential the unit hands over).
    std::string webConfigPath = parser.value(webConfig).toStdString();
    if (webConfigPath.empty())
        webConfigPath = keys.value->webConfig.value_or("");
    service::WebConfig web;
    if (!webConfigPath.empty()) {
        auto loaded = service::loadWebConfig(webConfigPath);
        if (!loaded.value)
            fail(QString::fromStdString(loaded.message));
        web = std::move(*loaded.value);
    }

    SystemClock clock;
    CLocaleTimeFormatter formatter;
    const bool journal = stderrIsJournal();
    service::LogSink log = [&clock, journal](service::LogLevel level, const std::string& text) {
        const std::string record = service::logRecord(
            level, text, journal ? std::nullopt : std::optional<LocalDateTime>(clock.localNow()));
        std::fputs(record.c_str(), stderr);
    };

    // A frame's log files go in the log folder; where frames may be several, in a folder of
    // the frame's own in it, so that two frames' "events.log" are two files.
    const std::string logRoot = logDirectory(parser.value(logDir));
    const bool perFrameLogs = service::watchesSeveral(sources);
    const auto frameFiles = [logRoot, perFrameLogs](const service::FrameDefinition& f) {
        std::string dir = logRoot;
        if (perFrameLogs) {
            dir += "/" + service::folderNameOf(f.name);
            if (service::loggingChoice(*f.settings))
                QDir().mkpath(QString::fromStdString(dir));
        }
        return std::unique_ptr<IFileSystem>(std::make_unique<StdFileSystem>(dir));
    };

    const auto notify = service::serviceManagerNotifier();
    service::PublishedState published;
    service::Facility facility(
        service::Facility::Services{clock,
                                    formatter,
                                    sources.demo ? std::string() : memoryDirectory(),
                                    frameFiles,
                                    log,
                                    {},
                                    notify,
                                    true,
                                    // The copies of the frames read together are gone by now:
                                    // what they took goes back to the system.
                                    [] { malloc_trim(0); }},
        published);

    // Bound before the frames are reached: a port in use is the administrator's to know at
    // once, and a scrape meanwhile says the links are not up yet.
    service::HttpEndpoint endpoint(published, std::move(web));
    if (const auto failed = endpoint.listen(*listenAddress.value))
        fail(QString::fromStdString(*failed));
    const std::string& host = listenAddress.value->host;
    const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    std::printf("listening on %s://%s:%u/metrics\n", endpoint.secure() ? "https" : "http",
                shown.c_str(), static_cast<unsigned>(endpoint.port()));
    std::fflush(stdout);

    // A service manager's stop or Ctrl+C: the endpoint closes every connection at once,
    // whatever its clients do, and every engine ends as the console's does (the close
    // sequence on a live link), side by side, the whole within a second. SIGHUP (systemctl
    // reload) reads the frames again: the ones added start, the ones removed end, the others
    // read their cards again.
    TerminationSignals received(nullptr, true);
    QObject::connect(&received, &TerminationSignals::received, &app, [&](int signalNumber) {
        if (signalNumber == SIGHUP) {
            auto again = service::readFrames(sources);
            if (!again.value) {
                log(service::LogLevel::Error,
                    "reload: " + again.message + "; the frames stay as they are");
                facility.reload(std::nullopt);
                return;
            }
            const auto moved = service::endpointKeys(*again.value);
            if (!moved.value ||
                (parser.value(listen).isEmpty() &&
                 moved.value->listen.value_or(service::kDefaultListen) != listenText))
                log(service::LogLevel::Warning,
                    "reload: the endpoint stays at " + listenText + " until the monitor restarts" +
                        (moved.value ? std::string() : " (" + moved.message + ")"));
            facility.reload(std::move(again.value));
            return;
        }
        log(service::LogLevel::Info, "stopping");
        endpoint.stop();
        if (!facility.shutdown(std::chrono::milliseconds(900))) {
            std::fflush(nullptr);
            std::_Exit(0);
        }
        QCoreApplication::quit();
    });
    // The unit's watchdog is fed once every frame's engine has answered, a sixth of its
    // interval apart: an engine held longer than the rest of the interval has hung.
    if (const auto watchdog = service::serviceManagerWatchdog())
        facility.keepEnginesAlive(
            std::max(std::chrono::duration_cast<std::chrono::milliseconds>(*watchdog / 6),
                     std::chrono::milliseconds(100)),
            [notify] { notify("WATCHDOG=1"); });
    facility.start(*frames.value);
    return QCoreApplication::exec();
}
