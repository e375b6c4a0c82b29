// The console against the simulated demo frame as an unattended operator leaves it: in the
// default alert mode nothing holds the poll cycle, alerts gather in the alerts panel, and
// faults the frame reports (a hot card, a stopped fan, the controller's own temperature and
// sync) are told once when they start and once when they end.

#include "model/clsQuorvelBoard.h"
#include "platform/OperatingSystemUser.h"
#include "ui/RunningConsole.h"
#include "ui/controls/HealthMarks.h"
#include "ui/controls/Indicators.h"
#include "ui/controls/SpreadGrid.h"
#include "ui/shell/AlertBoxes.h"
#include "ui/shell/Awareness.h"
#include "ui/shell/frmTree.h"
#include "ui/switching/frmSwitch.h"
#include "ui/views/CardFrame.h"
#include "ui/views/frmAlerts.h"
#include "ui/views/frmSummary.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace tessivar {
namespace {

using testing::demoFrame;
using testing::RunningConsole;

struct AwarenessFixture {
    AwarenessFixture() : run(demoFrame()) {
        EXPECT_TRUE(run.start());
        run.console->main().resize(1400, 900);
        run.console->main().show();
    }
    ui::Awareness& awareness() { return run.console->awareness(); }
    bool valid(const char* category, int n) {
        const clsQuorvelBoard* r = run.console->inventory().card(category, std::int16_t(n));
        return r && r->isBoardValid();
    }
    std::set<std::string> pendingCards() {
        std::set<std::string> cards;
        for (const ListedAlert& a : awareness().alerts().alerts())
            cards.insert(a.card);
        return cards;
    }
    std::vector<std::string> faultEvents() {
        std::vector<std::string> out;
        for (const EventEntry& e : run.console->events().entries())
            if (e.category == EventCategory::Fault)
                out.push_back(e.card + ": " + e.text);
        return out;
    }
    // Ticks through the restart step that ends the current round.
    void runRound() {
        for (int i = 0; i < 300 && run.pollStep() != 8; ++i)
            run.tick();
        run.tick();
    }
    std::size_t commandCount() {
        std::size_t n = 0;
        for (const auto& c : run.commandLog())
            if (c.link != "direct")
                ++n;
        return n;
    }

    RunningConsole run;
};

// Three cards drop out at once with nothing stored for the alert mode: no box appears, the
// controller hears commands at every tick that has one to send while the alerts wait, and
// the three are in the alerts panel together within two rounds.
TEST(AlertsPanel, AnOfflineStormInTheDefaultModeKeepsPolling) {
    AwarenessFixture f;
    EXPECT_FALSE(f.run.store.read("Options", "Alerts").has_value());
    EXPECT_EQ(f.run.console->alertMode(), AlertMode::Notify);
    f.run.prompt.onBox = [](const testing::PromptRecord& box) { ADD_FAILURE() << box.message; };
    f.runRound();
    const std::size_t alertsBefore = f.awareness().alerts().size();

    for (const char* drill : {"offline output 3", "offline output 5", "offline input 2"})
        ASSERT_EQ(f.run.drill(drill), "OK");
    int silentInARow = 0;
    int mostSilentInARow = 0;
    int ticksWithAlertsPending = 0;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 300; ++i) {
            const bool last = f.run.pollStep() == 8;
            const std::size_t before = f.commandCount();
            f.run.tick();
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            if (f.awareness().alerts().size() > alertsBefore) {
                ++ticksWithAlertsPending;
                silentInARow = f.commandCount() > before ? 0 : silentInARow + 1;
                mostSilentInARow = std::max(mostSilentInARow, silentInARow);
            }
            if (last)
                break;
        }
    }
    // Only the steps that send nothing (the end of a category, the restart) are silent.
    EXPECT_GT(ticksWithAlertsPending, 20);
    EXPECT_LE(mostSilentInARow, 1);
    const std::set<std::string> pending = f.pendingCards();
    for (const char* card : {"Output 3", "Output 5", "Input 2"})
        EXPECT_TRUE(pending.count(card)) << card;
    EXPECT_TRUE(f.run.prompt.boxes.empty());
    EXPECT_EQ(f.run.console->alertBoxes().openBoxes(), 0U);
    QDockWidget* dock = f.awareness().alertsDock();
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isVisible());

    // Acknowledged alerts leave the panel and stay in the history, with each
    // acknowledgement.
    ui::frmAlerts* panel = f.awareness().alertsWindow();
    ASSERT_NE(panel, nullptr);
    const std::size_t history = f.run.console->events().size();
    const std::size_t waiting = f.awareness().alerts().size();
    panel->btnAcknowledgeAll->click();
    EXPECT_TRUE(f.awareness().alerts().empty());
    EXPECT_EQ(panel->form().grid().maxRows(), 0);
    EXPECT_FALSE(panel->btnAcknowledge->isEnabled());
    EXPECT_EQ(f.run.console->events().size(), history + waiting);
    EXPECT_EQ(f.run.console->events().entries().back().category, EventCategory::Acknowledged);
}

