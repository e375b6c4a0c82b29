// What every card window kind shares: its title, the commands of "Clear Errors" and "Power",
// and a card that the inventory no longer has.
#include "views/frmFanController.h"
#include "views/frmInputCard.h"
#include "views/frmMatrixCard.h"
#include "views/frmOutputCard.h"
#include "views/frmOutputOption.h"
#include "views/frmPowerCard.h"

#include "support/CardRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using testing::CardRig;

using Make = std::function<std::unique_ptr<CardWindowCore>(CardRig&)>;

// One row for each window kind: its expected title, how to build it, and the texts and commands
// its buttons should produce.
struct Kind {
    const char* title;
    Make make;
    const char* clearCommand;
    // Empty when the window has no "Power" button.
    const char* powerQuery;
    // The texts expected when the state reply says the card is ON.
    const char* firstQuestionOn;
    const char* secondQuestionOn;
};

// Kinds whose constructor also takes the rig's voltages. The slot is captured by value, so the
// factory can be called once per test.
template <typename W> Make withLabels(std::int16_t n) {
    return [n](CardRig& r) { return std::make_unique<W>(r.inventory, r.calls, r.voltages, n); };
}
template <typename W> Make withoutLabels(std::int16_t n) {
    return [n](CardRig& r) { return std::make_unique<W>(r.inventory, r.calls, n); };
}

// Shared by every card kind; the power supply has its own SUPPLY text.
const char* const kCardSure = "YOU ARE ABOUT TO TURN THIS CARD OFF!  ARE YOU SURE?";

// Built once, on the first call. Order matters: records in the error-count test pair with it by
// index, and the rebuild test casts open[0], open[1] and open[5] to input, output and fan windows.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"Input 2", withLabels<frmInputCard>(2), "CL I,2", "PM I,2",
         "Input card 2 is currently ON.  Do you want to turn it OFF?", kCardSure},
        {"Output 3", withLabels<frmOutputCard>(3), "CL O,3", "PM O,3",
         "Output card 3 is currently ON.  Do you want to turn it OFF?", kCardSure},
        {"Matrix 1", withLabels<frmMatrixCard>(1), "CL M,1", "PM M,1",
         "Matrix card 1 is currently ON.  Do you want to turn it OFF?", kCardSure},
        {"Output Option 3", withLabels<frmOutputOption>(3), "CL OO,3", "PM OO,3",
         "Output card 3 is currently ON.  Do you want to turn it OFF?", kCardSure},
        {"Power Supply 2", withoutLabels<frmPowerCard>(2), "CL P,2", "PM P,2",
         "Power supply 2 is currently ON.  Do you want to turn it OFF?",
         "YOU ARE ABOUT TO TURN THIS SUPPLY OFF!  ARE YOU SURE?"},
        {"Fan Controller 2", withoutLabels<frmFanController>(19), "CL S,19", "", "", ""},
    };
    return all;
}

class CardWindows : public ::testing::Test {
protected:
    void SetUp() override {
        rig.start({2, 3, 1, 19, 3});
        // Gives the fan controller window a reply to read when it loads, reporting it active.
        rig.channel.replies["FC 19"] = "FC 19\r\nActive: YES\r\nError: NO\r\n>";
    }
    // Returns the commands sent since the last call and clears them, so load()'s own polling can
    // be discarded before a check.
    std::vector<std::string> asked() {
        std::vector<std::string> out = rig.channel.commands;
        rig.channel.commands.clear();
        return out;
    }
    CardRig rig;
};

TEST_F(CardWindows, TitlesAndClearErrorsWithoutQuestions) {
    for (const Kind& k : kinds()) {
        auto w = k.make(rig);
        w->load();
        asked();
        EXPECT_EQ(w->title(), k.title);
        // Clear Errors sends exactly one command and shows no box.
        EXPECT_TRUE(w->clearErrors());
        EXPECT_EQ(asked(), std::vector<std::string>{k.clearCommand}) << k.title;
        EXPECT_TRUE(rig.prompt.boxes.empty());
    }
}

// A red error count says what it is, in the words the alerts and the tree use for it; a card
// that stops answering keeps what was last known.
TEST_F(CardWindows, EveryKindSaysWhatARedErrorCountMeans) {
    // Same order as kinds(); the fan controller is polled as POWER slot 19.
    const std::pair<const char*, int> records[] = {{"INPUT", 2},  {"OUTPUT", 3},
                                                   {"MATRIX", 1}, {"OUTPUT_OPTION", 3},
                                                   {"POWER", 2},  {"POWER", 19}};
    for (std::size_t i = 0; i < kinds().size(); ++i) {
        const Kind& k = kinds()[i];
        const auto& [category, slot] = records[i];
        auto w = k.make(rig);
        // 12 and 2 take the plural, 1 the singular, and 0 gives no note at all.
        const std::pair<int, std::string> steps[] = {
            {12, "12 errors since they were last cleared"},
            {1, "1 error since it was last cleared"},
            {0, ""},
            {2, "2 errors since they were last cleared"},
        };
        for (const auto& [total, note] : steps) {
            rig.answer(category, slot, total);
            rig.pollAgain(category, slot);
            w->refresh();
            EXPECT_EQ(w->frame().errorsNote, note) << k.title << " " << total;
        }
        // A silent card keeps the note from its last answer, the final step's 2.
        rig.silence(category, slot);
        w->refresh();
        EXPECT_EQ(w->frame().errorsNote, "2 errors since they were last cleared") << k.title;
    }
}

