// The command set and the card records against the frame simulator over the real Telnet
// link: every card of each frame file is polled as the inventory polls it, and every decoded
// field is compared with what the frame file describes.

// The simulator's frame model before any Qt header: it has a member named like a Qt keyword.
#include "sim/FrameModel.h"
#include "sim/FrameSimulator.h"

#include "commands/CardCategories.h"
#include "commands/clsControllerCommands.h"
#include "config/ConverterOptions.h"
#include "link/clsConnectionData.h"
#include "link/frmDebug.h"
#include "link/modUtilities.h"
#include "model/CardDirectory.h"
#include "model/clsQuorvelBoard.h"
#include "platform/QtSerialPort.h"
#include "platform/QtTelnetClient.h"
#include "platform/QtTestApp.h"
#include "support/Fakes.h"
#include "support/FramePaths.h"

#include <gtest/gtest.h>

#undef signals // nothing below uses Qt's keywords

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <unistd.h>

namespace tessivar {
namespace {

using sim::Category;

// Resolves a frame file name through the test support's frame path lookup.
std::string frameFile(const std::string& name) {
    return tessivar::testing::framePath(name);
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A test-only card directory that keeps the polled records per category. Lookups by number are
// 1-based and give nullptr outside 1 to size, so 0 or size+1 gives nullptr.
struct Inventory : ICardDirectory {
    const clsQuorvelBoard* outputCard(std::int16_t n) const override { return at(outputs, n); }
    const clsQuorvelBoard* matrixCard(std::int16_t n) const override { return at(matrices, n); }
    std::int16_t matrixCount() const override { return static_cast<std::int16_t>(matrices.size()); }
    static const clsQuorvelBoard* at(const std::vector<std::unique_ptr<clsQuorvelBoard>>& list,
                                     std::int16_t n) {
        return n >= 1 && static_cast<std::size_t>(n) <= list.size()
                   ? list[static_cast<std::size_t>(n - 1)].get()
                   : nullptr;
    }
    // Categories not named in the switch, the output option category among them, share the options
    // list.
    std::vector<std::unique_ptr<clsQuorvelBoard>>& list(Category c) {
        switch (c) {
        case Category::Input:
            return inputs;
        case Category::Output:
            return outputs;
        case Category::Matrix:
            return matrices;
        case Category::Power:
            return power;
        default:
            return options;
        }
    }

    std::vector<std::unique_ptr<clsQuorvelBoard>> inputs, outputs, matrices, power, options;
};

// The inventory, the checks and everyReading all walk categories in this order. The echo test
// compares two readings line by line, so both runs must use the same order.
constexpr std::pair<Category, std::string_view> kCategories[] = {
    {Category::Input, kCategoryInput},
    {Category::Output, kCategoryOutput},
    {Category::Matrix, kCategoryMatrix},
    {Category::Power, kCategoryPower},
    {Category::OutputOption, kCategoryOutputOption},
};

// Parameterised by frame file name. Each test starts its own simulator on its own port and opens a
// new Telnet connection to it.
class CardModelAgainstSimulator : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        testing::ensureQtApplication();
        const std::string json = readAll(frameFile(GetParam()));
        // The same JSON that drives the simulator is parsed as the expected values for every
        // check.
        truth = sim::parseFrame(json);
        // The connection settings hold a 16-bit signed port, so the simulator listens below
        // 32768, out of the kernel's ephemeral range.
        sim::SimulatorEndpoints endpoints;
        // The process id spreads parallel test processes over different ports. For example, pid
        // 1000 gives 20000 + 53000 % 10000 = 23000.
        const int base = 20000 + (::getpid() * 53) % 10000;
        for (int i = 0; i < 500 && endpoints.telnetPort == 0; ++i) {
            // A new simulator is built for each attempt. A port that cannot be used throws
            // runtime_error, and the loop tries the next one, up to 500 times.
            simulator = std::make_unique<sim::FrameSimulator>(sim::FrameSimulator::fromJson(json));
            sim::SimulatorOptions options;
            // Ports stay within 20000 to 31999. With base 23000, attempt 0 gives 20000 + 23000 %
            // 12000 = 31000, and attempt 1 gives 31011.
            options.telnetPort = static_cast<std::uint16_t>(20000 + (base + i * 11) % 12000);
            options.accessCode = "2718";
            try {
                endpoints = simulator->start(options);
            } catch (const std::runtime_error&) {
                continue;
            }
        }
        // The port is still 0 only if every attempt threw.
        ASSERT_NE(endpoints.telnetPort, 0);

        // The connection settings are read from this store, so Telnet, the loopback address, the
        // simulator's port and its access code go in before the connection is opened.
        store.write("Parms", "ConnectType", "Telnet");
        store.write("Parms", "TelnetAddress", "127.0.0.1");
        store.write("Parms", "TelnetPort", std::to_string(endpoints.telnetPort));
        store.write("Parms", "TelnetPass", "2718");
        channel =
            std::make_unique<frmDebug>(std::make_unique<QtSerialPort>(store),
                                       std::make_unique<QtTelnetClient>(), prompt, clock, files);
        ASSERT_TRUE(channel->openConnection(std::make_shared<clsConnectionData>(store)))
            << (prompt.boxes.empty() ? std::string{} : prompt.boxes.front().message);
        channel->turnOffVerbose();
    }

