// The frame engine never waits for a person: a box is posted and answered later, and only
// what asked it pauses. Takes go out as one salvo, the frame is read again when it may have
// changed, and each log file has one writer. Against the real console and the simulator.
#include "engine/FrameWorker.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/FrameCalls.h"
#include "platform/QtTestApp.h"
#include "support/FaultDrills.h"
#include "ui/RunningConsole.h"
#include "ui/base/QtOperatorPrompt.h"
#include "ui/link/frmCmdScreen.h"
#include "ui/logging/frmLogging.h"
#include "ui/shell/Awareness.h"
#include "ui/switching/frmSwitch.h"
#include "ui/views/frmInputCard.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using testing::demoFrame;
using testing::HeldBoxes;
using testing::RunningConsole;

const QColor kSilver(192, 192, 192);

QMessageBox* shownBox(const QString& text) {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w);
            box && box->isVisible() && box->text() == text)
            return box;
    return nullptr;
}

std::size_t logSize(RunningConsole& run) {
    return run.commandLog().size();
}

std::vector<std::string> commandsFrom(RunningConsole& run, std::size_t from) {
    std::vector<std::string> out;
    const auto log = run.commandLog();
    for (std::size_t i = from; i < log.size(); ++i)
        if (log[i].link != "direct")
            out.push_back(log[i].command);
    return out;
}

ui::frmSwitch* openSwitchPanel(RunningConsole& run) {
    if (!run.console->openNodeByText("Router/Switch Status"))
        return nullptr;
    auto* panel =
        qobject_cast<ui::frmSwitch*>(run.console->main().IsLoaded("frmSwitch", "")->widget());
    run.sync();
    return panel;
}

// Ticks until the next poll step is output card n's.
void tickUpTo(RunningConsole& run, std::int16_t card) {
    ASSERT_TRUE(run.tickUntil([&] {
        return run.onEngine([card](engine::FrameWorker& w) {
            return w.pollCycle().pollStep() == 1 && w.pollCycle().pollIndex() == card;
        });
    }));
}

// The offline box of "boxes" mode, parented as the console parents it, is destroyed without
// being answered (Qt deletes a box with the window it belonged to): it answers with the
// choice that changes nothing, so the poll cycle that waited for it goes on.
TEST(EngineQuestions, ABoxDestroyedUnansweredFreesThePollCycle) {
    ui::Console* owner = nullptr;
    QtPromptPresenter presenter(
        [&owner]() -> QWidget* { return owner ? owner->boxParent() : nullptr; });
    RunningConsole run(demoFrame(), &presenter);
    owner = run.console.get();
    run.console->setAlertMode(AlertMode::Boxes);
    ASSERT_TRUE(run.start());
    tickUpTo(run, 1);
    ASSERT_EQ(run.drill("offline output 1"), "OK");
    run.tick();
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        box = shownBox(QStringLiteral("Output card 1 has gone offline"));
        return box != nullptr;
    }));
    EXPECT_EQ(box->parentWidget(), &run.console->main()) << "the box belongs to the main window";
    // The poll cycle waits for its box; nothing else does.
    const std::size_t paused = logSize(run);
    run.tickRounds(3);
    EXPECT_EQ(logSize(run), paused);
    delete box;
    run.sync();
    run.tickRounds(3);
    EXPECT_GT(logSize(run), paused) << "the poll cycle never got its answer";
}

