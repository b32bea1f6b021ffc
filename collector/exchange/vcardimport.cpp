#include "exchange/vcardimport.h"

#include "core/cp1252.h"
#include "core/dates.h"
#include "core/entrydate.h"

#include "exchange/latintext.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <unicode/ucnv.h>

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

// The physical lines of a device as UTF-8; a line ends at CR LF, LF or a lone CR. Read in
// blocks, so only the line at hand is held; a line longer than a property that is looked at
// is given as its first kMaxPropertyBytes + 1 bytes, the rest passed over as it is read.
// A UTF-16 file (with its mark, or without, known by the zero bytes of its ASCII letters) is
// turned into UTF-8 block by block; a UTF-8 mark is taken off.
class LineReader {
public:
    explicit LineReader(QIODevice *device) : m_device(device) {}

    bool atEnd()
    {
        skipPendingLineFeed();
        return !ensure(1);
    }
    // The next line begins with a blank: it continues the line before (folding).
    bool nextIsFolded()
    {
        skipPendingLineFeed();
        return ensure(1) && isBlank(m_buf.at(m_pos));
    }
    // Whether the line last given ended with `c` (its whole length, also when it was cut).
    bool lastEndedWith(char c) const { return m_lastByte == c; }
    bool failed() const { return m_failed; }
    // The device's bytes read so far (for UTF-16 in proportion to the text given).
    qint64 position() const
    {
        const qint64 consumed = m_dropped + m_pos;
        if (m_form == Form::Plain)
            return m_markBytes + consumed;
        return m_produced > 0 ? qint64(double(m_rawRead) * double(consumed) / double(m_produced)) : 0;
    }

    // The next line; valid until the next call of any member.
    QByteArrayView next()
    {
        skipPendingLineFeed();
        qsizetype scanned = 0; // bytes from m_pos known to hold no line end
        bool cut = false;
        for (;;) {
            const char *b = m_buf.constData() + m_pos;
            const qsizetype avail = m_buf.size() - m_pos;
            qsizetype i = scanned;
            while (i < avail && b[i] != '\r' && b[i] != '\n')
                ++i;
            if (i < avail) {
                if (i > 0)
                    m_lastByte = b[i - 1];
                else if (!cut)
                    m_lastByte = 0;
                const QByteArrayView line = cut ? QByteArrayView(m_cut) : QByteArrayView(b, std::min(i, kLongest));
                m_pos += i + 1;
                if (b[i] == '\r')
                    m_pendingLineFeed = true;
                return line;
            }
            if (avail > kLongest || cut) {
                // Too long to be looked at: its beginning only, the rest passed over.
                if (!cut)
                    m_cut = QByteArray(b, kLongest);
                cut = true;
                if (avail > 0)
                    m_lastByte = b[avail - 1];
                m_pos = m_buf.size();
                scanned = 0;
            } else {
                scanned = avail;
            }
            if (!fill()) {
                const QByteArrayView rest =
                    m_buf.size() > m_pos ? QByteArrayView(m_buf).sliced(m_pos) : QByteArrayView();
                if (!rest.isEmpty())
                    m_lastByte = rest.back();
                else if (!cut)
                    m_lastByte = 0;
                m_pos = m_buf.size();
                return cut ? QByteArrayView(m_cut) : rest;
            }
        }
    }

private:
    enum class Form { Unknown, Plain, Utf16LE, Utf16BE };
    static constexpr qsizetype kLongest = kMaxPropertyBytes + 1;
    static constexpr qint64 kBlock = 256 * 1024;

    // A line ended by CR: an LF right behind it belongs to the same line end.
    void skipPendingLineFeed()
    {
        if (!m_pendingLineFeed)
            return;
        m_pendingLineFeed = false;
        if (ensure(1) && m_buf.at(m_pos) == '\n')
            ++m_pos;
    }

    bool ensure(qsizetype n)
    {
        while (m_buf.size() - m_pos < n)
            if (!fill())
                return false;
        return true;
    }