// A card at 88 °C raises one event however long it stays hot, and one more when it cools; in
// "boxes" mode the alert is a box that holds nothing.
TEST(Faults, AHotCardIsToldOnceEachWay) {
    AwarenessFixture f;
    f.runRound();
    const auto before = f.faultEvents();
    ASSERT_EQ(f.run.drill("temp output 3 88"), "OK");
    for (int round = 0; round < 3; ++round)
        f.runRound();
    auto now = f.faultEvents();
    ASSERT_EQ(now.size(), before.size() + 1);
    EXPECT_EQ(now.back(), "Output 3: OUTPUT 3 is at 88\xC2\xB0"
                          "C (81\xC2\xB0"
                          "C or more).");
    EXPECT_TRUE(f.pendingCards().count("Output 3"));
    EXPECT_EQ(f.awareness().watch().state("OC3"), CardState::Fault);

    f.run.console->mnuAlertBoxes->trigger();
    ASSERT_EQ(f.run.drill("temp output 3 80"), "OK");
    f.runRound();
    EXPECT_EQ(f.faultEvents().size(), before.size() + 1) << "80 is within the hysteresis";
    ASSERT_EQ(f.run.drill("temp output 3 60"), "OK");
    f.runRound();
    now = f.faultEvents();
    ASSERT_EQ(now.size(), before.size() + 2);
    EXPECT_EQ(now.back(), "Output 3: OUTPUT 3 has cooled to 60\xC2\xB0"
                          "C.");
    QMessageBox* box = f.run.console->alertBoxes().box("Output 3");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isModal());
    EXPECT_TRUE(f.run.prompt.boxes.empty());
}

// The poll cycle never reads the controller's own temperature and sync references; the
// console asks for them once a round and tells their faults like a card's.
TEST(Faults, TheControllersTemperatureAndSyncAreWatched) {
    AwarenessFixture f;
    f.runRound();
    f.runRound();
    ASSERT_EQ(f.run.drill("temp controller 90"), "OK");
    ASSERT_EQ(f.run.drill("sync 1 BAD"), "OK");
    f.runRound();
    f.runRound();
    std::vector<std::string> events = f.faultEvents();
    ASSERT_GE(events.size(), 2U);
    EXPECT_NE(std::find(events.begin(), events.end(),
                        "Frame Controller Status: The frame controller is at 90\xC2\xB0"
                        "C (81\xC2\xB0"
                        "C or more)."),
              events.end());
    EXPECT_NE(std::find(events.begin(), events.end(),
                        "Frame Controller Status: Sync1 reference is lost (SYNC 1 BAD)."),
              events.end());
    EXPECT_TRUE(f.awareness().watch().controller().hot);
    EXPECT_TRUE(f.awareness().watch().controller().syncLost[0]);
    const std::size_t told = events.size();
    f.runRound();
    EXPECT_EQ(f.faultEvents().size(), told);
    ASSERT_EQ(f.run.drill("sync 1 OK"), "OK");
    f.runRound();
    f.runRound();
    events = f.faultEvents();
    EXPECT_EQ(events.back(),
              "Frame Controller Status: Sync1 reference is back (SYNC 1 OK 1080i/59.94).");
}

