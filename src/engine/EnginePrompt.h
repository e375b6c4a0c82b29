#pragma once
// Boxes asked for on the frame's thread and shown on the user-interface thread. The frame's
// thread never waits for one: a box is posted, and whatever needs its answer is handed it
// later, on the frame's thread, as work of its own. So only what asked pauses (the poll cycle
// at its offline box in "boxes" mode, a connection at the takeover question); the engine
// goes on serving windows and its timer meanwhile, and a box that nobody answers (the program
// ends, the box is destroyed) holds nothing.

#include "common/OperatorPrompt.h"

#include <atomic>
#include <functional>
#include <set>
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

// The answer that changes nothing: OK, No, Cancel.
PromptAnswer safeAnswer(PromptButtons buttons);
// The same for any box: a PromptAnswer as a number, or -1 (neither caption) for a choice.
int safeAnswer(const PromptBox& box);

class EnginePrompt : public IOperatorPrompt {
public:
    // The box's answer, from whichever thread gives it: a PromptAnswer as a number or the
    // choice 0, 1 or -1. Only the first call counts.
    using Answer = std::function<void(int)>;
    // Hands the box to the user-interface thread.
    using Show = std::function<void(const PromptBox& box, Answer answer)>;
    // Runs work on the frame's thread, after what was posted there before it.
    using ToEngine = std::function<void(std::function<void()> work)>;

    EnginePrompt(Show show, ToEngine toEngine)
        : show_(std::move(show)), toEngine_(std::move(toEngine)) {}

    // Frame's thread: shows the box; answered runs on the frame's thread once the operator
    // has answered, with the answer that changes nothing if the box went without one. It
    // never runs once the program ends.
    void post(const PromptBox& box, std::function<void(int)> answered);

    // A box that only tells is shown and the caller goes on at once. While one is open, the
    // same text is not shown again (a log file that cannot be written fails at every entry).
    // The engine cannot wait for a question asked this way: it is shown, and the caller is
    // given the answer that changes nothing. Questions whose answer matters are posted.
    using IOperatorPrompt::ask;
    PromptAnswer ask(const std::string& message, PromptButtons buttons, PromptIcon icon,
                     const std::string& title, PromptAnswer byDefault) override;
    int choose(const std::string& title, const std::string& message, const std::string& first,
               const std::string& second) override;
    int pick(const std::string&, const std::string&, const std::vector<std::string>&,
             const std::string&, const std::string&) override {
        return -1;
    }

    // Any thread, when the program ends: nothing more is shown, and no answer is handed on.
    void shut() { shut_.store(true); }
    // Frame's thread: boxes shown and not yet answered.
    int open() const { return open_; }

private:
    Show show_;
    ToEngine toEngine_;
    std::atomic<bool> shut_{false};
    // The telling boxes open now, by text (frame's thread only).
    std::set<std::string> telling_;
    int open_ = 0;
};

} // namespace tessivar::engine
