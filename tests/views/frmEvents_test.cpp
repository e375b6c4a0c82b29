/*
 * Exercises the events window model, which lists a clsEventRecorder's history newest first. A
 * fixture feeds poll events through the recorder while a fake clock steps one second per event,
 * and the form turns each entry into date, time, category, card and text cells. Filters on
 * category, card, text and frame pick the rows shown. The form reports top inserts, bottom
 * removals and resets to an attached IView in begin/end pairs. Rows route to card windows, and the
 * shown rows export as CSV or copy as tab-separated text; several recorders can also feed one
 * console recorder that labels each entry with its frame.
 */
#include "views/frmEvents.h"

#include "common/TimeFormatter.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

namespace tessivar {
namespace {

// Logs each view callback as a string so a test can compare the exact order of the notifications
// the form sends.
class RecordingView : public frmEvents::IView {
public:
    void beginInsertTop(std::size_t count) override {
        calls.push_back("insert " + std::to_string(count));
    }
    void endInsertTop() override { calls.push_back("inserted"); }
    void beginRemoveBottom(std::size_t first, std::size_t last) override {
        calls.push_back("remove " + std::to_string(first) + ".." + std::to_string(last));
    }
    void endRemoveBottom() override { calls.push_back("removed"); }
    void beginReset() override { calls.push_back("reset"); }
    void endReset() override { calls.push_back("was reset"); }
    void cardsChanged() override { calls.push_back("cards"); }
    std::vector<std::string> calls;
};

struct EventsFixture {
    // The capacity caps how many entries the recorder keeps; the oldest are dropped once it is
    // exceeded.
    explicit EventsFixture(std::size_t capacity = clsEventRecorder::kDefaultCapacity)
        : recorder(clock, capacity) {}

    // Records a card event with no raw text, then advances the fake clock one second so the next
    // entry's time differs.
    void card(PollEvent::Kind kind, std::int16_t category, std::int16_t number,
              const std::string& text) {
        recorder.pollEvent({kind, category, number, text, 0, {}});
        clock.local.second += 1;
    }
    // Records a frame-wide event with category and number zero and keeps its raw text, then
    // advances the clock one second.
    void frame(PollEvent::Kind kind, const std::string& text, const std::string& raw) {
        recorder.pollEvent({kind, 0, 0, text, 0, raw});
        clock.local.second += 1;
    }
    // The usual night: output 3 drops out and comes back, errors on input 2, the controller
    // goes to standby, a supply's fan alarm.
    void night() {
        card(PollEvent::Kind::CardOffline, 1, 3, "OUTPUT 3 has gone OFFLINE.");
        card(PollEvent::Kind::NewErrors, 2, 2, "INPUT 2 has 4 New errors.");
        frame(PollEvent::Kind::ControllerState, "New Controller state is: STANDBY", "STANDBY");
        card(PollEvent::Kind::CardOnline, 1, 3, "OUTPUT 3 has gone ONLINE.");
        // This one alarm yields two entries with the same time: an Alarm with its line breaks
        // collapsed, and a Fan alarm on Power 3. That is why night() gives seven rows from six
        // events.
        frame(PollEvent::Kind::Alarm, "New Alarm: FAN:\r\n  PWR 3 fan 1\r\n",
              "FAN:\r\n  PWR 3 fan 1\r\n");
        card(PollEvent::Kind::CardOffline, 5, 19, "Fan controller 2 has gone offline");
    }
    // Collects column 4, the text, of each shown row.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (std::size_t r = 0; r < form.rowCount(); ++r)
            out.push_back(form.cell(r, 4));
        return out;
    }

    testing::FakeClock clock;
    FixedTimeFormatter formatter;
    clsEventRecorder recorder;
    frmEvents form{recorder, formatter};
};

TEST(EventsWindow, ListsNewestFirstWithDateTimeCategoryCardAndText) {
    EventsFixture f;
    f.night();
    ASSERT_EQ(f.form.rowCount(), 7U);
    const std::vector<std::vector<std::string>> rows = {
        {"12/11/2026", "9:30:10 AM", "Card", "Fan Controller 2",
         "Fan controller 2 has gone offline"},
        {"12/11/2026", "9:30:09 AM", "Fan alarm", "Power 3", "PWR 3 fan 1"},
        {"12/11/2026", "9:30:09 AM", "Alarm", "", "New Alarm: FAN: PWR 3 fan 1"},
        {"12/11/2026", "9:30:08 AM", "Card", "Output 3", "OUTPUT 3 has gone ONLINE."},
        {"12/11/2026", "9:30:07 AM", "Controller", "", "New Controller state is: STANDBY"},
        {"12/11/2026", "9:30:06 AM", "Errors", "Input 2", "INPUT 2 has 4 New errors."},
        {"12/11/2026", "9:30:05 AM", "Card", "Output 3", "OUTPUT 3 has gone OFFLINE."},
    };
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < kEventColumnCount; ++c)
            EXPECT_EQ(f.form.cell(r, c), rows[r][static_cast<std::size_t>(c)]) << r << "," << c;
    // A row past the end reads as an empty cell rather than failing.
    EXPECT_EQ(f.form.cell(7, 0), "");
    // Card choices follow a fixed order rather than the order the cards first appeared (Output 3
    // came first); only cards that have entries are listed.
    EXPECT_EQ(f.form.cardChoices(), (std::vector<std::string>{"All cards", "Input 2", "Output 3",
                                                              "Power 3", "Fan Controller 2"}));
    // Every category is offered, whether or not any entry has it.
    EXPECT_EQ(f.form.categoryChoices(),
              (std::vector<std::string>{"All categories", "Card", "Errors", "Controller", "Alarm",
                                        "Power alarm", "Fan alarm", "Link", "Fault", "Frame",
                                        "Acknowledged", "Switch"}));
}

