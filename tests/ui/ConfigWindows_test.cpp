#include "model/clsQuorvelBoard.h"
#include "ui/RunningConsole.h"
#include "ui/config/RangeWindow.h"
#include "ui/config/frmConvPort.h"
#include "ui/config/frmConvRange.h"
#include "ui/config/frmConvSummary.h"
#include "ui/config/frmReclock.h"
#include "ui/config/frmRedundant.h"
#include "ui/config/frmRedundantMain.h"
#include "ui/controls/Indicators.h"
#include "ui/controls/SpreadGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tessivar {
namespace {

using testing::demoFrame;
using testing::RunningConsole;

// The demo frame: eight output cards (card 6 carries converters and no output option card),
// four matrix cards, a watchdog card for block 1 and frame type 7.
struct ConfigFixture {
    ConfigFixture() : run(demoFrame()) {
        EXPECT_TRUE(run.start());
        mark();
    }
    ui::mdiMain& main() { return run.console->main(); }
    template <typename W> W* window(const char* kind) {
        QMdiSubWindow* sub = main().IsLoaded(kind, "");
        return sub ? qobject_cast<W*>(sub->widget()) : nullptr;
    }
    // Commands the simulator received since the last mark.
    void mark() { seen = run.commandLog().size(); }
    std::vector<std::string> sentSinceMark(const std::string& prefix = {}) {
        std::vector<std::string> out;
        const auto log = run.commandLog();
        for (std::size_t i = seen; i < log.size(); ++i)
            if (log[i].command.rfind(prefix, 0) == 0)
                out.push_back(log[i].command);
        return out;
    }
    // Asks the frame directly, over the console's own link.
    std::string ask(const std::string& command) {
        return run.onEngine(
            [command](engine::FrameWorker& w) { return w.link().SendDEBUGCmd(command); });
    }
    // Waits until the engine has run what the windows asked and their answers are in.
    void settle() { run.sync(); }
    // Each reply of the frame comes this much later, so a test can act while a run goes on.
    void replyDelay(int ms) { EXPECT_EQ(run.drill("delay " + std::to_string(ms)), "OK"); }
    bool closed(const char* kind) {
        return QTest::qWaitFor([&] { return main().IsLoaded(kind, "") == nullptr; });
    }

    RunningConsole run;
    std::size_t seen = 0;
};

TEST(ReclockWindow, ARangeReachesTheFrameAndReadsBackChanged) {
    ConfigFixture f;
    f.main().mnuReclock->trigger();
    auto* w = f.window<ui::frmReclock>("frmReclock");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Output Reclock Rate Selection");
    for (QRadioButton* option : w->optRate)
        EXPECT_FALSE(option->isChecked());
    w->fraRange->txtStart->setText("0017");
    w->fraRange->txtEnd->setText("20");
    w->optRate[5]->click(); // HD
    f.mark();
    w->btnExecute->click();
    f.settle();
    EXPECT_EQ(f.sentSinceMark(),
              (std::vector<std::string>{"LR 2,1,HD", "LR 2,2,HD", "LR 2,3,HD", "LR 2,4,HD"}));
    EXPECT_EQ(w->fraRange->txtStart->text(), "17");
    EXPECT_EQ(f.run.prompt.messages().back(), "Output reclock rate set for outputs 17 to 20");
    EXPECT_NE(f.ask("LR 2,3").find(" HD"), std::string::npos);
    EXPECT_EQ(f.ask("LR 2,5").find(" HD"), std::string::npos);
    EXPECT_TRUE(w->isVisible()) << "the window stays open";

    f.mark();
    w->fraRange->txtEnd->setText("129"); // 8 output cards: 128 outputs
    w->btnExecute->click();
    f.settle();
    EXPECT_TRUE(f.sentSinceMark("LR").empty());
    EXPECT_EQ(f.run.prompt.messages().back(), "The end value is not a valid output.");
}

TEST(ReclockWindow, ALongRangeShowsProgressAndStopsBetweenOutputs) {
    ConfigFixture f;
    f.main().mnuReclock->trigger();
    auto* w = f.window<ui::frmReclock>("frmReclock");
    ASSERT_NE(w, nullptr);
    w->fraRange->txtStart->setText("1");
    w->fraRange->txtEnd->setText("128");
    w->optRate[7]->click(); // AUTO
    f.replyDelay(100);      // Stop is pressed while the first output waits for its answer
    w->btnExecute->click();
    const bool barShown = w->runBar->isVisible();
    const bool okDisabled = !w->btnExecute->isEnabled();
    w->runBar->btnStop->click();
    f.settle();
    f.replyDelay(0);
    EXPECT_TRUE(barShown);
    EXPECT_TRUE(okDisabled) << "no second run while one is going";
    EXPECT_EQ(f.sentSinceMark("LR"), std::vector<std::string>{"LR 1,1,AUTO"});
    EXPECT_EQ(f.run.prompt.messages().back(), "Output reclock rate set for output 1");
    EXPECT_FALSE(w->runBar->isVisible());
    EXPECT_TRUE(w->btnExecute->isEnabled());
}

// Cancel during a run closes the window: the run stops without a report, and the menu brings
// the same window back, working.
TEST(ReclockWindow, CancelDuringARunStopsItAndTheWindowComesBack) {
    ConfigFixture f;
    f.main().mnuReclock->trigger();
    QPointer<ui::frmReclock> w = f.window<ui::frmReclock>("frmReclock");
    ASSERT_NE(w, nullptr);
    w->fraRange->txtStart->setText("1");
    w->fraRange->txtEnd->setText("100");
    w->optRate[0]->click(); // 143
    const std::size_t boxes = f.run.prompt.boxes.size();
    f.replyDelay(100); // Cancel is pressed while the first output waits for its answer
    w->btnExecute->click();
    w->btnCancel->click();
    f.settle();
    f.replyDelay(0);
    EXPECT_EQ(f.sentSinceMark("LR").size(), 1U);
    EXPECT_EQ(f.run.prompt.boxes.size(), boxes) << "no report for an abandoned run";
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());

