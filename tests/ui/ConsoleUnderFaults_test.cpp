// The console, running as the operator runs it, against the simulated frame while its fault
// drills break the link: late, trickled, split and missing replies, dropped sessions,
// garbage, a storm of cards going offline, a silent controller, log files that cannot be
// written, a serial device that goes away, and the main window closed while the link is busy.
// What went over the link is read back from the simulator's command log.

#include "model/clsQuorvelBoard.h"
#include "ui/RunningConsole.h"
#include "ui/base/ChildWindow.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPalette>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace tessivar {
namespace {

using namespace std::chrono_literals;
using testing::demoFrame;
using testing::RunningConsole;

const QColor kSilver(192, 192, 192);
const std::string kVerboseOn(1, '\x16');

struct PolledCard {
    const char* category;
    const char* treeKey;
    std::int16_t count;
};

// The cards the poll cycle reads, by the name its log lines use ("OUTPUT 3").
std::map<std::string, const clsQuorvelBoard*> polledCards(RunningConsole& run) {
    clsCardInventory& inv = run.console->inventory();
    const std::pair<const char*, std::int16_t> kinds[] = {{"INPUT", inv.inputCount()},
                                                          {"OUTPUT", inv.outputCount()},
                                                          {"MATRIX", inv.matrixCount()},
                                                          {"POWER", 16}};
    std::map<std::string, const clsQuorvelBoard*> cards;
    for (const auto& [category, count] : kinds)
        for (std::int16_t n = 1; n <= count; ++n)
            cards[std::string(category) + " " + std::to_string(n)] = inv.card(category, n);
    return cards;
}

std::set<std::string> validCards(RunningConsole& run) {
    std::set<std::string> valid;
    for (const auto& [name, card] : polledCards(run))
        if (card && card->isBoardValid())
            valid.insert(name);
    return valid;
}

// Every card the console holds as valid holds the controller's reply to its own command
// (after whatever garbage or echo came before it).
void expectOwnReplies(RunningConsole& run) {
    for (const auto& [name, card] : polledCards(run)) {
        if (!card || !card->isBoardValid())
            continue;
        std::string own = run.answer(card->boardCommand());
        const std::string echo = card->boardCommand() + "\r\n";
        if (own.rfind(echo, 0) == 0)
            own.erase(0, echo.size());
        own.pop_back(); // the prompt: a reply without it is still the card's own
        std::string held = card->boardResponse();
        if (!held.empty() && held.back() == '>')
            held.pop_back();
        EXPECT_TRUE(held.size() >= own.size() &&
                    held.compare(held.size() - own.size(), own.size(), own) == 0)
            << name << " holds the reply to another command: " << held;
    }
}

std::vector<std::string> commandsSince(RunningConsole& run, std::size_t from) {
    std::vector<std::string> out;
    const auto log = run.commandLog();
    for (std::size_t i = from; i < log.size(); ++i)
        if (log[i].link != "direct")
            out.push_back(log[i].link + " " + log[i].command);
    return out;
}

// When the controller received each command line since a point in its log (the verbose
// characters left out).
std::vector<double> commandTimesSince(RunningConsole& run, std::size_t from) {
    const auto log = run.commandLog();
    std::vector<double> times;
    for (std::size_t i = from; i < log.size(); ++i)
        if (log[i].link != "direct" && log[i].command.size() > 1)
            times.push_back(log[i].seconds);
    return times;
}

class ConsoleUnderFaults : public ::testing::Test {
protected:
    void SetUp() override {
        // These drills watch the modal boxes that hold the poll cycle, the operator's choice.
        run.console->setAlertMode(AlertMode::Boxes);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.prompt.boxes.empty());
        // The first round skips the input cards the inventory has just read.
        runRound();
        runRound();
        present = validCards(run);
        ASSERT_FALSE(present.empty());
        ASSERT_TRUE(run.prompt.boxes.empty());
    }

