#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {

// The most readFile takes in. The files the console reads whole are a scratchpad or a names
// list of a few kilobytes; a wrong choice in the open dialog (a video, a device that never
// ends) is refused instead of taking the machine's memory.
inline constexpr std::size_t kMaxReadBytes = 16 * 1024 * 1024;

// Why a file operation failed: the system's error number and its description ("No such
// file or directory").
struct FileError {
    int number = 0;
    std::string description;
};

// A whole file, or why it could not be read.
struct FileRead {
    std::optional<std::string> text;
    FileError error;
};

// Files as core uses them: every log line is written by opening, appending and closing, so
// nothing is held open across a run.
class IFileSystem {
public:
    virtual ~IFileSystem() = default;
    // Appends the bytes as they are; creates the file when missing. False on any failure.
    virtual bool appendText(const std::string& path, const std::string& text) = 0;
    // Replaces the file's whole content. False on any failure.
    virtual bool writeText(const std::string& path, const std::string& text) = 0;
    // The whole file, or nothing when it cannot be read.
    virtual std::optional<std::string> readText(const std::string& path) = 0;
    // The whole file, or the reason it could not be read; a file of more than kMaxReadBytes
    // is refused.
    virtual FileRead readFile(const std::string& path) = 0;
    // Replaces the file's whole content or leaves it as it was: the text goes to a new file
    // in the same folder first, which then takes the target's name. Nothing when it worked,
    // else the reason; no partial file is left behind either way. The new content is on the
    // disk before it takes the name, and the name is on the disk before this returns, so a
    // power cut right after leaves the earlier file or the new one, never an empty one.
    virtual std::optional<FileError> replaceFile(const std::string& path,
                                                 const std::string& text) = 0;
    virtual bool remove(const std::string& path) = 0;
    virtual bool exists(const std::string& path) = 0;
    // The folder the program runs from; log files live there.
    virtual std::string programDirectory() = 0;
};

// The machine's file system through the standard library.
class StdFileSystem : public IFileSystem {
public:
    // Asks the system to put what was written through a descriptor (a file's bytes, a
    // folder's names) on the disk: 0 when it did, else -1 with errno set, as fsync.
    using SyncCall = std::function<int(int descriptor)>;

    // sync is fsync unless a test watches what is synced and when.
    explicit StdFileSystem(std::string programDirectory, SyncCall sync = {});
    bool appendText(const std::string& path, const std::string& text) override;
    bool writeText(const std::string& path, const std::string& text) override;
    std::optional<std::string> readText(const std::string& path) override;
    FileRead readFile(const std::string& path) override;
    std::optional<FileError> replaceFile(const std::string& path, const std::string& text) override;
    bool remove(const std::string& path) override;
    bool exists(const std::string& path) override;
    std::string programDirectory() override { return programDirectory_; }

private:
    std::optional<FileError> syncFolder(const std::string& folder);

    std::string programDirectory_;
    SyncCall sync_;
};

// Splits a text into lines at CR LF, LF or CR; a final line end adds no empty line.
std::vector<std::string> splitLines(const std::string& text);

} // namespace tessivar
