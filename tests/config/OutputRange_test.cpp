#include "config/OutputRange.h"

#include "support/Fakes.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessivar {
namespace {

TEST(OutputRange, ChecksRunInTheirOrderAndDecideOnTheTypedText) {
    const struct {
        const char* start;
        const char* end;
        std::int16_t outputCards;
        const char* message; // empty: the range passes
        OutputRange range;
    } cases[] = {
        {"0017", "20", 4, "", {17, 20}},
        {"16", "16", 1, "", {16, 16}},
        {"1", "64", 4, "", {1, 64}},
        {"9999", "9999", 625, "", {9999, 9999}},
        {"1", "65", 4, "The end value is not a valid output.", {}},
        {"1", "1", 0, "The end value is not a valid output.", {}},
        {"5", "4", 4, "The start value cannot be larger than the end value.", {}},
        {"", "4", 4, "The start value is not valid.", {}},
        {"-1", "4", 4, "The start value is not valid.", {}},
        {"+3", "4", 4, "The start value is not valid.", {}},
        {" 3", "4", 4, "The start value is not valid.", {}},
        {"3", "", 4, "The end value is not valid.", {}},
        {"3", "4.0", 4, "The end value is not valid.", {}},
        {"x", "y", 4, "The start value is not valid.", {}},
        {"0", "x", 4, "The end value is not valid.", {}},
        {"0", "4", 4, "The start value cannot be 0.", {}},
        {"00000000", "0", 4, "The start value cannot be 0.", {}},
        {"3", "0000", 4, "The end value cannot be 0.", {}},
        {"12345", "4", 4, "The start value is too large.", {}},
        {"12345", "0", 4, "The end value cannot be 0.", {}},
        {"00017", "20", 4, "The start value is too large.", {}},
        {"5", "12345", 4, "The end value is too large.", {}},
        // Far past any integer: refused by length, never converted.
        {"99999999999999999999999999", "1", 4, "The start value is too large.", {}},
        {"1", "184467440737095516160000", 4, "The end value is too large.", {}},
        {"40000000000", "2", 4, "The start value is too large.", {}},
    };
    for (const auto& c : cases) {
        const RangeCheck check = checkOutputRange(c.start, c.end, c.outputCards);
        EXPECT_EQ(check.message, c.message) << c.start << " " << c.end;
        EXPECT_EQ(check.range.has_value(), *c.message == '\0') << c.start << " " << c.end;
        if (check.range) {
            EXPECT_EQ(*check.range, c.range);
        }
    }
}

TEST(OutputRange, ARunCanBeStoppedOrAbandonedBetweenOutputs) {
    const struct {
        RangeStep at3;
        std::vector<int> sent;
        bool abandoned;
        const char* report;
    } cases[] = {
        {RangeStep::Continue, {10, 11, 12, 13, 14}, false, "set for outputs 10 to 14"},
        {RangeStep::Stop, {10, 11, 12}, false, "set for outputs 10 to 12"},
        {RangeStep::Abandon, {10, 11, 12}, true, ""},
    };
    for (const auto& c : cases) {
        std::vector<int> sent;
        std::vector<std::pair<int, int>> progress;
        const OutputRange range{10, 14};
        const RangeRun run = runOverRange(
            range, [&](int n) { sent.push_back(n); },
            [&](int done, int total) {
                progress.emplace_back(done, total);
                return done == 3 ? c.at3 : RangeStep::Continue;
            });
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(run.done, static_cast<int>(c.sent.size()));
        EXPECT_EQ(run.abandoned, c.abandoned);
        EXPECT_EQ(progress.front(), std::make_pair(1, 5))
            << "asked before every output but the first";
        EXPECT_EQ(rangeReport(range, run, "set for output ", "set for outputs "), c.report);
    }
}

TEST(OutputRange, ReportsNameOneOutputOrTheRangeDone) {
    const OutputRange one{7, 7};
    EXPECT_EQ(rangeReport(one, {1, false}, "one ", "many "), "one 7");
    const OutputRange many{7, 9};
    EXPECT_EQ(rangeReport(many, {1, false}, "one ", "many "), "one 7")
        << "stopped after the first output";
    EXPECT_EQ(rangeReport(many, {0, false}, "one ", "many "), "");
}

TEST(OutputRange, AFailedCheckIsToldAndTheBoxesStayAsTyped) {
    testing::FakePrompt prompt;
    std::string start = "5";
    std::string end = "4";
    int sent = 0;
    bool finished = false;
    const auto run = executeOverRange(start, end, 4, prompt, {"a ", "b "}, [&](int) { ++sent; },
                                      {{}, [&] { finished = true; }});
    EXPECT_FALSE(run.has_value());
    EXPECT_EQ(sent, 0);
    EXPECT_FALSE(finished) << "no run, nothing to finish";
    EXPECT_EQ(prompt.messages(),
              std::vector<std::string>{"The start value cannot be larger than the end value."});
    EXPECT_EQ(start, "5");
    EXPECT_EQ(end, "4");
}

} // namespace
} // namespace tessivar
