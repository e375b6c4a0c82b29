#include "ui/base/WindowContext.h"

#include "model/clsQuorvelBoard.h"
#include "monitor/clsCardInventory.h"
#include "ui/base/mdiMain.h"

namespace tessivar::ui {

FrameWindows& WindowContext::frameWindows() const {
    return windows ? *windows : main.frameWindows();
}

int WindowContext::pollInterval() const {
    return inventory.pollInterval();
}

QMdiSubWindow* WindowContext::openCardWindow(const std::string& kind, const std::string& category,
                                             std::int16_t cardNumber,
                                             const std::string& title) const {
    selectedCardNumber = cardNumber;
    const clsQuorvelBoard* record = inventory.card(category, cardNumber);
    if (!record || !record->isBoardValid())
        return nullptr;
    const QString name = QString::fromStdString(title);
    return frameWindows().openByTitle(kind, title, name);
}

} // namespace tessivar::ui
