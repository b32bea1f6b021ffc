// Birthdays from real address-book servers (Radicale and Xandikos on the loopback) through
// the real collector window: its menu item, panel 5, the summary box and the question about
// deleted cards, and the side file written on save and read on open.

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "collection/collectionundo.h"
#include "core/collectionfile.h"
#include "dav/davaccount.h"
#include "dav/davclient.h"
#include "realserver.h"
#include "server/addressbookfetch.h"
#include "server/contactfetch.h"
#include "server/contactsync.h"
#include "server/serversession.h"
#include "testsupport.h"
#include "window/samtabs.h"

#include <QTreeView>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace qav;
using namespace qav::test;

namespace {

const QString kSummaryTitle = QString::fromUtf8(CollectionFiles::kContactsTitle);
const QString kQuestionTitle = QString::fromUtf8(AddressBookFetch::kTitle);

QByteArray card(const QByteArray &version, const QByteArray &uid, const QByteArray &name, const QList<QByteArray> &more)
{
    QByteArray out =
        "BEGIN:VCARD\r\nVERSION:" + version + "\r\nUID:" + uid + "\r\nFN:" + name + "\r\nN:" + name + ";;;;\r\n";
    for (const QByteArray &l : more)
        out += l + "\r\n";
    return out + "END:VCARD\r\n";
}

// Both real servers, each case run against each.
const std::pair<RealServer::Kind, const char *> kServers[] = {{RealServer::Kind::Radicale, "Radicale"},
                                                              {RealServer::Kind::Xandikos, "Xandikos"}};

// The book: a birthday with its year and a wedding day, one without a year (--MMDD), one on
// 29 February, a card without any date.
const QList<std::pair<QString, QByteArray>> kBook{
    {QStringLiteral("anna.vcf"), card("3.0", "uid-anna", "Anna Berg", {"BDAY:1980-05-17", "ANNIVERSARY:2005-08-20"})},
    {QStringLiteral("carl.vcf"), card("4.0", "uid-carl", "Carl Ohnejahr", {"BDAY:--0612"})},
    {QStringLiteral("dora.vcf"), card("3.0", "uid-dora", "Dora Schalt", {"BDAY:1996-02-29"})},
    {QStringLiteral("emil.vcf"), card("3.0", "uid-emil", "Emil Ohnedatum", {"TEL:+49 30 1"})},
};

QStringList shownRows(const CollectionModel &model)
{
    QStringList out;
    for (const CollectorRow &r : model.rows())
        out << QStringList{r.name, r.date, r.zodiac, QString::number(r.symbol), r.remark}.join(QLatin1Char('|'));
    return out;
}

struct Collector {
    FixedClock clock{QDate(2024, 5, 17)};
    std::unique_ptr<SamTabs> w;
    Collector()
    {
        w = std::make_unique<SamTabs>(clock);
        showActive(w.get());
    }
    SamTabs *operator->() { return w.get(); }
    // Clicks "Vom Adressbuch-Server holen" in the real menu of the server button and waits
    // until the command has ended.
    bool fetch()
    {
        QSignalSpy ended(&w->addressBookFetch(), &AddressBookFetch::finished);
        QMenu *menu = w->serverButton()->menu();
        bool clicked = false;
        // The menu opens modal-less under the offscreen platform; its item is triggered as a
        // click on it does.
        QTimer::singleShot(0, menu, [menu, this, &clicked] {
            if (menu->actions().contains(w->fetchContactsAction())) {
                menu->setActiveAction(w->fetchContactsAction());
                QTest::keyClick(menu, Qt::Key_Return);
                clicked = true;
            }
        });
        w->serverButton()->click();
        if (!clicked)
            return false;
        return ended.count() > 0 || ended.wait(60000);
    }
};

// An address book on the loopback with two cards, whose first multiget answer leaves the
// second card out (404 inside the 207). A sync from its token reports nothing new.
class FlakyBook : public QObject {
public:
    bool listen()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
        return m_server.listen(QHostAddress::LocalHost);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }
    QUrl book() const { return url().resolved(QUrl(QStringLiteral("/anna/kontakte/"))); }

private:
    static QByteArray response(const QByteArray &href, const QByteArray &inner)
    {
        return "<d:response><d:href>" + href + "</d:href>" + inner + "</d:response>";
    }
    static QByteArray ok(const QByteArray &props)
    {
        return "<d:propstat><d:prop>" + props + "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>";
    }
    QByteArray answer(const QByteArray &body)
    {
        const QByteArray cards[2][2] = {
            {"/anna/kontakte/anna.vcf",
             "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:uid-anna\r\nFN:Anna\r\nN:Anna;;;;\r\nBDAY:1980-05-17\r\nEND:VCARD\r\n"},
            {"/anna/kontakte/bert.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:uid-bert\r\nFN:Bert\r\nN:Bert;;;;\r\nBDAY:"
                                        "1970-01-02\r\nEND:VCARD\r\n"}};
        QByteArray out = "<?xml version=\"1.0\"?>\n<d:multistatus xmlns:d=\"DAV:\" "
                         "xmlns:c=\"urn:ietf:params:xml:ns:carddav\">";
        if (body.contains("sync-collection")) {
            if (!body.contains("token/1"))
                for (const auto &c : cards)
                    out += response(c[0], ok("<d:getetag>\"1\"</d:getetag>"));
            out += "<d:sync-token>http://example.org/token/1</d:sync-token>";
        } else if (body.contains("addressbook-multiget")) {
            ++m_multigets;
            for (const auto &c : cards) {
                if (!body.contains(c[0]))
                    continue;
                if (m_multigets == 1 && c[0].endsWith("bert.vcf"))
                    out += response(c[0], "<d:status>HTTP/1.1 404 Not Found</d:status>");
                else
                    out +=
                        response(c[0], ok("<d:getetag>\"1\"</d:getetag><c:address-data>" + c[1] + "</c:address-data>"));
            }
        }
        return out + "</d:multistatus>\n";
    }
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer.left(end);
            qsizetype length = 0;
            for (const QByteArray &line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (buffer.size() < end + 4 + length)
                return;
            const QByteArray body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            const QByteArray reply = answer(body);
            socket->write("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml; charset=utf-8\r\n"
                          "Content-Length: " +
                          QByteArray::number(reply.size()) + "\r\n\r\n" + reply);
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_multigets = 0;
};

} // namespace

class ContactSyncServerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { clearSettings(); }
    void birthdaysInThenOnlyWhatChanged_data();
    void birthdaysInThenOnlyWhatChanged();
    void errorsChangeNothing_data();
    void errorsChangeNothing();
    void largeBookInBatchesAndStop();
    void untrustedCertificate_data();
    void untrustedCertificate();
    void byETagsWithoutSync_data();
    void byETagsWithoutSync();
    void noServerSetUp_data();
    void noServerSetUp();
    void staleSideFileReconciled();
    void cardLeftOutFetchedLater();
    void fetchTakenBackComesAgain();
};

void ContactSyncServerTest::birthdaysInThenOnlyWhatChanged_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("removeDeleted");
    for (const auto &[kind, name] : kServers) {
        QTest::addRow("%s, deleted card kept", name) << int(kind) << false;
        QTest::addRow("%s, deleted card removed", name) << int(kind) << true;
    }
}

void ContactSyncServerTest::birthdaysInThenOnlyWhatChanged()
{
    QFETCH(int, kind);
    QFETCH(bool, removeDeleted);
    RealServer server(static_cast<RealServer::Kind>(kind));
    const QString why = server.start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    for (const auto &[name, data] : kBook)
        QVERIFY2(server.putCard(name, data).status / 100 == 2, qPrintable(name));
    QVERIFY(dav::SaveAccount({server.url(), server.user(), server.addressBookUrl(), QUrl()}));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Familie.QAV"));
    QStringList rowsAfterFirst;
    {
        ScopedDialogs dialogs;
        // No secret store answers in the test: the password is asked for.
        dialogs->answerText(server.password());
        QString panelAtSummary;
        Collector c;
        dialogs->onShow = [&](const DialogRecord &r) {
            if (r.title == kSummaryTitle)
                panelAtSummary = c->panelText(5);
        };
        QVERIFY(c.fetch());
        const QList<DialogRecord> &records = dialogs->records();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0).kind, QStringLiteral("password"));
        QCOMPARE(records.at(0).title, QString::fromUtf8(ServerSession::kPasswordTitle));
        // The password is never recorded.
        QCOMPARE(records.at(0).answer, QString::fromLatin1(ScriptedDialogs::kPasswordShown));
        QCOMPARE(records.at(1).title, kSummaryTitle);
        QCOMPARE(records.at(1).text, QStringLiteral("Aus den Kontakten wurden 4 Jahrestage übernommen.\n"
                                                    "1 Kontakt ohne Datum wurde übersprungen."));
        QCOMPARE(panelAtSummary, QStringLiteral(" Adressbuch wird geholt.. 100 %"));
        QCOMPARE(c->panelText(5), QStringLiteral("Bereit."));
        QStringList rows = shownRows(c->model());
        rows.sort();
        QCOMPARE(rows, (QStringList{"Anna Berg|17.05.1980|Stier|3|Geburtstag", "Anna Berg|20.08.2005|Löwe|4|Jahrestag",
                                    "Carl Ohnejahr|12.06.----|Zwillinge|3|Geburtstag",
                                    "Dora Schalt|29.02.1996|Fische|3|Geburtstag"}));
        QVERIFY(c->model().isModified());
        rowsAfterFirst = shownRows(c->model());

        // A save that fails writes no side file either.
        dialogs->clear();
        const QString nowhere = dir.filePath(QStringLiteral("fehlt/Familie.QAV"));
        QCOMPARE(c->files().WriteCollection(nowhere), CollectionFiles::Outcome::Failed);
        QVERIFY(!QFileInfo::exists(contacts::sideFilePath(nowhere)));

        // Saved under a name: the side file beside it; the collection holds its records only.
        dialogs->clear();
        dialogs->answerText(path);
        QCOMPARE(c->files().SaveAs(), CollectionFiles::Outcome::Done);
        QVERIFY(QFileInfo::exists(contacts::sideFilePath(path)));
        QByteArray plain;
        for (const CollectionEntry &e : c->model().toEntries())
            plain += formatRecord(e) + "\r\n";
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), plain);
        QCOMPARE(contacts::readSideFile(path), std::optional(c->addressBookLink().state()));
    }

    // Anna's birthday changed and Carl's card deleted by another client.
    QVERIFY(server.putCard(QStringLiteral("anna.vcf"),
                           card("3.0", "uid-anna", "Anna Berg", {"BDAY:1980-05-18", "ANNIVERSARY:2005-08-20"}))
                    .status /
                100 ==
            2);
    QCOMPARE(server.request("DELETE", server.addressBookUrl().resolved(QUrl(QStringLiteral("carl.vcf")))).status / 100,
             2);

    ScopedDialogs dialogs;
    Collector c;
    // Opened again: the side file is read with the collection.
    dialogs->answerText(path);
    c->toolButton(12)->click();
    QCOMPARE(shownRows(c->model()), rowsAfterFirst);
    QCOMPARE(c->addressBookLink().state().cards.size(), 4);
    dialogs->clear();
    // Anna's birthday is the clicked entry, shown on the line above the list.
    QTreeView *list = c->reportView();
    const QModelIndex anna =
        c->model().index(int(rowsAfterFirst.indexOf(QStringLiteral("Anna Berg|17.05.1980|Stier|3|Geburtstag"))), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(anna).center());
    auto *entryLine = c->findChild<QLabel *>(QStringLiteral("lblJT"));
    QVERIFY(entryLine->text().contains(QStringLiteral("17.05.1980")));
    const int before = server.requests().size();
    // The password typed before is still known in this program.
    dialogs->answer(MsgResult::Ok);
    dialogs->answer(removeDeleted ? MsgResult::Yes : MsgResult::No);
    QVERIFY(c.fetch());
    const QList<DialogRecord> messages = dialogs->messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(0).title, kSummaryTitle);
    QCOMPARE(messages.at(0).text, QStringLiteral("Aus den Kontakten wurde kein Jahrestag übernommen.\n"
                                                 "Kein Kontakt wurde übersprungen.\n"
                                                 "1 Jahrestag wurde durch das geänderte Datum ersetzt.\n"
                                                 "1 Jahrestag stammt von einem gelöschten Kontakt."));
    QCOMPARE(messages.at(1).title, kQuestionTitle);
    QCOMPARE(messages.at(1).defaultButton, MsgResult::No);
    QCOMPARE(messages.at(1).text, QStringLiteral("Diese Jahrestage stammen von Kontakten, die im Adressbuch gelöscht "
                                                 "wurden\n(oder deren Datum dort entfernt wurde):\n\n"
                                                 "Carl Ohnejahr  12.06.----  Geburtstag\n\n"
                                                 "Sollen sie aus der Sammlung entfernt werden ?"));
    // Only the two entries are touched: Anna's birthday in its place, Carl's as answered.
    QStringList expected = rowsAfterFirst;
    expected.replaceInStrings(QStringLiteral("Anna Berg|17.05.1980|Stier"),
                              QStringLiteral("Anna Berg|18.05.1980|Stier"));
    if (removeDeleted)
        expected.removeAll(QStringLiteral("Carl Ohnejahr|12.06.----|Zwillinge|3|Geburtstag"));
    QCOMPARE(shownRows(c->model()), expected);
    // The line above the list never shows a date the fetch replaced.
    QVERIFY2(!entryLine->text().contains(QStringLiteral("17.05.1980")), qPrintable(entryLine->text()));
    QCOMPARE(c->model().entryCount(), qint64(expected.size()));
    QCOMPARE(c->addressBookLink().state().cards.size(), 3);
    // Only Anna's card was fetched again (one multiget), after the changes were asked for.
    QCOMPARE(server.count(QStringLiteral("REPORT"), before), 2);
    QCOMPARE(c->panelText(5), QStringLiteral("Bereit."));
}

