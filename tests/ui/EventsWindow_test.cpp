#include "model/clsQuorvelBoard.h"
#include "ui/RunningConsole.h"
#include "ui/controls/CsvExportButton.h"
#include "ui/controls/TrendPlot.h"
#include "ui/shell/AlertBoxes.h"
#include "ui/shell/Awareness.h"
#include "ui/shell/DesktopNotifier.h"
#include "ui/views/CardFrame.h"
#include "ui/views/frmAlerts.h"
#include "ui/views/frmEvents.h"
#include "ui/views/frmSummary.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tessivar {
namespace {

using testing::demoFrame;
using testing::RunningConsole;

// The console on the demo frame, shown, with its start-up state and alarms in the history.
struct EventsFixture {
    EventsFixture() : run(demoFrame()) {
        EXPECT_TRUE(run.start());
        ui::mdiMain& main = run.console->main();
        main.resize(1400, 900);
        main.show();
        run.tickRounds(40); // the start-up state and alarms are in the history now
    }
    ui::frmEvents& events() { return *run.console->eventsWindow(); }
    bool valid(const char* category, int n) {
        const clsQuorvelBoard* r = run.console->inventory().card(category, std::int16_t(n));
        return r && r->isBoardValid();
    }
    std::vector<std::string> column(int col) {
        std::vector<std::string> out;
        for (std::size_t r = 0; r < events().form().rowCount(); ++r)
            out.push_back(events().form().cell(r, col));
        return out;
    }
    // The OB commands the simulator received, in order.
    std::vector<std::string> outputPolls() const {
        std::vector<std::string> out;
        for (const auto& c : run.commandLog())
            if (c.command.rfind("OB ", 0) == 0)
                out.push_back(c.command);
        return out;
    }

    RunningConsole run;
};

TEST(EventsWindow, OpensFromTheTreeAndListsCardsGoingOfflineAndBackInOrder) {
    EventsFixture f;
    const auto texts = f.run.console->nodeTexts();
    ASSERT_GE(texts.size(), 2U);
    EXPECT_EQ(texts[texts.size() - 2], "Logging");
    EXPECT_EQ(texts.back(), "Events");
    QDockWidget* dock = f.run.console->main().dockWindow("frmEvents");
    ASSERT_NE(dock, nullptr);
    EXPECT_FALSE(dock->isVisible());
    ASSERT_TRUE(f.run.console->openNodeByText("Events"));
    EXPECT_TRUE(dock->isVisible());
    // The demo's controller state and its alarms were recorded as polling began.
    EXPECT_NE(std::find(f.column(2).begin(), f.column(2).end(), "Controller"), f.column(2).end());
    EXPECT_NE(std::find(f.column(2).begin(), f.column(2).end(), "Fan alarm"), f.column(2).end());

    f.events().cboCategory->setCurrentText(QStringLiteral("Card"));
    EXPECT_EQ(f.events().form().rowCount(), 0U);
    for (const char* drill : {"offline output 3", "offline output 5", "offline input 2"})
        EXPECT_EQ(f.run.drill(drill), "OK");
    ASSERT_TRUE(f.run.tickUntil(
        [&] { return !f.valid("OUTPUT", 3) && !f.valid("OUTPUT", 5) && !f.valid("INPUT", 2); }));
    for (const char* drill : {"online output 3", "online output 5", "online input 2"})
        EXPECT_EQ(f.run.drill(drill), "OK");
    ASSERT_TRUE(f.run.tickUntil(
        [&] { return f.valid("OUTPUT", 3) && f.valid("OUTPUT", 5) && f.valid("INPUT", 2); }));

    ASSERT_EQ(f.events().form().rowCount(), 6U);
    // Newest first: the three that came back above the three that went.
    std::vector<std::string> shown = f.column(4);
    for (std::size_t r = 0; r < 3; ++r)
        EXPECT_NE(shown[r].find("ONLINE."), std::string::npos) << shown[r];
    for (std::size_t r = 3; r < 6; ++r)
        EXPECT_NE(shown[r].find("OFFLINE."), std::string::npos) << shown[r];
    for (std::size_t r = 1; r < 6; ++r)
        EXPECT_GT(f.events().form().entry(r - 1)->sequence, f.events().form().entry(r)->sequence);
    std::vector<std::string> cards = f.column(3);
    std::sort(cards.begin(), cards.end());
    EXPECT_EQ(cards, (std::vector<std::string>{"Input 2", "Input 2", "Output 3", "Output 3",
                                               "Output 5", "Output 5"}));

    // A double-click on a row opens that card's window.
    const std::string card = f.column(3)[1];
    QTableView* list = f.events().lstEvents;
    QCoreApplication::processEvents(); // the dock lays itself out
    list->scrollToTop();
    const QPoint row1 = list->visualRect(list->model()->index(1, 3)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row1);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row1);
    QMdiSubWindow* sub = f.run.console->main().area()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->windowTitle().toStdString(), card);
    EXPECT_NE(qobject_cast<ui::CardFrame*>(sub->widget()), nullptr);
    // No box by default: one alert per card that went offline waits in the alerts panel, in
    // its event's words, and says it has ended since the card came back.
    EXPECT_TRUE(f.run.prompt.messages().empty());
    std::vector<std::string> alerts;
    for (const ListedAlert& a : f.run.console->awareness().alerts().alerts())
        if (a.topic == kTopicOffline)
            alerts.push_back(a.text + (a.count > 1 ? " x" + std::to_string(a.count) : "") +
                             (a.ended ? " (ended)" : ""));
    std::sort(alerts.begin(), alerts.end());
    EXPECT_EQ(alerts, (std::vector<std::string>{"INPUT 2 has gone OFFLINE. (ended)",
                                                "OUTPUT 3 has gone OFFLINE. (ended)",
                                                "OUTPUT 5 has gone OFFLINE. (ended)"}));
    const std::vector<std::string> history = f.column(4);
    for (const char* text : {"INPUT 2 has gone OFFLINE.", "OUTPUT 3 has gone OFFLINE."})
        EXPECT_NE(std::find(history.begin(), history.end(), text), history.end()) << text;
}

