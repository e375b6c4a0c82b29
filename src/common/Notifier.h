#pragma once
// Announces a change to whoever listens: several windows show one model (the switch panel's
// grid and the crosspoint view, the names in every window that shows a port), and each must
// hear of a change that another made.
//
// A listener is held by its Subscription and ends with it, so a window that goes stops
// listening without a word to the model; a Subscription that outlives its notifier (a model
// released first) ends quietly too. Listeners may subscribe or unsubscribe while a change is
// being announced: the announcement goes to the listeners that were there when it began and
// are still there when their turn comes.

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tessivar {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (auto cancel = std::exchange(cancel_, {}))
            cancel();
    }

private:
    std::function<void()> cancel_;
};

template <typename... Args> class Notifier {
public:
    using Listener = std::function<void(Args...)>;

    Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    [[nodiscard]] Subscription subscribe(Listener listener) {
        auto slot = std::make_shared<Slot>(Slot{std::move(listener), true});
        slots_->push_back(slot);
        std::weak_ptr<Slots> list = slots_;
        return Subscription([list, slot] {
            slot->live = false;
            if (auto remaining = list.lock())
                std::erase(*remaining, slot);
        });
    }

    void notify(Args... args) const {
        const Slots now = *slots_;
        for (const auto& slot : now)
            if (slot->live)
                slot->listener(args...);
    }

    bool empty() const { return slots_->empty(); }

private:
    struct Slot {
        Listener listener;
        bool live;
    };
    using Slots = std::vector<std::shared_ptr<Slot>>;
    std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
};

} // namespace tessivar
