// Log lines carry the time of day in the user's regional format, without its time zone.
#include "ui/shell/QtTimeFormatter.h"

#include <QLocale>
#include <QTime>

#include <gtest/gtest.h>

namespace tessivar {
namespace {

TEST(TimeOfDayFormat, ZoneGoesWithItsBracketsAndSpace) {
    const std::pair<const char*, const char*> cases[] = {
        {"h:mm:ss AP t", "h:mm:ss AP"},
        {"H:mm:ss (t)", "H:mm:ss"},
        {"H:mm:ss ( tttt )", "H:mm:ss"},
        {"HH:mm:ss [t]", "HH:mm:ss"},
        {"t HH:mm:ss", "HH:mm:ss"},
        {"tttt HH:mm:ss", "HH:mm:ss"},
        {"HH:mm:ss t 'Uhr'", "HH:mm:ss 'Uhr'"},
        {"HH:mm:ss 'at' t", "HH:mm:ss 'at'"},
        {"h:mm:ss", "h:mm:ss"},
        {"(h:mm:ss) t", "(h:mm:ss)"},
    };
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(ui::timeFormatWithoutZone(QString::fromLatin1(format)).toStdString(), expected)
            << format;
}

// Every locale Qt knows: the time of day keeps hours, minutes and seconds and shows no
// empty brackets where the zone was (Spanish and Catalan put it in brackets).
TEST(TimeOfDayFormat, NoLocaleLeavesEmptyBrackets) {
    const QTime at(14, 5, 9);
    int checked = 0;
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                          QLocale::AnyTerritory)) {
        const QString format = ui::timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat));
        const QString text = locale.toString(at, format);
        SCOPED_TRACE(locale.name().toStdString() + " " + format.toStdString());
        EXPECT_FALSE(text.contains(QStringLiteral("()")) || text.contains(QStringLiteral("[]")) ||
                     text.contains(QStringLiteral("( )")));
        EXPECT_EQ(text, text.trimmed());
        EXPECT_TRUE(format.contains(u's')) << "seconds kept";
        ++checked;
    }
    EXPECT_GT(checked, 100);
    EXPECT_EQ(
        ui::timeFormatWithoutZone(QLocale(QStringLiteral("es_ES")).timeFormat(QLocale::LongFormat))
            .toStdString(),
        "H:mm:ss");
}

} // namespace
} // namespace tessivar
