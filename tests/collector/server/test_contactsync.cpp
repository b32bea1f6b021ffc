// Birthdays from an address-book server, without a server: what the server reported, set
// against the last fetch and the collection's rows, gives the plan; the side file beside
// the collection keeps the last fetch.

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "dav/davaccount.h"
#include "exchange/vcardimport.h"
#include "recordingdisplay.h"
#include "server/addressbookfetch.h"
#include "server/contactsync.h"
#include "server/serversession.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace qav;
using namespace qav::contacts;

// Tests the planning of a birthday sync against an address-book server. makePlan takes a
// ServerReport (changed cards, deleted hrefs and a sync token), the SyncState left by the last
// fetch, and the collection's current rows. It returns a Plan of adds, replacements, questions,
// removal offers and counts, plus the new state. Other tests check applyPlan on a CollectionModel,
// cardUid on raw vCards, the side file's JSON and file handling, and CollectionFiles and
// AddressBookFetch run end to end with a fixed clock, a recording display and scoped dialogs. The
// metatype declarations let SyncState and ServerReport travel in QTest data columns.
Q_DECLARE_METATYPE(qav::contacts::SyncState)
Q_DECLARE_METATYPE(qav::contacts::ServerReport)

namespace {

// The one address book every report and state here uses; a state carrying any other URL is ignored
// by makePlan, as the table row about another address book shows.
const QUrl kBook(QStringLiteral("http://127.0.0.1:5232/anna/kontakte/"));

QString href(const QString &name)
{
    // The href keys cards in a SyncState and in state.card(); since kBook ends in a slash, "anna"
    // gives ".../anna/kontakte/anna.vcf".
    return kBook.toString() + name + QStringLiteral(".vcf");
}

// A vCard 3.0 with a name and the given further lines.
QByteArray vcf(const QString &uid, const QString &name, const QList<QByteArray> &more)
{
    // Lines end in CRLF, as the vCard text format uses.
    QByteArray out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    // An empty uid leaves out the UID line, which stateAfterPlan uses to check that such a card is
    // keyed by its href.
    if (!uid.isEmpty())
        out += "UID:" + uid.toUtf8() + "\r\n";
    out += "FN:" + name.toUtf8() + "\r\n";
    for (const QByteArray &l : more)
        out += l + "\r\n";
    return out + "END:VCARD\r\n";
}

// The rows the vCard reader makes of a card, as the collector's list holds them.
QList<CollectorRow> rowsOf(const QByteArray &card)
{
    QList<CollectorRow> out;
    // Each entry the reader finds becomes one row in reader order, not dimmed; a card with a
    // birthday and an anniversary gives two rows.
    for (const vcard::Entry &e : vcard::parse(card).entries)
        out.append({e.name, e.date, e.zodiac, e.remark, e.symbol, false});
    return out;
}

CollectorRow rowOf(const QByteArray &card, int i = 0)
{
    // value(i) yields a default row when the card has fewer than i+1 entries.
    return rowsOf(card).value(i);
}

// The state a fetch of these cards leaves (each card at etag "1").
SyncState stateOf(const QList<std::pair<QString, QByteArray>> &cards)
{
    // No deleted hrefs and an empty previous state with no rows make every card new, so the plan's
    // state is what a first fetch would leave; every ETag is the quoted "1".
    ServerReport report{kBook, {}, {}, QStringLiteral("token-1")};
    for (const auto &[name, data] : cards)
        report.changed.append({href(name), QStringLiteral("\"1\""), data});
    // Only the state is kept; tests pass the matching rows separately through rowsOf.
    return makePlan(report, {}, {}).state;
}

// Baseline card; the following ones share its UID and differ in one way each: a moved birthday, a
// non-date change, or an added anniversary.
const QByteArray kAnna = vcf(QStringLiteral("uid-anna"), QStringLiteral("Anna Berg"), {"BDAY:1980-05-17"});
const QByteArray kAnnaMoved = vcf(QStringLiteral("uid-anna"), QStringLiteral("Anna Berg"), {"BDAY:1980-06-18"});
const QByteArray kAnnaPhone =
    vcf(QStringLiteral("uid-anna"), QStringLiteral("Anna Berg"), {"BDAY:1980-05-17", "TEL:+49 30 1234"});
const QByteArray kAnnaWed =
    vcf(QStringLiteral("uid-anna"), QStringLiteral("Anna Berg"), {"BDAY:1980-05-17", "ANNIVERSARY:2005-08-20"});
// A birthday without a year ("--0229"), shown later as "29.02.----".
const QByteArray kBen = vcf(QStringLiteral("uid-ben"), QStringLiteral("Ben Roth"), {"BDAY:--0229"});
// A card with no date line at all, used for the skipped counts.
const QByteArray kNoDate = vcf(QStringLiteral("uid-carl"), QStringLiteral("Carl Ohne"), {"TEL:1"});

// A plan as text, so a table can say what it expects.
QStringList shownPlan(const Plan &plan)
{
    // Lines come in a fixed order: adds, replacements, questions, offers, then the counts line.
    // Every expected list follows that order, and row numbers are indexes into the rows given to
    // makePlan.
    QStringList out;
    for (const CollectorRow &r : plan.added)
        out << QStringLiteral("add %1 %2").arg(r.name, r.date);
    for (const Plan::Replace &r : plan.replaced)
        out << QStringLiteral("replace %1 by %2").arg(r.row).arg(r.with.date);
    for (const Plan::Ask &a : plan.userChanged)
        out << QStringLiteral("ask %1 for %2").arg(a.row).arg(a.card.date);
    for (const Plan::Offer &o : plan.removable)
        out << QStringLiteral("offer %1").arg(o.row);
    out << QStringLiteral("cards %1 skipped %2 duplicates %3")
               .arg(plan.cards)
               .arg(plan.skippedCards)
               .arg(plan.duplicates);
    return out;
}

} // namespace

