#include "logging/LoggingChoice.h"

#include "logging/clsLogFile.h"
#include "logging/clsLogging.h"

namespace tessivar {

namespace {

struct CategoryAccess {
    bool (clsLogging::*flag)() const;
    void (clsLogging::*setFlag)(bool);
    const std::string& (clsLogging::*text)() const;
    void (clsLogging::*setText)(const std::string&);
};

constexpr CategoryAccess kCategories[4] = {
    {&clsLogging::logInputs, &clsLogging::logInputs, &clsLogging::inputsText,
     &clsLogging::setInputsToLog},
    {&clsLogging::logOutputs, &clsLogging::logOutputs, &clsLogging::outputsText,
     &clsLogging::setOutputsToLog},
    {&clsLogging::logMatrices, &clsLogging::logMatrices, &clsLogging::matricesText,
     &clsLogging::setMatricesToLog},
    {&clsLogging::logPower, &clsLogging::logPower, &clsLogging::powerText,
     &clsLogging::setPowerToLog},
};

} // namespace

LoggingChoice captureLogging(const clsLogFile& logFile, const clsLogging& logging) {
    LoggingChoice c;
    c.simpleLog = logging.simpleLog();
    c.detailLog = logging.detailLog();
    c.timeStamp = logFile.TimeStamp();
    c.dateStamp = logFile.DateStamp();
    c.simpleName = logFile.simpleNameInUse();
    c.detailName = logFile.detailNameInUse();
    for (std::size_t i = 0; i < 4; ++i) {
        c.flags[i] = (logging.*kCategories[i].flag)();
        c.texts[i] = (logging.*kCategories[i].text)();
    }
    return c;
}

void applyLogging(const LoggingChoice& c, clsLogFile& logFile, clsLogging& logging) {
    logging.simpleLog(c.simpleLog);
    logging.detailLog(c.detailLog);
    logFile.SimpleLogEnable(c.simpleLog);
    logFile.DetailLogEnable(c.detailLog);
    logFile.TimeStamp(c.timeStamp);
    logFile.DateStamp(c.dateStamp);
    if (!c.simpleName.empty() && c.simpleName != logFile.simpleNameInUse())
        logFile.setSimpleFileName(c.simpleName);
    if (!c.detailName.empty() && c.detailName != logFile.detailNameInUse())
        logFile.setDetailFileName(c.detailName);
    for (std::size_t i = 0; i < 4; ++i) {
        const CategoryAccess& a = kCategories[i];
        if ((logging.*a.flag)() != c.flags[i])
            (logging.*a.setFlag)(c.flags[i]);
        if ((logging.*a.text)() != c.texts[i])
            (logging.*a.setText)(c.texts[i]);
    }
}

} // namespace tessivar
