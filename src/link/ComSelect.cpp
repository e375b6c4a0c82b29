/*
 * Checks the connection dialog's texts and drives the first half of a connection. The check
 * functions turn digit texts into numbers through the saturating digitsValue and give back a value
 * or a message. runConnect stores the checked values in the dialog's data, commits them, has the
 * host replace its settings and open the link, sets the poll interval and hides the dialog, then
 * reports whether a takeover question must come first; finishConnect is the half run after that
 * answer. parseConnectTarget and loopbackTarget build the same field texts from a link string, and
 * addressBoxesFor splits a stored address into the dialog's four boxes.
 */
#include "link/ComSelect.h"

#include "common/OperatorPrompt.h"
#include "link/clsConnectionData.h"
#include "link/modUtilities.h"

#include <vector>

namespace tessivar {

namespace {

// A digits-only text read as a number, saturating well above any field's range so a long
// run of digits cannot wrap into an acceptable value.
long digitsValue(const std::string& digits) {
    // Example: "99999999" grows 9, 99, … 9999999, which passes the cap at the seventh digit, so
    // 1000000 is returned; an empty text gives 0.
    long value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > 1'000'000)
            return 1'000'000;
    }
    return value;
}

bool containsAny(const std::string& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (text.find(w) != std::string::npos)
            return true;
    return false;
}

} // namespace

