// The card windows in the running console against the simulated demo frame: opening them
// from the tree and the command line, what they show as the frame changes, and what their
// buttons send.
#include "model/clsQuorvelBoard.h"
#include "monitor/clsCardInventory.h"
#include "ui/RunningConsole.h"
#include "ui/controls/Indicators.h"
#include "ui/views/frmFanController.h"
#include "ui/views/frmInputCard.h"
#include "ui/views/frmMatrixCard.h"
#include "ui/views/frmOutputCard.h"
#include "ui/views/frmOutputOption.h"
#include "ui/views/frmPowerCard.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using testing::demoFrame;
using testing::RunningConsole;

// Every test gets its own console running on the demo frame. SetUp asserts that start() succeeded,
// so no test body runs against a console that failed to come up.
class CardWindowsRunning : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(run.start()); }

    ui::mdiMain& main() { return run.console->main(); }
    clsCardInventory& inventory() { return run.console->inventory(); }

    // Opens a tree node as a click would; the window that is then the active one.
    template <typename W> W* open(const std::string& node) {
        // A node text that the tree does not know, or that opens nothing, yields nullptr. Tests
        // use this to check that nothing opened.
        if (!run.console->openNodeByText(node))
            return nullptr;
        // The opened window is taken to be the active subwindow. qobject_cast gives nullptr when
        // that widget is of another kind, so asking for the wrong window type shows up as null,
        // not as a wrongly typed pointer.
        QMdiSubWindow* sub = main().area()->activeSubWindow();
        return sub ? qobject_cast<W*>(sub->widget()) : nullptr;
    }
    // Counts subwindows by the widget's objectName, skipping any without a widget. This is how
    // tests prove that a second open reused the existing window instead of adding one.
    int windowsOfKind(const char* kind) {
        const auto subs = main().area()->subWindowList();
        return static_cast<int>(std::count_if(subs.begin(), subs.end(), [&](QMdiSubWindow* s) {
            return s->widget() && s->widget()->objectName() == QLatin1String(kind);
        }));
    }
    // The commands the simulator received since the last call, once the engine has done what
    // it was asked.
    std::vector<std::string> received() {
        // A click may take two trips to the frame: a read, then what the operator chose.
        run.sync();
        run.sync();
        // Only the command text is kept from each log entry. The tests compare plain strings.
        std::vector<std::string> out;
        for (const auto& c : run.commandLog())
            out.push_back(c.command);
        // The simulator's log is emptied here, so each call reports only what was sent since the
        // previous call. Tests call received() once and drop the result to discard commands sent
        // while a window was opening.
        run.drill("clearlog");
        return out;
    }
    static bool has(const std::vector<std::string>& log, const std::string& command) {
        return std::find(log.begin(), log.end(), command) != log.end();
    }
    // rfind with position 0 can only match at the start. For example, "SS 3,1" matches the prefix
    // "SS ", but "XSS 3" does not.
    static bool hasPrefix(const std::vector<std::string>& log, const std::string& prefix) {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    }

    // Built with the demo frame before SetUp runs, so run.start() in SetUp acts on this frame.
    RunningConsole run{demoFrame()};
};

TEST_F(CardWindowsRunning, ANodeOpenedTwiceBringsItsOneWindowToTheFrontAndOnlyItRefreshes) {
    auto* input = open<ui::frmInputCard>("Input 2");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->windowTitle(), "Input 2");
    EXPECT_EQ(input->lblType->text(), "HD");
    auto* output = open<ui::frmOutputCard>("Output 3");
    ASSERT_NE(output, nullptr);
    // Only the active window's update timer runs. Opening Output 3 stopped the timer of Input 2.
    EXPECT_TRUE(output->tmrUpdate.isActive());
    EXPECT_FALSE(input->tmrUpdate.isActive());

    // Reopening the same node returns the same pointer and makes it active again, which moves the
    // running timer back to it.
    EXPECT_EQ(open<ui::frmInputCard>("Input 2"), input);
    EXPECT_EQ(windowsOfKind("frmInputCard"), 1);
    EXPECT_TRUE(input->tmrUpdate.isActive());
    EXPECT_FALSE(output->tmrUpdate.isActive());

    // Each kind opens from its node with its title.
    const struct {
        const char* node;
        const char* kind;
        const char* title;
    } nodes[] = {{"Matrix 2", "frmMatrixCard", "Matrix 2"},
                 {"Power 1", "frmPowerCard", "Power Supply 1"},
                 {"Fan Controller 2", "frmFanController", "Fan Controller 2"}};
    for (const auto& n : nodes) {
        // The node text and the window title need not match: "Power 1" opens a window titled
        // "Power Supply 1", and IsLoaded is looked up by kind and title.
        ASSERT_TRUE(run.console->openNodeByText(n.node)) << n.node;
        EXPECT_NE(main().IsLoaded(n.kind, n.title), nullptr) << n.node;
    }
    // A silver node (input 8 is not in the frame) opens nothing.
    EXPECT_EQ(open<ui::frmInputCard>("Input 8"), nullptr);
    // Still one input window, so the failed open of Input 8 did not leave a stray window.
    EXPECT_EQ(windowsOfKind("frmInputCard"), 1);
}

