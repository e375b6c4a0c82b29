#pragma once
// The link to the controller as a state: connected, lost (trying again after 1, 2, 4 ... 30
// s) or closed. It stands between the command set and the command channel. A controller that
// has answered nothing whole to two commands in a row (silence, or replies cut short of their
// prompt), a link that went under a command (a session the far end closed, a failed write),
// or a link that cannot be opened, is a link fault rather than a fault of the cards those
// commands asked about: the link is then
// lost, and every command fails at once, without a box and without going out, until an
// attempt finds the controller answering again. Nothing is sent again behind the operator's
// back: an attempt sends only the controller state query.

#include "common/Clock.h"
#include "link/CommandChannel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace tessivar {

enum class LinkState {
    Opening,   // the connection dialog is opening it; its own boxes tell what fails
    Connected, // commands go out
    Lost,      // commands fail at once; attempts run at their times
    Closed,    // the program is ending: nothing more goes out
};

// "connecting", "connected", "lost", "closed".
const char* linkStateText(LinkState state);

struct LinkStatus {
    LinkState state = LinkState::Opening;
    // Why the link was lost, in words ("the controller has stopped answering").
    std::string reason;
    // While lost: when the next attempt is due (monotonic) and how many have failed.
    IClock::Millis nextAttempt{};
    int failedAttempts = 0;
    bool operator==(const LinkStatus&) const = default;
};

// What the link has carried since the program started, for the monitoring of many frames:
// counts only grow.
struct LinkStats {
    std::uint64_t commands = 0;   // command lines that went out
    std::uint64_t unanswered = 0; // of those, the ones no whole reply came back for
    std::uint64_t reconnects = 0; // times the link came back after it was lost
    // Round trips of the answered commands: counts per bucket up to each bound in seconds, the
    // last bucket past the last bound; and their sum.
    static constexpr std::array<double, 8> kBounds{0.001, 0.005, 0.01, 0.025, 0.05, 0.1, 0.5, 5.0};
    std::array<std::uint64_t, kBounds.size() + 1> buckets{};
    double seconds = 0;
    bool operator==(const LinkStats&) const = default;
};

inline constexpr const char* kReasonSilent = "the controller has stopped answering";
inline constexpr const char* kProbeCommand = "AC";

class LinkSupervisor : public ICommandChannel {
public:
    // Commands in a row that heard nothing before the link counts as lost.
    static constexpr int kUnansweredToLose = 2;
    // Seconds between attempts: each failure doubles the wait, up to the last.
    static constexpr std::array<int, 6> kBackoffSeconds{1, 2, 4, 8, 16, 30};

    using Listener = std::function<void(const LinkStatus&)>;

    LinkSupervisor(ICommandChannel& inner, IClock& clock) : inner_(inner), clock_(clock) {}

    // Told of every change of state, and of each failed attempt with the time of the next.
    void setListener(Listener listener) { listener_ = std::move(listener); }
    // While this says so, failures change nothing: the program is ending and abandons the
    // commands it waits for, which says nothing about the link.
    void setFrozen(std::function<bool()> frozen) { frozen_ = std::move(frozen); }
    const LinkStatus& status() const { return status_; }
    LinkState state() const { return status_.state; }
    bool isUp() const { return state() == LinkState::Connected || state() == LinkState::Opening; }

    // The link has just been opened (by the connection dialog or an attempt): connected.
    void opened();
    // The program is ending; nothing more goes out.
    void close();
    // The connection dialog starts again on a new link.
    void reopen();

    // Lost only: whether the next attempt's time has come.
    bool attemptDue();
    // Sends the state query once, past the lost state's gate; connected again when it is
    // answered, otherwise the next attempt is put off by the next wait. True when connected.
    bool attempt();

    void turnOffVerbose() override;
    void turnOnVerbose() override;
    Outcome lastOutcome() const override { return outcome_; }
    std::string lastFailure() const override { return inner_.lastFailure(); }
    const LinkStats& stats() const { return stats_; }

protected:
    std::string sendCommand(const std::string& command, float& timeout) override;

private:
    void setState(LinkState state, std::string reason = {});
    void scheduleNext();
    void judge(Outcome outcome);
    void count(Outcome outcome, IClock::Millis took);

    ICommandChannel& inner_;
    IClock& clock_;
    Listener listener_;
    std::function<bool()> frozen_;
    LinkStatus status_;
    Outcome outcome_ = Outcome::NotSent;
    int unanswered_ = 0;
    LinkStats stats_;
};

} // namespace tessivar
