/*
 * Decides, key by key, what the entry editor's five fields accept, and reworks each field's text
 * when the focus leaves it. fieldKey sends name and remark to a free-text rule and day, month and
 * year to digit rules. Each rule returns a KeyResult saying whether the key is accepted, refused
 * with an optional hint, replaced by a stepped value, or turned into a focus move. The leave
 * functions and DateFromFields then make two- and four-digit parts and a date of the texts, with
 * "----" standing for an open year. The last helpers find or strip characters Windows-1252 cannot
 * hold.
 */
#include "collection/fieldrules.h"

#include "core/cp1252.h"
#include "core/dates.h"
#include "exchange/latintext.h"

#include <QLatin1String>

namespace qav {

namespace {

// The open-year marker: yearKey produces it for "-", leaveYear keeps it unchanged and
// DateFromFields reads it as the year 3333.
const QString kOpenYear = QStringLiteral("----");

// The key types one character the user can see (not a control character or a shortcut).
bool isTyping(const EditorKey &key)
{
    // Exactly one printable character; an emoji arrives as two surrogate halves and so fails the
    // size test.
    return key.text.size() == 1 && key.text.at(0).isPrint();
}

bool isDigit(const EditorKey &key)
{
    return isTyping(key) && key.text.at(0) >= u'0' && key.text.at(0) <= u'9';
}

bool isEnter(const EditorKey &key)
{
    return key.key == Qt::Key_Return || key.key == Qt::Key_Enter;
}

// Typing `typed` into the field as a line edit does: it replaces the selection or goes in
// at the insertion point.
FieldText typeInto(const FieldText &before, const QString &typed)
{
    FieldText after;
    if (before.selectionLength > 0) {
        after.text = before.text;
        after.text.replace(before.selectionStart, before.selectionLength, typed);
        // The cursor lands just behind the typed text, e.g. "1234" with 0..2 selected and "5"
        // typed gives "534" with the cursor at 1.
        after.cursor = before.selectionStart + int(typed.size());
    } else {
        // A cursor outside the text is clamped, so insert never gets a position past the end.
        const int at = qBound(0, before.cursor, int(before.text.size()));
        after.text = before.text;
        after.text.insert(at, typed);
        after.cursor = at + int(typed.size());
    }
    return after;
}

FieldText backspace(const FieldText &before)
{
    FieldText after;
    after.text = before.text;
    if (before.selectionLength > 0) {
        after.text.remove(before.selectionStart, before.selectionLength);
        after.cursor = before.selectionStart;
    } else {
        // Without a selection the character before the clamped cursor goes; at position 0 nothing
        // is removed and the cursor stays at 0.
        const int at = qBound(0, before.cursor, int(before.text.size()));
        if (at > 0)
            after.text.remove(at - 1, 1);
        after.cursor = qMax(0, at - 1);
    }
    return after;
}

KeyResult result(KeyEffect effect, const FieldText &field, EditorFocus moveTo = EditorFocus::Stay)
{
    KeyResult r;
    r.effect = effect;
    r.field = field;
    r.moveTo = moveTo;
    return r;
}

QString digits(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

KeyResult freeTextKey(EditorField field, const FieldText &before, const EditorKey &key)
{
    // Enter is decided by its key code first, so it moves on whatever text it carries: the name
    // leads to the day, the remark to the mode's button.
    if (isEnter(key))
        return result(KeyEffect::MoveOn, before, field == EditorField::Name ? EditorFocus::Day : EditorFocus::Button);
    if (key.key == Qt::Key_Backspace)
        return result(KeyEffect::Accept, backspace(before));
    // A character the collection file cannot hold (an emoji arrives as two halves).
    if (!key.text.isEmpty() && !inCp1252(QStringView(key.text))) {
        KeyResult r = result(KeyEffect::Refuse, before);
        r.hint = unholdableHint(key.text);
        return r;
    }
    // This test comes after the code page check because a two-half character fails isTyping and
    // would otherwise pass to the field unrefused.
    if (!isTyping(key))
        return result(KeyEffect::Pass, before);
    // The double quote is in the code page, so it needs its own refusal, with a hint pointing to
    // the apostrophe.
    if (key.text == QLatin1String("\"")) {
        KeyResult r = result(KeyEffect::Refuse, before);
        r.hint = QStringLiteral("Anführungszeichen (\") sind nicht möglich, nehmen Sie ' (Apostroph).");
        return r;
    }
    return result(KeyEffect::Accept, typeInto(before, key.text));
}

// Day and month: `top` is 31 or 12; `next` the field Enter, "." and "," lead to.
KeyResult dayMonthKey(const FieldText &before, const EditorKey &key, int top, EditorFocus next)
{
    // The arrows step from the field's leading number and wrap: in the day field "31" up gives 32,
    // above 31, so "01"; an empty field reads 0, so up gives "01" and down gives "31". The result
    // is all selected, so the next digit replaces it.
    switch (key.key) {
    case Qt::Key_Up:
    case Qt::Key_Right: {
        const int v = leadingNumber(before.text) + 1;
        return result(KeyEffect::Replace, FieldText::selected(digits(v > top || v < 1 ? 1 : v, 2)));
    }
    case Qt::Key_Down:
    case Qt::Key_Left: {
        const int v = leadingNumber(before.text) - 1;
        return result(KeyEffect::Replace, FieldText::selected(digits(v < 1 || v > top ? top : v, 2)));
    }
    case Qt::Key_Backspace: return result(KeyEffect::Accept, backspace(before));
    default: break;
    }
    // Reached only by keys the switch left alone; "." and "," act as separators that jump to the
    // next date part.
    if (isEnter(key) || key.text == QLatin1String(".") || key.text == QLatin1String(","))
        return result(KeyEffect::MoveOn, before, next);
    if (!isTyping(key))
        return result(KeyEffect::Pass, before);
    if (!isDigit(key))
        return result(KeyEffect::Refuse, before);
    // A fully selected field, as after an arrow step, takes the digit as its whole new text, so
    // the two-digit limit below does not refuse it.
    if (before.allSelected())
        return result(KeyEffect::Accept, FieldText::atEnd(key.text));
    // Otherwise a third digit is refused, even with only part of the text selected.
    if (before.text.size() >= 2)
        return result(KeyEffect::Refuse, before);
    return result(KeyEffect::Accept, typeInto(before, key.text));
}

KeyResult yearKey(const FieldText &before, const EditorKey &key, const QDate &today)
{
    // Empty and "----" both count as open, so the arrows start from today's year; "2024" up gives
    // "2025", and "3300" up wraps to "0000".
    const bool open = before.text.isEmpty() || before.text == kOpenYear;
    const int current = open ? today.year() : leadingNumber(before.text);
    switch (key.key) {
    case Qt::Key_Up:
    case Qt::Key_Right: {
        const int v = current + 1;
        return result(KeyEffect::Replace, FieldText::selected(digits(v > 3300 || v < 0 ? 0 : v, 4)));
    }
    case Qt::Key_Down:
    case Qt::Key_Left: {
        const int v = current - 1;
        return result(KeyEffect::Replace, FieldText::selected(digits(v < 0 || v > 3300 ? 3300 : v, 4)));
    }
    case Qt::Key_Backspace: return result(KeyEffect::Accept, backspace(before));
    default: break;
    }
    // "-" replaces whatever was typed with the open-year marker and moves on to the remark in one
    // step.
    if (key.text == QLatin1String("-"))
        return result(KeyEffect::Replace, FieldText::atEnd(kOpenYear), EditorFocus::Remark);
    if (isEnter(key))
        return result(KeyEffect::MoveOn, before, EditorFocus::Remark);
    if (!isTyping(key))
        return result(KeyEffect::Pass, before);
    if (!isDigit(key))
        return result(KeyEffect::Refuse, before);
    if (before.allSelected())
        return result(KeyEffect::Accept, FieldText::atEnd(key.text));
    if (before.text.size() >= 4)
        return result(KeyEffect::Refuse, before);
    return result(KeyEffect::Accept, typeInto(before, key.text));
}

} // namespace

int leadingNumber(const QString &text)
{
    // Reads leniently: "  12abc" gives 12, "-3" gives -3, and "abc" or "" give 0.
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && text.at(i) == u'-') {
        negative = true;
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        if (value > 1'000'000'000)
            break; // far beyond every field's range; no overflow
    }
    return int(negative ? -value : value);
}

KeyResult fieldKey(EditorField field, const FieldText &before, const EditorKey &key, const QDate &today)
{
    switch (field) {
    case EditorField::Name:
    case EditorField::Remark: return freeTextKey(field, before, key);
    case EditorField::Day: return dayMonthKey(before, key, 31, EditorFocus::Month);
    case EditorField::Month: return dayMonthKey(before, key, 12, EditorFocus::Year);
    case EditorField::Year: return yearKey(before, key, today);
    }
    // Only reached for a value outside the five enumerators.
    return result(KeyEffect::Pass, before);
}

LeaveResult leaveName(const QString &text)
{
    // The text stays unchanged; only an empty name keeps the focus.
    return {text, text.isEmpty()};
}

LeaveResult leaveDay(const QString &text, const QDate &today)
{
    if (text.isEmpty())
        return {digits(today.day(), 2)};
    // Only the first two characters count, so "123" reads 12 and " 5" reads 5; 0 or negative gives
    // "01", while 32 to 99 falls back to today's day.
    const int v = leadingNumber(text.left(2));
    if (v < 1)
        return {QStringLiteral("01")};
    if (v > 31)
        return {digits(today.day(), 2)};
    return {digits(v, 2)};
}

LeaveResult leaveMonth(const QString &text, const QDate &today)
{
    if (text.isEmpty())
        return {digits(today.month(), 2)};
    const int v = leadingNumber(text.left(2));
    // Unlike the day, a month above range is clamped to "12" rather than replaced by today's
    // month.
    if (v > 12)
        return {QStringLiteral("12")};
    if (v < 1)
        return {QStringLiteral("01")};
    return {digits(v, 2)};
}

LeaveResult leaveYear(const QString &text, const QDate &today)
{
    // Checked before trimming, so the marker stays exactly as it is.
    if (text == kOpenYear)
        return {text};
    QString t = text.trimmed();
    if (t.isEmpty())
        return {digits(today.year(), 4)};
    // A text beginning with a sign or other non-digit keeps only its last four characters, e.g.
    // "-1985" gives "1985".
    if (!t.at(0).isDigit())
        t = t.right(4);
    // Short years are widened: "7" becomes "1907", "85" becomes "1985", "985" becomes "0985".
    if (t.size() == 1)
        t.prepend(QStringLiteral("190"));
    else if (t.size() == 2)
        t.prepend(QStringLiteral("19"));
    else if (t.size() == 3)
        t.prepend(QLatin1Char('0'));
    bool ok = false;
    const int v = t.toInt(&ok);
    // A text that is still no number is handed back as it stands, with the focus kept.
    if (!ok)
        return {t, true}; // no year at all
    if (v < 0)
        return {digits(today.year(), 4)};
    if (v > 3300)
        return {QStringLiteral("3300")};
    const QString year = digits(v, 4);
    // The year stands only if parseDayMonthYear accepts 1 January of it; otherwise the focus stays
    // in the field.
    return {year, !parseDayMonthYear(QStringLiteral("01.01.") + year).isValid()};
}

FieldDate DateFromFields(const QString &day, const QString &month, const QString &year)
{
    FieldDate r;
    QDate date;
    const bool open = year == kOpenYear;
    // An open year is checked as 3333, so day and month must form a date in that year; the text
    // then shows "----" again instead of 3333.
    date = parseDayMonthYear(day + u'.' + month + u'.' + (open ? QStringLiteral("3333") : year));
    if (!date.isValid())
        return r;
    r.valid = true;
    r.sign = ZodiacSign(date);
    r.text =
        digits(date.day(), 2) + u'.' + digits(date.month(), 2) + u'.' + (open ? kOpenYear : digits(date.year(), 4));
    return r;
}

namespace {

// The first character of `text` that Windows-1252 does not hold (a code point); 0 for none.
char32_t firstUnholdable(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        // A high half followed by a low half is joined into one code point, so the hint shows the
        // whole character; a lone half is tested as it stands.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text.at(i + 1).unicode());
        if (!inCp1252(c))
            return c;
    }
    return 0;
}

} // namespace

QString unholdableHint(const QString &text)
{
    const char32_t c = firstUnholdable(text);
    if (c == 0)
        return {};
    const QString shown = QString::fromUcs4(&c, 1);
    const QString latin = LatinForm(c);
    // When LatinForm gives nothing but blanks, the hint only names the character; otherwise it
    // suggests the Latin form instead.
    if (latin.trimmed().isEmpty())
        return QStringLiteral("Das Zeichen (%1) ist in einer Sammlung nicht möglich.").arg(shown);
    return QStringLiteral("Das Zeichen (%1) ist nicht möglich, nehmen Sie %2.").arg(shown, latin);
}

QString withoutUnholdable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i; // no pair of halves is a character of the code page
            continue;
        }
        // Single UTF-16 units, a lone surrogate half included, are kept only when inCp1252 accepts
        // them.
        if (inCp1252(char32_t(c.unicode())))
            out += c;
    }
    return out;
}

} // namespace qav
