// Which frames the monitor's command line names and with what settings: --connect and
// --config given more than once, a folder of settings files, --frame and --demo, names that
// must be unique, files and folders that cannot be read, and the one endpoint the frames'
// settings may name.

#include "service/FrameSources.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using service::FrameDefinition;
using service::FrameSources;
using testing::TempDir;

// The stream is a temporary, so the file is closed and flushed when this statement ends, before
// any test reads it; if the file cannot be opened, nothing is written and no error is raised.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Builds the text of a settings file whose [Parms] section names a Telnet link. `more` is appended
// as written, so it can open a new section such as [Monitor] or add further [Parms] keys, as the
// TelnetPass edit below does.
std::string telnet(const std::string& address, int port, const std::string& more = {}) {
    return "[Parms]\nConnectType=Telnet\nTelnetAddress=" + address +
           "\nTelnetPort=" + std::to_string(port) + "\n" + more;
}

// Each test gets a fresh temporary folder holding two files and a frames.d folder, plus an
// in-memory store standing in for the stored settings. a.conf and frames.d/x.conf name their frame
// through [Monitor] Frame; b.conf and y.conf do not.
class Sources : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(dir.file("a.conf"), telnet("10.0.0.1", 23, "[Monitor]\nFrame=studio-a\n"));
        writeFile(dir.file("b.conf"), telnet("10.0.0.2", 2323));
        std::filesystem::create_directory(dir.path() / "frames.d");
        writeFile(dir.file("frames.d/x.conf"),
                  telnet("10.0.1.1", 23, "[Monitor]\nFrame=gallery\n"));
        writeFile(dir.file("frames.d/y.conf"), telnet("10.0.1.2", 23));
        // The folder cases expect only "gallery" and "y", so this file must not become a frame.
        writeFile(dir.file("frames.d/notes.txt"), "not a frame");
        stored->write("Parms", "ConnectType", "Telnet");
        stored->write("Parms", "TelnetAddress", "10.9.9.9");
        stored->write("Parms", "TelnetPort", "23");
    }
    // Every case starts from a copy that carries only the shared store, so options set by one case
    // never reach the next.
    FrameSources sources() const {
        FrameSources s;
        s.stored = stored;
        return s;
    }
    // Kept in order, because the expectations compare ordered lists: --connect frames first, then
    // --config files, then the folder's files.
    static std::vector<std::string> names(const std::vector<FrameDefinition>& frames) {
        std::vector<std::string> out;
        for (const auto& f : frames)
            out.push_back(f.name);
        return out;
    }

    TempDir dir;
    std::shared_ptr<MemorySettingsStore> stored = std::make_shared<MemorySettingsStore>();
};