// While the poll cycle's offline box waits for the operator, a switch the operator asks for in
// a window goes out at once, and the poll cycle stays where it was until the box is closed.
TEST(EngineQuestions, ATakeClickedWhileThePollCyclesBoxWaitsGoesOutAtOnce) {
    HeldBoxes held;
    RunningConsole run(demoFrame(), &held);
    run.console->setAlertMode(AlertMode::Boxes);
    ASSERT_TRUE(run.start());
    tickUpTo(run, 1);
    ASSERT_EQ(run.drill("offline output 1"), "OK");
    run.tick();
    ASSERT_EQ(held.boxes.size(), 1U);
    EXPECT_EQ(held.boxes[0].box.message, "Output card 1 has gone offline");

    ui::frmSwitch* panel = openSwitchPanel(run);
    ASSERT_NE(panel, nullptr);
    SpreadGrid& grid = panel->panel().grdStatus();
    grid.operatorEdit(kColScratch, 5, "9");
    grid.operatorSelect({{kColScratch, 5, kColScratch, 5}}, kColScratch, 5);
    const std::size_t from = logSize(run);
    panel->cmdTakeSelected->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->panel().busy(); }));
    run.sync();
    EXPECT_EQ(commandsFrom(run, from), std::vector<std::string>{"SW 5,9"});
    EXPECT_EQ(held.boxes.size(), 1U) << "the box is still open";

    const std::size_t waiting = logSize(run);
    run.tickRounds(3);
    EXPECT_EQ(logSize(run), waiting) << "the poll cycle went on behind its box";
    held.answerOldest(static_cast<int>(PromptAnswer::Ok));
    run.sync();
    run.tickRounds(2);
    EXPECT_GT(logSize(run), waiting);
}

// A take is one salvo: its switches go out back to back, with no poll step between them, even
// with the poll timer running and a card going offline in the middle of it; the offline box
// comes when the poll cycle gets to the card, after the take.
TEST(EngineQuestions, ATakeGoesOutWholeAndBackToBackWhileACardGoesOffline) {
    HeldBoxes held;
    RunningConsole run(demoFrame(), &held);
    run.console->setAlertMode(AlertMode::Boxes);
    ASSERT_TRUE(run.start());
    ui::frmSwitch* panel = openSwitchPanel(run);
    ASSERT_NE(panel, nullptr);
    constexpr int kRoutes = 40;
    SpreadGrid& grid = panel->panel().grdStatus();
    for (int row = 1; row <= kRoutes; ++row)
        grid.operatorEdit(kColScratch, row, "60");
    ASSERT_EQ(run.drill("delay 10"), "OK");
    const std::size_t from = logSize(run);
    run.console->engine().setAutomaticPolling(true);
    panel->cmdTakeAll->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->prgStatus->value() >= 5; }));
    ASSERT_EQ(run.drill("offline output 1"), "OK");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->panel().busy(); }, 30000));
    run.console->engine().setAutomaticPolling(false);
    ASSERT_EQ(run.drill("delay 0"), "OK");
    run.sync();

    const auto sent = commandsFrom(run, from);
    std::vector<std::size_t> switches;
    for (std::size_t i = 0; i < sent.size(); ++i)
        if (sent[i].rfind("SW ", 0) == 0)
            switches.push_back(i);
    ASSERT_EQ(switches.size(), static_cast<std::size_t>(kRoutes));
    EXPECT_EQ(switches.back() - switches.front() + 1, switches.size())
        << "a poll step went between the switches of one take";
    EXPECT_TRUE(held.boxes.empty() ||
                held.boxes[0].box.message.find("has gone offline") != std::string::npos);
}

// A poll step let in between the commands of a long read never raises its box in the middle
// of the read: the box waits for the read's end, and the poll cycle waits for the box.
TEST(EngineQuestions, APollStepsBoxDuringAWindowsReadWaitsForTheReadsEnd) {
    HeldBoxes held;
    RunningConsole run(demoFrame(), &held);
    run.console->setAlertMode(AlertMode::Boxes);
    ASSERT_TRUE(run.start());
    tickUpTo(run, 1);
    ASSERT_EQ(run.drill("offline output 1"), "OK");
    const auto during = run.onEngine([](engine::FrameWorker& w) {
        std::size_t heldDuring = 0;
        w.run(
            [&w, &heldDuring](FrameAccess& f) {
                f.commands.getStatus(3, false);
                w.tick(); // the poll step that finds output 1 gone
                heldDuring = w.heldBoxes();
                f.commands.getStatus(4, false);
                return std::any();
            },
            {}, {});
        return std::make_pair(heldDuring, w.heldBoxes());
    });
    EXPECT_EQ(during.first, 1U) << "the box was not held during the read";
    EXPECT_EQ(during.second, 0U);
    run.sync();
    ASSERT_EQ(held.boxes.size(), 1U);
    EXPECT_EQ(held.boxes[0].box.message, "Output card 1 has gone offline");
}

