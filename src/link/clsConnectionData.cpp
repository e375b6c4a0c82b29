/*
 * Loads the link parameters from the "Parms" section of the settings store and writes them back.
 * It also parses the stored numbers and the IPv4 addresses those parameters hold. Each number goes
 * through storedNumber, so a value outside the field's type range falls back to that key's
 * default. The access code is read and written through the store only when it lives in the
 * settings file.
 */
#include "link/clsConnectionData.h"

#include "common/SettingsStore.h"
#include "link/modUtilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessivar {

std::optional<std::int64_t> storedNumber(const std::string& text, std::int64_t min,
                                         std::int64_t max) {
    std::optional<double> number = leadingNumber(text);
    if (!number)
        return 0;
    if (!std::isfinite(*number))
        return std::nullopt;
    double rounded = std::nearbyint(*number); // default rounding mode: half to even
    // The range is checked on the double before the cast to an integer: 70000 read for a uint16_t
    // field gives nothing, and the caller keeps the default.
    if (rounded < static_cast<double>(min) || rounded > static_cast<double>(max))
        return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

std::optional<std::string> dottedDecimal(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = text.find('.', start);
        // Parts 0 to 2 must be followed by a dot and part 3 must not be: "1.2.3" fails at part 2,
        // which finds no dot, and "1.2.3.4.5" fails at part 3, which finds one.
        if ((part < 3) != (dot != std::string::npos))
            return std::nullopt;
        const std::string digits =
            text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (digits.empty() || !isAllDigits(digits))
            return std::nullopt;
        // Leading zeros are stripped but the last digit is kept, since find_first_not_of gives
        // npos for all zeros: "000" becomes "0" and "010" becomes "10".
        const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
        const std::string number = digits.substr(first);
        // The length is tested before stoi, so stoi sees at most three digits: "0256" becomes
        // "256" and fails.
        if (number.size() > 3 || std::stoi(number) > 255)
            return std::nullopt;
        out += (part == 0 ? "" : ".") + number;
        start = dot + 1;
    }
    return out;
}

namespace {

template <typename T> T loadNumber(ISettingsStore& store, const char* key, T fallback) {
    // The default goes in as text, so a missing key passes through the same parse and comes back
    // as fallback.
    std::string text = store.get(clsConnectionData::kSection, key, std::to_string(fallback));
    auto value = storedNumber(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    return value ? static_cast<T>(*value) : fallback;
}

} // namespace

clsConnectionData::clsConnectionData(ISettingsStore& store)
    : clsConnectionData(store, CodeHome::SettingsFile, {}) {}

clsConnectionData::clsConnectionData(ISettingsStore& store, CodeHome home,
                                     const std::string& keyringCode)
    : store_(store), codeHome_(home) {
    connectionType_ = store_.get(kSection, "ConnectType", "Serial");
    telnetAddress_ = store_.get(kSection, "TelnetAddress", "0.0.0.0");
    telnetPort_ = loadNumber<std::uint16_t>(store_, "TelnetPort", 23);
    telnetPassword_ =
        home == CodeHome::Keyring ? keyringCode : store_.get(kSection, kAccessCodeKey, "");
    comPort_ = loadNumber<std::int16_t>(store_, "COMPort", 1);
    baudRate_ = loadNumber<std::int32_t>(store_, "DEBUGBaudRate", 38400);
}

void clsConnectionData::ConnectionType(const std::string& value) {
    if (value == "Serial" || value == "Telnet")
        connectionType_ = value;
}

void clsConnectionData::ComPort(std::int16_t value) {
    if (value > 0)
        comPort_ = value;
}

void clsConnectionData::commitParameters() {
    store_.write(kSection, "ConnectType", connectionType_);
    store_.write(kSection, "COMPort", std::to_string(comPort_));
    store_.write(kSection, "TelnetAddress", telnetAddress_);
    store_.write(kSection, "TelnetPort", std::to_string(telnetPort_));
    if (codeHome_ == CodeHome::SettingsFile)
        store_.write(kSection, kAccessCodeKey, telnetPassword_);
    store_.write(kSection, "DEBUGBaudRate", std::to_string(baudRate_));
}

} // namespace tessivar
