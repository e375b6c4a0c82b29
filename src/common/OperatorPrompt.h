#pragma once

#include <string>
#include <vector>

namespace tessivar {

// The program's title: the caption of every message box that names no other.
inline constexpr const char* kProgramTitle = "Tessivar";

enum class PromptButtons { Ok, YesNo, OkCancel };
enum class PromptIcon { None, Information, Exclamation, Critical, Question };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// The button that says yes to a box: OK or Yes. A box presses it on Enter unless it is told
// otherwise.
inline PromptAnswer affirmativeAnswer(PromptButtons buttons) {
    return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
}

// Every message box and question goes through here, so core logic can be exercised and
// answered by tests without a display.
class IOperatorPrompt {
public:
    virtual ~IOperatorPrompt() = default;

    // A modal box; returns the button the operator pressed (Cancel/No when the box is
    // closed another way). byDefault is the button Enter presses. A question whose yes
    // switches something off or discards work makes the refusal the default, so a key
    // pressed out of habit changes nothing.
    virtual PromptAnswer ask(const std::string& message, PromptButtons buttons, PromptIcon icon,
                             const std::string& title, PromptAnswer byDefault) = 0;

    // A modal box whose two buttons carry the given captions. Returns 0 for the first, 1 for
    // the second, and -1 when the box is left any other way.
    virtual int choose(const std::string& title, const std::string& message,
                       const std::string& first, const std::string& second) = 0;

    // A modal box listing choices, the first one selected: the button captioned take returns
    // the index of the selected one; the button captioned none, or leaving the box, -1.
    virtual int pick(const std::string& title, const std::string& message,
                     const std::vector<std::string>& choices, const std::string& take,
                     const std::string& none) = 0;

    // The box with its yes as the default button.
    PromptAnswer ask(const std::string& message, PromptButtons buttons, PromptIcon icon,
                     const std::string& title) {
        return ask(message, buttons, icon, title, affirmativeAnswer(buttons));
    }
    // Plain box with an OK button.
    void tell(const std::string& message, PromptIcon icon = PromptIcon::None,
              const std::string& title = kProgramTitle) {
        ask(message, PromptButtons::Ok, icon, title);
    }
    bool askYesNo(const std::string& message, const std::string& title = kProgramTitle) {
        return ask(message, PromptButtons::YesNo, PromptIcon::Question, title) == PromptAnswer::Yes;
    }
    // A Yes/No question whose Yes switches something off, switches a live output or discards
    // work: No is the default button.
    bool confirm(const std::string& message, const std::string& title = kProgramTitle) {
        return ask(message, PromptButtons::YesNo, PromptIcon::Question, title, PromptAnswer::No) ==
               PromptAnswer::Yes;
    }
};

} // namespace tessivar
