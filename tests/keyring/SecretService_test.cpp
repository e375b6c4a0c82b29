// The access code in a real keyring: QtKeychain over the Secret Service, on a bus and with a
// GNOME Keyring daemon that tests/keyring/private-session.sh starts for this run alone; and
// the settings file keeping the code where no keyring answers. Run through that script (ctest
// does): on its own this program would reach its user's own keyring, and refuses to.

#include "common/SecretStore.h"
#include "link/AccessCodeKeeper.h"
#include "platform/QtKeychainStore.h"
#include "platform/QtSettingsStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tessivar {
namespace {

void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "tessivar-keyring-tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

std::string session() {
    return qEnvironmentVariable("TESSIVAR_PRIVATE_SESSION").toStdString();
}

// The keyring answers on this thread's event loop; a keyring that never answers fails the
// test rather than hanging it.
template <typename Ask> std::optional<ISecretStore::Answer> answerOf(Ask ask) {
    std::optional<ISecretStore::Answer> answer;
    ask([&answer](const ISecretStore::Answer& a) { answer = a; });
    static_cast<void>(QTest::qWaitFor([&answer] { return answer.has_value(); }, 15000));
    return answer;
}

std::optional<AccessCodeKeeper::Found> loadWith(AccessCodeKeeper& keeper) {
    std::optional<AccessCodeKeeper::Found> found;
    keeper.load([&found](const AccessCodeKeeper::Found& f) { found = f; });
    static_cast<void>(QTest::qWaitFor([&found] { return found.has_value(); }, 15000));
    return found;
}

class SettingsFile {
public:
    SettingsFile() {
        EXPECT_TRUE(dir.isValid());
        store.write("Parms", "ConnectType", "Telnet");
    }
    QString text() const {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Tessivar.conf"));
    QtSettingsStore store{path};
};

class SecretService : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        ASSERT_EQ(session(), "keyring")
            << "run through tests/keyring/private-session.sh keyring, never on a user's keyring";
    }
};

TEST_F(SecretService, KeepsAndGivesBackASecretAndTellsOneThatIsNotThere) {
    QtKeychainStore keyring(QStringLiteral("Tessivar-test"));
    auto missing = answerOf([&](auto done) { keyring.read("never-written", done); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->outcome, ISecretStore::Outcome::NotFound) << missing->reason;

    for (const std::string value : {"s3cret", "Zugang \xc3\xa4\xc3\xb6 #;=", ""}) {
        SCOPED_TRACE(value);
        auto written = answerOf([&](auto done) { keyring.write("code", value, done); });
        ASSERT_TRUE(written);
        ASSERT_EQ(written->outcome, ISecretStore::Outcome::Done) << written->reason;
        auto read = answerOf([&](auto done) { keyring.read("code", done); });
        ASSERT_TRUE(read);
        EXPECT_EQ(read->outcome, ISecretStore::Outcome::Done) << read->reason;
        EXPECT_EQ(read->value, value);
    }

    // Another service's secret of the same key is another secret.
    QtKeychainStore other(QStringLiteral("Tessivar-test-other"));
    auto elsewhere = answerOf([&](auto done) { other.read("code", done); });
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->outcome, ISecretStore::Outcome::NotFound);
}

TEST_F(SecretService, TheCodeLeavesTheSettingsFileForTheKeyringOnce) {
    SettingsFile settings;
    settings.store.write("Parms", "TelnetPass", "4711-old-run");
    ASSERT_TRUE(settings.text().contains(QStringLiteral("4711-old-run")));
    QtKeychainStore keyring(QStringLiteral("Tessivar-move"));

    AccessCodeKeeper first(settings.store, &keyring, settings.path.toStdString());
    auto found = loadWith(first);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->code, "4711-old-run");
    EXPECT_EQ(found->home, CodeHome::Keyring);
    EXPECT_EQ(found->notice, kMsgCodeMoved);
    // Not in the file in any form, also not as an empty key.
    EXPECT_FALSE(settings.text().contains(QStringLiteral("TelnetPass")))
        << settings.text().toStdString();
    EXPECT_TRUE(settings.text().contains(QStringLiteral("ConnectType=Telnet")));

    auto held = answerOf([&](auto done) { keyring.read(AccessCodeKeeper::kKeyringKey, done); });
    ASSERT_TRUE(held);
    EXPECT_EQ(held->value, "4711-old-run");

    // The next start reads it from the keyring and says nothing more.
    AccessCodeKeeper second(settings.store, &keyring, settings.path.toStdString());
    found = loadWith(second);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->code, "4711-old-run");
    EXPECT_EQ(found->notice, "");

    // A code typed later goes to the keyring, never to the file.
    second.keep("1234-typed", [](const std::string& notice) { ADD_FAILURE() << notice; });
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            held = answerOf([&](auto done) { keyring.read(AccessCodeKeeper::kKeyringKey, done); });
            return held && held->value == "1234-typed";
        },
        15000));
    EXPECT_FALSE(settings.text().contains(QStringLiteral("TelnetPass")));
}

// No keyring answers: a server, a session whose bus has none and can start none.
class NoKeyring : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        ASSERT_TRUE(session() == "none" || session() == "nobus")
            << "run through tests/keyring/private-session.sh none|nobus";
    }
};

TEST_F(NoKeyring, TheStoreSaysSoWithItsReason) {
    QtKeychainStore keyring(QStringLiteral("Tessivar-test"));
    auto read = answerOf([&](auto done) { keyring.read("code", done); });
    ASSERT_TRUE(read) << "no answer at all: a missing keyring must be told, not waited for";
    EXPECT_EQ(read->outcome, ISecretStore::Outcome::Unavailable);
    EXPECT_FALSE(read->reason.empty());
    auto written = answerOf([&](auto done) { keyring.write("code", "s3cret", done); });
    ASSERT_TRUE(written);
    EXPECT_EQ(written->outcome, ISecretStore::Outcome::Unavailable);
}

TEST_F(NoKeyring, TheSettingsFileKeepsTheCodeAndTheDialogSaysWhere) {
    SettingsFile settings;
    settings.store.write("Parms", "TelnetPass", "4711");
    QtKeychainStore keyring(QStringLiteral("Tessivar-test"));
    AccessCodeKeeper keeper(settings.store, &keyring, settings.path.toStdString());
    auto found = loadWith(keeper);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->code, "4711");
    EXPECT_EQ(found->home, CodeHome::SettingsFile);
    EXPECT_EQ(found->notice, "");
    EXPECT_TRUE(settings.text().contains(QStringLiteral("TelnetPass=4711")));
    const std::string where = keeper.whereText();
    EXPECT_NE(where.find("keyring is not available"), std::string::npos) << where;
    EXPECT_NE(where.find(settings.path.toStdString()), std::string::npos) << where;
}

} // namespace
} // namespace tessivar
