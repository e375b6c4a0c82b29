#include "link/frmDebug.h"

#include "link/OpenFailure.h"

#include "common/FileSystem.h"
#include "common/OperatorPrompt.h"
#include "link/clsConnectionData.h"
#include "link/modUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tessivar {

namespace {

constexpr char kVerboseOff = 20;
constexpr char kVerboseOn = 22;
constexpr const char* kLoginMarker = "Enter access code";
// The login waits are bounded in time (100 and 1000 pauses of 100 ms), not in reads: a
// controller whose banner comes in many small packets must not use up the attempts before
// its login text arrives.
constexpr IClock::Millis kLoginPause{100};
constexpr IClock::Millis kLoginWait = 100 * kLoginPause;
constexpr IClock::Millis kPromptWait = 1000 * kLoginPause;

std::string defaultTimeOfDay(const LocalDateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
}

IClock::Millis silenceFor(float& timeout) {
    if (!(timeout > 0)) // also catches NaN
        timeout = 5.0F;
    double ms = std::ceil(static_cast<double>(timeout) * 1000.0);
    // Beyond the whole-command limit the silence limit no longer matters.
    ms = std::min(ms, static_cast<double>(frmDebug::kMaxCommandWait.count()));
    return IClock::Millis(static_cast<long long>(ms));
}

} // namespace

bool replyHasPrompt(const std::string& reply, std::size_t from) {
    // The prompt ends a reply: looked for from the end back, it is found at once, where a
    // search from the front stops at every line feed of the reply.
    const std::size_t start = from == 0 ? 0 : from - 1;
    for (std::size_t at = reply.size(); at >= start + 2; --at)
        if (reply[at - 1] == '>' && reply[at - 2] == '\n')
            return true;
    return false;
}

frmDebug::frmDebug(std::unique_ptr<ISerialPort> serial, std::unique_ptr<ITelnetClient> telnet,
                   IOperatorPrompt& prompt, IClock& clock, IFileSystem& files)
    : serial_(std::move(serial)), telnet_(std::move(telnet)), prompt_(prompt), clock_(clock),
      files_(files), formatTime_(defaultTimeOfDay) {}

frmDebug::~frmDebug() {
    if (!settings_)
        return;
    if (usesSerial())
        closeSerialPort();
    else
        telnet_->disconnect();
}

bool frmDebug::usesSerial() const {
    return settings_ && serialLink_;
}

bool frmDebug::openConnection(std::shared_ptr<clsConnectionData> settings) {
    // What an earlier attempt found says nothing about this one.
    failure_.clear();
    settings_ = std::move(settings);
    if (!settings_)
        return false;
    // Kept, not asked again per read: every step of a command goes to the link opened here.
    serialLink_ = settings_->ConnectionType() != "Telnet";
    if (!serialLink_)
        return openTelnetSession();
    return openSerialPort();
}

std::string frmDebug::serialLineSettings() const {
    return std::to_string(settings_->baudRate()) + ",N,8,1";
}

bool frmDebug::openSerialPort() {
    // A second attempt from the dialog must not fail because the first left the port open.
    if (serial_->isOpen())
        closeSerialPort();
    SerialOpenResult result = serial_->open(settings_->ComPort(), serialLineSettings());
    if (result.platformError) {
        reportFailure("DEBUG Serial COM Port Error.\rError # " +
                          std::to_string(result.errorNumber) + "\r" + result.errorDescription,
                      PromptIcon::Exclamation);
        return false;
    }
    if (serial_->isOpen()) {
        startInStep();
        serialLost_ = false;
        return true;
    }
    reportFailure(serialFailure(result), PromptIcon::Exclamation);
    closeSerialPort();
    return false;
}

std::string frmDebug::serialFailure(const SerialOpenResult& result) const {
    const std::string com = "COM" + std::to_string(settings_->ComPort());
    return "DEBUG Serial COM Port Error.\rUnable to open DEBUG " + com + "\r" +
           triedLine(result.device.empty() ? com : result.device, openFailureWords(result.failure));
}

std::string frmDebug::telnetTarget() const {
    const std::string& stored = settings_->TelnetAddress();
    return dottedDecimal(stored).value_or(stored) + ":" + std::to_string(settings_->TelnetPort());
}

void frmDebug::closeSerialPort() {
    serial_->clearInput();
    serial_->close();
}

template <typename Found> bool frmDebug::readUntil(IClock::Millis budget, Found found) {
    IClock::Millis deadline = clock_.monotonicNow() + budget;
    for (;;) {
        if (found(telnet_->read(kReadChunk)))
            return true;
        IClock::Millis now = clock_.monotonicNow();
        // A session the far end closed says nothing more: waiting out the login time on it
        // would only hold the engine.
        if (now >= deadline || abandoned() || telnet_->isClosed())
            return false;
        telnet_->waitForData(std::min(kLoginPause, deadline - now));
    }
}

