#pragma once
// "Matrix Watchdog Diagnostics": which 128 x 128 blocks of the crosspoint matrix have a
// watchdog card and which run on it, and the operator's move of all blocks or of each block
// by hand. Everything goes through the frame record's watchdog operations ("RD", "GR", "AT"
// to read; "SR" and "AT" to set), in calls to the frame on its live frame record.
//
// The frame record is looked up in each call: "&Reinitialize" replaces it, and a window must
// act on the frame as it is now. What a read found comes back as values; what is sent is
// built from the operator's choices alone, before the call leaves.

#include "common/Colours.h"
#include "monitor/FrameCalls.h"
#include "monitor/SwitchRecord.h"
#include "views/SpreadGrid.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {

class clsQuorvelBoard;
class IOperatorPrompt;

// A block's text in the grid; block 1 covers only 64 x 64 on frames of type 7 and 8. Empty
// outside 1..16.
std::string watchdogBlockText(int block, const std::string& frameType);
// The block a row's text names (both texts of block 1 give 1); 0 for any other text.
int watchdogBlockOfText(const std::string& text);

// The confirmations (OK / Cancel).
inline constexpr const char* kMoveAllToWatchdogMain =
    "You are moving all output selections to the Matrix Watchdog Crosspoint Card. Select OK to "
    "continue or CANCEL to remain at the Primary Matrix.";
inline constexpr const char* kMoveAllToWatchdog =
    "You are moving all output selections to the Matrix Watchdog Crosspoint Card. Select OK to "
    "continue or CANCEL to remain at the Primary Matrix Card.";
inline constexpr const char* kMoveAllToPrimary =
    "You are moving all output selections to the Primary Matrix Card. Select OK to continue or "
    "CANCEL to remain at the Matrix Watchdog Crosspoint Card.";

// Asks one of the confirmations above; true only for OK.
bool confirmWatchdogMove(IOperatorPrompt& prompt, const char* text);

// What a move of every block did.
struct WatchdogMove {
    bool capabilityKnown = false; // "RD" was answered, now or before
    int blocks = 0;               // "SR" commands sent, one per capable block
};

// Told of each watchdog command just sent, as the switching record has it (its answer is the
// channel's); nothing told when nobody listens.
using WatchdogSent = std::function<void(SwitchRecord record)>;

// The windows' captions, as the switching record names them.
inline constexpr const char* kWatchdogMainTitle = "Matrix Watchdog";
inline constexpr const char* kWatchdogTitle = "Matrix Watchdog Diagnostics";

// Moves every watchdog-capable block to matrix 1 (primary) or 2 (watchdog). The capability is
// read first when this frame record has no answer to it yet or found no capable block, so a
// confirmed move is never lost to an empty capability list.
WatchdogMove moveAllWatchdogBlocks(clsQuorvelBoard& frame, std::int16_t matrix,
                                   const WatchdogSent& sent = {});

// Why a confirmed move of every block moved nothing.
inline constexpr const char* kNothingMovedUnanswered =
    "Nothing was moved to the Matrix Watchdog Crosspoint Card: the frame controller did not "
    "answer which matrix blocks have one (\"RD\").";
inline constexpr const char* kNothingMovedNoBlocks =
    "Nothing was moved to the Matrix Watchdog Crosspoint Card: the frame reports no matrix "
    "block that has one.";

// The watchdog state a read of the frame record found.
struct WatchdogState {
    std::string frameType;
    // The capable blocks in increasing order, each with whether it runs on its watchdog card:
    // nothing when that is not known, with the reason.
    struct Block {
        int block = 0;
        std::optional<bool> onWatchdog;
        std::string whyUnknown;
    };
    std::vector<Block> blocks;
    // Automatic (true) or manual switchover; nothing when the frame did not answer.
    std::optional<bool> autoSwitch;
};
// Reads "RD", "GR" and "AT" on the frame record and returns what they said.
WatchdogState readWatchdogState(clsQuorvelBoard& frame);

// What the operator chose to send, in the order it goes out: all blocks to one matrix, then
// each block to its own, then the switchover state back as it was read.
struct WatchdogChoice {
    std::optional<std::int16_t> moveAllTo;
    struct Block {
        int block = 0;
        std::int16_t matrix = 1;
    };
    std::vector<Block> blocks;
    std::optional<bool> autoSwitch;
    // What the operator pressed, for the switching record ("Set All Matrix").
    std::string how;
};
void applyWatchdogChoice(clsQuorvelBoard& frame, const WatchdogChoice& choice,
                         const WatchdogSent& sent = {});
// Applies the choice to the frame's live record in a call of its own, each command noted in
// the switching record as from the diagnostics window; nothing is sent when the frame has no
// record.
void sendWatchdogChoice(IFrameCalls& calls, const WatchdogChoice& choice);

// "Matrix block 2 (Input 1-128 and Output 129-256)".
std::string watchdogBlockTarget(int block, const std::string& frameType);
// "watchdog matrix" (2), "primary matrix" (any other).
std::string watchdogMatrixText(std::int16_t matrix);

// The texts of a block whose state is not known: in its row, and why it was not sent.
inline constexpr const char* kWatchdogStateUnknown = "Not known";
inline constexpr const char* kWatchdogNotSent =
    "Nothing was sent for these blocks: their state could not be read, so the choice in "
    "their row would be a guess.";

class RedundantForm {
public:
    // A row: its check box (or "Not known"), its block, and why a block is not known.
    enum Column { kColCheck = 1, kColBlock = 2, kColNote = 3 };

    RedundantForm(IFrameCalls& calls, IOperatorPrompt& prompt);

    SpreadGrid& grid() { return grdCards; }

    // The load: has the frame read its watchdog state and, once it is in, fills the grid, one
    // row per capable block, each row's check box from its own block's flag.
    void load();
    // OK and Cancel wait while this is true: from the load until the state is in.
    bool filling() const { return filling_; }

    // "Set All Matrix": all-blocks mode, the "Matrix Watchdog" box checked.
    void btnEntireMatrix();
    // The operator clicked the "Matrix Watchdog" box (checked is its new state).
    void chkWatchdogClick(bool checked);
    // "Set Matrix Slot"; an operator change of a row's check box does the same.
    void btnGroup();

    bool chkWatchdog = false;
    // Automatic (true) or manual (false) switchover as read; nothing when the frame did not
    // answer, and then nothing is sent back for it.
    std::optional<bool> autoSwitch() const { return autoSwitch_; }
    bool setAllMode() const { return setAllMode_; }
    bool setSlotMode() const { return setSlotMode_; }
    // Green for the chosen mode's lamp; nothing while it is off.
    std::optional<Colour> ledAll() const;
    std::optional<Colour> ledGroup() const;

    // "OK": has the frame apply the chosen mode and take the switchover state back, and
    // returns true when the window is to close. False (nothing sent) while the grid fills or
    // when the operator cancels the confirmation. In slot mode only the rows the operator
    // changed from what was read go out; a row whose state is not known is never sent, and
    // the operator is told which were left.
    bool ok();

    // Runs after each change of mode, box or filling, so the widget can follow.
    std::function<void()> changed;

private:
    void notify();
    void show(const std::optional<WatchdogState>& state);

    IFrameCalls& calls_;
    IOperatorPrompt& prompt_;
    SpreadGrid grdCards;
    // Per row from 1: the block and its state as read (nothing: not known).
    std::vector<WatchdogState::Block> read_;
    bool filling_ = false;
    bool setAllMode_ = false;
    bool setSlotMode_ = false;
    std::optional<bool> autoSwitch_;
};

} // namespace tessivar
