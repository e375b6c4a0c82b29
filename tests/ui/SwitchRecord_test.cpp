// Every switch the console sends is on record: a take, a pattern, a crosspoint taken in the
// XY view, a "SW" typed on the command line, the output monitor's routes, a watchdog move, a
// reclock rate and converter options. Each lands in the event history under "Switch" with
// what it switched, the input before (as the console knew it, or "unknown") and after, the
// window, the operating system's user and whether the controller answered; with simple
// logging on the simple log has it in the same words, written by the engine.

#include "config/frmRedundant.h"
#include "platform/OperatingSystemUser.h"
#include "ui/RunningConsole.h"
#include "ui/config/RangeWindow.h"
#include "ui/config/frmConvPort.h"
#include "ui/config/frmConvRange.h"
#include "ui/config/frmConvSummary.h"
#include "ui/config/frmReclock.h"
#include "ui/config/frmRedundant.h"
#include "ui/config/frmRedundantMain.h"
#include "ui/controls/CsvExportButton.h"
#include "ui/link/frmCmdScreen.h"
#include "ui/logging/frmLogging.h"
#include "ui/switching/CrosspointView.h"
#include "ui/switching/frmSwitch.h"
#include "ui/switching/frmXYCrosspoints.h"
#include "ui/views/frmEvents.h"
#include "ui/views/frmOutMonitor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivar {
namespace {

using testing::demoFrame;
using testing::RunningConsole;

// What a record says, every field: kind, target, output, before, after, window, how and the
// answer; the user is checked once for all.
struct Seen {
    SwitchKind kind;
    std::string target;
    int output;
    std::string before;
    std::string after;
    std::string window;
    std::string how;
    SwitchAnswer answer = SwitchAnswer::Answered;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{" << static_cast<int>(s.kind) << ", " << s.target << ", " << s.output << ", "
               << s.before << " -> " << s.after << ", " << s.window << ", " << s.how << ", "
               << switchAnswerText(s.answer) << "}";
}

// The demo frame: 128 inputs and outputs, output 3 from input 17, outputs 1 and 2 from input
// 5, the others straight through; monitors on outputs 1 and 40; a watchdog card for block 1.
struct RecordFixture {
    RecordFixture() : run(demoFrame()) {
        EXPECT_TRUE(run.start());
        mark();
    }
    ui::mdiMain& main() { return run.console->main(); }
    template <typename W> W* open(const std::string& node, const char* kind) {
        EXPECT_TRUE(run.console->openNodeByText(node)) << node;
        run.sync();
        QMdiSubWindow* sub = main().IsLoaded(kind, "");
        return sub ? qobject_cast<W*>(sub->widget()) : nullptr;
    }
    template <typename W> W* window(const char* kind) {
        QMdiSubWindow* sub = main().IsLoaded(kind, "");
        return sub ? qobject_cast<W*>(sub->widget()) : nullptr;
    }
    void mark() { from = run.console->events().size(); }
    // The switches recorded since the mark, each checked for its words and its user.
    std::vector<Seen> recorded() {
        run.sync();
        run.sync();
        std::vector<Seen> out;
        const auto& entries = run.console->events().entries();
        for (std::size_t i = from; i < entries.size(); ++i) {
            const EventEntry& e = entries[i];
            if (e.category != EventCategory::Switch)
                continue;
            EXPECT_TRUE(e.switched.has_value()) << e.text;
            if (!e.switched)
                continue;
            const SwitchRecord& r = *e.switched;
            EXPECT_EQ(r.user, operatingSystemUser()) << e.text;
            EXPECT_EQ(e.text, switchRecordText(r));
            out.push_back(
                {r.kind, r.target, r.output, r.before, r.after, r.window, r.how, r.answer});
        }
        mark();
        return out;
    }
    void waitForRouting() {
        const std::shared_ptr<RoutingState> state = run.console->routing().routing();
        EXPECT_TRUE(QTest::qWaitFor([&state] { return !state->busy(); }, 60000));
        run.sync();
    }
    // Types a command on the command line and sends it.
    void type(ui::frmCmdScreen& w, const std::string& command) {
        w.txtCommand->setText(QString::fromStdString(command));
        w.cmdSend->click();
        run.sync();
    }

