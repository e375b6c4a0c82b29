// The switching record's words and answers: what the history and the simple log say of a
// switch, and how the command's outcome becomes the record's answer.

#include "monitor/SwitchRecord.h"

#include "commands/clsControllerCommands.h"
#include "monitor/FrameCalls.h"
#include "monitor/MonitorPorts.h"
#include "monitor/clsCardInventory.h"
#include "monitor/clsEventRecorder.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivar {
namespace {

using testing::FakeCommandChannel;

// Builds a take of output 12 to input 5 in which only the route it left differs. The answer keeps
// its default, which the expected texts below read as answered.
SwitchRecord take(std::string before) {
    SwitchRecord r;
    r.kind = SwitchKind::Take;
    r.target = "Output 12";
    r.output = 12;
    r.before = std::move(before);
    r.after = "input 5";
    r.window = "Router/Switch Status";
    r.how = "Take All";
    r.user = "jdoe";
    return r;
}

// A reclock record reads "set" rather than "switched" and quotes its refusal. A record with no
// window, how or user leaves those parts out. An empty before and kUnknownRoute both print as
// "unknown".
TEST(SwitchRecord, SaysWhatWasSwitchedFromWhatToWhatWhereByWhomAndTheAnswer) {
    SwitchRecord reclock;
    reclock.kind = SwitchKind::Reclock;
    reclock.target = "Output 17 reclock rate";
    reclock.after = "HD";
    reclock.window = "Output Reclock Rate Selection";
    reclock.answer = SwitchAnswer::Refused;
    reclock.refusal = "comm error";
    SwitchRecord bare;
    bare.kind = SwitchKind::Typed;
    bare.target = "Monitor 2";
    bare.before = "";
    bare.after = "output 40";
    bare.answer = SwitchAnswer::NotSent;
    SwitchRecord silent = take("input 3");
    silent.answer = SwitchAnswer::NotAnswered;
    const std::pair<SwitchRecord, std::string> cases[] = {
        {take("input 3"),
         "Output 12 switched from input 3 to input 5 in Router/Switch Status (Take All) by "
         "jdoe: answered."},
        {take(kUnknownRoute),
         "Output 12 switched from unknown to input 5 in Router/Switch Status (Take All) by "
         "jdoe: answered."},
        {silent, "Output 12 switched from input 3 to input 5 in Router/Switch Status (Take All) "
                 "by jdoe: not answered."},
        {reclock, "Output 17 reclock rate set from unknown to HD in Output Reclock Rate "
                  "Selection: refused (\"comm error\")."},
        {bare, "Monitor 2 switched from unknown to output 40: not sent."},
    };
    for (const auto& [record, text] : cases)
        EXPECT_EQ(switchRecordText(record), text);
    EXPECT_EQ(inputText(5), "input 5");
    EXPECT_EQ(inputText(5, true), "input 5, Sync2");
    EXPECT_EQ(inputText(std::nullopt), "unknown");
    // Both a missing input and input 0 read as "unknown"; the true flag adds ", Sync2".
    EXPECT_EQ(inputText(0), "unknown") << "no route is no input";
}

// The answer is the outcome of the command just sent; a controller that answered with
// something other than taking it refused it.
TEST(SwitchRecord, TheAnswerIsTheLastCommandsOutcome) {
    using Outcome = ICommandChannel::Outcome;
    // Each row gives the channel outcome, the refusal text handed to noteSwitch and the answer
    // expected. Only Answered together with a refusal gives Refused.
    const std::tuple<Outcome, std::optional<std::string>, SwitchAnswer> cases[] = {
        {Outcome::Answered, std::nullopt, SwitchAnswer::Answered},
        {Outcome::Answered, std::string("comm error"), SwitchAnswer::Refused},
        {Outcome::Busy, std::nullopt, SwitchAnswer::NotAnswered},
        {Outcome::Silent, std::nullopt, SwitchAnswer::NotAnswered},
        {Outcome::Cut, std::nullopt, SwitchAnswer::NotAnswered},
        {Outcome::Dropped, std::nullopt, SwitchAnswer::NotAnswered},
        {Outcome::NotSent, std::nullopt, SwitchAnswer::NotSent},
        // Not answered at all: nothing was refused.
        {Outcome::Silent, std::string("comm error"), SwitchAnswer::NotAnswered},
    };
    // Every row gets its own channel, commands, inventory and calls, so no queued outcome or note
    // is left over from the row before.
    for (const auto& [outcome, refusal, answer] : cases) {
        FakeCommandChannel channel;
        clsControllerCommands commands(channel);
        clsCardInventory inventory;
        DirectFrameCalls calls(commands, inventory, channel);
        std::vector<PollEvent> noted;
        calls.noted = [&](const PollEvent& e) { noted.push_back(e); };
        channel.outcomeQueue = {outcome};
        // The work runs through DirectFrameCalls over the fakes; the second callable is left
        // empty.
        callFrame(
            calls,
            [refusal = refusal](FrameAccess& f) {
                f.channel.SendDEBUGCmd("SW 12,5");
                noteSwitch(f, take("input 3"), refusal);
            },
            [] {});
        // Exactly one note per switch, and its text matches the record text built from the answer
        // it now carries.
        ASSERT_EQ(noted.size(), 1U);
        EXPECT_EQ(noted[0].kind, PollEvent::Kind::Switch);
        ASSERT_TRUE(noted[0].switched.has_value());
        EXPECT_EQ(noted[0].switched->answer, answer) << static_cast<int>(outcome);
        EXPECT_EQ(noted[0].text, switchRecordText(*noted[0].switched));
    }
}

// The history keeps a switch under "Switch" with its record, the text in one line.
TEST(SwitchRecord, TheHistoryKeepsItUnderSwitch) {
    testing::FakeClock clock;
    clsEventRecorder recorder(clock);
    PollEvent e;
    e.kind = PollEvent::Kind::Switch;
    e.switched = take("input 3");
    e.text = switchRecordText(*e.switched);
    // The recorder files the event by its kind, keeping the record itself beside the one-line
    // text.
    recorder.pollEvent(e);
    ASSERT_EQ(recorder.size(), 1U);
    const EventEntry& entry = recorder.entries().front();
    EXPECT_EQ(entry.category, EventCategory::Switch);
    EXPECT_EQ(eventCategoryText(entry.category), "Switch");
    EXPECT_EQ(entry.text, e.text);
    EXPECT_EQ(entry.switched, e.switched);
    EXPECT_TRUE(entry.card.empty()) << "an output of the frame is no card";
}

} // namespace
} // namespace tessivar
