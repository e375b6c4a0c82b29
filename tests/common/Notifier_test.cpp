#include "common/Notifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tessivar {
namespace {

TEST(Notifier, ListenersMayLeaveOrJoinWhileAChangeIsAnnounced) {
    Notifier<int> changed;
    std::vector<int> heard;
    Subscription second;
    Subscription late;
    Subscription first = changed.subscribe([&](int v) {
        heard.push_back(v);
        second.reset(); // leaves before its turn: it hears nothing
        late = changed.subscribe([&](int w) { heard.push_back(100 + w); });
    });
    second = changed.subscribe([&](int v) { heard.push_back(-v); });
    changed.notify(1);
    EXPECT_EQ(heard, (std::vector<int>{1})); // the late listener waits for the next change
    first.reset();
    changed.notify(2);
    EXPECT_EQ(heard, (std::vector<int>{1, 102}));
}

TEST(Notifier, ASubscriptionMayOutliveItsNotifierAndMoves) {
    int heard = 0;
    Subscription kept;
    {
        auto changed = std::make_unique<Notifier<>>();
        Subscription moved = changed->subscribe([&] { ++heard; });
        kept = std::move(moved);
        moved.reset(); // an emptied subscription ends nothing
        changed->notify();
        EXPECT_FALSE(changed->empty());
    }
    kept.reset(); // the notifier is gone: nothing to end, nothing happens
    EXPECT_EQ(heard, 1);
}

} // namespace
} // namespace tessivar