TEST_F(CardWindows, PowerAsksTwiceWithEachKindsTextsAndSwitchesOnlyAfterTwoYes) {
    for (const Kind& k : kinds()) {
        auto w = k.make(rig);
        w->load();
        asked();
        // An empty query marks a kind with no Power button: power() returns false and sends
        // nothing.
        if (!*k.powerQuery) {
            EXPECT_FALSE(w->hasPowerButton()) << k.title;
            EXPECT_FALSE(w->power(rig.prompt));
            EXPECT_TRUE(asked().empty());
            continue;
        }
        ASSERT_TRUE(w->hasPowerButton()) << k.title;
        // The reply reads as ON, so both expected questions are the turn-it-OFF ones.
        rig.channel.replies[k.powerQuery] = std::string(k.powerQuery) + "\r\nPower ON\r\n>";
        // The queue is yeses Yes answers then one No. With 0, the first question gets No; with 1,
        // the second does; with 2, both get Yes and the No is left unused.
        for (int yeses = 0; yeses <= 2; ++yeses) {
            rig.prompt.boxes.clear();
            rig.prompt.answers.clear();
            for (int i = 0; i < yeses; ++i)
                rig.prompt.answers.push_back(PromptAnswer::Yes);
            rig.prompt.answers.push_back(PromptAnswer::No);
            bool sent = false;
            // power() returns true whenever the dialog ran, even if nothing was switched.
            EXPECT_TRUE(w->power(rig.prompt, [&](bool s) { sent = s; }));
            EXPECT_EQ(sent, yeses == 2);
            std::vector<std::string> want = {k.powerQuery};
            if (yeses == 2)
                want.push_back(std::string(k.powerQuery) + ",OFF");
            EXPECT_EQ(asked(), want) << k.title << " after " << yeses << " Yes";
            std::vector<std::string> questions = {k.firstQuestionOn, k.secondQuestionOn};
            // One question after 0 Yes answers, and two after 1 or 2.
            questions.resize(static_cast<std::size_t>(std::min(yeses + 1, 2)));
            EXPECT_EQ(rig.prompt.messages(), questions) << k.title;
        }
    }
}

TEST_F(CardWindows, ACardRemovedByARebuildShowsInvalidAndGetsNoCommand) {
    std::vector<std::unique_ptr<CardWindowCore>> open;
    for (const Kind& k : kinds()) {
        open.push_back(k.make(rig));
        open.back()->load();
    }
    rig.scriptFrame({0, 0, 0, 0, 0});
    rig.inventory.InitCardArrays();
    asked();
    // Two Yes answers are queued, yet no box may appear: a vanished card refuses before asking
    // anything.
    rig.prompt.answers.assign({PromptAnswer::Yes, PromptAnswer::Yes});
    for (std::size_t i = 0; i < open.size(); ++i) {
        CardWindowCore& w = *open[i];
        w.refresh();
        EXPECT_EQ(w.record(), nullptr);
        EXPECT_EQ(w.frame().errors, "INVALID") << kinds()[i].title;
        EXPECT_EQ(w.frame().controlPort, "INVALID") << kinds()[i].title;
        EXPECT_FALSE(w.clearErrors());
        EXPECT_FALSE(w.power(rig.prompt));
        EXPECT_EQ(asked(), std::vector<std::string>{}) << kinds()[i].title;
    }
    EXPECT_TRUE(rig.prompt.boxes.empty());
    // Index 1 is "Output 3" in kinds(), so the cast is to the right type.
    auto* output = static_cast<frmOutputCard*>(open[1].get());
    EXPECT_EQ(output->cell(1, frmOutputCard::ColPhyInput), "--");
    EXPECT_EQ(output->cell(16, frmOutputCard::ColLock), "--");
    EXPECT_FALSE(output->outputOptionAvailable());
    auto* fan = static_cast<frmFanController*>(open[5].get());
    // After the rebuild the fan lamp turns red, though the scripted reply said active.
    EXPECT_EQ(fan->activeLamp(), kRed);
    auto* input = static_cast<frmInputCard*>(open[0].get());
    for (int rail = 1; rail <= 4; ++rail)
        EXPECT_EQ(input->frame().railLamp(rail), kRed) << rail;
}

TEST_F(CardWindows, ACardThatIsSwitchedOffCanBeSwitchedOn) {
    // The card goes silent after loading, so its window shows INVALID. Power still works because
    // the state is queried from the frame, not read from the record.
    frmInputCard w(rig.inventory, rig.calls, rig.voltages, 2);
    w.load();
    rig.silence("INPUT", 2);
    w.refresh();
    ASSERT_EQ(w.frame().cardType, "INVALID");
    // An OFF state turns the questions and the sent command toward ON.
    rig.channel.replies["PM I,2"] = "PM I,2\r\nPower OFF\r\n>";
    rig.prompt.answers.assign({PromptAnswer::Yes, PromptAnswer::Yes});
    bool sent = false;
    EXPECT_TRUE(w.power(rig.prompt, [&](bool s) { sent = s; }));
    EXPECT_TRUE(sent);
    EXPECT_EQ(asked(), (std::vector<std::string>{"PM I,2", "PM I,2,ON"}));
    EXPECT_EQ(rig.prompt.messages().front(),
              "Input card 2 is currently OFF.  Do you want to turn it ON?");
    EXPECT_TRUE(w.clearErrors());
}

} // namespace
} // namespace tessivar