bool frmDebug::openTelnetSession() {
    // The socket is given the four numbers the operator saw, never the text as stored: a
    // resolver would read "010" as octal and reach another host.
    const std::string& stored = settings_->TelnetAddress();
    const std::string host = dottedDecimal(stored).value_or(stored);
    int code = telnet_->connect(host, settings_->TelnetPort());
    if (code != 0) {
        reportFailure("Unable to connect.  Error " + std::to_string(code) + "\r" +
                      triedLine(telnetTarget(), openFailureWords(telnet_->lastConnectFailure())));
        return false;
    }
    startInStep();

    // The login text is searched in everything read so far, so a marker split across two
    // network reads is still recognised.
    std::string login;
    auto sawMarker = [&login](const std::string& chunk) {
        login += chunk;
        if (login.find(kLoginMarker) != std::string::npos)
            return true;
        if (login.size() > kReadChunk) // keep only a tail long enough to hold the marker
            login.erase(0, login.size() - kReadChunk);
        return false;
    };
    if (!readUntil(kLoginWait, sawMarker)) {
        reportFailure("Timeout waiting for Telnet Client\r" +
                      triedLine(telnetTarget(), "it connected but never asked for the access "
                                                "code"));
        settings_->commitParameters();
        return false;
    }

    if (settings_->TelnetPassword().empty())
        telnet_->send("\r\n");
    else
        telnet_->send(settings_->TelnetPassword());

    // A missing command prompt is not a failure: the next command's reply will tell. Being
    // asked for the access code again is: the controller refused it.
    login.clear();
    bool refused = false;
    readUntil(kPromptWait, [&](const std::string& chunk) {
        refused = sawMarker(chunk);
        return refused || chunk.find('>') != std::string::npos;
    });
    if (refused) {
        telnet_->disconnect();
        reportFailure(std::string(kMsgAccessCodeRefused) + "\r" +
                      triedLine(telnetTarget(), "the controller asked for the access code again"));
        return false;
    }
    return true;
}

void frmDebug::reportFailure(const std::string& message, PromptIcon icon) {
    failure_ = message;
    if (!(quietReopen_ && reopening_))
        prompt_.tell(message, icon);
}

void frmDebug::sendAlone(char control) {
    if (!settings_)
        return;
    if (usesSerial())
        serial_->write(std::string(1, control));
    else
        telnet_->send(std::string(1, control));
}

void frmDebug::turnOffVerbose() {
    // Part of polling: nothing of that goes out once the program is ending.
    if (!abandoned())
        sendAlone(kVerboseOff);
}

// The close sequence itself: it goes out even though the program is ending (the caller sends
// it only on a live link), so the controller is left in verbose mode as it was found.
void frmDebug::turnOnVerbose() {
    sendAlone(kVerboseOn);
}

void frmDebug::setPortLogging(bool activate, const std::string& path, bool clean) {
    if (!path.empty() && activate) {
        if (clean)
            deleteFile(files_, path);
        portLogPath_ = path;
        portLogging_ = true;
    } else {
        portLogging_ = false;
    }
}

bool frmDebug::statusCOMPort() {
    return serial_->isOpen();
}