TEST(EventsWindow, TheWindowMenuListsTheEventsDockFirst) {
    EventsFixture f;
    ui::mdiMain& main = f.run.console->main();
    emit main.mnuWindow->aboutToShow();
    const auto actions = main.mnuWindow->actions();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.front()->text(), "Events");
    actions.front()->trigger();
    EXPECT_TRUE(main.dockWindow("frmEvents")->isVisible());
}

// Opened together, the alerts panel and the event history lie one above the other, each as
// wide as the area right of the tree, so their texts and the filter box are not squeezed.
TEST(EventsWindow, TheEventsAndAlertsDocksEachTakeTheWholeWidth) {
    EventsFixture f;
    ui::mdiMain& main = f.run.console->main();
    main.setAnimated(false);
    QDockWidget* alerts = main.dockWindow("frmAlerts");
    QDockWidget* events = main.dockWindow("frmEvents");
    ASSERT_NE(alerts, nullptr);
    alerts->show();
    ASSERT_TRUE(f.run.console->openNodeByText("Events"));
    QCoreApplication::processEvents();
    const int room = main.width() - main.treeWidth();
    EXPECT_GE(events->width(), room * 9 / 10) << events->width() << " of " << room;
    EXPECT_GE(alerts->width(), room * 9 / 10) << alerts->width() << " of " << room;
    EXPECT_GE(events->geometry().top(), alerts->geometry().bottom());
    QLineEdit* find = f.events().txtFind;
    EXPECT_GE(find->width(), find->fontMetrics().horizontalAdvance(find->placeholderText()));
}

