#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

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

// The file is read as a stream, so its size does not matter: photos, logos, sounds and keys
// (a phone or macOS export embeds a photo in every card) are passed over without being held.
// The longest property that is looked at (a name or a date); longer ones are passed over
// in the same way.
inline constexpr qsizetype kMaxPropertyBytes = 64 * 1024;
// The most dates and labels one card may hold; a card with more stops the import (what a
// card holds is kept until its end).
inline constexpr qsizetype kMaxCardItems = 1'000'000;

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
    // Dates of cards that were taken which are no usable date (a year alone, a text).
    int skippedDates = 0;
    // Contacts whose name or a remark held characters a collection cannot hold
    // (Windows-1252), written in Latin letters (LatinText()).
    int changedNames = 0;
    // Contacts with a name or label in a character set that neither Qt nor ICU knows: that
    // text is not read (never guessed). The sets by their names as the file gives them.
    int unknownCharsetCards = 0;
    QStringList unknownCharsets;
    // A card with more than kMaxCardItems dates and labels: its number in the file (from 1)
    // and its name as far as it was read; reading stopped there.
    int oversizedCard = 0;
    QString oversizedName;
    // The bytes held at least one "BEGIN:VCARD": they are contacts at all.
    bool isVCard = false;
};

// The dates of every card, in file order; within a card the birthday first, then its
// other dates in the card's order. Read are:
//  - BDAY: the birthday;
//  - ANNIVERSARY, X-ANNIVERSARY, X-MS-ANNIVERSARY (Outlook), X-EVOLUTION-ANNIVERSARY,
//    X-KADDRESSBOOK-X-Anniversary (KDE's KContacts in 3.0): the anniversary;
//  - itemN.X-ABDATE with the itemN.X-ABLabel of its group (Apple, iCloud, Google): the
//    label "_$!<Anniversary>!$_" is the anniversary, any other label a date of its own
//    kind with the label as its remark ("_$!<Other>!$_" and none: "Sonstiges");
//  - X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;DATE;TYPE;LABEL (Android):
//    type 1 the anniversary, 3 the birthday, 0 its label as the remark, any other
//    "Sonstiges";
//  - any other X-KADDRESSBOOK-X-Name whose value is a date (a date field of KAddressBook's
//    own): a date of its own kind with the Name as its remark.
// A date is "yyyymmdd", "yyyy-mm-dd", "--mmdd", "--mm-dd" or a date and time; the year
// 0000 and Apple's year for none, 1604 (with or without its mark X-APPLE-OMIT-YEAR), are
// the open year. The same date of the same kind twice in a card is one entry.
// The file may be UTF-8 (with or without its mark) or UTF-16 (with its mark, or without,
// known by the zero bytes of its ASCII letters); a text property names its code page by
// CHARSET (any that Qt or ICU knows) and may be quoted-printable or base64.
Result parse(const QByteArray &bytes);

// parse() step by step from a device: the caller reads a number of lines at a time and lets
// window events run in between. Only a line at a time is held, so a file of any size is
// read in bounded memory. The device must be open and live as long as the reader.
class Reader {
public:
    explicit Reader(QIODevice *device);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // Reads up to `lines` more lines of the file; false once it is read to its end, the
    // device failed (readFailed()) or a card was too large (Result::oversizedCard).
    bool read(qsizetype lines);
    // The entries of the cards finished since the last call (all of them are also counted
    // in result()).
    QList<Entry> takeEntries();
    // The counts so far; its entries are those not yet taken.
    const Result &result() const;
    // Bytes of the device read so far, of all of them (0 when the device cannot tell).
    qint64 position() const;
    qint64 size() const;
    // The device reported an error; what was read before it counts.
    bool readFailed() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace vcard
} // namespace qav
