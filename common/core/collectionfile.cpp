#include "core/collectionfile.h"

#include "core/cp1252.h"
#include "core/filereplace.h"
#include "core/regularfile.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace qav {

QString storedDateText(const QString &date)
{
    if (date.endsWith(QLatin1String(kUnknownYearShown)))
        return date.left(date.size() - 4) + QLatin1String(kUnknownYearStored);
    return date;
}

QString shownDateText(const QString &date)
{
    if (date.endsWith(QLatin1String(kUnknownYearStored)))
        return date.left(date.size() - 4) + QLatin1String(kUnknownYearShown);
    return date;
}

int shownSymbol(int symbol)
{
    return (symbol < 1 || symbol > kSymbolCount) ? kSymbolCount : symbol;
}

QString fileKind(const QString &path)
{
    return path.right(3).toUpper();
}

QString backupPathFor(const QString &path)
{
    // Only the file name is searched for its dot: a dot in a folder name would move the
    // backup out of the collection's folder, or onto another file.
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < nameStart)
        return path + QLatin1String(kBackupExtension);
    return path.left(dot + 1) + QStringLiteral("qvb");
}

namespace {

void appendQuoted(QByteArray &out, const QString &text)
{
    out += '"';
    QByteArray bytes = toCp1252(text);
    // A quote inside would end the field early and shift every field after it.
    bytes.replace('"', '\'');
    // A line break inside would split the record in two.
    bytes.replace('\r', ' ');
    bytes.replace('\n', ' ');
    out += bytes;
    out += '"';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Symbol field: optional blanks and sign, then digits only.
int parseSymbol(const char *p, qsizetype n, qint16 &value)
{
    while (n > 0 && isBlank(*p)) {
        ++p;
        --n;
    }
    while (n > 0 && isBlank(p[n - 1]))
        --n;
    bool negative = false;
    if (n > 0 && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
        --n;
    }
    if (n == 0)
        return err::TypeMismatch;
    qint64 v = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return err::TypeMismatch;
        if (v < 100000)
            v = v * 10 + (p[i] - '0');
    }
    if (negative)
        v = -v;
    if (v < -32768 || v > 32767)
        return err::Overflow;
    value = static_cast<qint16>(v);
    return 0;
}

} // namespace

QByteArray formatRecord(const CollectionEntry &e)
{
    QByteArray out;
    out.reserve(e.name.size() + e.date.size() + e.zodiac.size() + e.remark.size() + 16);
    appendQuoted(out, e.name);
    out += ',';
    appendQuoted(out, storedDateText(e.date));
    out += ',';
    appendQuoted(out, e.zodiac);
    out += ',';
    out += QByteArray::number(e.symbol);
    out += ',';
    appendQuoted(out, e.remark);
    return out;
}

namespace {

struct FieldSpan {
    const char *p;
    qsizetype n;
};

// Splits one line into its fields; the first five are kept in `fields`. Returns how
// many fields the line holds.
int splitRecord(const char *line, qsizetype size, FieldSpan (&fields)[5])
{
    int count = 0;
    qsizetype pos = 0;
    for (;;) {
        while (pos < size && isBlank(line[pos]))
            ++pos;
        FieldSpan f{line + pos, 0};
        if (pos < size && line[pos] == '"') {
            const char *start = line + pos + 1;
            const void *close = std::memchr(start, '"', size - pos - 1);
            if (!close) { // unterminated: the field runs to the end of the line
                f = {start, size - pos - 1};
                pos = size;
            } else {
                f = {start, static_cast<const char *>(close) - start};
                pos = static_cast<const char *>(close) - line + 1;
                while (pos < size && line[pos] != ',') // anything behind the quote is ignored
                    ++pos;
            }
        } else {
            qsizetype end = pos;
            while (end < size && line[end] != ',')
                ++end;
            qsizetype last = end;
            while (last > pos && isBlank(line[last - 1]))
                --last;
            f = {line + pos, last - pos};
            pos = end;
        }
        if (count < 5)
            fields[count] = f;
        ++count;
        if (pos < size && line[pos] == ',') {
            ++pos;
            continue;
        }
        return count;
    }
}

// The checks every read of a record makes: five fields and a 16-bit symbol number.
int checkRecord(const char *line, qsizetype size, FieldSpan (&fields)[5], qint16 &symbol)
{
    if (splitRecord(line, size, fields) < 5)
        return err::ReadPastEnd;
    return parseSymbol(fields[3].p, fields[3].n, symbol);
}

} // namespace

