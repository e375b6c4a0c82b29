#pragma once
// The window system as a switching window's core needs it: progress shown by the window,
// later steps on a timer that goes with the window, and boxes shown as a handler of the
// window. The core's boxes come up when a call to the frame has come back, outside any click
// handler; a close that arrives while one is up waits for it, as it does for a handler.

#include "common/OperatorPrompt.h"
#include "switching/RoutingState.h"
#include "ui/base/ChildWindow.h"

#include <QTimer>

#include <functional>
#include <utility>

namespace tessivar::ui {

class SwitchingHost : public ISwitchPanelHost {
public:
    using Progress = std::function<void(int n, int total)>;
    SwitchingHost(ChildWindow& window, Progress progress)
        : window_(window), progress_(std::move(progress)) {}
    void statusProgress(int n, int total) override { progress_(n, total); }
    // A step for a closed window never runs: the timer belongs to the window.
    void runLater(int milliseconds, std::function<void()> then) override {
        QTimer::singleShot(milliseconds, &window_, std::move(then));
    }

private:
    ChildWindow& window_;
    Progress progress_;
};

class GuardedPrompt : public IOperatorPrompt {
public:
    GuardedPrompt(ChildWindow& window, IOperatorPrompt& prompt)
        : window_(window), prompt_(prompt) {}
    using IOperatorPrompt::ask;
    PromptAnswer ask(const std::string& message, PromptButtons buttons, PromptIcon icon,
                     const std::string& title, PromptAnswer byDefault) override {
        PromptAnswer answer = PromptAnswer::Cancel;
        window_.guarded([&] { answer = prompt_.ask(message, buttons, icon, title, byDefault); });
        return answer;
    }
    int choose(const std::string& title, const std::string& message, const std::string& first,
               const std::string& second) override {
        int chosen = -1;
        window_.guarded([&] { chosen = prompt_.choose(title, message, first, second); });
        return chosen;
    }
    int pick(const std::string& title, const std::string& message,
             const std::vector<std::string>& choices, const std::string& take,
             const std::string& none) override {
        int picked = -1;
        window_.guarded([&] { picked = prompt_.pick(title, message, choices, take, none); });
        return picked;
    }

private:
    ChildWindow& window_;
    IOperatorPrompt& prompt_;
};

} // namespace tessivar::ui