    // Ticks through the restart step that ends the current round.
    void runRound() {
        for (int i = 0; i < 200 && run.pollStep() != 8; ++i)
            run.tickRounds(1);
        ASSERT_EQ(run.pollStep(), 8);
        run.tickRounds(1);
        ASSERT_EQ(run.pollStep(), 0);
    }
    // The boxes that are not the one outage notice.
    std::vector<std::string> cardBoxes() {
        std::vector<std::string> out;
        for (const auto& m : run.prompt.messages())
            if (m.rfind("The link to the frame controller is lost", 0) != 0)
                out.push_back(m);
        return out;
    }

    void tickUntilAllPresentAreValid() {
        ASSERT_TRUE(run.tickUntil([&] { return validCards(run) == present; }));
    }

    RunningConsole run{demoFrame()};
    std::set<std::string> present;
};

// Each reply 6 s late, past the 5 s silence timeout. Cards whose own reply was missing may go
// offline; no card ever takes another's reply, and absent cards never come online. The
// controller is heard all along (each late reply arrives while the next command waits), so
// the link itself stays up.
TEST_F(ConsoleUnderFaults, LateRepliesNeverMarkTheWrongCard) {
    ASSERT_EQ(run.drill("delay 6000"), "OK");
    for (int tick = 0; tick < 6; ++tick) {
        run.tickRounds(1);
        expectOwnReplies(run);
        const auto valid = validCards(run);
        for (const auto& name : valid)
            EXPECT_TRUE(present.count(name)) << name << " is absent but came online";
    }
    EXPECT_EQ(run.console->link().state, LinkState::Connected);
    ASSERT_EQ(run.drill("delay 0"), "OK");
    tickUntilAllPresentAreValid();
    run.tickRounds(60);
    EXPECT_EQ(validCards(run), present);
    expectOwnReplies(run);
    for (const auto& box : run.prompt.boxes)
        EXPECT_NE(box.message.find("has gone offline"), std::string::npos) << box.message;
    EXPECT_EQ(run.colour("IC8"), kSilver);
    EXPECT_EQ(run.colour("PC5"), kSilver);
}

// The session closes under a command: the link is lost at once, not after the silence
// timeout, and told once; the next attempt logs in again and counts as a reconnection. No card
// is reported offline, nothing is sent twice, and polling goes on over the new session.
TEST_F(ConsoleUnderFaults, ADroppedSessionLosesTheLinkAtOnceAndTheNextAttemptReopensIt) {
    const std::size_t from = run.commandLog().size();
    ASSERT_EQ(run.drill("drop next"), "OK");
    ASSERT_TRUE(run.tickUntil([&] { return run.commandLog().size() > from; }));
    EXPECT_EQ(run.console->link().state, LinkState::Lost);
    EXPECT_NE(run.console->link().reason.find("closed the Telnet session"), std::string::npos)
        << run.console->link().reason;
    ASSERT_TRUE(run.waitForLink());
    runRound();
    EXPECT_TRUE(cardBoxes().empty()) << cardBoxes().front();
    EXPECT_EQ(run.prompt.boxes.size(), 1U) << "the outage is told once";
    EXPECT_EQ(validCards(run), present);
    const auto sent = commandsSince(run, from);
    ASSERT_GE(sent.size(), 3U);
    // The command the session dropped, then the attempt's state query on a fresh session.
    EXPECT_EQ(sent[0].rfind("telnet:1 ", 0), 0U) << sent[0];
    EXPECT_EQ(sent[1], "telnet:2 AC");
    for (std::size_t i = 1; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].rfind("telnet:2 ", 0), 0U) << sent[i];
    EXPECT_EQ(run.onEngine([](engine::FrameWorker& w) { return w.link().stats().reconnects; }), 1U);
}

