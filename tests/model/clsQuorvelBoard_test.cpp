/*
 * Tests clsQuorvelBoard, the record of one card in a frame, through a fake command channel that
 * replays queued or command-keyed replies, can report an outcome other than an answer, and records
 * every command sent. Most tests build a card from a category and slot, poll it with a hand-built
 * status reply (echo, "key = value" lines, prompt), and then read back decoded fields, validity
 * and the two change flags. A stub ICardDirectory lets an output option card find its output card
 * and lets the frame record see the matrix cards. The Watchdog fixture first polls eighteen matrix
 * cards, leaving card 3 unanswered, and then drives the frame record's redundancy queries and
 * commands.
 */
#include "model/CardDirectory.h"
#include "model/clsQuorvelBoard.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

namespace tessivar {
namespace {

using testing::FakeCommandChannel;
using Words = std::vector<std::pair<std::string, std::string>>;

// A status reply as the controller writes it: echo, one "key = value" line per item, prompt.
std::string statusReply(const std::string& echo, const Words& items) {
    // The reply ends with ">" and no line end after it, the same shape the tests below cut or
    // extend by hand.
    std::string reply = echo + "\r\n";
    for (const auto& [key, value] : items)
        reply += key + " = " + value + "\r\n";
    return reply + ">";
}

// Looks cards up by number and gives nullptr for any number not in the maps; matrixCount returns
// the separate count field, so a test must set it alongside the map.
class Directory : public ICardDirectory {
public:
    const clsQuorvelBoard* outputCard(std::int16_t number) const override {
        auto it = outputs.find(number);
        return it == outputs.end() ? nullptr : it->second;
    }
    const clsQuorvelBoard* matrixCard(std::int16_t number) const override {
        auto it = matrices.find(number);
        return it == matrices.end() ? nullptr : it->second;
    }
    std::int16_t matrixCount() const override { return count; }

    std::map<std::int16_t, const clsQuorvelBoard*> outputs;
    std::map<std::int16_t, const clsQuorvelBoard*> matrices;
    std::int16_t count = 0;
};

class Board : public ::testing::Test {
protected:
    // Returns the record by value; every card shares the fixture's channel and directory, so
    // replies queued on the channel go to whichever card polls next.
    clsQuorvelBoard card(const std::string& type, std::int16_t index) {
        clsQuorvelBoard b(channel, &directory);
        b.boardType(type);
        b.boardIndex(index);
        return b;
    }
    // Polls once with the given reply to whatever command the record sends.
    void poll(clsQuorvelBoard& b, const std::string& reply) {
        // Replacing the queue rather than appending makes each poll consume exactly this one
        // reply.
        channel.queue = {reply};
        b.updateStatus();
    }