// Children open filling the area; the dock appearing below (and going again) must not leave
// them cut off behind scroll bars, nor short of the area's bottom.
TEST(EventsWindow, OpenWindowsKeepFillingTheAreaAsTheDockComesAndGoes) {
    RunningConsole run(demoFrame());
    ASSERT_TRUE(run.start());
    ui::mdiMain& main = run.console->main();
    main.setAnimated(false); // the dock takes its place at once, not over a few frames
    // Well inside the screen, so the window system keeps the size asked for.
    main.resize(760, 560);
    main.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(run.console->openNodeByText("Frame Controller Status"));
    QMdiSubWindow* sub = main.area()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    QWidget* viewport = main.area()->viewport();
    const int fullHeight = viewport->height();
    EXPECT_EQ(sub->geometry(), viewport->rect());

    ASSERT_TRUE(run.console->openNodeByText("Events"));
    QCoreApplication::processEvents();
    EXPECT_LT(viewport->height(), fullHeight);
    EXPECT_EQ(sub->geometry(), viewport->rect());

    main.dockWindow("frmEvents")->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(viewport->height(), fullHeight);
    EXPECT_EQ(sub->geometry(), viewport->rect());

    // A window the operator made smaller stays as it is.
    sub->setGeometry(20, 20, 300, 200);
    main.resize(700, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(sub->geometry(), QRect(20, 20, 300, 200));
}

TEST(EventsWindow, CopiesAndExportsWhatItShows) {
    EventsFixture f;
    f.run.console->openNodeByText("Events");
    ui::frmEvents& w = f.events();
    w.txtFind->setText(QStringLiteral("controller state"));
    ASSERT_EQ(w.form().rowCount(), 1U);

    w.lstEvents->selectAll();
    w.btnCopy->click();
    const std::string copied = QApplication::clipboard()->text().toStdString();
    EXPECT_EQ(copied.rfind("Date\tTime\tCategory\tCard\tText\n", 0), 0U) << copied;
    EXPECT_NE(copied.find("\tController\t\tNew Controller state is: "), std::string::npos);

    QString path;
    w.btnExport->askPath = [&] { return path; };
    w.btnExport->click(); // the dialog was cancelled: nothing is written
    EXPECT_TRUE(f.run.files.files.empty());
    path = QStringLiteral("/tmp/events.csv");
    w.btnExport->click();
    const std::string csv = f.run.files.files["/tmp/events.csv"];
    EXPECT_EQ(csv.rfind("Date,Time,Category,Card,Text\r\n", 0), 0U);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2);
    EXPECT_NE(csv.find(",Controller,,New Controller state is: "), std::string::npos);

    path = QStringLiteral("/ro/events.csv");
    f.run.files.failing["/ro/events.csv"] = true;
    w.btnExport->click();
    EXPECT_EQ(f.run.prompt.messages(),
              std::vector<std::string>{"The events could not be written to /ro/events.csv"});
}

// Every output card of the demo frame stops answering in the default alert mode: the cycle
// polls output after output in consecutive ticks, no box appears, one line per card waits in
// the alerts panel, and a card that flaps while its alert waits is counted in it.
TEST(AlertStorm, NonBlockingAlertsNeverHoldTheTick) {
    EventsFixture f;
    EXPECT_FALSE(f.run.store.read("Options", "Alerts").has_value());
    ASSERT_EQ(f.run.console->alertMode(), AlertMode::Notify);
    EXPECT_TRUE(f.run.console->mnuAlertNotify->isChecked());
    ui::Awareness& awareness = f.run.console->awareness();
    awareness.alerts().acknowledgeAll();

    f.run.prompt.onBox = [](const testing::PromptRecord& box) { ADD_FAILURE() << box.message; };
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(f.run.drill("offline output " + std::to_string(n)), "OK");
    const std::size_t pollsBefore = f.outputPolls().size();
    ASSERT_TRUE(f.run.tickUntil([&] {
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        for (int n = 1; n <= 8; ++n)
            if (f.valid("OUTPUT", n))
                return false;
        return true;
    }));
    // The eight offline polls followed one another, one per tick, in card order.
    const auto polls = f.outputPolls();
    ASSERT_GE(polls.size(), pollsBefore + 8);
    std::vector<std::string> storm(polls.end() - 8, polls.end());
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(storm[static_cast<std::size_t>(n - 1)], "OB " + std::to_string(n));

    ui::frmAlerts* panel = awareness.alertsWindow();
    ASSERT_NE(panel, nullptr);
    SpreadGrid& grid = panel->form().grid();
    // The panel shows the alerts once the news that came with them has been taken in.
    const auto shown = [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !awareness.alertsPending(); }, 1000));
    };
    shown();
    ASSERT_EQ(grid.maxRows(), 8);
    EXPECT_EQ(grid.text(2, 1), "Output 8") << "newest first";
    EXPECT_EQ(grid.text(3, 8), "OUTPUT 1 has gone OFFLINE.");
    EXPECT_EQ(f.run.console->alertBoxes().openBoxes(), 0U);

    // Output 3 comes back (its alert ends) and drops out again while its alert waits.
    f.run.drill("online output 3");
    ASSERT_TRUE(f.run.tickUntil([&] { return f.valid("OUTPUT", 3); }));
    shown();
    EXPECT_EQ(grid.text(5, 6).rfind("ended at ", 0), 0U) << grid.text(5, 6);
    EXPECT_EQ(grid.text(5, 5), "");
    EXPECT_EQ(f.run.console->awareness().btnAlerts->text().toStdString(), "8 alerts (1 ended)");
    f.run.drill("offline output 3");
    ASSERT_TRUE(f.run.tickUntil([&] { return !f.valid("OUTPUT", 3); }));
    shown();
    ASSERT_EQ(grid.maxRows(), 8);
    EXPECT_EQ(grid.text(2, 1), "Output 3");
    EXPECT_EQ(grid.text(3, 1), "OUTPUT 3 has gone OFFLINE.");
    EXPECT_EQ(grid.text(4, 1), "2");
    EXPECT_EQ(grid.text(5, 1), "") << "standing again";
    // Acknowledged, it leaves the panel; the next alert for the card is a new line.
    grid.operatorSelect({{-1, 1, -1, 1}}, 1, 1);
    panel->btnAcknowledge->click();
    shown();
    EXPECT_EQ(grid.maxRows(), 7);
    EXPECT_TRUE(f.run.prompt.boxes.empty());

    // Modal boxes chosen: the next offline card is told in a box of the prompt again, and
    // the panel keeps what it lists.
    f.run.prompt.onBox = nullptr;
    f.run.console->mnuAlertBoxes->trigger();
    EXPECT_EQ(f.run.store.read("Options", "Alerts"), "boxes");
    f.run.drill("online output 3");
    ASSERT_TRUE(f.run.tickUntil([&] { return f.valid("OUTPUT", 3); }));
    f.run.drill("offline output 3");
    ASSERT_TRUE(f.run.tickUntil([&] { return !f.valid("OUTPUT", 3); }));
    EXPECT_EQ(f.run.prompt.messages(), std::vector<std::string>{"Output card 3 has gone offline"});
    shown();
    EXPECT_EQ(grid.maxRows(), 7);
}

