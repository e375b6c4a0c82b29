// Instructions the card record spends on one status reply, per card kind: the poll cycle's
// steady work between two link waits. Run under callgrind with collection off at start
// (bench/run does); each kind's cost is collected around kIterations calls of updateStatus
// and dumped under the kind's name. The replies come from the frame simulator's full frame
// and are handed over by a channel that only looks them up, so what is counted is the
// record's own work: building the command, decoding the reply, detecting changes.
//
//   valgrind --tool=callgrind --collect-atstart=no tessivar_decode_bench [FRAME.json]

#include "commands/CardCategories.h"
#include "link/CommandChannel.h"
#include "model/CardDirectory.h"
#include "model/clsQuorvelBoard.h"
#include "sim/FrameSimulator.h"

#include <valgrind/callgrind.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace tessivar;

constexpr int kIterations = 100;

// Answers from a table filled once from the simulator.
class StoredReplies : public ICommandChannel {
public:
    explicit StoredReplies(sim::FrameSimulator& frame) : frame_(frame) {}
    void turnOffVerbose() override {}
    void turnOnVerbose() override {}
    bool recording = true;

protected:
    std::string sendCommand(const std::string& command, float& timeout) override {
        timeout = 5.0F;
        if (recording)
            replies_[command] = frame_.handleCommand(command);
        return replies_[command];
    }

private:
    sim::FrameSimulator& frame_;
    std::map<std::string, std::string> replies_;
};

class OneOutputCard : public ICardDirectory {
public:
    explicit OneOutputCard(const clsQuorvelBoard& card) : card_(card) {}
    const clsQuorvelBoard* outputCard(std::int16_t number) const override {
        return number == 1 ? &card_ : nullptr;
    }
    const clsQuorvelBoard* matrixCard(std::int16_t) const override { return nullptr; }
    std::int16_t matrixCount() const override { return 0; }

private:
    const clsQuorvelBoard& card_;
};

struct Kind {
    const char* name;
    std::string_view category;
    std::int16_t slot;
};

} // namespace

int main(int argc, char** argv) {
    const std::string frameFile = argc > 1 ? argv[1] : "sim/frames/full.json";
    sim::FrameSimulator frame = sim::FrameSimulator::fromFile(frameFile);
    StoredReplies channel(frame);

    clsQuorvelBoard outputCard(channel);
    outputCard.boardType(std::string(kCategoryOutput));
    outputCard.boardIndex(1);
    outputCard.updateStatus();
    OneOutputCard directory(outputCard);

    const Kind kinds[] = {
        {"input", kCategoryInput, 1},
        {"output", kCategoryOutput, 1},
        {"matrix", kCategoryMatrix, 1},
        {"power_supply", kCategoryPower, 1},
        {"output_monitor", kCategoryPower, 17},
        {"fan_controller", kCategoryPower, 18},
        {"output_option", kCategoryOutputOption, 1},
    };
    for (const Kind& kind : kinds) {
        clsQuorvelBoard record(channel, &directory);
        record.boardType(std::string(kind.category));
        record.boardIndex(kind.slot);
        channel.recording = true;
        record.updateStatus(); // the first poll: fills the table and the record's last values
        channel.recording = false;
        if (!record.isBoardValid()) {
            std::fprintf(stderr, "tessivar_decode_bench: %s %d gave no valid reply\n", kind.name,
                         kind.slot);
            return 1;
        }
        CALLGRIND_TOGGLE_COLLECT;
        for (int i = 0; i < kIterations; ++i)
            record.updateStatus();
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT(kind.name);
        std::printf("%s %d\n", kind.name, kIterations);
    }
    return 0;
}