void ContactSyncServerTest::errorsChangeNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("wrongPassword");
    for (const auto &[kind, name] : kServers) {
        QTest::addRow("%s, wrong password", name) << int(kind) << true;
        QTest::addRow("%s, no such address book", name) << int(kind) << false;
    }
}

void ContactSyncServerTest::errorsChangeNothing()
{
    QFETCH(int, kind);
    QFETCH(bool, wrongPassword);
    RealServer server(static_cast<RealServer::Kind>(kind));
    const QString why = server.start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVERIFY(server.putCard(QStringLiteral("anna.vcf"), kBook.first().second).status / 100 == 2);
    const QUrl book = wrongPassword ? server.addressBookUrl()
                                    : server.addressBookUrl().resolved(QUrl(QStringLiteral("../gibtsnicht/")));
    // Each row its own user name, so no password typed in an earlier row is known.
    QVERIFY(dav::SaveAccount({server.url(), server.user(), book, QUrl()}));
    ServerSession::typedPasswords().remove(dav::SecretAccountName(dav::LoadAccount()), [](dav::SecretResult) {});

    ScopedDialogs dialogs;
    Collector c;
    c->model().appendRow(
        {QStringLiteral("Eigener"), QStringLiteral("01.01.2000"), QStringLiteral("Steinbock"), {}, 56, false});
    dialogs->answerText(wrongPassword ? QStringLiteral("falsch") : server.password());
    QVERIFY(c.fetch());
    const QList<DialogRecord> messages = dialogs->messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).title, QString::fromUtf8(AddressBookFetch::kErrorTitle));
    QCOMPARE(messages.at(0).icon, MsgIcon::Critical);
    dav::Error error;
    error.kind = wrongPassword ? dav::ErrorKind::Unauthorized : dav::ErrorKind::NotFound;
    QVERIFY2(messages.at(0).text.startsWith(dav::ErrorText(error) + QLatin1Char('\n')),
             qPrintable(messages.at(0).text));
    QVERIFY(messages.at(0).text.endsWith(QStringLiteral("\n\nEs wurde nichts verändert.")));
    QCOMPARE(c->model().rowCount(), 1);
    QVERIFY(!c->model().isModified());
    QVERIFY(c->addressBookLink().state().isEmpty());
    QCOMPARE(c->panelText(5), QStringLiteral("Bereit."));
    // A refused password is asked for again at the next fetch.
    if (wrongPassword) {
        dialogs->clear();
        dialogs->answerText(server.password());
        QVERIFY(c.fetch());
        QCOMPARE(dialogs->records().first().kind, QStringLiteral("password"));
        QCOMPARE(c->model().rowCount(), 3);
    }
}

