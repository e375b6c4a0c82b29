#pragma once
// Which slots of a frame have held a card that answered. A card that stops answering answers
// its roll call as an empty slot does, so without this a card that is already dead when the
// program starts would pass for a slot that never had a card, and nobody would be told. The
// set is kept in a small file per frame; a slot is forgotten only when the operator reads the
// frame again on purpose and finds it empty.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace tessivar {

class IFileSystem;

class CardMemory {
public:
    // A slot: the category word ("OUTPUT") and the card's number.
    using Slot = std::pair<std::string, std::int16_t>;
    using Slots = std::set<Slot>;

    // Reads what the file remembers; with no path it remembers for this run only. A file
    // that cannot be read is an empty memory, and lines it does not recognise are skipped.
    CardMemory(IFileSystem& files, std::string path);

    const Slots& known() const { return slots_; }
    bool remembers(const Slot& slot) const { return slots_.count(slot) != 0; }
    // Adds the slots of cards that answered; written only when something was new.
    void add(const Slots& answered);
    // Keeps only these slots (a read of the frame the operator asked for).
    void keepOnly(const Slots& answered);
    // Why the file could not be written the last time it was, empty when it could.
    const std::string& lastFailure() const { return failure_; }

    // The file's text: one "CATEGORY NUMBER" line per slot, and what one such text holds.
    static std::string text(const Slots& known);
    static Slots parse(const std::string& text);
    // The file's name for a frame reached through this link ("telnet-10.0.0.5-23",
    // "serial-COM1"): letters, digits, dots and dashes only.
    static std::string fileName(const std::string& link);

private:
    void save();

    IFileSystem& files_;
    std::string path_;
    Slots slots_;
    std::string failure_;
};

} // namespace tessivar
