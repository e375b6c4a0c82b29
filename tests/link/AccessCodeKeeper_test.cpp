/*
 * Unit tests for AccessCodeKeeper, which finds the Telnet access code at start-up and keeps later
 * ones, choosing between an ISecretStore keyring and the TelnetPass key in the store's Parms
 * section. HeldKeyring queues every read and write until the test calls answerAll or runs one
 * queued answer itself. That lets a test look at the keeper between a request and the keyring's
 * reply. A case table drives load(): the keeper must report exactly once through its Loaded
 * callback, and a second keeper on the same store and keyring must find the code where the first
 * left it. Other tests cover a keyring that never answers (giveUp), no keyring at all, codes
 * passed to keep(), and the text of whereText().
 */
#include "common/SecretStore.h"
#include "common/SettingsStore.h"
#include "link/AccessCodeKeeper.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using Outcome = ISecretStore::Outcome;

// A keyring whose answers wait until the test lets them go, as a real one answers later.
// A write takes effect when it is answered.
class HeldKeyring : public ISecretStore {
public:
    // available is checked when the answer runs, not when the read is asked, so a test can change
    // it in between.
    void read(const std::string& key, Done done) override {
        pending.push_back([this, key, done] {
            if (!available)
                return done({Outcome::Unavailable, {}, reason});
            auto it = held.find(key);
            if (it == held.end())
                return done({Outcome::NotFound, {}, {}});
            done({Outcome::Done, it->second, {}});
        });
    }
    void write(const std::string& key, const std::string& value, Done done) override {
        // Counted when the write is asked, even if it is later refused or never answered. A count
        // of zero proves no write was even tried.
        ++writes;
        pending.push_back([this, key, value, done] {
            if (!available || refuseWrites)
                return done({Outcome::Unavailable, {}, reason});
            // The value is held only once the queued answer runs, so the keyring gains nothing
            // while the answer waits.
            held[key] = value;
            done({Outcome::Done, {}, {}});
        });
    }
    // Loops until the queue is empty, so requests that an answer itself queues are also answered
    // in this call. This is how a read's answer followed by the keeper's move write is handled.
    void answerAll() {
        while (!pending.empty()) {
            // Each answer is taken off the queue before it runs, so a request it queues goes
            // behind the remaining ones.
            auto next = std::move(pending.front());
            pending.pop_front();
            next();
        }
    }

    std::map<std::string, std::string> held;
    bool available = true;
    bool refuseWrites = false;
    // Carried in Unavailable answers. The tests expect it inside the keeper's notices as "(no
    // secret service)".
    std::string reason = "no secret service";
    int writes = 0;
    std::deque<std::function<void()>> pending;
};

// The settings-file path given to each keeper; notices and whereText are expected to quote it.
constexpr const char* kPlace = "/home/op/.config/Tessivar/Tessivar.conf";

// Returns nullopt when the key is absent, which tells a removed key apart from one that holds a
// value.
std::optional<std::string> inFile(MemorySettingsStore& store) {
    return store.read("Parms", "TelnetPass");
}

// calls lets each test check that the keeper reported exactly once, or not yet.
struct Loaded {
    int calls = 0;
    AccessCodeKeeper::Found found;
};

// Captures loaded by reference, so loaded must live until the keeper has reported.
AccessCodeKeeper::Loaded recordInto(Loaded& loaded) {
    return [&loaded](const AccessCodeKeeper::Found& f) {
        ++loaded.calls;
        loaded.found = f;
    };
}

struct StartCase {
    const char* name;
    std::optional<std::string> file;    // the settings file's code at start
    bool keyringUp;                     // a keyring answers
    std::optional<std::string> keyring; // what it holds
    // False makes the keyring refuse writes while still answering reads.
    bool keyringTakesWrites;
    // What start-up finds, and where the code is afterwards.
    std::string code;
    CodeHome home;
    bool movedNotice;
    std::optional<std::string> fileAfter;
    std::optional<std::string> keyringAfter;
};