// A book of 250 cards comes in batches of 100 with the progress in panel 5; Escape during
// the fetch stops it and adds nothing; meanwhile the window's file commands wait.
// A fetch taken back takes its rows out and puts the state of the fetch before it back, token
// and all: the next fetch brings the same cards again; done again, it is as after the fetch.
void ContactSyncServerTest::fetchTakenBackComesAgain()
{
    RealServer server(RealServer::Kind::Radicale);
    const QString why = server.start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    for (const auto &[name, data] : kBook)
        QVERIFY2(server.putCard(name, data).status / 100 == 2, qPrintable(name));
    QVERIFY(dav::SaveAccount({server.url(), server.user(), server.addressBookUrl(), QUrl()}));
    ServerSession::typedPasswords().write(dav::SecretAccountName(dav::LoadAccount()), server.password(),
                                          [](dav::SecretResult) {});
    ScopedDialogs dialogs;
    Collector c;
    QVERIFY(c.fetch());
    QCOMPARE(c->model().rowCount(), 4);
    const QStringList firstRows = shownRows(c->model());
    const contacts::SyncState first = c->addressBookLink().state();
    QVERIFY(!first.syncToken.isEmpty());
    QCOMPARE(c->history().stack().undoText(), QStringLiteral("Vom Adressbuch-Server holen"));

    // A card added on the server comes with the next fetch (from the token), as its own step.
    QVERIFY(
        server.putCard(QStringLiteral("frida.vcf"), card("3.0", "uid-frida", "Frida Neu", {"BDAY:2001-03-04"})).status /
            100 ==
        2);
    QVERIFY(c.fetch());
    QCOMPARE(c->model().rowCount(), 5);
    const QStringList secondRows = shownRows(c->model());
    const contacts::SyncState second = c->addressBookLink().state();
    QCOMPARE(c->history().stack().count(), 2);

    // Taken back: the rows and the state of the first fetch.
    QVERIFY(c->history().undo());
    QCOMPARE(shownRows(c->model()), firstRows);
    QCOMPARE(c->addressBookLink().state(), first);
    // Done again: as after the second.
    QVERIFY(c->history().redo());
    QCOMPARE(shownRows(c->model()), secondRows);
    QCOMPARE(c->addressBookLink().state(), second);
    // Taken back and fetched again: Frida comes again.
    QVERIFY(c->history().undo());
    QVERIFY(c.fetch());
    QCOMPARE(shownRows(c->model()), secondRows);
    QCOMPARE(c->addressBookLink().state().cards.size(), second.cards.size());
    // Both fetches taken back: nothing of them is left, and the next fetch brings all again.
    QVERIFY(c->history().undo());
    QVERIFY(c->history().undo());
    QCOMPARE(c->model().rowCount(), 0);
    QVERIFY(c->addressBookLink().state().isEmpty());
    QVERIFY(!c->model().isModified());
    QVERIFY(c.fetch());
    QCOMPARE(c->model().rowCount(), 5);
}