int parseRecord(const char *line, qsizetype size, CollectionEntry &entry)
{
    FieldSpan fields[5];
    qint16 symbol = 0;
    if (const int code = checkRecord(line, size, fields, symbol))
        return code;
    entry.name = fromCp1252(fields[0].p, fields[0].n);
    entry.date = fromCp1252(fields[1].p, fields[1].n);
    entry.zodiac = fromCp1252(fields[2].p, fields[2].n);
    entry.symbol = symbol;
    entry.remark = fromCp1252(fields[4].p, fields[4].n);
    return 0;
}

int parseRecordDate(const char *line, qsizetype size, QByteArrayView &date)
{
    FieldSpan fields[5];
    qint16 symbol = 0;
    if (const int code = checkRecord(line, size, fields, symbol))
        return code;
    date = QByteArrayView(fields[1].p, fields[1].n);
    return 0;
}

void CollectionReader::reset()
{
    m_file.close();
    m_data.clear();
    m_pos = 0;
    m_nextCr = m_nextLf = -1;
    m_line = 0;
    m_error = {};
    m_errorLine.clear();
    m_errorLineCut = false;
    m_lastLine = nullptr;
    m_lastSize = 0;
}

bool CollectionReader::open(const QString &path)
{
    reset();
    m_path = path;
    if (const int code = openRegularFile(m_file, path)) {
        m_error = {code, path};
        return false;
    }
    // The first block is read now, so a file that cannot be read fails here as before.
    return fill() || !m_error;
}

void CollectionReader::setData(QByteArray data)
{
    reset();
    m_data = std::move(data);
}

bool CollectionReader::fill()
{
    if (!m_file.isOpen())
        return false;
    // The unread rest moves to the front of the same buffer; a line longer than a block makes
    // it grow. (QByteArray::remove at the front would only move the start on, and the resize
    // below would then take a new buffer for every block, each one fresh memory to fault in.)
    const qsizetype rest = m_data.size() - m_pos;
    if (m_pos > 0 && rest > 0)
        std::memmove(m_data.data(), m_data.constData() + m_pos, size_t(rest));
    m_data.truncate(rest);
    m_pos = 0;
    m_nextCr = m_nextLf = -1;
    const qsizetype kept = m_data.size();
    const qsizetype block = std::max(kReadBlock, kept);
    // Room for a block behind a partial line, so the next blocks fit in as well.
    if (m_data.capacity() < kept + block)
        m_data.reserve(kept + block + kReadBlock);
    m_data.resize(kept + block);
    const qint64 got = m_file.read(m_data.data() + kept, block);
    if (got <= 0 || m_file.error() != QFileDevice::NoError) {
        m_data.resize(kept);
        if (got < 0 || m_file.error() != QFileDevice::NoError) {
            const int code = fileErrorCode(m_path, m_file.error());
            m_error = {code ? code : err::DeviceIo, m_path};
            m_data.clear(); // nothing after a failed read is taken for records
            m_nextCr = m_nextLf = -1;
        }
        m_file.close();
        return false;
    }
    m_data.resize(kept + got);
    return true;
}

qsizetype CollectionReader::nextOf(char c, qsizetype &cached) const
{
    // Found once and kept until passed: a file with LF line ends is searched for CR once.
    if (cached < m_pos) {
        const void *hit = std::memchr(m_data.constData() + m_pos, c, m_data.size() - m_pos);
        cached = hit ? static_cast<const char *>(hit) - m_data.constData() : m_data.size();
    }
    return cached;
}

