#pragma once

// Birthdays and anniversaries from an address-book server into a collection: what the
// server reported, set against what the last fetch brought and what the collection holds
// now, gives a plan of rows to add, replace, ask about and offer for removal. No windows,
// no network: the fetch hands the server's answer in, the command shows the plan.
//
// The collection file stays exactly as the other programs read it; where an entry came
// from lives in a side file beside it ("<collection file name>.adressbuch", JSON): the
// address book, the sync token, and per card its href, ETag, UID and each entry's kind
// with the row exactly as it was added. A row that no longer equals it was changed by the
// user.

#include "collection/collectionmodel.h"
#include "exchange/vcardimport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace qav::contacts {

// What an entry of a card is: its birthday, its anniversary, or a date of another kind
// with its label. With the card's UID (and a number for a second date of the same kind)
// it names the entry from one fetch to the next.
struct EntryKind {
    enum Kind { Birthday, Anniversary, Other };
    Kind kind = Birthday;
    QString label;  // Other: the remark the reader gave it
    int number = 0; // 0 for the first date of its kind in the card, 1 for a second ...
    bool operator==(const EntryKind &) const = default;
};

// The kind of an entry the vCard reader made (its symbol and remark say it).
EntryKind kindOf(const vcard::Entry &entry);

struct SyncedEntry {
    EntryKind kind;
    CollectorRow row; // exactly as it was added (or as the user accepted it); never dimmed
    bool operator==(const SyncedEntry &) const = default;
};

struct SyncedCard {
    QString href; // the card's address on the server (absolute)
    QString etag;
    QString uid; // the card's UID; its href when it has none
    QList<SyncedEntry> entries;
    bool operator==(const SyncedCard &) const = default;
};

// What the last fetch left: the side file's content.
struct SyncState {
    QUrl addressBook;
    QString syncToken; // empty: the server offered none (or the next fetch lists all)
    QList<SyncedCard> cards;
    bool isEmpty() const { return addressBook.isEmpty() && cards.isEmpty(); }
    const SyncedCard *card(const QString &href) const;
    bool operator==(const SyncState &) const = default;
};

// The side file's name for a collection at `collectionPath`.
QString sideFilePath(const QString &collectionPath);
QByteArray toJson(const SyncState &state);
// nullopt for anything that is not a side file of this kind (broken, foreign, another version).
std::optional<SyncState> fromJson(const QByteArray &bytes);
// Reads the side file of `collectionPath`: nullopt when there is none or it cannot be used.
// One written with another content of the collection (`stale`) comes without its sync token.
std::optional<SyncState> readSideFile(const QString &collectionPath, bool *stale = nullptr);
// Writes it atomically (qav::replaceFile; a link planted at its name is replaced, never
// written through), with a hash of the collection file as it is now; an empty state removes
// a side file left from before. 0 or an error code.
int writeSideFile(const QString &collectionPath, const SyncState &state);

// One card as the server reported it.
struct ServerCard {
    QString href;
    QString etag;
    QByteArray data; // the vCard
};

// What a fetch brought: the cards that are new or changed since the state's token (or,
// without one, whose ETag differs from the state's), the hrefs of cards gone, the new token.
struct ServerReport {
    QUrl addressBook;
    QList<ServerCard> changed;
    QList<QString> removed;
    QString syncToken;
    // Cards that were asked for but did not come (the server left them out of its answer):
    // the token stays that of before, so the next fetch asks for them again.
    int missing = 0;
};

// The card's UID: the unfolded value of its UID property, empty when it has none.
QString cardUid(const QByteArray &card);

struct Plan {
    struct Replace {
        int row; // in the rows handed to makePlan()
        CollectorRow with;
    };
    // A row the user changed since the fetch that added it, whose card now says something else.
    struct Ask {
        int row;
        CollectorRow card; // what the card says now
    };
    // A row of a card that was deleted on the server (or a date gone from its card).
    struct Offer {
        int row;
    };
    QList<CollectorRow> added;
    QList<Replace> replaced;
    QList<Ask> userChanged;
    QList<Offer> removable;
    // Counted as a contacts file is: the cards read (the changed ones), those without a usable
    // date (a card the reader cannot use counts here too), unusable dates beside usable ones,
    // contacts whose names were rewritten in Latin letters, contacts with a text in a code page
    // that is not known (and those code pages).
    int cards = 0;
    int skippedCards = 0;
    int skippedDates = 0;
    int changedNames = 0;
    int unknownCharsetCards = 0;
    QStringList unknownCharsets;
    // Entries that already stood in the collection as the card gives them (not added twice).
    int duplicates = 0;
    // Cards the server left out of its answer (ServerReport::missing).
    int missing = 0;
    SyncState state; // the state after the plan is carried out
    bool changesRows() const
    {
        return !added.isEmpty() || !replaced.isEmpty() || !userChanged.isEmpty() || !removable.isEmpty();
    }
};

// The plan for `report` against `last` (empty: every card is new) and the collection's `rows`
// now. A state of another address book counts as empty.
Plan makePlan(const ServerReport &report, const SyncState &last, const QList<CollectorRow> &rows);

// Carries the plan out on the model, as one change per kind: replaces, the user-changed rows
// whose answer in `overwrite` (one per plan.userChanged) is true, removes the offered rows
// when `removeOffered`, appends the added ones. Returns the rows removed.
int applyPlan(CollectionModel &model, const Plan &plan, const QList<bool> &overwrite, bool removeOffered);

// Two rows are the same entry when all that is stored of them is equal (not the dimming).
bool sameEntry(const CollectorRow &a, const CollectorRow &b);

} // namespace qav::contacts