std::array<std::string, 4> addressBoxesFor(const std::string& storedAddress) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = storedAddress.find('.', start);
        parts.push_back(storedAddress.substr(start, dot == std::string::npos ? std::string::npos
                                                                             : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // Fewer than four parts leaves all four boxes empty; parts beyond the fourth are ignored, so
    // "1.2.3.4.5" fills 1, 2, 3, 4.
    if (parts.size() < 4)
        return {};
    std::array<std::string, 4> boxes;
    for (std::size_t i = 0; i < 4; ++i) {
        std::string p = trimSpaces(parts[i]);
        // Each part is trimmed, must be digits and at most 32767, and is rewritten as its number:
        // "010" becomes "10".
        if (!isAllDigits(p) || digitsValue(p) > 32767)
            return {};
        boxes[i] = std::to_string(digitsValue(p));
    }
    return boxes;
}

Checked<SerialChoice> checkSerialFields(const std::string& comPortText) {
    // More than three characters is rejected before any number is read; "0" and "256" fail the
    // range check instead.
    if (comPortText.size() > 3 || !isAllDigits(comPortText))
        return {std::nullopt, kMsgSerialPortText};
    long value = digitsValue(comPortText);
    if (value < 1 || value > 255)
        return {std::nullopt, kMsgSerialPortRange};
    return {SerialChoice{static_cast<std::int16_t>(value)}, {}};
}

Checked<TelnetChoice> checkTelnetFields(const std::string& portText,
                                        const std::array<std::string, 4>& addressTexts,
                                        const std::string& password) {
    if (!isAllDigits(portText))
        return {std::nullopt, kMsgTelnetPort};
    // Saturation keeps a long digit run such as "99999999999" at 1000000, so it fails here rather
    // than wrapping to a small port.
    long port = digitsValue(portText);
    // Every TCP port is a real one; beyond 65535 none is, and it must not be stored wrapped.
    if (port == 0 || port > 65535)
        return {std::nullopt, kMsgTelnetPort};
    // allZeroText compares the text, so only the literal "0" in every box counts; all255 compares
    // values.
    bool allZeroText = true;
    bool all255 = true;
    for (const auto& box : addressTexts) {
        if (!isAllDigits(box) || digitsValue(box) > 255)
            return {std::nullopt, kMsgIpAddress};
        allZeroText = allZeroText && box == "0";
        all255 = all255 && digitsValue(box) == 255;
    }
    if (allZeroText || all255)
        return {std::nullopt, kMsgIpAddress};
    TelnetChoice choice;
    choice.port = static_cast<std::uint16_t>(port);
    // The numbers the operator sees, not the text: "010" is ten, never octal eight.
    for (std::size_t i = 0; i < addressTexts.size(); ++i)
        choice.address += (i == 0 ? "" : ".") + std::to_string(digitsValue(addressTexts[i]));
    choice.password = password;
    return {choice, {}};
}

bool checkControllerResponds(IConnectionHost& host) {
    // The status is read a second time only when the first read holds none of the three words.
    host.turnOffVerbose();
    if (containsAny(host.getActiveStatus(), {"ACTIVE", "SINGLE", "STANDBY"}))
        return true;
    return containsAny(host.getActiveStatus(), {"ACTIVE", "SINGLE", "STANDBY"});
}

bool controllerNeedsTakeOver(IConnectionHost& host) {
    host.turnOffVerbose();
    std::string state = host.getActiveStatus();
    // A second read only when the first lacks both ACTIVE and SINGLE; a status of STANDBY alone
    // therefore asks for a takeover.
    if (!containsAny(state, {"ACTIVE", "SINGLE"}))
        state = host.getActiveStatus();
    return !containsAny(state, {"ACTIVE", "SINGLE"});
}

void finishConnect(IConnectionHost& host, bool takeOver) {
    if (takeOver)
        host.doTakeOver();
    host.runInventory();
}

ConnectStage runConnect(const ComSelectFields& fields, clsConnectionData& dialogData,
                        IConnectionHost& host, IOperatorPrompt& prompt) {
    // Only the serial path asks whether the controller answers before going on; the Telnet path
    // goes straight from opening to the takeover check.
    if (fields.kind == LinkKind::Local) {
        auto checked = checkSerialFields(fields.comPort);
        if (!checked.value) {
            prompt.tell(checked.message);
            return ConnectStage::Failed;
        }
        dialogData.ConnectionType("Serial");
        dialogData.ComPort(checked.value->comPort);
        dialogData.commitParameters();
        host.replaceSettings();
        if (!host.openConnection())
            return ConnectStage::Failed;
        if (!checkControllerResponds(host)) {
            prompt.tell(kMsgNoData);
            return ConnectStage::Failed;
        }
        host.setPollInterval(kSerialPollInterval);
    } else {
        auto checked = checkTelnetFields(fields.telnetPort, fields.address, fields.password);
        if (!checked.value) {
            prompt.tell(checked.message);
            return ConnectStage::Failed;
        }
        dialogData.ConnectionType("Telnet");
        dialogData.TelnetPort(checked.value->port);
        dialogData.TelnetPassword(checked.value->password);
        dialogData.TelnetAddress(checked.value->address);
        dialogData.commitParameters();
        host.replaceSettings();
        // The channel is discarded after the settings are replaced and before opening, so the open
        // uses a fresh channel from the slot.
        host.discardChannel();
        if (!host.openConnection())
            return ConnectStage::Failed;
        host.setPollInterval(kTelnetPollInterval);
    }
    // Reached only when the fields passed and the link opened; every failure returns Failed with
    // the dialog still shown.
    host.hideDialog();
    return controllerNeedsTakeOver(host) ? ConnectStage::AskTakeOver : ConnectStage::Ready;
}

Checked<ConnectTarget> parseConnectTarget(const std::string& text) {
    ConnectTarget target;
    const std::string serialPrefix = "serial:";
    const std::string telnetPrefix = "telnet://";
    // The text after "serial:" is taken as it is ("serial:abc" passes here); checkSerialFields
    // judges it when the connection runs.
    if (text.rfind(serialPrefix, 0) == 0) {
        target.kind = LinkKind::Local;
        target.comPort = text.substr(serialPrefix.size());
        if (target.comPort.empty())
            return {std::nullopt, "serial: needs a port number, as in serial:1"};
        return {target, {}};
    }
    if (text.rfind(telnetPrefix, 0) != 0)
        return {std::nullopt, "a link is serial:N or telnet://HOST[:PORT]"};
    target.kind = LinkKind::Remote;
    std::string rest = text.substr(telnetPrefix.size());
    if (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    const std::size_t colon = rest.find(':');
    std::string host = rest.substr(0, colon);
    if (colon != std::string::npos) {
        target.telnetPort = rest.substr(colon + 1);
        if (target.telnetPort.empty())
            return {std::nullopt, "telnet:// needs a port number after the colon"};
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = host.find('.', start);
        parts.push_back(
            host.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // localhost is the only name accepted; any other name fails the four-part count, and the
    // parts' digits are left to checkTelnetFields.
    if (host == "localhost")
        parts = {"127", "0", "0", "1"};
    if (parts.size() != 4)
        return {std::nullopt, "the Telnet host must be an IPv4 address such as 10.0.0.5"};
    for (std::size_t i = 0; i < 4; ++i)
        target.address[i] = parts[i];
    return {target, {}};
}

bool confirmExit(IOperatorPrompt& prompt) {
    // True only when the prompt answers 1.
    return prompt.choose(kMsgExitTitle, kMsgExitText, "Back", "Cancel") == 1;
}

ConnectTarget loopbackTarget(std::uint16_t telnetPort) {
    ConnectTarget target;
    target.kind = LinkKind::Remote;
    target.address = {"127", "0", "0", "1"};
    target.telnetPort = std::to_string(telnetPort);
    return target;
}

} // namespace tessivar