    // What the inventory does: a roll call per category, one record per slot, one poll each.
    void takeInventory() {
        clsControllerCommands commands(*channel);
        for (const auto& [category, word] : kCategories) {
            // The roll call must report exactly the slots the frame file has before any record is
            // made.
            const std::int16_t count = commands.getRollCall(std::string(word));
            ASSERT_EQ(count, truth.slotCount(category)) << word;
            for (std::int16_t slot = 1; slot <= count; ++slot) {
                // Each record is one slot, talks over the shared channel, and holds a pointer to
                // this directory.
                auto record = std::make_unique<clsQuorvelBoard>(*channel, &cards);
                record->boardType(std::string(word));
                record->boardIndex(slot);
                // One poll per record; the decoded fields checked later come from this single
                // reply.
                record->updateStatus();
                cards.list(category).push_back(std::move(record));
            }
        }
    }

    void expectCommonWords(const clsQuorvelBoard& r, const sim::Card& c) {
        EXPECT_EQ(r.PortListen(), truth.portB ? "B" : "A");
        EXPECT_EQ(r.temperature(), c.temperature);
        EXPECT_EQ(r.SWrevision(), c.firmware);
    }
    void expectRails(const clsQuorvelBoard& r, const sim::Card& c) {
        // Bit 1 of the rails feeds both the 5 V and the 4.8 V flags.
        EXPECT_EQ(r.Volt3_3OK(), c.rails[0]);
        EXPECT_EQ(r.Volt5OK(), c.rails[1]);
        EXPECT_EQ(r.Volt4_8OK(), c.rails[1]);
        EXPECT_EQ(r.Volt28OK(), c.rails[2]);
        // A large HD matrix card's fourth bit says its fan failed.
        const bool fanBit = r.boardType() == "MATRIX" && c.subtype >= 2 && c.subtype <= 4;
        // For a large HD matrix card, the expected value is the rail bit flipped: rails[3] true
        // with the fan bit set expects false.
        EXPECT_EQ(r.Volt4_5OK(), c.rails[3] != fanBit);
        EXPECT_EQ(r.errorCount(), static_cast<std::int32_t>(c.totalErrors()));
    }