// Each private slot is one test; a slot ending in _data fills the table for the slot of the same
// name without it.
class ContactSyncTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void plan_data();
    void plan();
    void stateAfterPlan();
    void applyingThePlan_data();
    void applyingThePlan();
    void uid_data();
    void uid();
    void sideFileRoundTrip();
    void sideFileNotOurs_data();
    void sideFileNotOurs();
    void sideFileWriting();
    void sideFileFollowsTheCollection_data();
    void sideFileFollowsTheCollection();
    void stoppedWhileWaitingForThePassword();
    void countedAsAFileIs();
};

void ContactSyncTest::plan_data()
{
    // Inputs are the last fetch's state, the rows now in the collection, and the server's report;
    // expected is the plan as shownPlan writes it.
    QTest::addColumn<SyncState>("last");
    QTest::addColumn<QList<CollectorRow>>("rows");
    QTest::addColumn<ServerReport>("report");
    QTest::addColumn<QStringList>("expected");

    const SyncState annaFetched = stateOf({{QStringLiteral("anna"), kAnna}});
    const SyncState twoFetched = stateOf({{QStringLiteral("anna"), kAnna}, {QStringLiteral("ben"), kBen}});
    // A row the user edited (remark and year), so it no longer equals the entry stored for Anna's
    // card.
    CollectorRow annaChanged = rowOf(kAnna);
    annaChanged.remark = QStringLiteral("Schwester");
    annaChanged.date = QStringLiteral("17.05.1981");
    // The default ETag "2" differs from the "1" that stateOf stores, so the card counts as
    // changed; the unchanged-ETag row passes "1" on purpose.
    auto changed = [](const QString &name, const QByteArray &data, const QString &etag = QStringLiteral("\"2\"")) {
        return ServerCard{href(name), etag, data};
    };

    QTest::newRow("a new card is added") << SyncState{} << QList<CollectorRow>{}
                                         << ServerReport{kBook, {changed(QStringLiteral("anna"), kAnna)}, {}, {}}
                                         << QStringList{"add Anna Berg 17.05.1980", "cards 1 skipped 0 duplicates 0"};
    // "--0229" has no year, so the year is shown as dashes: 29.02.----.
    QTest::newRow("29 February without a year")
        << SyncState{} << QList<CollectorRow>{} << ServerReport{kBook, {changed(QStringLiteral("ben"), kBen)}, {}, {}}
        << QStringList{"add Ben Roth 29.02.----", "cards 1 skipped 0 duplicates 0"};
    // Row 0 still equals the stored entry, so the new date replaces it without a question.
    QTest::newRow("a changed birthday replaces its row")
        << annaFetched << rowsOf(kAnna) << ServerReport{kBook, {changed(QStringLiteral("anna"), kAnnaMoved)}, {}, {}}
        << QStringList{"replace 0 by 18.06.1980", "cards 1 skipped 0 duplicates 0"};
    // The same server change, but row 0 no longer equals the stored entry, so the plan asks
    // instead of replacing.
    QTest::newRow("a row the user changed is asked about")
        << annaFetched << QList<CollectorRow>{annaChanged}
        << ServerReport{kBook, {changed(QStringLiteral("anna"), kAnnaMoved)}, {}, {}}
        << QStringList{"ask 0 for 18.06.1980", "cards 1 skipped 0 duplicates 0"};
    // kAnnaPhone keeps the birthday that was stored, so no entry changed and the user's edited row
    // is neither replaced nor asked about.
    QTest::newRow("a card changed elsewhere leaves the user's row alone")
        << annaFetched << QList<CollectorRow>{annaChanged}
        << ServerReport{kBook, {changed(QStringLiteral("anna"), kAnnaPhone)}, {}, {}}
        << QStringList{"cards 1 skipped 0 duplicates 0"};
    // The deleted card's row (index 0) is offered for removal; cards counts changed cards only, so
    // it stays 0.
    QTest::newRow("a deleted card's row is offered")
        << twoFetched << (rowsOf(kAnna) + rowsOf(kBen)) << ServerReport{kBook, {}, {href(QStringLiteral("anna"))}, {}}
        << QStringList{"offer 0", "cards 0 skipped 0 duplicates 0"};
    // Anna's row is already gone from the rows, so there is nothing left to offer.
    QTest::newRow("a deleted card whose row the user removed offers nothing")
        << twoFetched << rowsOf(kBen) << ServerReport{kBook, {}, {href(QStringLiteral("anna"))}, {}}
        << QStringList{"cards 0 skipped 0 duplicates 0"};
    // The stored entries were the birthday and the anniversary; the new card has only the
    // birthday, so the anniversary's row, index 1, is offered.
    QTest::newRow("a date gone from its card is offered")
        << stateOf({{QStringLiteral("anna"), kAnnaWed}}) << rowsOf(kAnnaWed)
        << ServerReport{kBook, {changed(QStringLiteral("anna"), kAnna)}, {}, {}}
        << QStringList{"offer 1", "cards 1 skipped 0 duplicates 0"};
    // Only the new anniversary is added; the birthday still matches its row.
    QTest::newRow("a date added to its card is added")
        << annaFetched << rowsOf(kAnna) << ServerReport{kBook, {changed(QStringLiteral("anna"), kAnnaWed)}, {}, {}}
        << QStringList{"add Anna Berg 20.08.2005", "cards 1 skipped 0 duplicates 0"};
    // Carl's card counts in cards and in skipped because it has no date; Ben's is added: cards 2,
    // skipped 1.
    QTest::newRow("a card without a date is counted")
        << SyncState{} << QList<CollectorRow>{}
        << ServerReport{kBook, {changed(QStringLiteral("carl"), kNoDate), changed(QStringLiteral("ben"), kBen)}, {}, {}}
        << QStringList{"add Ben Roth 29.02.----", "cards 2 skipped 1 duplicates 0"};
    // A body that is not a vCard still counts as one card, and as skipped.
    QTest::newRow("a card the reader cannot use is counted as skipped")
        << SyncState{} << QList<CollectorRow>{}
        << ServerReport{kBook, {changed(QStringLiteral("junk"), "<html>nichts</html>")}, {}, {}}
        << QStringList{"cards 1 skipped 1 duplicates 0"};
    // With no previous state, an identical row already present is counted as a duplicate instead
    // of being added.
    QTest::newRow("an entry already in the collection is not added twice")
        << SyncState{} << rowsOf(kAnna) << ServerReport{kBook, {changed(QStringLiteral("anna"), kAnna)}, {}, {}}
        << QStringList{"cards 1 skipped 0 duplicates 1"};
    // The ETag equals the stored one, so the card is not read even though its data differs:
    // nothing is counted.
    QTest::newRow("an unchanged ETag is not read again")
        << annaFetched << rowsOf(kAnna)
        << ServerReport{kBook, {changed(QStringLiteral("anna"), kAnnaMoved, QStringLiteral("\"1\""))}, {}, {}}
        << QStringList{"cards 0 skipped 0 duplicates 0"};
    // The cards are Anna's stored ones but under another book URL, so the moved birthday is added
    // as new; 18.06.1980 does not equal the 17.05.1980 row, so it is no duplicate.
    QTest::newRow("the state of another address book counts for nothing")
        << SyncState{QUrl(QStringLiteral("http://127.0.0.1:5232/anna/andere/")), {}, annaFetched.cards} << rowsOf(kAnna)
        << ServerReport{kBook, {changed(QStringLiteral("anna"), kAnnaMoved)}, {}, {}}
        << QStringList{"add Anna Berg 18.06.1980", "cards 1 skipped 0 duplicates 0"};
    // Anna is known from the last fetch but her row is gone; a change on the server adds her
    // again.
    QTest::newRow("a changed card whose row was deleted by the user comes back")
        << twoFetched << rowsOf(kBen) << ServerReport{kBook, {changed(QStringLiteral("anna"), kAnnaMoved)}, {}, {}}
        << QStringList{"add Anna Berg 18.06.1980", "cards 1 skipped 0 duplicates 0"};
    // Two cards of one name: the unchanged one keeps its row, the changed one finds its own.
    const QByteArray annaTwo = vcf(QStringLiteral("uid-anna2"), QStringLiteral("Anna Berg"), {"BDAY:1950-01-02"});
    // The rows are ordered annaTwo first, so "replace 1" shows the match goes by stored entry, not
    // by the shared name.
    QTest::newRow("a second card of the same name keeps its row")
        << stateOf({{QStringLiteral("anna"), kAnna}, {QStringLiteral("anna2"), annaTwo}})
        << (rowsOf(annaTwo) + rowsOf(kAnna))
        << ServerReport{kBook, {changed(QStringLiteral("anna"), kAnnaMoved)}, {}, {}}
        << QStringList{"replace 1 by 18.06.1980", "cards 1 skipped 0 duplicates 0"};
}