TEST_F(Sources, EachConnectConfigAndFolderFileIsAFrameOfItsOwn) {
    const std::string a = dir.file("a.conf");
    const std::string b = dir.file("b.conf");
    const std::string folder = dir.file("frames.d");
    const struct {
        std::vector<std::string> connect;
        std::vector<std::string> config;
        std::string configDir;
        std::string frame;
        bool demo;
        std::vector<std::string> names; // empty: refused
        std::string refusal;            // a part of the reason
    } cases[] = {
        // One frame, as it always was.
        {{}, {}, "", "", false, {"10.9.9.9:23"}, ""},
        {{}, {}, "", "lab", false, {"lab"}, ""},
        {{"telnet://10.1.1.1"}, {}, "", "", false, {"10.1.1.1:23"}, ""},
        {{"telnet://10.1.1.1"}, {}, "", "lab", false, {"lab"}, ""},
        {{}, {a}, "", "", false, {"studio-a"}, ""},
        {{}, {a}, "", "lab", false, {"lab"}, ""},
        {{}, {b}, "", "", false, {"10.0.0.2:2323"}, ""},
        {{"telnet://10.5.5.5"}, {a}, "", "", false, {"studio-a"}, ""},
        {{}, {}, "", "", true, {"demo"}, ""},
        {{}, {a}, "", "", true, {"studio-a"}, ""},
        // Several.
        {{"one=telnet://10.1.1.1", "two=serial:2"}, {}, "", "", false, {"one", "two"}, ""},
        {{"telnet://10.1.1.1", "telnet://10.1.1.2:2300"},
         {},
         "",
         "",
         false,
         {"10.1.1.1:23", "10.1.1.2:2300"},
         ""},
        {{}, {a, b}, "", "", false, {"studio-a", "10.0.0.2:2323"}, ""},
        {{"c=telnet://10.5.5.5"}, {a, b}, "", "", false, {"c", "studio-a", "10.0.0.2:2323"}, ""},
        {{}, {}, folder, "", false, {"gallery", "y"}, ""},
        {{}, {a}, folder, "", false, {"studio-a", "gallery", "y"}, ""},
        // Refused.
        {{"telnet://10.1.1.1", "telnet://10.1.1.1"}, {}, "", "", false, {}, "two frames are named"},
        {{"x=telnet://10.1.1.1", "x=telnet://10.1.1.2"}, {}, "", "", false, {}, "named \"x\""},
        {{}, {a, a}, "", "", false, {}, "two frames are named \"studio-a\""},
        {{"studio-a=serial:1"}, {a, b}, "", "", false, {}, "two frames are named \"studio-a\""},
        {{}, {a, b}, "", "lab", false, {}, "--frame names one frame"},
        {{}, {}, folder, "lab", false, {}, "--frame names one frame"},
        {{"x=telnet://10.1.1.1"}, {}, "", "lab", false, {}, "named twice"},
        {{}, {dir.file("missing.conf")}, "", "", false, {}, "cannot read the configuration file"},
        {{}, {}, dir.file("missing.d"), "", false, {}, "cannot read the configuration folder"},
        {{}, {}, a, "", false, {}, "cannot read the configuration folder"},
        {{}, {}, folder, "", true, {}, "--demo and --config-dir"},
        {{"telnet://10.1.1.1"}, {}, "", "", true, {}, "--demo and --connect"},
        {{}, {a, b}, "", "", true, {}, "--demo watches one frame"},
        {{"ftp://10.1.1.1"}, {}, "", "", false, {}, "a link is serial:N or telnet://"},
        {{}, {}, "", "bad\tname", false, {}, "control character"},
    };
    for (const auto& c : cases) {
        FrameSources s = sources();
        s.connect = c.connect;
        s.configFiles = c.config;
        // Set only when the table gives a value, so an empty string there means the option was not
        // given at all.
        if (!c.configDir.empty())
            s.configDir = c.configDir;
        if (!c.frame.empty())
            s.frame = c.frame;
        s.demo = c.demo;
        if (c.demo)
            s.demoLink = loopbackTarget(4000);
        // `value` is empty on refusal, and `message` then holds the reason that each refused case
        // searches for a fragment of.
        const auto read = service::readFrames(s);
        const std::string what = ::testing::PrintToString(c.connect) + " " +
                                 ::testing::PrintToString(c.config) + " " + c.configDir + " " +
                                 c.frame + (c.demo ? " --demo" : "");
        if (c.names.empty()) {
            EXPECT_FALSE(read.value) << what;
            EXPECT_NE(read.message.find(c.refusal), std::string::npos)
                << what << ": " << read.message;
            continue;
        }
        ASSERT_TRUE(read.value) << what << ": " << read.message;
        EXPECT_EQ(names(*read.value), c.names) << what;
    }
}