void ContactSyncServerTest::largeBookInBatchesAndStop()
{
    RealServer server(RealServer::Kind::Radicale);
    const QString why = server.start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    constexpr int kCards = 250;
    for (int i = 0; i < kCards; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray date = QDate(1950, 1, 1).addDays(i * 97).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        QVERIFY(
            server.putCard(QStringLiteral("k%1.vcf").arg(i), card("3.0", "uid-" + n, "Kontakt " + n, {"BDAY:" + date}))
                    .status /
                100 ==
            2);
    }
    QVERIFY(dav::SaveAccount({server.url(), server.user(), server.addressBookUrl(), QUrl()}));
    ServerSession::typedPasswords().write(dav::SecretAccountName(dav::LoadAccount()), server.password(),
                                          [](dav::SecretResult) {});

    ScopedDialogs dialogs;
    Collector c;
    // Panel 5 as it changes while the fetch runs.
    QStringList panel5;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (panel5.isEmpty() || panel5.last() != c->panelText(5))
            panel5 << c->panelText(5);
    });
    watch.start();
    const int before = server.requests().size();
    QVERIFY(c.fetch());
    watch.stop();
    QCOMPARE(c->model().rowCount(), kCards);
    QCOMPARE(server.count(QStringLiteral("REPORT"), before), 1 + 3); // sync, then three multigets
    QVERIFY2(panel5.contains(QStringLiteral(" Adressbuch wird geholt.. 40 %")), qPrintable(panel5.join('|')));
    QVERIFY2(panel5.contains(QStringLiteral(" Adressbuch wird geholt.. 80 %")), qPrintable(panel5.join('|')));

    // Again from the start in a new collection, stopped by Escape after the first batch.
    Collector d;
    dialogs->clear();
    QSignalSpy ended(&d->addressBookFetch(), &AddressBookFetch::finished);
    bool stopShown = false;
    bool openRefused = false;
    QTimer stopper;
    stopper.setInterval(1);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (!d->panelText(5).endsWith(QStringLiteral("40 %")))
            return;
        stopper.stop();
        stopShown = d->stopServerAction()->isVisible() && d->stopServerAction()->isEnabled();
        // The collection is not opened while the fetch runs: no dialog comes up.
        d->toolButton(12)->click();
        openRefused = dialogs->records().isEmpty();
        QTest::keyClick(d->reportView(), Qt::Key_Escape);
    });
    stopper.start();
    d->fetchContactsAction()->trigger();
    QVERIFY(ended.count() > 0 || ended.wait(60000));
    QVERIFY(stopShown);
    QVERIFY(openRefused);
    QCOMPARE(d->panelText(5), QString::fromUtf8(AddressBookFetch::kStopped));
    QCOMPARE(d->model().rowCount(), 0);
    QVERIFY(!d->model().isModified());
    QVERIFY(d->addressBookLink().state().isEmpty());
    QVERIFY(dialogs->messages().isEmpty());
    QVERIFY(!d->stopServerAction()->isVisible());
    QVERIFY(d->serverButton()->isEnabled());
}

