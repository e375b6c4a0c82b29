#pragma once

namespace tessivar::ui {

class WindowRegistry;
struct WindowContext;

// Registers the card window kinds: input, output, matrix and output option cards, power
// supplies and fan controllers. Each window takes its card number from selectedCardNumber as
// it is built.
void addCardWindows(WindowRegistry& registry, WindowContext& context);

} // namespace tessivar::ui