// The tree tells faults at a glance: a card with a fault red with its mark, one that went
// offline silver with a mark of its own (an empty slot has none), each group as its worst
// card; the summaries mark offline cards apart from empty slots the same way.
TEST(TreeFaults, CardsGroupsAndSummariesShowWhatIsWrong) {
    AwarenessFixture f;
    ui::frmTree* tree = f.run.console->tree();
    auto tip = [&](const char* key) { return tree->item(key)->toolTip(0).toStdString(); };
    auto marked = [&](const char* key) { return !tree->item(key)->icon(0).isNull(); };
    const QColor red(0xD0, 0, 0);
    const QColor silver(192, 192, 192);
    f.runRound();
    EXPECT_EQ(f.run.colour("OC3"), QColor(Qt::black));
    EXPECT_FALSE(marked("OC3"));
    EXPECT_EQ(tip("OC3"), "Output 3: answering, no fault");

    for (const char* drill :
         {"temp output 3 88", "rail output 2 2 bad", "volts 3 22.4", "offline output 5"})
        ASSERT_EQ(f.run.drill(drill), "OK");
    f.runRound();
    f.runRound();
    for (const char* key : {"OC3", "OC2", "PC3"}) {
        EXPECT_EQ(f.run.colour(key), red) << key;
        EXPECT_TRUE(marked(key)) << key;
    }
    EXPECT_EQ(tip("OC3"), "Output 3: 88\xC2\xB0"
                          "C");
    EXPECT_EQ(tip("OC2"), "Output 2: 5V rail bad");
    EXPECT_EQ(tip("PC3"), "Power 3: output 22.4 V");
    EXPECT_EQ(f.run.colour("OC5"), silver);
    EXPECT_TRUE(marked("OC5"));
    EXPECT_EQ(tip("OC5").rfind("Output 5: offline since ", 0), 0U) << tip("OC5");
    EXPECT_EQ(f.run.colour("IC8"), silver);
    EXPECT_FALSE(marked("IC8"));
    EXPECT_NE(tip("IC8").find("empty slot"), std::string::npos);
    // Groups: outputs have an offline card (the worst: the alarm colour with the crossed
    // mark, never calmer than the faults beside it), power supplies a fault, matrices only
    // errors since they were last cleared, the frame all of them.
    auto markOf = [&](const char* key) {
        const qint64 shown = tree->item(key)->icon(0).cacheKey();
        for (HealthMark m :
             {HealthMark::Errors, HealthMark::Fault, HealthMark::Offline, HealthMark::LinkLost})
            if (ui::healthMarkIcon(m).cacheKey() == shown)
                return m;
        return HealthMark::None;
    };
    EXPECT_EQ(markOf("OC5"), HealthMark::Offline);
    EXPECT_EQ(f.run.colour("Output"), red);
    EXPECT_EQ(markOf("Output"), HealthMark::Offline);
    EXPECT_EQ(f.run.colour("Power"), red);
    EXPECT_EQ(markOf("Power"), HealthMark::Fault);
    EXPECT_EQ(f.run.colour("Matrix"), QColor(0xA8, 0x54, 0)) << "matrix 2 has errors";
    EXPECT_EQ(markOf("Matrix"), HealthMark::Errors);
    EXPECT_EQ(f.run.colour("Root"), red);
    EXPECT_EQ(markOf("Root"), HealthMark::Offline);
    EXPECT_NE(tip("Output").find("1 offline"), std::string::npos) << tip("Output");
    EXPECT_NE(tip("Root").find("Red with a mark"), std::string::npos) << "the legend";
    EXPECT_EQ(tip("MC2"), "Matrix 2: 3 errors since they were last cleared");

    // The link lost outranks them all in the frame node and the categories; the cards keep
    // what was last known of them.
    f.run.console->tree()->setLinkUp(false);
    EXPECT_EQ(markOf("Root"), HealthMark::LinkLost);
    EXPECT_EQ(markOf("Matrix"), HealthMark::LinkLost);
    EXPECT_EQ(markOf("FCStatus"), HealthMark::LinkLost);
    EXPECT_EQ(markOf("OC3"), HealthMark::Fault);
    f.run.console->tree()->setLinkUp(true);
    EXPECT_EQ(markOf("Matrix"), HealthMark::Errors);

    // The summaries tell the offline card from the empty slot.
    ASSERT_TRUE(f.run.console->openNodeByText("Outputs"));
    auto* outputs =
        qobject_cast<ui::frmSummary*>(f.run.console->main().area()->activeSubWindow()->widget());
    ASSERT_NE(outputs, nullptr);
    const SpreadGrid& out = outputs->form().fpSpreadSum();
    EXPECT_EQ(out.text(1, 5), "--");
    EXPECT_EQ(out.mark(1, 5), HealthMark::Offline);
    EXPECT_EQ(out.tip(1, 5).rfind("Output 5: offline since ", 0), 0U);
    EXPECT_EQ(out.mark(1, 3), HealthMark::Fault);
    EXPECT_EQ(out.mark(1, 8), HealthMark::Errors) << "output 8 has errors only";
    EXPECT_EQ(out.mark(1, 1), HealthMark::None);
    ASSERT_TRUE(f.run.console->openNodeByText("Inputs"));
    auto* inputs =
        qobject_cast<ui::frmSummary*>(f.run.console->main().area()->activeSubWindow()->widget());
    ASSERT_NE(inputs, nullptr);
    EXPECT_EQ(inputs->form().fpSpreadSum().text(1, 8), "--");
    EXPECT_EQ(inputs->form().fpSpreadSum().mark(1, 8), HealthMark::None);
    EXPECT_NE(inputs->form().fpSpreadSum().tip(1, 8).find("empty slot"), std::string::npos);

    // Cleared, the card turns black again and the group with it.
    ASSERT_EQ(f.run.drill("online output 5"), "OK");
    f.runRound();
    EXPECT_EQ(f.run.colour("OC5"), QColor(Qt::black));
    EXPECT_FALSE(marked("OC5"));
    EXPECT_EQ(f.run.colour("Output"), red) << "outputs 2, 3 and 8 still have faults";
}

