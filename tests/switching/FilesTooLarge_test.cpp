// A file picked to load that is far larger than any scratchpad or names list (a video chosen
// by mistake in the open dialog) is refused with a box that says why, and nothing of it is
// read into the window.

#include "common/FileSystem.h"
#include "support/SwitchingRig.h"
#include "support/TempDir.h"
#include "switching/frmPortNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace tessivar {
namespace {

using testing::SwitchingRig;
using testing::TempDir;

TEST(FilesTooLargeToLoad, AreRefusedWithABoxThatSaysWhy) {
    TempDir dir;
    const std::string big = dir.file("big.spd");
    std::ofstream(big, std::ios::binary) << "SWX,1,5,1\r\n";
    std::filesystem::resize_file(big, kMaxReadBytes + 1);
    StdFileSystem files(dir.path().string());

    const struct {
        const char* window;
        // Loads the file into a window holding one earlier entry; that entry as it then is.
        std::function<std::string(SwitchingRig&)> load;
        std::string message;
        std::string kept;
    } cases[] = {
        {"switch panel",
         [&](SwitchingRig& rig) {
             frmSwitch panel({rig.frame, rig.prompt, files, rig.clock, rig.formatter, rig.panelHost,
                              &rig.routing});
             panel.open({1, 16, 1, 16});
             panel.grdStatus().setText(kColScratch, 1, "7");
             panel.loadScratch(big);
             return panel.grdStatus().text(kColScratch, 1);
         },
         "Unable to Open Scratchpad File:" + big +
             "\rError #  27\rFile too large: more than 16 MiB",
         "7"},
        {"port names",
         [&](SwitchingRig& rig) {
             frmPortNames names({rig.routing, files, rig.prompt});
             names.open({1, 16, 1, 16});
             rig.routing.names().setName(PortKind::Output, 1, "PGM");
             names.importCsv(PortKind::Output, big);
             return rig.routing.names().name(PortKind::Output, 1);
         },
         "Unable to read " + big + ":\rFile too large: more than 16 MiB", "PGM"},
    };
    for (const auto& c : cases) {
        SwitchingRig rig;
        EXPECT_EQ(c.load(rig), c.kept) << c.window;
        ASSERT_EQ(rig.prompt.boxes.size(), 1U) << c.window;
        EXPECT_EQ(rig.prompt.boxes[0].message, c.message) << c.window;
    }
}

} // namespace
} // namespace tessivar