std::string frmDebug::sendCommand(const std::string& command, float& timeout) {
    IClock::Millis silence = silenceFor(timeout);
    outcome_ = Outcome::NotSent;
    failure_.clear();
    if (!settings_ || abandoned())
        return {};
    const std::string line = command + "\r";
    const IClock::Millis began = clock_.monotonicNow();
    reopening_ = true;
    const bool ready = linkReady();
    reopening_ = false;
    if (!ready)
        return {};

    std::string reply;
    std::uint64_t heardBefore = bytesHeard_;
    Ending ending = Ending::GaveUp;
    for (bool resent = false;; resent = true) {
        const bool sessionOpen = usesSerial() || !telnet_->isClosed();
        catchUp(began, silence);
        // The program ended while the command waited to go out or for a new login: it never
        // goes.
        if (abandoned())
            return {};
        heardBefore = bytesHeard_;
        writeLine(line);
        reply.clear();
        ending = collectReply(reply, began, silence);
        // Before the link is established, a session that closed under the command is opened
        // again, with a full login, and the command sent once more. Once it is, the link
        // is lost instead, at once: its supervisor opens it again.
        if (ending != Ending::Dropped || usesSerial() || !sessionOpen || resent || quietReopen_)
            break;
        telnet_->disconnect();
        reopening_ = true;
        const bool reopened = openTelnetSession();
        reopening_ = false;
        if (!reopened) {
            reply.clear();
            outcome_ = Outcome::NotSent;
            return reply;
        }
    }
    if (ending == Ending::Dropped && (quietReopen_ || usesSerial())) {
        outcome_ = Outcome::Dropped;
        failure_ = kReasonSessionClosed;
        sessionGone_ = true;
        if (usesSerial()) {
            // Why the device cannot be had again is what the operator needs to know.
            const SerialOpenResult again =
                serial_->open(settings_->ComPort(), serialLineSettings());
            failure_ = serial_->isOpen() ? std::string(kReasonDeviceGone) : serialFailure(again);
            if (serial_->isOpen())
                startInStep();
        }
        return {};
    }
    // Silent only when nothing at all came after the line went out: bytes that paid an earlier
    // command's debt still show a controller that is talking. A reply that stopped short of
    // its prompt is no answer.
    if (!reply.empty())
        outcome_ = ending == Ending::Prompt ? Outcome::Answered : Outcome::Cut;
    else
        outcome_ = bytesHeard_ == heardBefore ? Outcome::Silent : Outcome::Busy;

    if (portLogging_ && usesSerial())
        appendLineToFile(files_, prompt_, "#RSP# " + reply, portLogPath_);
    return reply;
}

bool frmDebug::reconnect() {
    if (!settings_ || abandoned())
        return false;
    reopening_ = true;
    bool ready = true;
    if (usesSerial()) {
        if (!serial_->isOpen())
            ready = openSerialPort();
    } else if (telnet_->isClosed() || sessionGone_) {
        // A session that went under a command is not trusted again, closed-looking or not.
        telnet_->disconnect();
        ready = openTelnetSession();
    }
    if (ready)
        sessionGone_ = false;
    reopening_ = false;
    return ready;
}

bool frmDebug::linkReady() {
    if (!usesSerial()) {
        if ((telnet_->isClosed() || sessionGone_) && quietReopen_) {
            failure_ = kReasonSessionClosed;
            outcome_ = Outcome::Dropped;
            sessionGone_ = true;
            return false;
        }
        if (telnet_->isClosed()) {
            // A failed login has been reported. A session that opened without the login text
            // still takes the command, which then simply finds no answer; one that is closed
            // (no connection, the access code refused) is no link to send on.
            telnet_->disconnect();
            if (!openTelnetSession())
                return !telnet_->isClosed();
        }
        return true;
    }
    if (serial_->isOpen()) {
        serialLost_ = false;
        return true;
    }
    // The device went away under an open port (a USB adapter pulled, a pseudo-terminal
    // closed): try it again quietly, and tell the operator once while it stays away.
    const SerialOpenResult result = serial_->open(settings_->ComPort(), serialLineSettings());
    if (serial_->isOpen()) {
        serialLost_ = false;
        startInStep();
        return true;
    }
    failure_ = serialFailure(result);
    if (quietReopen_)
        outcome_ = Outcome::Dropped;
    if (!serialLost_) {
        serialLost_ = true;
        if (!quietReopen_)
            prompt_.tell(failure_, PromptIcon::Exclamation);
    }
    return false;
}

std::string frmDebug::readLink() {
    if (usesSerial())
        return serial_->bytesWaiting() > 0 ? serial_->readAll() : std::string();
    return telnet_->read(kReadChunk);
}

void frmDebug::waitLink(IClock::Millis timeout) {
    // A program that is ending wakes the ports' waits; after that nothing waits again.
    if (abandoned())
        return;
    if (usesSerial())
        serial_->waitForData(timeout);
    else
        telnet_->waitForData(timeout);
}

bool frmDebug::linkClosed() {
    return usesSerial() ? !serial_->isOpen() : telnet_->isClosed();
}

void frmDebug::writeLine(const std::string& line) {
    // The serial input is not cleared here: it was just read, and clearing it could throw
    // away an owed prompt arriving this instant.
    if (usesSerial()) {
        serial_->write(line);
    } else {
        telnet_->send(line);
    }
    lastSend_ = clock_.monotonicNow();
    if (portLogging_ && usesSerial())
        appendLineToFile(files_, prompt_, formatTime_(clock_.localNow()) + "#CMD# " + line,
                         portLogPath_);
}

void frmDebug::startInStep() {
    sessionGone_ = false;
    owed_ = 0;
    uncertain_ = false;
    lastWasLineFeed_ = false;
}

void frmDebug::noteBytes(const std::string& text) {
    if (!text.empty())
        noteBytes(text.size(), text.back() == '\n', clock_.monotonicNow());
}