TEST(EventsWindow, FiltersByCategoryCardAndTextTogether) {
    struct Case {
        const char* category;
        const char* card;
        const char* text;
        std::vector<std::string> shown;
    };
    // Filters combine, so a row shows only when it passes the category, card and text filters
    // together. The text match ignores case, so "offline" finds both "OFFLINE." and "offline".
    // Power 3 matches only the Fan alarm entry, because the Alarm entry it came from has no card.
    const Case cases[] = {
        {"Card",
         "All cards",
         "",
         {"Fan controller 2 has gone offline", "OUTPUT 3 has gone ONLINE.",
          "OUTPUT 3 has gone OFFLINE."}},
        {"All categories",
         "Output 3",
         "",
         {"OUTPUT 3 has gone ONLINE.", "OUTPUT 3 has gone OFFLINE."}},
        {"All categories",
         "All cards",
         "offline",
         {"Fan controller 2 has gone offline", "OUTPUT 3 has gone OFFLINE."}},
        {"Card", "Output 3", "online", {"OUTPUT 3 has gone ONLINE."}},
        {"Errors", "Output 3", "", {}},
        {"Controller", "All cards", "STANDBY", {"New Controller state is: STANDBY"}},
        {"All categories", "Power 3", "", {"PWR 3 fan 1"}},
    };
    EventsFixture f;
    f.night();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + "/" + c.card + "/" + c.text);
        f.form.setFilterChoices(c.category, c.card, c.text);
        EXPECT_EQ(f.texts(), c.shown);
    }
    // New entries that pass the filter join the top; others stay out.
    f.form.setFilterChoices("Card", "Output 3", "");
    // Output 4 fails the card filter, so only the Output 3 entry joins the top.
    f.card(PollEvent::Kind::CardOffline, 1, 4, "OUTPUT 4 has gone OFFLINE.");
    f.card(PollEvent::Kind::CardOffline, 1, 3, "OUTPUT 3 has gone OFFLINE.");
    EXPECT_EQ(f.texts(),
              (std::vector<std::string>{"OUTPUT 3 has gone OFFLINE.", "OUTPUT 3 has gone ONLINE.",
                                        "OUTPUT 3 has gone OFFLINE."}));
    f.form.setFilterChoices("All categories", "All cards", "");
    // Clearing the filters shows all nine entries, the filtered-out Output 4 entry included, since
    // filtering hides rows without dropping them from the recorder.
    EXPECT_EQ(f.form.rowCount(), 9U);
}

// The view hears of each change before and after it, as an item model must; entries the
// history drops at its cap leave the bottom of the list.
TEST(EventsWindow, TellsItsViewOfInsertsRemovalsAndResets) {
    // Capacity 3, so the fourth event drops the oldest entry.
    EventsFixture f(3);
    RecordingView view;
    f.form.setView(&view);
    // Setting the filter rebuilds the list, which the view hears as one reset pair.
    f.form.setFilterChoices("Card", "All cards", "");
    f.card(PollEvent::Kind::CardOffline, 1, 1, "OUTPUT 1 has gone OFFLINE.");
    f.card(PollEvent::Kind::NewErrors, 1, 1, "OUTPUT 1 has 2 New errors.");
    f.card(PollEvent::Kind::CardOnline, 1, 1, "OUTPUT 1 has gone ONLINE.");
    f.card(PollEvent::Kind::CardOffline, 2, 1, "INPUT 1 has gone OFFLINE."); // drops the first
    // Traced: Output 1 offline adds a card choice ("cards") and then one row. The errors entry
    // fails the Card filter and sends nothing. Output 1 online adds a row. Input 1 adds a card
    // choice and a row, and the cap then drops Output 1 offline, which sat at shown row 2, so the
    // removal comes after the insert.
    EXPECT_EQ(view.calls,
              (std::vector<std::string>{"reset", "was reset", "cards", "insert 1", "inserted",
                                        "insert 1", "inserted", "cards", "insert 1", "inserted",
                                        "remove 2..2", "removed"}));
    EXPECT_EQ(f.texts(),
              (std::vector<std::string>{"INPUT 1 has gone OFFLINE.", "OUTPUT 1 has gone ONLINE."}));
    // The recorder still holds three entries, with the hidden errors entry among them.
    EXPECT_EQ(f.recorder.size(), 3U);
}

