// Numbers the console reads from replies, files, settings and typed fields have "." for
// their decimal point, also on a desktop whose locale writes ",": an operator in Germany who
// types 2.6 means 2.6, not 2.

#include "link/clsConnectionData.h"
#include "link/modUtilities.h"
#include "logging/modSelection.h"
#include "support/CommaDecimalLocale.h"
#include "switching/FieldNumber.h"
#include "switching/ScratchpadFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using testing::CommaDecimalLocale;
using testing::kCommaDecimalLocale;

double leading(const std::string& text) {
    return leadingNumber(text).value_or(std::nan(""));
}
double field(const std::string& text) {
    return fieldInt16(text).value_or(-1);
}
double stored(const std::string& text) {
    return static_cast<double>(storedNumber(text, 0, 100).value_or(-1));
}
double scratchInput(const std::string& text) {
    return parseScratchLine(text, 1, 16).input;
}
double highestSelected(const std::string& text) {
    std::vector<bool> selected;
    bool all = false;
    return parseCardSelection(text, selected, all);
}

TEST(NumbersUnderACommaDecimalLocale, AreReadWithTheDecimalPoint) {
    CommaDecimalLocale german;
    ASSERT_TRUE(german.active()) << kCommaDecimalLocale
                                 << " is not installed; scripts/setup.sh generates it";
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* reader;
        std::function<double(const std::string&)> read;
        std::string text;
        double expected;
    } cases[] = {
        {"leading number", leading, "2.6", 2.6},
        {"leading number", leading, " -3.75 V", -3.75},
        {"leading number", leading, "+7.", 7.0},
        {"leading number", leading, ".5", 0.5},
        {"leading number", leading, "2,6", 2.0},
        {"leading number", leading, std::string(400, '9'), infinity},
        {"leading number", leading, "-" + std::string(400, '9') + ".5", -infinity},
        {"leading number", leading, "0." + std::string(400, '0') + "1", 0.0},
        {"grid or pattern field", field, "2.6", 3},
        {"grid or pattern field", field, "2.5", 2},
        {"stored setting", stored, "2.6", 3},
        {"scratchpad route", scratchInput, "SWX,3,2.6,1", 3},
        {"logging selection", highestSelected, "1-2.6", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.read(c.text), c.expected) << c.reader << " of " << c.text.substr(0, 20);
}

} // namespace
} // namespace tessivar