void ContactSyncTest::plan()
{
    QFETCH(SyncState, last);
    QFETCH(QList<CollectorRow>, rows);
    QFETCH(ServerReport, report);
    QFETCH(QStringList, expected);
    // Comparing text lines makes a failure print the whole plan against the expected one.
    QCOMPARE(shownPlan(makePlan(report, last, rows)), expected);
}

void ContactSyncTest::stateAfterPlan()
{
    // The first fetch: each card with its href, ETag, UID (the href without one) and entries.
    const QByteArray noUid = vcf(QString(), QStringLiteral("Dora Kein"), {"BDAY:19700101"});
    // Three cards with distinct ETags: Anna with two dates, Dora without a UID, Carl without a
    // date.
    const Plan first = makePlan(ServerReport{kBook,
                                             {{href(QStringLiteral("anna")), QStringLiteral("\"a1\""), kAnnaWed},
                                              {href(QStringLiteral("dora")), QStringLiteral("\"d1\""), noUid},
                                              {href(QStringLiteral("carl")), QStringLiteral("\"c1\""), kNoDate}},
                                             {},
                                             QStringLiteral("tok-1")},
                                {}, {});
    QCOMPARE(first.state.addressBook, kBook);
    QCOMPARE(first.state.syncToken, QStringLiteral("tok-1"));
    QCOMPARE(first.state.cards.size(), 3);
    const SyncedCard *anna = first.state.card(href(QStringLiteral("anna")));
    QVERIFY(anna);
    QCOMPARE(anna->uid, QStringLiteral("uid-anna"));
    QCOMPARE(anna->etag, QStringLiteral("\"a1\""));
    // Entries keep the reader's order (birthday, then anniversary), and each stores the row it
    // produced.
    QCOMPARE(anna->entries.size(), 2);
    QCOMPARE(anna->entries.at(0).kind.kind, EntryKind::Birthday);
    QCOMPARE(anna->entries.at(1).kind.kind, EntryKind::Anniversary);
    QCOMPARE(anna->entries.at(1).row, rowOf(kAnnaWed, 1));
    // Without a UID line the card's href serves as its uid.
    QCOMPARE(first.state.card(href(QStringLiteral("dora")))->uid, href(QStringLiteral("dora")));
    // A card without a date is known too, so it is not read again while it stays as it is.
    QVERIFY(first.state.card(href(QStringLiteral("carl")))->entries.isEmpty());

    // A deleted card leaves the state; a changed one takes its new ETag and rows.
    const Plan second = makePlan(ServerReport{kBook,
                                              {{href(QStringLiteral("anna")), QStringLiteral("\"a2\""), kAnnaMoved}},
                                              {href(QStringLiteral("dora"))},
                                              QStringLiteral("tok-2")},
                                 first.state, first.added);
    // first.added stands in for the collection after the first plan was applied.
    QCOMPARE(second.state.syncToken, QStringLiteral("tok-2"));
    // Dora's deletion drops her card; Carl's, not in the report, stays: 3 - 1 = 2.
    QCOMPARE(second.state.cards.size(), 2);
    QVERIFY(!second.state.card(href(QStringLiteral("dora"))));
    QCOMPARE(second.state.card(href(QStringLiteral("anna")))->etag, QStringLiteral("\"a2\""));
    // kAnnaMoved has only a birthday, so Anna's two stored entries become one.
    QCOMPARE(second.state.card(href(QStringLiteral("anna")))->entries.size(), 1);
    QCOMPARE(second.state.card(href(QStringLiteral("anna")))->entries.at(0).row, rowOf(kAnnaMoved));
}

