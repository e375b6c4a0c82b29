#pragma once
// One window's calls to the frame engine. Work is posted to the engine's thread; its result
// and progress come back to this thread and reach the window only while this object lives:
// a window that closes destroys it, and what was still under way reaches nothing.

#include "monitor/FrameCalls.h"

#include <map>
#include <memory>

namespace tessivar::engine {

class FrameEngine;

class EngineFrameCalls : public IFrameCalls {
public:
    explicit EngineFrameCalls(FrameEngine& engine);
    ~EngineFrameCalls() override;
    EngineFrameCalls(const EngineFrameCalls&) = delete;
    EngineFrameCalls& operator=(const EngineFrameCalls&) = delete;

    void post(Work work, Done done, Options options) override;
    int pending() const override;

private:
    struct Entry {
        Done done;
        std::function<void(std::any)> progress;
    };
    // This thread only; the engine's thread holds a weak reference it never locks.
    struct Calls {
        int next = 0;
        std::map<int, Entry> entries;
    };

    FrameEngine& engine_;
    std::shared_ptr<Calls> calls_ = std::make_shared<Calls>();
};

} // namespace tessivar::engine
