#pragma once

#include "common/Clock.h"
#include "common/OperatorPrompt.h"
#include "link/CommandChannel.h"
#include "link/LinkPorts.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tessivar {

class clsConnectionData;
class IFileSystem;

// The controller asked for the access code again after it was sent.
inline constexpr const char* kMsgAccessCodeRefused = "The access code was refused.";
// Why a link that was up went under a command.
inline constexpr const char* kReasonSessionClosed = "the controller closed the Telnet session";
inline constexpr const char* kReasonDeviceGone = "the serial device went away";
class IOperatorPrompt;

// The one object through which every byte goes to and from the frame controller. It owns a
// serial port and a Telnet client, of which the held connection settings choose one, sends
// one command line at a time and collects the reply up to the controller's prompt.
//
// The caller is blocked while a command is outstanding (no events are handled, so commands
// never overlap), but the wait sleeps on the port for the remaining silence time instead of
// spinning, and silence is measured on the monotonic clock.
//
// Keeping in step: the controller answers commands in order, one prompt each. A command the
// channel gave up on (silence, the whole-command limit, the size cap) still owes its prompt,
// and its reply may yet come while a later command waits. Until every owed prompt has been
// seen, what arrives belongs to earlier commands and is dropped, so no caller is ever handed
// another command's reply. An owed reply is presumed lost once the link has been quiet for
// two silence periods after the last command and the last byte: a controller that answers at
// all starts its reply within that time. When a command has taken an owed prompt and then
// heard nothing of its own, it is not known whether that prompt was the late one or its own;
// the next command then waits, before it is sent, for the owed prompt or for that quiet time,
// so a lost reply costs at most one more reply and never a wrong one.
class frmDebug : public ICommandChannel {
public:
    // A reply is cut at this size and a command's whole wait at this time, so a controller
    // that trickles data forever cannot hold the console forever.
    static constexpr std::size_t kMaxReplyBytes = 1024 * 1024;
    static constexpr IClock::Millis kMaxCommandWait{60'000};
    static constexpr std::size_t kReadChunk = 2048;

    using TimeOfDayFormatter = std::function<std::string(const LocalDateTime&)>;

    frmDebug(std::unique_ptr<ISerialPort> serial, std::unique_ptr<ITelnetClient> telnet,
             IOperatorPrompt& prompt, IClock& clock, IFileSystem& files);
    // Disconnects the Telnet client or closes the serial port, as the held settings say.
    ~frmDebug() override;

    frmDebug(const frmDebug&) = delete;
    frmDebug& operator=(const frmDebug&) = delete;

    // Keeps the settings and opens the Telnet session when their type is exactly "Telnet",
    // the serial port otherwise. False when the link is not ready; the reason has been shown.
    bool openConnection(std::shared_ptr<clsConnectionData> settings);

    void turnOffVerbose() override;
    void turnOnVerbose() override;

    // Port logging (serial path only): two lines per command in the file at path.
    void setPortLogging(bool activate, const std::string& path, bool clean);
    bool portLogging() const { return portLogging_; }
    const std::string& portLogPath() const { return portLogPath_; }

    // Whether the serial port is open.
    bool statusCOMPort();

    // How the port log prints the time of day (the system's time format).
    void setTimeOfDayFormatter(TimeOfDayFormatter formatter) { formatTime_ = std::move(formatter); }

    const std::shared_ptr<clsConnectionData>& settings() const { return settings_; }

    // Prompts still owed by commands the channel gave up on; 0 when in step.
    int owedPrompts() const { return owed_; }
    // The whole-command limit (kMaxCommandWait unless set).
    void setCommandCeiling(IClock::Millis ceiling) { ceiling_ = ceiling; }
    IClock::Millis commandCeiling() const { return ceiling_; }

    Outcome lastOutcome() const override { return outcome_; }
    // Why the last command found no link, in the words its box would have used.
    std::string lastFailure() const override { return failure_; }
    // Opens a closed session (with its login) or a serial port whose device went away,
    // quietly once connected.
    bool reconnect() override;

    // Once connected, a link that fails again is the link supervisor's to report, once: a
    // command that finds it gone fails at once (Dropped) instead of opening it again and
    // sending itself twice, and the supervisor's attempts reopen it quietly, each without a
    // box of its own.
    void setQuietReopen(bool quiet) { quietReopen_ = quiet; }
    // Set from any thread when the program ends: the command waiting now, and every one
    // after it, gives up at once instead of sleeping out its silence time.
    void setAbandonFlag(const std::atomic<bool>* flag) { abandoned_ = flag; }

protected:
    std::string sendCommand(const std::string& command, float& timeout) override;

private:
    enum class Ending { Prompt, GaveUp, Dropped };

    bool usesSerial() const;
    bool abandoned() const { return abandoned_ && abandoned_->load(std::memory_order_relaxed); }
    // A failure to (re)open the link: a box, or kept for the supervisor while reopening
    // quietly.
    void reportFailure(const std::string& message, PromptIcon icon = PromptIcon::None);
    // A control character sent alone, with no line end and no reply read.
    void sendAlone(char control);
    // The speed followed by ",N,8,1".
    std::string serialLineSettings() const;
    // The box of a serial port that did not open, with the device tried and why.
    std::string serialFailure(const SerialOpenResult& result) const;
    // The Telnet address and port as tried: "10.20.30.40:23".
    std::string telnetTarget() const;
    bool openSerialPort();
    void closeSerialPort();
    bool openTelnetSession();
    // Reads the Telnet client until found(text read) says so or the time budget is spent.
    template <typename Found> bool readUntil(IClock::Millis budget, Found found);
    // The link a command goes out on: a closed Telnet session is opened again, a serial port
    // whose device went away is opened again quietly. False when there is no link to send on.
    bool linkReady();
    std::string readLink();
    void waitLink(IClock::Millis timeout);
    bool linkClosed();
    void writeLine(const std::string& line);
    // A fresh session or port owes nothing.
    void startInStep();
    // Before a command goes out: what is waiting pays owed prompts and is dropped; after an
    // uncertain give-up, waits for the owed prompt or the quiet that says it is lost.
    void catchUp(IClock::Millis began, IClock::Millis silence);
    // Drops from text everything up to and including each owed prompt; what follows the last
    // one is returned. tookOwed is set when a prompt was taken.
    std::string dropOwed(std::string text, bool& tookOwed);
    void noteBytes(const std::string& text);
    void noteBytes(std::size_t count, bool endsWithLineFeed, IClock::Millis at);
    IClock::Millis quietSince() const;
    // Collects this command's reply: until the prompt, the silence timeout, the whole-command
    // limit, the size cap or the session closing under it.
    Ending collectReply(std::string& reply, IClock::Millis began, IClock::Millis silence);
    // Waits on the link for more of the reply; false when the silence or the whole-command
    // limit has run out.
    bool waitForMore(IClock::Millis lastData, IClock::Millis began, IClock::Millis silence);

    std::unique_ptr<ISerialPort> serial_;
    std::unique_ptr<ITelnetClient> telnet_;
    IOperatorPrompt& prompt_;
    IClock& clock_;
    IFileSystem& files_;
    std::shared_ptr<clsConnectionData> settings_;
    // The link openConnection opened: the serial port unless the settings said "Telnet".
    bool serialLink_ = false;
    bool portLogging_ = false;
    std::string portLogPath_;
    TimeOfDayFormatter formatTime_;
    IClock::Millis ceiling_ = kMaxCommandWait;

    int owed_ = 0;
    // A command took an owed prompt and then gave up: the next one waits before it is sent.
    bool uncertain_ = false;
    bool lastWasLineFeed_ = false;
    IClock::Millis lastByte_{};
    IClock::Millis lastSend_{};
    // The serial port was open and its device went away; reported once until it is back.
    bool serialLost_ = false;
    Outcome outcome_ = Outcome::NotSent;
    // Every byte the link has brought, counted: a command that heard none was met by silence.
    std::uint64_t bytesHeard_ = 0;
    std::string failure_;
    bool quietReopen_ = false;
    bool reopening_ = false;
    // The session went under a command; only a reconnect brings it back.
    bool sessionGone_ = false;
    const std::atomic<bool>* abandoned_ = nullptr;
};

// The reply holds the controller's prompt: a line feed directly followed by ">". from is
// where a new read began, so a prompt straddling two reads is still seen.
bool replyHasPrompt(const std::string& reply, std::size_t from);

} // namespace tessivar