void ContactSyncTest::applyingThePlan_data()
{
    // overwrite answers the question about Anna's row, removeOffered the offer of Ben's row; dates
    // are the rows' dates afterwards, in order.
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("removeOffered");
    QTest::addColumn<QStringList>("dates");
    // No to both: Anna keeps the user's 1981 date and Ben stays; Carl's row is replaced anyway,
    // since a replacement needs no answer.
    QTest::newRow("answers no, no") << false << false
                                    << QStringList{"17.05.1981", "29.02.----", "01.01.2000", "18.06.1980"};
    // Yes to both: Anna takes the server's date and Ben's row goes, leaving 3 rows.
    QTest::newRow("answers yes, yes") << true << true << QStringList{"18.06.1980", "01.01.2000", "18.06.1980"};
}

void ContactSyncTest::applyingThePlan()
{
    QFETCH(bool, overwrite);
    QFETCH(bool, removeOffered);
    QFETCH(QStringList, dates);
    // Anna changed by the user and on the server, Ben deleted on the server, an own entry,
    // Carl's birthday changed on the server.
    const QByteArray carl = vcf(QStringLiteral("uid-carl"), QStringLiteral("Carl"), {"BDAY:1980-05-17"});
    const QByteArray carlMoved = vcf(QStringLiteral("uid-carl"), QStringLiteral("Carl"), {"BDAY:1980-06-18"});
    const SyncState last =
        stateOf({{QStringLiteral("anna"), kAnna}, {QStringLiteral("ben"), kBen}, {QStringLiteral("carl"), carl}});
    CollectorRow annaChanged = rowOf(kAnna);
    annaChanged.date = QStringLiteral("17.05.1981");
    CollectionModel model;
    // A row of the user's own, dimmed, that matches no card, so the plan never touches it.
    CollectorRow own{
        QStringLiteral("Eigener"), QStringLiteral("01.01.2000"), QStringLiteral("Steinbock"), {}, 56, true};
    model.appendRows({annaChanged, rowOf(kBen), own, rowOf(carl)});
    // The entry count starts equal to the 4 rows; after applying it must equal the number of rows
    // left.
    model.setEntryCount(4);
    const Plan plan = makePlan(ServerReport{kBook,
                                            {{href(QStringLiteral("anna")), QStringLiteral("\"2\""), kAnnaMoved},
                                             {href(QStringLiteral("carl")), QStringLiteral("\"2\""), carlMoved}},
                                            {href(QStringLiteral("ben"))},
                                            {}},
                               last, model.rows());
    // Carl's row 3 still equals its stored entry and is replaced; Anna's edited row 0 is asked
    // about; Ben's row 1 is offered.
    QCOMPARE(shownPlan(plan), (QStringList{"replace 3 by 18.06.1980", "ask 0 for 18.06.1980", "offer 1",
                                           "cards 2 skipped 0 duplicates 0"}));
    applyPlan(model, plan, {overwrite}, removeOffered);
    QStringList shownDates;
    for (const CollectorRow &r : model.rows())
        shownDates << r.date;
    QCOMPARE(shownDates, dates);
    QCOMPARE(model.entryCount(), qint64(dates.size()));
    QVERIFY(model.isModified());
    // The user's dimming stays with the row.
    QVERIFY(model.row(removeOffered ? 1 : 2).dimmed);
}

