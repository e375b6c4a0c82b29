#pragma once
// The frame engine: one frame's link, command set, card inventory and poll cycle on a thread
// of their own. The user-interface thread never waits on the link: it posts requests here and
// is told what changed (IFrameView), in order, through its own mailbox. One engine serves one
// frame and holds no global, so another could run beside it.
//
// This is the handle the user-interface thread holds; the objects themselves (FrameWorker)
// are made, used and destroyed on the engine's thread.

#include "engine/EnginePrompt.h"
#include "engine/FrameView.h"
#include "engine/Mailbox.h"
#include "link/ComSelect.h"
#include "link/LinkPorts.h"
#include "logging/LoggingChoice.h"
#include "monitor/AlertMode.h"
#include "platform/LinkWake.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessivar {
class IClock;
class IFileSystem;
class ISettingsStore;
class ITimeFormatter;
} // namespace tessivar

namespace tessivar::engine {

class FrameWorker;

class FrameEngine {
public:
    struct Services {
        // Shared with the user-interface thread: the store and the file system are safe to use
        // from both; the clock and the formatter keep no state.
        ISettingsStore& store;
        IFileSystem& files;
        IClock& clock;
        ITimeFormatter& formatter;
        // The ports of a new command channel, made on the engine's thread; the wake ends
        // their waits when the program ends. Empty: the Qt serial port and Telnet client.
        std::function<std::unique_ptr<ISerialPort>(const std::shared_ptr<LinkWake>&)> makeSerial;
        std::function<std::unique_ptr<ITelnetClient>(const std::shared_ptr<LinkWake>&)> makeTelnet;
        // Where the slots that have held a card are remembered, a file per frame; empty:
        // for this run only.
        std::string memoryFolder{};
        // Who is named with each switch the windows send; empty: the operating system's user.
        std::string user{};
    };

    FrameEngine(Services services, IFrameView& view);
    // Ends the engine (shutdown) if that has not happened yet.
    ~FrameEngine();
    FrameEngine(const FrameEngine&) = delete;
    FrameEngine& operator=(const FrameEngine&) = delete;

    // Starts the thread and makes the engine's objects there.
    void start();

    // --- Requests; each runs on the engine's thread after those posted before it ---
    // The connection dialog's OK: its whole sequence. done(connected) on this thread, after
    // the takeover question where one is asked.
    void connect(const ComSelectFields& fields, std::function<void(bool)> done);
    // "&Reinitialize" and the monitor's reload: the inventory again, forgetting slots whose
    // card does not answer now. done on this thread once the new frame is out.
    void reinitialize(std::function<void()> done = {});
    void setAlertMode(AlertMode mode);
    // The logging window's choice, with the header or footer it writes as it switches a file.
    void setLogging(const LoggingChoice& choice, std::optional<LogFileMark> mark = {});
    // The poll timer runs by itself (the default) or only by pollOnce (tests).
    void setAutomaticPolling(bool automatic);
    void pollOnce();
    // done runs on this thread once everything posted before it has been done and what it
    // told has been handed over.
    void whenIdle(std::function<void()> done);

    // Raw access for the callers of this library (EngineFrameCalls, the monitor): work on the
    // engine's thread, and work handed back to this thread.
    void toEngine(std::function<void(FrameWorker&)> work);
    void toView(std::function<void()> work);

    // The program ends: a command waiting on the link is abandoned, a box the engine waits
    // for is answered with the answer that changes nothing, the verbose-on character goes
    // out when the link is live, and the thread ends. False when it did not end in time (the
    // caller then ends the process); the engine is unusable either way.
    bool shutdown(std::chrono::milliseconds within);
    // The same without waiting: the engine ends by itself (a console ending several frames
    // asks them all first, then waits; one closing a frame waits for nothing).
    void requestShutdown();
    bool isRunning() const { return started_ && !finished_; }
    // The engine's thread has ended (or never started), so the handle may go.
    bool hasEnded() const;

private:
    Services services_;
    IFrameView& view_;
    QThread thread_;
    Mailbox* engineBox_ = nullptr; // lives on the engine's thread
    Mailbox viewBox_;
    std::shared_ptr<LinkWake> wake_ = std::make_shared<LinkWake>();
    std::atomic<bool> abandoned_{false};
    // Set on the engine's thread once its objects are gone (shutdown).
    std::atomic<bool> workerGone_{false};
    std::unique_ptr<EnginePrompt> prompt_;
    FrameWorker* worker_ = nullptr; // engine's thread only
    bool started_ = false;
    bool finished_ = false;
};

} // namespace tessivar::engine
