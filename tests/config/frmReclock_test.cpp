#include "config/frmReclock.h"

#include "monitor/MonitorRig.h"

#include <gtest/gtest.h>

namespace tessivar {
namespace {

using testing::MonitorRig;

TEST(Reclock, FrameOutputsToCardAndPosition) {
    const std::pair<int, CardOutput> cases[] = {{1, {1, 1}},   {16, {1, 16}}, {17, {2, 1}},
                                                {32, {2, 16}}, {33, {3, 1}},  {1024, {64, 16}}};
    for (const auto& [n, at] : cases)
        EXPECT_EQ(cardOutputOf(n), at) << n;
}

struct ReclockRig : MonitorRig {
    ReclockRig() {
        start({0, 4, 0, 0, 0});
        channel.commands.clear();
    }
    ReclockForm form{inventory, commands, prompt};
};

TEST(Reclock, ARangeSendsOneCommandPerOutputWithItsCardAndPosition) {
    ReclockRig rig;
    rig.form.txtStart = "0017";
    rig.form.txtEnd = "20";
    rig.form.rateCode = "540";
    ASSERT_TRUE(rig.form.execute().has_value());
    EXPECT_EQ(rig.channel.commands,
              (std::vector<std::string>{"LR 2,1,540", "LR 2,2,540", "LR 2,3,540", "LR 2,4,540"}));
    EXPECT_EQ(rig.form.txtStart, "17");
    EXPECT_EQ(rig.form.txtEnd, "20");
    EXPECT_EQ(rig.prompt.messages(),
              std::vector<std::string>{"Output reclock rate set for outputs 17 to 20"});
}

TEST(Reclock, OneOutputEveryRateAndNoRate) {
    for (const char* rate : kReclockRates) {
        ReclockRig rig;
        rig.form.txtStart = "32";
        rig.form.txtEnd = "32";
        rig.form.rateCode = rate;
        rig.form.execute();
        EXPECT_EQ(rig.channel.commands, std::vector<std::string>{std::string("LR 2,16,") + rate});
        EXPECT_EQ(rig.prompt.messages(),
                  std::vector<std::string>{"Output reclock rate set for output 32"});
    }
    ReclockRig rig;
    rig.form.txtStart = "64";
    rig.form.txtEnd = "64";
    rig.form.execute();
    EXPECT_EQ(rig.channel.commands, std::vector<std::string>{"LR 4,16,"});
}

TEST(Reclock, TheOutputCountIsTheInventorysAtEachPress) {
    ReclockRig rig;
    rig.form.txtStart = "1";
    rig.form.txtEnd = "64";
    rig.scriptFrame({0, 3, 0, 0, 0});
    rig.inventory.InitCardArrays(); // "&Reinitialize": one output card fewer
    rig.channel.commands.clear();
    EXPECT_FALSE(rig.form.execute().has_value());
    EXPECT_TRUE(rig.channel.commands.empty());
    EXPECT_EQ(rig.prompt.messages(),
              std::vector<std::string>{"The end value is not a valid output."});
}

TEST(Reclock, StoppedPartWayReportsWhatWasSet) {
    ReclockRig rig;
    rig.form.txtStart = "1";
    rig.form.txtEnd = "64";
    rig.form.rateCode = "HD";
    std::size_t boxesWhenFinished = 99;
    const auto run = rig.form.execute(
        {[](int done, int) { return done == 20 ? RangeStep::Stop : RangeStep::Continue; },
         [&] { boxesWhenFinished = rig.prompt.boxes.size(); }});
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(boxesWhenFinished, 0U) << "the run has ended before the report is shown";
    EXPECT_EQ(rig.channel.commands.size(), 20U);
    EXPECT_EQ(rig.channel.commands.back(), "LR 2,4,HD");
    EXPECT_EQ(rig.prompt.messages(),
              std::vector<std::string>{"Output reclock rate set for outputs 1 to 20"});
}

} // namespace
} // namespace tessivar
