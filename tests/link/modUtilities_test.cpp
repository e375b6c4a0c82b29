/*
 * Table-driven checks of the modUtilities text and file helpers: hex and decimal parsing, key
 * lookup in device replies, comma splitting, pair ordering, digit checks, trimming and echo
 * removal. Each table loop streams the failing input into the assertion message, so a failure
 * names its case. The file test uses the in-memory file system and the prompt recorder from
 * support/Fakes.h instead of the real disk and dialogs.
 */
#include "link/modUtilities.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

namespace tessivar {
namespace {

struct HexCase {
    std::string text;
    std::int32_t expected;
};

// Hex digits are read after the first "0x", or from the start when there is none. Spaces are
// skipped and reading stops at the first non-hex character, so "0x1G" gives 1. Results above
// 0x7FFFFFFF clamp to that value.
TEST(ParseHexValue, ReadsDigitsAfterPrefixOrFromStart) {
    const HexCase cases[] = {
        {"0xFF", 255},
        {"Temp 0x2a C", 42},
        {"1F", 31},
        {"0x 12", 18},
        {"0xFFFF", 65535},
        {"0x1G", 1},
        {"xyz", 0},
        {"", 0},
        {"  7f  ", 127},
        {"a0x10", 16}, // only what follows the first prefix counts
        {"0x7FFFFFFF", 0x7FFFFFFF},
        {"0x80000000", 0x7FFFFFFF}, // saturates instead of wrapping negative
        {"0xFFFFFFFFFFFFFFFFFFFF", 0x7FFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseHexValue(c.text), c.expected) << "text: [" << c.text << "]";
}

struct KeyCase {
    std::string key;
    std::string reply;
    std::string expected;
};

// The value starts after the next "=" and its spaces, and must end at a space or '\r'. In "WC=0x5
// Z = 7\r" the "=" right after WC is skipped as the key's following character. The next "=" is
// then the one before 7, so the value is "7".
TEST(FindKeyValue, FindsValueBetweenEqualsAndSpaceOrCarriageReturn) {
    const KeyCase cases[] = {
        {"IP", "IP = 10.1.2.3\r\n", "10.1.2.3"},
        {"IP", "IP = 10.1.2.3", ""}, // nothing ends the value
        {"WC", "CRC = 0x1\r\nWC = 0x000C\r\nWC Error = 0\r\n>", "0x000C"},
        {"OD1", "OD1 = 0x00AB more", "0x00AB"},
        {"X", "nothing here", ""},
        {"X", "X no equals\r\n", ""},
        {"WC", "WC=0x5 Z = 7\r", "7"}, // the character after the key is skipped
        {"K", "K", ""},
        {"Total Errors", "Total Errors =   12  \r\n", "12"},
        // Spaces that end the reply end no value.
        {"IP", "IP = 10.1.2.3   ", ""},
        {"IP", "IP =    ", ""},
        {"IP", "IP =\r\n", ""},
        // Keys that share their first and last letters with earlier text: the first place the
        // whole key stands counts.
        {"OD10", "OD1 = 0x1\r\nOD2 = 0x2\r\nOD1O = 0x3\r\nOD10 = 0x4\r\n", "0x4"},
        {"OD1", "XOD = 9\r\nOD10 = 0x4\r\nOD1 = 0x1\r\n", "0x4"},
        {"OD", "ODD = 1\r\n", "1"},
        {"ab", "a", ""},
        {"ab", "xab", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findKeyValue(c.key, c.reply), c.expected) << c.key << " in [" << c.reply << "]";
}

// Fields are split on commas and trimmed, but the input string is rewritten as well.
TEST(SplitCommaList, TrimsFieldsAndLeavesLastInText) {
    std::string text = "1, 2,3 ";
    auto fields = splitCommaList(text);
    EXPECT_EQ(fields, (std::vector<std::string>{"1", "2", "3"}));
    // The argument is left holding the trimmed final field.
    EXPECT_EQ(text, "3");

    std::string single = " a ";
    // Without a comma, the text comes back as one untrimmed field.
    EXPECT_EQ(splitCommaList(single), (std::vector<std::string>{" a "}));
    std::string empty;
    EXPECT_EQ(splitCommaList(empty).size(), 1U);
    std::string trailing = "5,";
    // A trailing comma yields an empty last field.
    EXPECT_EQ(splitCommaList(trailing), (std::vector<std::string>{"5", ""}));
}

TEST(OrderPair, SwapsOnlyWhenFirstIsGreater) {
    EXPECT_EQ(orderPair(3, 9), std::make_pair(3, 9));
    EXPECT_EQ(orderPair(9, 3), std::make_pair(3, 9));
    EXPECT_EQ(orderPair(4, 4), std::make_pair(4, 4));
}

TEST(IsAllDigits, AcceptsOnlyNonEmptyDecimalDigits) {
    EXPECT_TRUE(isAllDigits("007"));
    EXPECT_TRUE(isAllDigits("255"));
    for (const char* bad : {"", "-1", "+1", "1.5", " 1", "1a"})
        EXPECT_FALSE(isAllDigits(bad)) << bad;
}

// Only control characters are removed: spaces count as printable, and a tab is kept when it sits
// between other characters.
TEST(TrimNonPrintable, StripsControlCharactersAtTheEndsOnly) {
    EXPECT_EQ(trimNonPrintable("\nab\r\n"), "ab");
    EXPECT_EQ(trimNonPrintable("a\tb"), "a\tb");
    // Both 0x01 and DEL (0x7F) count as non-printable, so nothing is left.
    EXPECT_EQ(trimNonPrintable("\x01\x7F"), "");
    EXPECT_EQ(trimNonPrintable(" x "), " x ");
}

// The first line is dropped only when it equals the whole command, with "\r\n", "\n" or "\r"
// ending it. A blank line before the echo is dropped too. An empty command leaves the reply as it
// is.
TEST(WithoutEcho, DropsOnlyAFirstLineThatIsTheCommand) {
    const struct {
        const char* reply;
        const char* command;
        const char* expected;
    } cases[] = {
        {"AT\r\nAuto switchover Enabled\r\n>", "AT", "Auto switchover Enabled\r\n>"},
        {"AT\r\n>", "AT", ">"},
        {"AT", "AT", ""},
        {"\r\nGR\r\n1,129\r\n>", "GR", "1,129\r\n>"},
        {"SY 2\nBAD\r\n>", "SY 2", "BAD\r\n>"},
        {"SY 2\rBAD", "SY 2", "BAD"},
        // Not an echo: the answer starts with the command's letters, or is something else.
        {"ACTIVE\r\n>", "AC", "ACTIVE\r\n>"},
        {"AT 1\r\n>", "AT", "AT 1\r\n>"},
        {"1,129\r\nGR\r\n>", "GR", "1,129\r\nGR\r\n>"},
        {"", "AT", ""},
        {"\r\n>", "AT", "\r\n>"},
        {"AT\r\n>", "", "AT\r\n>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withoutEcho(c.reply, c.command), c.expected) << c.reply;
}

// Each appended line gets "\r\n". A failed write raises exactly one message box whose text ends in
// "\r".
TEST(FileHelpers, AppendWritesLineEndAndReportsFailure) {
    testing::MemoryFileSystem files;
    testing::FakePrompt prompt;
    appendLineToFile(files, prompt, "hello", "/logs/a.log");
    appendLineToFile(files, prompt, "world", "/logs/a.log");
    EXPECT_EQ(files.files["/logs/a.log"], "hello\r\nworld\r\n");
    EXPECT_TRUE(prompt.boxes.empty());

    files.failing["/missing/b.log"] = true;
    appendLineToFile(files, prompt, "lost", "/missing/b.log");
    ASSERT_EQ(prompt.boxes.size(), 1U);
    EXPECT_EQ(prompt.boxes[0].message, "Error in Writing to log file: /missing/b.log\r");
    EXPECT_EQ(prompt.boxes[0].title, "Tessivar");

    EXPECT_TRUE(deleteFile(files, "/logs/a.log"));
    // Deleting a file that no longer exists returns false.
    EXPECT_FALSE(deleteFile(files, "/logs/a.log"));
}

TEST(LeadingNumber, ReadsDecimalPrefix) {
    EXPECT_EQ(leadingNumber("23"), 23.0);
    EXPECT_EQ(leadingNumber(" 12abc"), 12.0);
    EXPECT_EQ(leadingNumber("-4"), -4.0);
    EXPECT_EQ(leadingNumber("2.5x"), 2.5);
    // An empty optional, not zero, marks text with no leading number.
    EXPECT_FALSE(leadingNumber("abc").has_value());
    EXPECT_FALSE(leadingNumber("").has_value());
}

} // namespace
} // namespace tessivar
