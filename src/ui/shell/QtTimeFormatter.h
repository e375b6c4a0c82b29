#pragma once

#include "common/TimeFormatter.h"

#include <QString>

namespace tessivar::ui {

// A locale's time format without its time-zone field: the zone letters go together with the
// brackets around them and the space before them ("H:mm:ss (t)" gives "H:mm:ss"). Quoted
// text is kept as it is.
QString timeFormatWithoutZone(const QString& format);

// Dates and times by the user's regional settings (QLocale::system()).
class QtTimeFormatter : public ITimeFormatter {
public:
    std::string monthDayYear(const LocalDateTime& at) override;
    std::string shortDate(const LocalDateTime& at) override;
    std::string timeOfDay(const LocalDateTime& at) override;
};

} // namespace tessivar::ui