    f.main().mnuReclock->trigger();
    EXPECT_EQ(f.window<ui::frmReclock>("frmReclock"), w.data());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isClosing());
    f.mark();
    w->fraRange->txtStart->setText("5");
    w->fraRange->txtEnd->setText("6");
    w->btnExecute->click();
    f.settle();
    EXPECT_EQ(f.sentSinceMark("LR"), (std::vector<std::string>{"LR 1,5,143", "LR 1,6,143"}));
}

// OK without a rate sends nothing and says why; a command the controller refuses (an output
// card that does not answer) is reported as not set, naming the output.
TEST(ReclockWindow, NoRateSendsNothingAndARefusedCommandIsReportedAsNotSet) {
    ConfigFixture f;
    f.main().mnuReclock->trigger();
    auto* w = f.window<ui::frmReclock>("frmReclock");
    ASSERT_NE(w, nullptr);
    w->fraRange->txtStart->setText("16");
    w->fraRange->txtEnd->setText("18");
    w->btnExecute->click();
    f.settle();
    EXPECT_TRUE(f.sentSinceMark("LR").empty());
    EXPECT_EQ(f.run.prompt.messages().back(), kReclockNoRate);

    ASSERT_EQ(f.run.drill("offline output 2"), "OK");
    w->optRate[5]->click(); // HD
    w->btnExecute->click();
    f.settle();
    EXPECT_EQ(f.sentSinceMark("LR"), (std::vector<std::string>{"LR 1,16,HD", "LR 2,1,HD"}));
    EXPECT_EQ(f.run.prompt.messages().back(),
              "Output reclock rate set for output 16\nOutput reclock rate not set for outputs 17 "
              "to 18: the frame controller answered \"comm error\" to the command for output 17.");
}

// The bar follows the run as it goes; the report names the outputs that were actually set.
TEST(ReclockWindow, TheBarFollowsTheRunAndTheReportNamesWhatWasSet) {
    ConfigFixture f;
    f.main().mnuReclock->trigger();
    auto* w = f.window<ui::frmReclock>("frmReclock");
    ASSERT_NE(w, nullptr);
    w->fraRange->txtStart->setText("1");
    w->fraRange->txtEnd->setText("128");
    w->optRate[2]->click(); // 270
    f.replyDelay(30);
    w->btnExecute->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->runBar->lblCount->text() == "Output 3 of 128"; }));
    EXPECT_EQ(w->runBar->progress->value(), 2);
    EXPECT_EQ(w->runBar->progress->maximum(), 128);
    w->runBar->btnStop->click();
    f.settle();
    f.replyDelay(0);
    const auto sent = f.sentSinceMark("LR");
    ASSERT_GE(sent.size(), 3U);
    ASSERT_LT(sent.size(), 128U) << "stopped";
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i], "LR 1," + std::to_string(i + 1) + ",270");
    EXPECT_EQ(f.run.prompt.messages().back(),
              "Output reclock rate set for outputs 1 to " + std::to_string(sent.size()));
}