    MemorySettingsStore store;
    testing::FakePrompt prompt;
    SystemClock clock;
    testing::MemoryFileSystem files;
    sim::Frame truth;
    std::unique_ptr<sim::FrameSimulator> simulator;
    std::unique_ptr<frmDebug> channel;
    Inventory cards;
};

TEST_P(CardModelAgainstSimulator, EveryCardDecodesAsTheFrameFileDescribesIt) {
    ASSERT_NO_FATAL_FAILURE(takeInventory());

    for (const auto& [category, word] : kCategories) {
        const auto& list = cards.list(category);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const clsQuorvelBoard& r = *list[i];
            const int slot = static_cast<int>(i) + 1;
            const sim::Card& c = *truth.card(category, slot);
            SCOPED_TRACE(std::string(word) + " " + std::to_string(slot) + ": " + r.boardResponse());
            // A card counts as valid only if it answers and has no comm error. Cards that do not
            // answer skip the field checks.
            ASSERT_EQ(r.isBoardValid(), c.answers() && !c.commError);
            if (!c.answers())
                continue;
            switch (sim::cardKind(category, slot)) {
            case sim::CardKind::Input: {
                expectCommonWords(r, c);
                expectRails(r, c);
                EXPECT_EQ(r.boardSubType(), clsQuorvelBoard::inputSubtype(c.subtype));
                std::vector<bool> present;
                ASSERT_TRUE(r.getInputPresence(present));
                // The presence vector is indexed from 1, and input n is bit n-1 of the mask, so a
                // mask of 0x0005 means inputs 1 and 3 are present.
                for (int n = 1; n <= 16; ++n)
                    EXPECT_EQ(present[static_cast<std::size_t>(n)],
                              (c.presence >> (n - 1) & 1) != 0)
                        << "input " << n;
                break;
            }
            case sim::CardKind::Output: {
                expectCommonWords(r, c);
                expectRails(r, c);
                EXPECT_EQ(r.boardSubType(), clsQuorvelBoard::outputSubtype(c.subtype));
                EXPECT_EQ(r.OptionBoardType(),
                          clsQuorvelBoard::optionBoardType(r.boardSubType(), c.option << 12));
                std::vector<std::int16_t> codes;
                ASSERT_TRUE(r.getOutputSigtype(codes));
                for (int n = 1; n <= 16; ++n)
                    EXPECT_EQ(codes[static_cast<std::size_t>(n)],
                              c.signals[static_cast<std::size_t>(n - 1)])
                        << "output " << n;
                break;
            }
            case sim::CardKind::Matrix:
                expectCommonWords(r, c);
                expectRails(r, c);
                EXPECT_EQ(r.boardSubType(), clsQuorvelBoard::matrixSubtype(c.subtype));
                break;
            case sim::CardKind::Supply:
                expectCommonWords(r, c);
                // One raw step is 1/34.56 V, 1/1082 A for a fan and up to 0.17 A at full load.
                EXPECT_NEAR(r.outputPowerVoltage(), c.volts, 0.03);
                EXPECT_NEAR(r.outputPowerCurrent(), c.amps, 0.2);
                for (std::int16_t fan = 1; fan <= 2; ++fan) {
                    EXPECT_NEAR(r.fanVoltage(fan), c.fanVolts[static_cast<std::size_t>(fan - 1)],
                                0.03)
                        << "fan " << fan;
                    EXPECT_NEAR(r.fanCurrent(fan), c.fanAmps[static_cast<std::size_t>(fan - 1)],
                                0.001)
                        << "fan " << fan;
                }
                break;
            case sim::CardKind::Monitor:
                expectCommonWords(r, c);
                expectRails(r, c);
                // The monitor card reports the signal of the frame output each monitor watches.
                for (std::int16_t n = 1; n <= 2; ++n) {
                    // The watched output is split into its card, (watched-1)/kPerCard+1, and its
                    // position, (watched-1)%kPerCard. The expected code is 0 if that card is
                    // missing or does not answer.
                    const int watched = truth.monitorRoutes[static_cast<std::size_t>(n - 1)];
                    const sim::Card* output =
                        truth.card(Category::Output, (watched - 1) / sim::kPerCard + 1);
                    const int code =
                        output && output->answers()
                            ? output
                                  ->signals[static_cast<std::size_t>((watched - 1) % sim::kPerCard)]
                            : 0;
                    EXPECT_EQ(r.getMonitorOutputSigDesc(n),
                              clsQuorvelBoard::monitorSigDescText(static_cast<std::int16_t>(code)))
                        << "monitor " << n << " on output " << watched;
                }
                break;
            case sim::CardKind::FanController: {
                expectCommonWords(r, c);
                expectRails(r, c);
                std::vector<bool> fans;
                ASSERT_TRUE(r.getFanStatus(fans));
                for (int n = 1; n <= 8; ++n)
                    EXPECT_EQ(fans[static_cast<std::size_t>(n)],
                              c.fans[static_cast<std::size_t>(n - 1)])
                        << "fan " << n;
                // getFanControllerInfo is not const, so the writable record is taken from the
                // list. It is the same object as r, so r reads what this call fetched.
                clsQuorvelBoard& mutableRecord = *cards.list(category)[i];
                mutableRecord.getFanControllerInfo(static_cast<std::int16_t>(slot));
                EXPECT_EQ(r.fanControllerActive(), c.fanActive);
                EXPECT_EQ(r.fanControllerError(), c.fanError);
                break;
            }
            case sim::CardKind::OutputOption: {
                expectCommonWords(r, c);
                expectRails(r, c);
                const clsQuorvelBoard* output = cards.outputCard(static_cast<std::int16_t>(slot));
                // An option card is expected to report the subtype of the output card in the same
                // slot, or an empty string if there is none.
                EXPECT_EQ(r.boardSubType(), output ? output->boardSubType() : std::string{});
                break;
            }
            }
        }
    }
}

