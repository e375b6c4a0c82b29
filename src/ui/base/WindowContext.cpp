/*
 * Implements the context's helpers by delegating to its shared objects. They cover window lookup,
 * the poll interval, dialog start folders, suggested file names and opening card windows.
 */
#include "ui/base/WindowContext.h"

#include "common/Clock.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/clsCardInventory.h"
#include "ui/base/mdiMain.h"

#include <QFileInfo>

namespace tessivar::ui {

FrameWindows& WindowContext::frameWindows() const {
    // Falls back to the main window's set when no windows were given.
    return windows ? *windows : main.frameWindows();
}

int WindowContext::pollInterval() const {
    return inventory.pollInterval();
}

std::string WindowContext::startFolder(const std::string& kind) const {
    // The lambda is the existence test for remembered folders, checked on the real file system
    // through QFileInfo.
    return tessivar::startFolder(store, kind, userFolders, [](const std::string& path) {
        return QFileInfo(QString::fromStdString(path)).isDir();
    });
}

std::string WindowContext::suggestedName(const std::string& what,
                                         const std::string& extension) const {
    // The time comes from the context's clock, so a test clock gives predictable names.
    return suggestedFileName(what, clock.localNow(), extension);
}

QMdiSubWindow* WindowContext::openCardWindow(const std::string& kind, const std::string& category,
                                             std::int16_t cardNumber,
                                             const std::string& title) const {
    // This is set before the lookup, so it changes even when no window opens; a new window reads
    // it while it is built.
    selectedCardNumber = cardNumber;
    const clsQuorvelBoard* record = inventory.card(category, cardNumber);
    if (!record || !record->isBoardValid())
        return nullptr;
    const QString name = QString::fromStdString(title);
    return frameWindows().openByTitle(kind, title, name);
}

} // namespace tessivar::ui