// The controller stops answering in the middle of a run: nothing more goes out, and one box
// says which outputs were set and which were not.
TEST(ReclockWindow, ARunStopsAtTheFirstUnansweredOutput) {
    ConfigFixture f;
    f.main().mnuReclock->trigger();
    auto* w = f.window<ui::frmReclock>("frmReclock");
    ASSERT_NE(w, nullptr);
    w->fraRange->txtStart->setText("1");
    w->fraRange->txtEnd->setText("3");
    w->optRate[5]->click(); // HD
    f.replyDelay(300);      // the first answer is on its way when the controller falls silent
    const std::size_t boxes = f.run.prompt.boxes.size();
    w->btnExecute->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.sentSinceMark("LR").size() == 1; }));
    ASSERT_EQ(f.run.drill("silent on"), "OK");
    f.settle();
    ASSERT_EQ(f.run.drill("silent off"), "OK");
    f.replyDelay(0);
    EXPECT_EQ(f.sentSinceMark("LR"), (std::vector<std::string>{"LR 1,1,HD", "LR 1,2,HD"}));
    ASSERT_EQ(f.run.prompt.boxes.size(), boxes + 1);
    EXPECT_EQ(f.run.prompt.messages().back(),
              "Output reclock rate set for output 1\nOutput reclock rate not set for outputs 2 "
              "to 3: the frame controller did not answer the command for output 2.");
    EXPECT_FALSE(w->runBar->isVisible());
    EXPECT_TRUE(w->btnExecute->isEnabled());
}

TEST(ConverterWindows, ARangeReachesTheFrameAndReadsBackChanged) {
    ConfigFixture f;
    f.main().mnuConverter->trigger();
    auto* w = f.window<ui::frmConvRange>("frmConvRange");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->frames.opt4to3->isChecked());
    EXPECT_FALSE(w->frames.chkGrat->isChecked() || w->frames.chkCrop->isChecked() ||
                 w->frames.chkFocus->isChecked());
    w->fraRange->txtStart->setText("99");
    w->fraRange->txtEnd->setText("100");
    w->frames.opt16to9->click();
    w->frames.chkCrop->click();
    w->btnExecute->click();
    f.settle();
    EXPECT_EQ(f.sentSinceMark("AS"),
              (std::vector<std::string>{"AS 99,S-,C+,4-,F-", "AS 100,S-,C+,4-,F-"}));
    EXPECT_EQ(f.run.prompt.messages().back(), "HD to SD channels set for outputs 99 to 100");
    EXPECT_NE(f.ask("AS 100").find("100,S-,C+,4-,F-"), std::string::npos);
}

struct SummaryFixture : ConfigFixture {
    // As the operator opens it: the output card window's "Converter Options".
    ui::frmConvSummary* openSummaryFrom(const std::string& node) {
        EXPECT_TRUE(run.console->openNodeByText(node));
        QMdiSubWindow* card = main().IsLoaded("frmOutputCard", node);
        auto* button =
            card ? card->widget()->findChild<QPushButton*>("btnConverterOptions") : nullptr;
        EXPECT_NE(button, nullptr) << node;
        if (!button)
            return nullptr;
        EXPECT_TRUE(button->isVisible()) << node;
        button->click();
        settle();
        return window<ui::frmConvSummary>("frmConvSummary");
    }
    ui::frmConvSummary* openSummary(std::int16_t card) {
        run.console->selectedCardNumber() = card;
        main().openSingle("frmConvSummary", QStringLiteral("HD to SD Converter Summary"));
        settle();
        return window<ui::frmConvSummary>("frmConvSummary");
    }
    int portWindows() {
        int n = 0;
        for (QMdiSubWindow* sub : main().area()->subWindowList())
            n += sub->widget() && sub->widget()->objectName() == "frmConvPort" ? 1 : 0;
        return n;
    }
};