void ContactSyncTest::uid_data()
{
    // Each row gives raw vCard bytes and the UID cardUid must find, or an empty string.
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<QString>("uid");
    QTest::newRow("plain") << QByteArray("BEGIN:VCARD\r\nUID:abc-1\r\nEND:VCARD\r\n") << "abc-1";
    // A line beginning with a space continues the one before, so "abc" and "-2" join into "abc-2".
    QTest::newRow("folded") << QByteArray("BEGIN:VCARD\r\nUID:abc\r\n -2\r\nEND:VCARD\r\n") << "abc-2";
    // The group prefix, the lower-case name and a parameter whose quoted value holds a colon are
    // passed over; the value starts after the first colon outside quotes.
    QTest::newRow("parameters and group")
        << QByteArray("BEGIN:VCARD\nitem1.uid;VALUE=\"a:b\":urn:uuid:42\nEND:VCARD\n") << "urn:uuid:42";
    // "UID:" inside the FN value is not a UID property, so the result is empty.
    QTest::newRow("none") << QByteArray("BEGIN:VCARD\r\nFN:UID:nicht\r\nEND:VCARD\r\n") << "";
}

void ContactSyncTest::uid()
{
    QFETCH(QByteArray, card);
    QFETCH(QString, uid);
    QCOMPARE(cardUid(card), uid);
}

