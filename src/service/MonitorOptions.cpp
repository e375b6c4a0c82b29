/*
 * Turns the monitor's command-line and configuration text into settings. A listen address is split
 * by hand and each half checked; the link fields start from the console's stored connection, and a
 * command-line target replaces only its own kind's fields. The log choice and the default frame
 * label come from the [Monitor] keys and the link fields.
 */
#include "service/MonitorOptions.h"

#include "common/SettingsStore.h"
#include "link/clsConnectionData.h"
#include "link/modUtilities.h"

#include <arpa/inet.h>

namespace tessivar::service {

namespace {

bool isAddress(const std::string& host, int family) {
    // Sized for an in6_addr, the larger of the two, so either family fits; inet_pton gives 1 only
    // for a valid address.
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(family, host.c_str(), buffer) == 1;
}

} // namespace

Checked<ListenAddress> parseListenAddress(const std::string& text) {
    const std::string form = "the listen address is ADDR:PORT, as in 127.0.0.1:9187 or [::1]:9187";
    ListenAddress out;
    std::string port;
    if (!text.empty() && text.front() == '[') {
        // For "[::1]:9187", close is 4: the host is "::1" and the port "9187".
        const std::size_t close = text.find("]:");
        if (close == std::string::npos)
            return {std::nullopt, form};
        out.host = text.substr(1, close - 1);
        port = text.substr(close + 2);
        if (!isAddress(out.host, AF_INET6))
            return {std::nullopt, "\"" + out.host + "\" is no IPv6 address"};
    } else {
        // rfind takes the last colon. An unbracketed "::1:9187" gives the host "::1", which then
        // fails as IPv4; colon 0 means an empty host.
        const std::size_t colon = text.rfind(':');
        if (colon == std::string::npos || colon == 0)
            return {std::nullopt, form};
        out.host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (!isAddress(out.host, AF_INET))
            return {std::nullopt, "\"" + out.host +
                                      "\" is no IPv4 address (an IPv6 one goes in "
                                      "brackets)"};
    }
    // The digit and length checks come first, so stoul neither throws nor overflows. "99999"
    // passes them and is then refused as above 65535.
    if (port.empty() || port.size() > 5 || !isAllDigits(port) || std::stoul(port) > 65535)
        return {std::nullopt, "the listen port is a number from 0 to 65535"};
    out.port = static_cast<std::uint16_t>(std::stoul(port));
    return {out, {}};
}

ComSelectFields connectFields(ISettingsStore& store, const std::optional<ConnectTarget>& target) {
    const clsConnectionData stored(store);
    ComSelectFields f;
    // Any stored type other than "Telnet" counts as a serial link.
    f.kind = stored.ConnectionType() == "Telnet" ? LinkKind::Remote : LinkKind::Local;
    f.comPort = std::to_string(stored.ComPort());
    f.address = addressBoxesFor(stored.TelnetAddress());
    f.telnetPort = std::to_string(stored.TelnetPort());
    f.password = stored.TelnetPassword();
    if (!target)
        return f;
    f.kind = target->kind;
    // The other kind's fields and the password keep their stored values.
    if (target->kind == LinkKind::Remote) {
        f.address = target->address;
        f.telnetPort = target->telnetPort;
    } else {
        f.comPort = target->comPort;
    }
    return f;
}

std::optional<LoggingChoice> loggingChoice(ISettingsStore& store) {
    LoggingChoice c;
    c.simpleName = store.get(kMonitorSection, "SimpleLog", "");
    c.detailName = store.get(kMonitorSection, "DetailLog", "");
    c.simpleLog = !c.simpleName.empty();
    c.detailLog = !c.detailName.empty();
    if (!c.simpleLog && !c.detailLog)
        return std::nullopt;
    const char* keys[] = {"LogInputs", "LogOutputs", "LogMatrices", "LogPower"};
    // Every selection is on, and a missing key gives "all".
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
        c.flags[i] = true;
        c.texts[i] = store.get(kMonitorSection, keys[i], "all");
    }
    return c;
}

std::string defaultFrameName(const ComSelectFields& fields) {
    if (fields.kind == LinkKind::Local)
        return "serial:" + fields.comPort;
    std::string name;
    for (std::size_t i = 0; i < fields.address.size(); ++i)
        name += (i == 0 ? "" : ".") + fields.address[i];
    return name + ":" + fields.telnetPort;
}

} // namespace tessivar::service