TEST(EventsWindow, ARowOpensItsCardsWindow) {
    EventsFixture f;
    f.night();
    struct Case {
        std::size_t row;
        std::optional<WindowRoute> route;
    };
    // The Fan alarm row opens Power 3 in a power card window titled "Power Supply 3". The Alarm
    // row has no card, and row 99 is past the end, so both give no route.
    const Case cases[] = {
        {0, WindowRoute{RouteKind::Card, "frmFanController", "Fan Controller 2", "POWER", 19}},
        {1, WindowRoute{RouteKind::Card, "frmPowerCard", "Power Supply 3", "POWER", 3}},
        {2, std::nullopt},
        {3, WindowRoute{RouteKind::Card, "frmOutputCard", "Output 3", "OUTPUT", 3}},
        {5, WindowRoute{RouteKind::Card, "frmInputCard", "Input 2", "INPUT", 2}},
        {99, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const auto route = f.form.routeForRow(c.row);
        ASSERT_EQ(route.has_value(), c.route.has_value());
        if (!route)
            continue;
        // The RouteKind field is not compared, only window kind, title, category and number.
        EXPECT_EQ(route->windowKind, c.route->windowKind);
        EXPECT_EQ(route->title, c.route->title);
        EXPECT_EQ(route->category, c.route->category);
        EXPECT_EQ(route->cardNumber, c.route->cardNumber);
    }
}

TEST(EventsWindow, ExportsTheShownRowsAsCsvByteForByte) {
    EventsFixture f;
    f.night();
    // Adds an alarm whose text holds quotes and a comma, to exercise CSV quoting.
    f.frame(PollEvent::Kind::Alarm, "New Alarm: OVERTEMP: \"IN 3\", hot", "x");
    testing::MemoryFileSystem files;
    ASSERT_TRUE(f.form.exportCsv(files, "/tmp/events.csv"));
    // The CSV uses ISO dates, 24-hour times and CRLF line ends. A field holding quotes or a comma
    // is wrapped in quotes with its own quotes doubled, while the FAN alarm's text already has its
    // line breaks collapsed.
    EXPECT_EQ(files.files["/tmp/events.csv"],
              "Date,Time,Category,Card,Text\r\n"
              "2026-12-11,09:30:11,Alarm,,\"New Alarm: OVERTEMP: \"\"IN 3\"\", hot\"\r\n"
              "2026-12-11,09:30:10,Card,Fan Controller 2,Fan controller 2 has gone offline\r\n"
              "2026-12-11,09:30:09,Fan alarm,Power 3,PWR 3 fan 1\r\n"
              "2026-12-11,09:30:09,Alarm,,New Alarm: FAN: PWR 3 fan 1\r\n"
              "2026-12-11,09:30:08,Card,Output 3,OUTPUT 3 has gone ONLINE.\r\n"
              "2026-12-11,09:30:07,Controller,,New Controller state is: STANDBY\r\n"
              "2026-12-11,09:30:06,Errors,Input 2,INPUT 2 has 4 New errors.\r\n"
              "2026-12-11,09:30:05,Card,Output 3,OUTPUT 3 has gone OFFLINE.\r\n");
    // Only what the filter shows goes out.
    f.form.setFilterChoices("All categories", "Output 3", "");
    ASSERT_TRUE(f.form.exportCsv(files, "/tmp/output3.csv"));
    EXPECT_EQ(files.files["/tmp/output3.csv"],
              "Date,Time,Category,Card,Text\r\n"
              "2026-12-11,09:30:08,Card,Output 3,OUTPUT 3 has gone ONLINE.\r\n"
              "2026-12-11,09:30:05,Card,Output 3,OUTPUT 3 has gone OFFLINE.\r\n");
    f.form.setFilterChoices("All categories", "All cards", "");
    // Marks the path as failing on the fake file system, so exportCsv returns false.
    files.failing["/ro/events.csv"] = true;
    EXPECT_FALSE(f.form.exportCsv(files, "/ro/events.csv"));

    // Copies shown rows 1 and 5 as tab-separated lines under a header, keeping the on-screen date
    // and time forms and LF line ends; row 0 is now the added OVERTEMP alarm.
    EXPECT_EQ(f.form.copyText({1, 5}),
              "Date\tTime\tCategory\tCard\tText\n"
              "12/11/2026\t9:30:10 AM\tCard\tFan Controller 2\tFan controller 2 has gone offline\n"
              "12/11/2026\t9:30:07 AM\tController\t\tNew Controller state is: STANDBY\n");
}

// The console's history of several frames: each frame's entries adopted with its label, in the
// order they came, numbered anew; the frame in a column of its own, in the filter, the copy
// and the export.
TEST(EventsWindow, SeveralFramesShareOneHistoryWithTheFrameInAColumn) {
    testing::FakeClock clock;
    FixedTimeFormatter formatter;
    clsEventRecorder a(clock);
    clsEventRecorder b(clock);
    clsEventRecorder console(clock);
    // Each frame recorder forwards every entry it records to console with its frame label, and
    // console numbers adopted entries in its own sequence.
    a.subscribe([&](const EventEntry& e) { console.adopt(e, "studio A"); });
    b.subscribe([&](const EventEntry& e) { console.adopt(e, "b"); });
    frmEvents form(console, formatter);
    RecordingView view;
    form.setView(&view);
    a.pollEvent({PollEvent::Kind::CardOffline, 1, 3, "OUTPUT 3 has gone OFFLINE.", 0, {}});
    clock.local.second += 1;
    b.pollEvent({PollEvent::Kind::CardOffline, 1, 3, "OUTPUT 3 has gone OFFLINE.", 0, {}});
    clock.local.second += 1;
    // A Link note with no card, recorded at the clock's current time.
    b.note(EventCategory::Link, {}, {}, "Unable to connect.");
    // Showing frames inserts a Frame column after Time, which shifts Category, Card and Text right
    // by one.
    form.setShowFrames(true);
    EXPECT_EQ(form.columns(),
              (std::vector<std::string>{"Date", "Time", "Frame", "Category", "Card", "Text"}));
    ASSERT_EQ(form.rowCount(), 3U);
    // The newest entry is the third one console adopted and so carries console's sequence 3,
    // whatever the frame recorders numbered it.
    EXPECT_EQ(form.entry(0)->sequence, 3U);
    const std::vector<std::vector<std::string>> rows = {
        {"12/11/2026", "9:30:07 AM", "b", "Link", "", "Unable to connect."},
        {"12/11/2026", "9:30:06 AM", "b", "Card", "Output 3", "OUTPUT 3 has gone OFFLINE."},
        {"12/11/2026", "9:30:05 AM", "studio A", "Card", "Output 3", "OUTPUT 3 has gone OFFLINE."},
    };
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(form.cell(r, c), rows[r][static_cast<std::size_t>(c)]) << r << "," << c;
    // Frames appear in the order their first entries came.
    EXPECT_EQ(form.frameChoices(), (std::vector<std::string>{"All frames", "studio A", "b"}));
    // A frame's route is its card's: which frame's window it opens is the entry's frame.
    ASSERT_TRUE(form.routeForRow(2));
    EXPECT_EQ(form.entry(2)->frame, "studio A");

    // The fourth filter choice picks a frame, so only b's Output 3 entry remains.
    form.setFilterChoices("All categories", "Output 3", "", "b");
    ASSERT_EQ(form.rowCount(), 1U);
    EXPECT_EQ(form.csv(), "Date,Time,Frame,Category,Card,Text\r\n"
                          "2026-12-11,09:30:06,b,Card,Output 3,OUTPUT 3 has gone OFFLINE.\r\n");
    // With an empty selection, the copy holds the one row the filter shows.
    EXPECT_EQ(form.copyText({}), "Date\tTime\tFrame\tCategory\tCard\tText\n"
                                 "12/11/2026\t9:30:06 AM\tb\tCard\tOutput 3\tOUTPUT 3 has gone "
                                 "OFFLINE.\n");
    // Back to one frame: the columns as they always were.
    form.setShowFrames(false);
    // Without frames, column 2 is Category again.
    EXPECT_EQ(form.cell(0, 2), "Card");
    EXPECT_EQ(form.csv().substr(0, 30), "Date,Time,Category,Card,Text\r\n");
    // Detaches the view, which is declared after form and so destroyed first, leaving the form no
    // pointer to it.
    form.setView(nullptr);
}

TEST(EventsWindow, OfflineNotificationsNameTheirCards) {
    // No cards give an empty text, one card is named on its own, and several give the count
    // followed by the names in the order passed.
    EXPECT_EQ(offlineNotificationText({}), "");
    EXPECT_EQ(offlineNotificationText({"Output 3"}), "Output 3 has gone offline");
    EXPECT_EQ(offlineNotificationText({"Output 1", "Output 2", "Fan Controller 1"}),
              "3 cards have gone offline: Output 1, Output 2, Fan Controller 1");
}

} // namespace
} // namespace tessivar