TEST(ConverterWindows, TheSummaryKeepsItsCardAndOpensOnePortWindowPerOutput) {
    SummaryFixture f;
    ui::frmConvSummary* w = f.openSummaryFrom("Output 6");
    ASSERT_NE(w, nullptr);
    SpreadGrid& grid = w->form().grid();
    const std::vector<std::vector<std::string>> rows = {
        {"81", "ON", "OFF", "ON", "16:9"},
        {"82", "OFF", "ON", "OFF", "4:3"},
        {"83", "OFF", "OFF", "OFF", "4:3"},
    };
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int col = 1; col <= 5; ++col)
            EXPECT_EQ(grid.text(col, static_cast<int>(r) + 1), rows[r][col - 1]);
    EXPECT_EQ(grid.text(1, 16), "96");
    EXPECT_TRUE(grid.shown());
    const auto queries = f.sentSinceMark("AS");
    ASSERT_GE(queries.size(), 32U) << "filled on load and on the first activation";
    EXPECT_EQ(queries[queries.size() - 32], "AS 81");
    EXPECT_EQ(queries.back(), "AS 96");

    // Another window picks output card 3 meanwhile; back in front, the summary stays with
    // card 6 and so do the ports its rows open.
    ASSERT_TRUE(f.run.console->openNodeByText("Output 3"));
    EXPECT_EQ(f.run.console->selectedCardNumber(), 3);
    f.settle();
    f.mark();
    ui::mdiMain::bringToFront(w->subWindow());
    f.settle();
    const auto again = f.sentSinceMark("AS");
    EXPECT_EQ(again.size(), 16U);
    EXPECT_EQ(again.front(), "AS 81");
    EXPECT_EQ(grid.text(1, 1), "81");

    grid.operatorActivateRow(2);
    auto* port = f.window<ui::frmConvPort>("frmConvPort");
    ASSERT_NE(port, nullptr);
    EXPECT_FALSE(port->btnOK->isEnabled()) << "OK waits until the options are read";
    f.settle();
    EXPECT_TRUE(port->btnOK->isEnabled());
    EXPECT_EQ(port->windowTitle(), "Output Port 82");
    EXPECT_EQ(w->form().getPortNumber(), 82);
    EXPECT_FALSE(port->frames.chkGrat->isChecked());
    EXPECT_TRUE(port->frames.chkCrop->isChecked());
    EXPECT_TRUE(port->frames.opt4to3->isChecked());
    EXPECT_EQ(f.portWindows(), 1);

    ui::mdiMain::bringToFront(w->subWindow());
    grid.operatorActivateRow(2);
    EXPECT_EQ(f.portWindows(), 1) << "the open one comes to the front";
    EXPECT_EQ(f.main().area()->activeSubWindow(), port->subWindow());

    port->frames.chkGrat->click();
    port->frames.opt16to9->click();
    f.settle();
    f.mark();
    port->btnOK->click();
    f.settle();
    // The summary, in front again once the port window has gone, reads its outputs anew.
    const auto sent = f.sentSinceMark();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "AS 82,S+,C+,4-,F-");
    for (std::size_t i = 1; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].find(','), std::string::npos) << sent[i] << ": only queries follow";
    EXPECT_NE(f.ask("AS 82").find("82,S+,C+,4-,F-"), std::string::npos);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.portWindows() == 0; }));
}

// Each output card has a summary of its own, titled with its card: opened for a second card,
// the summary shows that card's outputs, and the first card's stays as it was.
TEST(ConverterWindows, EachCardOpensItsOwnSummary) {
    SummaryFixture f;
    ui::frmConvSummary* six = f.openSummaryFrom("Output 6");
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(six->windowTitle(), "HD to SD Converter Summary - Output Card 6");
    EXPECT_EQ(six->form().grid().text(1, 1), "81");

    ASSERT_TRUE(f.run.console->openNodeByText("Output 7"));
    QMdiSubWindow* cardSeven = f.main().IsLoaded("frmOutputCard", "Output 7");
    ASSERT_NE(cardSeven, nullptr);
    auto* button = cardSeven->widget()->findChild<QPushButton*>("btnConverterOptions");
    ASSERT_NE(button, nullptr);
    button->click();
    f.settle();
    QMdiSubWindow* sub =
        f.main().IsLoaded("frmConvSummary", "HD to SD Converter Summary - Output Card 7");
    ASSERT_NE(sub, nullptr);
    auto* seven = qobject_cast<ui::frmConvSummary*>(sub->widget());
    ASSERT_NE(seven, nullptr);
    ASSERT_NE(seven, six);
    EXPECT_EQ(f.main().area()->activeSubWindow(), sub);
    EXPECT_EQ(seven->form().card(), 7);
    EXPECT_EQ(seven->form().grid().text(1, 1), "97");
    EXPECT_EQ(seven->form().grid().text(2, 1), "ON") << "output 97's own options";
    EXPECT_EQ(six->form().card(), 6);
    EXPECT_EQ(six->form().grid().text(1, 1), "81");

    // Card 6's button brings card 6's summary back, not card 7's.
    ui::frmConvSummary* again = f.openSummaryFrom("Output 6");
    EXPECT_EQ(f.main().area()->activeSubWindow(), six->subWindow());
    EXPECT_NE(again, nullptr);
    int summaries = 0;
    for (QMdiSubWindow* s : f.main().area()->subWindowList())
        summaries += s->widget() && s->widget()->objectName() == "frmConvSummary" ? 1 : 0;
    EXPECT_EQ(summaries, 2);
}