// Every output card goes offline at once. The boxes come one at a time: while the operator
// reads one, the engine waits for the answer and nothing goes to the frame, and no card is
// polled twice.
TEST_F(ConsoleUnderFaults, AnOfflineStormRaisesOneBoxAtATimeAndRecovers) {
    const std::int16_t outputs = run.console->inventory().outputCount();
    int open = 0;
    int deepest = 0;
    std::size_t sentDuringBoxes = 0;
    run.prompt.onBox = [&](const testing::PromptRecord&) {
        deepest = std::max(deepest, ++open);
        const std::size_t before = run.commandLog().size();
        QTest::qWait(300); // the operator reads the box; the console runs meanwhile
        sentDuringBoxes += run.commandLog().size() - before;
        --open;
    };
    for (int n = 1; n <= outputs; ++n)
        ASSERT_EQ(run.drill("offline output " + std::to_string(n)), "OK");
    const std::size_t from = run.commandLog().size();
    runRound();
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(sentDuringBoxes, 0U);
    EXPECT_EQ(run.prompt.boxes.size(), static_cast<std::size_t>(outputs));
    const auto sent = commandsSince(run, from);
    for (int n = 1; n <= outputs; ++n)
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "telnet:1 OB " + std::to_string(n)), 1)
            << "output " << n;

    for (int n = 1; n <= outputs; ++n)
        ASSERT_EQ(run.drill("online output " + std::to_string(n)), "OK");
    tickUntilAllPresentAreValid();
    for (int n = 1; n <= outputs; ++n)
        EXPECT_NE(run.colour("OC" + std::to_string(n)), kSilver) << n;
    EXPECT_EQ(run.prompt.boxes.size(), static_cast<std::size_t>(outputs));
}

// A controller that answers nothing: each command returns after the silence timeout; after
// two the link is lost, once, and nothing more goes out but the attempts. No card goes
// offline for it and no event is made of the replies that never came; when the controller
// answers again polling resumes and nothing that did not change is announced again.
TEST_F(ConsoleUnderFaults, SilenceIsALinkFaultNotACardFault) {
    const std::size_t eventsBefore = run.console->events().size();
    const std::size_t from = run.commandLog().size();
    ASSERT_EQ(run.drill("silent on"), "OK");
    run.tickRounds(4);
    const std::vector<double> times = commandTimesSince(run, from);
    ASSERT_EQ(times.size(), 2U);
    EXPECT_GE(times[1] - times[0], 4.9); // the silence timeout, not less
    EXPECT_LT(times[1] - times[0], 9.0); // and not twice it
    EXPECT_EQ(run.console->link().state, LinkState::Lost);
    EXPECT_EQ(validCards(run), present);
    EXPECT_TRUE(cardBoxes().empty()) << cardBoxes().front();
    const auto messages = run.prompt.messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_NE(messages[0].find("the controller has stopped answering"), std::string::npos);
    EXPECT_FALSE(run.console->tree()->linkUp());

    ASSERT_EQ(run.drill("silent off"), "OK");
    ASSERT_TRUE(run.waitForLink());
    runRound();
    runRound();
    EXPECT_EQ(validCards(run), present);
    expectOwnReplies(run);
    EXPECT_EQ(run.prompt.boxes.size(), 1U) << run.prompt.messages().back();
    // The history holds the outage and its end, and nothing made of silence.
    std::vector<std::string> texts;
    for (const auto& e : run.console->events().entries())
        if (e.sequence > eventsBefore)
            texts.push_back(eventCategoryText(e.category) + ": " + e.text);
    ASSERT_EQ(texts.size(), 2U) << texts.back();
    EXPECT_EQ(texts[0].rfind("Link: The link to the frame controller is lost", 0), 0U);
    EXPECT_EQ(texts[1], "Link: The link to the frame controller is back.");
}

// Garbage between replies, echoed commands and replies without their prompt: nothing
// crashes, a card hit by it is simply not valid for that poll, and all recover.
TEST_F(ConsoleUnderFaults, GarbageEchoAndTruncatedRepliesOnlyCostThePollTheyHit) {
    for (const char* fault : {"garbage 300", "echo on", "garbage 64", "noprompt on"}) {
        SCOPED_TRACE(fault);
        ASSERT_EQ(run.drill(fault), "OK");
        run.tickRounds(2);
        expectOwnReplies(run);
    }
    ASSERT_EQ(run.drill("faults clear"), "OK");
    ASSERT_EQ(run.drill("echo off"), "OK");
    tickUntilAllPresentAreValid();
    expectOwnReplies(run);
}

