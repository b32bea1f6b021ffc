#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace qav {

// Birthdays and anniversaries from contacts (vCard 2.1 as phones export it, 3.0 and 4.0),
// as entries of a collection. No windows: the collector's file commands read the file,
// hand its bytes here and show the result.
namespace vcard {

// The symbols the entries get: the birthday cake, the wedding rings, and for a date of
// another kind the symbol a new entry gets when none is chosen.
inline constexpr int kBirthdaySymbol = 3;
inline constexpr int kAnniversarySymbol = 4;
inline constexpr int kOtherSymbol = 56;

inline constexpr auto kBirthdayRemark = "Geburtstag";
inline constexpr auto kAnniversaryRemark = "Jahrestag";
// A date of another kind whose contact gives it no label of its own.
inline constexpr auto kOtherRemark = "Sonstiges";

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
    // Entries whose name or remark held characters a collection cannot hold (Windows-1252),
    // written in Latin letters (LatinText()).
    int changedNames = 0;
    // The bytes held at least one "BEGIN:VCARD": they are contacts at all.
    bool isVCard = false;
};

// The dates of every card, in file order; within a card the birthday first, then its
// other dates in the card's order. Read are:
//  - BDAY: the birthday;
//  - ANNIVERSARY, X-ANNIVERSARY, X-MS-ANNIVERSARY (Outlook), X-EVOLUTION-ANNIVERSARY:
//    the anniversary;
//  - itemN.X-ABDATE with the itemN.X-ABLabel of its group (Apple, iCloud, Google): the
//    label "_$!<Anniversary>!$_" is the anniversary, any other label a date of its own
//    kind with the label as its remark ("_$!<Other>!$_" and none: "Sonstiges");
//  - X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;DATE;TYPE;LABEL (Android):
//    type 1 the anniversary, 3 the birthday, 0 its label as the remark, any other
//    "Sonstiges".
// A date is "yyyymmdd", "yyyy-mm-dd", "--mmdd", "--mm-dd" or a date and time; the year
// 0000 and Apple's omitted year (X-APPLE-OMIT-YEAR) are the open year. The same date of
// the same kind twice in a card is one entry.
Result parse(const QByteArray &bytes);

// parse() step by step: the caller reads a number of lines at a time and lets window
// events run in between. The bytes must live as long as the reader.
class Reader {
public:
    explicit Reader(const QByteArray &bytes);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // Reads up to `lines` more lines of the file; false once it is read to its end.
    bool read(qsizetype lines);
    // The entries of the cards finished since the last call (all of them are also counted
    // in result()).
    QList<Entry> takeEntries();
    // The counts so far; its entries are those not yet taken.
    const Result &result() const;
    // Bytes read so far of all of them.
    qsizetype position() const;
    qsizetype size() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

// Reads a contacts file the user named: only a regular file, at most kMaxFileBytes.
// Returns 0, the error code of the open or read, or -1 when the file is larger.
int readFile(const QString &path, QByteArray &bytes);

} // namespace vcard
} // namespace qav