TEST(ConverterWindows, ASummaryWithoutACardAsksNothing) {
    SummaryFixture f;
    ui::frmConvSummary* w = f.openSummary(0);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(f.sentSinceMark("AS").empty());
    EXPECT_EQ(w->form().grid().text(1, 1), "--");
    w->form().grid().operatorActivateRow(1);
    EXPECT_EQ(f.portWindows(), 0);
}

TEST(WatchdogWindows, BlocksMoveToTheWatchdogMatrixAndBack) {
    ConfigFixture f;
    ASSERT_TRUE(f.main().mnuRedundantMatrix->isVisible());
    ASSERT_TRUE(f.run.console->openNodeByText("Matrix Watchdog"));
    auto* w = f.window<ui::frmRedundantMain>("frmRedundantMain");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->chkWatchdog->isChecked());

    // The capability has not been read since the inventory: OK reads it, then moves.
    w->chkWatchdog->click();
    f.run.prompt.answers = {PromptAnswer::Ok};
    w->btnOK->click();
    f.settle();
    EXPECT_EQ(f.sentSinceMark(), (std::vector<std::string>{"RD", "GR", "AT", "SR 1,1,2"}));
    EXPECT_NE(f.ask("GR").find("4095"), std::string::npos);
    EXPECT_TRUE(f.closed("frmRedundantMain"));

    f.main().mnuRedundantMatrix->trigger();
    w = f.window<ui::frmRedundantMain>("frmRedundantMain");
    ASSERT_NE(w, nullptr);
    w->btnDiagnostics->click();
    f.settle();
    auto* d = f.window<ui::frmRedundant>("frmRedundant");
    ASSERT_NE(d, nullptr);
    // What the read found reached the console's copy of the frame record as well.
    const clsQuorvelBoard* copy = f.run.console->inventory().frameRecord();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->redundantOutputsRead());
    EXPECT_TRUE(copy->getRedundantCapableCard(1));
    EXPECT_TRUE(copy->getRedundantCard(1));
    SpreadGrid& grid = d->form().grid();
    ASSERT_EQ(grid.maxRows(), 1);
    EXPECT_EQ(grid.text(2, 1), "Input 1-64 and Output 1-64");
    EXPECT_TRUE(grid.checked(1, 1));
    EXPECT_TRUE(d->optManualSwitch->isChecked());
    EXPECT_FALSE(d->fraSwitchover->isEnabled());

    grid.operatorToggle(1, 1);
    EXPECT_EQ(d->ledGroup->colour(), std::optional<Colour>(kGreen));
    EXPECT_FALSE(d->ledAll->colour().has_value());
    f.mark();
    d->btnOK->click();
    f.settle();
    EXPECT_EQ(f.sentSinceMark(), (std::vector<std::string>{"SR 1,1,1", "AT 0"}));
    const std::string gr = f.ask("GR");
    EXPECT_NE(gr.find('0'), std::string::npos);
    EXPECT_EQ(gr.find("4095"), std::string::npos);
    EXPECT_NE(f.ask("RD").find("1-128,1-128"), std::string::npos);
}