TEST(AccessCodeKeeper, StartFindsTheCodeAndMovesOneFromTheSettingsFileOnce) {
    const CodeHome file = CodeHome::SettingsFile;
    const CodeHome keyring = CodeHome::Keyring;
    // "file code moves": the read finds nothing and the keeper writes "abc". Once that write
    // succeeds, TelnetPass leaves the file and the report gives Keyring with kMsgCodeMoved. With
    // the write refused, the file keeps "abc", home stays SettingsFile and no notice is given. A
    // file code replaces an older keyring code.
    const StartCase cases[] = {
        {"nothing anywhere, no keyring", std::nullopt, false, std::nullopt, true, "", file, false,
         std::nullopt, std::nullopt},
        {"file code, no keyring: stays", "abc", false, std::nullopt, true, "abc", file, false,
         "abc", std::nullopt},
        {"keyring empty", std::nullopt, true, std::nullopt, true, "", keyring, false, std::nullopt,
         std::nullopt},
        {"keyring holds it", std::nullopt, true, "xyz", true, "xyz", keyring, false, std::nullopt,
         "xyz"},
        {"file code moves", "abc", true, std::nullopt, true, "abc", keyring, true, std::nullopt,
         "abc"},
        {"file code is newer than the keyring's", "abc", true, "old", true, "abc", keyring, true,
         std::nullopt, "abc"},
        {"keyring refuses the move: file keeps it", "abc", true, std::nullopt, false, "abc", file,
         false, "abc", std::nullopt},
        {"empty file key just goes", "", true, "xyz", true, "xyz", keyring, false, std::nullopt,
         "xyz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore store;
        if (c.file)
            store.write("Parms", "TelnetPass", *c.file);
        HeldKeyring ring;
        ring.available = c.keyringUp;
        ring.refuseWrites = !c.keyringTakesWrites;
        if (c.keyring)
            ring.held["TelnetPass"] = *c.keyring;
        AccessCodeKeeper keeper(store, &ring, kPlace);
        Loaded loaded;
        keeper.load(recordInto(loaded));
        // Answers the read and any move write that the read's answer leads to.
        ring.answerAll();

        ASSERT_EQ(loaded.calls, 1);
        EXPECT_EQ(loaded.found.code, c.code);
        EXPECT_EQ(loaded.found.home, c.home);
        EXPECT_EQ(keeper.home(), c.home);
        EXPECT_EQ(loaded.found.notice, c.movedNotice ? kMsgCodeMoved : "");
        EXPECT_EQ(inFile(store), c.fileAfter);
        auto held = ring.held.find("TelnetPass");
        EXPECT_EQ(held == ring.held.end() ? std::nullopt : std::optional(held->second),
                  c.keyringAfter);

        // The next start finds the code where this one left it, and says nothing more.
        AccessCodeKeeper again(store, &ring, kPlace);
        Loaded second;
        again.load(recordInto(second));
        ring.answerAll();
        EXPECT_EQ(second.found.code, c.code);
        // The moved notice is given only on the start that did the move.
        EXPECT_EQ(second.found.notice, "");
    }
}

TEST(AccessCodeKeeper, TheFileLetsGoOfTheCodeOnlyOnceTheKeyringHoldsIt) {
    MemorySettingsStore store;
    store.write("Parms", "TelnetPass", "abc");
    HeldKeyring ring;
    {
        AccessCodeKeeper keeper(store, &ring, kPlace);
        Loaded loaded;
        keeper.load(recordInto(loaded));
        // Runs only the read's answer; the move's write stays queued.
        ring.pending.front()();
        ring.pending.pop_front(); // the read is answered; the move's write is on its way
        // While the write is unanswered the keeper has not reported, and the file still holds the
        // code.
        EXPECT_EQ(loaded.calls, 0);
        EXPECT_FALSE(keeper.loaded());
        EXPECT_EQ(inFile(store), "abc");
    }
    // The program ended before the keyring answered: the code is in both, never in neither.
    ring.answerAll();
    // The answer that lands after the keeper is gone leaves the code in the file and in the
    // keyring alike.
    EXPECT_EQ(inFile(store), "abc");
    EXPECT_EQ(ring.held["TelnetPass"], "abc");
}

TEST(AccessCodeKeeper, AKeyringThatDoesNotAnswerInTimeLeavesTheCodeInTheFile) {
    MemorySettingsStore store;
    store.write("Parms", "TelnetPass", "abc");
    HeldKeyring ring;
    AccessCodeKeeper keeper(store, &ring, kPlace);
    Loaded loaded;
    keeper.load(recordInto(loaded));
    // Reports at once from the file, and records the reason for whereText.
    keeper.giveUp("it did not answer within 10 s");
    ASSERT_EQ(loaded.calls, 1);
    EXPECT_EQ(loaded.found.code, "abc");
    EXPECT_EQ(loaded.found.home, CodeHome::SettingsFile);
    EXPECT_NE(keeper.whereText().find("it did not answer within 10 s"), std::string::npos);

    // Its late answer changes nothing: no move, no second report.
    ring.answerAll();
    EXPECT_EQ(loaded.calls, 1);
    // The read's late answer starts no move write and brings no second report.
    EXPECT_EQ(ring.writes, 0);
    EXPECT_EQ(inFile(store), "abc");
    EXPECT_EQ(keeper.home(), CodeHome::SettingsFile);
}

TEST(AccessCodeKeeper, WithoutAKeyringTheFileIsReadAtOnce) {
    MemorySettingsStore store;
    store.write("Parms", "TelnetPass", "abc");
    // With no keyring, load reports before returning, without any answers being run.
    AccessCodeKeeper keeper(store, nullptr, kPlace);
    Loaded loaded;
    keeper.load(recordInto(loaded));
    ASSERT_EQ(loaded.calls, 1);
    EXPECT_EQ(loaded.found.code, "abc");
    EXPECT_EQ(keeper.home(), CodeHome::SettingsFile);
}

TEST(AccessCodeKeeper, KeepingACodeTheOperatorTyped) {
    struct Case {
        const char* name;
        bool keyringUp;
        bool takesWrites;
        std::string typed;
        int keyringWrites;
        std::optional<std::string> keyringAfter;
        std::optional<std::string> fileAfter; // what the keeper itself wrote
        bool told;
        CodeHome homeAfter;
    };
    const Case cases[] = {
        {"a new code goes to the keyring", true, true, "new", 1, "new", std::nullopt, false,
         CodeHome::Keyring},
        {"the same code is not written again", true, true, "old", 0, "old", std::nullopt, false,
         CodeHome::Keyring},
        {"a keyring that refuses it hands it to the file", true, false, "new", 1, "old", "new",
         true, CodeHome::SettingsFile},
        // The connection's own commit writes the file; the keeper adds nothing.
        {"no keyring: the file is the commit's", false, true, "new", 0, "old", std::nullopt, false,
         CodeHome::SettingsFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore store;
        HeldKeyring ring;
        // The keyring starts with "old", so loading finds that code and keep can compare against
        // it.
        ring.held["TelnetPass"] = "old";
        ring.available = c.keyringUp;
        AccessCodeKeeper keeper(store, &ring, kPlace);
        Loaded loaded;
        keeper.load(recordInto(loaded));
        ring.answerAll();
        // Set after loading, so only keep's write is refused.
        ring.refuseWrites = !c.takesWrites;

        std::vector<std::string> told;
        keeper.keep(c.typed, [&told](const std::string& notice) { told.push_back(notice); });
        ring.answerAll();
        // A code equal to the one already held is not written again. With the keyring down, keep
        // writes nothing, because the connection's commit writes the file.
        EXPECT_EQ(ring.writes, c.keyringWrites);
        EXPECT_EQ(ring.held["TelnetPass"], c.keyringAfter.value_or(""));
        EXPECT_EQ(inFile(store), c.fileAfter);
        EXPECT_EQ(keeper.home(), c.homeAfter);
        ASSERT_EQ(told.size(), c.told ? 1U : 0U);
        if (c.told) {
            // The notice carries the keyring's reason in parentheses and the settings-file path.
            EXPECT_NE(told[0].find("did not take the access code (no secret service)"),
                      std::string::npos)
                << told[0];
            EXPECT_NE(told[0].find(kPlace), std::string::npos) << told[0];
        }
    }
}

TEST(AccessCodeKeeper, TheDialogSaysWhereTheCodeIsKept) {
    struct Case {
        const char* name;
        bool keyringUp;
        bool haveKeyring;
        std::string place;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"keyring", true, true, kPlace, {"kept in the desktop's keyring."}},
        {"no keyring answers",
         false,
         true,
         kPlace,
         {"keyring is not available (no secret service)", kPlace, "readable by you only"}},
        {"settings in memory", false, false, "", {"kept in memory, for this run only."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore store;
        HeldKeyring ring;
        ring.available = c.keyringUp;
        AccessCodeKeeper keeper(store, c.haveKeyring ? &ring : nullptr, c.place);
        if (c.haveKeyring) {
            // Before load, the text says the code is still being read.
            EXPECT_NE(keeper.whereText().find("Reading the access code"), std::string::npos);
        }
        // An empty callback; only whereText is checked after loading.
        keeper.load({});
        ring.answerAll();
        for (const auto& w : c.words)
            EXPECT_NE(keeper.whereText().find(w), std::string::npos) << keeper.whereText();
    }
}

} // namespace
} // namespace tessivar
