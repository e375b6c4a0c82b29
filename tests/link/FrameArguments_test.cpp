// The frame options both programs share: a frame's link with its optional name, the label of
// a single frame, the demo's description, and the old console spelling that still works.

#include "link/FrameArguments.h"

#include <gtest/gtest.h>

#include <set>

namespace tessivar {
namespace {

using Boxes = std::array<std::string, 4>;

// One row of the parseFrameLink table: the text is parsed exactly as given, with no trimming or
// splitting done by the test itself.
struct LinkCase {
    std::string text;
    std::string name;      // expected label
    std::string shown;     // the target as "serial:N" / "A.B.C.D:PORT"; empty: refused
    std::string complaint; // part of the message when refused
};

std::string shown(const ConnectTarget& t) {
    if (t.kind == LinkKind::Local)
        return "serial:" + t.comPort;
    return t.address[0] + "." + t.address[1] + "." + t.address[2] + "." + t.address[3] + ":" +
           t.telnetPort;
}

// Each row either parses to the expected name and target or is refused. An empty expected target
// marks a refusal.
TEST(FrameLink, ANameMayStandBeforeTheLink) {
    const std::vector<LinkCase> cases{
        {"telnet://10.0.0.5", "", "10.0.0.5:23", ""},
        {"serial:3", "", "serial:3", ""},
        {"studio-a=telnet://10.0.0.5:2323", "studio-a", "10.0.0.5:2323", ""},
        {"Studio A=serial:1", "Studio A", "serial:1", ""},
        {"b=telnet://localhost", "b", "127.0.0.1:23", ""},
        // The name ends at the first "="; the link is parsed as a link alone is.
        {"a=b=telnet://10.0.0.5", "", "", "serial:N or telnet://HOST[:PORT]"},
        {"=telnet://10.0.0.5", "", "", "not empty"},
        {"a\tb=serial:1", "", "", "control character"},
        {"rack 3", "", "", "with NAME= before it"},
        {"", "", "", "with NAME= before it"},
        {"a=", "", "", "serial:N or telnet://HOST[:PORT]"},
        {"a=telnet://10.0.5", "", "", "IPv4 address"},
        {"a=serial:", "", "", "needs a port number"},
        // A link that starts as one is never split at an "=" further on.
        {"telnet://a=b", "", "", "IPv4 address"},
    };
    // Every row is checked even when an earlier one fails, because EXPECT keeps going and
    // SCOPED_TRACE labels each failure with the row's text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto link = parseFrameLink(c.text);
        // A refusal is checked only by a substring of the message, so the wording around the
        // quoted part can change without breaking the test.
        if (c.shown.empty()) {
            EXPECT_FALSE(link.value);
            EXPECT_NE(link.message.find(c.complaint), std::string::npos) << link.message;
            continue;
        }
        // ASSERT rather than EXPECT: if parsing failed, the dereferences of link.value below must
        // not run, and the parser's message is printed instead.
        ASSERT_TRUE(link.value) << link.message;
        EXPECT_EQ(link.value->name, c.name);
        EXPECT_EQ(shown(link.value->target), c.shown);
    }
}

// One row for chooseFrames. A non-empty complaint means the other expectations are ignored and
// only the refusal is checked.
struct ChoiceCase {
    std::string what;
    FrameArguments arguments;
    // Expected: the links as "NAME|TARGET", the single frame's name, the demo's file, notes.
    std::vector<std::string> links;
    std::string name;
    std::optional<std::string> demoFrame;
    std::size_t notes = 0;
    std::string complaint; // not empty: refused with a message holding this
};

// Builds the arguments with defaults that match a plain start: no --frame, no --demo, no
// --demo-frame, and the old console spelling not allowed. It also allows one frame at most, which
// is why two --connect values are refused unless a row raises mostFrames, as the 64-frame rows do.
FrameArguments args(std::vector<std::string> connect, std::optional<std::string> frame = {},
                    bool demo = false, std::optional<std::string> demoFrame = {},
                    bool console = false, std::size_t mostFrames = 1) {
    FrameArguments a;
    a.connect = std::move(connect);
    a.frame = std::move(frame);
    a.demo = demo;
    a.demoFrame = std::move(demoFrame);
    // The console flag decides whether --frame may be taken as a demo description file; the rows
    // show that without it a path stays a label.
    a.frameMayBeDescription = console;
    a.mostFrames = mostFrames;
    return a;
}

TEST(FrameChoice, BothProgramsReadTheFrameOptionsAlike) {
    // Stands in for the file system so that "does the file exist" is answered from this set.
    // "frames/rack" has no .json ending, so it counts as a description only because it is listed
    // here, while "mine.JSON" is not listed and passes on its ending alone.
    const std::set<std::string> files{"/frames/full.json", "frames/rack"};
    const auto isFile = [&files](const std::string& path) { return files.count(path) > 0; };
    const std::vector<ChoiceCase> cases{
        {"nothing: the stored link, unnamed", args({}), {}, "", {}, 0, ""},
        {"a link", args({"telnet://10.0.0.5"}), {"|10.0.0.5:23"}, "", {}, 0, ""},
        {"a named link", args({"a=serial:2"}), {"a|serial:2"}, "", {}, 0, ""},
        {"--frame names the only link",
         args({"serial:2"}, "rack 1"),
         {"rack 1|serial:2"},
         "",
         {},
         0,
         ""},
        {"--frame and NAME= agreeing", args({"a=serial:2"}, "a"), {"a|serial:2"}, "", {}, 0, ""},
        {"--frame and NAME= differing",
         args({"a=serial:2"}, "b"),
         {},
         "",
         {},
         0,
         "named twice: \"b\" by --frame and \"a\" by --connect"},
        {"--frame names the stored link", args({}, "studio-a"), {}, "studio-a", {}, 0, ""},
        {"--frame names the demo", args({}, "demo a", true), {}, "demo a", {}, 0, ""},
        {"the demo's own description", args({}, {}, true, "x.json"), {}, "", "x.json", 0, ""},
        {"--demo-frame without --demo",
         args({}, {}, false, "x.json"),
         {},
         "",
         {},
         0,
         "--demo-frame needs --demo"},
        {"--demo with --connect",
         args({"serial:1"}, {}, true),
         {},
         "",
         {},
         0,
         "--demo and --connect cannot be combined"},
        {"an empty --frame", args({}, ""), {}, "", {}, 0, "not empty"},
        {"a --frame with a line end", args({}, "a\nb"), {}, "", {}, 0, "control character"},
        {"a bad link", args({"telnet://10.0"}), {}, "", {}, 0, "IPv4 address"},

        // The console's old spelling: --frame FILE with --demo, noted on standard error.
        {"old: a .json file", args({}, "mine.JSON", true, {}, true), {}, "", "mine.JSON", 1, ""},
        {"old: a file that exists",
         args({}, "frames/rack", true, {}, true),
         {},
         "",
         "frames/rack",
         1,
         ""},
        {"old spelling is the console's only",
         args({}, "/frames/full.json", true),
         {},
         "/frames/full.json",
         {},
         0,
         ""},
        {"a console label under --demo",
         args({}, "rack 1", true, {}, true),
         {},
         "rack 1",
         {},
         0,
         ""},
        {"with --demo-frame, --frame is a label",
         args({}, "b.json", true, "a.json", true),
         {},
         "b.json",
         "a.json",
         0,
         ""},
        {"without --demo, --frame is a label",
         args({}, "/frames/full.json", false, {}, true),
         {},
         "/frames/full.json",
         {},
         0,
         ""},

        // Several frames, where the program watches several.
        {"several links, for now one",
         args({"serial:1", "serial:2"}),
         {},
         "",
         {},
         0,
         "--connect is given 2 times, but this version watches one frame at a time"},
        {"several links",
         args({"a=serial:1", "telnet://10.0.0.5", "c=serial:3"}, {}, false, {}, false, 64),
         {"a|serial:1", "|10.0.0.5:23", "c|serial:3"},
         "",
         {},
         0,
         ""},
        {"several links, one name twice",
         args({"a=serial:1", "a=serial:2"}, {}, false, {}, false, 64),
         {},
         "",
         {},
         0,
         "two frames are named \"a\""},
        {"several links and --frame",
         args({"a=serial:1", "b=serial:2"}, "c", false, {}, false, 64),
         {},
         "",
         {},
         0,
         "--frame names one frame"},
    };
    // Each row is judged on its own. The same isFile is used throughout, so only the arguments
    // differ between rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto choice = chooseFrames(c.arguments, isFile);
        if (!c.complaint.empty()) {
            EXPECT_FALSE(choice.value);
            EXPECT_NE(choice.message.find(c.complaint), std::string::npos) << choice.message;
            continue;
        }
        // ASSERT so that choice.value is never dereferenced after a refusal that was not expected.
        ASSERT_TRUE(choice.value) << choice.message;
        std::vector<std::string> links;
        for (const auto& link : choice.value->links)
            links.push_back(link.name + "|" + shown(link.target));
        EXPECT_EQ(links, c.links);
        EXPECT_EQ(choice.value->name, c.name);
        // Compares the optionals directly: an absent demo file must stay absent, not become an
        // empty string.
        EXPECT_EQ(choice.value->demoFrame, c.demoFrame);
        // Only the old spelling yields notes, one per use. Each must point the user to the
        // --demo-frame FILE spelling that replaces it.
        EXPECT_EQ(choice.value->notes.size(), c.notes);
        for (const auto& note : choice.value->notes)
            EXPECT_NE(note.find("--demo-frame FILE"), std::string::npos) << note;
    }
}

} // namespace
} // namespace tessivar