// What each frame connects to and reads: its file's link, or the command line's over it; a
// --connect frame reads the access code from the stored settings as a single one always did.
TEST_F(Sources, EachFrameHasItsOwnLinkAndSettings) {
    FrameSources s = sources();
    // Written after sources() copied the pointer; the store is shared, so the --connect frame
    // still sees the code, while the file's frame below does not fall back to it.
    stored->write("Parms", "TelnetPass", "stored code");
    s.connect = {"c=telnet://10.5.5.5:2300"};
    s.configFiles = {dir.file("a.conf")};
    s.configDir = dir.file("frames.d");
    auto read = service::readFrames(s);
    ASSERT_TRUE(read.value) << read.message;
    // Four frames: c from --connect, studio-a from --config, then gallery and y from the folder.
    ASSERT_EQ(read.value->size(), 4U);
    const FrameDefinition& c = read.value->at(0);
    ASSERT_TRUE(c.link);
    EXPECT_EQ(c.link->telnetPort, "2300");
    EXPECT_EQ(c.settings->get("Parms", "TelnetPass", ""), "stored code");
    EXPECT_EQ(c.source, "--connect c=telnet://10.5.5.5:2300");
    const FrameDefinition& a = read.value->at(1);
    // A file's frame has no link of its own; it connects with its file's TelnetAddress.
    EXPECT_FALSE(a.link);
    EXPECT_EQ(a.settings->get("Parms", "TelnetAddress", ""), "10.0.0.1");
    EXPECT_EQ(a.settings->get("Parms", "TelnetPass", "none"), "none");
    EXPECT_EQ(a.source, dir.file("a.conf"));
    EXPECT_EQ(read.value->at(3).settings->get("Parms", "TelnetAddress", ""), "10.0.1.2");

    // One --config with one --connect: the file's settings, the command line's link.
    s = sources();
    s.connect = {"telnet://10.5.5.5"};
    s.configFiles = {dir.file("a.conf")};
    read = service::readFrames(s);
    ASSERT_TRUE(read.value) << read.message;
    ASSERT_EQ(read.value->size(), 1U);
    ASSERT_TRUE(read.value->front().link);
    EXPECT_EQ(read.value->front().link->address[3], "5");
    EXPECT_EQ(read.value->front().settings->get("Monitor", "Frame", ""), "studio-a");
}

// The settings a frame runs on are those read at the start or the last reload: an edit waits
// for the reload, which tells a frame whose settings changed from one that stayed as it was.
TEST_F(Sources, AFilesSettingsAreReadOnceAndAReloadTellsWhatChanged) {
    const std::string path = dir.file("frames.d/y.conf");
    writeFile(path,
              "; the gallery's frame\n" +
                  telnet("10.0.1.2", 23, "[Monitor]\nLogInputs=1-8,12\nListen=127.0.0.1:9100\n"));
    FrameSources s = sources();
    s.configDir = dir.file("frames.d");
    const auto first = service::readFrames(s);
    ASSERT_TRUE(first.value) << first.message;
    // Index 1 is y, because x.conf (named gallery) comes before it in the folder.
    const FrameDefinition& y = first.value->at(1);
    ASSERT_EQ(y.name, "y");
    // A value with commas is the text as written.
    EXPECT_EQ(y.settings->get("Monitor", "LogInputs", ""), "1-8,12");

    // `same` is what sameAs must answer when the edited file is compared with the frame read
    // first.
    const struct {
        std::string text;
        bool same;
    } edits[] = {
        {telnet("10.0.1.2", 23, "[Monitor]\nLogInputs=1-8,12\nListen=127.0.0.1:9100\n"), true},
        // The endpoint is not a frame's: moving it changes no frame.
        {telnet("10.0.1.2", 23, "[Monitor]\nLogInputs=1-8,12\nListen=127.0.0.1:9200\n"), true},
        {telnet("10.0.1.3", 23, "[Monitor]\nLogInputs=1-8,12\nListen=127.0.0.1:9100\n"), false},
        {telnet("10.0.1.2", 23, "TelnetPass=1234\n[Monitor]\nLogInputs=1-8,12\n"), false},
        {telnet("10.0.1.2", 23, "[Monitor]\nLogInputs=1-8\nListen=127.0.0.1:9100\n"), false},
    };
    // Each edit is compared against a time that moves forward by one second, so the rereading
    // notices every write even when its size is unchanged.
    auto when = std::filesystem::last_write_time(path);
    for (const auto& e : edits) {
        writeFile(path, e.text);
        // Each edit a second after the last, as an editor's are: a settings file is known by
        // its size and time, and these are written within a millisecond.
        when += std::chrono::seconds(1);
        std::filesystem::last_write_time(path, when);
        // The frame's own copy did not move.
        EXPECT_EQ(y.settings->get("Parms", "TelnetAddress", ""), "10.0.1.2");
        const auto again = service::readFrames(s);
        ASSERT_TRUE(again.value) << again.message;
        EXPECT_EQ(again.value->at(1).sameAs(y), e.same) << e.text;
        // Editing y must never make gallery, at index 0, look changed.
        EXPECT_TRUE(again.value->at(0).sameAs(first.value->at(0))) << "the other frame";
    }
}