// A reply that trickles in a character at a time is cut at the whole-command limit (made
// short here): no command waits longer.
TEST_F(ConsoleUnderFaults, ATrickleNeverHoldsACommandPastTheCeiling) {
    run.onEngine([](engine::FrameWorker& w) { w.channel().setCommandCeiling(1500ms); });
    const std::size_t from = run.commandLog().size();
    ASSERT_EQ(run.drill("trickle 100"), "OK");
    run.tickRounds(4);
    ASSERT_EQ(run.drill("faults clear"), "OK");
    run.tickRounds(1);
    const std::vector<double> times = commandTimesSince(run, from);
    ASSERT_GE(times.size(), 4U);
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_LT(times[i] - times[i - 1], 3.0);
    expectOwnReplies(run);
}

// The prompt's ">" comes in a later write: no command waits out the silence for it.
TEST_F(ConsoleUnderFaults, APromptSplitAcrossWritesEndsTheCommandAtOnce) {
    ASSERT_EQ(run.drill("splitprompt 300"), "OK");
    const std::size_t from = run.commandLog().size();
    run.tickRounds(10);
    const auto log = run.commandLog();
    for (std::size_t i = from + 1; i < log.size(); ++i)
        EXPECT_LT(log[i].seconds - log[i - 1].seconds, 2.0) << log[i].command;
    EXPECT_EQ(validCards(run), present);
    EXPECT_TRUE(run.prompt.boxes.empty());
}

// The log file cannot be written: the operator is told at each failed line, and the cycle
// goes on polling and colouring the tree.
TEST_F(ConsoleUnderFaults, AnUnwritableLogFileIsReportedAndNothingElseBreaks) {
    clsLogFile& log = *run.console->logFile();
    ASSERT_TRUE(log.setSimpleFileName("events.log"));
    log.SimpleLogEnable(true);
    run.console->logging()->simpleLog(true);
    run.console->logging()->setOutputsToLog("ALL");
    run.files.failing[log.simpleFilePath()] = true;
    run.console->loggingChanged();

    ASSERT_EQ(run.drill("offline output 2"), "OK");
    ASSERT_TRUE(run.tickUntil([&] { return run.colour("OC2") == kSilver; }));
    ASSERT_EQ(run.drill("online output 2"), "OK");
    ASSERT_TRUE(run.tickUntil([&] { return run.colour("OC2") != kSilver; }));
    const auto messages = run.prompt.messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Output card 2 has gone offline"), 1);
    const auto failures = std::count_if(messages.begin(), messages.end(), [&](const auto& m) {
        return m.rfind("Error in Writing to log file: " + log.simpleFilePath(), 0) == 0;
    });
    EXPECT_GE(failures, 2); // the offline and the online entry
    tickUntilAllPresentAreValid();
}

// The commands the controller received since a point, once it has read what was sent.
std::vector<std::string> settledCommandsSince(RunningConsole& run, std::size_t from) {
    std::vector<std::string> sent;
    // The simulator reads on its own thread: what the engine wrote may take a moment.
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(50);
        sent = commandsSince(run, from);
    }
    return sent;
}

// Closing the main window: the verbose-on character is the last thing the controller hears,
// and nothing is polled after it.
TEST_F(ConsoleUnderFaults, ClosingTheMainWindowSendsVerboseOnLast) {
    const std::size_t from = run.commandLog().size();
    run.console->engine().setAutomaticPolling(true);
    QTest::qWait(500); // polling on its own timer
    run.console->main().close();
    const auto sent = settledCommandsSince(run, from);
    ASSERT_GE(sent.size(), 2U);
    EXPECT_EQ(sent.back(), "telnet:1 " + kVerboseOn);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "telnet:1 " + kVerboseOn), 1);
}

// A close that arrives while "&Reinitialize" reads the frame ends it at once: the commands it
// had left are not sent, and verbose-on is still the last thing the controller hears.
TEST_F(ConsoleUnderFaults, ClosingDuringTheInventoryEndsItAndSendsVerboseOnLast) {
    ui::mdiMain& main = run.console->main();
    ASSERT_EQ(run.drill("delay 20"), "OK"); // an inventory long enough to be closed inside
    const std::size_t from = run.commandLog().size();
    main.mnuReinitialize->trigger();
    QTest::qWait(200);
    const auto began = std::chrono::steady_clock::now();
    main.close();
    EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
    const auto sent = settledCommandsSince(run, from);
    ASSERT_GE(sent.size(), 2U);
    EXPECT_EQ(sent.back(), "telnet:1 " + kVerboseOn);
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "telnet:1 FT"), sent.end())
        << "the inventory went on to its end";
}

