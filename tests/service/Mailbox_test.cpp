// The engine's mailbox: work runs in the order posted, and nothing runs once it is shut, not
// even work already taken into the batch being drained. The engine's teardown shuts it, and
// the engine may be deleted the moment the teardown has run.
#include "engine/Mailbox.h"

#include "platform/QtTestApp.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessivar {
namespace {

TEST(Mailbox, NothingRunsAfterTheWorkThatShutsIt) {
    testing::ensureQtApplication();
    engine::Mailbox box;
    std::vector<int> ran;
    box.post([&] { ran.push_back(1); });
    box.post([&] {
        ran.push_back(2);
        box.shut();
    });
    // Queued behind the shutting work in the same batch, as a timer's next step is.
    box.post([&] { ran.push_back(3); });
    box.drain();
    box.post([&] { ran.push_back(4); });
    box.drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

} // namespace
} // namespace tessivar