    // UTF-16 without its mark: every other byte of the first bytes is zero (the ASCII letters
    // of "BEGIN:VCARD" and of the property names), the bytes between are not.
    static Form formOf(QByteArrayView head)
    {
        const qsizetype pairs = std::min<qsizetype>(head.size(), 1024) / 2;
        if (pairs < 4)
            return Form::Plain;
        qsizetype evenZeros = 0, oddZeros = 0;
        for (qsizetype i = 0; i < pairs; ++i) {
            evenZeros += head[2 * i] == 0;
            oddZeros += head[2 * i + 1] == 0;
        }
        if (oddZeros * 2 >= pairs && evenZeros * 4 < oddZeros)
            return Form::Utf16LE;
        if (evenZeros * 2 >= pairs && oddZeros * 4 < evenZeros)
            return Form::Utf16BE;
        return Form::Plain;
    }

    // One more block of the device behind what is not yet given.
    bool fill()
    {
        if (m_atEnd)
            return false;
        if (m_pos > 0) {
            m_dropped += m_pos;
            m_buf.remove(0, m_pos);
            m_pos = 0;
        }
        QByteArray raw(kBlock, Qt::Uninitialized);
        const qint64 got = m_device->read(raw.data(), kBlock);
        if (got <= 0) {
            m_failed = got < 0;
            m_atEnd = true;
            if (m_form == Form::Utf16LE || m_form == Form::Utf16BE) {
                // A last odd byte: the decoder's replacement character.
                const QByteArray rest = (m_heldHalf + QString(m_decoder.decode(QByteArrayView()))).toUtf8();
                m_heldHalf.clear();
                m_buf += rest;
                m_produced += rest.size();
                return !rest.isEmpty();
            }
            return false;
        }
        raw.truncate(got);
        m_rawRead += got;
        QByteArrayView bytes(raw);
        if (m_form == Form::Unknown) {
            if (bytes.startsWith("\xEF\xBB\xBF")) {
                m_form = Form::Plain;
                m_markBytes = 3;
            } else if (bytes.startsWith("\xFF\xFE")) {
                m_form = Form::Utf16LE;
                m_markBytes = 2;
            } else if (bytes.startsWith("\xFE\xFF")) {
                m_form = Form::Utf16BE;
                m_markBytes = 2;
            } else {
                m_form = formOf(bytes);
            }
            if (m_form == Form::Plain) {
                bytes = bytes.sliced(m_markBytes);
            } else {
                bytes = bytes.sliced(m_markBytes);
                m_decoder = QStringDecoder(m_form == Form::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                                           QStringDecoder::Flag::Default);
            }
        }
        if (m_form == Form::Plain) {
            m_buf += bytes;
            m_produced += bytes.size();
        } else {
            // A character of two UTF-16 units split between blocks goes to UTF-8 whole.
            QString text = m_heldHalf + QString(m_decoder.decode(bytes));
            m_heldHalf.clear();
            if (!text.isEmpty() && text.back().isHighSurrogate()) {
                m_heldHalf = text.back();
                text.chop(1);
            }
            const QByteArray utf8 = text.toUtf8();
            m_buf += utf8;
            m_produced += utf8.size();
        }
        return true;
    }

