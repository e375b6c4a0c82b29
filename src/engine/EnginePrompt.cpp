#include "engine/EnginePrompt.h"

#include <algorithm>

namespace tessivar::engine {

void AnswerSlot::give(int answer) {
    {
        std::lock_guard lock(mutex_);
        if (!answer_)
            answer_ = answer;
    }
    given_.notify_all();
}

std::optional<int> AnswerSlot::wait() {
    std::unique_lock lock(mutex_);
    given_.wait(lock, [this] { return answer_.has_value() || shut_; });
    return answer_;
}

void AnswerSlot::shut() {
    {
        std::lock_guard lock(mutex_);
        shut_ = true;
    }
    given_.notify_all();
}

PromptAnswer safeAnswer(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::YesNo:
        return PromptAnswer::No;
    case PromptButtons::OkCancel:
        return PromptAnswer::Cancel;
    case PromptButtons::Ok:
        break;
    }
    return PromptAnswer::Ok;
}

std::optional<int> EnginePrompt::present(const PromptBox& box) {
    if (shut_.load())
        return std::nullopt;
    auto slot = std::make_shared<AnswerSlot>();
    {
        std::lock_guard lock(mutex_);
        std::erase_if(waiting_, [](const std::weak_ptr<AnswerSlot>& w) { return w.expired(); });
        waiting_.push_back(slot);
    }
    // A shut between the check above and the registration must still end this wait.
    if (shut_.load())
        return std::nullopt;
    show_(box, slot);
    return slot->wait();
}

PromptAnswer EnginePrompt::ask(const std::string& message, PromptButtons buttons, PromptIcon icon,
                               const std::string& title, PromptAnswer byDefault) {
    PromptBox box;
    box.message = message;
    box.buttons = buttons;
    box.icon = icon;
    box.title = title;
    box.byDefault = byDefault;
    const std::optional<int> answer = present(box);
    return answer ? static_cast<PromptAnswer>(*answer) : safeAnswer(buttons);
}

int EnginePrompt::choose(const std::string& title, const std::string& message,
                         const std::string& first, const std::string& second) {
    PromptBox box;
    box.message = message;
    box.title = title;
    box.isChoice = true;
    box.first = first;
    box.second = second;
    return present(box).value_or(-1);
}

void EnginePrompt::shut() {
    shut_.store(true);
    std::vector<std::weak_ptr<AnswerSlot>> waiting;
    {
        std::lock_guard lock(mutex_);
        waiting.swap(waiting_);
    }
    for (const auto& w : waiting)
        if (auto slot = w.lock())
            slot->shut();
}

} // namespace tessivar::engine