// A card inserted while the link was down is found when the frame is read again by itself
// once the link is back, and the operator is told the frame changed.
TEST(FrameTruth, ACardInsertedDuringAnOutageAppearsAfterIt) {
    RunningConsole run(demoFrame());
    ASSERT_TRUE(run.start());
    ASSERT_EQ(run.colour("IC8"), kSilver) << "the demo frame's input 8 is an empty slot";
    // Where the operator had the tree.
    run.console->tree()->item("Output")->setExpanded(true);
    run.console->tree()->tvTree->setCurrentItem(run.console->tree()->item("OC2"));
    ASSERT_EQ(run.drill("drop after 0"), "OK");
    ASSERT_TRUE(run.tickUntil([&] { return run.console->link().state == LinkState::Lost; }));
    ASSERT_EQ(run.drill("present input 8 on"), "OK");
    ASSERT_EQ(run.drill("faults clear"), "OK");
    ASSERT_TRUE(run.waitForLink());
    run.sync();
    EXPECT_NE(run.colour("IC8"), kSilver);
    // The tree built anew opens where the operator had it.
    EXPECT_TRUE(run.console->tree()->item("Output")->isExpanded());
    EXPECT_EQ(run.console->tree()->selectedKey(), "OC2");
    const std::string told =
        "The frame was read again after the link came back: Input 8 answers now.";
    bool inHistory = false;
    for (const EventEntry& e : run.console->events().entries())
        inHistory = inHistory || (e.category == EventCategory::Frame && e.text == told);
    EXPECT_TRUE(inHistory);
    bool alerted = false;
    for (const ListedAlert& a : run.console->awareness().alerts().alerts())
        alerted = alerted || a.text == told;
    EXPECT_TRUE(alerted);
}

// A reply that stops short of the controller's prompt is no status: the card it asked about
// keeps its record as it was, and one such reply does not lose the link.
TEST(FrameTruth, ACutReplyLeavesTheCardAsItWas) {
    RunningConsole run(demoFrame());
    ASSERT_TRUE(run.start());
    tickUpTo(run, 1);
    const clsQuorvelBoard* before = run.console->inventory().outputCard(1);
    ASSERT_TRUE(before && before->isBoardValid());
    const std::size_t events = run.console->events().size();
    ASSERT_EQ(run.drill("trickle 5500"), "OK");
    run.tick();
    ASSERT_EQ(run.drill("trickle 0"), "OK");
    EXPECT_EQ(run.onEngine([](engine::FrameWorker& w) { return w.link().lastOutcome(); }),
              ICommandChannel::Outcome::Cut);
    EXPECT_TRUE(run.console->inventory().outputCard(1)->isBoardValid());
    EXPECT_EQ(run.console->link().state, LinkState::Connected);
    for (std::size_t i = events; i < run.console->events().size(); ++i)
        EXPECT_EQ(run.console->events().entries()[i].text.find("OUTPUT 1"), std::string::npos)
            << run.console->events().entries()[i].text;
}