    QIODevice *m_device;
    Form m_form = Form::Unknown;
    QStringDecoder m_decoder;
    QString m_heldHalf; // the first half of a UTF-16 pair at the end of a block
    QByteArray m_buf;
    qsizetype m_pos = 0;
    qint64 m_dropped = 0;  // bytes given and dropped from the front of m_buf
    qint64 m_produced = 0; // UTF-8 bytes put into m_buf in all
    qint64 m_rawRead = 0;  // bytes read from the device
    qint64 m_markBytes = 0;
    QByteArray m_cut;
    char m_lastByte = 0;
    bool m_pendingLineFeed = false;
    bool m_atEnd = false;
    bool m_failed = false;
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

// KDE's KContacts writes its own fields as X-KADDRESSBOOK-X-Name (the anniversary in 3.0).
constexpr QByteArrayView kKdePrefix = "X-KADDRESSBOOK-";

bool isAnniversaryName(const QByteArray &name)
{
    return name == "ANNIVERSARY" || name == "X-ANNIVERSARY" || name == "X-MS-ANNIVERSARY" ||
           name == "X-EVOLUTION-ANNIVERSARY" || name == "X-KADDRESSBOOK-X-ANNIVERSARY";
}

// Photos, logos, sounds and keys are never looked at (nor any other property not named here).
bool isWanted(const QByteArray &name)
{
    return name == "BEGIN" || name == "END" || name == "VERSION" || name == "FN" || name == "N" || name == "ORG" ||
           name == "NICKNAME" || name == "BDAY" || isAnniversaryName(name) || name == "X-ABDATE" ||
           name == "X-ABLABEL" || name == "X-ANDROID-CUSTOM" || name.startsWith(kKdePrefix);
}

// A value of version 2.1 in quoted-printable: a "=" at the end of its line joins the next.
bool isQuotedPrintable(QByteArrayView firstLine)
{
    constexpr qsizetype kLongestHead = 4096;
    const qsizetype colon = indexOutsideQuotes(firstLine, ':');
    if (colon < 0 || colon > kLongestHead)
        return false;
    // Most lines have no parameters: nothing to look for (and nothing to allocate).
    const QByteArrayView head = firstLine.first(colon);
    if (!head.contains(';'))
        return false;
    constexpr QByteArrayView kMark = "QUOTED-PRINTABLE";
    for (qsizetype i = 0; i + kMark.size() <= head.size(); ++i) {
        qsizetype k = 0;
        while (k < kMark.size() && (head[i + k] & ~0x20) == (kMark[k] & ~0x20))
            ++k;
        if (k == kMark.size())
            return true;
    }
    return false;
}

struct Property {
    QByteArray name;
    QByteArray rawName; // as written, without its group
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
    bool encoded(std::initializer_list<QByteArrayView> forms) const
    {
        for (const auto &p : params) {
            if (p.first != "ENCODING" && !p.first.isEmpty())
                continue;
            const QByteArray upper = p.second.toUpper();
            for (QByteArrayView f : forms)
                if (upper == f)
                    return true;
        }
        return false;
    }
    bool quotedPrintable() const { return encoded({"QUOTED-PRINTABLE"}); }
    // 3.0's ENCODING=b, 2.1's BASE64 (also as a bare parameter).
    bool base64() const { return encoded({"B", "BASE64"}); }
};

std::optional<Property> splitProperty(const QByteArray &line, const QByteArray &name)
{
    const qsizetype colon = indexOutsideQuotes(line, ':');
    if (colon < 0)
        return std::nullopt;
    Property p;
    p.name = name;
    p.group = propertyGroup(line);
    {
        QByteArrayView raw = QByteArrayView(line).first(nameEnd(line));
        raw = raw.sliced(raw.lastIndexOf('.') + 1);
        p.rawName = raw.trimmed().toByteArray();
    }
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

// The bytes of a value: quoted-printable and base64 taken off.
QByteArray valueBytes(const Property &p)
{
    if (p.quotedPrintable())
        return decodeQuotedPrintable(p.value);
    if (p.base64())
        return QByteArray::fromBase64(p.value);
    return p.value;
}

// The Western European code pages: read as Windows-1252, which holds ISO-8859-1's letters
// (and what old phones wrote when they said ISO-8859-1).
bool isWesternCodePage(const QByteArray &upper)
{
    return upper == "ISO-8859-1" || upper == "ISO8859-1" || upper == "LATIN1" || upper == "WINDOWS-1252" ||
           upper == "CP1252";
}

// `bytes` in the code page `charset` as ICU knows it; nothing when ICU knows no such set.
std::optional<QString> decodeByIcu(const QByteArray &bytes, const QByteArray &charset)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(charset.constData(), &status);
    if (U_FAILURE(status) || !converter)
        return std::nullopt;
    // Room enough for any code page's characters; a value that does not fit is not read.
    QString text(bytes.size() * 4 + 16, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar *>(text.data()), int32_t(text.size()),
                                         bytes.constData(), int32_t(bytes.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status))
        return std::nullopt;
    text.truncate(length);
    return text;
}

// The text of a value: in the code page its CHARSET names (any Qt or ICU knows), else UTF-8.
// Bytes that are no UTF-8 (an old phone that did not say) are read as Windows-1252. Nothing
// when the value names a code page that is not known: it is never guessed.
std::optional<QString> decodeText(const Property &p)
{
    const QByteArray bytes = valueBytes(p);
    const QByteArray charset = p.param("CHARSET").trimmed();
    const QByteArray upper = charset.toUpper();
    if (isWesternCodePage(upper))
        return fromCp1252(bytes);
    if (!charset.isEmpty() && upper != "UTF-8" && upper != "UTF8") {
        if (const std::optional<QStringConverter::Encoding> known = QStringConverter::encodingForName(charset)) {
            QStringDecoder decoder(*known, QStringDecoder::Flag::Stateless);
            return QString(decoder.decode(bytes));
        }
        return decodeByIcu(bytes, charset);
    }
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

// The first item of a list value ("Anni,Annchen"), up to a "," that is not escaped.
QString firstListItem(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\'))
            ++i;
        else if (text[i] == QLatin1Char(','))
            return text.left(i);
    }
    return text;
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
    // Most names are clean already: they are kept as they are, without a copy.
    bool clean = text.isEmpty() || (text.front() != QLatin1Char(' ') && text.back() != QLatin1Char(' '));
    for (qsizetype i = 0; clean && i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x7F)
            clean = c.unicode() >= 0x20 && c != QLatin1Char('"') &&
                    !(c == QLatin1Char(' ') && text.at(i - 1) == QLatin1Char(' '));
        else
            clean = !c.isSpace() && c.category() != QChar::Other_Control;
    }
    if (clean)
        return text;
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

// Apple's year for a date without one.
constexpr int kAppleNoYear = 1604;

bool allDigits(QByteArrayView text)
{
    for (char c : text)
        if (!isDigit(c))
            return false;
    return !text.isEmpty();
}

// A date: "19700102", "1970-01-02", "--0102", "--01-02", a date and time (the date is
// taken). The year 0000 (some exporters' "no year") is the open year, and so is the year
// Apple marks with the parameter X-APPLE-OMIT-YEAR in `params`, and 1604, Apple's year for
// none, also where other programs lost its mark. A year, month or day alone, a time alone, or a text is no usable date.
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
        if (allDigits(omitted) && number(omitted) == year)
            year = -1;
    }
    if (year == 0 || year == kAppleNoYear)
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
    return parseDateText(valueBytes(p), &p);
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
    QString fn, n, org, nickname;
    QList<CardDate> dates;
    QHash<QByteArray, QString> labels; // X-ABLabel by group
    int unusableDates = 0;             // date properties whose value is no usable date
    QList<QByteArray> unknownCharsets; // of texts that could not be read
    bool version21 = false;
};

