/*
 * Formats LocalDateTime values by the system locale: its fields become a QDate or QTime that
 * QLocale::toString formats. timeOfDay first removes the zone field from the locale's long time
 * format with timeFormatWithoutZone.
 */
#include "ui/shell/QtTimeFormatter.h"

#include <QDate>
#include <QLocale>
#include <QTime>

namespace tessivar::ui {

namespace {

QDate dateOf(const LocalDateTime& at) {
    return QDate(at.year, at.month, at.day);
}
QTime timeOf(const LocalDateTime& at) {
    return QTime(at.hour, at.minute, at.second);
}

} // namespace

std::string QtTimeFormatter::monthDayYear(const LocalDateTime& at) {
    return QLocale::system().toString(dateOf(at), QStringLiteral("MMM d yyyy")).toStdString();
}

std::string QtTimeFormatter::shortDate(const LocalDateTime& at) {
    return QLocale::system().toString(dateOf(at), QLocale::ShortFormat).toStdString();
}

QString timeFormatWithoutZone(const QString& format) {
    auto isOpening = [](QChar c) { return c == u'(' || c == u'['; };
    auto isClosing = [](QChar c) { return c == u')' || c == u']'; };
    QString out;
    bool quoted = false;
    // Copies the format one character at a time, except for unquoted runs of 't', which are
    // dropped together with their spacing.
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        // The quote flips before the character is copied, so the quote marks are kept, and any 't'
        // between them is copied as text.
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't') {
            out += c;
            ++i;
            continue;
        }
        // end passes the whole run ("t" or "tttt"); after also passes the whitespace that follows
        // it.
        qsizetype end = i;
        while (end < format.size() && format[end] == u't')
            ++end;
        qsizetype after = end;
        while (after < format.size() && format[after].isSpace())
            ++after;
        // cut walks back over the spaces already copied in front of the zone.
        qsizetype cut = out.size();
        while (cut > 0 && out[cut - 1].isSpace())
            --cut;
        // For "H:mm:ss (t)", out is "H:mm:ss (". cut lands on '(' and after on ')', so both
        // brackets and the space before them go, leaving "H:mm:ss".
        if (cut > 0 && isOpening(out[cut - 1]) && after < format.size() &&
            isClosing(format[after])) {
            --cut; // the bracket pair goes with the zone
            ++after;
            while (cut > 0 && out[cut - 1].isSpace())
                --cut;
        } else if (cut > 0) {
            // For "h:mm:ss t AP", the space before 't' is cut and the one after it kept, giving
            // "h:mm:ss AP". A leading zone (cut 0) also drops the spaces after it.
            after = end; // what follows keeps its own spacing
        }
        out.truncate(cut);
        i = after;
    }
    return out.trimmed();
}

// The locale's long time format carries seconds but also a time zone, which a log line
// does not want.
std::string QtTimeFormatter::timeOfDay(const LocalDateTime& at) {
    const QString format = timeFormatWithoutZone(QLocale::system().timeFormat(QLocale::LongFormat));
    return QLocale::system().toString(timeOf(at), format).toStdString();
}

} // namespace tessivar::ui
