#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace qav {

// Birthdays and anniversaries from contacts (vCard 2.1 as phones export it, 3.0 and 4.0),
// as entries of a collection. No windows: the collector's file commands read the file,
// hand its bytes here and show the result.
namespace vcard {

// The symbols the entries get: the birthday cake and the wedding rings.
inline constexpr int kBirthdaySymbol = 3;
inline constexpr int kAnniversarySymbol = 4;

inline constexpr auto kBirthdayRemark = "Geburtstag";
inline constexpr auto kAnniversaryRemark = "Jahrestag";

// The largest contacts file that is read. Phone exports carry photos, so a few thousand
// contacts can take tens of megabytes; anything larger is refused before it is read.
inline constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
// The longest property that is looked at (a name or a date); longer ones are ignored
// without being assembled.
inline constexpr qsizetype kMaxPropertyBytes = 64 * 1024;

// One entry as the collector's list shows it.
struct Entry {
    QString name;
    QString date; // "dd.mm.yyyy", "dd.mm.----" when the contact holds no year
    QString zodiac;
    int symbol = kBirthdaySymbol;
    QString remark;
    bool operator==(const Entry &) const = default;
};

struct Result {
    QList<Entry> entries;
    int cards = 0;        // cards read (nested cards not counted)
    int skippedCards = 0; // cards without a usable date
    // The bytes held at least one "BEGIN:VCARD": they are contacts at all.
    bool isVCard = false;
};

// Every birthday (BDAY) and anniversary (ANNIVERSARY, X-ANNIVERSARY) of every card, in
// file order; within a card the birthday first.
Result parse(const QByteArray &bytes);

// Reads a contacts file the user named: only a regular file, at most kMaxFileBytes.
// Returns 0, the error code of the open or read, or -1 when the file is larger.
int readFile(const QString &path, QByteArray &bytes);

} // namespace vcard
} // namespace qav
