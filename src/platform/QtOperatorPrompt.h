#pragma once

#include "common/OperatorPrompt.h"

#include <chrono>
#include <string>

class QWidget;

namespace tessivar {

// Message boxes on QMessageBox, modal over the active window.
class QtOperatorPrompt : public IOperatorPrompt {
public:
    PromptAnswer ask(const std::string& message, PromptButtons buttons, PromptIcon icon,
                     const std::string& title) override;
    int choose(const std::string& title, const std::string& message, const std::string& first,
               const std::string& second) override;
};

// The operator's stand-in for unattended runs (the soak): each box is written as a line to
// a file, stays "open" for a while with its own event loop running, as a real box's does
// (timers fire, ticks arrive), and is then answered with the choice that changes nothing:
// OK, No, Cancel, or neither of two captions.
class AnsweringPrompt : public IOperatorPrompt {
public:
    AnsweringPrompt(std::string logPath, std::chrono::milliseconds openFor);
    PromptAnswer ask(const std::string& message, PromptButtons buttons, PromptIcon icon,
                     const std::string& title) override;
    int choose(const std::string& title, const std::string& message, const std::string& first,
               const std::string& second) override;

private:
    void hold(const std::string& title, const std::string& message);

    std::string logPath_;
    std::chrono::milliseconds openFor_;
};

} // namespace tessivar
