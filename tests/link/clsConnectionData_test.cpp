/*
 * Tests clsConnectionData over a MemorySettingsStore: the defaults an empty store gives, setters
 * that keep the old value when given one outside their rule, commitParameters writing the "Parms"
 * keys in a fixed order, stored text becoming numbers or falling back to each key's default,
 * dottedDecimal rewriting addresses, and where the Telnet code comes from when it is kept in the
 * keyring. Every test makes its own store, so writes() lists only what that test caused.
 */
#include "common/SettingsStore.h"
#include "link/clsConnectionData.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace tessivar {
namespace {

TEST(ConnectionData, EmptyStoreGivesDefaults) {
    MemorySettingsStore store;
    clsConnectionData data(store);
    EXPECT_EQ(data.ConnectionType(), "Serial");
    EXPECT_EQ(data.ComPort(), 1);
    EXPECT_EQ(data.TelnetAddress(), "0.0.0.0");
    EXPECT_EQ(data.TelnetPort(), 23);
    EXPECT_EQ(data.TelnetPassword(), "");
    EXPECT_EQ(data.baudRate(), 38400);
}

// The setter takes only the exact spellings: "serial", "TELNET", the empty word and an unknown
// type all leave "Telnet" in place. For the port, zero and every negative value down to the int16
// minimum are refused.
TEST(ConnectionData, SettersIgnoreValuesOutsideTheirRule) {
    MemorySettingsStore store;
    clsConnectionData data(store);
    data.ConnectionType("Telnet");
    for (const char* word : {"serial", "TELNET", "", "Modem"}) {
        data.ConnectionType(word);
        EXPECT_EQ(data.ConnectionType(), "Telnet") << word;
    }
    data.ComPort(4);
    for (std::int16_t bad : {0, -3, -32768}) {
        data.ComPort(bad);
        EXPECT_EQ(data.ComPort(), 4) << bad;
    }
}

TEST(ConnectionData, CommitWritesKeysInOrderAndReloadsExactly) {
    MemorySettingsStore store;
    {
        clsConnectionData data(store);
        data.ConnectionType("Telnet");
        data.ComPort(12);
        data.TelnetAddress("10.001.2.3");
        data.TelnetPort(0);
        data.TelnetPassword("s3cret");
        data.commitParameters();
    }
    // All six keys are written, in this order, even DEBUGBaudRate, which was never set; it is
    // stored with its default, since the reload reads 38400.
    EXPECT_EQ(store.writes(), (std::vector<std::string>{
                                  "Parms/ConnectType", "Parms/COMPort", "Parms/TelnetAddress",
                                  "Parms/TelnetPort", "Parms/TelnetPass", "Parms/DEBUGBaudRate"}));
    // Port 0 is stored as "0" and read back as 0, not swapped for the default 23.
    EXPECT_EQ(store.get("Parms", "TelnetPort", "?"), "0");
    EXPECT_EQ(store.get("Parms", "COMPort", "?"), "12");
    clsConnectionData reloaded(store);
    EXPECT_EQ(reloaded.ConnectionType(), "Telnet");
    EXPECT_EQ(reloaded.ComPort(), 12);
    EXPECT_EQ(reloaded.TelnetAddress(), "10.001.2.3");
    EXPECT_EQ(reloaded.TelnetPort(), 0);
    EXPECT_EQ(reloaded.TelnetPassword(), "s3cret");
    EXPECT_EQ(reloaded.baudRate(), 38400);
}

struct StoredCase {
    const char* key;
    const char* stored;
    long long expected;
};

// Each case writes one key into a fresh store, so a bad value for one key cannot change what
// another reads.
TEST(ConnectionData, StoredNumbersConvertOrFallBack) {
    const StoredCase cases[] = {
        {"COMPort", "abc", 0},          // not a number reads as 0
        {"COMPort", "7x", 7},           // leading number
        {"COMPort", " 3", 3},           //
        {"COMPort", "2.5", 2},          // rounds half to even
        {"COMPort", "40000", 1},        // does not fit 16 bits: the key's default
        {"TelnetPort", "40000", 40000}, // every TCP port, not only those of 16 signed bits
        {"TelnetPort", "65535", 65535}, //
        {"TelnetPort", "65536", 23},    // no such port
        {"TelnetPort", "-1", 23},       //
        {"TelnetPort", "99999", 23},    //
        {"TelnetPort", "99999999999999999999999", 23},
        {"DEBUGBaudRate", "115200", 115200},
        {"DEBUGBaudRate", "4294967296", 38400},
    };
    for (const auto& c : cases) {
        MemorySettingsStore store;
        store.write("Parms", c.key, c.stored);
        clsConnectionData data(store);
        // The getter is picked by key name, and any key other than COMPort and TelnetPort reads
        // the baud rate. The last baud case, 4294967296, is one more than the largest 32-bit
        // unsigned value, so it falls back to 38400.
        long long got = std::string(c.key) == "COMPort"      ? data.ComPort()
                        : std::string(c.key) == "TelnetPort" ? data.TelnetPort()
                                                             : data.baudRate();
        EXPECT_EQ(got, c.expected) << c.key << "=" << c.stored;
    }
}

// Each of the four parts is read as decimal with leading zeros dropped, so "010" gives 10. Any
// part over 255, such as "0001000" read as 1000, any count of parts other than four, an empty
// part, a sign, a space or a name all give no address.
TEST(ConnectionData, AddressesAreWrittenAsFourDecimalNumbers) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"127.0.0.010", "127.0.0.10"}, // not octal 8
        {"0127.0.0.1", "127.0.0.1"},   // not octal 87
        {"192.168.001.010", "192.168.1.10"},
        {"09.0.0.000", "9.0.0.0"},
        {"255.255.255.255", "255.255.255.255"},
        {"256.0.0.1", std::nullopt},
        {"0001000.0.0.1", std::nullopt},
        {"10.0.0", std::nullopt},
        {"10.0.0.1.5", std::nullopt},
        {"10..0.1", std::nullopt},
        {"10.0.0.1.", std::nullopt},
        {"10.0.0.-1", std::nullopt},
        {" 10.0.0.1", std::nullopt},
        {"localhost", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(dottedDecimal(text), expected) << text;
}