// A block whose matrix card has gone offline, or a frame whose "GR" answer cannot be read:
// the row says it is not known and why, has no box, and OK in slot mode never sends it.
TEST(WatchdogWindows, ABlockWhoseStateCannotBeReadIsShownSoAndNeverSent) {
    ConfigFixture f;
    const struct {
        const char* name;
        const char* on;
        const char* off;
        const char* note;
    } cases[] = {
        {"matrix card offline", "offline matrix 1", "online matrix 1",
         "matrix card 1 is not valid"},
        {"GR unreadable", "mute GR on", "mute GR off", "the answer to \"GR\" could not be read"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(f.run.drill(c.on), "OK");
        ASSERT_TRUE(f.run.tickUntil([&] {
            const clsQuorvelBoard* m = f.run.console->inventory().matrixCard(1);
            return m && m->isBoardValid() == (std::string(c.on) != "offline matrix 1");
        })) << c.name;
        f.main().openSingle("frmRedundant", QStringLiteral("Matrix Watchdog Diagnostics"));
        f.settle();
        auto* d = f.window<ui::frmRedundant>("frmRedundant");
        ASSERT_NE(d, nullptr);
        SpreadGrid& grid = d->form().grid();
        ASSERT_EQ(grid.maxRows(), 1) << c.name;
        EXPECT_EQ(grid.text(1, 1), kWatchdogStateUnknown) << c.name;
        EXPECT_EQ(grid.kind(1, 1), CellKind::Text) << c.name;
        EXPECT_EQ(grid.text(3, 1), c.note) << c.name;
        grid.operatorToggle(1, 1);
        d->btnGroup->click();
        f.mark();
        const std::size_t boxes = f.run.prompt.boxes.size();
        d->btnOK->click();
        f.settle();
        EXPECT_EQ(f.sentSinceMark(), (std::vector<std::string>{"AT 0"})) << c.name;
        ASSERT_EQ(f.run.prompt.boxes.size(), boxes + 1) << c.name;
        EXPECT_EQ(f.run.prompt.messages().back(),
                  std::string(kWatchdogNotSent) + "\nInput 1-64 and Output 1-64: " + c.note + ".")
            << c.name;
        EXPECT_TRUE(f.closed("frmRedundant"));
        ASSERT_EQ(f.run.drill(c.off), "OK");
    }
}

// A controller that echoes and then says nothing about "AT": the switchover is shown as not
// known and never written back, so automatic switch-over is not turned on from a guess.
TEST(WatchdogWindows, AnAnswerThatIsOnlyTheEchoIsNeverWrittenBack) {
    ConfigFixture f;
    ASSERT_EQ(f.run.drill("echo on"), "OK");
    ASSERT_EQ(f.run.drill("mute AT on"), "OK");
    f.main().openSingle("frmRedundant", QStringLiteral("Matrix Watchdog Diagnostics"));
    f.settle();
    auto* d = f.window<ui::frmRedundant>("frmRedundant");
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->optAutoSwitch->isChecked());
    EXPECT_FALSE(d->optManualSwitch->isChecked());
    EXPECT_FALSE(d->form().grid().checked(1, 1));
    EXPECT_EQ(d->form().grid().kind(1, 1), CellKind::CheckBox) << "GR was read through its echo";
    f.mark();
    d->btnOK->click();
    f.settle();
    EXPECT_TRUE(f.sentSinceMark().empty());
    ASSERT_EQ(f.run.drill("mute AT off"), "OK");
    EXPECT_NE(f.run.answer("AT").find("Disabled"), std::string::npos);
}

// The main window's confirmed OK when the frame does not say which blocks have a watchdog
// card: the operator is told nothing was moved, and the window stays.
TEST(WatchdogWindows, AMoveThatMovedNothingIsTold) {
    ConfigFixture f;
    ASSERT_EQ(f.run.drill("mute RD on"), "OK");
    f.main().mnuRedundantMatrix->trigger();
    auto* w = f.window<ui::frmRedundantMain>("frmRedundantMain");
    ASSERT_NE(w, nullptr);
    w->chkWatchdog->click();
    f.run.prompt.answers = {PromptAnswer::Ok};
    w->btnOK->click();
    f.settle();
    EXPECT_EQ(f.sentSinceMark(), (std::vector<std::string>{"RD", "GR", "AT"}));
    EXPECT_EQ(f.run.prompt.messages().back(), kNothingMovedUnanswered);
    EXPECT_NE(f.main().IsLoaded("frmRedundantMain", ""), nullptr) << "stays open";
    EXPECT_TRUE(w->btnOK->isEnabled());

    ASSERT_EQ(f.run.drill("mute RD off"), "OK");
    f.mark();
    f.run.prompt.answers = {PromptAnswer::Ok};
    w->btnOK->click();
    f.settle();
    EXPECT_EQ(f.sentSinceMark(), (std::vector<std::string>{"RD", "GR", "AT", "SR 1,1,2"}));
    EXPECT_TRUE(f.closed("frmRedundantMain"));
}