TEST_P(CardModelAgainstSimulator, FrameWideQueriesMatchTheFrameFile) {
    ASSERT_NO_FATAL_FAILURE(takeInventory());
    clsQuorvelBoard frame(*channel, &cards);
    // getFrameType and getFrameInfo read what this call fetched.
    frame.getFrameTypeInfo();
    EXPECT_EQ(frame.getFrameType(), truth.frameTypeCode);
    EXPECT_NE(frame.getFrameInfo().find(truth.frameTypeText), std::string::npos)
        << frame.getFrameInfo();

    clsControllerCommands commands(*channel);
    EXPECT_EQ(commands.hasFanControllers(), truth.fanControllerCount());
    const char* redundancy[] = {"YES", "NO", "CAPABLE"};
    // The watchdog value indexes YES, NO and CAPABLE in its enum order.
    EXPECT_EQ(commands.isRedundantFrame(), redundancy[static_cast<int>(truth.watchdog)]);

    // Loads the per-block watchdog state that the block getters below read; the truth arrays are
    // indexed by block from 1.
    frame.getRedundantOutputs();
    for (std::int16_t block = 1; block <= 16; ++block) {
        SCOPED_TRACE("block " + std::to_string(block));
        EXPECT_EQ(frame.getRedundantCapableCard(block),
                  truth.watchdogCapable[static_cast<std::size_t>(block)]);
        EXPECT_EQ(frame.getRedundantCard(block),
                  truth.watchdogSwitched[static_cast<std::size_t>(block)]);
    }
    EXPECT_EQ(frame.getRedundantAutoSwitch(), truth.autoSwitch);

    // A block moved to the watchdog card reads back switched. Once every capable block is
    // moved the controller answers "4095", which stands for every valid matrix card.
    for (std::int16_t block = 1; block <= 16; ++block) {
        if (!truth.watchdogCapable[static_cast<std::size_t>(block)])
            continue;
        // Blocks form a four-by-four grid of 128-wide ranges: block 6 starts at output 128*1+1 =
        // 129 and input 128*1+1 = 129, and block 16 starts at 385 and 385.
        const auto firstOut = static_cast<std::int16_t>(128 * ((block - 1) % 4) + 1);
        const auto firstIn = static_cast<std::int16_t>(128 * ((block - 1) / 4) + 1);
        frame.setRedundantCard(block, firstOut, firstIn, 2);
        // A fresh record reads the state back from the controller rather than from what frame
        // holds after the set.
        clsQuorvelBoard fresh(*channel, &cards);
        fresh.getRedundantOutputs();
        const std::string answer = channel->SendDEBUGCmd("GR");
        const bool all = answer.find("4095") != std::string::npos;
        const clsQuorvelBoard* matrix = cards.matrixCard(block);
        // Unless the answer contains "4095", the block must read switched. With "4095", it reads
        // switched only if its matrix card exists and is valid.
        const bool expected = !all || (matrix != nullptr && matrix->isBoardValid());
        EXPECT_EQ(fresh.getRedundantCard(block), expected) << "block " << block << ": " << answer;
    }
    frame.setRedundantAutoSwitch(1);
    // Read back through a fresh record, as for the blocks above.
    clsQuorvelBoard fresh(*channel, &cards);
    fresh.getRedundantOutputs();
    EXPECT_TRUE(fresh.getRedundantAutoSwitch());
}

