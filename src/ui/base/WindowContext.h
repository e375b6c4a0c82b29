#pragma once
// What every child window reads of the console: the shared objects created at start-up, the
// mirror of the frame's card records (looked up at every use, since every poll and
// "&Reinitialize" replace them), the way a window reaches the frame engine and the way one
// window opens another.

#include "common/FileChoice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tessivar {
class clsCardInventory;
class clsTrendHistory;
class clsVoltages;
class FaultWatch;
class FrameRouting;
class IClock;
class IFrameCalls;
class IFileSystem;
class IOperatorPrompt;
class ISettingsStore;
class ITimeFormatter;
} // namespace tessivar

class QMdiSubWindow;

namespace tessivar::ui {

class FrameWindows;
class mdiMain;

struct WindowContext {
    mdiMain& main;
    // Copies of the engine's records, brought up to date as the engine reads the frame.
    clsCardInventory& inventory;
    IOperatorPrompt& prompt;
    ISettingsStore& store;
    IFileSystem& files;
    IClock& clock;
    ITimeFormatter& formatter;
    // The card number last chosen in the tree or a summary; a card window reads it once, as
    // it is built.
    std::int16_t& selectedCardNumber;
    // The voltage label table exists once the connection dialog has returned.
    std::function<clsVoltages*()> voltages;
    // The key of the tree's selected node ("Input", "OC3"); empty when none.
    std::function<std::string()> selectedTreeKey;
    // The connected frame's port names, protected outputs and shared routing state.
    FrameRouting& routing;
    // What the poll cycle sampled for the trend plots; absent in windows built without it.
    clsTrendHistory* trends = nullptr;
    // A window's own calls to the frame engine: work runs on the engine's thread, results
    // come back to the window while it is open and reach nothing once it has closed.
    std::function<std::unique_ptr<IFrameCalls>()> frameCalls;
    // Refresh timers call their window's refresh (off in tests, which tick windows themselves
    // while they wait for the frame engine).
    bool refreshByTimer = true;
    // What the console knows of each card's health (offline apart from an empty slot);
    // absent in windows built without it.
    const FaultWatch* health = nullptr;
    // The windows of this frame; the main window's own when not given.
    FrameWindows* windows = nullptr;
    FrameWindows& frameWindows() const;
    // The user's documents and home folders, where file dialogs start.
    UserFolders userFolders = {};

    // Milliseconds between refreshes: 75 on a serial link, 200 on Telnet.
    int pollInterval() const;
    // Where a file dialog for this kind of file ("Scratchpad", "Names", "Events", "Trends")
    // opens: the folder last used for it while it exists, else the documents folder.
    std::string startFolder(const std::string& kind) const;
    // A save dialog's name for a file of what, made now ("events-2026-12-13-1902.csv").
    std::string suggestedName(const std::string& what, const std::string& extension) const;

    // The card window protocol: selectedCardNumber becomes the card number; a card whose
    // record is missing or not valid opens nothing; an open window of that kind and title
    // comes to the front; otherwise a new one is shown. category is the record's category
    // word ("INPUT", "OUTPUT", "MATRIX", "POWER", "OUTPUT_OPTION").
    QMdiSubWindow* openCardWindow(const std::string& kind, const std::string& category,
                                  std::int16_t cardNumber, const std::string& title) const;
};

} // namespace tessivar::ui
