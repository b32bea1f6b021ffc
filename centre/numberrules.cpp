/*
 * Reads the number in a field's text in one pass over its characters and applies the clamps of the
 * two number fields on top of that reading, so each rule counts a text the same way: both leave
 * rules turn empty text into "0" before reading it, and the storing rule truncates before it
 * clamps.
 */
#include "numberrules.h"

#include <cmath>

namespace qav {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

double numericValue(const QString &text)
{
    double value = 0;
    double sign = 1;
    double scale = 0; // 0 before the point, then the weight of the next digit
    bool started = false;
    for (const QChar c : text) {
        if (isBlank(c))
            continue;
        // A sign counts only before any digit, sign or point; a later sign ends the reading, so
        // "3-4" is 3 and "--5" is 0.
        if (!started && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            sign = c == QLatin1Char('-') ? -1 : 1;
            started = true;
        } else if (isDigit(c)) {
            started = true;
            const int digit = c.unicode() - '0';
            // Example "1.25": the 1 builds the whole part, the point sets scale to 0.1, the 2 adds
            // 0.2 with scale becoming 0.01, and the 5 adds 0.05.
            if (scale == 0) {
                value = value * 10 + digit;
            } else {
                value += digit * scale;
                scale /= 10;
            }
        } else if (c == QLatin1Char('.') && scale == 0) {
            started = true;
            scale = 0.1;
        } else {
            break;
        }
    }
    return sign * value;
}

QString previewDaysOnLeave(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("0");
    const double value = numericValue(text);
    if (value > 28)
        return QStringLiteral("28");
    if (value < -28)
        return QStringLiteral("-28");
    // A text within range keeps its own form, so "abc" stays "abc" although it counts as 0.
    return text;
}

QString collectionCountOnLeave(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("0");
    const double value = numericValue(text);
    if (value > 25)
        return QStringLiteral("25");
    if (value < 0)
        return QStringLiteral("0");
    return text;
}

int previewDaysToStore(const QString &text)
{
    // Truncation comes before the clamp: "-3.7" stores -3, "28.9" stores 28, and the clamp keeps a
    // huge text from reaching the int conversion.
    const double value = std::trunc(numericValue(text));
    if (value > 28)
        return 28;
    if (value < -28)
        return -28;
    return int(value);
}

} // namespace qav