TEST_F(CardWindowsRunning, CommandLineOpensKnownNodesAndNamesTheUnknownOnes) {
    // openNodes returns a report naming each text it could not match, quoted, along with the node
    // texts that do exist. It still opens the known ones.
    const std::string report = run.console->openNodes({"Output 99", "Fan Controller 1"});
    EXPECT_NE(report.find("\"Output 99\""), std::string::npos) << report;
    EXPECT_NE(report.find("Fan Controller 1"), std::string::npos) << "lists what exists";
    EXPECT_NE(main().IsLoaded("frmFanController", "Fan Controller 1"), nullptr)
        << "start-up goes on after an unknown text";
    // An empty report means every text matched.
    EXPECT_EQ(run.console->openNodes({"Output 3", "Input 1"}), "");
    EXPECT_NE(main().IsLoaded("frmOutputCard", "Output 3"), nullptr);
    EXPECT_NE(main().IsLoaded("frmInputCard", "Input 1"), nullptr);
}

TEST_F(CardWindowsRunning, ACardGoingOfflineShowsInvalidAndKeepsItsTemperature) {
    auto* output = open<ui::frmOutputCard>("Output 3");
    ASSERT_NE(output, nullptr);
    // One tick is needed to fill the labels before the card is read.
    output->tick();
    ASSERT_EQ(output->lblType->text(), "MR/RECLK");
    const double temperature = output->VIndicatorTemp->value();
    // 78 is the temperature the demo frame gives output card 3.
    EXPECT_EQ(temperature, 78);

    run.drill("offline output 3");
    // tickUntil keeps polling until the inventory marks the card invalid, so the window's next
    // tick sees the offline state.
    ASSERT_TRUE(run.tickUntil([&] { return !inventory().outputCard(3)->isBoardValid(); }));
    // Drops the commands sent while going offline, so the check at the end sees only what this
    // tick sends.
    received();
    output->tick();
    for (ui::ValueBox* box :
         {output->lblType, output->lblCtrlPort, output->lblFPGA, output->lblErrors})
        EXPECT_EQ(box->text(), "INVALID") << box->objectName().toStdString();
    // The temperature indicator keeps its last value instead of showing INVALID like the text
    // boxes.
    EXPECT_EQ(output->VIndicatorTemp->value(), temperature);
    EXPECT_EQ(output->fpListOutCardSigLock->cell(0, 3), "--");
    // While a card is offline the window must not ask the frame anything starting with "SS ".
    EXPECT_FALSE(hasPrefix(received(), "SS ")) << "no input is asked of an offline card";

    run.drill("online output 3");
    ASSERT_TRUE(run.tickUntil([&] { return inventory().outputCard(3)->isBoardValid(); }));
    output->tick();
    EXPECT_EQ(output->lblType->text(), "MR/RECLK");
}

TEST_F(CardWindowsRunning, ClearErrorsAndPowerReachTheFrameAndChangeIt) {
    auto* input = open<ui::frmInputCard>("Input 5");
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->lblErrors->text(), "12");
    // The error count turns the box red when it is non-zero. After clearing, the count reads 0 and
    // the box turns white.
    EXPECT_EQ(input->lblErrors->background(), kRed);
    received();
    input->btnClearErrors->click();
    // Exactly one command, CL with the card type letter and number, goes out for input card 5.
    EXPECT_EQ(received(), std::vector<std::string>{"CL I,5"});
    ASSERT_TRUE(run.tickUntil([&] { return inventory().inputCard(5)->errorCount() == 0; }));
    input->tick();
    EXPECT_EQ(input->lblErrors->text(), "0");
    EXPECT_EQ(input->lblErrors->background(), kWhite);

    // Two Yes answers are queued because the power button asks two questions before sending.
    run.prompt.answers.assign({PromptAnswer::Yes, PromptAnswer::Yes});
    input->btnPower->click();
    const auto log = received();
    EXPECT_TRUE(has(log, "PM I,5")) << "the power state is asked first";
    EXPECT_TRUE(has(log, "PM I,5,OFF"));
    // The questions, asked with the state the frame gave, keep No as the button Enter presses.
    ASSERT_GE(run.prompt.boxes.size(), 2U);
    // Only the last two boxes are checked, since they are the two power questions of this click.
    for (std::size_t i = run.prompt.boxes.size() - 2; i < run.prompt.boxes.size(); ++i)
        EXPECT_EQ(run.prompt.boxes[i].byDefault, PromptAnswer::No) << run.prompt.boxes[i].message;
    // After PM I,5,OFF the inventory marks the card invalid, and the window then shows INVALID.
    ASSERT_TRUE(run.tickUntil([&] { return !inventory().inputCard(5)->isBoardValid(); }));
    input->tick();
    EXPECT_EQ(input->lblType->text(), "INVALID");

    // Switched off, it reads as not valid, and the same button switches it on again.
    run.prompt.answers.assign({PromptAnswer::Yes, PromptAnswer::Yes});
    input->btnPower->click();
    EXPECT_TRUE(has(received(), "PM I,5,ON"));
    ASSERT_TRUE(run.tickUntil([&] { return inventory().inputCard(5)->isBoardValid(); }));

    auto* fan = open<ui::frmFanController>("Fan Controller 1");
    ASSERT_NE(fan, nullptr);
    // The fan controller window has no power button at all: the pointer is null, not merely
    // hidden.
    EXPECT_EQ(fan->btnPower, nullptr);
    received();
    fan->btnClearErrors->click();
    EXPECT_EQ(received(), std::vector<std::string>{"CL S,18"});
}