bool CollectionReader::nextLine(const char *&line, qsizetype &size)
{
    for (;;) {
        if (m_pos >= m_data.size() && !fill())
            return false;
        const char *data = m_data.constData();
        const qsizetype total = m_data.size();
        // A line ends at CR LF, at LF, or at a lone CR (old Mac files).
        const qsizetype begin = m_pos;
        const qsizetype last = std::min(nextOf('\r', m_nextCr), nextOf('\n', m_nextLf));
        // A line cut at the end of the block, or a CR whose LF may follow in the next
        // block, is looked at again with more of the file.
        // The buffer changes either way; after a failed read it is empty and the loop ends.
        if ((last == total || (last == total - 1 && data[last] == '\r')) && m_file.isOpen()) {
            fill();
            continue;
        }
        m_pos = last;
        if (m_pos < total) {
            const bool cr = data[m_pos] == '\r';
            ++m_pos;
            if (cr && m_pos < total && data[m_pos] == '\n')
                ++m_pos; // CR LF is one line end
        }
        ++m_line;
        qsizetype probe = begin;
        while (probe < last && isBlank(data[probe]))
            ++probe;
        if (probe == last)
            continue; // a blank line holds no record
        line = data + begin;
        size = last - begin;
        return true;
    }
}

bool CollectionReader::settle(int code, const char *line, qsizetype size)
{
    m_error = code ? Error{code, m_path} : Error{};
    // Enough of the line to show where it stands; a byte is one character in Windows-1252.
    constexpr qsizetype kKept = 256;
    if (code) {
        m_errorLine = QByteArray(line, std::min(size, kKept));
        m_errorLineCut = size > kKept;
    } else if (!m_errorLine.isEmpty()) {
        m_errorLine.clear();
        m_errorLineCut = false;
    }
    return code == 0;
}

QString CollectionReader::errorLineStart(int chars) const
{
    const QString text = fromCp1252(m_errorLine.constData(), m_errorLine.size());
    if (text.size() > chars)
        return text.left(chars) + QChar(0x2026);
    return m_errorLineCut ? text + QChar(0x2026) : text;
}

bool CollectionReader::next(CollectionEntry &entry)
{
    const char *line = nullptr;
    qsizetype size = 0;
    return nextLine(line, size) && settle(parseRecord(line, size, entry), line, size);
}

bool CollectionReader::nextDate(QByteArrayView &date)
{
    const char *line = nullptr;
    qsizetype size = 0;
    m_lastLine = nullptr;
    m_lastSize = 0;
    if (!nextLine(line, size) || !settle(parseRecordDate(line, size, date), line, size))
        return false;
    m_lastLine = line;
    m_lastSize = size;
    return true;
}

void CollectionReader::decodeLast(CollectionEntry &entry) const
{
    if (m_lastLine)
        parseRecord(m_lastLine, m_lastSize, entry);
    else
        entry = CollectionEntry();
}

ReadResult readCollection(const QString &path)
{
    ReadResult result;
    CollectionReader reader;
    if (!reader.open(path)) {
        result.error = reader.error();
        return result;
    }
    CollectionEntry entry;
    while (reader.next(entry))
        result.entries.append(entry);
    if (reader.error()) {
        result.error = reader.error();
        result.errorLine = reader.lineNumber();
    }
    return result;
}

QByteArray serializeCollection(const QList<CollectionEntry> &entries)
{
    QByteArray out;
    out.reserve(entries.size() * 64);
    for (const CollectionEntry &e : entries) {
        out += formatRecord(e);
        out += "\r\n";
    }
    return out;
}

int writeCollection(const QString &path, const QList<CollectionEntry> &entries)
{
    return writeCollectionBytes(path, serializeCollection(entries));
}

int writeCollectionBytes(const QString &path, const QByteArray &bytes)
{
    // A collection reached through a link is rewritten where the link leads.
    return replaceFile(path, bytes, AtLink::Follow);
}

} // namespace qav
