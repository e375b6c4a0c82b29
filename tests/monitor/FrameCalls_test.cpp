/*
 * Checks DirectFrameCalls, which runs frame work as soon as it is called. callFrame hands the work
 * a FrameAccess over the commands, inventory and channel, then passes the result to done before
 * returning, as the assertions right after each call show. sendToFrame runs work with no done at
 * all. frame.report forwards values to Options.progress. frame.goOn calls the betweenCommands hook
 * and answers false once the stop token in Options is requested.
 */
#include "monitor/FrameCalls.h"

#include "model/clsQuorvelBoard.h"
#include "monitor/MonitorRig.h"

#include <gtest/gtest.h>

#include <any>
#include <stop_token>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using testing::MonitorRig;

struct DirectCalls : MonitorRig {
    // Built from the rig's own commands, inventory and channel, so commands sent through a
    // FrameAccess are recorded by the rig's channel.
    DirectFrameCalls calls{commands, inventory, channel};
};

TEST(FrameCalls, WorkRunsOnTheFrameAndDoneIsHandedItsResult) {
    DirectCalls f;
    f.channel.replies["AC"] = "ACTIVE\r\n>";
    // Three input cards, matching the three valid boards expected below.
    f.start({3, 0, 0, 0, 0});
    std::vector<std::string> order;

    std::string state;
    callFrame(
        f.calls,
        [&](FrameAccess& frame) {
            order.push_back("work");
            return frame.commands.getActiveStatus();
        },
        [&](std::string result) {
            order.push_back("done");
            state = std::move(result);
        });
    EXPECT_EQ(state, "ACTIVE");
    EXPECT_EQ(order, (std::vector<std::string>{"work", "done"}));

    std::vector<bool> valid;
    callFrame(
        f.calls,
        [](FrameAccess& frame) {
            std::vector<bool> out;
            for (std::int16_t n = 1; n <= frame.inventory.inputCount(); ++n)
                out.push_back(frame.inventory.inputCard(n)->isBoardValid());
            return out;
        },
        [&](std::vector<bool> result) { valid = std::move(result); });
    EXPECT_EQ(valid, (std::vector<bool>{true, true, true}));

    bool voidDone = false;
    callFrame(
        f.calls, [](FrameAccess& frame) { frame.channel.SendDEBUGCmd("SS 4"); },
        [&] { voidDone = true; });
    EXPECT_TRUE(voidDone);

    // Work nobody waits for, with a result and without.
    sendToFrame(f.calls, [](FrameAccess& frame) { return frame.channel.SendDEBUGCmd("TK 1"); });
    sendToFrame(f.calls, [](FrameAccess& frame) { frame.channel.SendDEBUGCmd("TK 2"); });
    // The channel records every command in order, including the AC sent by getActiveStatus.
    // Nothing is left pending after the last call.
    EXPECT_EQ(f.channel.commands, (std::vector<std::string>{"AC", "SS 4", "TK 1", "TK 2"}));
    EXPECT_EQ(f.calls.pending(), 0);
}

TEST(FrameCalls, ProgressGoesToTheCallersHandlerInOrder) {
    DirectCalls f;
    std::vector<std::string> shown;
    IFrameCalls::Options options;
    // Reports arrive as std::any; this handler shows ints as numbers and anything else as a
    // string, in the order they were made.
    options.progress = [&](std::any value) {
        shown.push_back(value.type() == typeid(int) ? std::to_string(std::any_cast<int>(value))
                                                    : std::any_cast<std::string>(value));
    };
    int result = 0;
    callFrame(
        f.calls,
        [](FrameAccess& frame) {
            frame.report(1);
            frame.report(std::string("half"));
            frame.report(2);
            return 3;
        },
        [&](int r) { result = r; }, options);
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "half", "2"}));
    EXPECT_EQ(result, 3);

    // Without a handler the reports go nowhere.
    callFrame(
        f.calls, [](FrameAccess& frame) { frame.report(1); }, [] {});
}

// A long run asks goOn between its commands: the hook runs each time, as the poll steps due
// would, and the run ends once the caller has asked it to stop.
TEST(FrameCalls, GoOnRunsTheHookEachTimeAndSaysStopOnceAskedTo) {
    struct Case {
        const char* name;
        bool stoppable;
        // Case: stopping at call 3 lets calls 1 and 2 through, so 2 commands go out on 3 hook
        // calls. With no token, request_stop has no effect and all 5 commands go out.
        int stopAtCall; // the hook's call that asks for the stop; 0 never
        int commands;
        int hookCalls;
    };
    const Case cases[] = {
        {"stopped at the third question", true, 3, 2, 3},
        {"stopped before the first command", true, 1, 0, 1},
        {"never stopped", true, 0, 5, 5},
        {"no way to stop", false, 3, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectCalls f;
        std::stop_source stop;
        int hookCalls = 0;
        f.calls.betweenCommands = [&] {
            if (++hookCalls == c.stopAtCall)
                stop.request_stop();
        };
        IFrameCalls::Options options;
        if (c.stoppable)
            options.stop = stop.get_token();
        int sent = -1;
        callFrame(
            f.calls,
            [](FrameAccess& frame) {
                int n = 0;
                // n < 5 is checked first, so goOn is not called again after the fifth command and
                // a run that is never stopped makes exactly 5 hook calls.
                while (n < 5 && frame.goOn())
                    frame.channel.SendDEBUGCmd("SS " + std::to_string(++n));
                return n;
            },
            [&](int n) { sent = n; }, options);
        EXPECT_EQ(sent, c.commands);
        EXPECT_EQ(static_cast<int>(f.channel.commands.size()), c.commands);
        EXPECT_EQ(hookCalls, c.hookCalls);
    }
}

} // namespace
} // namespace tessivar
