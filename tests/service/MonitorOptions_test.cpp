// The monitor's command line and configuration: the listen address, the link filled from the
// stored settings as the console's dialog fills it, and the frame's default name; the
// settings it reads are never written.

#include "service/MonitorOptions.h"

#include "common/OverlaySettingsStore.h"
#include "common/SettingsStore.h"

#include <gtest/gtest.h>

#include <map>

namespace tessivar {
namespace {

// Each text goes through parseListenAddress; a null host means the text must be refused. IPv6
// needs brackets, IPv4 must not have them, host names are refused, and the port must be a whole
// number from 0 to 65535.
TEST(MonitorOptions, ListenAddressesAreAnAddressAndAPort) {
    const struct {
        const char* text;
        const char* host; // nullptr: refused
        std::uint16_t port;
    } cases[] = {
        {"127.0.0.1:9187", "127.0.0.1", 9187},
        {"0.0.0.0:80", "0.0.0.0", 80},
        {"127.0.0.1:0", "127.0.0.1", 0},
        {"[::1]:9187", "::1", 9187},
        {"[::]:65535", "::", 65535},
        {"127.0.0.1:65536", nullptr, 0},
        {"127.0.0.1:", nullptr, 0},
        {"127.0.0.1:-1", nullptr, 0},
        {"127.0.0.1:9187x", nullptr, 0},
        {":9187", nullptr, 0},
        {"9187", nullptr, 0},
        {"localhost:9187", nullptr, 0},
        {"::1:9187", nullptr, 0},
        {"[::1]9187", nullptr, 0},
        {"[127.0.0.1]:9187", nullptr, 0},
        {"127.0.0.256:9187", nullptr, 0},
    };
    for (const auto& c : cases) {
        const auto parsed = service::parseListenAddress(c.text);
        // A refusal has no value but does carry a message saying why.
        if (!c.host) {
            EXPECT_FALSE(parsed.value) << c.text;
            EXPECT_FALSE(parsed.message.empty()) << c.text;
            continue;
        }
        // ASSERT ends the whole test at the first text wrongly refused, so the lines below never
        // read an empty value; the parser's message is printed with it.
        ASSERT_TRUE(parsed.value) << c.text << ": " << parsed.message;
        EXPECT_EQ(parsed.value->host, c.host) << c.text;
        EXPECT_EQ(parsed.value->port, c.port) << c.text;
    }
}

// The stored "Parms" section describes a Telnet link, and connectFields with no target takes the
// whole link from it.
TEST(MonitorOptions, TheLinkComesFromTheStoreUnlessTheCommandLineNamesOne) {
    MemorySettingsStore stored;
    stored.write("Parms", "ConnectType", "Telnet");
    stored.write("Parms", "TelnetAddress", "10.20.030.40");
    stored.write("Parms", "TelnetPort", "2323");
    stored.write("Parms", "TelnetPass", "secret");
    stored.write("Parms", "COMPort", "4");

    const ComSelectFields fromStore = service::connectFields(stored, std::nullopt);
    EXPECT_EQ(fromStore.kind, LinkKind::Remote);
    EXPECT_EQ(fromStore.address, (std::array<std::string, 4>{"10", "20", "30", "40"}));
    EXPECT_EQ(fromStore.telnetPort, "2323");
    EXPECT_EQ(fromStore.password, "secret");
    EXPECT_EQ(service::defaultFrameName(fromStore), "10.20.30.40:2323");

    // Another host: the stored access code still goes with it, as the console's --connect.
    const auto remote = parseConnectTarget("telnet://10.0.0.5");
    // A target with no port gets "23", while the password still comes from the store.
    const ComSelectFields named = service::connectFields(stored, remote.value);
    EXPECT_EQ(named.address, (std::array<std::string, 4>{"10", "0", "0", "5"}));
    EXPECT_EQ(named.telnetPort, "23");
    EXPECT_EQ(named.password, "secret");

    // A serial target gives a Local link on port "2", even though the store names COMPort "4".
    const ComSelectFields serial =
        service::connectFields(stored, parseConnectTarget("serial:2").value);
    EXPECT_EQ(serial.kind, LinkKind::Local);
    EXPECT_EQ(serial.comPort, "2");
    EXPECT_EQ(service::defaultFrameName(serial), "serial:2");
}

// loggingChoice reads the "Monitor" section. Logging is on only when SimpleLog or DetailLog names
// a file; LogOutputs alone gives no choice at all.
TEST(MonitorOptions, TheLogFilesAreOnWhenTheSettingsNameThem) {
    const struct {
        std::map<std::string, std::string> keys;
        bool any;
        bool simple;
        bool detail;
        std::array<std::string, 4> texts;
    } cases[] = {
        {{}, false, false, false, {}},
        {{{"LogOutputs", "1-4"}}, false, false, false, {}},
        {{{"SimpleLog", "events.log"}}, true, true, false, {"all", "all", "all", "all"}},
        {{{"DetailLog", "status.log"}, {"LogOutputs", "1-4"}, {"LogPower", "17"}},
         true,
         false,
         true,
         {"all", "1-4", "all", "17"}},
    };
    // Every text not set by a key reads "all". In the last case, LogOutputs fills the second of
    // the four and LogPower the fourth.
    for (const auto& c : cases) {
        MemorySettingsStore store;
        for (const auto& [key, value] : c.keys)
            store.write("Monitor", key, value);
        const auto choice = service::loggingChoice(store);
        ASSERT_EQ(choice.has_value(), c.any) << c.keys.size();
        if (!choice)
            continue;
        EXPECT_EQ(choice->simpleLog, c.simple);
        EXPECT_EQ(choice->detailLog, c.detail);
        // simpleName holds the file's name only when SimpleLog is set.
        EXPECT_EQ(choice->simpleName, c.simple ? "events.log" : "");
        EXPECT_EQ(choice->texts, c.texts);
        EXPECT_EQ(choice->flags, (std::array<bool, 4>{true, true, true, true}));
    }
}

// Reads fall through to the store below for keys the overlay lacks; writes stay in the overlay.
TEST(OverlaySettingsStore, WritesStayInMemoryAndReadBackOverTheStoreBelow) {
    MemorySettingsStore below;
    below.write("Parms", "TelnetAddress", "10.0.0.1");
    below.write("Parms", "TelnetPort", "23");
    // The record of writes is cleared so that the check further down sees only what went through
    // the overlay.
    below.clearWrites();
    OverlaySettingsStore store(below);
    store.write("Parms", "TelnetAddress", "127.0.0.1");
    store.write("Monitor", "Frame", "studio A");
    EXPECT_EQ(store.read("Parms", "TelnetAddress"), "127.0.0.1");
    EXPECT_EQ(store.read("Parms", "TelnetPort"), "23");
    EXPECT_EQ(store.read("Monitor", "Frame"), "studio A");
    // A key missing from both layers reads as nullopt.
    EXPECT_EQ(store.read("Monitor", "Listen"), std::nullopt);
    EXPECT_TRUE(below.writes().empty());
    EXPECT_EQ(below.read("Parms", "TelnetAddress"), "10.0.0.1");
    // A key written over one below is listed once; a section only written here is listed.
    store.write("Parms", "AccessCode", "x");
    // keys merges both layers. TelnetAddress is in both but is listed once, and here the list
    // comes in name order.
    EXPECT_EQ(store.keys("Parms"),
              (std::vector<std::string>{"AccessCode", "TelnetAddress", "TelnetPort"}));
    EXPECT_EQ(store.keys("Monitor"), (std::vector<std::string>{"Frame"}));
}

} // namespace
} // namespace tessivar
