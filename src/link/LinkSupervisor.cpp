/*
 * Wraps a command channel as a connected, lost or closed link. sendCommand refuses at once while
 * the link is lost or closed; otherwise it passes the command on, then count adds it to the
 * statistics and judge decides from its outcome whether the link is lost. Once lost, the caller
 * polls attemptDue and calls attempt, which sends the probe command and either reconnects or
 * schedules a longer wait. setState is the single place that changes state: it clears the silence
 * count and calls the listener only on a real change.
 */
#include "link/LinkSupervisor.h"

#include <algorithm>

namespace tessivar {

const char* linkStateText(LinkState state) {
    switch (state) {
    case LinkState::Opening:
        return "connecting";
    case LinkState::Connected:
        return "connected";
    case LinkState::Lost:
        return "lost";
    case LinkState::Closed:
        return "closed";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

void LinkSupervisor::setState(LinkState state, std::string reason) {
    const bool changed = state != status_.state;
    status_.state = state;
    status_.reason = std::move(reason);
    // The attempt count and the due time are cleared on any state other than Lost, so the next
    // loss starts again from the first wait.
    if (state != LinkState::Lost) {
        status_.failedAttempts = 0;
        status_.nextAttempt = {};
    }
    unanswered_ = 0;
    if (changed && listener_)
        listener_(status_);
}

void LinkSupervisor::opened() {
    setState(LinkState::Connected);
}

void LinkSupervisor::close() {
    setState(LinkState::Closed);
}

void LinkSupervisor::reopen() {
    setState(LinkState::Opening);
}

void LinkSupervisor::scheduleNext() {
    // The index is clamped to the last entry: 0 failures wait 1 s, 3 wait 8 s, and 7 or more wait
    // 30 s.
    const auto at = std::min<std::size_t>(static_cast<std::size_t>(status_.failedAttempts),
                                          kBackoffSeconds.size() - 1);
    status_.nextAttempt = clock_.monotonicNow() + std::chrono::seconds(kBackoffSeconds[at]);
}

bool LinkSupervisor::attemptDue() {
    return state() == LinkState::Lost && clock_.monotonicNow() >= status_.nextAttempt;
}

bool LinkSupervisor::attempt() {
    if (state() != LinkState::Lost)
        return state() == LinkState::Connected;
    float timeout = 0;
    const IClock::Millis began = clock_.monotonicNow();
    // A session the far end closed, or a serial device that went away, is opened again
    // first; a link that cannot be opened is a failed attempt.
    if (inner_.reconnect()) {
        inner_.SendDEBUGCmd(kProbeCommand, timeout);
        outcome_ = inner_.lastOutcome();
        count(outcome_, clock_.monotonicNow() - began);
    } else {
        outcome_ = Outcome::NotSent;
    }
    if (outcome_ == Outcome::Answered || outcome_ == Outcome::Busy) {
        ++stats_.reconnects;
        setState(LinkState::Connected);
        return true;
    }
    // The state stays Lost, so setState would not notify; the listener is told directly of the new
    // failure count and due time.
    ++status_.failedAttempts;
    scheduleNext();
    if (listener_)
        listener_(status_);
    return false;
}

void LinkSupervisor::count(Outcome outcome, IClock::Millis took) {
    // A command that never went out is not counted at all, not even as unanswered.
    if (outcome == Outcome::NotSent)
        return;
    ++stats_.commands;
    if (outcome != Outcome::Answered) {
        ++stats_.unanswered;
        return;
    }
    const double seconds = std::chrono::duration<double>(took).count();
    stats_.seconds += seconds;
    std::size_t bucket = 0;
    // Each bucket holds round trips up to its bound. For example, 0.03 s passes 0.001, 0.005, 0.01
    // and 0.025 and lands in bucket 4; anything above 5 s lands in the extra last bucket, 8.
    while (bucket < LinkStats::kBounds.size() && seconds > LinkStats::kBounds[bucket])
        ++bucket;
    ++stats_.buckets[bucket];
}

void LinkSupervisor::judge(Outcome outcome) {
    outcome_ = outcome;
    // While Opening, failures are left to the connection dialog's own messages and never make the
    // link lost.
    if (state() != LinkState::Connected || (frozen_ && frozen_()))
        return;
    // A controller that is heard at all is there, whatever it said about this command.
    if (outcome == Outcome::Answered || outcome == Outcome::Busy) {
        unanswered_ = 0;
        return;
    }
    // A link that went under the command is lost now: nothing more can come on it. Silence
    // and replies cut short are lost after a second command heard nothing whole.
    if (outcome != Outcome::Dropped && ++unanswered_ < kUnansweredToLose)
        return;
    std::string reason = inner_.lastFailure();
    if (reason.empty())
        reason = kReasonSilent;
    setState(LinkState::Lost, std::move(reason));
    scheduleNext();
}

std::string LinkSupervisor::sendCommand(const std::string& command, float& timeout) {
    if (state() == LinkState::Lost || state() == LinkState::Closed) {
        // The timeout is written back as 5 s, as the inner channel does for a timeout of 0 or
        // less, so callers see the same contract while lost.
        if (!(timeout > 0))
            timeout = 5.0F;
        outcome_ = Outcome::NotSent;
        return {};
    }
    const IClock::Millis began = clock_.monotonicNow();
    std::string reply = inner_.SendDEBUGCmd(command, timeout);
    count(inner_.lastOutcome(), clock_.monotonicNow() - began);
    judge(inner_.lastOutcome());
    return reply;
}

void LinkSupervisor::turnOffVerbose() {
    // While lost or closed, the verbose switch is skipped rather than sent.
    if (isUp())
        inner_.turnOffVerbose();
}

void LinkSupervisor::turnOnVerbose() {
    if (isUp())
        inner_.turnOnVerbose();
}

} // namespace tessivar