TEST_F(CardWindowsRunning, AWindowWhoseCardARebuildRemovedShowsInvalidAndSendsNothing) {
    auto* output = open<ui::frmOutputCard>("Output 3");
    ASSERT_NE(output, nullptr);
    // The drill changes the frame so that after Reinitialize the inventory no longer has output
    // card 3, though its window stays open.
    run.drill("slots output 2");
    main().mnuReinitialize->trigger();
    run.sync();
    ASSERT_EQ(inventory().outputCard(3), nullptr);
    received();
    // Yes answers are queued so that any question would be let through. The empty log at the end
    // therefore shows the window sent nothing because the card is gone, not because a question was
    // refused.
    run.prompt.answers.assign({PromptAnswer::Yes, PromptAnswer::Yes});
    output->tick();
    output->btnClearErrors->click();
    output->btnPower->click();
    EXPECT_EQ(output->lblType->text(), "INVALID");
    EXPECT_EQ(output->lblErrors->text(), "INVALID");
    // Row 15 of the signal lock list also reads "--", not just the first row.
    EXPECT_EQ(output->fpListOutCardSigLock->cell(15, 2), "--");
    EXPECT_EQ(received(), std::vector<std::string>{});
}

TEST_F(CardWindowsRunning, OptionButtonsOpenTheOptionCardOrTheConverterSummaryOfThisCard) {
    auto* output = open<ui::frmOutputCard>("Output 3");
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->lblOptionCard->text(), "Output Option Card");
    // For a card with an option card, only the option button shows and the converter button stays
    // hidden. Output 8 below is the reverse case.
    ASSERT_FALSE(output->btnOutputOption->isHidden());
    EXPECT_TRUE(output->btnConverterOptions->isHidden());
    output->btnOutputOption->click();
    auto* option = qobject_cast<ui::frmOutputOption*>(main().area()->activeSubWindow()->widget());
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->windowTitle(), "Output Option 3");
    // A second click brings the same option window forward instead of opening another.
    output->btnOutputOption->click();
    EXPECT_EQ(windowsOfKind("frmOutputOption"), 1);

    // Output card 8 has a converter and no option card. The summary must read this card's
    // number even when another card was chosen in the tree since.
    std::vector<int> summaryCards;
    // Replaces the converter summary window with a plain widget that records the card number
    // selected at the moment it is created. The recorded number is what the button passed to the
    // summary.
    main().windows().add("frmConvSummary", [this, &summaryCards]() -> QWidget* {
        summaryCards.push_back(run.console->selectedCardNumber());
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("frmConvSummary"));
        return w;
    });
    auto* converter = open<ui::frmOutputCard>("Output 8");
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(converter->lblOptionCard->text(), "HD to SD Converter");
    ASSERT_FALSE(converter->btnConverterOptions->isHidden());
    EXPECT_TRUE(converter->btnOutputOption->isHidden());
    // Selecting Input 2 moves the tree selection away from output 8 before the button is clicked.
    ASSERT_TRUE(run.console->openNodeByText("Input 2"));
    converter->btnConverterOptions->click();
    // The summary was created once, and with card 8, not with the number of the node selected
    // last.
    EXPECT_EQ(summaryCards, std::vector<int>{8});
}

TEST(Indicators, ValuesOutsideTheScaleAreDrawnAtItsEndsAndKept) {
    ui::VIndicator bar;
    const struct {
        double value;
        double shown;
    } bars[] = {{255, 100}, {40, 40}, {-3, 0}, {101, 100}, {0, 0}};
    for (const auto& c : bars) {
        // value() keeps what was set, while shownValue() clamps it to the bar's ends. For example,
        // 255 is drawn at 100 and -3 at 0, but both read back unchanged.
        bar.setValue(c.value);
        EXPECT_EQ(bar.value(), c.value);
        EXPECT_EQ(bar.shownValue(), c.shown) << c.value;
    }
    ui::AnalogMeter meter;
    // The needle is clamped to 20 to 35: 0 is drawn at 20 and 40 at 35. Values inside the range,
    // such as 28.01, are drawn as they are.
    meter.setRange(20, 35, 1);
    const struct {
        double value;
        double shown;
    } needles[] = {{0, 20}, {28.01, 28.01}, {40, 35}, {27.5, 27.5}};
    for (const auto& c : needles) {
        meter.setValue(c.value);
        EXPECT_EQ(meter.value(), c.value);
        EXPECT_EQ(meter.shownValue(), c.shown) << c.value;
    }
}

} // namespace
} // namespace tessivar
