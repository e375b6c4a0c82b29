#include "link/LinkSupervisor.h"

#include "link/frmDebug.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>

namespace tessivar {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::FakeCommandChannel;
using Outcome = ICommandChannel::Outcome;

class Supervisor : public ::testing::Test {
protected:
    Supervisor() {
        link.setListener([this](const LinkStatus& status) { told.push_back(status); });
        inner.defaultReply = "reply\r\n>";
    }

    // Connected, then the controller stops answering: lost after two commands.
    void loseLink() {
        link.opened();
        inner.outcomeQueue = {Outcome::Silent, Outcome::Silent};
        link.SendDEBUGCmd("AL");
        link.SendDEBUGCmd("AL");
        ASSERT_EQ(link.state(), LinkState::Lost);
        inner.commands.clear();
        told.clear();
    }

    FakeCommandChannel inner;
    FakeClock clock;
    LinkSupervisor link{inner, clock};
    std::vector<LinkStatus> told;
};

TEST_F(Supervisor, OnlyUnansweredCommandsInARowLoseTheLink) {
    struct Case {
        const char* name;
        std::vector<Outcome> outcomes;
        std::string failure; // what the channel says of its last command
        bool lost;
        std::string reason;
    };
    const Case cases[] = {
        {"silent twice", {Outcome::Silent, Outcome::Silent}, "", true, kReasonSilent},
        {"no link twice",
         {Outcome::NotSent, Outcome::NotSent},
         "Unable to connect.  Error 1",
         true,
         "Unable to connect.  Error 1"},
        {"silent then no link", {Outcome::Silent, Outcome::NotSent}, "", true, kReasonSilent},
        {"no link then silent",
         {Outcome::NotSent, Outcome::Silent},
         "DEBUG Serial COM Port Error.\rUnable to open DEBUG COM3",
         true,
         "DEBUG Serial COM Port Error.\rUnable to open DEBUG COM3"},
        {"one unanswered", {Outcome::Silent, Outcome::Answered}, "", false, ""},
        {"answered in between",
         {Outcome::Silent, Outcome::Answered, Outcome::NotSent, Outcome::Answered},
         "",
         false,
         ""},
        // Heard paying an earlier command's debt: the controller is there.
        {"busy in between", {Outcome::Silent, Outcome::Busy, Outcome::Silent}, "", false, ""},
        {"two in a row after an answer",
         {Outcome::Silent, Outcome::Answered, Outcome::Silent, Outcome::Silent},
         "",
         true,
         kReasonSilent},
        // Replies cut short of their prompt are no answers either.
        {"cut twice", {Outcome::Cut, Outcome::Cut}, "", true, kReasonSilent},
        {"cut then silent", {Outcome::Cut, Outcome::Silent}, "", true, kReasonSilent},
        {"cut then answered", {Outcome::Cut, Outcome::Answered}, "", false, ""},
        // A link that went under a command is lost at once.
        {"dropped", {Outcome::Dropped}, kReasonSessionClosed, true, kReasonSessionClosed},
        {"dropped after an answer",
         {Outcome::Answered, Outcome::Dropped},
         kReasonDeviceGone,
         true,
         kReasonDeviceGone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCommandChannel channel;
        channel.failure = c.failure;
        channel.outcomeQueue.assign(c.outcomes.begin(), c.outcomes.end());
        LinkSupervisor supervisor(channel, clock);
        std::vector<LinkStatus> heard;
        supervisor.setListener([&](const LinkStatus& s) { heard.push_back(s); });
        supervisor.opened();
        heard.clear();

        for (std::size_t i = 0; i < c.outcomes.size(); ++i) {
            supervisor.SendDEBUGCmd("AL");
            EXPECT_EQ(supervisor.lastOutcome(), c.outcomes[i]);
        }
        EXPECT_EQ(channel.commands.size(), c.outcomes.size());
        EXPECT_EQ(supervisor.state(), c.lost ? LinkState::Lost : LinkState::Connected);
        if (c.lost) {
            ASSERT_EQ(heard.size(), 1U);
            EXPECT_EQ(heard[0].state, LinkState::Lost);
            EXPECT_EQ(heard[0].reason, c.reason);
            // Further failures while lost are no news.
            supervisor.SendDEBUGCmd("AL");
            supervisor.SendDEBUGCmd("AL");
            EXPECT_EQ(heard.size(), 1U);
        } else {
            EXPECT_TRUE(heard.empty());
        }
    }
}

TEST_F(Supervisor, WhileLostNothingGoesOutAndEveryCommandFailsAtOnce) {
    loseLink();
    inner.replies["SS 4"] = "SS 4\r\nOutput: 4 Input: 9\r\n>";
    float timeout = 0;
    EXPECT_EQ(link.SendDEBUGCmd("SS 4", timeout), "");
    EXPECT_EQ(timeout, 5.0F);
    EXPECT_EQ(link.lastOutcome(), Outcome::NotSent);
    float own = 2.5F;
    link.SendDEBUGCmd("SS 4", own);
    EXPECT_EQ(own, 2.5F);
    // The state query is no way past the gate either: only an attempt sends it.
    link.SendDEBUGCmd(kProbeCommand);
    link.turnOffVerbose();
    link.turnOnVerbose();
    EXPECT_TRUE(inner.commands.empty());
    EXPECT_FALSE(link.isUp());
    EXPECT_TRUE(told.empty());
}

TEST_F(Supervisor, AttemptsProbeWithTheStateQueryAtGrowingIntervals) {
    loseLink();
    inner.outcomes[kProbeCommand] = Outcome::Silent;
    const int waits[] = {1, 2, 4, 8, 16, 30, 30};
    for (int i = 0; i < static_cast<int>(std::size(waits)); ++i) {
        SCOPED_TRACE("attempt " + std::to_string(i + 1));
        const auto due = clock.now + std::chrono::seconds(waits[i]);
        EXPECT_EQ(link.status().nextAttempt, due);
        EXPECT_EQ(link.status().failedAttempts, i);
        clock.now = due - 1ms;
        EXPECT_FALSE(link.attemptDue());
        clock.now = due;
        ASSERT_TRUE(link.attemptDue());
        inner.commands.clear();
        EXPECT_FALSE(link.attempt());
        EXPECT_EQ(inner.commands, std::vector<std::string>{kProbeCommand});
        EXPECT_EQ(link.lastOutcome(), Outcome::Silent);
        EXPECT_EQ(link.state(), LinkState::Lost);
        EXPECT_FALSE(link.attemptDue()) << "the next attempt waits its time";
        // Each failure is told with the time of the next, for the operator to see.
        ASSERT_EQ(told.size(), static_cast<std::size_t>(i + 1));
        EXPECT_EQ(told.back().state, LinkState::Lost);
        EXPECT_EQ(told.back().failedAttempts, i + 1);
        EXPECT_EQ(told.back().nextAttempt, link.status().nextAttempt);
    }
}

TEST_F(Supervisor, AnAnsweredAttemptConnectsAgainAndCommandsPass) {
    loseLink();
    clock.advance(1s);
    inner.outcomeQueue = {Outcome::NotSent};
    EXPECT_FALSE(link.attempt());
    clock.advance(2s);
    EXPECT_TRUE(link.attempt());
    EXPECT_EQ(link.state(), LinkState::Connected);
    ASSERT_EQ(told.size(), 2U);
    EXPECT_EQ(told[0].state, LinkState::Lost); // the failed attempt and its next time
    EXPECT_EQ(told[1].state, LinkState::Connected);
    EXPECT_EQ(told[1].reason, "");
    EXPECT_EQ(told[1].failedAttempts, 0);
    EXPECT_FALSE(link.attemptDue());

    inner.commands.clear();
    EXPECT_EQ(link.SendDEBUGCmd("AL"), "reply\r\n>");
    link.turnOffVerbose();
    EXPECT_EQ(inner.commands, (std::vector<std::string>{"AL", "\x14"}));
    // The count starts again: one unanswered command after coming back is not a loss.
    inner.outcomeQueue = {Outcome::Silent};
    link.SendDEBUGCmd("AL");
    EXPECT_EQ(link.state(), LinkState::Connected);
}

// An attempt opens the link again before it asks (a session the far end closed); a link that
// cannot be opened is a failed attempt that sends nothing, and the attempt that gets an
// answer counts as a reconnection.
TEST_F(Supervisor, AnAttemptOpensTheLinkAgainFirstAndCountsTheReconnection) {
    loseLink();
    inner.reconnectWorks = false;
    clock.advance(1s);
    EXPECT_FALSE(link.attempt());
    EXPECT_EQ(inner.reconnects, 1);
    EXPECT_TRUE(inner.commands.empty());
    EXPECT_EQ(link.status().failedAttempts, 1);
    EXPECT_EQ(link.stats().reconnects, 0U);
    inner.reconnectWorks = true;
    clock.advance(2s);
    EXPECT_TRUE(link.attempt());
    EXPECT_EQ(inner.commands, std::vector<std::string>{kProbeCommand});
    EXPECT_EQ(link.stats().reconnects, 1U);
}

TEST_F(Supervisor, WhileOpeningCommandsPassUnjudged) {
    EXPECT_EQ(link.state(), LinkState::Opening);
    inner.outcomeQueue = {Outcome::Silent, Outcome::NotSent, Outcome::Silent};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(link.SendDEBUGCmd("AC"), "reply\r\n>");
    link.turnOnVerbose();
    EXPECT_EQ(inner.commands, (std::vector<std::string>{"AC", "AC", "AC", "\x16"}));
    EXPECT_EQ(link.state(), LinkState::Opening);
    EXPECT_FALSE(link.attempt());
    EXPECT_TRUE(told.empty());

    link.opened();
    ASSERT_EQ(told.size(), 1U);
    EXPECT_EQ(told[0].state, LinkState::Connected);
    // The silences before count for nothing once connected.
    inner.outcomeQueue = {Outcome::Silent};
    link.SendDEBUGCmd("AC");
    EXPECT_EQ(link.state(), LinkState::Connected);
}

TEST_F(Supervisor, ReopeningFromLostStartsAFreshConnection) {
    loseLink();
    clock.advance(1s);
    inner.outcomeQueue = {Outcome::Silent};
    link.attempt();
    link.reopen();
    EXPECT_EQ(link.status(), LinkStatus{});
    EXPECT_FALSE(link.attemptDue());
    inner.commands.clear();
    link.SendDEBUGCmd("AC");
    EXPECT_EQ(inner.commands, std::vector<std::string>{"AC"});
}

TEST_F(Supervisor, ClosingStopsEverythingFromAnyState) {
    for (const bool wasLost : {false, true}) {
        SCOPED_TRACE(wasLost ? "lost" : "connected");
        FakeCommandChannel channel;
        LinkSupervisor supervisor(channel, clock);
        supervisor.opened();
        if (wasLost) {
            channel.outcomeQueue = {Outcome::Silent, Outcome::Silent};
            supervisor.SendDEBUGCmd("AL");
            supervisor.SendDEBUGCmd("AL");
            ASSERT_EQ(supervisor.state(), LinkState::Lost);
        }
        channel.commands.clear();
        supervisor.close();
        EXPECT_EQ(supervisor.state(), LinkState::Closed);
        clock.advance(60s);
        EXPECT_FALSE(supervisor.attemptDue());
        EXPECT_FALSE(supervisor.attempt());
        EXPECT_EQ(supervisor.SendDEBUGCmd("AC"), "");
        EXPECT_EQ(supervisor.lastOutcome(), Outcome::NotSent);
        supervisor.turnOffVerbose();
        supervisor.turnOnVerbose();
        EXPECT_TRUE(channel.commands.empty());
    }
}

TEST_F(Supervisor, FailuresWhileFrozenChangeNothing) {
    link.opened();
    told.clear();
    link.setFrozen([] { return true; });
    inner.outcomes["AL"] = Outcome::Silent;
    for (int i = 0; i < 4; ++i)
        link.SendDEBUGCmd("AL");
    EXPECT_EQ(link.lastOutcome(), Outcome::Silent);
    EXPECT_EQ(link.state(), LinkState::Connected);
    EXPECT_EQ(inner.commands.size(), 4U);
    EXPECT_TRUE(told.empty());
}

} // namespace
} // namespace tessivar

