#include "vcardimport.h"

#include "core/cp1252.h"
#include "core/dates.h"
#include "core/entrydate.h"
#include "core/errors.h"
#include "core/regularfile.h"

#include "latintext.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <optional>

namespace qav::vcard {

namespace {

enum class Kind { Birthday, Anniversary, Other };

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
    qsizetype position() const { return m_pos; }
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

// The end of the property's name (with its group): the first ";" or ":"; -1 when the
// line has none within a name's length.
qsizetype nameEnd(QByteArrayView line)
{
    // A name is short; a long line without a separator (a piece of a photo) has none.
    constexpr qsizetype kLongestName = 256;
    qsizetype end = 0;
    while (end < line.size() && line[end] != ';' && line[end] != ':')
        ++end;
    return end > kLongestName ? -1 : end;
}

// The property's name in upper case, without its group ("item1.BDAY" -> "BDAY").
QByteArray propertyName(QByteArrayView line)
{
    const qsizetype end = nameEnd(line);
    if (end < 0)
        return {};
    QByteArrayView name = line.first(end);
    const qsizetype dot = name.lastIndexOf('.');
    if (dot >= 0)
        name = name.sliced(dot + 1);
    return name.trimmed().toByteArray().toUpper();
}

// The property's group in upper case ("item1.X-ABDATE" -> "ITEM1"); empty without one.
QByteArray propertyGroup(QByteArrayView line)
{
    const qsizetype end = nameEnd(line);
    if (end < 0)
        return {};
    const qsizetype dot = line.first(end).lastIndexOf('.');
    return dot < 0 ? QByteArray() : line.first(dot).trimmed().toByteArray().toUpper();
}

bool isAnniversaryName(const QByteArray &name)
{
    return name == "ANNIVERSARY" || name == "X-ANNIVERSARY" || name == "X-MS-ANNIVERSARY" ||
           name == "X-EVOLUTION-ANNIVERSARY";
}

bool isWanted(const QByteArray &name)
{
    return name == "BEGIN" || name == "END" || name == "VERSION" || name == "FN" || name == "N" || name == "BDAY" ||
           isAnniversaryName(name) || name == "X-ABDATE" || name == "X-ABLABEL" || name == "X-ANDROID-CUSTOM";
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
    QByteArray group;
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
    p.group = propertyGroup(line);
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

// The value of a string of digits; -1 when it has more digits than any day, month or year
// (a parameter of eleven digits would not fit into an int).
int number(QByteArrayView digits)
{
    constexpr qsizetype kMostDigits = 9;
    if (digits.size() > kMostDigits)
        return -1;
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

// A date: "19700102", "1970-01-02", "--0102", "--01-02", a date and time (the date is
// taken). The year 0000 (some exporters' "no year") is the open year, and so is the year
// Apple marks with the parameter X-APPLE-OMIT-YEAR (1604 when the parameter has no value)
// in `params`. A year, month or day alone, a time alone, or a text is no usable date.
std::optional<EntryDate> parseDateText(QByteArray text, const Property *params)
{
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
    if (year > 0 && params && params->has("X-APPLE-OMIT-YEAR")) {
        const QByteArray omitted = params->param("X-APPLE-OMIT-YEAR");
        if (omitted.isEmpty() ? year == 1604 : (allDigits(omitted) && number(omitted) == year))
            year = -1;
    }
    if (year == 0)
        year = -1;
    // A year below 100 is no year a collection can hold.
    if (year >= 0 && year < 100)
        return std::nullopt;
    const EntryDate date(day, month, year < 0 ? std::nullopt : std::optional<int>(year));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<EntryDate> parseDate(const Property &p)
{
    if (p.param("VALUE").toUpper() == "TEXT")
        return std::nullopt;
    if (p.has("CALSCALE") && p.param("CALSCALE").toUpper() != "GREGORIAN")
        return std::nullopt;
    return parseDateText(p.quotedPrintable() ? decodeQuotedPrintable(p.value) : p.value, &p);
}

// Apple's own labels are written "_$!<Name>!$_".
const QByteArray kAppleAnniversary = "_$!<ANNIVERSARY>!$_";
const QByteArray kAppleOther = "_$!<OTHER>!$_";

// A label as a remark: one line, no double quote; Apple's own "_$!<Name>!$_" as its name.
QString labelText(const QString &label)
{
    QString text = label.trimmed();
    if (text.startsWith(QLatin1String("_$!<")) && text.endsWith(QLatin1String(">!$_")))
        text = text.mid(4, text.size() - 8);
    return cleanName(text);
}

// A date as the card gives it; X-ABDATE's kind and remark follow from the label of its
// group, which may come later in the card.
struct CardDate {
    Kind kind = Kind::Other;
    EntryDate date;
    QString remark;       // of a date of another kind
    QByteArray group;     // of an X-ABDATE: its label decides at the end of the card
    bool labeled = false; // an X-ABDATE
};

} // namespace
} // namespace qav::vcard

// Moved as bytes when a card's list of dates grows (a card may hold hundreds of thousands).
Q_DECLARE_TYPEINFO(qav::vcard::CardDate, Q_RELOCATABLE_TYPE);

namespace qav::vcard {
namespace {

struct Card {
    QString fn, n;
    QList<CardDate> dates;
    QHash<QByteArray, QString> labels; // X-ABLabel by group
    bool version21 = false;
};

// The key that makes the same date of the same kind one entry.
struct DateKey {
    int kind;
    int day, month, year;
    QString remark;
    bool operator==(const DateKey &) const = default;
};
size_t qHash(const DateKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.kind, k.day, k.month, k.year, k.remark);
}

void resolveLabel(CardDate &d, const Card &card)
{
    if (!d.labeled)
        return;
    const QString label = card.labels.value(d.group);
    const QByteArray upper = label.trimmed().toUtf8().toUpper();
    if (upper == kAppleAnniversary) {
        d.kind = Kind::Anniversary;
        return;
    }
    d.kind = Kind::Other;
    d.remark = upper == kAppleOther ? QString() : labelText(label);
}

QString remarkOf(const CardDate &d)
{
    switch (d.kind) {
    case Kind::Birthday: return QString::fromLatin1(kBirthdayRemark);
    case Kind::Anniversary: return QString::fromLatin1(kAnniversaryRemark);
    case Kind::Other: break;
    }
    return d.remark.isEmpty() ? QString::fromLatin1(kOtherRemark) : d.remark;
}

int symbolOf(Kind kind)
{
    switch (kind) {
    case Kind::Birthday: return kBirthdaySymbol;
    case Kind::Anniversary: return kAnniversarySymbol;
    case Kind::Other: break;
    }
    return kOtherSymbol;
}

// A finished card turned into entries a number of dates at a time, so that a card of
// hundreds of thousands of dates does not hold up the window either.
class CardEntries {
public:
    bool active() const { return m_active; }

    void start(Card &&card, Result &result)
    {
        ++result.cards;
        if (card.dates.isEmpty()) {
            ++result.skippedCards;
            return;
        }
        m_card = std::move(card);
        for (CardDate &d : m_card.dates)
            resolveLabel(d, m_card);
        // The birthday first, the other dates in the card's order (the dates are moved only
        // when a birthday stands behind another date).
        const auto birthday = [](const CardDate &d) { return d.kind == Kind::Birthday; };
        if (!std::is_partitioned(m_card.dates.cbegin(), m_card.dates.cend(), birthday))
            std::stable_partition(m_card.dates.begin(), m_card.dates.end(), birthday);
        m_nameChanged = false;
        // A name left without a character the collection can hold is no name.
        m_name = cleanName(LatinText(m_card.fn.isEmpty() ? m_card.n : m_card.fn, &m_nameChanged));
        if (m_name.isEmpty())
            m_name = QStringLiteral("Kontakt ohne Namen");
        m_seen.clear();
        m_seen.reserve(m_card.dates.size());
        m_next = 0;
        m_active = true;
    }

    // Turns up to `count` more dates into entries; returns how many it took.
    qsizetype step(qsizetype count, Result &result)
    {
        qsizetype done = 0;
        for (; m_active && done < count; ++done) {
            if (m_next == m_card.dates.size()) {
                m_active = false;
                m_card = Card();
                m_seen = QSet<DateKey>();
                break;
            }
            add(m_card.dates.at(m_next++), result);
        }
        return done;
    }

private:
    void add(const CardDate &d, Result &result)
    {
        // The same date of the same kind (and label) twice is one entry.
        const DateKey key{int(d.kind), d.date.day(), d.date.month(), d.date.year().value_or(0),
                          d.kind == Kind::Other ? d.remark : QString()};
        if (m_seen.contains(key))
            return;
        m_seen.insert(key);
        bool remarkChanged = false;
        Entry e;
        e.name = m_name;
        e.date = d.date.shownText();
        e.zodiac = zodiacName(d.date.zodiacSign());
        e.symbol = symbolOf(d.kind);
        e.remark = remarkOf(d);
        if (d.kind == Kind::Other) {
            e.remark = cleanName(LatinText(e.remark, &remarkChanged));
            if (e.remark.isEmpty())
                e.remark = QString::fromLatin1(kOtherRemark);
        }
        if (m_nameChanged || remarkChanged)
            ++result.changedNames;
        result.entries.append(std::move(e));
    }

    // The twelve names built once.
    static QString zodiacName(int sign)
    {
        static const QStringList names = [] {
            QStringList list;
            for (int i = 1; i <= 12; ++i)
                list << ZodiacName(i);
            return list;
        }();
        return sign >= 1 && sign <= 12 ? names.at(sign - 1) : QString();
    }

    Card m_card;
    QString m_name;
    bool m_nameChanged = false;
    QSet<DateKey> m_seen;
    qsizetype m_next = 0;
    bool m_active = false;
};

// The date of an Android event: "vnd.android.cursor.item/contact_event;DATE;TYPE;LABEL".
std::optional<CardDate> androidEvent(const Property &p)
{
    QStringList parts = splitComponents(decodeText(p));
    // Some servers (Radicale) store the value with every ";" escaped ("contact_event\;2015-07-07\;1"),
    // as if it were one text: its unescaped form holds the fields.
    if (parts.size() == 1)
        parts = splitComponents(unescape(parts.at(0)));
    if (parts.size() < 2 || parts.at(0).trimmed() != QLatin1String("vnd.android.cursor.item/contact_event"))
        return std::nullopt;
    const std::optional<EntryDate> date = parseDateText(unescape(parts.at(1)).toLatin1(), nullptr);
    if (!date)
        return std::nullopt;
    CardDate d;
    d.date = *date;
    const QString type = parts.size() > 2 ? parts.at(2).trimmed() : QString();
    if (type == QLatin1String("1")) {
        d.kind = Kind::Anniversary;
    } else if (type == QLatin1String("3")) {
        d.kind = Kind::Birthday;
    } else {
        d.kind = Kind::Other;
        if (type == QLatin1String("0") && parts.size() > 3)
            d.remark = labelText(unescape(parts.at(3)));
    }
    return d;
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

struct Reader::State {
    QByteArray bytes;
    LineReader lines{QByteArrayView()};
    Result result;
    Card card;
    CardEntries finishing; // the last card read, while its entries are made
    int depth = 0;         // nested cards (an AGENT of 2.1) belong to the card around them
    bool ended = false;

    void property(const QByteArrayView first);
};

Reader::Reader(const QByteArray &input) : d(std::make_unique<State>())
{
    d->bytes = asUtf8(input);
    d->lines = LineReader(d->bytes);
}

Reader::~Reader() = default;

const Result &Reader::result() const
{
    return d->result;
}

qsizetype Reader::position() const
{
    return d->lines.position();
}

qsizetype Reader::size() const
{
    return d->bytes.size();
}

QList<Entry> Reader::takeEntries()
{
    QList<Entry> out;
    std::swap(out, d->result.entries);
    return out;
}

bool Reader::read(qsizetype count)
{
    if (d->ended)
        return false;
    // The entries of a finished card count as lines: one date, one line.
    qsizetype i = d->finishing.step(count, d->result);
    for (; i < count && !d->lines.atEnd(); ++i) {
        d->property(d->lines.next());
        if (d->finishing.active())
            i += d->finishing.step(count - i, d->result);
    }
    if (!d->lines.atEnd() || d->finishing.active())
        return true;
    // A file cut off inside a card: what was read of it counts.
    if (d->depth > 0) {
        d->depth = 0;
        d->finishing.start(std::move(d->card), d->result);
        return true;
    }
    d->ended = true;
    return false;
}

void Reader::State::property(const QByteArrayView first)
{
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
        return;
    const std::optional<Property> p = splitProperty(line);
    if (!p)
        return;
    const QByteArray value = p->value.trimmed().toUpper();
    if (p->name == "BEGIN") {
        if (value != "VCARD")
            return;
        result.isVCard = true;
        if (depth++ == 0)
            card = Card();
        return;
    }
    if (depth == 0)
        return;
    if (p->name == "END") {
        if (value == "VCARD" && --depth == 0)
            finishing.start(std::move(card), result);
        return;
    }
    if (depth > 1)
        return;
    if (p->name == "VERSION") {
        card.version21 = value == "2.1";
    } else if (p->name == "FN") {
        if (card.fn.isEmpty())
            card.fn = cleanName(unescape(decodeText(*p)));
    } else if (p->name == "N") {
        if (card.n.isEmpty())
            card.n = nameFromParts(decodeText(*p));
    } else if (p->name == "X-ABLABEL") {
        card.labels.insert(p->group, unescape(decodeText(*p)));
    } else if (p->name == "X-ANDROID-CUSTOM") {
        if (std::optional<CardDate> d = androidEvent(*p))
            card.dates.append(std::move(*d));
    } else if (const std::optional<EntryDate> date = parseDate(*p)) {
        CardDate d;
        d.date = *date;
        if (p->name == "BDAY") {
            d.kind = Kind::Birthday;
        } else if (p->name == "X-ABDATE") {
            d.labeled = true;
            d.group = p->group;
        } else {
            d.kind = Kind::Anniversary;
        }
        card.dates.append(std::move(d));
    }
}

Result parse(const QByteArray &bytes)
{
    Reader reader(bytes);
    while (reader.read(std::numeric_limits<qsizetype>::max())) {
    }
    return reader.result();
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
