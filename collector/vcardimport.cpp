#include "vcardimport.h"

#include "core/cp1252.h"
#include "core/dates.h"
#include "core/entrydate.h"
#include "core/errors.h"
#include "core/regularfile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

namespace qav::vcard {

namespace {

enum class Kind { Birthday, Anniversary };

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The physical lines of the file; a line ends at CR LF, LF or a lone CR.
class LineReader {
public:
    explicit LineReader(QByteArrayView data) : m_data(data) {}
    bool atEnd() const { return m_pos >= m_data.size(); }
    // The next line begins with a blank: it continues the line before (folding).
    bool nextIsFolded() const { return !atEnd() && isBlank(m_data[m_pos]); }
    QByteArrayView next()
    {
        qsizetype end = m_pos;
        while (end < m_data.size() && m_data[end] != '\r' && m_data[end] != '\n')
            ++end;
        const QByteArrayView line = m_data.sliced(m_pos, end - m_pos);
        m_pos = end;
        if (m_pos < m_data.size() && m_data[m_pos] == '\r')
            ++m_pos;
        if (m_pos < m_data.size() && m_data[m_pos] == '\n' && (m_pos == end || m_data[m_pos - 1] == '\r'))
            ++m_pos;
        return line;
    }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

// Position of the first `c` outside double quotes, or -1.
qsizetype indexOutsideQuotes(QByteArrayView text, char c, qsizetype from = 0)
{
    bool quoted = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == c && !quoted)
            return i;
    }
    return -1;
}

// The property's name in upper case, without its group ("item1.BDAY" -> "BDAY").
QByteArray propertyName(QByteArrayView line)
{
    // A name is short; a long line without a separator (a piece of a photo) has none.
    constexpr qsizetype kLongestName = 256;
    qsizetype end = 0;
    while (end < line.size() && line[end] != ';' && line[end] != ':')
        ++end;
    if (end > kLongestName)
        return {};
    QByteArrayView name = line.first(end);
    const qsizetype dot = name.lastIndexOf('.');
    if (dot >= 0)
        name = name.sliced(dot + 1);
    return name.trimmed().toByteArray().toUpper();
}

bool isWanted(const QByteArray &name)
{
    return name == "BEGIN" || name == "END" || name == "VERSION" || name == "FN" || name == "N" || name == "BDAY" ||
           name == "ANNIVERSARY" || name == "X-ANNIVERSARY";
}

// A value of version 2.1 in quoted-printable: a "=" at the end of its line joins the next.
bool isQuotedPrintable(QByteArrayView firstLine)
{
    constexpr qsizetype kLongestHead = 4096;
    const qsizetype colon = indexOutsideQuotes(firstLine, ':');
    if (colon < 0 || colon > kLongestHead)
        return false;
    return firstLine.first(colon).toByteArray().toUpper().contains("QUOTED-PRINTABLE");
}

struct Property {
    QByteArray name;
    QList<std::pair<QByteArray, QByteArray>> params; // key in upper case ("" for a bare 2.1 value), value
    QByteArray value;

    bool has(const char *key) const
    {
        for (const auto &p : params)
            if (p.first == key)
                return true;
        return false;
    }
    QByteArray param(const char *key) const
    {
        for (const auto &p : params)
            if (p.first == key)
                return p.second;
        return {};
    }
    bool quotedPrintable() const
    {
        for (const auto &p : params)
            if ((p.first == "ENCODING" || p.first.isEmpty()) && p.second.toUpper() == "QUOTED-PRINTABLE")
                return true;
        return false;
    }
};

std::optional<Property> splitProperty(const QByteArray &line)
{
    const qsizetype colon = indexOutsideQuotes(line, ':');
    if (colon < 0)
        return std::nullopt;
    Property p;
    p.name = propertyName(line);
    p.value = line.sliced(colon + 1);
    const QByteArrayView head = QByteArrayView(line).first(colon);
    qsizetype at = indexOutsideQuotes(head, ';');
    while (at >= 0) {
        const qsizetype next = indexOutsideQuotes(head, ';', at + 1);
        const QByteArrayView param = head.sliced(at + 1, (next < 0 ? head.size() : next) - at - 1);
        const qsizetype eq = param.indexOf('=');
        QByteArray key = eq < 0 ? QByteArray() : param.first(eq).trimmed().toByteArray().toUpper();
        QByteArray value = (eq < 0 ? param : param.sliced(eq + 1)).trimmed().toByteArray();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.sliced(1, value.size() - 2);
        p.params.append({std::move(key), std::move(value)});
        at = next;
    }
    return p;
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// "=XX" to its byte; anything else stays as it is.
QByteArray decodeQuotedPrintable(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The text of a value: UTF-8 unless the property names a Western European code page. Bytes
// that are no UTF-8 (an old phone that did not say) are read as Windows-1252, which holds
// ISO-8859-1's letters.
QString decodeText(const Property &p)
{
    const QByteArray bytes = p.quotedPrintable() ? decodeQuotedPrintable(p.value) : p.value;
    const QByteArray charset = p.param("CHARSET").toUpper();
    if (charset == "ISO-8859-1" || charset == "ISO8859-1" || charset == "LATIN1" || charset == "WINDOWS-1252" ||
        charset == "CP1252" || charset == "ISO-8859-15")
        return fromCp1252(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return fromCp1252(bytes);
    return text;
}

// The components of a structured value, split at ";" that is not escaped.
QStringList splitComponents(const QString &text)
{
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            current += text[i];
            current += text[++i];
        } else if (text[i] == QLatin1Char(';')) {
            out << current;
            current.clear();
        } else {
            current += text[i];
        }
    }
    out << current;
    return out;
}

// "\n", "\N", "\,", "\;", "\\" to their characters.
QString unescape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar c = text[++i];
        out += (c == QLatin1Char('n') || c == QLatin1Char('N')) ? QChar(QLatin1Char('\n')) : c;
    }
    return out;
}