TEST_P(CardModelAgainstSimulator, ControllerQueriesMatchTheFrameFile) {
    clsControllerCommands commands(*channel);
    EXPECT_NE(commands.getActiveStatus().find(truth.state), std::string::npos);
    EXPECT_EQ(commands.getFCTemp(), truth.controllerTemp);
    // IP and mask are compared after trimSpaces; the MAC is compared as returned.
    EXPECT_EQ(trimSpaces(commands.getEthernetConfig("IPAddress")), truth.ip);
    EXPECT_EQ(trimSpaces(commands.getEthernetConfig("SubnetMask")), truth.mask);
    EXPECT_EQ(commands.getEthernetConfig("MACAddress"), truth.mac);
    // Only two characters are compared, so "ON" and "OF" tell DHCP on from "OFF".
    EXPECT_EQ(commands.getEthernetConfig("DHCP").substr(0, 2), truth.dhcp ? "ON" : "OF");
    EXPECT_NE(commands.getFCVersion().find(truth.fpga), std::string::npos)
        << commands.getFCVersion();
    for (std::int16_t sync = 1; sync <= 2; ++sync)
        EXPECT_NE(commands.getSyncStatus(sync).find(truth.sync[static_cast<std::size_t>(sync - 1)]),
                  std::string::npos)
            << "sync " << sync << ": " << commands.getSyncStatus(sync);
    // Every ninth output up to 128 (1, 10, 19, …, 127) and no further than the frame file's
    // routes.
    for (std::size_t output = 1; output <= truth.routes.size() && output <= 128; output += 9)
        EXPECT_EQ(commands.getStatus(static_cast<std::int16_t>(output), false),
                  truth.routes[output - 1])
            << "output " << output;
    // Switches output 2 to source 7 and reads it back.
    commands.doSwitch(2, 7, false, 0);
    EXPECT_EQ(commands.getStatus(2, false), 7);
}