// A code kept in the keyring arrives with the connection request; the settings file neither
// gives one (an old one left there is not the operator's latest) nor takes it.
TEST(ConnectionData, ACodeKeptInTheKeyringNeverPassesThroughTheSettingsFile) {
    MemorySettingsStore store;
    // A code from an earlier session sits in the store. clearWrites empties the log so that
    // writes() shows only what this test's commit does.
    store.write("Parms", "TelnetPass", "left-behind");
    store.clearWrites();
    // With the Keyring home, the code passed to the constructor wins over the one in the store.
    clsConnectionData data(store, CodeHome::Keyring, "from-keyring");
    EXPECT_EQ(data.TelnetPassword(), "from-keyring");
    data.ConnectionType("Telnet");
    data.TelnetPassword("typed");
    data.commitParameters();
    // TelnetPass is missing from the write list, so the typed code never reaches the file, and the
    // old value stays untouched.
    EXPECT_EQ(store.writes(),
              (std::vector<std::string>{"Parms/ConnectType", "Parms/COMPort", "Parms/TelnetAddress",
                                        "Parms/TelnetPort", "Parms/DEBUGBaudRate"}));
    EXPECT_EQ(store.get("Parms", "TelnetPass", "?"), "left-behind");
    EXPECT_EQ(clsConnectionData(store, CodeHome::Keyring, "typed").TelnetPassword(), "typed");
    // The same store with the SettingsFile home gives the stored code and ignores the passed one.
    EXPECT_EQ(clsConnectionData(store, CodeHome::SettingsFile, "typed").TelnetPassword(),
              "left-behind");
}

TEST(ConnectionData, StoredConnectTypeIsTakenWithoutTheSetterCheck) {
    MemorySettingsStore store;
    // The constructor loads ConnectType without the setter's check, so "Modem", which the setter
    // refuses, survives a load.
    store.write("Parms", "ConnectType", "Modem");
    clsConnectionData data(store);
    EXPECT_EQ(data.ConnectionType(), "Modem");
}

} // namespace
} // namespace tessivar