// A name as a collection can hold it: on one line, no double quote (it would end the field).
QString cleanName(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c == QLatin1Char('"'))
            c = QLatin1Char('\'');
        else if (c.isSpace() || c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return out.simplified();
}

// "Family;Given;Additional;Prefix;Suffix" as it is spoken: "Dr. Anna Maria Schmidt".
QString nameFromParts(const QString &value)
{
    const QStringList parts = splitComponents(value);
    QStringList words;
    for (int i : {3, 1, 2, 0, 4}) {
        if (i >= parts.size())
            continue;
        // Each component may itself be a list ("Anna,Maria").
        const QString part = unescape(parts.at(i)).replace(QLatin1Char(','), QLatin1Char(' '));
        const QString clean = cleanName(part);
        if (!clean.isEmpty())
            words << clean;
    }
    return words.join(QLatin1Char(' '));
}

int number(QByteArrayView digits)
{
    int n = 0;
    for (char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

bool allDigits(QByteArrayView text)
{
    for (char c : text)
        if (!isDigit(c))
            return false;
    return !text.isEmpty();
}

// A birthday or anniversary: "19700102", "1970-01-02", "--0102", "--01-02", a date and time
// (the date is taken). Apple marks a date without year with the year 1604 and the parameter
// X-APPLE-OMIT-YEAR. A year, month or day alone, a time alone, or a text is no usable date.
std::optional<EntryDate> parseDate(const Property &p)
{
    if (p.param("VALUE").toUpper() == "TEXT")
        return std::nullopt;
    if (p.has("CALSCALE") && p.param("CALSCALE").toUpper() != "GREGORIAN")
        return std::nullopt;
    QByteArray text = p.quotedPrintable() ? decodeQuotedPrintable(p.value) : p.value;
    text.replace(' ', QByteArray()).replace('\t', QByteArray());
    const qsizetype t = text.indexOf('T');
    if (t >= 0)
        text.truncate(t);
    const QByteArrayView s(text);
    int year = -1, month = 0, day = 0;
    if (s.startsWith("--")) {
        const QByteArrayView md = s.sliced(2);
        if (md.size() == 4 && allDigits(md)) {
            month = number(md.first(2));
            day = number(md.sliced(2));
        } else if (md.size() == 5 && md[2] == '-' && allDigits(md.first(2)) && allDigits(md.sliced(3))) {
            month = number(md.first(2));
            day = number(md.sliced(3));
        } else {
            return std::nullopt;
        }
    } else if (s.size() == 8 && allDigits(s)) {
        year = number(s.first(4));
        month = number(s.sliced(4, 2));
        day = number(s.sliced(6));
    } else if (s.size() == 10 && s[4] == '-' && s[7] == '-' && allDigits(s.first(4)) && allDigits(s.sliced(5, 2)) &&
               allDigits(s.sliced(8))) {
        year = number(s.first(4));
        month = number(s.sliced(5, 2));
        day = number(s.sliced(8));
    } else {
        return std::nullopt;
    }
    if (year >= 0 && p.has("X-APPLE-OMIT-YEAR")) {
        const QByteArray omitted = p.param("X-APPLE-OMIT-YEAR");
        if (omitted.isEmpty() ? year == 1604 : (allDigits(omitted) && number(omitted) == year))
            year = -1;
    }
    // A year 0 would read as the open year; no one has a birthday there.
    if (year >= 0 && year < 100)
        return std::nullopt;
    const EntryDate date(day, month, year < 0 ? std::nullopt : std::optional<int>(year));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

struct Card {
    QString fn, n;
    QList<std::pair<Kind, EntryDate>> dates;
    bool version21 = false;
};

void finishCard(const Card &card, Result &result)
{
    ++result.cards;
    if (card.dates.isEmpty()) {
        ++result.skippedCards;
        return;
    }
    QString name = card.fn.isEmpty() ? card.n : card.fn;
    if (name.isEmpty())
        name = QStringLiteral("Kontakt ohne Namen");
    for (const auto &[kind, date] : card.dates) {
        Entry e;
        e.name = name;
        e.date = date.shownText();
        e.zodiac = ZodiacName(date.zodiacSign());
        e.symbol = kind == Kind::Birthday ? kBirthdaySymbol : kAnniversarySymbol;
        e.remark = QString::fromLatin1(kind == Kind::Birthday ? kBirthdayRemark : kAnniversaryRemark);
        result.entries.append(std::move(e));
    }
}

// UTF-16 files (with their byte order mark) as UTF-8; a UTF-8 mark taken off.
QByteArray asUtf8(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bytes.sliced(3);
    const bool le = bytes.startsWith("\xFF\xFE");
    if (le || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        const QString text = decoder.decode(QByteArrayView(bytes).sliced(2));
        return text.toUtf8();
    }
    return bytes;
}

} // namespace

Result parse(const QByteArray &input)
{
    const QByteArray bytes = asUtf8(input);
    Result result;
    LineReader lines(bytes);
    Card card;
    int depth = 0; // nested cards (an AGENT of 2.1) belong to the card around them
    while (!lines.atEnd()) {
        const QByteArrayView first = lines.next();
        const QByteArray name = propertyName(first);
        const bool wanted = isWanted(name);
        const bool qp = isQuotedPrintable(first);
        bool tooLong = first.size() > kMaxPropertyBytes;
        QByteArray line;
        if (wanted && !tooLong)
            line = first.toByteArray();
        QByteArrayView last = first;
        // Unfolding: 3.0 and 4.0 drop the line break and one blank, 2.1 only the line break.
        // A quoted-printable value goes on behind a "=" at the end of its line.
        for (;;) {
            const bool softBreak = qp && last.endsWith('=') && !lines.atEnd();
            if (!softBreak && !lines.nextIsFolded())
                break;
            const QByteArrayView more = lines.next();
            last = more;
            if (!wanted || tooLong)
                continue;
            if (softBreak)
                line.chop(1);
            const QByteArrayView piece = softBreak || card.version21 ? more : more.sliced(1);
            if (line.size() + piece.size() > kMaxPropertyBytes) {
                tooLong = true;
                line.clear();
                continue;
            }
            line += piece;
        }
        if (!wanted || tooLong)
            continue;
        const std::optional<Property> p = splitProperty(line);
        if (!p)
            continue;
        const QByteArray value = p->value.trimmed().toUpper();
        if (p->name == "BEGIN") {
            if (value != "VCARD")
                continue;
            result.isVCard = true;
            if (depth++ == 0)
                card = Card();
            continue;
        }
        if (depth == 0)
            continue;
        if (p->name == "END") {
            if (value == "VCARD" && --depth == 0)
                finishCard(card, result);
            continue;
        }
        if (depth > 1)
            continue;
        if (p->name == "VERSION") {
            card.version21 = value == "2.1";
        } else if (p->name == "FN") {
            if (card.fn.isEmpty())
                card.fn = cleanName(unescape(decodeText(*p)));
        } else if (p->name == "N") {
            if (card.n.isEmpty())
                card.n = nameFromParts(decodeText(*p));
        } else {
            const Kind kind = p->name == "BDAY" ? Kind::Birthday : Kind::Anniversary;
            const std::optional<EntryDate> date = parseDate(*p);
            // The same day given twice (ANNIVERSARY and X-ANNIVERSARY side by side) is one entry.
            if (date && !card.dates.contains(std::pair{kind, *date}))
                card.dates.append({kind, *date});
        }
    }
    // A file cut off inside a card: what was read of it counts.
    if (depth > 0)
        finishCard(card, result);
    return result;
}

int readFile(const QString &path, QByteArray &bytes)
{
    bytes.clear();
    QFile file;
    if (const int code = openRegularFile(file, path))
        return code;
    if (file.size() > kMaxFileBytes)
        return -1;
    // Read in blocks up to the limit, so a file that grows meanwhile is still bounded.
    constexpr qint64 kBlock = 1024 * 1024;
    for (;;) {
        const QByteArray block = file.read(kBlock);
        if (file.error() != QFileDevice::NoError) {
            bytes.clear();
            return fileErrorCode(path, file.error()) ?: err::DeviceIo;
        }
        if (block.isEmpty())
            break;
        if (bytes.size() + block.size() > kMaxFileBytes) {
            bytes.clear();
            return -1;
        }
        bytes += block;
    }
    return 0;
}

} // namespace qav::vcard
