#pragma once

#include <string>

namespace tessivar {

// What the command set, the card records and the windows need of the command channel: one
// command at a time, the caller blocked until the reply's prompt or the silence timeout.
class ICommandChannel {
public:
    virtual ~ICommandChannel() = default;

    // Sends command + CR and returns the reply as read (echo, line ends and prompt kept).
    // A timeout of 0 or less means 5 s of silence and 5 is written back to the caller.
    std::string SendDEBUGCmd(const std::string& command, float& timeout) {
        return sendCommand(command, timeout);
    }
    std::string SendDEBUGCmd(const std::string& command) {
        float timeout = 0;
        return sendCommand(command, timeout);
    }

    virtual void turnOffVerbose() = 0;
    virtual void turnOnVerbose() = 0;

    // How the last command ended. Silence is the link's fault, not the card's: a reader
    // that was answered nothing has learnt nothing about the card it asked. A channel that
    // cannot tell reports Answered.
    enum class Outcome {
        Answered, // the controller sent something back (a complete reply or not)
        // The controller was heard, but only paying what earlier commands were owed: it is
        // talking, yet said nothing about this command.
        Busy,
        Silent, // the line went out and nothing at all came back
        // Part of a reply came and then it stopped short of the prompt: what came may be any
        // part of anything, so it says nothing about the card either.
        Cut,
        NotSent, // there was no link to send it on, or the link is given up
        // The link went under the command: the session was closed by the far end, a write
        // failed, the serial device went away. Nothing more can come on it.
        Dropped,
    };
    virtual Outcome lastOutcome() const { return Outcome::Answered; }
    // Why the last command found no link ("Unable to connect.  Error 1"); empty when it did.
    virtual std::string lastFailure() const { return {}; }
    // Opens the link again if it has gone (a closed session, a serial device that went away):
    // the link supervisor's attempts, which are the only way back once the link was lost.
    // True when there is a link to send on.
    virtual bool reconnect() { return true; }
    bool lastAnswered() const { return lastOutcome() == Outcome::Answered; }

protected:
    virtual std::string sendCommand(const std::string& command, float& timeout) = 0;
};

} // namespace tessivar