TEST(DesktopNotification, NamesTheCardsThatWentOfflineWhileTheConsoleWasNotWatched) {
    EventsFixture f;
    std::vector<std::string> shown;
    f.run.console->notifier().setSink([&](const QString& title, const QString& message) {
        shown.push_back(title.toStdString() + ": " + message.toStdString());
    });
    f.run.console->notifier().setGatherTime(400);
    ui::mdiMain& main = f.run.console->main();

    main.showMinimized();
    f.run.drill("offline output 2");
    f.run.drill("offline matrix 1");
    ASSERT_TRUE(f.run.tickUntil([&] { return !f.valid("OUTPUT", 2) && !f.valid("MATRIX", 1); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }, 2000));
    QTest::qWait(500);
    EXPECT_EQ(shown,
              std::vector<std::string>{"Tessivar: 2 cards have gone offline: Output 2, Matrix 1"});

    // Cards coming back are no news for the desktop.
    shown.clear();
    f.run.drill("online output 2");
    ASSERT_TRUE(f.run.tickUntil([&] { return f.valid("OUTPUT", 2); }));
    QTest::qWait(500);
    EXPECT_TRUE(shown.empty());

    main.showNormal();
    QApplication::setActiveWindow(&main);
    if (!main.isActiveWindow())
        GTEST_SKIP() << "this platform cannot make the main window active";
    f.run.drill("offline output 2");
    ASSERT_TRUE(f.run.tickUntil([&] { return !f.valid("OUTPUT", 2); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.empty());
}

TEST(TrendPlots, ThePowerSummaryPlotsWhatThePollCycleSampled) {
    EventsFixture f;
    ASSERT_TRUE(f.run.console->openNodeByText("Power Supplies"));
    QMdiSubWindow* sub = f.run.console->main().area()->activeSubWindow();
    auto* summary = sub ? qobject_cast<ui::frmPowerSummary*>(sub->widget()) : nullptr;
    ASSERT_NE(summary, nullptr);
    ui::TrendPlot& plot = *summary->trendPlot;
    EXPECT_TRUE(plot.isVisible());
    EXPECT_EQ(plot.cboRange->count(), 3);
    EXPECT_EQ(plot.cboRange->itemText(2), "24 hours");

    plot.refresh();
    ASSERT_EQ(plot.lines().size(), 1U); // the overall power
    EXPECT_GE(plot.lines()[0]->count(), 1);

    plot.cboQuantity->setCurrentText(QStringLiteral("Voltage"));
    ASSERT_EQ(plot.lines().size(), 16U);
    // The demo frame has supplies 1 to 4 only.
    for (std::size_t n = 0; n < 16; ++n)
        EXPECT_EQ(plot.lines()[n]->count() > 0, n < 4) << n + 1;
    EXPECT_EQ(plot.lines()[0]->name(), "Power 1");
    EXPECT_NEAR(plot.lines()[0]->at(0).y(), 28.1, 0.05);

    plot.cboRange->setCurrentIndex(2);
    EXPECT_GE(plot.lines()[0]->count(), 1);
    ASSERT_TRUE(plot.exportTo(QStringLiteral("/tmp/voltage.csv")));
    const std::string csv = f.run.files.files["/tmp/voltage.csv"];
    EXPECT_EQ(csv.rfind("Date,Time,Card,Quantity,Unit,Average,Lowest,Highest\r\n", 0), 0U);
    EXPECT_NE(csv.find(",Power 1,Voltage,V,28.1"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("Power 5"), std::string::npos);

    // Nothing read for 50 s between two spells of readings: the line stops and starts again,
    // in the same colour; the temperature plot marks 81 °C.
    clsTrendHistory& trends = f.run.console->trends();
    const std::int64_t now = trends.nowMs();
    for (std::int64_t s : {-120, -112, -104, -54, -46})
        trends.sample({4, 9, TrendQuantity::Temperature}, now + s * 1000, 45.0F);
    plot.cboRange->setCurrentIndex(0);
    plot.cboQuantity->setCurrentText(QStringLiteral("Temperature"));
    const std::size_t nine = 8;
    EXPECT_EQ(plot.lines()[nine]->name(), "Power 9");
    EXPECT_EQ(plot.lines()[nine]->count(), 2);
    ASSERT_EQ(plot.runsBefore(nine).size(), 1U);
    EXPECT_EQ(plot.runsBefore(nine)[0]->count(), 3);
    EXPECT_EQ(plot.runsBefore(nine)[0]->color(), plot.lines()[nine]->color());
    ASSERT_NE(plot.alarmLine(), nullptr);
    EXPECT_EQ(plot.alarmLine()->at(0).y(), 81.0);
    EXPECT_GE(plot.valueAxis()->max(), 81.0);
    plot.cboQuantity->setCurrentText(QStringLiteral("Voltage"));
    EXPECT_EQ(plot.alarmLine(), nullptr);

    f.run.files.failing["/ro/trend.csv"] = true;
    EXPECT_FALSE(plot.exportTo(QStringLiteral("/ro/trend.csv")));
    EXPECT_EQ(f.run.prompt.messages(),
              std::vector<std::string>{"The trend could not be written to /ro/trend.csv"});
}

// A card window plots its card's temperature; a change made on the frame shows in it.
TEST(TrendPlots, ACardWindowPlotsItsTemperature) {
    RunningConsole run(demoFrame());
    ASSERT_TRUE(run.start());
    run.console->main().resize(1400, 900);
    run.console->main().show();
    ASSERT_TRUE(run.console->openNodeByText("Output 3"));
    QMdiSubWindow* sub = run.console->main().area()->activeSubWindow();
    auto* window = sub ? qobject_cast<ui::CardFrame*>(sub->widget()) : nullptr;
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->trendPlot, nullptr);
    ui::TrendPlot& plot = *window->trendPlot;
    EXPECT_FALSE(plot.cboQuantity->isVisible()); // temperature only
    ASSERT_EQ(plot.lines().size(), 1U);
    EXPECT_EQ(plot.lines()[0]->name(), "Output 3");

    const TrendKey key{1, 3, TrendQuantity::Temperature};
    clsTrendHistory& trends = run.console->trends();
    ASSERT_TRUE(run.tickUntil([&] { return !trends.points(key, TrendRange::OneHour).empty(); }));
    EXPECT_EQ(trends.points(key, TrendRange::OneHour).back().max, 78); // the demo runs it hot

    EXPECT_EQ(run.drill("temp output 3 52"), "OK");
    ASSERT_TRUE(
        run.tickUntil([&] { return trends.points(key, TrendRange::TenMinutes).back().min == 52; }));
    plot.refresh();
    ASSERT_GE(plot.lines()[0]->count(), 1);
    EXPECT_LT(plot.lines()[0]->at(plot.lines()[0]->count() - 1).y(), 78);
    EXPECT_LE(plot.valueAxis()->min(), 52);
    EXPECT_GE(plot.valueAxis()->max(), 78);

    // The window is closed while its export dialog is open: nothing is written for it, and
    // it goes once the dialog has returned.
    QPointer<QMdiSubWindow> open = sub;
    plot.btnExport->askPath = [&] {
        sub->close();
        return QStringLiteral("/tmp/closed.csv");
    };
    plot.btnExport->click();
    EXPECT_EQ(run.files.files.count("/tmp/closed.csv"), 0U);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull());
}

} // namespace
} // namespace tessivar
