#include "views/frmAlerts.h"

#include "common/SettingsStore.h"
#include "common/TimeFormatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivar {
namespace {

LocalDateTime at(int hour, int minute, int second) {
    return {2007, 5, 22, hour, minute, second};
}

struct AlertsPanel {
    AlertList list;
    FixedTimeFormatter formatter;
    frmAlerts form{list, formatter};

    std::vector<std::string> rows() {
        form.refresh();
        std::vector<std::string> out;
        for (int r = 1; r <= form.grid().maxRows(); ++r) {
            std::string line;
            for (int c = 1; c <= form.grid().maxCols(); ++c)
                line += (c > 1 ? " | " : "") + form.grid().text(c, r);
            out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> headings() const {
        std::vector<std::string> out;
        for (int c = 1; c <= form.grid().maxCols(); ++c)
            out.push_back(form.grid().columnHeader(c));
        return out;
    }
};

// Newest first; a repeat of a listed alert is counted in it and moves to the top with its new
// time; the same card with another text is an alert of its own.
TEST(AlertsPanel, NewestFirstWithRepeatsCounted) {
    AlertsPanel p;
    p.list.raise("Output 3", "Output card 3 has gone offline", at(14, 5, 9));
    p.list.raise("Input 1", "Input card 1 has gone offline", at(14, 5, 10));
    p.list.raise("Output 3", "Output card 3 has gone offline", at(14, 6, 0));
    p.list.raise("Output 3", "OUTPUT 3 5V rail is bad.", at(14, 6, 1));
    p.list.raise("", "The link to the frame controller is lost: refused.", at(14, 7, 0));
    EXPECT_EQ(p.rows(),
              (std::vector<std::string>{
                  "2:07:00 PM |  | The link to the frame controller is lost: refused. |  | ",
                  "2:06:01 PM | Output 3 | OUTPUT 3 5V rail is bad. |  | ",
                  "2:06:00 PM | Output 3 | Output card 3 has gone offline | 2 | ",
                  "2:05:10 PM | Input 1 | Input card 1 has gone offline |  | ",
              }));
}

// Acknowledge takes the selected rows' alerts, even when newer alerts have pushed them down
// since the operator selected them; Acknowledge all empties the panel.
TEST(AlertsPanel, AcknowledgeTakesWhatWasSelected) {
    AlertsPanel p;
    int told = 0;
    p.form.acknowledged = [&](const std::vector<ListedAlert>&, const std::string&) { ++told; };
    p.list.raise("Output 1", "Output card 1 has gone offline", at(14, 0, 1));
    p.list.raise("Output 2", "Output card 2 has gone offline", at(14, 0, 2));
    p.list.raise("Output 3", "Output card 3 has gone offline", at(14, 0, 3));
    p.rows();
    // The operator selects "Output 2" (row 2) and the cell of "Output 1" (row 3) ...
    p.form.grid().operatorSelect({{-1, 2, -1, 2}, {3, 3, 3, 3}}, 3, 3);
    // ... and two more alerts come before the click.
    p.list.raise("Matrix 1", "Matrix card 1 has gone offline", at(14, 0, 4));
    p.list.raise("Output 3", "Output card 3 has gone offline", at(14, 0, 5));
    p.rows();
    p.form.acknowledgeSelected();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(p.rows(), (std::vector<std::string>{
                            "2:00:05 PM | Output 3 | Output card 3 has gone offline | 2 | ",
                            "2:00:04 PM | Matrix 1 | Matrix card 1 has gone offline |  | ",
                        }));
    // Nothing selected: nothing taken.
    p.form.acknowledgeSelected();
    EXPECT_EQ(p.list.size(), 2U);
    EXPECT_EQ(told, 1);
    p.form.acknowledgeAll();
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(p.rows().empty());
    // An acknowledged alert that comes again is listed afresh, counted from one.
    p.list.raise("Output 1", "Output card 1 has gone offline", at(14, 1, 0));
    EXPECT_EQ(p.rows(), std::vector<std::string>{
                            "2:01:00 PM | Output 1 | Output card 1 has gone offline |  | "});
}

// Recovery marks the alert of what it ends, and only that one: the same card and topic.
// The alert waits for the operator all the same, drawn apart; if its cause comes back it
// waits again, counted, as a flapping card's does.
TEST(AlertsPanel, RecoveryMarksTheAlertEnded) {
    AlertsPanel p;
    p.list.raise("Output 5", "OUTPUT 5 has gone OFFLINE.", at(14, 0, 0), kTopicOffline);
    p.list.raise("Output 5",
                 "OUTPUT 5 is at 88\xC2\xB0"
                 "C (81\xC2\xB0"
                 "C or more).",
                 at(14, 0, 1), "hot");
    p.list.raise("Output 6", "OUTPUT 6 has gone OFFLINE.", at(14, 0, 2), kTopicOffline);
    p.list.raise("", "The link to the frame controller is lost: refused.", at(14, 0, 3),
                 kTopicLink);
    p.list.raise("", "Cards changed.", at(14, 0, 4));

    EXPECT_EQ(p.list.end("Output 5", kTopicOffline, at(14, 5, 0)), 1U);
    EXPECT_EQ(p.list.end("Output 5", kTopicOffline, at(14, 6, 0)), 0U) << "ended once";
    EXPECT_EQ(p.list.end("Output 7", kTopicOffline, at(14, 6, 0)), 0U);
    EXPECT_EQ(p.list.end("", {}, at(14, 6, 0)), 0U) << "an alert with no topic never ends";
    EXPECT_EQ(p.list.end("", kTopicLink, at(14, 7, 0)), 1U);
    EXPECT_EQ(p.rows(),
              (std::vector<std::string>{
                  "2:00:04 PM |  | Cards changed. |  | ",
                  "2:00:03 PM |  | The link to the frame controller is lost: refused. |  | "
                  "ended at 2:07:00 PM",
                  "2:00:02 PM | Output 6 | OUTPUT 6 has gone OFFLINE. |  | ",
                  "2:00:01 PM | Output 5 | OUTPUT 5 is at 88\xC2\xB0"
                  "C (81\xC2\xB0"
                  "C or more). |  | ",
                  "2:00:00 PM | Output 5 | OUTPUT 5 has gone OFFLINE. |  | ended at 2:05:00 PM",
              }));
    EXPECT_EQ(p.form.grid().rowColour(2), std::optional<Colour>(kEndedRowColour));
    EXPECT_EQ(p.form.grid().rowColour(3), std::nullopt);
    EXPECT_EQ(p.list.endedCount(), 2U);
    EXPECT_EQ(waitingAlertsText(p.list.size(), p.list.endedCount()), "5 alerts (2 ended)");
    EXPECT_EQ(waitingAlertsText(1), "1 alert");
    EXPECT_EQ(waitingAlertsText(0), "No alerts");

    // The card goes offline again before the operator looked: one line, counted, standing.
    p.list.raise("Output 5", "OUTPUT 5 has gone OFFLINE.", at(14, 8, 0), kTopicOffline);
    EXPECT_EQ(p.rows().front(), "2:08:00 PM | Output 5 | OUTPUT 5 has gone OFFLINE. | 2 | ");
    EXPECT_EQ(p.form.grid().rowColour(1), std::nullopt);
    EXPECT_EQ(p.list.endedCount(), 1U);
}

// With "acknowledge alerts that ended" on, an alert leaves the panel as its cause ends, and
// switching it on takes those already ended; alerts still standing stay. Stored under
// "Options", off unless "1".
TEST(AlertsPanel, EndedAlertsCanAcknowledgeThemselves) {
    AlertsPanel p;
    p.list.raise("Output 5", "OUTPUT 5 has gone OFFLINE.", at(14, 0, 0), kTopicOffline);
    p.list.raise("Output 6", "OUTPUT 6 has gone OFFLINE.", at(14, 0, 1), kTopicOffline);
    p.list.raise("Power 4", "POWER 4 fan 2 has stopped.", at(14, 0, 2), "fan 2");
    p.list.end("Output 5", kTopicOffline, at(14, 1, 0));
    EXPECT_EQ(p.list.size(), 3U);
    p.list.setAcknowledgeEnded(true);
    EXPECT_EQ(p.rows(), (std::vector<std::string>{
                            "2:00:02 PM | Power 4 | POWER 4 fan 2 has stopped. |  | ",
                            "2:00:01 PM | Output 6 | OUTPUT 6 has gone OFFLINE. |  | ",
                        }));
    p.list.end("Power 4", "fan 2", at(14, 2, 0));
    EXPECT_EQ(p.rows(),
              std::vector<std::string>{"2:00:01 PM | Output 6 | OUTPUT 6 has gone OFFLINE. |  | "});
    p.list.setAcknowledgeEnded(false);
    p.list.end("Output 6", kTopicOffline, at(14, 3, 0));
    EXPECT_EQ(p.list.size(), 1U) << "off again: it waits for the operator";

    for (const auto& [stored, on] : {std::pair<const char*, bool>{nullptr, false},
                                     {"1", true},
                                     {"0", false},
                                     {"yes", false}}) {
        MemorySettingsStore store;
        if (stored)
            store.write("Options", "AcknowledgeEnded", stored);
        EXPECT_EQ(readAcknowledgeEnded(store), on) << (stored ? stored : "(missing)");
    }
    MemorySettingsStore store;
    writeAcknowledgeEnded(store, true);
    EXPECT_EQ(store.read("Options", "AcknowledgeEnded"), "1");
    writeAcknowledgeEnded(store, false);
    EXPECT_EQ(store.read("Options", "AcknowledgeEnded"), "0");
}

// An acknowledgement carries the note typed for it to whoever keeps the history, then the
// note is spent; the history's words name the alert, when it ended, who and the note, on one
// line.
TEST(AlertsPanel, AnAcknowledgementCarriesItsNote) {
    AlertsPanel p;
    std::vector<std::string> kept;
    p.form.acknowledged = [&](const std::vector<ListedAlert>& alerts, const std::string& note) {
        for (const ListedAlert& a : alerts)
            kept.push_back(acknowledgementText(a, note, "jdoe", p.formatter));
    };
    p.list.raise("Output 5", "OUTPUT 5 has gone OFFLINE.", at(14, 0, 0), kTopicOffline);
    p.list.raise("Output 6", "OUTPUT 6 has gone OFFLINE.", at(14, 0, 1), kTopicOffline);
    p.list.end("Output 5", kTopicOffline, at(14, 5, 0));
    p.rows();
    p.form.grid().operatorSelect({{-1, 2, -1, 2}}, 1, 2);
    p.form.note = "  card reseated,\nall good  ";
    p.form.acknowledgeSelected();
    EXPECT_EQ(kept, std::vector<std::string>{"Acknowledged \"OUTPUT 5 has gone OFFLINE.\" (ended "
                                             "at 2:05:00 PM) by jdoe: card reseated, all good"});
    EXPECT_EQ(p.form.note, "");
    p.form.acknowledgeAll();
    EXPECT_EQ(kept.back(), "Acknowledged \"OUTPUT 6 has gone OFFLINE.\" by jdoe");
}

TEST(AlertsPanel, ARowOpensItsCard) {
    AlertsPanel p;
    std::vector<std::string> opened;
    p.form.openCard = [&](const std::string&, const std::string& card) { opened.push_back(card); };
    p.list.raise("", "Sync1 reference is lost (BAD).", at(9, 0, 0));
    p.list.raise("Power 4", "POWER 4 fan 2 has stopped.", at(9, 0, 1));
    p.rows();
    for (int row : {1, 2, 3, 0})
        p.form.grid().operatorActivateRow(row);
    EXPECT_EQ(opened, std::vector<std::string>{"Power 4"});
}

// With several frames each alert names its frame: the same card and text in two frames are two
// alerts, a row opens its card in its own frame, an end is of its own frame's alert, and
// closing a frame takes its alerts away.
TEST(AlertsPanel, SeveralFramesEachAlertNamesItsFrame) {
    AlertsPanel p;
    std::vector<std::string> opened;
    p.form.openCard = [&](const std::string& frame, const std::string& card) {
        opened.push_back(frame + ": " + card);
    };
    const std::string offline = "offline";
    p.list.raise("Output 3", "Output card 3 has gone offline", at(9, 0, 0), offline, "a");
    p.list.raise("Output 3", "Output card 3 has gone offline", at(9, 0, 1), offline, "b");
    p.list.raise("Output 3", "Output card 3 has gone offline", at(9, 0, 2), offline, "a");
    p.form.setShowFrames(true);
    EXPECT_EQ(p.headings(),
              (std::vector<std::string>{"Time", "Frame", "Card", "Alert", "Count", "Ended"}));
    EXPECT_EQ(p.rows(), (std::vector<std::string>{
                            "9:00:02 AM | a | Output 3 | Output card 3 has gone offline | 2 | ",
                            "9:00:01 AM | b | Output 3 | Output card 3 has gone offline |  | ",
                        }));
    EXPECT_EQ(p.list.countOf("a"), 1U);
    p.form.grid().operatorActivateRow(2);
    EXPECT_EQ(opened, std::vector<std::string>{"b: Output 3"});
    // Frame b's card answers again; frame a's output card 3 still does not.
    EXPECT_EQ(p.list.end("Output 3", offline, at(9, 0, 3), "b"), 1U);
    EXPECT_EQ(
        p.rows(),
        (std::vector<std::string>{
            "9:00:02 AM | a | Output 3 | Output card 3 has gone offline | 2 | ",
            "9:00:01 AM | b | Output 3 | Output card 3 has gone offline |  | ended at 9:00:03 AM",
        }));
    p.list.acknowledgeFrame("a");
    EXPECT_EQ(p.rows(),
              (std::vector<std::string>{"9:00:01 AM | b | Output 3 | Output card 3 has gone "
                                        "offline |  | ended at 9:00:03 AM"}));
    // Back to one frame: the panel as it always was.
    p.form.setShowFrames(false);
    EXPECT_EQ(p.headings(), (std::vector<std::string>{"Time", "Card", "Alert", "Count", "Ended"}));
    EXPECT_EQ(p.rows(), (std::vector<std::string>{"9:00:01 AM | Output 3 | Output card 3 has gone "
                                                  "offline |  | ended at 9:00:03 AM"}));
}

} // namespace
} // namespace tessivar