void frmDebug::noteBytes(std::size_t count, bool endsWithLineFeed, IClock::Millis at) {
    lastByte_ = at;
    bytesHeard_ += count;
    lastWasLineFeed_ = endsWithLineFeed;
}

IClock::Millis frmDebug::quietSince() const {
    return std::max(lastByte_, lastSend_);
}

std::string frmDebug::dropOwed(std::string text, bool& tookOwed) {
    // A prompt may straddle two reads: the line feed ended the one before.
    bool afterLineFeed = lastWasLineFeed_;
    while (owed_ > 0 && !text.empty()) {
        std::size_t end = std::string::npos;
        if (afterLineFeed && text[0] == '>')
            end = 1;
        else if (std::size_t at = text.find("\n>"); at != std::string::npos)
            end = at + 2;
        if (end == std::string::npos)
            return {};
        text.erase(0, end);
        --owed_;
        tookOwed = true;
        afterLineFeed = false;
    }
    return text;
}

void frmDebug::catchUp(IClock::Millis began, IClock::Millis silence) {
    const IClock::Millis lostAfter = 2 * silence;
    bool tookOwed = false;
    // Whatever is waiting came before this command: it is never part of its reply. It is
    // read in bounded amounts so a controller that never stops talking cannot hold us here.
    auto drain = [&] {
        for (std::size_t drained = 0; drained < kMaxReplyBytes;) {
            std::string chunk = readLink();
            if (chunk.empty())
                break;
            drained += chunk.size();
            dropOwed(chunk, tookOwed);
            noteBytes(chunk);
        }
    };
    drain();
    // The command gets at least one silence period of its own within the whole-command limit,
    // and goes out within that limit of the one before it: the controller never waits longer
    // for a command than a command waits for it. Sent still owing, it stays correct.
    const IClock::Millis sendBy =
        std::min(began + std::max(ceiling_ - silence, IClock::Millis{0}), lastSend_ + ceiling_);
    while (owed_ > 0) {
        IClock::Millis now = clock_.monotonicNow();
        IClock::Millis lostAt = quietSince() + lostAfter;
        if (now >= lostAt) {
            startInStep(); // what is owed will not come: a reply starts within that time
            break;
        }
        if (!uncertain_ || now >= sendBy || abandoned())
            break; // sent while still owed: its collection drops the owed prompts first
        waitLink(std::min(lostAt, sendBy) - now);
        drain();
    }
    if (owed_ == 0)
        uncertain_ = false;
}

bool frmDebug::waitForMore(IClock::Millis lastData, IClock::Millis began, IClock::Millis silence) {
    IClock::Millis now = clock_.monotonicNow();
    IClock::Millis deadline = std::min(lastData + silence, began + ceiling_);
    if (now >= deadline || abandoned())
        return false;
    waitLink(deadline - now);
    return true;
}

frmDebug::Ending frmDebug::collectReply(std::string& reply, IClock::Millis began,
                                        IClock::Millis silence) {
    // The silence is counted from the line going out (writeLine has just read the clock).
    IClock::Millis lastData = lastSend_;
    bool tookOwed = false;
    for (;;) {
        std::string chunk = readLink();
        if (!chunk.empty()) {
            lastData = clock_.monotonicNow();
            // Noted as heard before what is owed is dropped from it; dropping reads how the
            // bytes before these ended, so the note is made after.
            const std::size_t heard = chunk.size();
            const bool endsWithLineFeed = chunk.back() == '\n';
            if (owed_ > 0)
                chunk = dropOwed(std::move(chunk), tookOwed);
            noteBytes(heard, endsWithLineFeed, lastData);
            if (chunk.empty())
                continue;
            std::size_t from = reply.size();
            // A reply that comes in one read is handed on as read, without a copy.
            if (reply.empty())
                reply = std::move(chunk);
            else
                reply += chunk;
            if (reply.size() >= kMaxReplyBytes) {
                reply.resize(kMaxReplyBytes);
                break;
            }
            if (replyHasPrompt(reply, from))
                return Ending::Prompt;
            continue; // more may already be waiting
        }
        if (linkClosed()) {
            // Nothing more can come on this session or port.
            ++owed_;
            return Ending::Dropped;
        }
        if (!waitForMore(lastData, began, silence))
            break;
    }
    // Given up without the prompt: this command still owes one. If it took an owed prompt
    // first, that may have been its own, so the next command makes sure before it is sent.
    ++owed_;
    uncertain_ = uncertain_ || tookOwed;
    return Ending::GaveUp;
}

} // namespace tessivar