// A certificate the system does not trust is shown with its fingerprint and taken only on Yes,
// then remembered for the server.
void ContactSyncServerTest::untrustedCertificate_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void ContactSyncServerTest::untrustedCertificate()
{
    QFETCH(bool, accept);
    RealServer server(RealServer::Kind::RadicaleTls);
    const QString why = server.start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVERIFY(server.putCard(QStringLiteral("anna.vcf"), kBook.first().second).status / 100 == 2);
    QVERIFY(dav::SaveAccount({server.url(), server.user(), server.addressBookUrl(), QUrl()}));
    ServerSession::typedPasswords().write(dav::SecretAccountName(dav::LoadAccount()), server.password(),
                                          [](dav::SecretResult) {});
    ScopedDialogs dialogs;
    Collector c;
    dialogs->answer(accept ? MsgResult::Yes : MsgResult::No);
    QVERIFY(c.fetch());
    const QList<DialogRecord> messages = dialogs->messages();
    QVERIFY(!messages.isEmpty());
    QCOMPARE(messages.at(0).title, QString::fromUtf8(ServerSession::kCertificateTitle));
    QCOMPARE(messages.at(0).defaultButton, MsgResult::No);
    QVERIFY2(messages.at(0).text.contains(QLatin1Char('\n') + server.certificateFingerprint() + QLatin1Char('\n')),
             qPrintable(messages.at(0).text));
    if (!accept) {
        QCOMPARE(messages.size(), 2); // then the error box
        QCOMPARE(messages.at(1).title, QString::fromUtf8(AddressBookFetch::kErrorTitle));
        QCOMPARE(c->model().rowCount(), 0);
        QVERIFY(dav::AcceptedFingerprint(server.url()).isEmpty());
        return;
    }
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(1).title, kSummaryTitle);
    QCOMPARE(c->model().rowCount(), 2);
    QCOMPARE(dav::AcceptedFingerprint(server.url()), server.certificateFingerprint());
    // Remembered: the next fetch asks no more.
    dialogs->clear();
    QVERIFY(c.fetch());
    QCOMPARE(dialogs->messages().size(), 1);
    QCOMPARE(dialogs->messages().at(0).title, kSummaryTitle);
}

// A book without sync-collection is listed and compared by ETags: the second fetch asks for
// the changed card only and finds the deleted one missing.
void ContactSyncServerTest::byETagsWithoutSync_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("Radicale") << int(RealServer::Kind::Radicale);
    QTest::newRow("Xandikos") << int(RealServer::Kind::Xandikos);
}

void ContactSyncServerTest::byETagsWithoutSync()
{
    QFETCH(int, kind);
    RealServer server(static_cast<RealServer::Kind>(kind));
    const QString why = server.start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    for (const auto &[name, data] : kBook)
        QVERIFY(server.putCard(name, data).status / 100 == 2);
    QVERIFY(dav::SaveAccount({server.url(), server.user(), server.addressBookUrl(), QUrl()}));
    dav::MemoryStore store;
    store.write(dav::SecretAccountName(dav::LoadAccount()), server.password(), [](dav::SecretResult) {});
    ServerSession session(nullptr, &store);
    bool ready = false;
    session.prepare([&](bool r) { ready = r; });
    QVERIFY(ready);
    ContactFetch fetch(session);
    fetch.setSyncOffered(false);
    std::optional<std::pair<dav::Error, contacts::ServerReport>> result;
    auto start = [&](const contacts::SyncState &last) {
        result.reset();
        fetch.start(
            server.addressBookUrl(), last, [](int) {},
            [&](const dav::Error &e, const contacts::ServerReport &r) {
                result = std::pair{e, r};
            });
    };
    int before = server.requests().size();
    start({});
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 30000);
    const auto [error1, first] = *result;
    QVERIFY(!error1);
    QVERIFY(!fetch.usedSync());
    QCOMPARE(first.changed.size(), 4);
    QVERIFY(first.syncToken.isEmpty());
    QCOMPARE(server.count(QStringLiteral("PROPFIND"), before), 1);
    QCOMPARE(server.count(QStringLiteral("REPORT"), before), 1);
    const contacts::Plan plan = contacts::makePlan(first, {}, {});
    QCOMPARE(plan.added.size(), 4);

    QVERIFY(server.putCard(QStringLiteral("anna.vcf"),
                           card("3.0", "uid-anna", "Anna Berg", {"BDAY:1980-05-18", "ANNIVERSARY:2005-08-20"}))
                    .status /
                100 ==
            2);
    QCOMPARE(server.request("DELETE", server.addressBookUrl().resolved(QUrl(QStringLiteral("carl.vcf")))).status / 100,
             2);
    before = server.requests().size();
    start(plan.state);
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 30000);
    const auto [error2, second] = *result;
    QVERIFY(!error2);
    QCOMPARE(second.changed.size(), 1);
    QVERIFY(second.changed.first().href.endsWith(QStringLiteral("/anna.vcf")));
    QCOMPARE(second.removed.size(), 1);
    QVERIFY(second.removed.first().endsWith(QStringLiteral("/carl.vcf")));
    QCOMPARE(server.count(QStringLiteral("REPORT"), before), 1);
    const contacts::Plan again = contacts::makePlan(second, plan.state, plan.added);
    QCOMPARE(again.replaced.size(), 1);
    QCOMPARE(again.removable.size(), 1);
    QVERIFY(again.added.isEmpty());
}

