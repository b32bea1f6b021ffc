#pragma once

#include "core/errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>

#include <optional>

namespace qav {

// One anniversary as stored in a collection file.
struct CollectionEntry {
    QString name;
    QString date;   // "dd.mm.yyyy"; the year 3333 (or "----") means an unknown year
    QString zodiac; // sign name as the collector shows it; may be empty
    qint16 symbol = 1;
    QString remark;
    bool operator==(const CollectionEntry &) const = default;
};

inline constexpr auto kCollectionExtension = ".qav";
inline constexpr auto kBackupExtension = ".qvb";
inline constexpr auto kUnknownYearShown = "----";
inline constexpr auto kUnknownYearStored = "3333";
inline constexpr int kUnknownYear = 3333;
inline constexpr int kSymbolCount = 56;

// "----" at the end of a date text becomes "3333" (every reader does this before
// interpreting a date; the writer too).
QString storedDateText(const QString &date);
// "3333" at the end of a date text becomes "----" (how the collector's list shows it).
QString shownDateText(const QString &date);
// The symbol picture a reader shows: anything outside 1..56 is 56.
int shownSymbol(int symbol);

// The last three characters of a path in upper case: "QAV", "QVB", "DAT", ...
QString fileKind(const QString &path);
// The backup copy of `path`, always in its folder: everything after the last "." of the
// file name replaced by "qvb", or ".qvb" appended when the file name holds no ".".
QString backupPathFor(const QString &path);

// One record as a line of the file, without the line end. A double quote cannot be
// stored inside a field; it is written as an apostrophe.
QByteArray formatRecord(const CollectionEntry &entry);

// Parses one line (without its line end). Returns 0 or the error code of the record:
// 62 for fewer than five fields, 13 for a symbol that is no number, 6 for one out of
// the 16-bit range.
int parseRecord(const char *line, qsizetype size, CollectionEntry &entry);
inline int parseRecord(const QByteArray &line, CollectionEntry &entry)
{
    return parseRecord(line.constData(), line.size(), entry);
}
// The same reading and the same codes as parseRecord, but only the bytes of the date
// field are handed back, undecoded (Windows-1252): for readers that need no other field.
int parseRecordDate(const char *line, qsizetype size, QByteArrayView &date);

// Reads a collection record by record, from start to end; the caller may process window
// events between records. The file is read in blocks into one buffer that is used again,
// so a large collection costs no more memory than a block and its longest line.
class CollectionReader {
public:
    static constexpr qsizetype kReadBlock = 64 * 1024;

    // Opens `path` and reads its first block; on failure error() tells why (53, 76, 70,
    // ...). Only a regular file is read: a FIFO, a device or a folder gives 53, as a
    // missing file does. A later block that cannot be read ends the reading with its
    // code in error().
    bool open(const QString &path);
    // Takes the bytes of an already read file.
    void setData(QByteArray data);
    // Next record; a line ends at CR LF, LF or a lone CR. False at the end of the file or
    // on a bad record (then error() is set and lineNumber() names its line; reading may
    // continue with the next line).
    bool next(CollectionEntry &entry);
    // As next(), for a reader that needs only the date: its bytes point into the
    // reader's buffer and stay valid until the next call.
    bool nextDate(QByteArrayView &date);
    // After nextDate() found a record: the whole record of that line, decoded as next()
    // gives it. For a reader that needs the other fields of only a few records.
    void decodeLast(CollectionEntry &entry) const;
    bool atEnd() const { return m_pos >= m_data.size() && !m_file.isOpen(); }
    Error error() const { return m_error; }
    int lineNumber() const { return m_line; }
    // After a bad record: the start of its line, at most `chars` characters, with "…"
    // where it was cut; empty after any other error.
    QString errorLineStart(int chars) const;

private:
    void reset();
    // Reads the next block behind the unread rest; false at the end of the file or when
    // the read failed (then error() is set).
    bool fill();
    bool nextLine(const char *&line, qsizetype &size);
    bool settle(int code, const char *line, qsizetype size);
    // Position of the next `c` at or after m_pos, or the size at the end.
    qsizetype nextOf(char c, qsizetype &cached) const;

    QFile m_file; // open while the file has unread blocks
    QByteArray m_data;
    // The line of the last record nextDate() read, in m_data (valid until the next read).
    const char *m_lastLine = nullptr;
    qsizetype m_lastSize = 0;
    qsizetype m_pos = 0;
    qsizetype m_nextCr = -1;
    qsizetype m_nextLf = -1;
    int m_line = 0;
    Error m_error;
    QByteArray m_errorLine; // the start of a bad record's line
    bool m_errorLineCut = false;
    QString m_path;
};

// Reads a whole collection; stops at the first bad record.
struct ReadResult {
    QList<CollectionEntry> entries;
    Error error;
    int errorLine = 0;
};
ReadResult readCollection(const QString &path);

// Writes the whole collection through a temporary file and a rename, so a failure
// never leaves a half-written collection; the new file keeps the old one's mode and,
// where allowed, its group. Returns the error code (0 on success): the system's cause,
// e.g. 61 for a full disk, 70 for a file or folder that may not be written.
int writeCollection(const QString &path, const QList<CollectionEntry> &entries);
// The same for records already formed (formatRecord, each followed by CR LF), for a writer
// that forms them piece by piece.
int writeCollectionBytes(const QString &path, const QByteArray &bytes);
QByteArray serializeCollection(const QList<CollectionEntry> &entries);

} // namespace qav
