/*
 * Holds the helpers that card windows share: tips for the value boxes, temperature colour and
 * text, reading a record into CardValues, rail colours, CardRef's lookups and the Power dialog.
 * The dialog makes two frame calls. It reads whether the card is on, asks the operator twice, then
 * sends the switch and reports through sent whether it was answered.
 */
#include "views/CardWindow.h"

#include "monitor/CardHealth.h"

#include "commands/clsControllerCommands.h"
#include "common/OperatorPrompt.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/FrameCalls.h"
#include "monitor/clsCardInventory.h"

namespace tessivar {

std::string cardBoxTip(const std::string& caption) {
    // A caption is matched exactly; an unknown caption gets the empty tip. "Errors" and "COM
    // Errors" share one text.
    static const std::pair<const char*, const char*> tips[] = {
        {"Card Type", "The kind of card the frame reports in this slot"},
        {"Control Port", "The frame controller port, A or B, the card listens to"},
        {"FPGA SW Rev", "The revision of the software in the card's FPGA"},
        {"Errors", "Communication errors since the count was last cleared (red: 1 or more)"},
        {"COM Errors", "Communication errors since the count was last cleared (red: 1 or more)"},
        {"Current", "The supply's output current"},
        {"Option Card", "The option card fitted behind this output card"},
    };
    for (const auto& [name, tip] : tips)
        if (caption == name)
            return tip;
    return {};
}

Colour temperatureColour(int degrees) {
    // The colour turns red from kHotTemperature upward.
    return degrees >= kHotTemperature ? kRed : kGreen;
}

std::string temperatureNumber(int degrees) {
    return std::to_string(degrees) + "\xC2\xB0"
                                     "C";
}

CardValues cardValues(const clsQuorvelBoard* record) {
    CardValues v;
    // A missing or invalid record gives kInvalidText in all four texts. Its colour, count and
    // temperature stay unset, so showErrors and showTemperature keep what they last showed.
    v.valid = record && record->isBoardValid();
    if (!v.valid) {
        v.cardType = v.controlPort = v.fpgaRevision = v.errors = kInvalidText;
        return v;
    }
    v.cardType = record->boardSubType();
    v.controlPort = record->PortListen();
    v.fpgaRevision = std::to_string(record->SWrevision());
    v.errors = std::to_string(record->errorCount());
    v.errorsBackground = record->errorCount() > 0 ? kRed : kWhite;
    v.errorCount = record->errorCount();
    v.temperature = record->temperature();
    return v;
}

Colour railColour(bool flag, const std::string& label, bool naRule) {
    // The NA rule is checked before the flag, so an "NA" rail is black even when its flag is set.
    if (naRule && label == "NA")
        return kBlack;
    return flag ? kGreen : kRed;
}

clsQuorvelBoard* CardRef::record() const {
    // The card is looked up on every call, so a card removed from the inventory gives nullptr.
    return inventory_.card(category_, number_);
}

bool CardRef::valid() const {
    const clsQuorvelBoard* r = record();
    return r && r->isBoardValid();
}

std::string firstPowerQuestion(const PowerQuestions& q, std::int16_t card, bool on) {
    // The subject is the question set's own subject, or the noun followed by the card number when
    // no subject is set.
    const std::string subject = q.subject.empty() ? q.noun + std::to_string(card) : q.subject;
    return subject + (on ? " is currently ON.  Do you want to turn it OFF?"
                         : " is currently OFF.  Do you want to turn it ON?");
}

std::string secondPowerQuestion(const PowerQuestions& q, bool on) {
    return "YOU ARE ABOUT TO TURN THIS " + q.thing + (on ? " OFF!" : " ON!") + "  ARE YOU SURE?";
}

std::string powerUnknownMessage(const PowerQuestions& q, std::int16_t card) {
    const std::string subject = q.subject.empty() ? q.noun + std::to_string(card) : q.subject;
    return "The frame did not say whether " + subject +
           " is on or off, so it cannot be switched: nothing was sent.";
}

void runPowerDialog(IFrameCalls& calls, IOperatorPrompt& prompt, const std::string& powerLetter,
                    std::int16_t card, const PowerQuestions& q, std::function<void(bool)> sent) {
    struct State {
        bool known = false;
        bool on = false;
        std::string refusal;
    };
    // The first part reads through FrameAccess, and its State is handed to the second part, which
    // talks to the operator.
    callFrame(
        calls,
        [powerLetter, card](FrameAccess& f) {
            State s;
            // A refusal returns with known false, so no power query is made.
            s.refusal = f.refusal();
            if (!s.refusal.empty())
                return s;
            // The card counts as on when the answer contains "ON". The state is known only if the
            // frame answered that query.
            s.on = f.commands.getPowerManagement(powerLetter, card).find("ON") != std::string::npos;
            s.known = f.channel.lastAnswered();
            return s;
        },
        [&calls, &prompt, powerLetter, card, q, sent = std::move(sent)](const State& s) {
            auto finish = [sent](bool done) {
                if (sent)
                    sent(done);
            };
            if (!s.known) {
                // A refusal is reported as its own sentence; otherwise the message says the state
                // was unknown.
                prompt.tell(s.refusal.empty() ? powerUnknownMessage(q, card)
                                              : sentence(nothingSent(s.refusal)),
                            PromptIcon::Exclamation);
                finish(false);
                return;
            }
            // Turning a card off takes its signals off the frame: Enter pressed by habit must
            // not.
            const PromptAnswer byDefault = s.on ? PromptAnswer::No : PromptAnswer::Yes;
            // The second question is asked only after Yes to the first. Any other answer to either
            // ends the dialog with sent(false) and nothing sent.
            if (prompt.ask(firstPowerQuestion(q, card, s.on), PromptButtons::YesNo,
                           PromptIcon::None, kProgramTitle, byDefault) != PromptAnswer::Yes ||
                prompt.ask(secondPowerQuestion(q, s.on), PromptButtons::YesNo, PromptIcon::None,
                           kProgramTitle, byDefault) != PromptAnswer::Yes) {
                finish(false);
                return;
            }
            callFrame(
                calls,
                [powerLetter, card, on = s.on](FrameAccess& f) {
                    // The frame is checked for a refusal again, because it can refuse by the time
                    // the operator has answered.
                    if (!f.refusal().empty())
                        return false;
                    // The command asks for the opposite of the state that was read: "OFF" for a
                    // card that is on.
                    f.commands.doPowerManagement(powerLetter, card, on ? "OFF" : "ON");
                    return f.channel.lastAnswered();
                },
                finish);
        });
}

} // namespace tessivar
