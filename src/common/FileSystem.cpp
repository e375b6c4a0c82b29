#include "common/FileSystem.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace tessivar {

StdFileSystem::StdFileSystem(std::string programDirectory, SyncCall sync)
    : programDirectory_(std::move(programDirectory)), sync_(std::move(sync)) {
    if (!sync_)
        sync_ = [](int descriptor) { return ::fsync(descriptor); };
}

bool StdFileSystem::appendText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out)
        return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return !out.fail();
}

bool StdFileSystem::writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return !out.fail();
}

std::optional<std::string> StdFileSystem::readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return text;
}

namespace {

FileError errorOf(int number) {
    if (number == 0)
        number = EIO; // a failure the library did not explain
    return {number, std::generic_category().message(number)};
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

FileError tooLarge() {
    return {EFBIG,
            "File too large: more than " + std::to_string(kMaxReadBytes / (1024 * 1024)) + " MiB"};
}

} // namespace

FileRead StdFileSystem::readFile(const std::string& path) {
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(path.c_str(), "rb"));
    if (!in)
        return {std::nullopt, errorOf(errno)};
    // A file's size says at once; a device or a pipe tells only by what it gives.
    struct stat about {};
    if (::fstat(::fileno(in.get()), &about) == 0 && S_ISREG(about.st_mode) &&
        static_cast<std::uintmax_t>(about.st_size) > kMaxReadBytes)
        return {std::nullopt, tooLarge()};
    std::string text;
    char buffer[8192];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, in.get());
        text.append(buffer, got);
        if (text.size() > kMaxReadBytes)
            return {std::nullopt, tooLarge()};
        if (got < sizeof buffer)
            break;
    }
    // A folder opens but does not read.
    if (std::ferror(in.get()))
        return {std::nullopt, errorOf(errno)};
    return {std::move(text), {}};
}

std::optional<FileError> StdFileSystem::replaceFile(const std::string& path,
                                                    const std::string& text) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    if (!target.has_filename())
        return errorOf(EISDIR);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path temporary = folder / ("." + target.filename().string() + "." +
                                             std::to_string(random() % 1000000) + ".tmp");
        errno = 0;
        // "x": never open a file someone else made meanwhile.
        std::FILE* out = std::fopen(temporary.c_str(), "wbx");
        if (!out) {
            if (errno == EEXIST)
                continue;
            return errorOf(errno);
        }
        // errno means something only after a call that failed.
        errno = 0;
        // The bytes reach the disk before the file takes the target's name: a rename the
        // disk holds over a file it does not yet hold would leave an empty file after a
        // power cut.
        bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                       std::fflush(out) == 0 && sync_(::fileno(out)) == 0;
        int failure = written ? 0 : errno;
        errno = 0;
        if (std::fclose(out) != 0 && written) {
            written = false;
            failure = errno;
        }
        std::error_code ignored;
        if (!written) {
            fs::remove(temporary, ignored);
            return errorOf(failure);
        }
        std::error_code renamed;
        fs::rename(temporary, target, renamed);
        if (renamed) {
            fs::remove(temporary, ignored);
            return FileError{renamed.value(), renamed.message()};
        }
        return syncFolder(folder.string());
    }
    return errorOf(EEXIST);
}

std::optional<FileError> StdFileSystem::syncFolder(const std::string& folder) {
    // The new name is an entry of the folder, on the disk only once the folder is synced.
    errno = 0;
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        // A folder one may write to but not list cannot be opened to be synced; the file has
        // its name, which is all this process can see to.
        if (errno == EACCES)
            return std::nullopt;
        return errorOf(errno);
    }
    errno = 0;
    const int synced = sync_(descriptor);
    const int failure = errno;
    ::close(descriptor);
    // Some file systems cannot sync a folder and keep its names by other means.
    if (synced != 0 && failure != EINVAL)
        return errorOf(failure);
    return std::nullopt;
}

bool StdFileSystem::remove(const std::string& path) {
    std::error_code error;
    return std::filesystem::remove(path, error) && !error;
}

bool StdFileSystem::exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(current));
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current += c;
        }
    }
    if (!current.empty())
        lines.push_back(std::move(current));
    return lines;
}

} // namespace tessivar
