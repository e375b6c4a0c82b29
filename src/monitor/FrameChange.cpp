/*
 * Compares a saved image of the frame's card lists with the current inventory, and puts into words
 * the cards that began or stopped answering. For each of the five categories, cardsThat walks slot
 * numbers from 1 up to the longer of the two lists. It keeps the slots whose answering flipped in
 * the direction asked for, and numberRuns shortens them to ranges. frameChangeText does this
 * twice, once for cards that came and once for cards that went, and joins both halves into one
 * sentence. totalSlots adds up the slot counts of every category.
 */
#include "monitor/FrameChange.h"

#include "commands/CardCategories.h"
#include "model/clsQuorvelBoard.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tessivar {

int totalSlots(const clsCardInventory& frame) {
    return frame.inputCount() + frame.outputCount() + frame.matrixCount() + frame.powerCount() +
           frame.outputOptionCount();
}

// Expects ascending numbers: {1,2,3,4,7,9,10} gives "1-4, 7, 9-10", and an empty vector gives an
// empty string. A repeated number breaks a run: {3,3} gives "3, 3".
std::string numberRuns(const std::vector<int>& sorted) {
    std::string out;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1)
            ++j;
        if (!out.empty())
            out += ", ";
        out += std::to_string(sorted[i]);
        if (j > i)
            out += "-" + std::to_string(sorted[j]);
        i = j + 1;
    }
    return out;
}

namespace {

bool answers(const clsCardInventory::CardList& list, std::size_t n) {
    // A slot past the list's end, or one holding null, counts as not answering, so lists of
    // different lengths can still be compared slot by slot.
    return n < list.size() && list[n] && list[n]->isBoardValid();
}

struct Kind {
    const char* noun;
    const clsCardInventory::CardList* before;
    const clsCardInventory::CardList* now;
};

// "Input 9, Output 1-4", for the cards of each kind whose answering turned to answering, and
// how many they are.
std::pair<std::string, std::size_t> cardsThat(const std::vector<Kind>& kinds, bool answeringNow) {
    std::string out;
    std::size_t count = 0;
    for (const Kind& k : kinds) {
        std::vector<int> numbers;
        const std::size_t size = std::max(k.before->size(), k.now->size());
        // Slot 0 is never looked at. A card counts only if it answers in the wanted way now and
        // did otherwise before.
        for (std::size_t n = 1; n < size; ++n)
            if (answers(*k.now, n) == answeringNow && answers(*k.before, n) != answeringNow)
                numbers.push_back(static_cast<int>(n));
        if (numbers.empty())
            continue;
        count += numbers.size();
        // For example, inputs {9} and outputs {1,2,3,4} give "Input 9, Output 1-4", with a count
        // of 5.
        out += (out.empty() ? "" : ", ") + std::string(k.noun) + " " + numberRuns(numbers);
    }
    return {out, count};
}

} // namespace

std::string frameChangeText(const clsCardInventory::Image& before, const clsCardInventory& now) {
    const std::vector<Kind> kinds{
        {"Input", &before.inputs, &now.inputCards()},
        {"Output", &before.outputs, &now.outputCards()},
        {"Matrix", &before.matrices, &now.matrixCards()},
        {"Power", &before.power, &now.powerCards()},
        {"Output option", &before.outputOptions, &now.outputOptionCards()},
    };
    const auto [came, comeCount] = cardsThat(kinds, true);
    const auto [went, goneCount] = cardsThat(kinds, false);
    std::string text;
    if (comeCount > 0)
        text = came + (comeCount == 1 ? " answers now" : " answer now");
    if (goneCount > 0)
        text += (text.empty() ? "" : "; ") + went +
                (goneCount == 1 ? " no longer answers" : " no longer answer");
    // The full stop is added only when there is some text, so an unchanged frame gives an empty
    // string.
    return text.empty() ? text : text + ".";
}

} // namespace tessivar