// The commands from the inventory's first roll call to its "FT", both included; empty when
// either is missing.
std::vector<std::string> inventorySpan(const std::vector<std::string>& sent) {
    const auto first = std::find_if(sent.begin(), sent.end(), [](const std::string& c) {
        return c.rfind("telnet:1 RC ", 0) == 0;
    });
    const auto ft = std::find(first, sent.end(), "telnet:1 FT");
    return ft == sent.end() ? std::vector<std::string>{} : std::vector<std::string>(first, ft + 1);
}

// "&Reinitialize" reads the frame as one request of the engine. Windows that query the frame
// (an output card's inputs, the controller's state, the monitors' routes) ask on their
// timers and as the operator brings them to the front while it runs; their queries wait
// behind it, so the inventory goes out exactly as it does with no window open and the
// windows' queries come after it.
TEST(ConsoleReinitialize, OpenWindowsQueryTheFrameOnlyAfterTheInventory) {
    RunningConsole run(demoFrame());
    ASSERT_TRUE(run.start());
    ui::mdiMain& main = run.console->main();
    const auto reinitialize = [&] {
        const std::size_t from = run.commandLog().size();
        main.mnuReinitialize->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return main.mnuReinitialize->isEnabled(); }, 60000));
        run.sync();
        return commandsSince(run, from);
    };
    const std::vector<std::string> alone = inventorySpan(reinitialize());
    ASSERT_GT(alone.size(), 40U);

    std::vector<ui::ChildWindow*> windows;
    for (const char* node : {"Output 3", "Frame Controller Status", "Output Monitor"}) {
        ASSERT_TRUE(run.console->openNodeByText(node)) << node;
        run.sync();
        QMdiSubWindow* sub = main.area()->activeSubWindow();
        auto* window = sub ? qobject_cast<ui::ChildWindow*>(sub->widget()) : nullptr;
        ASSERT_NE(window, nullptr) << node;
        windows.push_back(window);
    }
    run.console->context().refreshByTimer = true;
    for (ui::ChildWindow* w : windows)
        w->tmrUpdate.start();
    ASSERT_EQ(run.drill("delay 20"), "OK");
    // The operator brings each window to the front in turn while the frame is read.
    std::size_t next = 0;
    QTimer activate;
    QObject::connect(&activate, &QTimer::timeout, [&] {
        main.area()->setActiveSubWindow(windows[next++ % windows.size()]->subWindow());
    });
    activate.start(150);
    const std::vector<std::string> sent = reinitialize();
    activate.stop();
    run.console->context().refreshByTimer = false;
    ASSERT_EQ(run.drill("delay 0"), "OK");

    const std::vector<std::string> span = inventorySpan(sent);
    EXPECT_EQ(span, alone);
    const std::size_t after = static_cast<std::size_t>(
        std::find(sent.begin(), sent.end(), "telnet:1 FT") - sent.begin() + 1);
    EXPECT_GE(next, 3U) << "the inventory was over before every window came to the front";
    EXPECT_GT(sent.size() - std::min(after, sent.size()), 6U)
        << "the windows asked nothing while the inventory ran";
}

// The serial link's device goes away (the simulator closes its pseudo-terminal): the
// operator is told once, why, and ticks return at once instead of waiting on a dead port.
TEST(ConsoleSerialDevice, ADeviceThatGoesAwayIsReportedOnceAndDoesNotHoldTheTicks) {
    RunningConsole run(demoFrame());
    run.console->setAlertMode(AlertMode::Boxes);
    ASSERT_TRUE(run.startSerial());
    run.stopSimulator();
    const auto before = std::chrono::steady_clock::now();
    run.tickRounds(20);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    const auto messages = run.prompt.messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_NE(messages[0].find("DEBUG Serial COM Port Error.\rUnable to open DEBUG COM7"),
              std::string::npos)
        << messages[0];
    EXPECT_EQ(run.console->link().state, LinkState::Lost);
}

} // namespace
} // namespace tessivar