    RunningConsole run;
    std::size_t from = 0;
};

const std::string kPanel = "Router/Switch Status";

TEST(SwitchingRecord, TakesRecordEachOutputWithTheRouteThePanelShowed) {
    RecordFixture f;
    auto* w = f.open<ui::frmSwitch>(kPanel, "frmSwitch");
    ASSERT_NE(w, nullptr);
    SpreadGrid& grid = w->panel().grdStatus();
    // Nothing read yet: the console does not know what the outputs carry.
    grid.setText(kColScratch, 3, "40");
    grid.setText(kColScratch, 7, "9");
    grid.setText(kColSync2, 7, "1");
    w->cmdTakeAll->click();
    f.waitForRouting();
    EXPECT_EQ(f.recorded(), (std::vector<Seen>{{SwitchKind::Take, "Output 3", 3, "unknown",
                                                "input 40", kPanel, "Take All"},
                                               {SwitchKind::Take, "Output 7", 7, "unknown",
                                                "input 9, Sync2", kPanel, "Take All"}}));

    // Read, then taken again: the routes the panel showed are the befores.
    w->cmdGetStatus->click();
    f.waitForRouting();
    ASSERT_EQ(grid.text(kColStatus, 3), "40");
    grid.setText(kColScratch, 3, "41");
    grid.operatorSelect({{-1, 3, -1, 3}}, 3, 3);
    w->cmdTakeSelected->click();
    f.waitForRouting();
    EXPECT_EQ(f.recorded(), (std::vector<Seen>{{SwitchKind::Take, "Output 3", 3, "input 40",
                                                "input 41", kPanel, "Take Selected"}}));

    // The session drops under the switch: it went out, and nothing came back.
    ASSERT_EQ(f.run.drill("drop next"), "OK");
    grid.setText(kColScratch, 3, "42");
    w->cmdTakeSelected->click();
    f.waitForRouting();
    EXPECT_EQ(f.recorded(),
              (std::vector<Seen>{{SwitchKind::Take, "Output 3", 3, "input 41", "input 42", kPanel,
                                  "Take Selected", SwitchAnswer::NotAnswered}}));
}

TEST(SwitchingRecord, APatternRecordsEveryOutputItSwitches) {
    RecordFixture f;
    auto* w = f.open<ui::frmSwitch>(kPanel, "frmSwitch");
    ASSERT_NE(w, nullptr);
    w->cmdGetStatus->click();
    f.waitForRouting();
    f.mark();
    for (const auto& [edit, text] :
         {std::pair{w->txtStartInput, "10"}, {w->txtStartOutput, "5"}, {w->txtBlockSize, "2"}}) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    w->cmdDiagonal->click();
    f.waitForRouting();
    EXPECT_EQ(f.recorded(), (std::vector<Seen>{{SwitchKind::Pattern, "Output 5", 5, "input 5",
                                                "input 10", kPanel, "Diagonal"},
                                               {SwitchKind::Pattern, "Output 6", 6, "input 6",
                                                "input 11", kPanel, "Diagonal"}}));
    w->cmdAllCallInc->click();
    f.waitForRouting();
    EXPECT_EQ(f.recorded(), (std::vector<Seen>{{SwitchKind::Pattern, "Output 5", 5, "input 10",
                                                "input 11", kPanel, "All Call Inc"},
                                               {SwitchKind::Pattern, "Output 6", 6, "input 11",
                                                "input 11", kPanel, "All Call Inc"}}));
}

TEST(SwitchingRecord, ACrosspointTakenInTheXYViewIsRecorded) {
    RecordFixture f;
    auto* w = f.open<ui::frmXYCrosspoints>("XY Crosspoints", "frmXYCrosspoints");
    ASSERT_NE(w, nullptr);
    w->cmdGetStatus->click();
    f.waitForRouting();
    f.mark();
    w->grdCrosspoints->ensureVisible(20, 7);
    QTest::mouseClick(w->grdCrosspoints->viewport(), Qt::LeftButton, {},
                      w->grdCrosspoints->cellRect(20, 7).center());
    w->cmdTake->click();
    f.waitForRouting();
    EXPECT_EQ(f.recorded(), (std::vector<Seen>{{SwitchKind::Crosspoint, "Output 7", 7, "input 7",
                                                "input 20", kXYTitle, "Take"}}));
}

// What the console last knew of an output comes from any window: a typed switch the frame
// answered is the next one's before.
TEST(SwitchingRecord, ASwitchTypedOnTheCommandLineIsRecorded) {
    RecordFixture f;
    auto* w = f.open<ui::frmCmdScreen>("Command Line", "frmCmdScreen");
    ASSERT_NE(w, nullptr);
    f.type(*w, "SW 12,30");
    f.type(*w, "sw 12,31");
    f.type(*w, "SW 2,40,M");
    f.type(*w, "SS 12"); // a read is no switch
    EXPECT_EQ(f.recorded(), (std::vector<Seen>{{SwitchKind::Typed, "Output 12", 12, "unknown",
                                                "input 30", kCmdScreenTitle, "SW 12,30"},
                                               {SwitchKind::Typed, "Output 12", 12, "input 30",
                                                "input 31", kCmdScreenTitle, "sw 12,31"},
                                               {SwitchKind::Typed, "Monitor 2", 0, "unknown",
                                                "output 40", kCmdScreenTitle, "SW 2,40,M"}}));
}

TEST(SwitchingRecord, TheOutputMonitorsRoutesAreRecorded) {
    RecordFixture f;
    auto* w = f.open<ui::frmOutMonitor>("Output Monitor", "frmOutMonitor");
    ASSERT_NE(w, nullptr);
    const std::string again = "taken again as the window came to the front";
    // Opening it takes each monitor's route again, as read.
    EXPECT_EQ(f.recorded(), (std::vector<Seen>{{SwitchKind::Monitor, "Monitor 1", 0, "output 1",
                                                "output 1", kOutMonitorTitle, again},
                                               {SwitchKind::Monitor, "Monitor 2", 0, "output 40",
                                                "output 40", kOutMonitorTitle, again}}));
    const auto items = w->lstOutputs1->findItems(QStringLiteral("33"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    w->lstOutputs1->scrollToItem(items.front());
    QTest::mouseClick(w->lstOutputs1->viewport(), Qt::LeftButton, {},
                      w->lstOutputs1->visualItemRect(items.front()).center());
    EXPECT_EQ(f.recorded(), (std::vector<Seen>{{SwitchKind::Monitor, "Monitor 1", 0, "output 1",
                                                "output 33", kOutMonitorTitle, "chosen"}}));
}

TEST(SwitchingRecord, WatchdogMovesAndTheSwitchoverAreRecorded) {
    RecordFixture f;
    ASSERT_TRUE(f.run.console->openNodeByText("Matrix Watchdog"));
    auto* w = f.window<ui::frmRedundantMain>("frmRedundantMain");
    ASSERT_NE(w, nullptr);
    w->chkWatchdog->click();
    f.run.prompt.answers = {PromptAnswer::Ok};
    w->btnOK->click();
    const std::string block = "Matrix block 1 (Input 1-64 and Output 1-64)";
    EXPECT_EQ(f.recorded(), (std::vector<Seen>{{SwitchKind::Watchdog, block, 0, "primary matrix",
                                                "watchdog matrix", kWatchdogMainTitle, "OK"}}));

    f.main().mnuRedundantMatrix->trigger();
    w = f.window<ui::frmRedundantMain>("frmRedundantMain");
    ASSERT_NE(w, nullptr);
    w->btnDiagnostics->click();
    f.run.sync();
    auto* d = f.window<ui::frmRedundant>("frmRedundant");
    ASSERT_NE(d, nullptr);
    f.mark();
    d->form().grid().operatorToggle(1, 1);
    d->btnOK->click();
    EXPECT_EQ(f.recorded(),
              (std::vector<Seen>{{SwitchKind::Watchdog, block, 0, "watchdog matrix",
                                  "primary matrix", kWatchdogTitle, "Set Matrix Slot"},
                                 {SwitchKind::Watchdog, "Watchdog switchover", 0, "manual",
                                  "manual", kWatchdogTitle, "Set Matrix Slot"}}));
}

TEST(SwitchingRecord, ReclockRatesAreRecordedWithTheControllersRefusal) {
    RecordFixture f;
    f.main().mnuReclock->trigger();
    auto* w = f.window<ui::frmReclock>("frmReclock");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(f.run.drill("offline output 2"), "OK");
    w->fraRange->txtStart->setText("16");
    w->fraRange->txtEnd->setText("18");
    w->optRate[5]->click(); // HD
    w->btnExecute->click();
    // Output 17 is on the card that does not answer: the controller says so instead.
    std::vector<Seen> seen = f.recorded();
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[0], (Seen{SwitchKind::Reclock, "Output 16 reclock rate", 16, "unknown", "HD",
                             kReclockTitle, "OK"}));
    EXPECT_EQ(seen[1], (Seen{SwitchKind::Reclock, "Output 17 reclock rate", 17, "unknown", "HD",
                             kReclockTitle, "OK", SwitchAnswer::Refused}));
    const EventEntry& refused = f.run.console->events().entries().back();
    ASSERT_TRUE(refused.switched.has_value());
    EXPECT_EQ(refused.switched->refusal, "comm error");
}

TEST(SwitchingRecord, ConverterOptionsAreRecordedFromTheRangeAndThePortWindows) {
    RecordFixture f;
    f.main().mnuConverter->trigger();
    auto* w = f.window<ui::frmConvRange>("frmConvRange");
    ASSERT_NE(w, nullptr);
    w->fraRange->txtStart->setText("99");
    w->fraRange->txtEnd->setText("100");
    w->frames.opt16to9->click();
    w->frames.chkCrop->click();
    w->btnExecute->click();
    EXPECT_EQ(f.recorded(),
              (std::vector<Seen>{{SwitchKind::Converter, "Output 99 converter options", 99,
                                  "unknown", "S-,C+,4-,F-", kConvRangeTitle, "OK"},
                                 {SwitchKind::Converter, "Output 100 converter options", 100,
                                  "unknown", "S-,C+,4-,F-", kConvRangeTitle, "OK"}}));

    // A port window read the output's options first: they are the before.
    f.run.console->selectedCardNumber() = 6;
    f.main().openSingle("frmConvSummary", QStringLiteral("HD to SD Converter Summary"));
    f.run.sync();
    auto* summary = f.window<ui::frmConvSummary>("frmConvSummary");
    ASSERT_NE(summary, nullptr);
    summary->form().grid().operatorActivateRow(2);
    f.run.sync();
    auto* port = f.window<ui::frmConvPort>("frmConvPort");
    ASSERT_NE(port, nullptr);
    port->frames.chkGrat->click();
    port->frames.opt16to9->click();
    f.mark();
    port->btnOK->click();
    EXPECT_EQ(f.recorded(),
              (std::vector<Seen>{{SwitchKind::Converter, "Output 82 converter options", 82,
                                  "S-,C+,4+,F-", "S+,C+,4-,F-", "Output Port 82", "OK"}}));
}

// With simple logging on, the engine writes each switch to the simple log in the history's
// words; with it off, nothing. The history's "Switch" filter and its export show them.
TEST(SwitchingRecord, TheSimpleLogAndTheExportSayTheSame) {
    RecordFixture f;
    auto* cmd = f.open<ui::frmCmdScreen>("Command Line", "frmCmdScreen");
    ASSERT_NE(cmd, nullptr);
    f.type(*cmd, "SW 12,30");
    const std::string path = f.run.files.directory + "/simple.log";
    EXPECT_EQ(f.run.files.files.count(path), 0U) << "logging is off";
    auto* logging = f.open<ui::frmLogging>("Logging", "frmLogging");
    ASSERT_NE(logging, nullptr);
    QTest::keyClicks(logging->txtSimpleFileName, "simple.log");
    logging->chkSimpleLog->click();
    f.run.sync();
    f.mark();
    cmd = f.open<ui::frmCmdScreen>("Command Line", "frmCmdScreen");
    f.type(*cmd, "SW 12,31");
    ASSERT_EQ(f.recorded().size(), 1U);
    const std::string text = f.run.console->events().entries().back().text;
    const std::string log = f.run.files.files[path];
    EXPECT_NE(log.find(": " + text + "\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("input 30 in"), std::string::npos) << "logged only while on";

    ASSERT_TRUE(f.run.console->openNodeByText("Events"));
    ui::frmEvents* events = f.run.console->eventsWindow();
    ASSERT_NE(events, nullptr);
    events->cboCategory->setCurrentText(QStringLiteral("Switch"));
    ASSERT_EQ(events->form().rowCount(), 2U);
    EXPECT_EQ(events->form().cell(0, 4), text);
    QString exported = QStringLiteral("/tmp/switches.csv");
    events->btnExport->askPath = [&] { return exported; };
    events->btnExport->click();
    const std::string csv = f.run.files.files["/tmp/switches.csv"];
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3) << csv;
    EXPECT_NE(csv.find(",Switch,,\"" + text + "\"\r\n"), std::string::npos) << csv;
}

} // namespace
} // namespace tessivar
