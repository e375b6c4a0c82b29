#pragma once
// What the "File Logging" window has chosen, as a value: the window edits a log file writer
// and a selection of its own, and the poll cycle's pair, on the frame's thread, takes this
// copy of them after each change.

#include <array>
#include <string>

namespace tessivar {

class clsLogFile;
class clsLogging;

struct LoggingChoice {
    bool simpleLog = false;
    bool detailLog = false;
    bool timeStamp = true;
    bool dateStamp = true;
    std::string simpleName;
    std::string detailName;
    // Inputs, outputs, matrices, power: the category check box and the selection text.
    std::array<bool, 4> flags{};
    std::array<std::string, 4> texts{};
    bool operator==(const LoggingChoice&) const = default;
};

// What the logging window writes into a file as it is switched on or off.
enum class LogFileMark { SimpleHeader, SimpleFooter, DetailHeader, DetailFooter };
void writeMark(clsLogFile& logFile, LogFileMark mark);

LoggingChoice captureLogging(const clsLogFile& logFile, const clsLogging& logging);
// Sets only what differs, so the settings store is not written again with what it holds.
void applyLogging(const LoggingChoice& choice, clsLogFile& logFile, clsLogging& logging);

} // namespace tessivar
