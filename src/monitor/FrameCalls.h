#pragma once
// How a window reaches the frame. The frame (its link, command set and card records) lives
// on one thread of its own; a window's core asks for work to be done there and is handed the
// result on its own thread, later, in the order it asked. A window that has closed meanwhile
// is handed nothing.
//
// Work runs on the frame's side with FrameAccess and must not touch the caller's state: it
// takes copies of what it needs and returns what the caller should show. Done runs on the
// caller's side and may touch the caller's state, but nothing of the frame's.

#include <any>
#include <functional>
#include <stop_token>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tessivar {

class ICommandChannel;
class clsCardInventory;
class clsControllerCommands;
class clsQuorvelBoard;
struct PollEvent;

// Why nothing can be sent to the frame now.
inline constexpr const char* kLinkLost = "the link is lost";
inline constexpr const char* kNotConnected = "the frame is not connected";
// What a command that changes the frame says when it was refused for that: "the link is
// lost: nothing was sent".
std::string nothingSent(const std::string& why);
// The same said on its own: "The link is lost: nothing was sent."
std::string sentence(const std::string& text);

// Work on the frame's side asks nothing of the operator: a question is asked on the caller's
// side, before the work or with its result, so nothing on the frame's side ever waits for a
// person.
struct FrameAccess {
    clsControllerCommands& commands;
    // The live records; the caller reads its own copies.
    clsCardInventory& inventory;
    // Raw commands (the command line) and the last command's outcome.
    ICommandChannel& channel;
    // Between the commands of a long read: lets the poll steps that are due go, then says
    // whether to go on (false once stop was asked for, the link is gone or the program ends).
    std::function<bool()> goOn;
    // The same between the switches of a take: no poll step goes between them, so they go
    // out back to back, as one salvo.
    std::function<bool()> carryOn;
    // Empty while the link is up; otherwise why no command can go to the frame now ("the
    // link is lost"): a switch or a write is then refused before it is tried, and says so.
    std::function<std::string()> refusal;
    // Sends a value to the call's progress handler on the caller's side.
    std::function<void(std::any)> report;
    // The work changed a record (the frame record's watchdog state, a fan controller's
    // answers): the copies the windows read are brought up to date.
    std::function<void(const clsQuorvelBoard&)> recordChanged;
    // Something the work did that the event history keeps, whether or not its window is
    // still there to tell (outputs a closed window's run had changed).
    std::function<void(const PollEvent&)> note;
};

class IFrameCalls {
public:
    using Work = std::function<std::any(FrameAccess&)>;
    using Done = std::function<void(std::any)>;
    struct Options {
        // Runs on the caller's side for each value the work reports.
        std::function<void(std::any)> progress;
        // Asked between the commands of a long run (FrameAccess::goOn).
        std::stop_token stop;
        // The work changes the frame and nobody waits for its result (sendToFrame): with the
        // link down it is not run, and the console says it was refused instead.
        bool changesFrame = false;
    };

    virtual ~IFrameCalls() = default;
    virtual void post(Work work, Done done, Options options) = 0;
    // Calls of this caller whose result has not been handed over yet.
    virtual int pending() const = 0;
};

// The typed form: work returns R (or nothing), done takes R (or nothing).
template <typename Work, typename Done>
void callFrame(IFrameCalls& calls, Work work, Done done, IFrameCalls::Options options = {}) {
    using R = std::invoke_result_t<Work&, FrameAccess&>;
    if constexpr (std::is_void_v<R>) {
        calls.post(
            [w = std::move(work)](FrameAccess& f) mutable {
                w(f);
                return std::any();
            },
            [d = std::move(done)](std::any) mutable { d(); }, std::move(options));
    } else {
        calls.post([w = std::move(work)](FrameAccess& f) mutable { return std::any(w(f)); },
                   [d = std::move(done)](std::any r) mutable { d(std::any_cast<R>(std::move(r))); },
                   std::move(options));
    }
}

// Work that changes the frame and whose result nobody waits for (a click that only sends).
template <typename Work> void sendToFrame(IFrameCalls& calls, Work work) {
    IFrameCalls::Options options;
    options.changesFrame = true;
    callFrame(
        calls, std::move(work), [](auto&&...) {}, std::move(options));
}

// Runs every call at once on the caller's own thread, against the objects it is given: the
// core's tests, and callers that already live where the frame does.
class DirectFrameCalls : public IFrameCalls {
public:
    DirectFrameCalls(clsControllerCommands& commands, clsCardInventory& inventory,
                     ICommandChannel& channel)
        : commands_(commands), inventory_(inventory), channel_(channel) {}

    void post(Work work, Done done, Options options) override {
        if (options.changesFrame && !refused.empty()) {
            refusedWrites.push_back(sentence(nothingSent(refused)));
            return;
        }
        auto between = [this, &options] {
            if (betweenCommands)
                betweenCommands();
            return !options.stop.stop_requested();
        };
        FrameAccess access{commands_,
                           inventory_,
                           channel_,
                           between,
                           between,
                           [this] { return refused; },
                           [&options](std::any value) {
                               if (options.progress)
                                   options.progress(std::move(value));
                           },
                           [](const clsQuorvelBoard&) {},
                           [this](const PollEvent& event) {
                               if (noted)
                                   noted(event);
                           }};
        std::any result = work(access);
        done(std::move(result));
    }
    int pending() const override { return 0; }

    // Runs at each goOn and carryOn, as poll steps would: tests close windows or press Stop
    // here.
    std::function<void()> betweenCommands;
    // What refusal() says (empty: the link is up).
    std::string refused;
    // Hears what the work notes.
    std::function<void(const PollEvent&)> noted;
    // What was said of writes refused because refused was set.
    std::vector<std::string> refusedWrites;

private:
    clsControllerCommands& commands_;
    clsCardInventory& inventory_;
    ICommandChannel& channel_;
};

} // namespace tessivar