// The log files have one writer, the engine: the logging window's START block goes through
// it as the poll cycle's entries do.
TEST(LogFiles, OnlyTheEngineWritesThem) {
    RunningConsole run(demoFrame());
    std::mutex mutex;
    std::set<std::string> writers;
    run.files.appended = [&](const std::string& path) {
        if (path.find(".log") == std::string::npos)
            return;
        std::lock_guard lock(mutex);
        writers.insert(QThread::currentThread()->objectName().toStdString());
    };
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.console->openNodeByText("Logging"));
    auto* window =
        qobject_cast<ui::frmLogging*>(run.console->main().IsLoaded("frmLogging", "")->widget());
    ASSERT_NE(window, nullptr);
    QTest::keyClicks(window->txtSimpleFileName, "simple.log");
    window->chkSimpleLog->click();
    run.sync();
    run.tickRounds(60);
    const std::string log = run.files.files[run.files.directory + "/simple.log"];
    EXPECT_NE(log.find("START Logging"), std::string::npos);
    EXPECT_NE(log.find("New Controller state is: "), std::string::npos);
    std::lock_guard lock(mutex);
    EXPECT_EQ(writers, std::set<std::string>{"frame engine"});
}

// The console's history tells the faults the monitor's /events tells, in the same words:
// the engine judges the frame for both.
TEST(FrameJudgement, TheConsoleTellsTheFaultsTheMonitorTells) {
    RunningConsole run(demoFrame());
    ASSERT_TRUE(run.start());
    for (const auto& d : testing::kFaultDrills)
        ASSERT_EQ(run.drill(d.drill), "OK") << d.drill;
    const auto told = [&](const testing::FaultDrill& d) {
        int n = 0;
        for (const EventEntry& e : run.console->events().entries())
            if (e.text == d.event && e.card == d.card && e.category == EventCategory::Fault)
                ++n;
        return n;
    };
    ASSERT_TRUE(run.tickUntil([&] {
        return std::all_of(std::begin(testing::kFaultDrills), std::end(testing::kFaultDrills),
                           [&](const auto& d) { return told(d) > 0; });
    }));
    run.tickRounds(30);
    for (const auto& d : testing::kFaultDrills)
        EXPECT_EQ(told(d), 1) << d.event;
}

// With the link down, a click that only writes (Clear Errors) is refused at once and said so,
// and a typed command goes nothing either: the screen says why. Nothing of it goes out later,
// when the link is back.
TEST(EngineRefusals, WritesWithTheLinkDownAreRefusedAtOnceAndSaySo) {
    RunningConsole run(demoFrame());
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.console->openNodeByText("Input 5"));
    auto* card = qobject_cast<ui::frmInputCard*>(
        run.console->main().IsLoaded("frmInputCard", "Input 5")->widget());
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(run.console->openNodeByText("Command Line"));
    auto* line =
        qobject_cast<ui::frmCmdScreen*>(run.console->main().IsLoaded("frmCmdScreen", "")->widget());
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(run.drill("drop after 0"), "OK");
    ASSERT_TRUE(run.tickUntil([&] { return run.console->link().state == LinkState::Lost; }));
    run.prompt.boxes.clear();
    const std::size_t from = logSize(run);

    card->btnClearErrors->click();
    run.sync();
    EXPECT_EQ(run.prompt.messages(),
              std::vector<std::string>{"The link is lost: nothing was sent."});
    line->txtCommand->setText(QStringLiteral("SW 1,2"));
    QTest::keyClick(line->txtCommand, Qt::Key_Return);
    run.sync();
    EXPECT_TRUE(line->txtResponse->toPlainText().contains(
        QStringLiteral("The link is lost: nothing was sent.")))
        << line->txtResponse->toPlainText().toStdString();

    ASSERT_EQ(run.drill("faults clear"), "OK");
    ASSERT_TRUE(run.waitForLink());
    run.tickRounds(5);
    for (const std::string& c : commandsFrom(run, from)) {
        EXPECT_NE(c.rfind("CL ", 0), 0U) << c;
        EXPECT_NE(c.rfind("SW ", 0), 0U) << c;
    }
}

} // namespace
} // namespace tessivar
