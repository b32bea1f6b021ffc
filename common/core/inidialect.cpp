/*
 * Reads and writes the QSettings INI dialect. parse drops a UTF-8 byte-order mark, cuts the data
 * into logical lines with readLine, takes a bracketed line as the new current section and any
 * other line as key=value split at its first unquoted '='. Names go through unescapeKey and values
 * through unescapeValue, and both decode bytes with decodeText (UTF-8, with stray bytes taken as
 * Latin-1). serialize groups the entries by section, ignoring case, in first-seen order, and
 * writes names with escapeKey and values with escapeValue. It builds one QString and encodes it as
 * UTF-8.
 */
#include "core/inidialect.h"

#include <QStringList>

namespace qav::ini {

namespace {

// Only these four count as blanks for lines; trimmed also drops '\v' and '\f'.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Takes char16_t so the same test serves QChar code units and bytes passed as uchar; -1 means not
// a hex digit.
int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int octValue(char c)
{
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

// An all-blank view gives an empty view, not an error.
QByteArrayView trimmed(QByteArrayView v)
{
    qsizetype from = 0, to = v.size();
    while (from < to && (isSpace(v[from]) || v[from] == '\v' || v[from] == '\f'))
        ++from;
    while (to > from && (isSpace(v[to - 1]) || v[to - 1] == '\v' || v[to - 1] == '\f'))
        --to;
    return v.sliced(from, to - from);
}

// One logical line from `pos` on. A line ends at a line break outside quotes, or at a ';'
// outside quotes (the rest is a comment); a line that starts with ';' is a comment and is
// skipped; '\' protects the next character (and joins a line broken right after it).
// `eq` is the first '=' outside quotes, or -1.
bool readLine(QByteArrayView d, qsizetype &pos, qsizetype &start, qsizetype &len, qsizetype &eq)
{
    const qsizetype n = d.size();
    bool inQuotes = false;
    eq = -1;
    start = pos;
    // Blanks before the line are skipped, so the line breaks that another call stopped at are
    // consumed here.
    while (start < n && isSpace(d[start]))
        ++start;
    qsizetype i = start;
    while (i < n) {
        const char ch = d[i++];
        if (ch == '=') {
            if (!inQuotes && eq == -1)
                eq = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            // A break at the very start only means an empty line so far: start moves past it and
            // reading goes on, so blank lines never end a call.
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                // The break stays out of the line; pos points at it and the next call skips it as
                // a leading blank.
                --i;
                break;
            }
        } else if (ch == '\\') {
            // The escaped character never counts as '=', ';', '"' or a break. After a backslash, a
            // "\n\r" or "\r\n" pair is taken whole, so one escape joins the lines.
            if (i < n) {
                const char next = d[i++];
                if (i < n) {
                    const char after = d[i];
                    if ((next == '\n' && after == '\r') || (next == '\r' && after == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            // Inside quotes, breaks and ';' do not end the line, so an unclosed quote runs to the
            // end of the data.
            inQuotes = !inQuotes;
        } else if (ch == ';') {
            // A ';' opening the line skips to the end of that line and the blanks after it, and
            // the scan starts over from there.
            if (i == start + 1) {
                while (i < n && d[i] != '\n' && d[i] != '\r')
                    ++i;
                while (i < n && isSpace(d[i]))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                // pos stays on the ';', so the next call finds a comment at its start and skips
                // it.
                --i;
                break;
            }
        }
    }
    pos = i;
    len = i - start;
    // False only when nothing but blanks and comments remained, which ends parse.
    return len > 0;
}

// "%XX" and "%UXXXX" give the character of that code, '\' gives '/'.
QString unescapeKey(QByteArrayView key)
{
    // Decoded first, so the %-escapes are resolved on characters, not bytes.
    const QString decoded = decodeText(key);
    const qsizetype size = decoded.size();
    QString out;
    out.reserve(size);
    qsizetype i = 0;
    while (i < size) {
        const QChar c = decoded[i];
        if (c == u'\\') {
            out += u'/';
            ++i;
            continue;
        }
        // A '%' that is the last character is kept as is.
        if (c != u'%' || i == size - 1) {
            out += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (decoded[first] == u'U') {
            ++first;
            digits = 4;
        }
        // Too few characters or a non-hex digit: the '%' is kept literally and what follows is
        // read as plain text. For example, "%2F" gives '/' and "%U00E9" gives U+00E9.
        bool ok = first + digits <= size;
        char16_t code = 0;
        for (int k = 0; ok && k < digits; ++k) {
            const int h = hexValue(decoded[first + k].unicode());
            ok = h >= 0;
            code = char16_t(code * 16 + h);
        }
        if (!ok) {
            out += u'%';
            ++i;
            continue;
        }
        out += QChar(code);
        i = first + digits;
    }
    return out;
}

void escapeKey(const QString &key, QString &out)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar qc = key[i];
        const char16_t c = qc.unicode();
        // A '\\' right before the '=' would escape it and lose the line, so a closing '/'
        // takes the hex form.
        if (c == '/' && i + 1 < key.size()) {
            out += u'\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                   c == '.') {
            out += qc;
        } else if (c <= 0xFF) {
            out += u'%';
            out += QLatin1Char(hex[c / 16]);
            out += QLatin1Char(hex[c % 16]);
        } else {
            out += QLatin1String("%U");
            for (int shift = 12; shift >= 0; shift -= 4)
                out += QLatin1Char(hex[(c >> shift) & 0xF]);
        }
    }
}

// The value text after '=': leading blanks dropped; unquoted trailing blanks and tabs
// dropped; quotes removed; escapes resolved. A comma is an ordinary character here.
QString unescapeValue(QByteArrayView str)
{
    // One-letter escapes and the character each gives; octal and "\x" escapes are handled after
    // the table.
    static constexpr char codes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                        {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    const qsizetype n = str.size();
    QString out;
    out.reserve(n);
    bool inQuotes = false;
    bool quoted = false;
    // A value ending in a lone backslash keeps its trailing blanks.
    bool chopTrailing = true;
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && (str[i] == ' ' || str[i] == '\t'))
            ++i;
    };
    skipBlanks();
    // Blanks that an escape produced are kept: only those after the last escape go.
    qsizetype chopLimit = 0;
    while (i < n) {
        const char c = str[i];
        if (c == '\\') {
            ++i;
            if (i >= n) {
                chopTrailing = false;
                break;
            }
            const char e = str[i++];
            bool done = false;
            for (const auto &code : codes) {
                if (e == code[0]) {
                    out += QLatin1Char(code[1]);
                    done = true;
                    break;
                }
            }
            if (!done && e == 'x') {
                // A "\x" with no hex digit after it adds nothing.
                if (i < n && hexValue(uchar(str[i])) >= 0) {
                    char16_t v = 0;
                    while (i < n && hexValue(uchar(str[i])) >= 0)
                        v = char16_t(v * 16 + hexValue(uchar(str[i++])));
                    out += QChar(v);
                }
            } else if (!done && octValue(e) >= 0) {
                char16_t v = char16_t(octValue(e));
                while (i < n && octValue(str[i]) >= 0)
                    v = char16_t(v * 8 + octValue(str[i++]));
                out += QChar(v);
            } else if (!done && (e == '\n' || e == '\r')) {
                // A line continued after a backslash.
                if (i < n && (str[i] == '\n' || str[i] == '\r') && str[i] != e)
                    ++i;
            }
            // Any other escaped character is dropped, as QSettings drops it.
            chopLimit = out.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                chopLimit = out.size();
            }
        } else {
            qsizetype j = i + 1;
            while (j < n && str[j] != '\\' && str[j] != '"')
                ++j;
            // Plain text runs up to the next '\' or '"', so a multi-byte UTF-8 sequence is decoded
            // whole.
            out += decodeText(str.sliced(i, j - i));
            i = j;
        }
    }
    // Trailing blanks go only when the value had no quotes at all. For example, `a b  ` gives "a
    // b", but `"a "` keeps "a ".
    if (chopTrailing && !quoted) {
        qsizetype end = out.size();
        while (end > chopLimit && (out[end - 1] == u' ' || out[end - 1] == u'\t'))
            --end;
        out.truncate(end);
    }
    // QSettings marks its own value types with a leading '@' and doubles a '@' of a text.
    if (out.startsWith(u'@')) {
        if (out.startsWith(QLatin1String("@@")))
            return out.sliced(1);
        if (out == QLatin1String("@Invalid()"))
            return QString();
        if (out.startsWith(QLatin1String("@ByteArray(")) && out.endsWith(u')'))
            return decodeText(out.sliced(11, out.size() - 12).toLatin1());
    }
    return out;
}

void escapeValue(const QString &value, QString &out)
{
    // Where this value begins in out, so quotes can later be put around it alone.
    const qsizetype start = out.size();
    if (value.startsWith(u'@'))
        out += u'@';
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar qc = value[i];
        const char16_t c = qc.unicode();
        // Any of these quotes the whole value, since unquoted they would end or split it on
        // reading.
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        // After "\0" or "\x.." a hex digit would be read as part of the escape.
        if (escapeNextIfDigit && hexValue(c) >= 0) {
            // The digit goes out as hex, e.g. NUL then '1' becomes "\0\x31". The flag stays set,
            // so a following digit is escaped as well.
            out += QLatin1String("\\x") + QString::number(c, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (c) {
        case '\0':
            out += QLatin1String("\\0");
            escapeNextIfDigit = true;
            break;
        case '\a': out += QLatin1String("\\a"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\v': out += QLatin1String("\\v"); break;
        case '"':
        case '\\':
            out += u'\\';
            out += qc;
            break;
        default:
            // Half of a surrogate pair has no UTF-8 form; written as is it would come back as '?'.
            if (c <= 0x1F || (qc.isHighSurrogate() && !(i + 1 < value.size() && value[i + 1].isLowSurrogate())) ||
                (qc.isLowSurrogate() && !(i > 0 && value[i - 1].isHighSurrogate()))) {
                // For example, U+0001 becomes "\x1", and a following hex digit is escaped too.
                out += QLatin1String("\\x") + QString::number(c, 16);
                escapeNextIfDigit = true;
            } else {
                out += qc;
            }
        }
    }
    // Checked on the written text, so a doubled leading '@' counts as its first character. start <
    // out.size() keeps an empty value unquoted.
    if (needsQuotes || (start < out.size() && (out[start] == u' ' || out.back() == u' '))) {
        out.insert(start, u'"');
        out += u'"';
    }
}

} // namespace

QString decodeText(QByteArrayView b)
{
    QString out;
    out.reserve(b.size());
    const qsizetype n = b.size();
    for (qsizetype i = 0; i < n;) {
        const uchar c = uchar(b[i]);
        // ASCII maps straight to its character.
        if (c < 0x80) {
            out += QChar(c);
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0, least = 0;
        // The lead byte gives the sequence length, its payload bits and the smallest code point
        // that length may carry.
        if ((c & 0xE0) == 0xC0) {
            len = 2, cp = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07, least = 0x10000;
        }
        // A sequence cut off by the end of the data fails here.
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            const uchar cc = uchar(b[i + k]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, values past U+10FFFF and surrogate code points are rejected. The lead
        // byte alone then becomes Latin-1 (a lone 0xE9 gives 'é'), and decoding resumes at the
        // next byte.
        ok = ok && cp >= least && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (!ok) {
            out += QChar(c); // Latin-1
            ++i;
            continue;
        }
        // Code points beyond the BMP become a UTF-16 surrogate pair.
        if (cp >= 0x10000) {
            out += QChar(QChar::highSurrogate(cp));
            out += QChar(QChar::lowSurrogate(cp));
        } else {
            out += QChar(char16_t(cp));
        }
        i += len;
    }
    return out;
}

QList<Entry> parse(QByteArrayView data)
{
    // A UTF-8 byte-order mark is dropped.
    if (data.startsWith("\xef\xbb\xbf"))
        data = data.sliced(3);
    QList<Entry> entries;
    QString section;
    qsizetype pos = 0, start = 0, len = 0, eq = -1;
    while (readLine(data, pos, start, len, eq)) {
        const QByteArrayView line = data.sliced(start, len);
        if (line.startsWith('[')) {
            // The name ends at the first ']' or at the end of the line; anything after the ']' is
            // ignored.
            qsizetype close = 1;
            while (close < len && line[close] != ']')
                ++close;
            const QByteArrayView name = trimmed(line.sliced(1, close - 1));
            // "[General]" in any case is the empty section. "[%General]" is a real section named
            // "General", in the spelling the file gives after the '%'.
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.sliced(1));
            else
                section = unescapeKey(name);
            continue;
        }
        // Lines with no unquoted '=' and no bracket are skipped.
        if (eq < 0)
            continue;
        // eq was counted from the start of the data; here it becomes an offset in the line.
        eq -= start;
        const QString key = unescapeKey(trimmed(line.first(eq)));
        // A line with nothing before its '=' is dropped.
        if (key.isEmpty())
            continue;
        entries.append({section, key, unescapeValue(line.sliced(eq + 1))});
    }
    return entries;
}

QByteArray serialize(const QList<Entry> &entries)
{
    QStringList sections;
    // The first spelling of a section names it; later ones that differ only in case join it.
    for (const Entry &e : entries)
        if (!sections.contains(e.section, Qt::CaseInsensitive))
            sections.append(e.section);
    QString out;
    for (qsizetype s = 0; s < sections.size(); ++s) {
        if (s > 0)
            out += u'\n';
        QString header;
        escapeKey(sections[s], header);
        // The empty section is written "[General]". A section really named "general" becomes
        // "%General", which parse maps back to a named section.
        if (header.isEmpty())
            header = QStringLiteral("General");
        else if (header.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
            header = QStringLiteral("%General");
        out += u'[' + header + QLatin1String("]\n");
        // Every entry is scanned once per section, so the work grows with sections times entries.
        for (const Entry &e : entries) {
            if (e.section.compare(sections[s], Qt::CaseInsensitive) != 0)
                continue;
            escapeKey(e.key, out);
            out += u'=';
            escapeValue(e.value, out);
            out += u'\n';
        }
    }
    return out.toUtf8();
}

} // namespace qav::ini
