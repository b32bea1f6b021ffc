#pragma once

#include "core/errors.h"

#include <QByteArray>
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
// The backup copy of `path`: everything after the last "." of the whole path replaced
// by "qvb", or ".qvb" appended when the path holds no "." at all.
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

// Reads a collection record by record; the caller may process window events between
// records. The whole file is read at open (collections are small and read whole).
class CollectionReader {
public:
    // Opens `path`; on failure error() tells why (53, 76, 70, ...). Only a regular file is
    // read: a FIFO, a device or a folder gives 53, as a missing file does.
    bool open(const QString &path);
    // Takes the bytes of an already read file.
    void setData(QByteArray data);
    // Next record; a line ends at CR LF, LF or a lone CR. False at the end of the file or
    // on a bad record (then error() is set and lineNumber() names its line; reading may
    // continue with the next line).
    bool next(CollectionEntry &entry);
    bool atEnd() const { return m_pos >= m_data.size(); }
    Error error() const { return m_error; }
    int lineNumber() const { return m_line; }

private:
    QByteArray m_data;
    qsizetype m_pos = 0;
    int m_line = 0;
    Error m_error;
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
// never leaves a half-written collection. Returns the error code (0 on success).
int writeCollection(const QString &path, const QList<CollectionEntry> &entries);
QByteArray serializeCollection(const QList<CollectionEntry> &entries);

} // namespace qav
