#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessivar {

class ISettingsStore;

// Where the Telnet access code is kept between runs: the settings file (key "TelnetPass"), or
// the desktop's keyring, which only the user-interface thread talks to. There the code
// travels with the connection request instead of through the settings file.
enum class CodeHome { SettingsFile, Keyring };

// The parameters of the one command link: serial port or Telnet session. An instance loads
// itself from the settings store when created and writes itself back on commitParameters;
// the store is the only channel between the connection dialog and the command channel, but
// for an access code kept in the keyring.
class clsConnectionData {
public:
    static constexpr const char* kSection = "Parms";
    static constexpr const char* kAccessCodeKey = "TelnetPass";

    explicit clsConnectionData(ISettingsStore& store);
    // With the code in the keyring the instance holds keyringCode and neither reads nor
    // writes the settings file's "TelnetPass"; with the code in the file, as above.
    clsConnectionData(ISettingsStore& store, CodeHome home, const std::string& keyringCode);

    const std::string& ConnectionType() const { return connectionType_; }
    // Only exactly "Serial" or "Telnet" is taken; anything else leaves the value.
    void ConnectionType(const std::string& value);

    std::int16_t ComPort() const { return comPort_; }
    // 0 or less is ignored.
    void ComPort(std::int16_t value);

    const std::string& TelnetAddress() const { return telnetAddress_; }
    void TelnetAddress(const std::string& value) { telnetAddress_ = value; }

    // Every TCP port, 0..65535; stored as its decimal text like the other numbers.
    std::uint16_t TelnetPort() const { return telnetPort_; }
    void TelnetPort(std::uint16_t value) { telnetPort_ = value; }

    const std::string& TelnetPassword() const { return telnetPassword_; }
    void TelnetPassword(const std::string& value) { telnetPassword_ = value; }

    std::int32_t baudRate() const { return baudRate_; }
    void baudRate(std::int32_t value) { baudRate_ = value; }

    // Writes all six fields back, as decimal text for numbers (five with the code in the
    // keyring).
    void commitParameters();
    CodeHome codeHome() const { return codeHome_; }

private:
    ISettingsStore& store_;
    CodeHome codeHome_ = CodeHome::SettingsFile;
    std::string connectionType_;
    std::int16_t comPort_ = 1;
    std::string telnetAddress_;
    std::uint16_t telnetPort_ = 23;
    std::string telnetPassword_;
    std::int32_t baudRate_ = 38400;
};

// A stored decimal number as the settings read it: a text that does not begin with a number
// reads as 0, a fraction rounds half to even, and a value outside [min, max] gives nothing
// (the caller then falls back to the key's default).
std::optional<std::int64_t> storedNumber(const std::string& text, std::int64_t min,
                                         std::int64_t max);

// An IPv4 address of four decimal numbers 0..255 (leading zeros allowed, as an operator may
// pad them) written without leading zeros: "192.168.001.010" gives "192.168.1.10". Nothing
// for any other text. Resolvers read a leading zero as octal, so only this form reaches a
// socket.
std::optional<std::string> dottedDecimal(const std::string& text);

} // namespace tessivar
