/*
 * Checks the names CSV reader and writer and PortNames, which keeps each frame's input and output
 * names in the settings store. parseNamesCsv takes text, a port kind that appears in its messages
 * and the highest port number allowed. It gives back a NameTable or an error with a line and
 * message. formatNamesCsv writes a header and one record per name, and the round trip shows that
 * output reads back unchanged. PortNames is pointed at a frame with setFrame, and its tables are
 * stored under the frame key plus "/Inputs" or "/Outputs".
 */
#include "switching/PortNames.h"

#include "common/SettingsStore.h"
#include "link/clsConnectionData.h"

#include <gtest/gtest.h>

#include <string>

namespace tessivar {
namespace {

// Spreadsheet-style records are accepted: an optional header, CR LF or LF line ends, a leading
// byte order mark, quoted fields with doubled quotes, and blanks trimmed only outside quotes.
TEST(NamesCsv, ReadsRecordsAsSpreadsheetsWriteThem) {
    struct Case {
        const char* name;
        std::string text;
        NameTable expected;
    } cases[] = {
        {"plain lines", "1,CAM 1\n2,CAM 2\n", {{1, "CAM 1"}, {2, "CAM 2"}}},
        {"header, CR LF and a byte order mark",
         "\xEF\xBB\xBFnumber,name\r\n3,VTR\r\n",
         {{3, "VTR"}}},
        {"a quoted header", "\"Number\",\"Name\"\n4,GFX\n", {{4, "GFX"}}},
        {"a comma inside quotes", "5,\"MON WALL, left\"", {{5, "MON WALL, left"}}},
        {"doubled quotes", "6,\"The \"\"Main\"\" feed\"", {{6, "The \"Main\" feed"}}},
        {"unquoted blanks trimmed, quoted kept",
         "7 ,  CAM 7  \n8,\" PAD \"",
         {{7, "CAM 7"}, {8, " PAD "}}},
        {"empty names leave the number unnamed", "9,\n10,\"\"\n11,X", {{11, "X"}}},
        {"blank lines and leading zeros", "\n  \n012,Twelve\n", {{12, "Twelve"}}},
        {"UTF-8 names",
         "13,Kamera S\xC3\xBC"
         "d \xE2\x80\x93 2",
         {{13, "Kamera S\xC3\xBC"
               "d \xE2\x80\x93 2"}}},
        {"the highest number", "16,Last", {{16, "Last"}}},
        {"nothing at all", "", {}},
    };
    for (const Case& c : cases) {
        // 16 is the highest number allowed; "16,Last" shows the limit itself is taken.
        const NamesCsv read = parseNamesCsv(c.text, PortKind::Input, 16);
        EXPECT_FALSE(read.error) << c.name << ": " << read.error->message;
        EXPECT_EQ(read.names, c.expected) << c.name;
    }
}

TEST(NamesCsv, TheFirstBadLineIsReportedAndNothingIsTaken) {
    // One character over kMaxNameLength, which the message gives as 64.
    const std::string tooLong(kMaxNameLength + 1, 'x');
    struct Case {
        std::string text;
        int line;
        std::string message;
    } cases[] = {
        {"0,Zero", 1, "output 0 is outside 1 to 16"},
        {"1,A\n\n17,Beyond", 3, "output 17 is outside 1 to 16"},
        {"99999999999,Huge", 1, "output 99999999999 is outside 1 to 16"},
        {"abc,Letters", 1, "\"abc\" is not an output number"},
        {"-3,Negative", 1, "\"-3\" is not an output number"},
        {"4.0,Fraction", 1, "\"4.0\" is not an output number"},
        {"1,A\n2,B\n1,C", 3, "output 1 is named again (first on line 1)"},
        {"5,\n5,Twice even when unnamed first", 2, "output 5 is named again (first on line 1)"},
        {"1,MON WALL, left", 1, "3 fields, not 2: a name holding a comma must be in quotes"},
        {"1", 1, "a number and a name are needed"},
        {"1,\"open", 1, "a quote is not closed"},
        {"1,\"closed\" then more", 1, "there is text after a closing quote"},
        {"1,bad \xFF byte", 1, "the name is not UTF-8 text"},
        {"1,\xC0\xAF overlong", 1, "the name is not UTF-8 text"},
        {"1,tab\there", 1, "the name holds a control character"},
        {"1," + tooLong, 1, "the name is longer than 64 characters"},
        // A header is taken only as the first line.
        {"1,A\nnumber,name", 2, "\"number\" is not an output number"},
    };
    for (const Case& c : cases) {
        const NamesCsv read = parseNamesCsv(c.text, PortKind::Output, 16);
        ASSERT_TRUE(read.error) << c.text;
        EXPECT_EQ(read.error->line, c.line) << c.text;
        EXPECT_EQ(read.error->message, c.message) << c.text;
        EXPECT_TRUE(read.names.empty()) << c.text;
    }
}

TEST(NamesCsv, WrittenTablesReadBackTheSame) {
    const NameTable names = {
        {1, "CAM 1"},
        {2, "MON WALL, left"},
        {3, "The \"Main\" feed"},
        {4, " padded "},
        {5, "\"quoted\""},
        {6, "S\xC3\xBC"
            "d"},
        {300, "Far output"},
    };
    // Only the name holding a comma is quoted in the expected text; "CAM 1" is written bare.
    const std::string text = formatNamesCsv(names);
    EXPECT_EQ(text.substr(0, 13), "number,name\r\n");
    EXPECT_NE(text.find("2,\"MON WALL, left\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("1,CAM 1\r\n"), std::string::npos);
    // The limit is raised to 4096 so output 300 reads back.
    const NamesCsv read = parseNamesCsv(text, PortKind::Output, 4096);
    ASSERT_FALSE(read.error);
    EXPECT_EQ(read.names, names);
    // An empty table still writes the header line.
    EXPECT_EQ(formatNamesCsv({}), "number,name\r\n");
}

TEST(PortNames, EachFrameKeepsItsOwnNamesInTheStore) {
    MemorySettingsStore store;
    int changes = 0;
    {
        // This object and its subscription end with the block, so the reads through again below
        // come from the store alone.
        PortNames names(store);
        const Subscription counting = names.changed.subscribe([&] { ++changes; });
        names.setFrame("10.20.30.40");
        EXPECT_FALSE(names.any());
        // An unnamed port is labelled with its number alone, and a named one with the number, a
        // space and the name.
        EXPECT_EQ(names.labelled(PortKind::Input, 3), "3");
        // setName returns no value on success and the reason text on failure.
        EXPECT_FALSE(names.setName(PortKind::Input, 3, "CAM 3"));
        // Replacing all outputs leaves input 3's name alone.
        names.replaceAll(PortKind::Output, {{12, "MON WALL 2"}, {13, "PGM, main"}});
        EXPECT_EQ(names.labelled(PortKind::Input, 3), "3 CAM 3");
        EXPECT_EQ(names.labelled(PortKind::Output, 12), "12 MON WALL 2");
        // A name that cannot be used changes nothing.
        EXPECT_EQ(names.setName(PortKind::Input, 3, "bad\x01"),
                  std::optional<std::string>("the name holds a control character"));
        EXPECT_EQ(names.name(PortKind::Input, 3), "CAM 3");
        // Four edits above give three changes.
        EXPECT_EQ(changes, 3);
    }
    PortNames again(store);
    again.setFrame("10.20.30.40");
    EXPECT_EQ(again.name(PortKind::Input, 3), "CAM 3");
    EXPECT_EQ(again.name(PortKind::Output, 13), "PGM, main");
    // Output 12 is named, but input 12 is not: inputs and outputs are kept in separate tables.
    EXPECT_EQ(again.name(PortKind::Input, 12), ""); // kinds are apart
    EXPECT_FALSE(again.setName(PortKind::Input, 3, ""));
    again.setFrame("COM1");
    // COM1 has nothing stored, so switching frames leaves no names in force.
    EXPECT_FALSE(again.any());
    again.setFrame("10.20.30.40");
    EXPECT_EQ(again.name(PortKind::Input, 3), ""); // the empty name removed it
    EXPECT_EQ(again.name(PortKind::Output, 12), "MON WALL 2");

    // A stored table edited into something unreadable is not used.
    store.write(PortNames::kSection, "10.20.30.40/Outputs", "1,A\n1,B");
    again.setFrame("10.20.30.40");
    // The duplicate output 1 makes the stored table fail to parse, so all() gives an empty table
    // rather than half of it.
    EXPECT_TRUE(again.all(PortKind::Output).empty());
}

TEST(PortNames, TheFrameKeyIsTheTelnetAddressOrTheSerialPort) {
    MemorySettingsStore store;
    // A Telnet connection's key is its address with leading zeros dropped from each part. A Serial
    // one's is "COM" and the port number.
    clsConnectionData telnet(store);
    telnet.ConnectionType("Telnet");
    telnet.TelnetAddress("010.020.030.040");
    EXPECT_EQ(frameKeyOf(telnet), "10.20.30.40");
    clsConnectionData serial(store);
    serial.ConnectionType("Serial");
    serial.ComPort(3);
    EXPECT_EQ(frameKeyOf(serial), "COM3");
}

} // namespace
} // namespace tessivar
