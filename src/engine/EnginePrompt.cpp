/*
 * Shows boxes without making the frame's thread wait. ask and choose post the box and return at
 * once with the answer that changes nothing. post hands a box's first answer back to the frame's
 * thread through toEngine. open_ counts boxes shown and not yet answered. telling_ allows one open
 * telling box per title and text, so a repeated message is not stacked.
 */
#include "engine/EnginePrompt.h"

#include <memory>

namespace tessivar::engine {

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

// A choice has no standard button that changes nothing, so it gets -1, the value for neither
// caption.
int safeAnswer(const PromptBox& box) {
    return box.isChoice ? -1 : static_cast<int>(safeAnswer(box.buttons));
}

void EnginePrompt::post(const PromptBox& box, std::function<void(int)> answered) {
    if (shut_.load())
        return;
    ++open_;
    // The answer may come twice (a box that is closed and then destroyed) and from another
    // thread; only the first is taken, and it is handed to the frame's thread as work.
    auto given = std::make_shared<std::atomic<bool>>(false);
    show_(box, [this, given, answered = std::move(answered)](int answer) {
        if (given->exchange(true) || shut_.load())
            return;
        toEngine_([this, answered, answer] {
            --open_;
            if (answered && !shut_.load())
                answered(answer);
        });
    });
}

PromptAnswer EnginePrompt::ask(const std::string& message, PromptButtons buttons, PromptIcon icon,
                               const std::string& title, PromptAnswer byDefault) {
    PromptBox box;
    box.message = message;
    box.buttons = buttons;
    box.icon = icon;
    box.title = title;
    box.byDefault = byDefault;
    if (buttons != PromptButtons::Ok) {
        post(box, {});
        return safeAnswer(buttons);
    }
    // The key joins title and message. It is erased only when that box's answer comes back, and
    // after that the same text can be shown again.
    const std::string key = title + '\n' + message;
    if (telling_.insert(key).second)
        post(box, [this, key](int) { telling_.erase(key); });
    return safeAnswer(buttons);
}

int EnginePrompt::choose(const std::string& title, const std::string& message,
                         const std::string& first, const std::string& second) {
    PromptBox box;
    box.message = message;
    box.title = title;
    box.isChoice = true;
    box.first = first;
    box.second = second;
    post(box, {});
    return -1;
}

} // namespace tessivar::engine