// Without an account, or without a chosen address book, the box says where to set it up and
// offers to open the control centre.
void ContactSyncServerTest::noServerSetUp_data()
{
    QTest::addColumn<bool>("withAccount");
    QTest::addColumn<QString>("text");
    QTest::newRow("no account") << false
                                << "Es ist noch kein Adressbuch- und Kalender-Server eingerichtet.\n"
                                   "Richten Sie ihn in der Zentrale auf der Registerkarte \"Server\" ein.\n\n"
                                   "Zentrale jetzt öffnen ?";
    QTest::newRow("no address book") << true
                                     << "Es ist noch kein Adressbuch ausgewählt.\n"
                                        "Wählen Sie es in der Zentrale auf der Registerkarte \"Server\" aus.\n\n"
                                        "Zentrale jetzt öffnen ?";
}

void ContactSyncServerTest::noServerSetUp()
{
    QFETCH(bool, withAccount);
    QFETCH(QString, text);
    if (withAccount) {
        QVERIFY(dav::SaveAccount({QUrl(QStringLiteral("http://127.0.0.1:9/")), QStringLiteral("anna"), {}, {}}));
        ServerSession::typedPasswords().write(dav::SecretAccountName(dav::LoadAccount()), QStringLiteral("x"),
                                              [](dav::SecretResult) {});
    }
    ScopedDialogs dialogs;
    Collector c;
    dialogs->answer(MsgResult::No);
    QVERIFY(c.fetch());
    const QList<DialogRecord> messages = dialogs->messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).title, QString::fromUtf8(ServerSession::kSetUpTitle));
    QCOMPARE(messages.at(0).text, text);
    QCOMPARE(messages.at(0).buttons, MsgButtons::YesNo);
    QCOMPARE(c->panelText(5), QStringLiteral("Bereit."));
    QVERIFY(!c->files().isBusy());
}

