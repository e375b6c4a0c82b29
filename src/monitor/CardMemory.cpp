/*
 * Keeps the set of slots that have held an answering card. The set is loaded from a per-frame text
 * file at construction and written back whenever it changes. add only grows the set and keepOnly
 * replaces it; both save only on a change, and save records the last write error for lastFailure.
 * parse and text are the two directions of the file format, one "CATEGORY NUMBER" line per slot.
 */
#include "monitor/CardMemory.h"

#include "commands/CardCategories.h"
#include "common/FileSystem.h"
#include "link/modUtilities.h"

#include <cctype>

namespace tessivar {

CardMemory::CardMemory(IFileSystem& files, std::string path)
    : files_(files), path_(std::move(path)) {
    // With no path nothing is read or written, and the memory lasts only as long as this object.
    if (path_.empty())
        return;
    if (const std::optional<std::string> read = files_.readText(path_))
        slots_ = parse(*read);
}

std::string CardMemory::text(const Slots& known) {
    std::string out;
    for (const auto& [category, number] : known)
        out += category + " " + std::to_string(number) + "\n";
    return out;
}

CardMemory::Slots CardMemory::parse(const std::string& text) {
    Slots slots;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Stripping a trailing carriage return and surrounding spaces lets files with Windows line
        // ends or stray spacing still parse.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line = trimSpaces(line);
        start = end + 1;
        const std::size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        const std::string category = line.substr(0, space);
        const std::string number = trimSpaces(line.substr(space + 1));
        // The category as the roll call names it, in any letter case.
        const CardCategoryInfo* info = findCardCategory(category);
        // A line is kept only for a known category and a number of one to three digits within that
        // category's slots; any other line is skipped, and the rest of the file still parses.
        if (!info || !isAllDigits(number) || number.empty() || number.size() > 3)
            continue;
        const int n = std::stoi(number);
        if (n < 1 || n > info->highestSlot)
            continue;
        // Storing the category's own word, not the text that was read, means "output 3" and
        // "OUTPUT 3" become one slot.
        slots.insert({std::string(info->word), static_cast<std::int16_t>(n)});
    }
    return slots;
}

std::string CardMemory::fileName(const std::string& link) {
    std::string name;
    for (char c : link)
        name += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '-';
    return name + ".cards";
}

void CardMemory::add(const Slots& answered) {
    const std::size_t before = slots_.size();
    slots_.insert(answered.begin(), answered.end());
    // Comparing sizes tells whether anything was new, since the set ignores duplicates.
    if (slots_.size() != before)
        save();
}

void CardMemory::keepOnly(const Slots& answered) {
    if (answered == slots_)
        return;
    slots_ = answered;
    save();
}

void CardMemory::save() {
    if (path_.empty())
        return;
    const std::optional<FileError> failed = files_.replaceFile(path_, text(slots_));
    // A successful write clears the previous failure.
    failure_ = failed ? failed->description : std::string();
}

} // namespace tessivar