// The status bar counts the cards as the tree shows them, says when the poll cycle last went
// round, and a click on the waiting alerts brings the panel.
TEST(StatusBar, CountsCardsTellsTheLastRoundAndOpensTheAlerts) {
    AwarenessFixture f;
    ui::Awareness& a = f.awareness();
    auto text = [](QWidget* w) {
        if (auto* label = qobject_cast<QLabel*>(w))
            return label->text().toStdString();
        return qobject_cast<QToolButton*>(w)->text().toStdString();
    };
    // The demo: 7 inputs, 8 outputs, 4 matrices, 4 supplies and 2 fan controllers answer;
    // input 5, output 8 and matrix 2 have errors, supply 4 and fan controller 2 a stopped fan.
    EXPECT_EQ(text(a.lblCards), "Cards: 0 offline, 2 with faults, 3 with errors, 25 online");
    EXPECT_EQ(text(a.lblRound), "No poll round yet");
    f.runRound();
    EXPECT_EQ(text(a.lblRound).rfind("Last poll round: ", 0), 0U) << text(a.lblRound);

    for (const char* drill : {"offline output 5", "temp output 3 88", "offline power 4"})
        ASSERT_EQ(f.run.drill(drill), "OK");
    f.runRound();
    EXPECT_EQ(text(a.lblCards), "Cards: 2 offline, 2 with faults, 3 with errors, 23 online");
    // The frame's worst leads the counts, with the frame node's mark and colour.
    EXPECT_EQ(a.lblWorst->toolTip().toStdString(), "The frame: offline");
    EXPECT_EQ(a.lblCards->palette().color(QPalette::WindowText), QColor(0xD0, 0, 0));
    a.alerts().acknowledgeAll();
    a.alertsWindow()->refresh();
    a.alertsDock()->hide();
    ASSERT_EQ(f.run.drill("offline matrix 1"), "OK");
    f.runRound();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.alertsPending(); }, 1000));
    EXPECT_EQ(text(a.btnAlerts), "1 alert");
    a.alertsDock()->hide();
    a.btnAlerts->click();
    EXPECT_TRUE(a.alertsDock()->isVisible());
    a.alertsWindow()->btnAcknowledgeAll->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.alertsPending(); }, 1000));
    EXPECT_EQ(text(a.btnAlerts), "No alerts");
}

