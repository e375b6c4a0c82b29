#pragma once
// A scripted frame whose cards answer with chosen status words, for the windows that show a
// card record: poll a card with the words a test names, or silence it so it reads as not
// valid.

#include "model/clsQuorvelBoard.h"
#include "model/clsVoltages.h"
#include "monitor/MonitorRig.h"

#include <map>
#include <string>

namespace tessivar::testing {

// A complete status reply: word count, the status words by number (OD1..OD10, 0 when not
// named), the error total and, when asked, the "comm error" mark.
inline std::string cardReply(const std::string& command, int wordCount,
                             const std::map<int, int>& words, int total = 0,
                             bool commError = false) {
    std::string reply = command + "\r\nWC = " + hex4(wordCount);
    for (int k = 1; k <= 10; ++k) {
        auto it = words.find(k);
        reply += " OD" + std::to_string(k) + " = " + hex4(it == words.end() ? 0 : it->second);
    }
    reply += " Total Errors = " + hex4(total) + " \r\n";
    if (commError)
        reply += "comm error\r\n";
    return reply + ">";
}

// A temperature status word: revision in the high byte, degrees in the low one.
inline int temperatureWord(int revision, int degrees) {
    return revision << 8 | degrees;
}

class CardRig : public MonitorRig {
public:
    // Polls the card with these words; returns its record.
    clsQuorvelBoard* poll(const std::string& category, int slot, const std::map<int, int>& words,
                          int total = 0) {
        const std::string command = statusCommand(category, slot);
        channel.replies[command] = cardReply(command, expectedWords(category, slot), words, total);
        return pollAgain(category, slot);
    }
    // The card stops answering.
    clsQuorvelBoard* silence(const std::string& category, int slot) {
        MonitorRig::silence(category, slot);
        return pollAgain(category, slot);
    }
    clsQuorvelBoard* pollAgain(const std::string& category, int slot) {
        clsQuorvelBoard* r = inventory.card(category, static_cast<std::int16_t>(slot));
        if (r)
            r->updateStatus();
        channel.commands.clear();
        return r;
    }

    clsVoltages voltages;
};

} // namespace tessivar::testing
