// The console watching several simulated frames at once, end to end: a root per frame and the
// facility overview first, each frame's windows named by it, one frame's fault in its own tree
// only, a silent frame that holds nobody else's ticks, adding and closing frames, the frames
// offered again at the next start, and the look of a console of one frame kept as it was.

#include "link/FrameList.h"
#include "ui/RunningFacility.h"
#include "ui/base/mdiMain.h"
#include "ui/shell/Awareness.h"
#include "ui/shell/ConsoleFrame.h"
#include "ui/shell/frmCOMSelect.h"
#include "ui/shell/frmFrameList.h"
#include "ui/shell/frmTree.h"
#include "ui/views/frmAlerts.h"
#include "ui/views/frmEvents.h"
#include "ui/views/frmOverview.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using testing::RunningFacility;

const QColor kSilver(192, 192, 192);
const std::string kVerboseOn(1, '\x16');

std::vector<std::string> rootTexts(ui::Console& console) {
    std::vector<std::string> texts;
    QTreeWidget* tv = console.tree()->tvTree;
    for (int i = 0; i < tv->topLevelItemCount(); ++i)
        texts.push_back(tv->topLevelItem(i)->text(0).toStdString());
    return texts;
}

std::vector<std::string> windowTitles(ui::Console& console) {
    std::vector<std::string> titles;
    for (QMdiSubWindow* sub : console.main().area()->subWindowList())
        if (sub->isVisible())
            titles.push_back(sub->windowTitle().toStdString());
    std::sort(titles.begin(), titles.end());
    return titles;
}

std::vector<std::string> tileTitles(ui::Console& console) {
    std::vector<std::string> titles;
    if (ui::frmOverview* view = console.overview())
        for (const OverviewTile& t : view->tiles())
            titles.push_back(t.title);
    return titles;
}

QColor colour(ui::ConsoleFrame& frame, const std::string& key) {
    QTreeWidgetItem* item = frame.branch() ? frame.branch()->item(key) : nullptr;
    EXPECT_NE(item, nullptr) << frame.label() << " " << key;
    return item ? item->foreground(0).color() : QColor();
}

// Started with two --connect options: a root per frame named by its label, the overview in
// front, each frame's windows named by it, and the panels and status bar with a frame column
// or count.
TEST(SeveralFrames, TwoConnectsShowTwoRootsAndTheOverviewFirst) {
    RunningFacility f(2);
    ASSERT_TRUE(f.start(2));
    ui::Console& c = *f.console;
    EXPECT_EQ(rootTexts(c), (std::vector<std::string>{"a", "b"}));
    ASSERT_NE(c.overview(), nullptr);
    EXPECT_EQ(c.main().area()->activeSubWindow()->windowTitle(), "Facility Overview");
    EXPECT_EQ(tileTitles(c), (std::vector<std::string>{"a", "b"}));
    for (const OverviewTile& t : c.overview()->tiles()) {
        // The demo frame has cards with faults, and both links are up.
        EXPECT_EQ(t.concern, FrameConcern::Fault) << t.title;
        EXPECT_EQ(t.lines.front(), "Link: connected");
    }
    EXPECT_TRUE(c.overview()->grid().fits);

    ASSERT_TRUE(c.openNodeByText("b: Output 3"));
    ASSERT_TRUE(c.openNodeByText("a: Output 3"));
    ASSERT_TRUE(c.openNodeByText("b: Frame Controller Status"));
    EXPECT_EQ(windowTitles(c),
              (std::vector<std::string>{"Facility Overview", "Frame Controller Status - b",
                                        "Output 3 - a", "Output 3 - b"}));
    // Asked again, a frame's window comes to the front rather than a second one.
    ASSERT_TRUE(c.openNodeByText("b: Output 3"));
    EXPECT_EQ(windowTitles(c).size(), 4U);
    EXPECT_EQ(c.main().area()->activeSubWindow()->windowTitle(), "Output 3 - b");
    // The menus act on the frame in front.
    EXPECT_EQ(&c.currentFrame(), &f.frame(1));
    EXPECT_EQ(c.mnuFrameHeading->text(), "Frame: b");
    EXPECT_TRUE(c.mnuFrameHeading->isVisible());
    EXPECT_TRUE(c.mnuCloseFrame->isVisible());
    EXPECT_EQ(c.main().windowTitle(), "Quorvel Tessivar");

    // A click on a tile shows its frame in the tree, and the menus act on it.
    ui::frmOverview* view = c.overview();
    const auto a = static_cast<std::size_t>(
        std::find(view->order().begin(), view->order().end(), 0U) - view->order().begin());
    QTest::mouseClick(view->tileArea(), Qt::LeftButton, {}, view->tileRect(a).center());
    EXPECT_EQ(c.tree()->tvTree->currentItem(), f.frame(0).branch()->root());
    EXPECT_TRUE(f.frame(0).branch()->root()->isExpanded());
    EXPECT_EQ(&c.currentFrame(), &f.frame(0));

    EXPECT_EQ(c.lblLink->text(), "Links: 2 connected");
    EXPECT_TRUE(c.eventsWindow()->form().showFrames());
    EXPECT_EQ(c.awareness().alertsWindow()->form().grid().columnHeader(2), "Frame");
    // The demo's two stopped fans and its list of cards with errors since they were last
    // cleared are alerts of both frames, each with its label.
    std::vector<std::string> frames;
    for (const ListedAlert& alert : c.awareness().alerts().alerts())
        frames.push_back(alert.frame);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "a"), 3);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "b"), 3);
}