// The cards found with errors since they were last cleared are named once, at start-up, in
// one alert and one event with the same words; the tree's tooltip and the card's window say
// the same of each. Once every one of them has been cleared the alert says it has ended.
TEST(StartupErrors, EveryRedHasAReasonOnScreen) {
    AwarenessFixture f;
    const std::string list = "3 cards have errors since they were last cleared: Input 5 (12), "
                             "Output 8 (2), Matrix 2 (3)";
    auto listed = [&] {
        std::vector<ListedAlert> out;
        for (const ListedAlert& a : f.awareness().alerts().alerts())
            if (a.topic == kTopicErrors)
                out.push_back(a);
        return out;
    };
    auto told = [&] {
        std::vector<std::string> out;
        for (const EventEntry& e : f.run.console->events().entries())
            if (e.category == EventCategory::Errors && e.card.empty())
                out.push_back(e.text);
        return out;
    };
    ASSERT_EQ(listed().size(), 1U);
    EXPECT_EQ(listed()[0].text, list);
    EXPECT_EQ(listed()[0].card, "");
    EXPECT_EQ(told(), std::vector<std::string>{list});
    EXPECT_TRUE(f.awareness().alertsDock()->isVisible());
    ui::frmTree* tree = f.run.console->tree();
    EXPECT_EQ(tree->item("IC5")->toolTip(0).toStdString(),
              "Input 5: 12 errors since they were last cleared");
    EXPECT_EQ(tree->item("OC8")->toolTip(0).toStdString(),
              "Output 8: 2 errors since they were last cleared");

    // Listed once: rounds of polling, and the frame read again, do not list them again.
    f.runRound();
    f.run.console->reinitialize();
    f.run.sync();
    f.runRound();
    EXPECT_EQ(listed().size(), 1U);
    EXPECT_EQ(listed()[0].count, 1);
    EXPECT_EQ(told().size(), 1U);

    // Each card's window says it in the same words, and clearing them ends the alert.
    for (const char* card : {"Input 5", "Output 8", "Matrix 2"}) {
        ASSERT_TRUE(f.run.console->openNodeByText(card));
        auto* w =
            qobject_cast<ui::CardFrame*>(f.run.console->main().area()->activeSubWindow()->widget());
        ASSERT_NE(w, nullptr);
        w->tick();
        ASSERT_NE(w->lblErrorsNote, nullptr);
        EXPECT_TRUE(w->lblErrorsNote->isVisible()) << card;
        EXPECT_NE(list.find(std::string(card) + " ("), std::string::npos);
        EXPECT_EQ(w->lblErrorsNote->text().toStdString().find("since they were last cleared") !=
                      std::string::npos,
                  true)
            << card;
        if (std::string(card) == "Input 5") {
            EXPECT_EQ(w->lblErrorsNote->text().toStdString(),
                      "12 errors since they were last cleared");
        }
        w->btnClearErrors->click();
        f.run.sync();
        f.runRound();
        if (std::string(card) != "Matrix 2") {
            EXPECT_FALSE(listed().at(0).ended.has_value()) << "not all cleared yet: " << card;
        }
        w->tick();
        EXPECT_FALSE(w->lblErrorsNote->isVisible()) << card;
    }
    ASSERT_EQ(listed().size(), 1U);
    EXPECT_TRUE(listed()[0].ended.has_value());
    EXPECT_EQ(f.run.colour("Matrix"), QColor(Qt::black));
}

