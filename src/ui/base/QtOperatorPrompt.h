#pragma once

#include "common/OperatorPrompt.h"
#include "engine/EnginePrompt.h"

#include <chrono>
#include <functional>
#include <string>

class QWidget;

namespace tessivar {

// Message boxes on QMessageBox, modal over the active window.
class QtOperatorPrompt : public IOperatorPrompt {
public:
    using IOperatorPrompt::ask;
    PromptAnswer ask(const std::string& message, PromptButtons buttons, PromptIcon icon,
                     const std::string& title, PromptAnswer byDefault) override;
    int choose(const std::string& title, const std::string& message, const std::string& first,
               const std::string& second) override;
    int pick(const std::string& title, const std::string& message,
             const std::vector<std::string>& choices, const std::string& take,
             const std::string& none) override;
};

// The operator's stand-in for unattended runs (the soak): each box is written as a line to
// a file, stays "open" for a while with its own event loop running, as a real box's does
// (timers fire, ticks arrive), and is then answered with the choice that changes nothing:
// OK, No, Cancel, or neither of two captions.
class AnsweringPrompt : public IOperatorPrompt {
public:
    AnsweringPrompt(std::string logPath, std::chrono::milliseconds openFor);
    using IOperatorPrompt::ask;
    PromptAnswer ask(const std::string& message, PromptButtons buttons, PromptIcon icon,
                     const std::string& title, PromptAnswer byDefault) override;
    int choose(const std::string& title, const std::string& message, const std::string& first,
               const std::string& second) override;
    int pick(const std::string& title, const std::string& message,
             const std::vector<std::string>& choices, const std::string& take,
             const std::string& none) override;

private:
    void hold(const std::string& title, const std::string& message);

    std::string logPath_;
    std::chrono::milliseconds openFor_;
};

// The frame engine's boxes, shown on the user-interface thread while the engine waits for
// the answer: nothing here holds the user-interface thread. answered is called once, with a
// PromptAnswer as a number or the choice 0, 1 or -1.
class IPromptPresenter {
public:
    virtual ~IPromptPresenter() = default;
    virtual void present(const engine::PromptBox& box, std::function<void(int)> answered) = 0;
};

// A message box that does not block: the console keeps repainting, the operator can use the
// other windows and Exit, and the engine gets its answer when the box is closed. The box
// belongs to a window that stays (the main window once it is up), never to whichever window
// happens to be active: a transient window that closed first would take the box with it. A
// box that goes without an answer all the same is answered with the choice that changes
// nothing, so whatever asked never waits for good.
class QtPromptPresenter : public IPromptPresenter {
public:
    // parent: the window boxes belong to now; none gives boxes of their own.
    explicit QtPromptPresenter(std::function<QWidget*()> parent = {})
        : parent_(std::move(parent)) {}
    void present(const engine::PromptBox& box, std::function<void(int)> answered) override;

private:
    std::function<QWidget*()> parent_;
};

// Answers through a prompt at once (tests with a scripted prompt).
class PresenterOverPrompt : public IPromptPresenter {
public:
    explicit PresenterOverPrompt(IOperatorPrompt& prompt) : prompt_(prompt) {}
    void present(const engine::PromptBox& box, std::function<void(int)> answered) override;

private:
    IOperatorPrompt& prompt_;
};

// The unattended run's stand-in: logs the box and answers with the choice that changes
// nothing after a while, by a timer.
class AnsweringPresenter : public IPromptPresenter {
public:
    AnsweringPresenter(std::string logPath, std::chrono::milliseconds openFor)
        : logPath_(std::move(logPath)), openFor_(openFor) {}
    void present(const engine::PromptBox& box, std::function<void(int)> answered) override;

private:
    std::string logPath_;
    std::chrono::milliseconds openFor_;
};

} // namespace tessivar
