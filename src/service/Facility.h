#pragma once
// The frames one monitor watches: a FrameMonitor per frame, each with its own engine on its
// own thread, side by side. An engine waits on its link (a silent controller holds a command
// for seconds, an unreachable one a connection attempt), so frames never share a thread: one
// frame that cannot be reached holds none of the others' polling, and the endpoint, on
// threads of its own, none of them.
//
// A reload takes the frames as they are read again and changes only what changed: a frame
// that is gone ends (its close sequence goes out on a live link, its series vanish at once),
// a new one starts, one whose settings changed starts anew, and every other keeps its engine,
// link and series and reads its cards again, as a reload of one frame does.
//
// It speaks for its frames to the service manager (each frame tells its own state as it
// would alone; the facility merges them): READY once every frame is reached or being tried
// again, STATUS with the frames' states in a line, RELOADING and READY around a reload (READY
// once every frame that stays has read its cards), STOPPING at the end. Its keep-alive goes
// out only when every frame's engine has answered the last one, so a hung engine of any
// frame stops them.

#include "common/Clock.h"
#include "common/FileSystem.h"
#include "common/OverlaySettingsStore.h"
#include "common/TimeFormatter.h"
#include "service/FrameMonitor.h"
#include "service/FrameSources.h"
#include "service/LogRecord.h"
#include "service/PublishedState.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessivar::service {

class Facility : public QObject {
    Q_OBJECT
public:
    struct Services {
        IClock& clock;
        ITimeFormatter& formatter;
        // Where each frame's engine remembers the slots that have held a card (a file per
        // link); empty: for this run only.
        std::string memoryFolder;
        // The file system a frame's log files are written through.
        std::function<std::unique_ptr<IFileSystem>(const FrameDefinition&)> files;
        LogSink log;
        // As FrameMonitor's: the wait before connection attempt n; empty: its backoff.
        std::function<std::chrono::milliseconds(int attempt, bool refused)> retryDelay;
        // A notification for the service manager; empty: none is listening.
        std::function<void(const std::string&)> notify;
        // False: the poll timers do not run by themselves (tests step them).
        bool automaticPolling = true;
        // Called a moment after frames have been read, once their copies are gone: a whole
        // frame's records travel to this thread for each inventory, and a facility's frames
        // are read together at the start and at a reload.
        std::function<void()> afterInventories;
    };

    Facility(Services services, PublishedState& published);
    ~Facility() override;

    // Starts watching these frames; returns at once.
    void start(const std::vector<FrameDefinition>& frames);
    // SIGHUP: the frames as read again, or nothing when they could not be read (then every
    // frame stays as it is and reads its cards again).
    void reload(const std::optional<std::vector<FrameDefinition>>& frames);
    // The program ends: every engine ends at once, side by side. False when they did not all
    // end in time (the caller then ends the process).
    bool shutdown(std::chrono::milliseconds within);
    // Every period a keep-alive job goes to every frame's engine; alive is called (on this
    // thread) at the next period when every one of them has answered.
    void keepEnginesAlive(std::chrono::milliseconds period, std::function<void()> alive);

    // The frames watched now, by name.
    std::vector<std::string> frameNames() const;
    // A frame watched now; nothing when none has that name.
    FrameMonitor* frame(const std::string& name) const;
    // Frames that were ended and whose engines have not finished yet.
    std::size_t endingFrames() const { return ending_.size(); }
    // The frames' states in a line, as STATUS tells them.
    std::string status() const;

signals:
    // A reload has been done: frames ended and started, the others' cards read again.
    void reloaded();

private:
    struct Frame {
        FrameDefinition definition;
        std::unique_ptr<OverlaySettingsStore> store;
        std::unique_ptr<IFileSystem> files;
        // The last STATUS it told.
        std::string status;
        bool ready = false;
        bool retired = false;
        // Last, so it goes first: its engine uses the store and files above.
        std::unique_ptr<FrameMonitor> monitor;
    };

    void startFrame(const FrameDefinition& definition);
    void retire(std::size_t index, const std::string& why);
    // A frame's own note for the service manager.
    void note(Frame& frame, const std::string& text);
    void tellStatus();
    void reloadDone(std::uint64_t reload, Frame* frame);
    void sweep();
    void log(LogLevel level, const std::string& text);
    void notify(const std::string& text);

    Services s_;
    PublishedState& published_;
    // Sorted by name.
    std::vector<std::unique_ptr<Frame>> frames_;
    // Ended, their engines still finishing.
    std::vector<std::unique_ptr<Frame>> ending_;
    QTimer sweep_;
    QTimer keepAlive_;
    QTimer afterInventories_;
    std::function<void()> alive_;
    bool keepAlivePosted_ = false;
    bool readyTold_ = false;
    bool stopping_ = false;
    bool starting_ = false;
    std::string toldStatus_;
    // The reload under way: its number, and the frames still reading their cards.
    std::uint64_t reload_ = 0;
    std::set<Frame*> reloading_;
};

} // namespace tessivar::service