// An alert ends with what it told of: a card answering again, a fault over, the link back.
// It stays, drawn apart, until acknowledged (with a note the history keeps), or leaves by
// itself with "Acknowledge Alerts That Ended" on, a choice kept in the settings.
TEST(AlertsThatEnd, RecoveryEndsTheAlertAndTheOperatorSaysWhatWasDone) {
    AwarenessFixture f;
    ui::Awareness& a = f.awareness();
    a.alerts().acknowledgeAll();
    auto alert = [&](const std::string& card, const std::string& topic) -> const ListedAlert* {
        for (const ListedAlert& l : a.alerts().alerts())
            if (l.card == card && l.topic == topic)
                return &l;
        return nullptr;
    };
    auto historyHas = [&](EventCategory category, const std::string& text) {
        for (const EventEntry& e : f.run.console->events().entries())
            if (e.category == category && e.text == text)
                return true;
        return false;
    };
    ASSERT_EQ(f.run.drill("offline output 5"), "OK");
    ASSERT_EQ(f.run.drill("temp output 3 88"), "OK");
    f.runRound();
    const ListedAlert* gone = alert("Output 5", kTopicOffline);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->text, "OUTPUT 5 has gone OFFLINE.");
    EXPECT_TRUE(historyHas(EventCategory::Card, gone->text)) << "the same words as its event";
    const ListedAlert* hot = alert("Output 3", "hot");
    ASSERT_NE(hot, nullptr);
    EXPECT_FALSE(hot->ended.has_value());

    ASSERT_EQ(f.run.drill("online output 5"), "OK");
    ASSERT_EQ(f.run.drill("temp output 3 60"), "OK");
    f.runRound();
    f.runRound();
    ASSERT_NE(alert("Output 5", kTopicOffline), nullptr);
    EXPECT_TRUE(alert("Output 5", kTopicOffline)->ended.has_value());
    ASSERT_NE(alert("Output 3", "hot"), nullptr);
    EXPECT_TRUE(alert("Output 3", "hot")->ended.has_value());
    EXPECT_EQ(a.alerts().size(), 2U) << "an end raises no alert of its own";
    EXPECT_EQ(a.btnAlerts->text().toStdString(), "2 alerts (2 ended)");
    EXPECT_FALSE(a.btnAlerts->font().bold());
    ui::frmAlerts* panel = a.alertsWindow();
    EXPECT_EQ(panel->form().grid().text(5, 1).rfind("ended at ", 0), 0U);

    // Acknowledged with a note: the history keeps who, when it ended and the note.
    panel->form().grid().operatorSelect({{-1, 1, -1, 2}}, 1, 1);
    panel->txtNote->setText(QStringLiteral("reseated the card"));
    panel->btnAcknowledge->click();
    EXPECT_TRUE(a.alerts().empty());
    EXPECT_TRUE(panel->txtNote->text().isEmpty());
    std::vector<std::string> acknowledged;
    for (const EventEntry& e : f.run.console->events().entries())
        if (e.category == EventCategory::Acknowledged)
            acknowledged.push_back(e.card + ": " + e.text);
    ASSERT_EQ(acknowledged.size(), 2U);
    for (const std::string& line : acknowledged) {
        EXPECT_NE(line.find("(ended at "), std::string::npos) << line;
        EXPECT_NE(line.find(") by " + operatingSystemUser() + ": reseated the card"),
                  std::string::npos)
            << line;
    }
    EXPECT_EQ(acknowledged[0].rfind("Output ", 0), 0U) << "kept against its card";

    // The link lost and back: its alert ends too.
    ASSERT_EQ(f.run.drill("drop next"), "OK");
    ASSERT_TRUE(f.run.tickUntil([&] { return f.run.console->link().state == LinkState::Lost; }));
    ASSERT_NE(alert("", kTopicLink), nullptr);
    EXPECT_FALSE(alert("", kTopicLink)->ended.has_value());
    ASSERT_TRUE(f.run.waitForLink());
    ASSERT_NE(alert("", kTopicLink), nullptr);
    EXPECT_TRUE(alert("", kTopicLink)->ended.has_value());

    // By themselves: the ended one goes at once, the next leaves as it ends.
    QAction* option = f.run.console->mnuAcknowledgeEnded;
    ASSERT_NE(option, nullptr);
    EXPECT_FALSE(option->isChecked());
    option->trigger();
    EXPECT_EQ(f.run.store.read("Options", "AcknowledgeEnded"), "1");
    EXPECT_EQ(alert("", kTopicLink), nullptr);
    ASSERT_EQ(f.run.drill("offline output 6"), "OK");
    f.runRound();
    ASSERT_NE(alert("Output 6", kTopicOffline), nullptr);
    ASSERT_EQ(f.run.drill("online output 6"), "OK");
    f.runRound();
    f.runRound();
    EXPECT_EQ(alert("Output 6", kTopicOffline), nullptr);
    EXPECT_TRUE(historyHas(EventCategory::Card, "OUTPUT 6 has gone ONLINE."));
}