// What every reader of the command set and the card records makes of the frame, one line
// per reading, so that two runs can be compared line by line.
std::vector<std::string> everyReading(ICommandChannel& channel, Inventory& cards) {
    std::vector<std::string> out;
    auto line = [&out](const std::string& name, const std::string& value) {
        out.push_back(name + " = " + value);
    };
    clsControllerCommands commands(channel);
    for (const auto& [category, word] : kCategories)
        line("roll call " + std::string(word),
             std::to_string(commands.getRollCall(std::string(word))));
    line("active status", commands.getActiveStatus());
    line("sync 1", commands.getSyncStatus(1));
    line("sync 2", commands.getSyncStatus(2));
    line("alarm", commands.getAlarm());
    for (std::int16_t output : {1, 2, 3, 17})
        line("route of " + std::to_string(output),
             std::to_string(commands.getStatus(output, false)));
    line("monitor 2", std::to_string(commands.getStatus(2, true)));
    line("controller temperature", std::to_string(commands.getFCTemp()));
    line("monitor temperature", std::to_string(commands.getMonitorTemp()));
    line("FPGA", commands.getFCVersion());
    for (const char* field : {"IPAddress", "SubnetMask", "DHCP", "MACAddress"})
        line(field, commands.getEthernetConfig(field));
    line("watchdog frame", commands.isRedundantFrame());
    line("fan controllers", std::to_string(commands.hasFanControllers()));
    for (std::int16_t output : {1, 3, 81})
        line("converter " + std::to_string(output),
             converterCells(readConverterReply(commands.getConverterCardOptions(output)))
                 .safeGraticule);
    line("power of output card 1",
         commands.getPowerManagement("O", 1).find("ON") != std::string::npos ? "ON" : "not ON");

    for (const auto& [category, word] : kCategories) {
        for (const auto& record : cards.list(category)) {
            // Each record is polled again, so the second run's lines come from the controller
            // rather than from values left by the first run.
            record->updateStatus();
            const std::string name = std::string(word) + " " + std::to_string(record->boardIndex());
            line(name + " valid", record->isBoardValid() ? "yes" : "no");
            line(name + " subtype", record->boardSubType());
            line(name + " port", record->PortListen());
            line(name + " temperature", std::to_string(record->temperature()));
            line(name + " errors", std::to_string(record->errorCount()));
            line(name + " option", record->OptionBoardType());
        }
    }
    for (const auto& record : cards.list(Category::Power)) {
        // Only power slots 18 and above are read as fan controllers.
        if (record->boardIndex() < 18)
            continue;
        record->getFanControllerInfo(record->boardIndex());
        line("fan controller active", record->fanControllerActive() ? "yes" : "no");
        line("fan controller error", record->fanControllerError() ? "yes" : "no");
    }
    clsQuorvelBoard frame(channel, &cards);
    frame.getFrameTypeInfo();
    line("frame type", frame.getFrameType());
    line("frame info", frame.getFrameInfo());
    frame.getRedundantOutputs();
    for (std::int16_t block = 1; block <= 16; ++block) {
        // Empty means the read-on state is not known. Otherwise, true means read on the watchdog
        // and false means read on the primary.
        const auto read = frame.redundantCardRead(block);
        line("block " + std::to_string(block),
             std::string(frame.getRedundantCapableCard(block) ? "capable" : "-") +
                 (frame.getRedundantCard(block) ? " switched" : "") +
                 (read ? (*read ? " read on watchdog" : " read on primary") : " not known"));
    }
    line("automatic switchover", frame.getRedundantAutoSwitch() ? "on" : "off");
    line("switchover known", frame.redundantAutoSwitchKnown() ? "yes" : "no");
    line("capability known", frame.redundantCapabilityKnown() ? "yes" : "no");
    return out;
}

// A controller that echoes each command before its reply is read exactly as one that does
// not: no reader takes the echoed line for the answer.
TEST_P(CardModelAgainstSimulator, EveryReaderReadsTheSameWhenTheControllerEchoes) {
    ASSERT_NO_FATAL_FAILURE(takeInventory());
    // The plain reading is taken with echo off, then repeated with echo on. Equal sizes first,
    // then each line, so a mismatch names the reader.
    ASSERT_EQ(simulator->control("echo off"), "OK");
    const std::vector<std::string> plain = everyReading(*channel, cards);
    ASSERT_EQ(simulator->control("echo on"), "OK");
    const std::vector<std::string> echoed = everyReading(*channel, cards);
    ASSERT_EQ(echoed.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(echoed[i], plain[i]);
}

// The test name is the file name cut at its first dot, so "demo.json" runs as "demo".
INSTANTIATE_TEST_SUITE_P(Frames, CardModelAgainstSimulator,
                         ::testing::Values("demo.json", "small.json", "full.json"),
                         [](const ::testing::TestParamInfo<const char*>& frame) {
                             std::string name = frame.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
} // namespace tessivar