void ContactSyncTest::sideFileRoundTrip()
{
    // Carl's card has no entries; an entry of kind Other with a label is added so the round trip
    // also covers a kind without a fixed name.
    SyncState state = stateOf({{QStringLiteral("anna"), kAnnaWed}, {QStringLiteral("carl"), kNoDate}});
    state.cards[0].entries.append({{EntryKind::Other, QStringLiteral("Namenstag"), 1}, rowOf(kAnna)});
    const std::optional<SyncState> back = fromJson(toJson(state));
    QVERIFY(back);
    // The round trip must give back a state equal in every field.
    QCOMPARE(*back, state);
    // The side file's path is the collection's full path with ".adressbuch" appended.
    QCOMPARE(sideFilePath(QStringLiteral("/tmp/x/Familie.QAV")), QStringLiteral("/tmp/x/Familie.QAV.adressbuch"));
}

void ContactSyncTest::sideFileNotOurs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The replace rows depend on toJson writing exactly "version": 1, "symbol": 3 and "birthday"
    // with this spacing.
    const QByteArray good = toJson(stateOf({{QStringLiteral("anna"), kAnna}}));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << good.left(good.size() / 2);
    QTest::newRow("not JSON") << QByteArray("\"Anna\",\"17.05.1980\",\"Stier\",3,\"\"\r\n");
    QTest::newRow("another program's JSON") << QByteArray(R"({"cards": []})");
    QTest::newRow("a later version") << QByteArray(good).replace("\"version\": 1", "\"version\": 2");
    QTest::newRow("a symbol out of range") << QByteArray(good).replace("\"symbol\": 3", "\"symbol\": 99");
    QTest::newRow("an unknown kind") << QByteArray(good).replace("\"birthday\"", "\"namenstag\"");
    QTest::newRow("an array") << QByteArray("[1, 2]");
}

void ContactSyncTest::sideFileNotOurs()
{
    QFETCH(QByteArray, bytes);
    // The bytes are rejected both as JSON and when read from a side file beside a collection.
    QVERIFY(!fromJson(bytes));
    QTemporaryDir dir;
    const QString collection = dir.filePath(QStringLiteral("Familie.QAV"));
    QVERIFY(test::writeFile(sideFilePath(collection), bytes));
    QVERIFY(!readSideFile(collection));
}