// A card window shows the temperature as a number and colours its bar by the summaries'
// threshold; the lamps of a card that stops answering turn grey rather than stay green.
TEST(CardWindowHealth, TemperatureNumberColourAndGreyLampsOffline) {
    AwarenessFixture f;
    ASSERT_TRUE(f.run.console->openNodeByText("Output 3"));
    auto* w =
        qobject_cast<ui::CardFrame*>(f.run.console->main().area()->activeSubWindow()->widget());
    ASSERT_NE(w, nullptr);
    struct Step {
        const char* drill;
        std::string number;
        Colour bar;
    };
    const std::string deg = "\xC2\xB0"
                            "C";
    for (const Step& s :
         {Step{"temp output 3 80", "80" + deg, kGreen}, Step{"temp output 3 81", "81" + deg, kRed},
          Step{"temp output 3 35", "35" + deg, kGreen}}) {
        ASSERT_EQ(f.run.drill(s.drill), "OK");
        f.runRound();
        w->tick();
        EXPECT_EQ(w->lblTemperature->text().toStdString(), s.number) << s.drill;
        EXPECT_EQ(w->VIndicatorTemp->barColour(), s.bar) << s.drill;
    }
    ui::LedIndicator* rail = w->railLamp(1);
    ASSERT_NE(rail, nullptr);
    EXPECT_EQ(rail->colour(), std::optional<Colour>(kGreen));
    ASSERT_EQ(f.run.drill("offline output 3"), "OK");
    f.runRound();
    w->tick();
    EXPECT_EQ(rail->colour(), std::optional<Colour>(kDimLamp));
    EXPECT_EQ(w->lblTemperature->text().toStdString(), "35" + deg) << "the last reading stays";
    EXPECT_FALSE(rail->toolTip().isEmpty());
}

// Terse captions explain themselves: the switch panel's "Move Status" and "Sync2", the
// tree's nodes that are no card.
TEST(Tooltips, TerseCaptionsExplainThemselves) {
    AwarenessFixture f;
    ASSERT_TRUE(f.run.console->openNodeByText("Router/Switch Status"));
    auto* panel =
        qobject_cast<ui::frmSwitch*>(f.run.console->main().area()->activeSubWindow()->widget());
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->cmdMoveStatus->toolTip().isEmpty());
    QAbstractItemModel* model = panel->grdStatus->model();
    EXPECT_FALSE(model->headerData(3, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty())
        << "Sync2";
    ui::frmTree* tree = f.run.console->tree();
    for (const char* key :
         {"CommSummary", "RouterStatus", "XYCrosspoints", "CommandLine", "Logging", "Events"})
        EXPECT_FALSE(tree->item(key)->toolTip(0).isEmpty()) << key;
}

// A Telnet connection that is refused says so in words, with the address and port tried, in
// the dialog's box and in the event history.
TEST(ConnectionErrors, ARefusedConnectionSaysWhatWasTriedAndWhy) {
    RunningConsole run(demoFrame());
    quint16 closed = 0;
    {
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
        closed = gone.serverPort();
    }
    EXPECT_FALSE(run.startWith(loopbackTarget(closed)));
    const std::string tried = "Tried 127.0.0.1:" + std::to_string(closed) +
                              ": the connection was refused: nothing listens on that port, or "
                              "the controller's Telnet service is off.";
    const auto messages = run.prompt.messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0], "Unable to connect.  Error 1\r" + tried);
    std::vector<std::string> link;
    for (const EventEntry& e : run.console->events().entries())
        if (e.category == EventCategory::Link)
            link.push_back(e.text);
    EXPECT_EQ(link, std::vector<std::string>{"Unable to connect.  Error 1 " + tried});
}

TEST(TreeFaults, TheLegendIsOneHelpEntryAway) {
    AwarenessFixture f;
    QAction* legend = f.awareness().mnuLegend;
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(f.run.console->main().mnuHelp->actions().contains(legend));
    legend->trigger();
    QDialog* box = f.run.console->main().findChild<QDialog*>(QStringLiteral("frmLegend"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    legend->trigger();
    EXPECT_EQ(f.run.console->main().findChildren<QDialog*>(QStringLiteral("frmLegend")).size(), 1);
}

} // namespace
} // namespace tessivar