// On a 1920 x 1080 screen, beside the tree and below the alerts panel, the overview shows 64
// frames at once.
TEST(SeveralFrames, TheOverviewFitsSixtyFourFramesOnADesksScreen) {
    RunningFacility f(2);
    ASSERT_TRUE(f.start(2));
    ui::Console& c = *f.console;
    c.main().setGeometry(0, 0, 1920, 1080);
    c.main().show();
    QTest::qWait(100);
    ASSERT_TRUE(c.awareness().alertsDock()->isVisible());
    std::vector<FrameGlance> many;
    for (int i = 1; i <= 64; ++i) {
        FrameGlance g;
        g.label = "frame " + std::to_string(i);
        g.link = LinkState::Connected;
        many.push_back(g);
    }
    c.overview()->setFrames(many);
    EXPECT_TRUE(c.overview()->grid().fits)
        << c.overview()->viewport()->width() << "x" << c.overview()->viewport()->height();
    EXPECT_GE(c.overview()->grid().tileHeight, kTileMinHeight);
}

// A card going offline in frame b is b's alone: its tree, its tile, its events and alerts.
TEST(SeveralFrames, AnOfflineOutputInOneFrameChangesOnlyItsTree) {
    RunningFacility f(3);
    ASSERT_TRUE(f.start(3));
    ui::Console& c = *f.console;
    ASSERT_EQ(rootTexts(c), (std::vector<std::string>{"a", "b", "c"}));
    for (std::size_t i = 0; i < 3; ++i)
        ASSERT_NE(colour(f.frame(i), "OC3"), kSilver);
    ASSERT_EQ(f.drill(1, "offline output 3"), "OK");
    for (int round = 0; round < 60 && colour(f.frame(1), "OC3") != kSilver; ++round)
        f.tickAll(1);
    EXPECT_EQ(colour(f.frame(1), "OC3"), kSilver);
    EXPECT_EQ(f.frame(1).awareness().watch().state("OC3"), CardState::Offline);
    for (std::size_t i : {0U, 2U}) {
        EXPECT_NE(colour(f.frame(i), "OC3"), kSilver) << RunningFacility::label(i);
        EXPECT_EQ(f.frame(i).awareness().watch().state("OC3"), CardState::Ok);
    }
    // The overview tells the one frame, first among the others.
    QTest::qWait(300);
    ASSERT_EQ(tileTitles(c).front(), "b");
    EXPECT_EQ(c.overview()->tiles().front().concern, FrameConcern::Offline);
    EXPECT_EQ(c.overview()->tiles().front().lines.back().rfind("Offline: 1", 0), 0U);
    bool told = false;
    for (const EventEntry& e : c.history().entries())
        if (e.text == "OUTPUT 3 has gone OFFLINE.") {
            EXPECT_EQ(e.frame, "b");
            told = true;
        }
    EXPECT_TRUE(told);
}

// The ticks of a command log that start a poll step: each command after a pause of half the
// interval or more. How much later than its place on the timer's beat each came, at most.
double latestTick(const std::vector<sim::LoggedCommand>& log, double after, double interval) {
    double latest = 0;
    double previous = -1;
    for (const sim::LoggedCommand& e : log) {
        if (e.seconds < after || e.link == "direct")
            continue;
        if (previous >= 0) {
            const double gap = e.seconds - previous;
            if (gap >= interval / 2) {
                const double beats = std::max(1.0, std::round(gap / interval));
                latest = std::max(latest, gap - beats * interval);
            }
        }
        previous = e.seconds;
    }
    return latest;
}

