#include "common/FileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tessivar {
namespace {

using testing::TempDir;

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FileSystemOnDisk, ReplaceFileSwapsTheWholeContentAndLeavesNothingElse) {
    TempDir dir;
    StdFileSystem files(dir.path().string());
    const std::string target = dir.file("pad.spd");
    EXPECT_FALSE(files.replaceFile(target, "first\r\n"));
    EXPECT_EQ(contentOf(target), "first\r\n");
    EXPECT_FALSE(files.replaceFile(target, "second"));
    EXPECT_EQ(contentOf(target), "second");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"pad.spd"}));
}

TEST(FileSystemOnDisk, AFailedReplaceSaysWhyAndLeavesNoFileBehind) {
    TempDir dir;
    StdFileSystem files(dir.path().string());
    // The folder vanished.
    auto missing = files.replaceFile(dir.file("gone/pad.spd"), "x");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->number, ENOENT);
    EXPECT_EQ(missing->description, "No such file or directory");
    // The name is taken by a folder: the content is written aside, then cannot take its
    // place.
    std::filesystem::create_directory(dir.path() / "taken.spd");
    auto taken = files.replaceFile(dir.file("taken.spd"), "x");
    ASSERT_TRUE(taken);
    EXPECT_NE(taken->number, 0);
    EXPECT_FALSE(taken->description.empty());
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"taken.spd"}));
}

// The system's reason a replace was refused, 0 when it was not. Root writes into read-only
// folders, so there the replace is tried by a child process running as "nobody".
int replaceRefusal(StdFileSystem& files, const std::string& path, const std::string& text) {
    if (::geteuid() != 0) {
        const auto refused = files.replaceFile(path, text);
        return refused ? refused->number : 0;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(255);
        const auto refused = files.replaceFile(path, text);
        ::_exit(refused ? std::min(refused->number, 254) : 0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

TEST(FileSystemOnDisk, AReadOnlyFolderRefusesTheReplaceAndKeepsTheEarlierFile) {
    TempDir dir;
    StdFileSystem files(dir.path().string());
    const std::string target = dir.file("pad.spd");
    ASSERT_FALSE(files.replaceFile(target, "earlier"));
    using std::filesystem::perms;
    std::filesystem::permissions(dir.path(), perms::owner_read | perms::owner_exec |
                                                 perms::group_read | perms::group_exec |
                                                 perms::others_read | perms::others_exec);
    EXPECT_EQ(replaceRefusal(files, target, "new"), EACCES);
    EXPECT_EQ(contentOf(target), "earlier");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"pad.spd"}));
}

TEST(FileSystemOnDisk, ReadFileGivesTheTextOrTheSystemsReason) {
    TempDir dir;
    StdFileSystem files(dir.path().string());
    const std::string path = dir.file("in.spd");
    ASSERT_FALSE(files.replaceFile(path, std::string("a\0b\r\n", 5)));
    FileRead read = files.readFile(path);
    ASSERT_TRUE(read.text);
    EXPECT_EQ(*read.text, std::string("a\0b\r\n", 5));

    struct Case {
        std::string path;
        int number;
    } cases[] = {{dir.file("missing.spd"), ENOENT}, {dir.path().string(), EISDIR}};
    for (const Case& c : cases) {
        FileRead failed = files.readFile(c.path);
        EXPECT_FALSE(failed.text) << c.path;
        EXPECT_EQ(failed.error.number, c.number) << c.path;
        EXPECT_FALSE(failed.error.description.empty()) << c.path;
    }
}

} // namespace
} // namespace tessivar