// The card's name: its FN, or where nothing of it is left in Latin letters (an emoji) its
// N, ORG or NICKNAME; empty when none of them has a character the collection can hold.
QString nameOf(const Card &card, bool *changed)
{
    for (const QString *candidate : {&card.fn, &card.n, &card.org, &card.nickname}) {
        const QString name = cleanName(LatinText(*candidate, changed));
        if (!name.isEmpty())
            return name;
    }
    if (changed)
        *changed = false;
    return {};
}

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
    // Built once, shared by every entry.
    static const QString birthday = QString::fromLatin1(kBirthdayRemark);
    static const QString anniversary = QString::fromLatin1(kAnniversaryRemark);
    static const QString other = QString::fromLatin1(kOtherRemark);
    switch (d.kind) {
    case Kind::Birthday: return birthday;
    case Kind::Anniversary: return anniversary;
    case Kind::Other: break;
    }
    return d.remark.isEmpty() ? other : d.remark;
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
        result.skippedDates += card.unusableDates;
        if (!card.unknownCharsets.isEmpty()) {
            ++result.unknownCharsetCards;
            for (const QByteArray &charset : std::as_const(card.unknownCharsets)) {
                const QString name = QString::fromLatin1(charset);
                if (!result.unknownCharsets.contains(name, Qt::CaseInsensitive))
                    result.unknownCharsets << name;
            }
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
        m_counted = false;
        m_name = nameOf(m_card, &m_nameChanged);
        if (m_name.isEmpty())
            m_name = QStringLiteral("Kontakt ohne Namen");
        m_seen.clear();
        m_few.clear();
        if (m_card.dates.size() > kFewDates)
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
        if (m_card.dates.size() > kFewDates) {
            if (m_seen.contains(key))
                return;
            m_seen.insert(key);
        } else if (m_card.dates.size() > 1) {
            if (m_few.contains(key))
                return;
            m_few.append(key);
        }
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
        // Counted by contact: one name however many of its entries carry it.
        if ((m_nameChanged || remarkChanged) && !m_counted) {
            ++result.changedNames;
            m_counted = true;
        }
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
    bool m_counted = false;
    // The dates of a card seen so far: most cards hold a few, looked through one by one.
    static constexpr qsizetype kFewDates = 16;
    QList<DateKey> m_few;
    QSet<DateKey> m_seen;
    qsizetype m_next = 0;
    bool m_active = false;
};