    FakeCommandChannel channel;
    Directory directory;
};

// --- Category and slot ---

TEST_F(Board, CategoryIsStoredInUpperCaseAndTheSlotWithinItsLimit) {
    // Categories are upper-cased; each one has its own slot limit (POWER accepts 19 but not 20,
    // INPUT 64 but not 65). A slot of zero or below stores 0, and an unknown or empty category
    // stores an empty type and slot 0.
    const struct {
        const char* type;
        std::int16_t index;
        const char* storedType;
        std::int16_t storedIndex;
    } cases[] = {
        {"power", 19, "POWER", 19},
        {"POWER", 20, "POWER", 0},
        {"Input", 64, "INPUT", 64},
        {"INPUT", 65, "INPUT", 0},
        {"output_option", 1, "OUTPUT_OPTION", 1},
        {"MATRIX", 0, "MATRIX", 0},
        {"MATRIX", -3, "MATRIX", 0},
        {"FAN", 1, "", 0},
        {"", 1, "", 0},
    };
    for (const auto& c : cases) {
        clsQuorvelBoard b = card(c.type, c.index);
        EXPECT_EQ(b.boardType(), c.storedType) << c.type;
        EXPECT_EQ(b.boardIndex(), c.storedIndex) << c.type << " " << c.index;
    }
}

TEST_F(Board, StatusCommandsAndExpectedWordCountsPerKind) {
    // Each kind has one word count it accepts. For POWER the accepted count depends on the slot:
    // 17, 18 and 19 take different counts from 1 and 3, and slot 17 also accepts the supplies'
    // count.
    const struct {
        const char* type;
        std::int16_t index;
        const char* command;
        const char* goodCount;
        const char* badCount;
    } cases[] = {
        {"INPUT", 4, "IB 4", "5", "4"},
        {"OUTPUT", 3, "OB 3", "0C", "0B"},
        {"MATRIX", 12, "MB 12", "4", "5"},
        {"POWER", 1, "SB 1", "A", "5"},
        {"POWER", 17, "SB 17", "5", "6"},
        {"POWER", 17, "SB 17", "0xA", "4"}, // a slot answering as a supply is a supply
        {"POWER", 18, "SB 18", "6", "5"},
        {"POWER", 19, "SB 19", "6", "C"},
        {"POWER", 3, "SB 3", "A", "6"},
        {"OUTPUT_OPTION", 2, "OOB 2", "4", "C"},
    };
    for (const auto& c : cases) {
        clsQuorvelBoard b = card(c.type, c.index);
        // Cleared so that only this card's command is compared below.
        channel.commands.clear();
        poll(b, statusReply(c.command, {{"WC", c.goodCount}}));
        EXPECT_TRUE(b.isBoardValid()) << c.command << " WC " << c.goodCount;
        EXPECT_EQ(channel.commands, std::vector<std::string>{c.command});
        EXPECT_EQ(b.boardCommand(), c.command);
        // The same reply with a different count marks the card invalid, so the check is an exact
        // match and not a minimum.
        poll(b, statusReply(c.command, {{"WC", c.badCount}}));
        EXPECT_FALSE(b.isBoardValid()) << c.command << " WC " << c.badCount;
    }
    // The fake records a timeout for each command; all of them are expected to be zero.
    EXPECT_EQ(channel.timeoutsSeen, std::vector<float>(channel.timeoutsSeen.size(), 0.0F));
}

TEST_F(Board, FrameRecordPollsNothing) {
    // A record built from the channel alone has no category; updating it sends nothing and it
    // stays valid.
    clsQuorvelBoard frame(channel);
    frame.updateStatus();
    EXPECT_TRUE(channel.commands.empty());
    EXPECT_TRUE(frame.isBoardValid());
}

// --- Validity ---

TEST_F(Board, IncompleteRepliesMarkTheCardInvalidAndKeepEveryField) {
    const std::string good = statusReply(
        "OB 3",
        {{"WC", "C"}, {"OD1", "9071"}, {"OD2", "1808"}, {"OD10", "0342"}, {"Total Errors", "5"}});
    // Cases: an empty reply, a reply cut off inside an item, a wrong count, no count at all, and
    // text without keys.
    const std::string bad[] = {
        "",
        "OB 3\r\nWC = C", // cut off before the value ends: no value
        statusReply("OB 3", {{"WC", "B"}, {"OD1", "0001"}, {"Total Errors", "9"}}),
        statusReply("OB 3", {{"OD1", "0001"}}),
        "garbage =\r\n=\r\n>",
    };
    for (const auto& reply : bad) {
        clsQuorvelBoard b = card("OUTPUT", 3);
        poll(b, good);
        ASSERT_TRUE(b.isBoardValid());
        // The stat-change flag is cleared here so the check below shows that going invalid does
        // not set it; only hasBoardChangedState reports the transition.
        b.boardStatChange(false);
        poll(b, reply);
        EXPECT_FALSE(b.isBoardValid()) << reply;
        EXPECT_TRUE(b.hasBoardChangedState());
        // The raw reply is kept even when it is rejected.
        EXPECT_EQ(b.boardResponse(), reply);
        // Every field decoded from the good poll survives the bad one.
        EXPECT_EQ(b.boardSubType(), "SD");
        EXPECT_EQ(b.PortListen(), "B");
        EXPECT_EQ(b.temperature(), 0x42);
        EXPECT_EQ(b.SWrevision(), 3);
        EXPECT_EQ(b.errorCount(), 5);
        EXPECT_EQ(b.getOutputSigDesc(2), "HD");
        EXPECT_EQ(b.OptionBoardType(), "Dual Fiber");
        EXPECT_FALSE(b.boardStatChange()) << reply;
        poll(b, reply);
        // A second bad poll is no transition, so the flag drops back.
        EXPECT_FALSE(b.hasBoardChangedState()) << "still offline is no change";
        poll(b, good);
        EXPECT_TRUE(b.isBoardValid());
        EXPECT_TRUE(b.hasBoardChangedState());
    }
}

TEST_F(Board, CommErrorFailsThePollButDecodesTheCardsOwnWords) {
    clsQuorvelBoard b = card("MATRIX", 1);
    // The comm-error text after the prompt fails the poll, yet the words before it are still
    // decoded into subtype and temperature.
    poll(b, statusReply("MB 1", {{"WC", "4"}, {"OD1", "0002"}, {"OD2", "0120"}}) + " comm error");
    EXPECT_FALSE(b.isBoardValid());
    EXPECT_EQ(b.boardSubType(), "HD128x128");
    EXPECT_EQ(b.temperature(), 0x20);
}

// --- Commands the controller did not answer ---

using Outcome = ICommandChannel::Outcome;

// What a reader of the record sees.
struct Seen {
    bool valid = false;
    bool changedState = false;
    bool statChange = false;
    std::int32_t errors = 0;
    std::int16_t delta = 0;
    std::string command, response, port, subtype, option;
    std::int16_t temperature = 0, revision = 0;
    std::array<bool, 5> rails{};
    std::array<std::string, 5> raw{};
    float supplyVolts = 0, supplyAmps = 0, fanVolts = 0;
    std::vector<bool> presence, fans;
    std::vector<std::int16_t> signals;
    bool operator==(const Seen&) const = default;
};

// Fills the aggregate in member order, then the three vectors through their getters. For a kind
// without one of those arrays the getter leaves the empty vector as it was, so snapshots of
// different kinds still compare.
Seen seen(const clsQuorvelBoard& b) {
    Seen s{b.isBoardValid(),
           b.hasBoardChangedState(),
           b.boardStatChange(),
           b.errorCount(),
           b.deltaErrorCount(),
           b.boardCommand(),
           b.boardResponse(),
           b.PortListen(),
           b.boardSubType(),
           b.OptionBoardType(),
           b.temperature(),
           b.SWrevision(),
           {b.Volt28OK(), b.Volt3_3OK(), b.Volt4_5OK(), b.Volt5OK(), b.Volt4_8OK()},
           {b.rawWord(1), b.rawWord(2), b.rawWord(3), b.rawWord(4), b.rawWord(5)},
           b.outputPowerVoltage(),
           b.outputPowerCurrent(),
           b.fanVoltage(1),
           {},
           {},
           {}};
    b.getInputPresence(s.presence);
    b.getFanStatus(s.fans);
    b.getOutputSigtype(s.signals);
    return s;
}

// Each kind of card, with a reply that decodes completely and one it reads as offline.
struct Kind {
    const char* type;
    std::int16_t index;
    const char* echo;
    const char* wc;
};
// One entry per kind, each with the word count that kind accepts.
constexpr Kind kKinds[] = {
    {"INPUT", 4, "IB 4", "5"},          {"OUTPUT", 3, "OB 3", "C"},  {"MATRIX", 2, "MB 2", "4"},
    {"POWER", 1, "SB 1", "A"},          {"POWER", 17, "SB 17", "5"}, {"POWER", 18, "SB 18", "6"},
    {"OUTPUT_OPTION", 2, "OOB 2", "4"},
};

// The same words for every kind, so each kind's decoder has input; OD5 and OD9 are left out.
std::string goodReply(const Kind& k) {
    return statusReply(k.echo, {{"WC", k.wc},
                                {"OD1", "80F1"},
                                {"OD2", "1808"},
                                {"OD3", "0342"},
                                {"OD4", "0005"},
                                {"OD6", "0200"},
                                {"OD7", "0100"},
                                {"OD8", "0421"},
                                {"OD10", "0342"},
                                {"Total Errors", "5"}});
}

// The controller said nothing at all: nothing is known of the card, so its record stays as
// the last answer left it, online or offline, and no change of state is seen.
TEST_F(Board, ACardHeardBeforeIsUntouchedByACommandNobodyAnswered) {
    for (const Kind& k : kKinds) {
        for (const bool lastOnline : {true, false}) {
            for (const Outcome outcome : {Outcome::Silent, Outcome::NotSent}) {
                SCOPED_TRACE(std::string(k.echo) + (lastOnline ? " online" : " offline") +
                             (outcome == Outcome::Silent ? " silent" : " not sent"));
                clsQuorvelBoard b = card(k.type, k.index);
                // A state change in the last answered poll, so that keeping it would be seen.
                poll(b, lastOnline ? statusReply(k.echo, {{"WC", "0"}}) : goodReply(k));
                poll(b, lastOnline ? goodReply(k) : statusReply(k.echo, {{"WC", "0"}}));
                // The second poll flipped validity, so the change flag is set before the
                // unanswered command.
                ASSERT_EQ(b.isBoardValid(), lastOnline);
                ASSERT_TRUE(b.hasBoardChangedState());
                Seen before = seen(b);

                // The fake reports this outcome instead of handing over a reply.
                channel.outcomeQueue = {outcome};
                poll(b, "");
                EXPECT_EQ(b.isBoardValid(), lastOnline);
                // An unanswered command flips nothing, so the flag from the last answered poll is
                // cleared.
                EXPECT_FALSE(b.hasBoardChangedState());
                EXPECT_EQ(b.boardResponse(), before.response);
                // Only the change flag is expected to differ from the snapshot.
                before.changedState = false;
                EXPECT_EQ(seen(b), before);
            }
        }
    }
}

TEST_F(Board, ACardNeverHeardReadsAnUnansweredCommandAsOffline) {
    for (const Outcome outcome : {Outcome::Silent, Outcome::NotSent}) {
        SCOPED_TRACE(outcome == Outcome::Silent ? "silent" : "not sent");
        clsQuorvelBoard b = card("MATRIX", 2);
        channel.outcomeQueue = {outcome};
        poll(b, "");
        EXPECT_FALSE(b.isBoardValid());
        // With no earlier answer, the first unanswered command marks the card offline, and that
        // counts as a change.
        EXPECT_TRUE(b.hasBoardChangedState());
        EXPECT_EQ(b.boardCommand(), "MB 2");
        channel.outcomeQueue = {outcome};
        poll(b, "");
        EXPECT_FALSE(b.isBoardValid());
        // Still offline on the second unanswered command, so no change.
        EXPECT_FALSE(b.hasBoardChangedState());

        // Once it has answered, silence no longer says anything about it.
        poll(b, goodReply(kKinds[2]));
        ASSERT_TRUE(b.isBoardValid());
        channel.outcomeQueue = {outcome};
        poll(b, "");
        EXPECT_TRUE(b.isBoardValid());
        EXPECT_FALSE(b.hasBoardChangedState());
    }
}

// --- Fields common to every card ---

// Every card kind reads its total the same way, power supplies included.
TEST_F(Board, ErrorTotalsGiveTheDeltaSinceTheLastTotal) {
    // One ordinary card and one supply, to show both paths read the total the same way.
    const struct {
        const char* category;
        std::int16_t slot;
        const char* command;
        const char* wc;
    } kinds[] = {{"INPUT", 1, "IB 1", "5"}, {"POWER", 4, "SB 4", "A"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.category);
        clsQuorvelBoard b = card(k.category, k.slot);
        const struct {
            const char* total; // nullptr: no "Total Errors" item
            std::int32_t count;
            std::int16_t delta;
        } steps[] = {
            {"5", 5, 5},
            {"8", 8, 3},
            {nullptr, 8, 0},
            {"0", 0, -8},
            {"10000", 0x10000, 32767}, // beyond 16 bits: saturated, sign kept
            {"0", 0, -32768},
            {"FFFFFFFFF", 0x7FFFFFFF, 32767},
        };
        for (const auto& s : steps) {
            Words words{{"WC", k.wc}};
            if (s.total)
                words.emplace_back("Total Errors", s.total);
            poll(b, statusReply(k.command, words));
            EXPECT_EQ(b.errorCount(), s.count) << (s.total ? s.total : "none");
            EXPECT_EQ(b.deltaErrorCount(), s.delta) << (s.total ? s.total : "none");
        }
    }
}

TEST_F(Board, PortAndRailFlagsComeFromTheFirstWord) {
    const struct {
        // Per the cases: 0x8000 selects port B, 0x10 the 3.3 V flag, 0x20 the 5 V flag, 0x40 the
        // 28 V flag and 0x80 the 4.5 V flag. "FFFF0" has all of these bits set and reads as port B
        // with every flag.
        const char* od1;
        const char* port;
        bool v33, v5, v28, v45;
    } cases[] = {
        {"8000", "B", false, false, false, false}, {"7FFF", "A", true, true, true, true},
        {"0020", "A", false, true, false, false},  {"0010", "A", true, false, false, false},
        {"0040", "A", false, false, true, false},  {"0x80", "A", false, false, false, true},
        {"FFFF0", "B", true, true, true, true},
    };
    for (const auto& c : cases) {
        clsQuorvelBoard b = card("MATRIX", 2);
        poll(b, statusReply("MB 2", {{"WC", "4"}, {"OD1", c.od1}}));
        EXPECT_EQ(b.PortListen(), c.port) << c.od1;
        EXPECT_EQ(b.Volt3_3OK(), c.v33) << c.od1;
        EXPECT_EQ(b.Volt5OK(), c.v5) << c.od1;
        // The 4.8 V flag is expected to follow the 5 V bit, so it is compared against the same
        // column.
        EXPECT_EQ(b.Volt4_8OK(), c.v5) << c.od1;
        EXPECT_EQ(b.Volt28OK(), c.v28) << c.od1;
        EXPECT_EQ(b.Volt4_5OK(), c.v45) << c.od1;
    }
}

TEST_F(Board, AGoodPollWithoutAWordClearsItsPerPollValues) {
    clsQuorvelBoard b = card("MATRIX", 2);
    poll(b, statusReply("MB 2", {{"WC", "4"}, {"OD1", "8070"}, {"OD2", "0544"}}));
    // A valid poll without OD1 or OD2 resets port, rails, temperature and revision to empty or
    // zero, while the subtype from the earlier poll (from OD1 8070) stays.
    poll(b, statusReply("MB 2", {{"WC", "4"}}));
    EXPECT_TRUE(b.isBoardValid());
    EXPECT_EQ(b.PortListen(), "");
    EXPECT_FALSE(b.Volt28OK());
    EXPECT_EQ(b.temperature(), 0);
    EXPECT_EQ(b.SWrevision(), 0);
    EXPECT_EQ(b.boardSubType(), "HD64x64") << "the subtype is not a per-poll value";
}

TEST_F(Board, TemperatureWordSplitsIntoTemperatureAndRevision) {
    // OD3's low byte is the temperature and the rest is the revision: 0x0342 gives 0x42 and 3. A
    // "0x" prefix is accepted. 0xFFFFFF gives a revision of 0xFFFF, which saturates to 32767, and
    // an unreadable word gives zero for both.
    const struct {
        const char* word;
        std::int16_t temperature;
        std::int16_t revision;
    } cases[] = {
        {"0342", 0x42, 3},      {"FFFF", 255, 255}, {"0x2A", 42, 0},
        {"FFFFFF", 255, 32767}, // wider than a status word: the revision saturates
        {"zz", 0, 0},
    };
    for (const auto& c : cases) {
        clsQuorvelBoard b = card("INPUT", 1);
        poll(b, statusReply("IB 1", {{"WC", "5"}, {"OD3", c.word}}));
        EXPECT_EQ(b.temperature(), c.temperature) << c.word;
        EXPECT_EQ(b.SWrevision(), c.revision) << c.word;
    }
}

// --- Category decoders ---

TEST_F(Board, SubtypeTablesPerCategory) {
    // OD1 selects a subtype from a table per category; codes outside a category's table read as
    // "unknown".
    const struct {
        const char* type;
        const char* echo;
        const char* wc;
        const char* od1;
        const char* subtype;
    } cases[] = {
        {"INPUT", "IB 1", "5", "0000", "HD"},        {"INPUT", "IB 1", "5", "0002", "FIBER"},
        {"INPUT", "IB 1", "5", "0007", "FIBER/EXP"}, {"INPUT", "IB 1", "5", "0008", "unknown"},
        {"INPUT", "IB 1", "5", "FFF6", "MULTIRATE"}, {"OUTPUT", "OB 1", "C", "0002", "unknown"},
        {"OUTPUT", "OB 1", "C", "0006", "MR/RECLK"}, {"OUTPUT", "OB 1", "C", "000B", "HD/FIBER"},
        {"OUTPUT", "OB 1", "C", "000C", "unknown"},  {"MATRIX", "MB 1", "4", "0004", "HD72x72"},
        {"MATRIX", "MB 1", "4", "0001", "ANALOG"},   {"MATRIX", "MB 1", "4", "0005", "unknown"},
    };
    for (const auto& c : cases) {
        clsQuorvelBoard b = card(c.type, 1);
        poll(b, statusReply(c.echo, {{"WC", c.wc}, {"OD1", c.od1}}));
        EXPECT_EQ(b.boardSubType(), c.subtype) << c.type << " " << c.od1;
    }
}

TEST_F(Board, OptionCardDependsOnTheOutputSubtype) {
    const std::pair<const char*, const char*> cases[] = {
        {"1000", "Dual Fiber"},   {"1004", "Dual BNC"}, {"0005", "Dual BNC High Level"},
        {"6000", "None"},         {"2005", "None"},     {"3000", "HD to SD Converter"},
        {"5001", "Fiber 16 Mux"}, {"F000", "None"},     {"0000", "Dual BNC"},
    };
    for (const auto& [od1, option] : cases) {
        clsQuorvelBoard b = card("OUTPUT", 1);
        // Empty before any poll; after it, the option type depends on OD1 of the output card.
        EXPECT_EQ(b.OptionBoardType(), "");
        poll(b, statusReply("OB 1", {{"WC", "C"}, {"OD1", od1}}));
        EXPECT_EQ(b.OptionBoardType(), option) << od1;
    }
}

TEST(SignalByte, CodesByBit) {
    // The cases show precedence: with 0x20 set the code is 8 whatever else is set; otherwise 0x10
    // gives 7; otherwise, with 0x08 set, the low three bits give 1 to 6, and 0x0D and 0x0F both
    // stop at 6. Without any of these bits the code is 0.
    const std::pair<int, int> cases[] = {
        {0x28, 8}, {0x18, 7}, {0x08, 1}, {0x09, 2}, {0x0A, 3}, {0x0B, 4}, {0x0C, 5},
        {0x0D, 6}, {0x0F, 6}, {0x07, 0}, {0x00, 0}, {0xC0, 0}, {0xFF, 8}, {0xD8, 7},
    };
    for (const auto& [byte, code] : cases)
        EXPECT_EQ(clsQuorvelBoard::decodeSignalByte(byte), code) << byte;
}

TEST_F(Board, OutputWordsCarryTwoOutputsEach) {
    clsQuorvelBoard b = card("OUTPUT", 2);
    // OD2 to OD9 each hold two outputs, the low byte for the odd output and the high byte for the
    // even one. OD2 0x1808 gives output 1 code 1 (0x08) and output 2 code 7 (0x18); OD5 0x2D0C
    // gives outputs 7 and 8 codes 5 and 8; OD9 0x0B10 gives outputs 15 and 16 codes 7 and 4. OD10
    // supplies the temperature 0x30.
    poll(b, statusReply("OB 2", {{"WC", "C"},
                                 {"OD1", "0000"},
                                 {"OD2", "1808"},
                                 {"OD5", "2D0C"},
                                 {"OD9", "0B10"},
                                 {"OD10", "0130"}}));
    std::vector<std::int16_t> codes;
    ASSERT_TRUE(b.getOutputSigtype(codes));
    EXPECT_EQ(codes,
              (std::vector<std::int16_t>{0, 1, 7, 0, 0, 0, 0, 5, 8, 0, 0, 0, 0, 0, 0, 7, 4}));
    // Output 0 and output 17 are outside the card and give empty text; output 3 has code 0.
    const std::pair<int, const char*> texts[] = {{0, ""},    {1, "143"}, {2, "HD"},   {3, "NA"},
                                                 {7, "540"}, {8, "BYP"}, {16, "360"}, {17, ""}};
    for (const auto& [output, text] : texts)
        EXPECT_EQ(b.getOutputSigDesc(static_cast<std::int16_t>(output)), text) << output;
    // Index 0 is OD2; index 1 is OD3, which was not sent.
    EXPECT_EQ(b.rawOutputWord(0), "1808");
    EXPECT_EQ(b.rawOutputWord(1), "");
    EXPECT_EQ(b.temperature(), 0x30);
}

TEST_F(Board, ReclockValuesFollowTheWordReadBeforeEachOutputWord) {
    clsQuorvelBoard b = card("OUTPUT", 1);
    // Reading order OD1, OD10, OD2..OD9: OD2 sees OD10 (80), OD3 sees OD2 (40), OD4 sees OD3
    // (C0), OD5 still sees OD3 because OD4 is absent.
    poll(b,
         statusReply(
             "OB 1",
             {{"WC", "C"}, {"OD1", "0040"}, {"OD2", "0040"}, {"OD3", "00C0"}, {"OD10", "0080"}}));
    // Both vectors have one entry per output plus index 0, as the other per-output arrays do;
    // outputs 9 to 16 get nothing because OD6 to OD9 are absent.
    std::vector<std::int16_t> mode;
    std::vector<std::int16_t> status;
    ASSERT_TRUE(b.getReclockMode(mode));
    ASSERT_TRUE(b.getReclockStatus(status));
    EXPECT_EQ(mode, (std::vector<std::int16_t>{128, 0, 128, 128, 128, 128, 128, 128, 0, 0, 0, 0, 0,
                                               0, 0, 0, 0}));
    EXPECT_EQ(status, (std::vector<std::int16_t>{0, 64, 64, 64, 64, 64, 64, 64, 0, 0, 0, 0, 0, 0, 0,
                                                 0, 0}));
}

TEST_F(Board, InputPresenceBits) {
    clsQuorvelBoard b = card("INPUT", 1);
    // OD2 bits 0 and 15 mark inputs 1 and 16 present; index 0 is unused, so the vector holds 17
    // entries.
    poll(b, statusReply("IB 1", {{"WC", "5"}, {"OD1", "0001"}, {"OD2", "8001"}}));
    std::vector<bool> present;
    ASSERT_TRUE(b.getInputPresence(present));
    ASSERT_EQ(present.size(), 17U);
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ(present[static_cast<std::size_t>(i)], i == 1 || i == 16) << i;
    EXPECT_EQ(b.boardSubType(), "SD");
    EXPECT_EQ(b.InputsPerBoard(), 16);
    EXPECT_EQ(b.OutputsPerBoard(), 0);
}

TEST_F(Board, PowerSupplyValues) {
    const struct {
        const char* od6;
        const char* od7;
        float volts;
        float amps;
    } cases[] = {
        {"03FF", "0000", 29.604F, 0.0F},      {"0000", "0001", 0.0F, 0.0F},
        {"0000", "0002", 0.0F, 0.0F},         {"0000", "03FF", 0.0F, 175.624F},
        {"FC00", "FFFF", 0.0F, 175.624F}, // only the low ten bits are measured
        {"0x1B9", "0x0A0", 12.762F, 13.518F},
    };
    for (const auto& c : cases) {
        clsQuorvelBoard b = card("POWER", 4);
        poll(b, statusReply("SB 4", {{"WC", "A"},
                                     {"OD1", "8000"},
                                     {"OD2", "0x21D"},
                                     {"OD3", "0x1B9"},
                                     {"OD4", "0x10F"},
                                     {"OD5", "0x0DD"},
                                     {"OD6", c.od6},
                                     {"OD7", c.od7},
                                     {"OD8", "0x0233"},
                                     {"Total Errors", "7"}}));
        EXPECT_NEAR(b.outputPowerVoltage(), c.volts, 0.005) << c.od6;
        EXPECT_NEAR(b.outputPowerCurrent(), c.amps, 0.005) << c.od7;
        // OD2 and OD4 give the two fan currents and OD3 and OD5 the two fan voltages; fans 0 and 3
        // read as zero.
        EXPECT_NEAR(b.fanCurrent(1), 0x21D / 1082.0, 1e-5);
        EXPECT_NEAR(b.fanVoltage(1), 0x1B9 / 34.5561, 1e-4);
        EXPECT_NEAR(b.fanCurrent(2), 0x10F / 1082.0, 1e-5);
        EXPECT_NEAR(b.fanVoltage(2), 0x0DD / 34.5561, 1e-4);
        EXPECT_EQ(b.fanVoltage(0), 0.0F);
        EXPECT_EQ(b.fanVoltage(3), 0.0F);
        EXPECT_EQ(b.PortListen(), "B");
        EXPECT_EQ(b.temperature(), 0x33);
        EXPECT_EQ(b.SWrevision(), 2);
        // For a supply, raw word 4 holds OD8, the word that gives temperature 0x33 and revision 2.
        EXPECT_EQ(b.rawWord(4), "0x0233");
        EXPECT_EQ(b.errorCount(), 7) << "a supply's reply carries its error total";
        EXPECT_FALSE(b.Volt28OK()) << "but no rail flags";
    }
}

TEST_F(Board, PowerSupplyCommErrorChangesNothingElse) {
    clsQuorvelBoard b = card("POWER", 2);
    const Words words{{"WC", "A"},     {"OD1", "8000"}, {"OD3", "0100"},
                      {"OD6", "0200"}, {"OD7", "0100"}, {"OD8", "0421"}};
    poll(b, statusReply("SB 2", words));
    const float volts = b.outputPowerVoltage();
    const float amps = b.outputPowerCurrent();
    const float fan = b.fanVoltage(1);
    // Every word in this reply differs from the first poll, so any value that moved would show it
    // was decoded.
    poll(b, statusReply("SB 2", {{"WC", "A"},
                                 {"OD1", "0000"},
                                 {"OD3", "0000"},
                                 {"OD6", "0000"},
                                 {"OD7", "0000"},
                                 {"OD8", "0000"}}) +
                "comm error");
    EXPECT_FALSE(b.isBoardValid());
    // Port, temperature, revision and the electrical values all keep the first poll's values:
    // nothing from a supply's comm-error reply is decoded.
    EXPECT_EQ(b.PortListen(), "B");
    EXPECT_EQ(b.temperature(), 0x21);
    EXPECT_EQ(b.SWrevision(), 4);
    EXPECT_EQ(b.outputPowerVoltage(), volts);
    EXPECT_EQ(b.outputPowerCurrent(), amps);
    EXPECT_EQ(b.fanVoltage(1), fan);
}

TEST_F(Board, OutputMonitorDecodesTwoOutputsAndItsCommonWords) {
    clsQuorvelBoard b = card("POWER", 17);
    // Slot 17 reads OD1 like other cards and OD2 as two output bytes: 0x09 for output 1 and 0x28
    // for output 2. Output 3 has no byte and reads "UNDEF", and output 17 is out of range and
    // reads "".
    poll(b, statusReply("SB 17", {{"WC", "5"},
                                  {"OD1", "8020"},
                                  {"OD2", "2809"},
                                  {"OD3", "0155"},
                                  {"Total Errors", "3"}}));
    EXPECT_TRUE(b.isBoardValid());
    EXPECT_EQ(b.PortListen(), "B");
    EXPECT_TRUE(b.Volt5OK());
    EXPECT_EQ(b.errorCount(), 3);
    EXPECT_EQ(b.temperature(), 0x55);
    EXPECT_EQ(b.getMonitorOutputSigDesc(1), "177");
    EXPECT_EQ(b.getMonitorOutputSigDesc(2), "BYP");
    EXPECT_EQ(b.getMonitorOutputSigDesc(3), "UNDEF");
    EXPECT_EQ(b.getMonitorOutputSigDesc(17), "");
    EXPECT_EQ(b.getOutputSigDesc(1), "") << "not an output card";

    // A link error keeps what the common words gave and decodes nothing more.
    poll(b, statusReply("SB 17", {{"WC", "5"},
                                  {"OD1", "0040"},
                                  {"OD2", "0000"},
                                  {"OD3", "0111"},
                                  {"Total Errors", "4"}}) +
                "comm error");
    EXPECT_FALSE(b.isBoardValid());
    EXPECT_EQ(b.errorCount(), 4);
    EXPECT_TRUE(b.Volt28OK());
    EXPECT_EQ(b.PortListen(), "A");
    EXPECT_EQ(b.temperature(), 0);
    EXPECT_EQ(b.getMonitorOutputSigDesc(1), "177");
}

TEST_F(Board, FanControllerReportsFailedFansBySetBits) {
    clsQuorvelBoard b = card("POWER", 18);
    // Before any poll the vector is resized to nine entries, all false, whatever it held before.
    std::vector<bool> fans{true};
    ASSERT_TRUE(b.getFanStatus(fans));
    EXPECT_EQ(fans, std::vector<bool>(9, false));
    // With OD4 0x00FE, only entry 1 of the nine is true.
    poll(b, statusReply("SB 18", {{"WC", "6"}, {"OD1", "0070"}, {"OD3", "0129"}, {"OD4", "00FE"}}));
    ASSERT_TRUE(b.getFanStatus(fans));
    EXPECT_EQ(fans,
              (std::vector<bool>{false, true, false, false, false, false, false, false, false}));
    EXPECT_EQ(b.temperature(), 0x29);
    EXPECT_EQ(b.PortListen(), "A");
    EXPECT_TRUE(b.Volt3_3OK());

    // A link error keeps what the common words gave and leaves the fans as they were.
    poll(b, statusReply("SB 18", {{"WC", "6"}, {"OD1", "8040"}, {"OD3", "0133"}, {"OD4", "0000"}}) +
                "comm error");
    EXPECT_FALSE(b.isBoardValid());
    EXPECT_EQ(b.PortListen(), "B");
    EXPECT_TRUE(b.Volt28OK());
    EXPECT_EQ(b.temperature(), 0);
    // The comm error updates port and rails from OD1 but leaves the fan entries as the earlier
    // poll set them.
    ASSERT_TRUE(b.getFanStatus(fans));
    EXPECT_EQ(fans,
              (std::vector<bool>{false, true, false, false, false, false, false, false, false}));

    std::vector<bool> untouched{true, true};
    clsQuorvelBoard input = card("INPUT", 1);
    // A card that is not a fan controller returns false and leaves the caller's vector untouched.
    EXPECT_FALSE(input.getFanStatus(untouched));
    EXPECT_EQ(untouched, (std::vector<bool>{true, true}));
}

TEST_F(Board, OutputOptionTakesTheSubtypeOfItsOutputCard) {
    clsQuorvelBoard output = card("OUTPUT", 2);
    poll(output, statusReply("OB 2", {{"WC", "C"}, {"OD1", "3004"}}));
    // Registered by slot, so the option card in the same slot can look it up.
    directory.outputs[2] = &output;

    clsQuorvelBoard option = card("OUTPUT_OPTION", 2);
    poll(option,
         statusReply("OOB 2",
                     {{"WC", "4"}, {"OD1", "8000"}, {"OD2", "0230"}, {"Total Errors", "2"}}));
    // The option's subtype is taken from the output card's OD1 of 0x3004, while its own words give
    // temperature, port and error total.
    EXPECT_EQ(option.boardSubType(), "ANALOGHI");
    EXPECT_EQ(option.boardCommand(), "OOB 2");
    EXPECT_EQ(option.temperature(), 0x30);
    EXPECT_EQ(option.rawWord(3), "0230");
    EXPECT_EQ(option.PortListen(), "B");
    EXPECT_EQ(option.deltaErrorCount(), 2);

    // No output card is registered for slot 5: the poll is still valid, but the subtype is empty.
    clsQuorvelBoard orphan = card("OUTPUT_OPTION", 5);
    poll(orphan, statusReply("OOB 5", {{"WC", "4"}}));
    EXPECT_TRUE(orphan.isBoardValid());
    EXPECT_EQ(orphan.boardSubType(), "");

    // With no directory at all the subtype is also empty.
    clsQuorvelBoard noDirectory(channel);
    noDirectory.boardType("OUTPUT_OPTION");
    noDirectory.boardIndex(2);
    poll(noDirectory, statusReply("OOB 2", {{"WC", "4"}}));
    EXPECT_EQ(noDirectory.boardSubType(), "");
}

TEST_F(Board, OutputOptionKeepsWhatAnEarlierPollGaveUntilAWordReplacesIt) {
    clsQuorvelBoard option = card("OUTPUT_OPTION", 3);
    poll(option,
         statusReply("OOB 3",
                     {{"WC", "4"}, {"OD1", "8070"}, {"OD2", "0230"}, {"Total Errors", "5"}}));
    // Unlike the matrix card above, an option card keeps port, rails, temperature, revision and
    // delta when a valid poll omits their words.
    poll(option, statusReply("OOB 3", {{"WC", "4"}}));
    EXPECT_TRUE(option.isBoardValid());
    EXPECT_EQ(option.PortListen(), "B");
    EXPECT_TRUE(option.Volt3_3OK());
    EXPECT_TRUE(option.Volt28OK());
    EXPECT_EQ(option.temperature(), 0x30);
    EXPECT_EQ(option.SWrevision(), 2);
    EXPECT_EQ(option.deltaErrorCount(), 5) << "no new total: the last delta stands";
}

// --- Change detection ---

TEST_F(Board, ANewFirstWordIsAChangeForEveryKindButInputs) {
    const struct {
        const char* type;
        std::int16_t index;
        const char* echo;
        const char* wc;
        bool changes;
    } cases[] = {
        {"INPUT", 1, "IB 1", "5", false},         {"OUTPUT", 1, "OB 1", "C", true},
        {"MATRIX", 1, "MB 1", "4", true},         {"POWER", 1, "SB 1", "A", true},
        {"POWER", 17, "SB 17", "5", true},        {"POWER", 18, "SB 18", "6", true},
        {"OUTPUT_OPTION", 1, "OOB 1", "4", true},
    };
    for (const auto& c : cases) {
        clsQuorvelBoard b = card(c.type, c.index);
        poll(b, statusReply(c.echo, {{"WC", c.wc}, {"OD1", "0001"}}));
        b.boardStatChange(false);
        poll(b, statusReply(c.echo, {{"WC", c.wc}, {"OD1", "0001"}}));
        // An identical OD1 raises nothing.
        EXPECT_FALSE(b.boardStatChange()) << c.echo << ": same status";
        poll(b, statusReply(c.echo, {{"WC", c.wc}, {"OD1", "0002"}}));
        EXPECT_EQ(b.boardStatChange(), c.changes) << c.echo;
        poll(b, statusReply(c.echo, {{"WC", c.wc}, {"OD1", "0002"}}));
        // Once set, the flag stays set until a caller clears it with boardStatChange(false).
        EXPECT_EQ(b.boardStatChange(), c.changes) << c.echo << ": the flag is sticky";
    }
    // Inputs ignore a new OD1 value, but losing OD1 altogether is a change for them.
    clsQuorvelBoard input = card("INPUT", 1);
    poll(input, statusReply("IB 1", {{"WC", "5"}, {"OD1", "0001"}}));
    input.boardStatChange(false);
    poll(input, statusReply("IB 1", {{"WC", "5"}}));
    EXPECT_TRUE(input.boardStatChange()) << "an input's first word going absent is a change";
}

TEST_F(Board, OutputSignalWordsAndTemperatureWordAreWatched) {
    const Words base{{"WC", "C"}, {"OD1", "0001"}, {"OD2", "0808"}, {"OD10", "0120"}};
    const std::pair<const char*, const char*> changes[] = {
        {"OD9", "0001"}, {"OD2", "0809"}, {"OD10", "0121"}};
    for (const auto& [key, value] : changes) {
        clsQuorvelBoard b = card("OUTPUT", 1);
        poll(b, statusReply("OB 1", base));
        b.boardStatChange(false);
        Words changed = base;
        changed.emplace_back(key, value); // the first occurrence of a key wins
        // Moves the added item from the back to the front so it comes before the base's item with
        // the same key and is the one read.
        std::rotate(changed.rbegin(), changed.rbegin() + 1, changed.rend());
        poll(b, statusReply("OB 1", changed));
        EXPECT_TRUE(b.boardStatChange()) << key;
    }
}

TEST_F(Board, SupplyOutputValuesChangeOnlyPastTheirThresholds) {
    // 1 raw step is 1/34.5561 V; 66 steps = 1.91 V, 73 steps = 2.11 V.
    auto supplyReply = [](int voltRaw, int ampRaw) {
        // Eight bytes hold four or more hex digits plus the terminator for the raw values used
        // here.
        char v[8];
        char a[8];
        std::snprintf(v, sizeof v, "%04X", voltRaw);
        std::snprintf(a, sizeof a, "%04X", ampRaw);
        return statusReply("SB 1", {{"WC", "A"}, {"OD6", v}, {"OD7", a}});
    };
    clsQuorvelBoard b = card("POWER", 1);
    poll(b, supplyReply(400, 100));
    b.boardStatChange(false);
    poll(b, supplyReply(400 + 66, 100));
    EXPECT_FALSE(b.boardStatChange()) << "1.9 V";
    poll(b, supplyReply(400 + 73, 100));
    EXPECT_TRUE(b.boardStatChange()) << "2.1 V";
    b.boardStatChange(false);
    poll(b, supplyReply(400 + 73 + 66, 100));
    // 473 + 66 steps is again 1.91 V from the reference of 473, which was updated when the 2.11 V
    // step was seen.
    EXPECT_FALSE(b.boardStatChange()) << "the reference moved to the new value";
    poll(b, supplyReply(400 + 73 + 66, 110)); // 0.9 A more
    EXPECT_FALSE(b.boardStatChange()) << "0.9 A";
    poll(b, supplyReply(400 + 73 + 66, 122)); // 2.0 A more than the reference
    EXPECT_TRUE(b.boardStatChange()) << "current";

    // The supply's temperature word is watched like the first word.
    Words temperature{{"WC", "A"}, {"OD8", "0130"}};
    // This poll drops OD6 and OD7 and may itself raise the flag, so the flag is cleared before the
    // temperature word changes.
    poll(b, statusReply("SB 1", temperature));
    b.boardStatChange(false);
    temperature.back().second = "0131";
    poll(b, statusReply("SB 1", temperature));
    EXPECT_TRUE(b.boardStatChange()) << "temperature word";
}

// --- Read side ---

TEST_F(Board, ArraysOfAnotherCategoryLeaveTheCallersArray) {
    clsQuorvelBoard output = card("OUTPUT", 1);
    clsQuorvelBoard input = card("INPUT", 1);
    std::vector<bool> presence{true, false, true};
    std::vector<std::int16_t> codes{9, 9};
    // A getter for another category returns false and leaves the caller's array exactly as it was.
    EXPECT_FALSE(output.getInputPresence(presence));
    EXPECT_FALSE(input.getOutputSigtype(codes));
    EXPECT_FALSE(input.getReclockMode(codes));
    EXPECT_FALSE(input.getReclockStatus(codes));
    EXPECT_EQ(presence, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(codes, (std::vector<std::int16_t>{9, 9}));
    EXPECT_TRUE(input.getInputPresence(presence));
    // The matching getter resizes the array to 17 entries regardless of its earlier size.
    EXPECT_EQ(presence.size(), 17U);
    EXPECT_EQ(input.getOutputSigDesc(1), "");
    EXPECT_EQ(input.fanVoltage(1), 0.0F);
    EXPECT_EQ(input.outputPowerVoltage(), 0.0F);
    EXPECT_EQ(output.OutputsPerBoard(), 16);
    EXPECT_EQ(output.InputsPerBoard(), 0);
}

TEST_F(Board, MatrixOutputsPerCardFollowTheFrameType) {
    // The per-card output count comes from the frame type read by "FT": "7" and "0" give 64, "B",
    // "10" and "12" give 128, and "13", lowercase "b" and an empty code give 0. The inputs per
    // card stay 64 in every case.
    const std::pair<const char*, std::int16_t> cases[] = {
        {"7", 64}, {"0", 64}, {"B", 128}, {"10", 128}, {"12", 128}, {"13", 0}, {"b", 0}, {"", 0},
    };
    for (const auto& [code, outputs] : cases) {
        clsQuorvelBoard matrix = card("MATRIX", 1);
        channel.replies["FT"] = std::string("FT\r\nFrame type: ") + code + " (frame)\r\n>";
        matrix.getFrameTypeInfo();
        EXPECT_EQ(matrix.getFrameType(), code);
        EXPECT_EQ(matrix.OutputsPerBoard(), outputs) << code;
        EXPECT_EQ(matrix.InputsPerBoard(), 64);
    }
}

// --- Frame-wide queries ---

TEST_F(Board, FrameTypeReply) {
    clsQuorvelBoard frame(channel);
    channel.replies["FT"] = "FT\r\nFrame Type: A 512x512 HD\r\n>";
    // Returns empty text here; the type and the info are read through their own getters.
    EXPECT_EQ(frame.getFrameTypeInfo(), "");
    EXPECT_EQ(frame.getFrameType(), "A");
    // The echo of "FT" is no part of the frame type text the operator is shown.
    EXPECT_EQ(frame.getFrameInfo(), "Frame Type: A 512x512 ");

    const std::pair<const char*, const char*> keepType[] = {
        {"FT: 5", ""}, {"no colon here", "no colon"}, {"", ""}, {"abc", ""}, {":", ""}};
    // None of these replies sets a new type, so "A" stays, but the info text is replaced each
    // time.
    for (const auto& [reply, info] : keepType) {
        channel.replies["FT"] = reply;
        frame.getFrameTypeInfo();
        EXPECT_EQ(frame.getFrameType(), "A") << reply;
        EXPECT_EQ(frame.getFrameInfo(), info) << reply;
    }
    channel.replies["FT"] = "Frame Type: B 256x256 HD\r\n\r\n>";
    frame.getFrameTypeInfo();
    // With two line ends before the prompt, the five dropped characters are all line ends and the
    // prompt, so "HD" survives.
    EXPECT_EQ(frame.getFrameInfo(), "Frame Type: B 256x256 HD");
    channel.replies["FT"] = "FT\r\nFrame Type: C 256x256 HD\r\n\r\n>";
    frame.getFrameTypeInfo();
    EXPECT_EQ(frame.getFrameType(), "C");
    EXPECT_EQ(frame.getFrameInfo(), "Frame Type: C 256x256 HD");
}

TEST_F(Board, FanControllerQueryReadsTwoAnswers) {
    // Each answer is YES only when "YES" starts right after ": "; with a double space, or when the
    // item is absent, it reads as NO.
    const struct {
        const char* reply;
        bool active;
        bool error;
    } cases[] = {
        {"FC 1\r\nActive: YES Error: NO\r\n>", true, false},
        {"Active: NO\r\nError: YES\r\n>", false, true},
        {"Active:  YES Error: YES", false, true}, // the answer must start right after ": "
        {"Active: YES", true, false},
    };
    for (const auto& c : cases) {
        clsQuorvelBoard fan = card("POWER", 18);
        channel.replies["FC 18"] = c.reply;
        fan.getFanControllerInfo(18);
        EXPECT_EQ(fan.fanControllerActive(), c.active) << c.reply;
        EXPECT_EQ(fan.fanControllerError(), c.error) << c.reply;
    }
    clsQuorvelBoard fan = card("POWER", 19);
    channel.replies["FC 19"] = "Active: YES Error: YES";
    fan.getFanControllerInfo(19);
    // A reply that cannot be read does not leave the earlier "YES" standing for the
    // controller; the error answer, which it does not give either, keeps its value.
    for (const char* unreadable : {"no answer", "", "Fan controller 2 comm error"}) {
        channel.replies["FC 19"] = "Active: YES Error: YES";
        fan.getFanControllerInfo(19);
        channel.replies["FC 19"] = unreadable;
        fan.getFanControllerInfo(19);
        EXPECT_FALSE(fan.fanControllerActive()) << unreadable;
        EXPECT_TRUE(fan.fanControllerError()) << unreadable;
    }
}

class Watchdog : public Board {
protected:
    // The cards are held by unique_ptr because the directory stores raw pointers, and a vector of
    // records would move them as it grows.
    void SetUp() override {
        for (std::int16_t i = 1; i <= 18; ++i) {
            matrices.push_back(std::make_unique<clsQuorvelBoard>(card("MATRIX", i)));
            // Card 3 gets an empty reply and stays invalid, which later tests rely on.
            channel.queue = {i == 3 ? "" : statusReply("MB", {{"WC", "4"}})};
            matrices.back()->updateStatus();
            directory.matrices[i] = matrices.back().get();
        }
        directory.count = 18;
        // Cleared so that tests see only the frame record's commands.
        channel.commands.clear();
    }
    // Keyed replies let one getRedundantOutputs call send RD, GR and AT in turn, each getting its
    // own answer.
    void read(const std::string& rd, const std::string& gr, const std::string& at) {
        channel.replies["RD"] = rd;
        channel.replies["GR"] = gr;
        channel.replies["AT"] = at;
        frame.getRedundantOutputs();
    }
    std::vector<int> switched() const {
        std::vector<int> out;
        for (std::int16_t k = 0; k <= 16; ++k)
            if (frame.getRedundantCard(k))
                out.push_back(k);
        return out;
    }
    std::vector<int> capable() const {
        std::vector<int> out;
        for (std::int16_t k = 0; k <= 16; ++k)
            if (frame.getRedundantCapableCard(k))
                out.push_back(k);
        return out;
    }

    std::vector<std::unique_ptr<clsQuorvelBoard>> matrices;
    clsQuorvelBoard frame{channel, &directory};
};

TEST_F(Watchdog, CapableBlocksFromTheRangeList) {
    // After the first word, each "a-b,c-d" token names a block: the first range picks a group of
    // four and the second a place in it, so block = 4i + o + 1 with i and o counted from zero. For
    // example, 1-128,129-256 is block 2, 257-384,1-128 is block 9 and 385-512,385-512 is block 16.
    // Malformed tokens are skipped, and each read replaces the earlier list.
    const std::pair<std::string, std::vector<int>> cases[] = {
        {"RD 1-128,129-256 257-384,1-128\r\n>", {2, 9}},
        {"1-128,1-128 1-128,129-256\r\n>", {2}}, // the first word is never examined
        {"x 385-512,385-512 129-256,257-384 2-128,1-128 1-128 1,1-128 -1,1-\r\n>", {7, 16}},
        {"x 1-128,129 1-,129-256 1-128,-5 x1-128,1-128 1-128,129-256-7\r\n>", {2}},
        {"", {}},
        {">", {}},
    };
    for (const auto& [rd, blocks] : cases) {
        read(rd, "", "");
        EXPECT_EQ(capable(), blocks) << rd;
    }
}

TEST_F(Watchdog, SwitchedBlocksFromTheGetList) {
    // Each "in,out" pair gives the first input and output of a block in the same numbering: 1,129
    // is block 2 and 385,385 is block 16.
    read("", "1,129 385,385\r\n>", "");
    EXPECT_EQ(switched(), (std::vector<int>{2, 16}));
    // 257,1 adds block 9, the malformed items are skipped, and the earlier blocks stay set.
    read("", "257,1 bad 1, ,129 129,\r\n>", "");
    EXPECT_EQ(switched(), (std::vector<int>{2, 9, 16})) << "entries are only ever set";

    // "All" covers the valid matrix cards up to 16 (card 3 never answered); "none" clears.
    read("", "4095\r\n>", "");
    EXPECT_EQ(switched(), (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    // "0" clears every block.
    read("", "0\r\n>", "");
    EXPECT_EQ(switched(), std::vector<int>{});

    // A record without a directory has no matrix cards to cover, so "all" sets nothing.
    clsQuorvelBoard lonely(channel);
    channel.replies["GR"] = "4095\r\n>";
    lonely.getRedundantOutputs();
    EXPECT_FALSE(lonely.getRedundantCard(1));
}

TEST_F(Watchdog, AutomaticSwitchoverUnlessDisabledOrError) {
    // Switchover reads as off only when the reply contains "Disabled" or "Error"; any other text,
    // even an empty reply, reads as on.
    const std::pair<const char*, bool> cases[] = {
        {"AT\r\nAuto switch Disabled\r\n>", false},
        {"Error", false},
        {"Enabled", true},
        {"", true},
    };
    for (const auto& [reply, automatic] : cases) {
        read("", "", reply);
        EXPECT_EQ(frame.getRedundantAutoSwitch(), automatic) << reply;
    }
    // Each read sends the three queries in the same order: RD, GR, AT.
    EXPECT_EQ(channel.commands, (std::vector<std::string>{"RD", "GR", "AT", "RD", "GR", "AT", "RD",
                                                          "GR", "AT", "RD", "GR", "AT"}));
}

// A lost "AT" reply still reads as "on" (nothing says "Disabled"), but the record says it
// does not know, so no window sends that guess back to the frame. Only an answer that says
// enabled or disabled is known: an echo alone, an error or any other text is not.
TEST_F(Watchdog, AnUnansweredSwitchoverQueryLeavesTheStateUnknown) {
    // Neither flag is set before the first read.
    EXPECT_FALSE(frame.redundantAutoSwitchKnown());
    EXPECT_FALSE(frame.redundantOutputsRead());
    const std::pair<const char*, bool> cases[] = {
        {"", false},
        {"\r\n>", false},
        {" \r\n >", false},
        {"AT\r\nAuto switchover Disabled\r\n>", true},
        {"Auto switchover Enabled\r\n>", true},
        {"AUTO SWITCHOVER DISABLED\r\n>", true},
        {"AT\r\n>", false},
        {"AT\r\n\r\n>", false},
        {"AT", false},
        {"Error", false},
        {"Error: unknown command\r\n>", false},
        {"Auto switchover ???\r\n>", false},
    };
    for (const auto& [reply, known] : cases) {
        read("", "", reply);
        EXPECT_EQ(frame.redundantAutoSwitchKnown(), known) << reply;
        // The outputs count as read after each read, whatever AT said.
        EXPECT_TRUE(frame.redundantOutputsRead());
    }
    // Setting the switchover explicitly makes its state known without a query.
    frame.setRedundantAutoSwitch(0);
    EXPECT_TRUE(frame.redundantAutoSwitchKnown());
}

// An echo of the query ahead of its answer reads as the answer alone.
TEST_F(Watchdog, EchoedAnswersReadAsTheAnswersWithoutTheirEcho) {
    const struct {
        const char* rd;
        const char* gr;
        const char* at;
        std::vector<int> capable;
        std::vector<int> switched;
        bool automatic;
        bool known;
    } cases[] = {
        {"RD\r\nWatchdog 1-128,1-128 1-128,129-256\r\n>",
         "GR\r\n1,129 385,385\r\n>",
         "AT\r\nAuto switchover Disabled\r\n>",
         {1, 2},
         {2, 16},
         false,
         true},
        {"RD\r\nWatchdog 129-256,1-128\r\n>",
         "GR\r\n257,1\r\n>",
         "AT\r\nAuto switchover Enabled\r\n>",
         {5},
         {9},
         true,
         true},
        // The echo and nothing else: no answer to read, and nothing to send back.
        {"RD\r\n>", "GR\r\n>", "AT\r\n>", {}, {}, true, false},
    };
    for (const auto& c : cases) {
        // Assigning a new record clears what earlier reads recorded.
        frame = clsQuorvelBoard(channel, &directory); // a fresh record for each answer
        read(c.rd, c.gr, c.at);
        EXPECT_EQ(capable(), c.capable) << c.rd;
        EXPECT_EQ(switched(), c.switched) << c.gr;
        EXPECT_EQ(frame.getRedundantAutoSwitch(), c.automatic) << c.at;
        EXPECT_EQ(frame.redundantAutoSwitchKnown(), c.known) << c.at;
    }
}

// What "GR" said of each block, for a window that must not act on a guess: nothing when the
// answer could not be read, or for a block whose matrix card is not valid (card 3 here).
TEST_F(Watchdog, WhatTheSwitchedListSaidOfEachBlock) {
    using Blocks = std::vector<std::optional<bool>>; // blocks 1..4 and 16
    // Unlike getRedundantCard, which skips bad items, any malformed item, an unanswered query or
    // an echo without an answer makes every block unknown. Card 3 is never answered and its block
    // stays unknown even in a full answer, and "10" is not a readable answer while "0" and "4095"
    // are.
    const std::optional<bool> unknown;
    const Blocks none(5, unknown);
    const struct {
        const char* gr;
        ICommandChannel::Outcome outcome;
        Blocks blocks;
    } cases[] = {
        {"1,129 385,385\r\n>",
         ICommandChannel::Outcome::Answered,
         {false, true, unknown, false, true}},
        {"GR\r\n1,129\r\n>",
         ICommandChannel::Outcome::Answered,
         {false, true, unknown, false, false}},
        {"4095\r\n>", ICommandChannel::Outcome::Answered, {true, true, unknown, true, true}},
        {"0\r\n>", ICommandChannel::Outcome::Answered, {false, false, unknown, false, false}},
        {"1,129\r\n>", ICommandChannel::Outcome::Silent, none},
        {"1,129\r\n>", ICommandChannel::Outcome::Busy, none},
        {"", ICommandChannel::Outcome::Answered, none},
        {"\r\n>", ICommandChannel::Outcome::Answered, none},
        {"GR\r\n\r\n>", ICommandChannel::Outcome::Answered, none},
        {"Error: unknown command\r\n>", ICommandChannel::Outcome::Answered, none},
        {"1,129 bad\r\n>", ICommandChannel::Outcome::Answered, none},
        {"1,12", ICommandChannel::Outcome::Answered, none},
        {"10\r\n>", ICommandChannel::Outcome::Answered, none},
    };
    for (const auto& c : cases) {
        // Outcomes persist in the fake between cases, so each case sets its own.
        channel.outcomes["GR"] = c.outcome;
        read("", c.gr, "");
        Blocks blocks;
        for (std::int16_t k : {1, 2, 3, 4, 16})
            blocks.push_back(frame.redundantCardRead(k));
        EXPECT_EQ(blocks, c.blocks) << c.gr;
        EXPECT_EQ(frame.redundantCardRead(0), unknown);
        EXPECT_EQ(frame.redundantCardRead(17), unknown);
    }
}

TEST_F(Watchdog, TheCapabilityIsKnownOnlyFromAnAnswer) {
    EXPECT_FALSE(frame.redundantCapabilityKnown());
    const struct {
        const char* rd;
        ICommandChannel::Outcome outcome;
        bool known;
    } cases[] = {
        {"RD\r\nWatchdog 1-128,1-128\r\n>", ICommandChannel::Outcome::Answered, true},
        {"Watchdog NOT INSTALLED\r\n>", ICommandChannel::Outcome::Answered, true},
        {"RD\r\n>", ICommandChannel::Outcome::Answered, false},
        {"", ICommandChannel::Outcome::Answered, false},
        {"RD\r\nWatchdog 1-128,1-128\r\n>", ICommandChannel::Outcome::Silent, false},
    };
    for (const auto& c : cases) {
        channel.outcomes["RD"] = c.outcome;
        read(c.rd, "", "");
        EXPECT_EQ(frame.redundantCapabilityKnown(), c.known) << c.rd;
    }
}

TEST_F(Watchdog, MovingBlocksAndOutputs) {
    // Sends "SR in,out,state": state 2 marks block 6 as switched and state 1 clears it.
    frame.setRedundantCard(6, 129, 129, 2);
    EXPECT_TRUE(frame.getRedundantCard(6));
    frame.setRedundantCard(6, 129, 129, 1);
    EXPECT_FALSE(frame.getRedundantCard(6));
    frame.setRedundantCard(4095, 1, 1, 1);
    // A block number beyond 16 is still sent but records nothing.
    frame.setRedundantCard(40, 1, 1, 2); // no such block: sent, nothing recorded
    EXPECT_EQ(channel.commands,
              (std::vector<std::string>{"SR 129,129,2", "SR 129,129,1", "SR 1,1,2"}))
        << "moving all blocks before the capability is known sends nothing";

    read("x 1-128,1-128 1-128,129-256 129-256,1-128 129-256,129-256 385-512,129-256\r\n>", "", "");
    channel.commands.clear();
    // Once the capability is known, "all" sends one SR per capable block in block order: 1, 2, 5,
    // 6 and 14. Each command names the start of the second range first: block 14 (385-512,129-256)
    // becomes "SR 129,385,1". The 7,7 arguments are not used.
    frame.setRedundantCard(4095, 7, 7, 1);
    EXPECT_EQ(channel.commands, (std::vector<std::string>{"SR 1,1,1", "SR 129,1,1", "SR 1,129,1",
                                                          "SR 129,129,1", "SR 129,385,1"}));
    EXPECT_EQ(switched(), std::vector<int>{});

    channel.commands.clear();
    // "SM" goes out for any output number, but only output 5 is recorded; 600 and -1 read as not
    // switched.
    frame.setRedundantOutput(5, 3, 2);
    frame.setRedundantOutput(600, 3, 2);
    frame.setRedundantAutoSwitch(1);
    EXPECT_TRUE(frame.getRedundantAutoSwitch());
    frame.setRedundantAutoSwitch(0);
    EXPECT_FALSE(frame.getRedundantAutoSwitch());
    EXPECT_EQ(channel.commands,
              (std::vector<std::string>{"SM 5,3,2", "SM 600,3,2", "AT 1", "AT 0"}));
    EXPECT_TRUE(frame.getRedundantOutput(5));
    EXPECT_FALSE(frame.getRedundantOutput(6));
    EXPECT_FALSE(frame.getRedundantOutput(600));
    EXPECT_FALSE(frame.getRedundantOutput(-1));
    EXPECT_FALSE(frame.getRedundantCard(-1));
    EXPECT_FALSE(frame.getRedundantCapableCard(17));
}

} // namespace
} // namespace tessivar
