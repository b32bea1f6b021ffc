#pragma once

// The INI dialect of QSettings (IniFormat), read and written the same way so that a file
// edited with QSettings, by hand or by the suite reads alike everywhere:
// - "[section]" lines; section and key names escape every character other than letters,
//   digits, '_', '-' and '.' as "%XX" (up to U+00FF) or "%UXXXX"; '/' is written '\'
//   (but "%2F" at the end of a key, where '\' would escape the '=');
// - "key=value"; blanks around the key and before an unquoted value are dropped, as are
//   blanks and tabs after it; a value may be quoted ("..."), and is when it holds ';', ','
//   or '=' or starts or ends with a blank; '\' escapes (\n, \t, \", \\, \x.., octal ..);
//   control characters and half of a surrogate pair are written as "\x..";
// - ';' starts a comment outside quotes; a leading '@' is doubled.
// Text is UTF-8; a byte that is not part of a valid UTF-8 sequence (a file edited in
// another code page) is taken as Latin-1 rather than lost.
//
// The suite stores single strings only, so a comma never splits a value into a list.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace qav::ini {

struct Entry {
    QString section; // empty: the keys before the first section ("[General]")
    QString key;
    QString value;
};

// Every key line of the file in file order; lines that are no key line are skipped.
QList<Entry> parse(QByteArrayView bytes);
// The file text: sections in the order they first appear (spellings that differ only in
// case form one section), each with its keys in order.
QByteArray serialize(const QList<Entry> &entries);

// UTF-8, with every byte outside a valid sequence taken as Latin-1.
QString decodeText(QByteArrayView bytes);

} // namespace qav::ini