// Frame c falls silent until its link is lost: a and b poll on at their tick meanwhile, none
// of their ticks more than 50 ms late, as each engine has a thread of its own.
TEST(SeveralFrames, ASilentFrameHoldsNoOtherFramesTick) {
    RunningFacility f(3, false);
    ASSERT_TRUE(f.start(3));
    ui::Console& c = *f.console;
    QTest::qWait(1000);
    std::vector<double> from;
    for (std::size_t i = 0; i < 2; ++i)
        from.push_back(f.commandLog(i).back().seconds);
    ASSERT_EQ(f.drill(2, "silent on"), "OK");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.frame(2).link().state == LinkState::Lost; }, 40000));
    QTest::qWait(1000);
    EXPECT_EQ(c.lblLink->text(), "Links: 2 connected, 1 lost");
    for (std::size_t i = 0; i < 2; ++i) {
        const auto log = f.commandLog(i);
        std::size_t polled = 0;
        for (const auto& e : log)
            polled += e.seconds > from[i] ? 1 : 0;
        // Ten seconds or more of polling at 200 ms.
        EXPECT_GT(polled, 40U) << RunningFacility::label(i);
        EXPECT_LE(latestTick(log, from[i], 0.2), 0.050) << RunningFacility::label(i);
        EXPECT_EQ(f.frame(i).link().state, LinkState::Connected);
    }
    ASSERT_EQ(f.drill(2, "silent off"), "OK");
}

// "File > Add Frame...": the connection dialog of another frame, with its label; once it is
// connected the frame has its root, its tile and its place in the list kept for the next
// start, its settings apart from the others'.
TEST(SeveralFrames, AddFrameConnectsAnotherFrameBesideTheOthers) {
    RunningFacility f(3);
    ASSERT_TRUE(f.start(2));
    ui::Console& c = *f.console;
    c.mnuAddFrame->trigger();
    ui::frmCOMSelect* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<ui::frmCOMSelect*>(w); d && d->isVisible())
                dialog = d;
        return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->windowTitle(), "Add Frame");
    EXPECT_TRUE(dialog->txtLabel->isVisible());
    dialog->OptionTelnet->setChecked(true);
    const char* address[] = {"127", "0", "0", "1"};
    for (int i = 0; i < 4; ++i)
        dialog->txtIP[static_cast<std::size_t>(i)]->setText(address[i]);
    dialog->txtTelnetport->setText(QString::number(f.sims.telnetPort(2)));
    // A label another frame has is refused, and nothing is tried.
    dialog->txtLabel->setText("a");
    dialog->cmdOK->click();
    EXPECT_EQ(f.prompt.boxes.back().message, "Another frame is named \"a\" already.");
    EXPECT_EQ(c.frameCount(), 3U);
    EXPECT_TRUE(f.commandLog(2).empty());
    dialog->txtLabel->setText("studio C");
    dialog->cmdOK->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rootTexts(c).size() == 3; }, 30000));
    f.sync();
    EXPECT_EQ(rootTexts(c), (std::vector<std::string>{"a", "b", "studio C"}));
    QTest::qWait(300);
    EXPECT_EQ(tileTitles(c).size(), 3U);
    const std::vector<SavedFrame> kept = FrameList(f.store).read();
    EXPECT_EQ(kept,
              (std::vector<SavedFrame>{{"a", ""}, {"b", "Frame 2"}, {"studio C", "Frame 3"}}));
    EXPECT_EQ(f.store.get("Frame 3/Parms", "TelnetPort", ""), std::to_string(f.sims.telnetPort(2)));
    EXPECT_EQ(f.store.get("Parms", "TelnetPort", ""), std::to_string(f.sims.telnetPort(0)));

    // Given up, another dialog leaves nothing behind.
    c.mnuAddFrame->trigger();
    ui::frmCOMSelect* second = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<ui::frmCOMSelect*>(w); d && d->isVisible() && d != dialog)
                second = d;
        return second != nullptr;
    }));
    second->cmdCancel->click();
    EXPECT_EQ(c.frameCount(), 3U);
    EXPECT_EQ(rootTexts(c).size(), 3U);
}

