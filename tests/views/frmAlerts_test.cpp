#include "views/frmAlerts.h"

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
    EXPECT_EQ(p.rows(), (std::vector<std::string>{
                            "2:07:00 PM |  | The link to the frame controller is lost: refused. | ",
                            "2:06:01 PM | Output 3 | OUTPUT 3 5V rail is bad. | ",
                            "2:06:00 PM | Output 3 | Output card 3 has gone offline | 2",
                            "2:05:10 PM | Input 1 | Input card 1 has gone offline | ",
                        }));
}

// Acknowledge takes the selected rows' alerts, even when newer alerts have pushed them down
// since the operator selected them; Acknowledge all empties the panel.
TEST(AlertsPanel, AcknowledgeTakesWhatWasSelected) {
    AlertsPanel p;
    int told = 0;
    p.form.acknowledged = [&] { ++told; };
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
                            "2:00:05 PM | Output 3 | Output card 3 has gone offline | 2",
                            "2:00:04 PM | Matrix 1 | Matrix card 1 has gone offline | ",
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
                            "2:01:00 PM | Output 1 | Output card 1 has gone offline | "});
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
// alerts, a row opens its card in its own frame, and closing a frame takes its alerts away.
TEST(AlertsPanel, SeveralFramesEachAlertNamesItsFrame) {
    AlertsPanel p;
    std::vector<std::string> opened;
    p.form.openCard = [&](const std::string& frame, const std::string& card) {
        opened.push_back(frame + ": " + card);
    };
    p.list.raise("Output 3", "Output card 3 has gone offline", at(9, 0, 0), "a");
    p.list.raise("Output 3", "Output card 3 has gone offline", at(9, 0, 1), "b");
    p.list.raise("Output 3", "Output card 3 has gone offline", at(9, 0, 2), "a");
    p.form.setShowFrames(true);
    EXPECT_EQ(p.headings(), (std::vector<std::string>{"Time", "Frame", "Card", "Alert", "Count"}));
    EXPECT_EQ(p.rows(), (std::vector<std::string>{
                            "9:00:02 AM | a | Output 3 | Output card 3 has gone offline | 2",
                            "9:00:01 AM | b | Output 3 | Output card 3 has gone offline | ",
                        }));
    EXPECT_EQ(p.list.countOf("a"), 1U);
    p.form.grid().operatorActivateRow(2);
    EXPECT_EQ(opened, std::vector<std::string>{"b: Output 3"});
    p.list.acknowledgeFrame("a");
    EXPECT_EQ(p.rows(), (std::vector<std::string>{
                            "9:00:01 AM | b | Output 3 | Output card 3 has gone offline | "}));
    // Back to one frame: the panel as it always was.
    p.form.setShowFrames(false);
    EXPECT_EQ(p.headings(), (std::vector<std::string>{"Time", "Card", "Alert", "Count"}));
    EXPECT_EQ(p.rows(), (std::vector<std::string>{
                            "9:00:01 AM | Output 3 | Output card 3 has gone offline | "}));
}

} // namespace
} // namespace tessivar
