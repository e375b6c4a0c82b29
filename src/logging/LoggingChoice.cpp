/*
 * Copies the logging window's settings out of a log file writer and a logging selection into a
 * LoggingChoice value, writes such a value back, and turns a header or footer mark into the
 * matching writer call. captureLogging and applyLogging walk the four card categories by index
 * 0..3 through the local switch helpers, so the value's arrays and the selection's accessors keep
 * the same order. applyLogging calls a name, category flag or text setter only when the held value
 * differs; the writer's name setters write the settings store on every call.
 */
#include "logging/LoggingChoice.h"

#include "logging/clsLogFile.h"
#include "logging/clsLogging.h"

namespace tessivar {

namespace {

// The four card categories in the window's order: inputs, outputs, matrices, power supplies.
// A switch rather than a table of member pointers: GCC's bounds sanitizer misreads calls
// through such a table as indexing far outside it.
bool categoryFlag(const clsLogging& l, std::size_t i) {
    // Any index above 2 falls to the default and reaches the power accessors, so callers keep to
    // 0..3.
    switch (i) {
    case 0:
        return l.logInputs();
    case 1:
        return l.logOutputs();
    case 2:
        return l.logMatrices();
    default:
        return l.logPower();
    }
}

void setCategoryFlag(clsLogging& l, std::size_t i, bool on) {
    switch (i) {
    case 0:
        return l.logInputs(on);
    case 1:
        return l.logOutputs(on);
    case 2:
        return l.logMatrices(on);
    default:
        return l.logPower(on);
    }
}

const std::string& categoryText(const clsLogging& l, std::size_t i) {
    switch (i) {
    case 0:
        return l.inputsText();
    case 1:
        return l.outputsText();
    case 2:
        return l.matricesText();
    default:
        return l.powerText();
    }
}

void setCategoryText(clsLogging& l, std::size_t i, const std::string& text) {
    switch (i) {
    case 0:
        return l.setInputsToLog(text);
    case 1:
        return l.setOutputsToLog(text);
    case 2:
        return l.setMatricesToLog(text);
    default:
        return l.setPowerToLog(text);
    }
}

} // namespace

// Names come from the names in use, not from the settings store, so a name stays empty until the
// writer has accepted one.
LoggingChoice captureLogging(const clsLogFile& logFile, const clsLogging& logging) {
    LoggingChoice c;
    c.simpleLog = logging.simpleLog();
    c.detailLog = logging.detailLog();
    c.timeStamp = logFile.TimeStamp();
    c.dateStamp = logFile.DateStamp();
    c.simpleName = logFile.simpleNameInUse();
    c.detailName = logFile.detailNameInUse();
    for (std::size_t i = 0; i < 4; ++i) {
        c.flags[i] = categoryFlag(logging, i);
        c.texts[i] = categoryText(logging, i);
    }
    return c;
}

void applyLogging(const LoggingChoice& c, clsLogFile& logFile, clsLogging& logging) {
    logging.simpleLog(c.simpleLog);
    logging.detailLog(c.detailLog);
    // The writer's enable and stamp setters only store a flag, so these are written every time.
    logFile.SimpleLogEnable(c.simpleLog);
    logFile.DetailLogEnable(c.detailLog);
    logFile.TimeStamp(c.timeStamp);
    logFile.DateStamp(c.dateStamp);
    // An empty name is skipped, so the name in use stays: a choice with simpleName "" leaves
    // "run.log" in use. An equal name is skipped as well, which avoids another settings write.
    if (!c.simpleName.empty() && c.simpleName != logFile.simpleNameInUse())
        logFile.setSimpleFileName(c.simpleName);
    if (!c.detailName.empty() && c.detailName != logFile.detailNameInUse())
        logFile.setDetailFileName(c.detailName);
    for (std::size_t i = 0; i < 4; ++i) {
        if (categoryFlag(logging, i) != c.flags[i])
            setCategoryFlag(logging, i, c.flags[i]);
        if (categoryText(logging, i) != c.texts[i])
            setCategoryText(logging, i, c.texts[i]);
    }
}

// Each mark maps to one writer call; a value outside the four enumerators writes nothing.
void writeMark(clsLogFile& logFile, LogFileMark mark) {
    switch (mark) {
    case LogFileMark::SimpleHeader:
        logFile.addSimpleHeader();
        break;
    case LogFileMark::SimpleFooter:
        logFile.addSimpleFooter();
        break;
    case LogFileMark::DetailHeader:
        logFile.addDetailHeader();
        break;
    case LogFileMark::DetailFooter:
        logFile.addDetailFooter();
        break;
    }
}

} // namespace tessivar
