#pragma once
// Boxes asked for on the frame's thread and shown on the user-interface thread. The frame's
// thread waits for the answer, so whatever asked (an offline box in "boxes" mode, the power
// questions) holds the poll cycle exactly as a modal box used to; the user-interface thread
// does not wait, so the console keeps repainting and answering the operator meanwhile.

#include "common/OperatorPrompt.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessivar::engine {

struct PromptBox {
    std::string message;
    PromptButtons buttons = PromptButtons::Ok;
    PromptIcon icon = PromptIcon::None;
    std::string title;
    // The button Enter presses.
    PromptAnswer byDefault = PromptAnswer::Ok;
    // A box with two captioned buttons (choose) rather than standard ones.
    bool isChoice = false;
    std::string first;
    std::string second;
};

// One box's answer, handed from the user-interface thread to the waiting frame thread: a
// PromptAnswer as a number, or the choice 0, 1 or -1.
class AnswerSlot {
public:
    void give(int answer);
    // Blocks until given or shut; nothing when shut.
    std::optional<int> wait();
    void shut();

private:
    std::mutex mutex_;
    std::condition_variable given_;
    std::optional<int> answer_;
    bool shut_ = false;
};

class EnginePrompt : public IOperatorPrompt {
public:
    // Called on the frame's thread: hands the box to the user-interface thread, which
    // answers through the slot.
    using Show = std::function<void(const PromptBox& box, std::shared_ptr<AnswerSlot> slot)>;

    explicit EnginePrompt(Show show) : show_(std::move(show)) {}

    using IOperatorPrompt::ask;
    PromptAnswer ask(const std::string& message, PromptButtons buttons, PromptIcon icon,
                     const std::string& title, PromptAnswer byDefault) override;
    int choose(const std::string& title, const std::string& message, const std::string& first,
               const std::string& second) override;
    // The engine asks no question of this kind; one asked would be left unanswered, which
    // picks nothing.
    int pick(const std::string&, const std::string&, const std::vector<std::string>&,
             const std::string&, const std::string&) override {
        return -1;
    }

    // Any thread, when the program ends: every box waited for now, and every box asked for
    // later, is answered at once with the answer that changes nothing.
    void shut();

private:
    std::optional<int> present(const PromptBox& box);

    Show show_;
    std::mutex mutex_;
    std::vector<std::weak_ptr<AnswerSlot>> waiting_;
    std::atomic<bool> shut_{false};
};

// The answer that changes nothing: OK, No, Cancel.
PromptAnswer safeAnswer(PromptButtons buttons);

} // namespace tessivar::engine