// Closing a frame closes its windows and sends its close sequence; the others go on. Down to
// one frame, the console looks as a console of one frame does.
TEST(SeveralFrames, ClosingAFrameClosesItsWindowsAndSendsItsCloseSequence) {
    RunningFacility f(3);
    ASSERT_TRUE(f.start(3));
    ui::Console& c = *f.console;
    ASSERT_TRUE(c.openNodeByText("b: Output 3"));
    ASSERT_TRUE(c.openNodeByText("b: Router/Switch Status"));
    ASSERT_TRUE(c.openNodeByText("a: Output 3"));
    f.sync();
    f.prompt.answers = {PromptAnswer::Yes};
    c.closeFrame(f.frame(1));
    EXPECT_EQ(f.prompt.boxes.back().message, "Stop watching the frame \"b\"? Its 2 windows close.");
    EXPECT_EQ(c.frameCount(), 2U);
    EXPECT_EQ(c.frameNamed("b"), nullptr);
    EXPECT_EQ(rootTexts(c), (std::vector<std::string>{"a", "c"}));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto log = f.commandLog(1);
        return !log.empty() && log.back().command == kVerboseOn;
    }));
    EXPECT_EQ(windowTitles(c), (std::vector<std::string>{"Facility Overview", "Output 3 - a"}));
    EXPECT_EQ(FrameList(f.store).read(), (std::vector<SavedFrame>{{"a", ""}, {"c", "Frame 3"}}));
    // Frame b hears nothing more; a and c poll on.
    const std::size_t heard = f.commandLog(1).size();
    const std::size_t aHeard = f.commandLog(0).size();
    f.tickAll(3);
    EXPECT_EQ(f.commandLog(1).size(), heard);
    EXPECT_GT(f.commandLog(0).size(), aHeard);
    EXPECT_EQ(c.awareness().alerts().countOf("b"), 0U);

    // A frame with no window open goes without a question.
    const std::size_t asked = f.prompt.boxes.size();
    c.closeFrame(f.frame(2));
    EXPECT_EQ(f.prompt.boxes.size(), asked);
    EXPECT_EQ(rootTexts(c), (std::vector<std::string>{"QUORVEL"}));
    EXPECT_EQ(windowTitles(c), (std::vector<std::string>{"Output 3"}));
    EXPECT_EQ(c.overview(), nullptr);
    EXPECT_FALSE(c.mnuCloseFrame->isVisible());
    EXPECT_FALSE(c.mnuFrameHeading->isVisible());
    EXPECT_EQ(c.lblLink->text(), "Link: connected");
    // The list goes with the second frame: the next start is the usual one.
    EXPECT_TRUE(FrameList(f.store).read().empty());
}

// The frames open when the console ended are offered at the next start, checked; opening
// them connects each with its own settings.
TEST(SeveralFrames, TheFramesOfTheLastRunAreOfferedAgainAtTheNextStart) {
    RunningFacility f(2);
    ASSERT_TRUE(f.start(2));
    f.makeConsole();
    ui::StartOptions options;
    options.showSplash = false;
    f.console->Main(options);
    ui::frmFrameList* offer = f.console->frameListOffer();
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return offer->isVisible(); }));
    ASSERT_EQ(offer->lstFrames->count(), 2);
    EXPECT_EQ(offer->lstFrames->item(1)->text().toStdString(),
              "b \u2014 Telnet 127.0.0.1:" + std::to_string(f.sims.telnetPort(1)));
    EXPECT_EQ(offer->lstFrames->item(0)->checkState(), Qt::Checked);
    offer->cmdOpen->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.console->isStarted(); }, 60000));
    f.sync();
    EXPECT_EQ(rootTexts(*f.console), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(f.frame(1).link().state, LinkState::Connected);
    EXPECT_NE(f.console->overview(), nullptr);
}

// An operator of one frame sees the console as it always was: the root "QUORVEL", windows
// titled alone, no overview, no frame column, the link's own words, no frame list kept.
TEST(SeveralFrames, OneFrameLooksAsItAlwaysDid) {
    RunningFacility f(1);
    ASSERT_TRUE(f.start(1));
    ui::Console& c = *f.console;
    EXPECT_EQ(rootTexts(c), (std::vector<std::string>{"QUORVEL"}));
    ASSERT_TRUE(c.openNodeByText("Output 3"));
    EXPECT_EQ(windowTitles(c), (std::vector<std::string>{"Output 3"}));
    EXPECT_EQ(c.overview(), nullptr);
    EXPECT_FALSE(c.mnuCloseFrame->isVisible());
    EXPECT_FALSE(c.mnuOverview->isVisible());
    EXPECT_FALSE(c.mnuFrameHeading->isVisible());
    EXPECT_EQ(c.lblLink->text(), "Link: connected");
    EXPECT_FALSE(c.eventsWindow()->form().showFrames());
    EXPECT_EQ(c.awareness().alertsWindow()->form().grid().maxCols(), kAlertColumnCount)
        << "no frame column";
    EXPECT_EQ(c.main().windowTitle(), "Quorvel Tessivar");
    EXPECT_TRUE(f.store.keys("Frames").empty());
}

} // namespace
} // namespace tessivar
