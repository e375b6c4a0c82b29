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
            for (int c = 1; c <= kAlertColumnCount; ++c)
                line += (c > 1 ? " | " : "") + form.grid().text(c, r);
            out.push_back(line);
        }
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
    p.form.openCard = [&](const std::string& card) { opened.push_back(card); };
    p.list.raise("", "Sync1 reference is lost (BAD).", at(9, 0, 0));
    p.list.raise("Power 4", "POWER 4 fan 2 has stopped.", at(9, 0, 1));
    p.rows();
    for (int row : {1, 2, 3, 0})
        p.form.grid().operatorActivateRow(row);
    EXPECT_EQ(opened, std::vector<std::string>{"Power 4"});
}

} // namespace
} // namespace tessivar
