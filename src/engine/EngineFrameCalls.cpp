/*
 * Carries one window's frame calls across threads. post files the done and progress handlers under
 * a fresh id in the shared Calls map, runs the work on the engine's thread, and posts the result
 * back to this thread. Both return trips hold only a weak reference to the map, so results and
 * progress that arrive after this object is destroyed are dropped. pending counts the ids still in
 * the map.
 */
#include "engine/EngineFrameCalls.h"

#include "engine/FrameEngine.h"
#include "engine/FrameWorker.h"

namespace tessivar::engine {

EngineFrameCalls::EngineFrameCalls(FrameEngine& engine) : engine_(engine) {}

EngineFrameCalls::~EngineFrameCalls() = default;

int EngineFrameCalls::pending() const {
    return static_cast<int>(calls_->entries.size());
}

void EngineFrameCalls::post(Work work, Done done, Options options) {
    const int id = ++calls_->next;
    calls_->entries.emplace(id, Entry{std::move(done), std::move(options.progress)});
    const std::weak_ptr<Calls> weak = calls_;
    FrameEngine* engine = &engine_;
    engine_.toEngine([engine, weak, id, work = std::move(work), stop = std::move(options.stop),
                      changesFrame = options.changesFrame](FrameWorker& worker) mutable {
        auto report = [engine, weak, id](std::any value) {
            engine->toView([weak, id, value = std::move(value)]() mutable {
                if (auto calls = weak.lock())
                    if (auto it = calls->entries.find(id);
                        it != calls->entries.end() && it->second.progress)
                        it->second.progress(std::move(value));
            });
        };
        if (changesFrame && worker.refuses())
            return;
        std::any result = worker.run(work, stop, report);
        engine->toView([weak, id, result = std::move(result)]() mutable {
            auto calls = weak.lock();
            if (!calls)
                return; // the window has gone
            auto it = calls->entries.find(id);
            if (it == calls->entries.end())
                return;
            // done is moved out and its entry erased before it runs, so pending no longer counts
            // this call inside done, and a post made from done gets an id of its own.
            Done finish = std::move(it->second.done);
            calls->entries.erase(it);
            if (finish)
                finish(std::move(result));
        });
    });
}

} // namespace tessivar::engine