// The date of an Android event: "vnd.android.cursor.item/contact_event;DATE;TYPE;LABEL".
// Another kind of X-ANDROID-CUSTOM is no date; an event without a usable date counts as one
// in `unusable`.
std::optional<CardDate> androidEvent(const QString &text, int &unusable)
{
    QStringList parts = splitComponents(text);
    // Some servers (Radicale) store the value with every ";" escaped ("contact_event\;2015-07-07\;1"),
    // as if it were one text: its unescaped form holds the fields.
    if (parts.size() == 1)
        parts = splitComponents(unescape(parts.at(0)));
    if (parts.size() < 2 || parts.at(0).trimmed() != QLatin1String("vnd.android.cursor.item/contact_event"))
        return std::nullopt;
    const std::optional<EntryDate> date = parseDateText(unescape(parts.at(1)).toLatin1(), nullptr);
    if (!date) {
        if (!parts.at(1).trimmed().isEmpty())
            ++unusable;
        return std::nullopt;
    }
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

} // namespace

struct Reader::State {
    explicit State(QIODevice *device) : device(device), lines(device) {}

    QIODevice *device;
    LineReader lines;
    Result result;
    Card card;
    CardEntries finishing; // the last card read, while its entries are made
    int depth = 0;         // nested cards (an AGENT of 2.1) belong to the card around them
    bool ended = false;
    bool stopped = false; // a card too large

    void property(const QByteArrayView first);
    void structural(const QByteArray &name, QByteArrayView value);
    std::optional<QString> text(const Property &p);
    void checkCardSize();
};

Reader::Reader(QIODevice *device) : d(std::make_unique<State>(device)) {}

Reader::~Reader() = default;

const Result &Reader::result() const
{
    return d->result;
}

qint64 Reader::position() const
{
    return d->lines.position();
}

qint64 Reader::size() const
{
    return d->device->isSequential() ? 0 : d->device->size();
}

bool Reader::readFailed() const
{
    return d->lines.failed();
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
    for (; i < count && !d->stopped && !d->lines.atEnd(); ++i) {
        d->property(d->lines.next());
        if (d->finishing.active())
            i += d->finishing.step(count - i, d->result);
    }
    if (d->stopped) {
        d->ended = true;
        return false;
    }
    if (!d->lines.atEnd() || d->finishing.active())
        return true;
    // A file cut off inside a card (or a device that failed): what was read of it counts.
    if (d->depth > 0) {
        d->depth = 0;
        d->finishing.start(std::move(d->card), d->result);
        return true;
    }
    d->ended = true;
    return false;
}

// The text of a value; nothing, and the code page noted for the summary, when its CHARSET
// is not known.
std::optional<QString> Reader::State::text(const Property &p)
{
    std::optional<QString> t = decodeText(p);
    if (!t) {
        const QByteArray charset = p.param("CHARSET").trimmed();
        if (!card.unknownCharsets.contains(charset))
            card.unknownCharsets << charset;
    }
    return t;
}

// What a card holds is kept until its end: a card of more dates and labels than the bound
// stops the reading, naming the card.
void Reader::State::checkCardSize()
{
    if (card.dates.size() + card.labels.size() <= kMaxCardItems)
        return;
    stopped = true;
    result.oversizedCard = result.cards + 1;
    result.oversizedName = nameOf(card, nullptr);
}

