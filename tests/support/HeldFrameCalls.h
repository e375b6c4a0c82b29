#pragma once
// Frame calls that wait until the test lets them run, as a busy frame engine keeps a window
// waiting: what a window shows and allows between its request and the answer can be looked
// at. A released call runs as DirectFrameCalls runs it.

#include "monitor/FrameCalls.h"

#include <utility>
#include <vector>

namespace tessivar::testing {

class HeldFrameCalls : public IFrameCalls {
public:
    explicit HeldFrameCalls(DirectFrameCalls& frame) : frame_(frame) {}

    void post(Work work, Done done, Options options) override {
        held_.push_back({std::move(work), std::move(done), std::move(options)});
    }
    int pending() const override { return static_cast<int>(held_.size()); }

    // Runs the oldest call held, with its done.
    void releaseNext() {
        if (held_.empty())
            return;
        Call c = std::move(held_.front());
        held_.erase(held_.begin());
        frame_.post(std::move(c.work), std::move(c.done), std::move(c.options));
    }
    // Runs every call held so far, oldest first, with its done.
    void release() {
        auto calls = std::move(held_);
        held_.clear();
        for (auto& c : calls)
            frame_.post(std::move(c.work), std::move(c.done), std::move(c.options));
    }

private:
    struct Call {
        Work work;
        Done done;
        Options options;
    };
    DirectFrameCalls& frame_;
    std::vector<Call> held_;
};

} // namespace tessivar::testing
