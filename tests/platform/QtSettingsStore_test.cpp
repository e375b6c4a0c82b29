/*
 * Tests QtSettingsStore, a section-and-key value store kept in a file: it is opened on a path or,
 * with no path, on the user's own location. The tests check four things. Values written by one
 * store are read back unchanged by a new store on the same file. A section's keys can be listed.
 * Hand-written INI text reads as written. Each write leaves the file, and the default store's
 * folder, readable by the owner only. Each test gets a fresh temporary folder from the fixture,
 * and ensureQtApplication runs before any store is made.
 */
#include "platform/QtSettingsStore.h"

#include "platform/QtTestApp.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace tessivar {
namespace {

// Gives only the permission bits, masked with 0777 so file-type bits drop out, or 0 when stat
// fails; a missing file then fails the 0600 or 0700 comparison instead of crashing.
mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

class QtSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ensureQtApplication();
        // Stops the test here when the temporary folder could not be made, since every path below
        // lies inside it.
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
    // The folder is removed with the fixture, so each test starts with no settings file.
    QString path() const { return dir.filePath("Tessivar.ini"); }
};

TEST_F(QtSettingsStoreTest, ValuesSurviveANewStore) {
    // The password holds characters that INI syntax gives meaning to (=, ;, #, comma, backslash,
    // quotes, outer spaces). The empty value must come back as a present empty string, not as
    // nullopt.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"ConnectType", "Telnet"},
        {"TelnetPass", " a=b;c#d,e\\f \"g\" "},
        {"TelnetAddress", "10.0.0.5"},
        {"Empty", ""},
    };
    {
        // The inner scope destroys this store before the second one opens, so the second can only
        // see what reached the file.
        QtSettingsStore store(path());
        for (const auto& [key, value] : values)
            store.write("Parms", key, value);
        // The same key in another section must stay separate from the Parms one.
        store.write("Matrix", "ConnectType", "other section");
    }
    QtSettingsStore reopened(path());
    for (const auto& [key, value] : values) {
        ASSERT_TRUE(reopened.read("Parms", key).has_value()) << key;
        EXPECT_EQ(*reopened.read("Parms", key), value) << key;
    }
    EXPECT_EQ(reopened.read("Matrix", "ConnectType"), "other section");
    // A key never written reads as nullopt, and get falls back to the given default "1".
    EXPECT_EQ(reopened.read("Parms", "COMPort"), std::nullopt);
    EXPECT_EQ(reopened.get("Parms", "COMPort", "1"), "1");
}

// The keys of one section, nested ones ("COM1/Inputs") included: how the console finds the
// frames it has names or protected outputs stored for.
TEST_F(QtSettingsStoreTest, KeysListsEverySettingOfOneSection) {
    {
        QtSettingsStore store(path());
        store.write("Protected", "COM7", "3-4");
        store.write("Protected", "10.20.30.40", "");
        store.write("Names", "COM7/Outputs", "3,PGM");
        store.write("Names", "10.20.30.40/Inputs", "1,CAM 1");
        store.write("Parms", "COMPort", "7");
    }
    QtSettingsStore reopened(path());
    EXPECT_EQ(reopened.keys("Protected"), (std::vector<std::string>{"10.20.30.40", "COM7"}));
    EXPECT_EQ(reopened.keys("Names"),
              (std::vector<std::string>{"10.20.30.40/Inputs", "COM7/Outputs"}));
    // A section never written lists nothing.
    EXPECT_TRUE(reopened.keys("FrameLinks").empty());
}

TEST_F(QtSettingsStoreTest, HandWrittenListReadsAsWritten) {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The comma-separated value must come back as the one string in the file, not split into
    // parts.
    file.write("[Matrix]\ninLasts=1,2,3\noutLasts=7\n");
    file.close();
    QtSettingsStore store(path());
    EXPECT_EQ(store.read("Matrix", "inLasts"), "1,2,3");
    EXPECT_EQ(store.read("Matrix", "outLasts"), "7");
}

TEST_F(QtSettingsStoreTest, FileIsOwnerOnlyAfterEveryWrite) {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Parms]\nConnectType=Serial\n");
    file.close();
    // The file starts at 0644, so the write must tighten an existing file, not only create a new
    // one at 0600.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);

    QtSettingsStore store(path());
    store.write("Parms", "TelnetPass", "secret");
    EXPECT_EQ(modeOf(path()), 0600U);

    // Someone loosened it again; the next write tightens it.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0664), 0);
    store.write("Parms", "TelnetPort", "23");
    EXPECT_EQ(modeOf(path()), 0600U);
}

TEST_F(QtSettingsStoreTest, UserStoreIsNamedForTheProgramAndOwnerOnly) {
    // Points user-scope native settings at the temporary folder, so the default-constructed store
    // writes there and not into the real home.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QtSettingsStore store;
    EXPECT_TRUE(store.fileName().startsWith(dir.path())) << store.fileName().toStdString();
    EXPECT_TRUE(store.fileName().endsWith("Tessivar/Tessivar.conf"))
        << store.fileName().toStdString();
    store.write("Parms", "TelnetPass", "secret");
    EXPECT_EQ(modeOf(store.fileName()), 0600U);
    // The folder too, so the file is never reachable by others while it is rewritten.
    EXPECT_EQ(modeOf(QFileInfo(store.fileName()).absolutePath()), 0700U);
    // A second default store, opened afresh, reads what the first one wrote.
    EXPECT_EQ(QtSettingsStore().read("Parms", "TelnetPass"), "secret");
}

} // namespace
} // namespace tessivar