// A save killed between the collection and its side file leaves the side file of before:
// on open it is known as not belonging to the collection, the next fetch compares every
// card with the rows and writes the side file although no row changed, so a later change
// of such a card replaces its row instead of adding a second one.
void ContactSyncServerTest::staleSideFileReconciled()
{
    RealServer server(RealServer::Kind::Radicale);
    const QString why = server.start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVERIFY(
        server.putCard(QStringLiteral("anna.vcf"), card("3.0", "uid-anna", "Anna Berg", {"BDAY:1980-05-17"})).status /
            100 ==
        2);
    QVERIFY(dav::SaveAccount({server.url(), server.user(), server.addressBookUrl(), QUrl()}));
    ServerSession::typedPasswords().write(dav::SecretAccountName(dav::LoadAccount()), server.password(),
                                          [](dav::SecretResult) {});
    // The command itself, as the window's menu item starts it.
    const auto run = [](Collector &c) {
        QSignalSpy ended(&c->addressBookFetch(), &AddressBookFetch::finished);
        c->addressBookFetch().run();
        return ended.count() > 0 || ended.wait(60000);
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Familie.QAV"));
    const QString side = contacts::sideFilePath(path);
    QByteArray before;
    {
        ScopedDialogs dialogs;
        Collector c;
        QVERIFY(run(c));
        dialogs->answerText(path);
        QCOMPARE(c->files().SaveAs(), CollectionFiles::Outcome::Done);
        before = readBytes(side);
        // Bert's card comes; fetched and saved, but the save is killed between the two files.
        QVERIFY(
            server.putCard(QStringLiteral("bert.vcf"), card("3.0", "uid-bert", "Bert", {"BDAY:1970-01-02"})).status /
                100 ==
            2);
        QVERIFY(run(c));
        QCOMPARE(c->files().Save(), CollectionFiles::Outcome::Done);
        c->model().setModified(false);
        c->close();
    }
    QVERIFY(writeFile(side, before));

    {
        ScopedDialogs dialogs;
        Collector c;
        QCOMPARE(c->files().OpenFromCommandLine(path), CollectionFiles::Outcome::Done);
        QVERIFY(run(c));
        const QList<DialogRecord> boxes = dialogs->messages();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().text.contains(QStringLiteral("1 Jahrestag stand schon in der Sammlung.\n\nDie Datei ") +
                                             side +
                                             QStringLiteral("\ngehörte nicht zur gespeicherten Sammlung; die Kontakte "
                                                            "wurden mit den Einträgen der Sammlung verglichen.")),
                 qPrintable(boxes.first().text));
        QVERIFY(!c->model().isModified());
        // The side file now knows Bert's card, though no row changed.
        const std::optional<contacts::SyncState> state = contacts::readSideFile(path);
        QVERIFY(state &&
                state->card(server.addressBookUrl().resolved(QUrl(QStringLiteral("bert.vcf"))).toString()) != nullptr);
        c->close();
    }

    // Bert's birthday corrected on the server: his row is replaced, not doubled.
    QVERIFY(server.putCard(QStringLiteral("bert.vcf"), card("3.0", "uid-bert", "Bert", {"BDAY:1970-01-03"})).status /
                100 ==
            2);
    ScopedDialogs dialogs;
    Collector c;
    QCOMPARE(c->files().OpenFromCommandLine(path), CollectionFiles::Outcome::Done);
    QVERIFY(run(c));
    QCOMPARE(shownRows(c->model()),
             (QStringList{"Anna Berg|17.05.1980|Stier|3|Geburtstag", "Bert|03.01.1970|Steinbock|3|Geburtstag"}));
    c->model().setModified(false);
    c->close();
}

// A card the server leaves out of one multiget answer (404 inside the 207) is counted and
// asked for again by the next fetch, which starts from the token of before.
void ContactSyncServerTest::cardLeftOutFetchedLater()
{
    FlakyBook server;
    QVERIFY(server.listen());
    QVERIFY(dav::SaveAccount({server.url(), QStringLiteral("anna"), server.book(), QUrl()}));
    dav::MemoryStore store;
    store.write(dav::SecretAccountName(dav::LoadAccount()), QStringLiteral("geheim"), [](dav::SecretResult) {});
    ServerSession session(nullptr, &store);
    bool ready = false;
    session.prepare([&](bool r) { ready = r; });
    QVERIFY(ready);
    ContactFetch fetch(session);
    std::optional<std::pair<dav::Error, contacts::ServerReport>> result;
    auto start = [&](const contacts::SyncState &last) {
        result.reset();
        fetch.start(
            server.book(), last, [](int) {},
            [&](const dav::Error &e, const contacts::ServerReport &r) {
                result = std::pair{e, r};
            });
    };
    start({});
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 30000);
    QVERIFY(!result->first);
    const contacts::ServerReport first = result->second;
    QCOMPARE(first.changed.size(), 1);
    QCOMPARE(first.missing, 1);
    QVERIFY(first.syncToken.isEmpty()); // the token of before
    const contacts::Plan plan = contacts::makePlan(first, {}, {});
    QCOMPARE(plan.added.size(), 1);
    QVERIFY(AddressBookFetch::serverSummary(plan, 0).contains(
        QStringLiteral("1 Kontakt kam vom Server nicht an; er wird beim nächsten Holen wieder angefragt.")));

    start(plan.state);
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 30000);
    QVERIFY(!result->first);
    const contacts::ServerReport second = result->second;
    QCOMPARE(second.changed.size(), 1);
    QVERIFY(second.changed.first().href.endsWith(QStringLiteral("/bert.vcf")));
    QCOMPARE(second.missing, 0);
    QCOMPARE(second.syncToken, QStringLiteral("http://example.org/token/1"));
    const contacts::Plan again = contacts::makePlan(second, plan.state, plan.added);
    QCOMPARE(again.added.size(), 1);
}

QTEST_MAIN(ContactSyncServerTest)
#include "test_contactsync_server.moc"