// BEGIN, END and VERSION: where a card begins and ends, and its version.
void Reader::State::structural(const QByteArray &name, QByteArrayView value)
{
    const bool vcard = value.compare("VCARD", Qt::CaseInsensitive) == 0;
    if (name == "BEGIN") {
        if (!vcard)
            return;
        result.isVCard = true;
        if (depth++ == 0)
            card = Card();
    } else if (depth == 0) {
        return;
    } else if (name == "END") {
        if (vcard && --depth == 0)
            finishing.start(std::move(card), result);
    } else if (depth == 1) {
        card.version21 = value == "2.1";
    }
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
    // Unfolding: 3.0 and 4.0 drop the line break and one blank, 2.1 only the line break.
    // A quoted-printable value goes on behind a "=" at the end of its line. Lines of a
    // property that is not looked at (a photo) are passed over as they come.
    for (;;) {
        const bool softBreak = qp && lines.lastEndedWith('=') && !lines.atEnd();
        if (!softBreak && !lines.nextIsFolded())
            break;
        const QByteArrayView more = lines.next();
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
    // The lines every card has, without parameters, are read without taking them apart.
    if ((name == "BEGIN" || name == "END" || name == "VERSION") && !line.contains(';')) {
        const qsizetype colon = line.indexOf(':');
        if (colon >= 0) {
            structural(name, QByteArrayView(line).sliced(colon + 1).trimmed());
            return;
        }
    }
    const std::optional<Property> p = splitProperty(line, name);
    if (!p)
        return;
    if (p->name == "BEGIN" || p->name == "END" || p->name == "VERSION") {
        structural(p->name, QByteArrayView(p->value).trimmed());
        return;
    }
    if (depth != 1)
        return;
    if (p->name == "FN") {
        if (card.fn.isEmpty())
            card.fn = cleanName(unescape(text(*p).value_or(QString())));
    } else if (p->name == "N") {
        if (card.n.isEmpty())
            card.n = nameFromParts(text(*p).value_or(QString()));
    } else if (p->name == "ORG") {
        // The organisation's name, without its units.
        if (card.org.isEmpty())
            card.org = cleanName(unescape(splitComponents(text(*p).value_or(QString())).constFirst()));
    } else if (p->name == "NICKNAME") {
        if (card.nickname.isEmpty())
            card.nickname = cleanName(unescape(firstListItem(text(*p).value_or(QString()))));
    } else if (p->name == "X-ABLABEL") {
        card.labels.insert(p->group, unescape(text(*p).value_or(QString())));
        checkCardSize();
    } else if (p->name == "X-ANDROID-CUSTOM") {
        if (const std::optional<QString> t = text(*p)) {
            if (std::optional<CardDate> d = androidEvent(*t, card.unusableDates)) {
                card.dates.append(std::move(*d));
                checkCardSize();
            }
        }
    } else if (const std::optional<EntryDate> date = parseDate(*p)) {
        CardDate d;
        d.date = *date;
        if (p->name == "BDAY") {
            d.kind = Kind::Birthday;
        } else if (p->name == "X-ABDATE") {
            d.labeled = true;
            d.group = p->group;
        } else if (isAnniversaryName(p->name)) {
            d.kind = Kind::Anniversary;
        } else {
            // A date field of KAddressBook's own: its name is the remark.
            QByteArrayView field = QByteArrayView(p->rawName).sliced(kKdePrefix.size());
            if (field.size() > 2 && (field.startsWith("X-") || field.startsWith("x-")))
                field = field.sliced(2);
            d.kind = Kind::Other;
            d.remark = labelText(QString::fromUtf8(field));
        }
        card.dates.append(std::move(d));
        checkCardSize();
    } else if (!name.startsWith(kKdePrefix) || isAnniversaryName(name)) {
        // A date property whose value is no usable date (a year alone, a text); a field of
        // KAddressBook's own that holds no date is no date at all.
        if (!p->value.trimmed().isEmpty())
            ++card.unusableDates;
    }
}

Result parse(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Reader reader(&buffer);
    while (reader.read(std::numeric_limits<qsizetype>::max())) {
    }
    return reader.result();
}

} // namespace qav::vcard
