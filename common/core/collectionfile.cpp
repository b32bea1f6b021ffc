#include "core/collectionfile.h"

#include "core/cp1252.h"
#include "core/regularfile.h"

#include <QFile>
#include <QSaveFile>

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
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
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

int parseRecord(const char *line, qsizetype size, CollectionEntry &entry)
{
    struct Span {
        const char *p;
        qsizetype n;
    } fields[5];
    int count = 0;
    qsizetype pos = 0;
    for (;;) {
        while (pos < size && isBlank(line[pos]))
            ++pos;
        Span f{line + pos, 0};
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
        break;
    }
    if (count < 5)
        return err::ReadPastEnd;
    qint16 symbol = 0;
    if (const int code = parseSymbol(fields[3].p, fields[3].n, symbol))
        return code;
    entry.name = fromCp1252(fields[0].p, fields[0].n);
    entry.date = fromCp1252(fields[1].p, fields[1].n);
    entry.zodiac = fromCp1252(fields[2].p, fields[2].n);
    entry.symbol = symbol;
    entry.remark = fromCp1252(fields[4].p, fields[4].n);
    return 0;
}

bool CollectionReader::open(const QString &path)
{
    m_path = path;
    m_data.clear();
    m_pos = 0;
    m_line = 0;
    m_error = {};
    QFile file;
    if (const int code = openRegularFile(file, path)) {
        m_error = {code, path};
        return false;
    }
    m_data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_error = {fileErrorCode(path, file.error()), path};
        m_data.clear();
        return false;
    }
    return true;
}

void CollectionReader::setData(QByteArray data)
{
    m_data = std::move(data);
    m_pos = 0;
    m_line = 0;
    m_error = {};
}

bool CollectionReader::next(CollectionEntry &entry)
{
    const char *data = m_data.constData();
    const qsizetype size = m_data.size();
    while (m_pos < size) {
        // A line ends at CR LF, at LF, or at a lone CR (old Mac files).
        const qsizetype begin = m_pos;
        qsizetype last = begin;
        while (last < size && data[last] != '\n' && data[last] != '\r')
            ++last;
        m_pos = last;
        if (m_pos < size) {
            const bool cr = data[m_pos] == '\r';
            ++m_pos;
            if (cr && m_pos < size && data[m_pos] == '\n')
                ++m_pos; // CR LF is one line end
        }
        ++m_line;
        qsizetype probe = begin;
        while (probe < last && isBlank(data[probe]))
            ++probe;
        if (probe == last)
            continue; // a blank line holds no record
        const int code = parseRecord(data + begin, last - begin, entry);
        if (code != 0) {
            m_error = {code, m_path};
            return false;
        }
        m_error = {};
        return true;
    }
    return false;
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fileErrorCode(path, file.error());
    const QByteArray bytes = serializeCollection(entries);
    // A small collection only reaches the buffer with write(); its bytes go to the disk
    // with flush(). A failed final flush inside commit() would go unnoticed and the cut
    // file would replace the old one, so flush() is checked before commit().
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const int code = fileErrorCode(path, file.error());
        file.cancelWriting();
        return code ? code : err::DeviceIo;
    }
    if (!file.commit())
        return fileErrorCode(path, file.error()) ?: err::DeviceIo;
    return 0;
}

} // namespace qav