// One endpoint serves every frame: the frames' settings that name one name the same, and a
// relative web configuration is read beside its own file.
TEST_F(Sources, TheFramesSettingsNameOneEndpoint) {
    const auto keysOf = [this](const std::vector<std::string>& monitorKeys) {
        std::vector<std::string> files;
        for (std::size_t i = 0; i < monitorKeys.size(); ++i) {
            files.push_back(dir.file("e" + std::to_string(i) + ".conf"));
            writeFile(files.back(), telnet("10.0.2." + std::to_string(i + 1), 23,
                                           "[Monitor]\n" + monitorKeys[i]));
        }
        FrameSources s = sources();
        s.configFiles = files;
        const auto read = service::readFrames(s);
        EXPECT_TRUE(read.value) << read.message;
        // On a refused read the keys are taken from no frames at all, so the function still
        // returns something to check.
        return service::endpointKeys(read.value ? *read.value : std::vector<FrameDefinition>{});
    };
    auto keys = keysOf({"", ""});
    ASSERT_TRUE(keys.value);
    EXPECT_FALSE(keys.value->listen);
    EXPECT_FALSE(keys.value->webConfig);

    // Two files agree on Listen and one names none, which is accepted. The relative web.yml is
    // resolved beside e0.conf, giving dir.file("web.yml").
    keys = keysOf({"Listen=0.0.0.0:9187\nWebConfig=web.yml\n", "", "Listen=0.0.0.0:9187\n"});
    ASSERT_TRUE(keys.value) << keys.message;
    EXPECT_EQ(keys.value->listen, "0.0.0.0:9187");
    EXPECT_EQ(keys.value->webConfig, dir.file("web.yml"));

    // A disagreement is refused with a message naming each value next to the file it came from.
    keys = keysOf({"Listen=0.0.0.0:9187\n", "Listen=0.0.0.0:9188\n"});
    EXPECT_FALSE(keys.value);
    EXPECT_NE(keys.message.find("Listen=0.0.0.0:9187 (" + dir.file("e0.conf") +
                                ") and Listen=0.0.0.0:9188 (" + dir.file("e1.conf") + ")"),
              std::string::npos)
        << keys.message;
    // The relative name resolves to the temporary folder and the other path is absolute, so these
    // are two different files and are refused.
    keys = keysOf({"WebConfig=web.yml\n", "WebConfig=/etc/tessivar/web.yml\n"});
    EXPECT_FALSE(keys.value);
    EXPECT_NE(keys.message.find("two web configurations"), std::string::npos) << keys.message;
}

// Per these cases, any character other than a letter, digit, '-', '_' or '.' becomes '-', and so
// does a leading dot. "Régie" gives "R--gie" because the é is two UTF-8 bytes, each replaced, and
// ".." gives "-." so the name can never climb out of its folder.
TEST(FrameFolders, AFramesNameIsAFolderNameThatStaysInItsFolder) {
    const struct {
        const char* frame;
        const char* folder;
    } cases[] = {
        {"studio-a", "studio-a"},     {"studio_a.2", "studio_a.2"},
        {"Studio A/B", "Studio-A-B"}, {"..", "-."},
        {"../etc", "-.-etc"},         {".hidden", "-hidden"},
        {"Régie", "R--gie"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(service::folderNameOf(c.frame), c.folder) << c.frame;

    // A single --config file is one frame, and adding one --connect still makes one frame: the
    // file's settings with the given link. A second --connect makes two.
    FrameSources one;
    one.configFiles = {"a.conf"};
    EXPECT_FALSE(service::watchesSeveral(one));
    one.connect = {"telnet://10.0.0.1"};
    EXPECT_FALSE(service::watchesSeveral(one)) << "the file's settings, the link given";
    one.connect.push_back("telnet://10.0.0.2");
    EXPECT_TRUE(service::watchesSeveral(one));
    // A folder counts as several even before it is read, since a reload may add files to it.
    FrameSources folder;
    folder.configDir = "frames.d";
    EXPECT_TRUE(service::watchesSeveral(folder)) << "frames may come at a reload";
}

} // namespace
} // namespace tessivar