TEST(WatchdogWindows, CancelAndNoSendNothing) {
    ConfigFixture f;
    f.main().mnuRedundantMatrix->trigger();
    auto* w = f.window<ui::frmRedundantMain>("frmRedundantMain");
    ASSERT_NE(w, nullptr);
    w->chkWatchdog->click();
    f.run.prompt.answers = {PromptAnswer::Cancel};
    w->btnOK->click();
    f.settle();
    EXPECT_TRUE(f.sentSinceMark().empty());
    EXPECT_NE(f.main().IsLoaded("frmRedundantMain", ""), nullptr) << "stays open";

    w->btnDiagnostics->click();
    f.settle();
    auto* d = f.window<ui::frmRedundant>("frmRedundant");
    ASSERT_NE(d, nullptr);
    f.mark();
    d->btnEntireMatrix->click();
    EXPECT_TRUE(d->chkWatchdog->isChecked());
    EXPECT_EQ(d->ledAll->colour(), std::optional<Colour>(kGreen));
    f.run.prompt.answers = {PromptAnswer::Cancel};
    d->btnOK->click();
    f.settle();
    EXPECT_TRUE(f.sentSinceMark().empty());
    EXPECT_TRUE(d->form().setAllMode());
    d->btnCancel->click();
    EXPECT_TRUE(f.closed("frmRedundant"));
    f.settle();
    EXPECT_TRUE(f.sentSinceMark().empty());
}

TEST(WatchdogWindows, OkAndCancelWaitWhileTheGridFills) {
    ConfigFixture f;
    f.replyDelay(100); // the read is still under way when the window is looked at
    f.main().openSingle("frmRedundant", QStringLiteral("Matrix Watchdog Diagnostics"));
    auto* d = f.window<ui::frmRedundant>("frmRedundant");
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->btnOK->isEnabled());
    EXPECT_FALSE(d->btnCancel->isEnabled());
    f.settle();
    f.replyDelay(0);
    EXPECT_EQ(d->form().grid().maxRows(), 1);
    EXPECT_TRUE(d->btnOK->isEnabled());
    EXPECT_TRUE(d->btnCancel->isEnabled());
}

// The diagnostics window closed before the frame's answers are in: they reach nothing, and
// nothing but the read goes out.
TEST(WatchdogWindows, ClosingTheDiagnosticsBeforeTheAnswersLeavesNothingBehind) {
    ConfigFixture f;
    f.replyDelay(100);
    QMdiSubWindow* sub =
        f.main().openSingle("frmRedundant", QStringLiteral("Matrix Watchdog Diagnostics"));
    ASSERT_NE(sub, nullptr);
    sub->close();
    EXPECT_TRUE(f.closed("frmRedundant"));
    f.settle();
    f.replyDelay(0);
    EXPECT_EQ(f.sentSinceMark(), (std::vector<std::string>{"RD", "GR", "AT"}));
    EXPECT_EQ(f.main().IsLoaded("frmRedundant", ""), nullptr);
}

TEST(ConfigWindows, TheCommandLineOpensTheSettingsWindowsByCaption) {
    ConfigFixture f;
    const std::pair<const char*, const char*> cases[] = {
        {"Output Reclock Rate Selection", "frmReclock"},
        {"HD To SD Converter Card Option Selection", "frmConvRange"},
        {"Matrix Watchdog", "frmRedundantMain"},
    };
    for (const auto& [caption, kind] : cases) {
        EXPECT_TRUE(f.run.console->openNodeByText(caption)) << caption;
        QMdiSubWindow* sub = f.main().IsLoaded(kind, caption);
        ASSERT_NE(sub, nullptr) << caption;
        EXPECT_EQ(f.main().area()->activeSubWindow(), sub);
    }
    EXPECT_FALSE(f.run.console->openNodeByText("Matrix Watchdog Diagnostics"));
    f.main().mnuRedundantMatrix->setVisible(false);
    EXPECT_FALSE(f.run.console->openNodeByText("Matrix Watchdog"));
}

} // namespace
} // namespace tessivar