void ContactSyncTest::sideFileWriting()
{
    QTemporaryDir dir;
    const QString collection = dir.filePath(QStringLiteral("Familie.QAV"));
    // The collection is readable by its owner only, which the side file must follow.
    QVERIFY(test::writeFile(collection, "\"x\",\"01.01.2000\",\"Steinbock\",56,\"\"\r\n"));
    QVERIFY(QFile::setPermissions(collection, QFile::ReadOwner | QFile::WriteOwner));
    const SyncState state = stateOf({{QStringLiteral("anna"), kAnna}});
    // A link planted at the side file's name is replaced, the file behind it untouched.
    const QString victim = dir.filePath(QStringLiteral("fremd.txt"));
    QVERIFY(test::writeFile(victim, "fremd"));
    // A symbolic link at the side file's name points to another file; writeSideFile returns 0 on
    // success.
    QVERIFY(QFile::link(victim, sideFilePath(collection)));
    QCOMPARE(writeSideFile(collection, state), 0);
    QCOMPARE(readSideFile(collection), std::optional<SyncState>(state));
    QVERIFY(!QFileInfo(sideFilePath(collection)).isSymLink());
    QFile v(victim);
    QVERIFY(v.open(QIODevice::ReadOnly));
    QCOMPARE(v.readAll(), QByteArray("fremd"));
    // It is as private as the collection.
    QCOMPARE(QFileInfo(sideFilePath(collection)).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFileDevice::Permissions());
    // A FIFO at its name is never read (it would never end).
    const QString fifoCollection = dir.filePath(QStringLiteral("Fifo.QAV"));
    // A FIFO with mode 0600 at the side file's name; readSideFile must return empty instead of
    // waiting on it.
    QCOMPARE(mkfifo(QFile::encodeName(sideFilePath(fifoCollection)).constData(), 0600), 0);
    QVERIFY(!readSideFile(fifoCollection));
    // An empty state leaves no side file behind.
    QCOMPARE(writeSideFile(collection, SyncState{}), 0);
    QVERIFY(!QFileInfo::exists(sideFilePath(collection)));
}

// The file commands read the side file with the collection and write it with it; one that
// cannot be used never keeps the collection from opening, and a new collection has none.
void ContactSyncTest::sideFileFollowsTheCollection_data()
{
    // side is the side file's content; usable says whether it yields a state.
    QTest::addColumn<QByteArray>("side");
    QTest::addColumn<bool>("usable");
    QTest::newRow("ours") << toJson(stateOf({{QStringLiteral("anna"), kAnna}})) << true;
    // Truncated JSON with the right format and version.
    QTest::newRow("broken") << QByteArray("{\"format\": \"Qavimor-Adressbuch\", \"version\": 1, \"cards\": [") << false;
    // Well-formed, but not JSON at all.
    QTest::newRow("foreign") << QByteArray("BEGIN:VCARD\r\nEND:VCARD\r\n") << false;
}

void ContactSyncTest::sideFileFollowsTheCollection()
{
    QFETCH(QByteArray, side);
    QFETCH(bool, usable);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Familie.QAV"));
    const QByteArray collection = "\"Anna Berg\",\"17.05.1980\",\"Stier\",3,\"Geburtstag\"\r\n";
    QVERIFY(test::writeFile(path, collection));
    QVERIFY(test::writeFile(sideFilePath(path), side));
    FixedClock clock(QDate(2024, 5, 17));
    test::RecordingDisplay display;
    CollectionModel model;
    CollectionFiles files(model, display, clock);
    AddressBookLink link;
    // The link is registered with the file commands, so opening, saving and a new collection carry
    // its state along.
    files.addSideFile(&link);
    test::ScopedDialogs dialogs;

    // The collection opens with one row even when the side file is broken or foreign, and no
    // message is shown.
    QCOMPARE(files.OpenFromCommandLine(path), CollectionFiles::Outcome::Done);
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(dialogs->messages().isEmpty());
    QCOMPARE(link.state().isEmpty(), !usable);
    // One that was there but cannot be used is said by the next fetch's box.
    QCOMPARE(link.unusableSideFile(), usable ? QString() : sideFilePath(path));

    // Saved under a new name, the side file goes with it; the collection's bytes are as before.
    const QString other = dir.filePath(QStringLiteral("Kopie.QAV"));
    // The dialog answers the Save As question with this file name.
    dialogs->answerText(other);
    QCOMPARE(files.SaveAs(), CollectionFiles::Outcome::Done);
    QFile saved(other);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), collection);
    // An unusable side file is not copied to the new name.
    QCOMPARE(QFileInfo::exists(sideFilePath(other)), usable);
    if (usable)
        QCOMPARE(readSideFile(other), std::optional<SyncState>(link.state()));

    // A new collection forgets it.
    model.setModified(false);
    // After New the link holds no state.
    QCOMPARE(files.New(), CollectionFiles::Outcome::Done);
    QVERIFY(link.state().isEmpty());
}

