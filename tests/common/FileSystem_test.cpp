#include "common/FileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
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

TEST(FileSystemOnDisk, AReadOnlyFolderRefusesTheReplaceAndKeepsTheEarlierFile) {
    TempDir dir;
    StdFileSystem files(dir.path().string());
    const std::string target = dir.file("pad.spd");
    ASSERT_FALSE(files.replaceFile(target, "earlier"));
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
    if (::access(dir.path().c_str(), W_OK) == 0)
        GTEST_SKIP() << "this user writes into read-only folders";
    auto refused = files.replaceFile(target, "new");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->number, EACCES);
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
