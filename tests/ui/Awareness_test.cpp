// The console against the simulated demo frame as an unattended operator leaves it: in the
// default alert mode nothing holds the poll cycle, alerts gather in the alerts panel, and
// faults the frame reports (a hot card, a stopped fan, the controller's own temperature and
// sync) are told once when they start and once when they end.

#include "model/clsQuorvelBoard.h"
#include "ui/RunningConsole.h"
#include "ui/shell/AlertBoxes.h"
#include "ui/shell/Awareness.h"
#include "ui/views/frmAlerts.h"

#include <QApplication>
#include <QDockWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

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

    // Acknowledged alerts leave the panel and stay in the history.
    ui::frmAlerts* panel = f.awareness().alertsWindow();
    ASSERT_NE(panel, nullptr);
    const std::size_t history = f.run.console->events().size();
    panel->btnAcknowledgeAll->click();
    EXPECT_TRUE(f.awareness().alerts().empty());
    EXPECT_EQ(panel->form().grid().maxRows(), 0);
    EXPECT_FALSE(panel->btnAcknowledge->isEnabled());
    EXPECT_EQ(f.run.console->events().size(), history);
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

} // namespace
} // namespace tessivar