// A secret store that takes its time (it asks to be unlocked): the stop ends the command
// at once, and the store's late answer starts nothing.
void ContactSyncTest::stoppedWhileWaitingForThePassword()
{
    // Reading keeps the callback without calling it, as a store waiting to be unlocked would;
    // writing and removing answer Ok at once.
    struct SlowStore final : dav::SecretStore {
        std::function<void(dav::SecretResult, const QString &)> pending;
        void read(const QString &, std::function<void(dav::SecretResult, const QString &)> done) override
        {
            pending = std::move(done);
        }
        void write(const QString &, const QString &, std::function<void(dav::SecretResult)> done) override
        {
            done(dav::SecretResult::Ok);
        }
        void remove(const QString &, std::function<void(dav::SecretResult)> done) override
        {
            done(dav::SecretResult::Ok);
        }
    } store;
    test::clearSettings();
    // An account whose address book is kBook, so the fetch reads its password from the store.
    QVERIFY(dav::SaveAccount({QUrl(QStringLiteral("http://127.0.0.1:9/")), QStringLiteral("langsam"), kBook, {}}));
    FixedClock clock(QDate(2024, 5, 17));
    test::RecordingDisplay display;
    CollectionModel model;
    CollectionFiles files(model, display, clock);
    AddressBookLink link;
    ServerSession session(nullptr, &store);
    AddressBookFetch command(model, display, files, session, link);
    test::ScopedDialogs dialogs;
    // run reaches the password read and waits there: the command runs, the file commands are busy,
    // and the store holds the callback.
    command.run();
    QVERIFY(command.isRunning());
    QVERIFY(files.isBusy());
    QVERIFY(store.pending);
    // stop takes effect at once, without waiting for the store, and frees the file commands.
    command.stop();
    QVERIFY(!command.isRunning());
    QVERIFY(!files.isBusy());
    QCOMPARE(display.statusTexts.last(), QString::fromUtf8(AddressBookFetch::kStopped));
    // The store answers late with a password; nothing starts: no request and no dialog.
    store.pending(dav::SecretResult::Ok, QStringLiteral("spaet"));
    QVERIFY(!command.isRunning());
    QVERIFY(!session.client().isBusy());
    QVERIFY(dialogs->records().isEmpty());
}

// The server's cards are counted as a contacts file's: the summary names contacts (not
// entries) whose names were rewritten, unusable dates, and code pages that are not known.
void ContactSyncTest::countedAsAFileIs()
{
    // The year-only BDAY is an unusable date; both anniversary lines give entries.
    const QByteArray yearOnly = vcf(QStringLiteral("uid-jahr"), QStringLiteral("Łucja Jahr"),
                                    {"BDAY:1985", "ANNIVERSARY:2010-06-05", "X-MS-ANNIVERSARY:2011-06-05"});
    // FN declares a charset the reader does not know, so that text is not read; the card's
    // birthday is still taken.
    const QByteArray unknown = "BEGIN:VCARD\r\nVERSION:2.1\r\nUID:uid-x\r\nN:Petrov;Ivan\r\n"
                               "FN;CHARSET=X-UNBEKANNT:\xC8\r\nBDAY:19700102\r\nEND:VCARD\r\n";
    const ServerReport report{kBook,
                              {{href(QStringLiteral("jahr")), QStringLiteral("\"1\""), yearOnly},
                               {href(QStringLiteral("x")), QStringLiteral("\"1\""), unknown}},
                              {},
                              {}};
    const Plan plan = makePlan(report, {}, {});
    // Three rows: Łucja's two anniversaries and the second card's birthday; the year-only birthday
    // counts as one skipped date.
    QCOMPARE(plan.added.size(), 3);
    // The summary receives the same counts a contacts file would pass, so the text matches a file
    // import.
    QCOMPARE(
        CollectionFiles::contactsSummary(plan.added.size(), plan.skippedCards, plan.changedNames, plan.skippedDates,
                                         plan.unknownCharsetCards, plan.unknownCharsets),
        (QStringList{"Aus den Kontakten wurden 3 Jahrestage übernommen.", "Kein Kontakt wurde übersprungen.",
                     "1 unbrauchbares Datum wurde übersprungen.", "1 Name wurde in lateinische Schrift umgeschrieben.",
                     "Bei 1 Kontakt wurde ein Text in unbekanntem Zeichensatz (X-UNBEKANNT) nicht gelesen."}));
}

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(ContactSyncTest)
#include "test_contactsync.moc"
