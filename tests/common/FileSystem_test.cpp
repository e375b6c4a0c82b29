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
#include <utility>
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

// What a descriptor names, as the system tells it.
std::string pathOf(int descriptor) {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error)
        .string();
}

// A save is on the disk before "Save" returns: the new content is synced while it still has
// its temporary name, so the name never lands on a file the disk does not hold, and the
// folder is synced once the name is in it.
TEST(FileSystemOnDisk, ReplaceFileSyncsTheNewContentBeforeTheRenameAndTheFolderAfterIt) {
    TempDir dir;
    const std::string target = dir.file("pad.spd");
    struct Synced {
        std::string path;
        std::string syncedContent; // what the synced descriptor's file holds
        std::string targetContent; // what the target holds meanwhile
    };
    std::vector<Synced> synced;
    StdFileSystem files(dir.path().string(), [&](int descriptor) {
        const std::string path = pathOf(descriptor);
        synced.push_back({path,
                          std::filesystem::is_regular_file(path) ? contentOf(path) : std::string(),
                          contentOf(target)});
        return ::fsync(descriptor);
    });
    ASSERT_FALSE(StdFileSystem(dir.path().string()).replaceFile(target, "earlier"));

    EXPECT_FALSE(files.replaceFile(target, "SYN,1,0\r\n"));
    ASSERT_EQ(synced.size(), 2U);
    const std::filesystem::path folder = std::filesystem::canonical(dir.path());
    const std::filesystem::path first(synced[0].path);
    EXPECT_EQ(first.parent_path(), folder);
    EXPECT_NE(first.filename(), "pad.spd");
    EXPECT_EQ(synced[0].syncedContent, "SYN,1,0\r\n");
    EXPECT_EQ(synced[0].targetContent, "earlier");
    EXPECT_EQ(std::filesystem::path(synced[1].path), folder);
    EXPECT_EQ(synced[1].targetContent, "SYN,1,0\r\n");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"pad.spd"}));
}

// A sync the disk refuses fails the save when the content is at stake; a file system that
// cannot sync a folder at all does not.
TEST(FileSystemOnDisk, AFailedSyncFailsTheSaveAndKeepsTheEarlierFile) {
    const struct {
        const char* name;
        bool failFile;
        int folderError;
        int expected; // 0: saved
        const char* content;
    } cases[] = {
        {"the file's sync fails", true, 0, EIO, "earlier"},
        {"the folder's sync fails", false, EIO, EIO, "new"},
        {"the folder cannot be synced", false, EINVAL, 0, "new"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string target = dir.file("pad.spd");
        ASSERT_FALSE(StdFileSystem(dir.path().string()).replaceFile(target, "earlier"));
        StdFileSystem files(dir.path().string(), [&](int descriptor) {
            const bool folder = std::filesystem::is_directory(pathOf(descriptor));
            const int error = folder ? c.folderError : (c.failFile ? EIO : 0);
            errno = error;
            return error == 0 ? ::fsync(descriptor) : -1;
        });
        const auto failure = files.replaceFile(target, "new");
        EXPECT_EQ(failure ? failure->number : 0, c.expected) << c.name;
        EXPECT_EQ(contentOf(target), c.content) << c.name;
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"pad.spd"})) << c.name;
    }
}

// A file too large for a scratchpad or a names list, or a device that never ends, is
// refused with the reason instead of being read into memory.
TEST(FileSystemOnDisk, ReadFileRefusesWhatIsLargerThanTheLimit) {
    TempDir dir;
    StdFileSystem files(dir.path().string());
    const std::string atLimit = dir.file("at-limit.spd");
    const std::string beyond = dir.file("beyond.spd");
    for (const auto& [path, size] :
         {std::pair{atLimit, kMaxReadBytes}, std::pair{beyond, kMaxReadBytes + 1}}) {
        std::ofstream(path, std::ios::binary).put('x');
        std::filesystem::resize_file(path, size);
    }
    const FileRead whole = files.readFile(atLimit);
    ASSERT_TRUE(whole.text);
    EXPECT_EQ(whole.text->size(), kMaxReadBytes);

    for (const std::string& path : {beyond, std::string("/dev/zero")}) {
        const FileRead refused = files.readFile(path);
        EXPECT_FALSE(refused.text) << path;
        EXPECT_EQ(refused.error.number, EFBIG) << path;
        EXPECT_EQ(refused.error.description, "File too large: more than 16 MiB") << path;
    }
}

} // namespace
} // namespace tessivar
