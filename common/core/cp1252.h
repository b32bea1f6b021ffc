#pragma once

#include <QByteArray>
#include <QString>

namespace qav {

// Windows-1252, the code page of collection files (umlauts and ß are single bytes).
// A table of our own: it is exact for all 256 bytes and far faster per field than a
// general converter. A character without a byte in the code page is written as '?'.
QString fromCp1252(const char *data, qsizetype size);
inline QString fromCp1252(const QByteArray &bytes)
{
    return fromCp1252(bytes.constData(), bytes.size());
}
QByteArray toCp1252(const QString &text);
// One byte as its character.
QChar fromCp1252(char byte);
// Whether the code page holds the character (a code point; a surrogate half is none).
bool inCp1252(char32_t c);
// Whether the code page holds every character of `text`.
bool inCp1252(QStringView text);

} // namespace qav