namespace tessivar {
namespace {

// A channel whose commands take a chosen time on a fake clock.
class TimedChannel : public testing::FakeCommandChannel {
public:
    explicit TimedChannel(testing::FakeClock& clock) : clock_(clock) {}
    std::deque<IClock::Millis> takes;

protected:
    std::string sendCommand(const std::string& command, float& timeout) override {
        if (!takes.empty()) {
            clock_.advance(takes.front());
            takes.pop_front();
        }
        return FakeCommandChannel::sendCommand(command, timeout);
    }

private:
    testing::FakeClock& clock_;
};

// What the link carried, as the monitoring of many frames counts it: commands that went out,
// those nothing came back for, round trips of the answered ones by bucket, and comebacks.
TEST(SupervisorStats, CountsWhatWentOutAndHowLongTheAnswersTook) {
    testing::FakeClock clock;
    TimedChannel inner(clock);
    LinkSupervisor link(inner, clock);
    link.opened();
    // Answered in 0, 3, 60 and 7000 ms; one silent; one busy; one that could not go out.
    inner.takes = {0ms, 3ms, 60ms, 7000ms, 5000ms, 5000ms, 0ms};
    inner.outcomeQueue = {Outcome::Answered, Outcome::Answered, Outcome::Answered,
                          Outcome::Answered, Outcome::Silent,   Outcome::Busy,
                          Outcome::NotSent};
    for (int i = 0; i < 7; ++i)
        link.SendDEBUGCmd("AL");
    const LinkStats& s = link.stats();
    EXPECT_EQ(s.commands, 6U);
    EXPECT_EQ(s.unanswered, 2U);
    EXPECT_EQ(s.reconnects, 0U);
    // Bounds 1, 5, 10, 25, 50, 100, 500 ms, 5 s, then past them.
    const std::array<std::uint64_t, 9> buckets{1, 1, 0, 0, 0, 1, 0, 0, 1};
    EXPECT_EQ(s.buckets, buckets);
    EXPECT_DOUBLE_EQ(s.seconds, 0.003 + 0.060 + 7.0);

    // Lost (the command that could not go out was the first of two), refused while lost, and
    // back: the attempt that finds the controller counts as a comeback.
    inner.outcomeQueue = {Outcome::Silent, Outcome::Answered};
    link.SendDEBUGCmd("AL");
    ASSERT_EQ(link.state(), LinkState::Lost);
    link.SendDEBUGCmd("AL");
    clock.advance(1s);
    ASSERT_TRUE(link.attempt());
    EXPECT_EQ(link.stats().reconnects, 1U);
    EXPECT_EQ(link.stats().commands, 8U);
    EXPECT_EQ(link.stats().unanswered, 3U);
}

} // namespace
} // namespace tessivar
