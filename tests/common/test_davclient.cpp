// The DAV client against real servers: Radicale, Xandikos and sabre/dav (Digest only) on
// loopback with their own storage, a plain web server that is no DAV server, Radicale behind
// a self-signed certificate, a socket that takes the connection and never answers, and the
// scripted hostile server (tests/support/hostileserver.py).

#include "dav/davclient.h"
#include "dav/multistatus.h"
#include "realserver.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <map>
#include <memory>

using namespace qav::dav;
using qav::test::RealServer;

namespace {

// Runs each DavClient operation against live servers and local TCP stubs, then spins the event
// loop with QTRY_ macros until the operation's callback has fired. Outcome and Plain, filled
// through into(), record what a callback reported; their counter lets a test check that a report
// came exactly once. initTestCase starts one Server per kind and the scripted hostile server, and
// all test functions share them, so what one test writes stays on the server for the tests after
// it. SilentServer and FixedAnswerServer stand in for hosts that never answer or answer with fixed
// bytes. Wait, in milliseconds, bounds both the QTRY waits and the client time-outs that setUp
// sets.
constexpr int Wait = 30000;

// What a call reported.
template <typename T> struct Outcome {
    // Set by the callback; the QTRY macros poll it while the event loop runs.
    bool done = false;
    // Counts callback invocations, so a second report for the same call shows up as 2.
    int calls = 0;
    Error error;
    // Value-initialised, so a call that fails still leaves a defined, empty value.
    T value{};
};
// Builds the callback a client call takes. It captures o by reference, so the Outcome must stay
// alive for as long as the client may still report.
template <typename T> std::function<void(const Error &, const T &)> into(Outcome<T> &o)
{
    // Every report overwrites error and value, so the last report wins, and calls shows whether
    // there was more than one.
    return [&o](const Error &e, const T &v) {
        ++o.calls;
        o.done = true;
        o.error = e;
        o.value = v;
    };
}
// The record for calls whose callback carries only an Error, such as remove.
struct Plain {
    bool done = false;
    int calls = 0;
    Error error;
};
// Overload for callbacks without a value, filling a Plain the same way the template fills an
// Outcome.
std::function<void(const Error &)> into(Plain &o)
{
    return [&o](const Error &e) {
        ++o.calls;
        o.done = true;
        o.error = e;
    };
}

// Formats an Error for QVERIFY2 failure messages, with the kind as its integer value.
QString describe(const Error &e)
{
    return QStringLiteral("kind %1, HTTP %2, %3, %4")
        .arg(int(e.kind))
        .arg(e.httpStatus)
        .arg(e.url.toString(), e.detail);
}

// A card with a non-ASCII name and a leap-day birthday, in CRLF lines; readBack checks that the
// name line comes back intact.
const QByteArray CardAnna = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:anna@example.org\r\nFN:Anna Ä\r\n"
                            "BDAY:1980-02-29\r\nEND:VCARD\r\n";
// A card with a birthday that has no year; sync replaces that value to detect the change from
// another device.
const QByteArray CardBert = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bert\r\nFN:Bert\r\nBDAY:--0315\r\nEND:VCARD\r\n";
// The third card for sync, deleted there behind the client's back.
const QByteArray CardCarla = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:carla\r\nFN:Carla\r\nEND:VCARD\r\n";

// Builds a yearly recurring all-day event with the given UID and summary as UTF-8 bytes;
// putAndConflicts tells versions apart by their summary.
QByteArray eventData(const QString &uid, const QString &summary)
{
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Qavimor//2.0//DE\r\nBEGIN:VEVENT\r\n"
                          "UID:%1\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:20270315\r\n"
                          "SUMMARY:%2\r\nRRULE:FREQ=YEARLY\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
        .arg(uid, summary)
        .toUtf8();
}

// A server that takes connections and never answers (nor reads).
class SilentServer : public QTcpServer {
public:
    // Port 0 lets the system choose a free port; url() reads it back through serverPort().
    SilentServer() { listen(QHostAddress::LocalHost, 0); }
    // Plain HTTP on the chosen loopback port, used as both account and collection address.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort())); }
    int connections() const { return m_connections; }

protected:
    // Accepts each connection without ever reading or writing, so a client waits until its own
    // time-out or abort. The counter tells tests how many requests actually reached the wire.
    void incomingConnection(qintptr handle) override
    {
        ++m_connections;
        // Parented to the server, so the connection stays open until the server is destroyed.
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
    }

private:
    int m_connections = 0;
};

// Answers every request with a fixed HTTP answer and keeps the request heads it saw.
class FixedAnswerServer : public QTcpServer {
public:
    // Listens on the given address at a system-chosen port; redirectElsewhere uses two of these on
    // two loopback addresses.
    explicit FixedAnswerServer(const QHostAddress &address, QByteArray answer) : m_answer(std::move(answer))
    {
        listen(address, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, since a single newConnection signal can stand for
            // several.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Bytes collect per socket until the blank line that ends the request head has
                    // arrived; any body is ignored.
                    m_buffer[socket] += socket->readAll();
                    const QByteArray &seen = m_buffer[socket];
                    // Head still incomplete: wait for the next readyRead.
                    if (!seen.contains("\r\n\r\n"))
                        return;
                    // Keeps the request line and the headers, without the terminating blank line.
                    heads.append(seen.left(seen.indexOf("\r\n\r\n")));
                    // The fixed answer goes out at once and the connection is closed, so each
                    // connection serves one request.
                    socket->write(m_answer);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // Public so tests can check whether a request reached this host and what it carried.
    QList<QByteArray> heads;

private:
    QByteArray m_answer;
    // Partial input per connection, keyed by socket pointer.
    QHash<QTcpSocket *, QByteArray> m_buffer;
};

} // namespace

// A real server with the facts the tests need beyond the user's address book and calendar:
// a second book for the sync test, a calendar for tasks only, the names each server gives.
class Server {
public:
    // Maps the kind string to the RealServer kind; any string other than "radicale" or "sabre"
    // selects the third kind.
    explicit Server(const QString &kind)
        : m_kind(kind), m_server(kind == QLatin1String("radicale") ? RealServer::Kind::Radicale
                                 : kind == QLatin1String("sabre")  ? RealServer::Kind::Sabre
                                                                   : RealServer::Kind::Xandikos)
    {
    }
    // Starts the server, then, for every kind except "sabre", creates the sync address book with
    // MKCOL and the task-only calendar with MKCALENDAR. Returns an empty string on success,
    // otherwise the reason.
    QString start()
    {
        if (QString why = m_server.start(); !why.isEmpty())
            return why;
        // The "sabre" kind takes part in no test that needs the extra collections.
        if (sabre())
            return {}; // its own address book and calendar are enough for the tests it is in
        const QByteArray book = "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:mkcol xmlns:d=\"DAV:\" "
                                "xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:set><d:prop><d:resourcetype>"
                                "<d:collection/><c:addressbook/></d:resourcetype><d:displayname>Abgleich"
                                "</d:displayname></d:prop></d:set></d:mkcol>";
        const QByteArray tasks = "<?xml version=\"1.0\" encoding=\"utf-8\"?><c:mkcalendar xmlns:d=\"DAV:\" "
                                 "xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:set><d:prop><d:displayname>Aufgaben"
                                 "</d:displayname><c:supported-calendar-component-set><c:comp name=\"VTODO\"/>"
                                 "</c:supported-calendar-component-set></d:prop></d:set></c:mkcalendar>";
        // Each entry holds method, target URL and XML body; the loop stops at the first failure.
        for (const auto &[verb, url, body] : {std::tuple{QByteArray("MKCOL"), syncBookUrl(), book},
                                              std::tuple{QByteArray("MKCALENDAR"), taskCalendarUrl(), tasks}}) {
            const qav::test::HttpAnswer answer = m_server.request(verb, url, body);
            if (answer.status != 201)
                return QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(verb), url.toString()).arg(answer.status);
        }
        return {};
    }
    RealServer &real() { return m_server; }
    QUrl url() const { return m_server.url(); }
    QString user() const { return m_server.user(); }
    QString password() const { return m_server.password(); }
    // The address-book URL in collectionUrl form; discovery and listing results are compared
    // against exactly this form.
    QUrl bookUrl() const { return collectionUrl(m_server.addressBookUrl()); }
    QUrl calendarUrl() const { return collectionUrl(m_server.calendarUrl()); }
    // A sibling of the address book: for a book URL such as /u/book/, "../abgleich/" resolves to
    // /u/abgleich/.
    QUrl syncBookUrl() const { return bookUrl().resolved(QUrl(QStringLiteral("../abgleich/"))); }
    QUrl taskCalendarUrl() const { return calendarUrl().resolved(QUrl(QStringLiteral("../aufgaben/"))); }
    // The display name each kind is expected to report for the user's address book in discovery.
    QString bookName() const
    {
        return radicale() || sabre() ? QStringLiteral("Kontakte") : QStringLiteral("addressbook");
    }
    // Likewise for the user's calendar.
    QString calendarName() const
    {
        return radicale() || sabre() ? QStringLiteral("Geburtstage") : QStringLiteral("calendar");
    }
    // sabre/dav 1.8 has no /.well-known redirect and no sync-collection; it asks for Digest.
    bool sabre() const { return m_kind == QLatin1String("sabre"); }
    // Xandikos takes every component in every calendar, whatever the calendar was made with.
    bool honoursComponentSet() const { return radicale(); }
    // A token in the server's own form that it never gave out.
    QString foreignSyncToken() const
    {
        // sync passes this and expects a new full listing, not an error.
        return radicale() ? QStringLiteral("http://radicale.org/ns/sync/0000000000000000000000000000000000000000")
                          : QStringLiteral("0000000000000000000000000000000000000000");
    }

private:
    // Private because only the other predicates need it.
    bool radicale() const { return m_kind == QLatin1String("radicale"); }
    QString m_kind;
    RealServer m_server;
};

// QTest runs the private slots in their declared order: first the hostile-server cases, then the
// tests on shared real servers, then local error cases.
class TestDavClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Starts every server once for all test functions; a failure there aborts the whole test case.
    void initTestCase();
    void cleanupTestCase();

    // The cases that drive the scripted hostile server.
    void hostileAnswers_data();
    void hostileAnswers();
    void endlessAnswerStopsAtTheDefaultBound();
    void largeSync();
    void digestOnly();
    void missingCalendarOnPut();

    // The cases run against each real server.
    void discovery_data();
    void discovery();
    void putAndConflicts_data();
    void putAndConflicts();
    void readBack_data();
    void readBack();
    void sync_data();
    void sync();

    // Failures and client behaviour against error cases, local stubs and fixed answers.
    void wrongPassword_data();
    void wrongPassword();
    void refusedConnection();
    void missingCollection_data();
    void missingCollection();
    void notDav();
    void untrustedCertificate();
    void timeoutCountsFromSending();
    void parallelLimit();
    void abortStopsEverything();
    void noCallbackAfterDestruction();
    void callbacksComeFromTheEventLoop();
    void redirectElsewhere();
    void errorTexts_data();
    void errorTexts();

private:
    // Adds the "kind" column with one row per server; withSabre false leaves out the kind without
    // sync-collection.
    void addServers(bool withSabre = true);
    Server &server(const QString &kind);
    void setUp(DavClient &client, Server &s);
    Collection book(const QString &kind);
    Collection calendar(const QString &kind);

    // Keyed by kind string and filled in initTestCase.
    std::map<QString, std::unique_ptr<Server>> m_servers;
    std::map<QString, Discovery> m_discovered;
    // The scripted server; the tests reach its behaviours by path.
    std::unique_ptr<RealServer> m_hostile;
};

// QVERIFY2 returns at the first failed start, so later servers are not started and the test case
// is aborted.
void TestDavClient::initTestCase()
{
    for (const QString &kind : {QStringLiteral("radicale"), QStringLiteral("xandikos"), QStringLiteral("sabre")}) {
        auto s = std::make_unique<Server>(kind);
        const QString why = s->start();
        QVERIFY2(why.isEmpty(), qPrintable(kind + QStringLiteral(" did not start: ") + why));
        m_servers[kind] = std::move(s);
    }
    // Started after the real servers, and shared by hostileAnswers,
    // endlessAnswerStopsAtTheDefaultBound, largeSync and digestOnly.
    m_hostile = std::make_unique<RealServer>(RealServer::Kind::Hostile);
    const QString why = m_hostile->start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

// Releases every server once all test functions have run.
void TestDavClient::cleanupTestCase()
{
    m_servers.clear();
    m_hostile.reset();
}

void TestDavClient::addServers(bool withSabre)
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("Radicale") << QStringLiteral("radicale");
    QTest::newRow("Xandikos") << QStringLiteral("xandikos");
    if (withSabre)
        QTest::newRow("sabre/dav") << QStringLiteral("sabre");
}

// std::map::at throws for a kind that initTestCase did not start.
Server &TestDavClient::server(const QString &kind)
{
    return *m_servers.at(kind);
}

// Takes the account from the server and sets the time-out to Wait.
void TestDavClient::setUp(DavClient &client, Server &s)
{
    client.setAccount(s.url(), s.user(), s.password());
    client.setTimeout(Wait);
}

// A Collection for the kind's address book with an empty display name; the tests use its url.
Collection TestDavClient::book(const QString &kind)
{
    Server &s = server(kind);
    return {s.bookUrl(), {}, CollectionKind::AddressBook, false, true};
}

// The same for the kind's calendar.
Collection TestDavClient::calendar(const QString &kind)
{
    Server &s = server(kind);
    return {s.calendarUrl(), {}, CollectionKind::Calendar, true, true};
}

void TestDavClient::discovery_data()
{
    addServers();
}

// Discovers on each server and checks the request count, the redirect path, the absence of GET and
// the collections that were found.
void TestDavClient::discovery()
{
    QFETCH(QString, kind);
    Server &s = server(kind);
    DavClient client;
    setUp(client, s);
    // The servers are shared across tests, so only log lines written after this index belong to
    // this discovery.
    const qsizetype before = s.real().requests().size();
    Outcome<Discovery> found;
    client.discover(into(found));
    QTRY_VERIFY_WITH_TIMEOUT(found.done, Wait);
    QVERIFY2(!found.error, qPrintable(describe(found.error)));
    const Discovery &d = found.value;
    qInfo("%s: discovery in %d requests", qPrintable(kind), client.requestCount());
    // The client counts what the server saw (but for the challenges of Digest, which the
    // network layer answers by sending the request again).
    QStringList log = s.real().requests().mid(before);
    // Lines for Digest challenges end in " 401" and are dropped; for example "PROPFIND / 401"
    // followed by "PROPFIND / 207" counts as one request.
    log.removeIf([](const QString &line) { return line.endsWith(QLatin1String(" 401")); });
    QCOMPARE(log.size(), qsizetype(client.requestCount()));
    if (!s.sabre()) {
        // The well-known address redirects; what follows is a PROPFIND again, with its body.
        QVERIFY2(log.at(0).startsWith(QLatin1String("PROPFIND /.well-known/carddav 30")), qPrintable(log.join(u'|')));
        QVERIFY2(log.at(1) == QLatin1String("PROPFIND / 207"), qPrintable(log.join(u'|')));
    }
    // Counts GETs only from this test's first log line on.
    QCOMPARE(s.real().count(QStringLiteral("GET"), int(before)), 0);
    QVERIFY(!d.principal.isEmpty());

    // Linear search by exact URL equality; the pointer it returns points into d and stays valid as
    // long as d does.
    const auto findIn = [](const QList<Collection> &list, const QUrl &url) -> const Collection * {
        for (const Collection &c : list) {
            if (c.url == url)
                return &c;
        }
        return nullptr;
    };
    const Collection *b = findIn(d.addressBooks, book(kind).url);
    QVERIFY2(b, qPrintable(book(kind).url.toString()));
    QCOMPARE(b->displayName, s.bookName());
    QCOMPARE(b->kind, CollectionKind::AddressBook);
    // Only the "sabre" kind lacks sync-collection, so only there is supportsSync expected false.
    QCOMPARE(b->supportsSync, !s.sabre());
    // An address book must not also appear among the calendars.
    QVERIFY(!findIn(d.calendars, book(kind).url));

    const Collection *c = findIn(d.calendars, calendar(kind).url);
    QVERIFY2(c, qPrintable(calendar(kind).url.toString()));
    QCOMPARE(c->displayName, s.calendarName());
    QCOMPARE(c->kind, CollectionKind::Calendar);
    QVERIFY(c->supportsEvents);
    QVERIFY(!findIn(d.addressBooks, calendar(kind).url));
    // A calendar for tasks only is no place for birthdays (Xandikos takes every component
    // in every calendar, so there the task calendar is offered too).
    if (s.honoursComponentSet())
        QVERIFY(!findIn(d.calendars, s.taskCalendarUrl()));
    // Every calendar offered must take events.
    for (const Collection &each : d.calendars)
        QVERIFY(each.supportsEvents);
    // The client is idle once its last callback has run.
    QVERIFY(!client.isBusy());
}

void TestDavClient::putAndConflicts_data()
{
    addServers();
}

// Creates an event, then checks that a second create, a stale-ETag change and a stale-ETag delete
// are refused, that the right ETag succeeds, and that a repeated delete still reports done.
void TestDavClient::putAndConflicts()
{
    QFETCH(QString, kind);
    Server &s = server(kind);
    DavClient client;
    setUp(client, s);
    // A name with characters that are encoded in a path.
    QUrl url = calendar(kind).url;
    // setPath takes the decoded form; the space and the non-ASCII letter are percent-encoded when
    // the URL is sent.
    url.setPath(url.path() + QStringLiteral("Geburtstag Anna@ä.ics"));

    Outcome<QString> created;
    // An empty ETag asks for a new resource; the callback value is the ETag of what was stored.
    client.put(url, eventData(QStringLiteral("anna-1"), QStringLiteral("Anna")), "text/calendar; charset=utf-8",
               QString(), into(created));
    QTRY_VERIFY_WITH_TIMEOUT(created.done, Wait);
    QVERIFY2(!created.error, qPrintable(describe(created.error)));
    QVERIFY(!created.value.isEmpty());

    // Created again as new: someone was first.
    Outcome<QString> again;
    // The same create again must fail with HTTP 412, reported as Conflict.
    client.put(url, eventData(QStringLiteral("anna-1"), QStringLiteral("Anna 2")), "text/calendar; charset=utf-8",
               QString(), into(again));
    QTRY_VERIFY_WITH_TIMEOUT(again.done, Wait);
    QCOMPARE(again.error.kind, ErrorKind::Conflict);
    QCOMPARE(again.error.httpStatus, 412);

    // Changed with the right ETag.
    Outcome<QString> changed;
    // Passing the ETag from the create allows the change; the server answers with a new ETag.
    client.put(url, eventData(QStringLiteral("anna-1"), QStringLiteral("Anna (neu)")), "text/calendar; charset=utf-8",
               created.value, into(changed));
    QTRY_VERIFY_WITH_TIMEOUT(changed.done, Wait);
    QVERIFY2(!changed.error, qPrintable(describe(changed.error)));
    QVERIFY(!changed.value.isEmpty());
    QVERIFY(changed.value != created.value);

    // Changed with the old one: the server's version stays.
    Outcome<QString> stale;
    // The first ETag is stale by now, so the change must be refused.
    client.put(url, eventData(QStringLiteral("anna-1"), QStringLiteral("Anna (alt)")), "text/calendar; charset=utf-8",
               created.value, into(stale));
    QTRY_VERIFY_WITH_TIMEOUT(stale.done, Wait);
    QCOMPARE(stale.error.kind, ErrorKind::Conflict);
    // Reading back proves the refused change left the server's version and its ETag as they were.
    Outcome<Resource> read;
    client.get(url, into(read));
    QTRY_VERIFY_WITH_TIMEOUT(read.done, Wait);
    QVERIFY2(!read.error, qPrintable(describe(read.error)));
    QVERIFY(read.value.data.contains("SUMMARY:Anna (neu)"));
    QCOMPARE(read.value.etag, changed.value);

    // Delete with a stale ETag: refused; with the right one: gone; once more: done all the same.
    Plain staleDelete;
    // A delete with the stale ETag is refused as a conflict, just like the stale change.
    client.remove(url, created.value, into(staleDelete));
    QTRY_VERIFY_WITH_TIMEOUT(staleDelete.done, Wait);
    QCOMPARE(staleDelete.error.kind, ErrorKind::Conflict);
    Plain removed;
    client.remove(url, changed.value, into(removed));
    QTRY_VERIFY_WITH_TIMEOUT(removed.done, Wait);
    QVERIFY2(!removed.error, qPrintable(describe(removed.error)));
    Plain removedAgain;
    // The resource is already gone, yet the delete is reported without error.
    client.remove(url, changed.value, into(removedAgain));
    QTRY_VERIFY_WITH_TIMEOUT(removedAgain.done, Wait);
    QVERIFY2(!removedAgain.error, qPrintable(describe(removedAgain.error)));
    Outcome<Resource> gone;
    // A GET on the deleted resource must report NotFound.
    client.get(url, into(gone));
    QTRY_VERIFY_WITH_TIMEOUT(gone.done, Wait);
    QCOMPARE(gone.error.kind, ErrorKind::NotFound);
    qInfo("%s: put, conflicts and delete in %d requests", qPrintable(kind), client.requestCount());
}

void TestDavClient::readBack_data()
{
    addServers();
}

// Stores two cards, then checks listing (ETags only), multiget (data, missing and repeated URLs)
// and a single get.
void TestDavClient::readBack()
{
    QFETCH(QString, kind);
    Server &s = server(kind);
    DavClient client;
    setUp(client, s);
    const QUrl bookUrl = book(kind).url;
    QList<QUrl> urls;
    QMap<QUrl, QString> etags;
    for (const auto &[name, card] : {std::pair{QStringLiteral("lesen-anna.vcf"), CardAnna},
                                     std::pair{QStringLiteral("lesen bert+1.vcf"), CardBert}}) {
        // The name is percent-encoded before resolving, so "lesen bert+1.vcf" becomes
        // "lesen%20bert%2B1.vcf" and its space and plus survive as part of the name.
        const QUrl url = bookUrl.resolved(QUrl(QString::fromLatin1(QUrl::toPercentEncoding(name))));
        Outcome<QString> put;
        client.put(url, card, "text/vcard; charset=utf-8", QString(), into(put));
        QTRY_VERIFY_WITH_TIMEOUT(put.done, Wait);
        QVERIFY2(!put.error, qPrintable(describe(put.error)));
        // The URLs the client returns are compared with this normalised form.
        urls.append(normalizedUrl(url));
        etags.insert(normalizedUrl(url), put.value);
    }

    Outcome<QList<Resource>> members;
    // A listing is expected to carry each member's ETag but no data.
    client.listMembers(bookUrl, into(members));
    QTRY_VERIFY_WITH_TIMEOUT(members.done, Wait);
    QVERIFY2(!members.error, qPrintable(describe(members.error)));
    for (const QUrl &url : std::as_const(urls)) {
        const auto it =
            std::find_if(members.value.begin(), members.value.end(), [&](const Resource &r) { return r.url == url; });
        QVERIFY2(it != members.value.end(), qPrintable(url.toString()));
        QCOMPARE(it->etag, etags.value(url));
        QVERIFY(it->data.isEmpty());
    }
    // The collection itself must not appear among its own members.
    for (const Resource &r : std::as_const(members.value))
        QVERIFY(!sameResource(r.url, bookUrl));

    // Multiget: both, a missing one left out, a repeated one once.
    Outcome<QList<Resource>> got;
    QUrl missing = bookUrl;
    missing.setPath(missing.path() + QStringLiteral("gibt-es-nicht.vcf"));
    // Asks for the first card, a missing one, the second and the first again; the result must hold
    // exactly the two existing cards.
    client.multiget(bookUrl, CollectionKind::AddressBook, {urls.at(0), missing, urls.at(1), urls.at(0)}, into(got));
    QTRY_VERIFY_WITH_TIMEOUT(got.done, Wait);
    QVERIFY2(!got.error, qPrintable(describe(got.error)));
    QCOMPARE(got.value.size(), 2);
    for (const Resource &r : std::as_const(got.value)) {
        QVERIFY(urls.contains(r.url));
        QCOMPARE(r.etag, etags.value(r.url));
        // The card as sent, lines ending in CR LF (the servers may reorder its lines).
        QVERIFY(r.data.startsWith("BEGIN:VCARD\r\n"));
        // The first card's non-ASCII name line and the second card's year-less birthday must
        // arrive unchanged, with CRLF endings.
        QVERIFY(r.data.contains(r.url == urls.at(0) ? "FN:Anna Ä\r\n" : "BDAY:--0315\r\n"));
        // No blank line, so line endings were not doubled on the way.
        QVERIFY(!r.data.contains("\n\n"));
    }

    Outcome<Resource> one;
    client.get(urls.at(1), into(one));
    QTRY_VERIFY_WITH_TIMEOUT(one.done, Wait);
    QVERIFY2(!one.error, qPrintable(describe(one.error)));
    QVERIFY(one.value.data.contains("UID:bert"));
    // The single get reports its URL in the same normalised form.
    QCOMPARE(one.value.url, urls.at(1));
    qInfo("%s: list, multiget and get in %d requests", qPrintable(kind), client.requestCount());
}

void TestDavClient::sync_data()
{
    addServers(false);
}

// Runs an initial sync, an incremental sync after outside changes, a check of the collection's
// marks, an empty sync and a sync with an unknown token.
void TestDavClient::sync()
{
    QFETCH(QString, kind);
    Server &s = server(kind);
    DavClient client;
    setUp(client, s);
    // A book of its own, so other tests' cards do not count.
    const QUrl bookUrl = s.syncBookUrl();
    QMap<QString, QUrl> url;
    QMap<QString, QString> etag;
    for (const auto &[name, card] :
         {std::pair{QStringLiteral("anna"), CardAnna}, std::pair{QStringLiteral("bert"), CardBert},
          std::pair{QStringLiteral("carla"), CardCarla}}) {
        // Maps each name to its URL in the sync book, for example "anna" to <book>/anna.vcf; etag
        // keeps the ETag from each PUT.
        url[name] = bookUrl.resolved(QUrl(name + QStringLiteral(".vcf")));
        Outcome<QString> put;
        client.put(url[name], card, "text/vcard; charset=utf-8", QString(), into(put));
        QTRY_VERIFY_WITH_TIMEOUT(put.done, Wait);
        QVERIFY2(!put.error, qPrintable(describe(put.error)));
        etag[name] = put.value;
    }

    Outcome<SyncResult> first;
    // An empty token asks for a full listing; true asks for the data too.
    client.syncCollection(bookUrl, CollectionKind::AddressBook, QString(), true, into(first));
    QTRY_VERIFY_WITH_TIMEOUT(first.done, Wait);
    QVERIFY2(!first.error, qPrintable(describe(first.error)));
    QVERIFY(first.value.fullListing);
    QVERIFY(!first.value.token.isEmpty());
    QCOMPARE(first.value.changed.size(), 3);
    QVERIFY(first.value.removed.isEmpty());
    for (const Resource &r : std::as_const(first.value.changed)) {
        QVERIFY(r.data.startsWith("BEGIN:VCARD\r\n"));
        // url.key finds the name for a returned URL; an unknown URL yields an empty name and an
        // empty ETag, so the comparison fails.
        QCOMPARE(r.etag, etag.value(url.key(r.url)));
    }

    // Another device changes Bert and deletes Carla.
    const QByteArray bertChanged = QByteArray(CardBert).replace("--0315", "1990-03-16");
    // The change goes straight through RealServer, past the client; dividing the status by 100
    // accepts any 2xx.
    QCOMPARE(s.real().request("PUT", url["bert"], bertChanged, {{"Content-Type", "text/vcard"}}).status / 100, 2);
    QCOMPARE(s.real().request("DELETE", url["carla"]).status / 100, 2);

    // Counts only the requests of the incremental sync for the log line.
    const int before = client.requestCount();
    Outcome<SyncResult> second;
    client.syncCollection(bookUrl, CollectionKind::AddressBook, first.value.token, true, into(second));
    QTRY_VERIFY_WITH_TIMEOUT(second.done, Wait);
    QVERIFY2(!second.error, qPrintable(describe(second.error)));
    QVERIFY(!second.value.fullListing);
    QCOMPARE(second.value.changed.size(), 1);
    QCOMPARE(second.value.changed.first().url, url["bert"]);
    QVERIFY(second.value.changed.first().data.contains("BDAY:1990-03-16\r\n"));
    QVERIFY(second.value.changed.first().etag != etag["bert"]);
    // Carla was deleted outside the client, so her URL is the only one removed.
    QCOMPARE(second.value.removed, QList<QUrl>{url["carla"]});
    QVERIFY(second.value.token != first.value.token);
    qInfo("%s: incremental sync with data in %d requests", qPrintable(kind), client.requestCount() - before);

    // The collection's marks: the same sync token as the report's, changed by any change.
    Outcome<CollectionState> marks;
    // Nothing has changed since the second sync, so the collection's token must equal that
    // report's token.
    client.collectionState(bookUrl, into(marks));
    QTRY_VERIFY_WITH_TIMEOUT(marks.done, Wait);
    QVERIFY2(!marks.error, qPrintable(describe(marks.error)));
    QCOMPARE(marks.value.syncToken, second.value.token);
    QVERIFY(!marks.value.ctag.isEmpty());

    // Nothing changed since: nothing reported; without data only the ETags come.
    Outcome<SyncResult> third;
    // false asks for ETags only; with nothing changed, both lists stay empty.
    client.syncCollection(bookUrl, CollectionKind::AddressBook, second.value.token, false, into(third));
    QTRY_VERIFY_WITH_TIMEOUT(third.done, Wait);
    QVERIFY2(!third.error, qPrintable(describe(third.error)));
    QVERIFY(third.value.changed.isEmpty());
    QVERIFY(third.value.removed.isEmpty());

    // Deleting Anna must change both the sync token and the ctag.
    QCOMPARE(s.real().request("DELETE", url["anna"]).status / 100, 2);
    Outcome<CollectionState> changedMarks;
    client.collectionState(bookUrl, into(changedMarks));
    QTRY_VERIFY_WITH_TIMEOUT(changedMarks.done, Wait);
    QVERIFY(changedMarks.value.syncToken != marks.value.syncToken);
    QVERIFY(changedMarks.value.ctag != marks.value.ctag);

    // A token the server does not know: one more full listing, said so.
    Outcome<SyncResult> refused;
    // By now Anna and Carla are deleted, so the full listing holds only Bert, and without data.
    client.syncCollection(bookUrl, CollectionKind::AddressBook, s.foreignSyncToken(), false, into(refused));
    QTRY_VERIFY_WITH_TIMEOUT(refused.done, Wait);
    QVERIFY2(!refused.error, qPrintable(describe(refused.error)));
    QVERIFY(refused.value.fullListing);
    QCOMPARE(refused.value.changed.size(), 1);
    QVERIFY(refused.value.changed.at(0).data.isEmpty());
}

void TestDavClient::wrongPassword_data()
{
    addServers();
}

// Fails on a wrong password and checks that the password appears in no error and no log message.
void TestDavClient::wrongPassword()
{
    QFETCH(QString, kind);
    Server &s = server(kind);
    // Every message of the client, at its most talkative, is kept to look for the password.
    static QStringList messages;
    messages.clear();
    // Enables the client category at debug level, so the most talkative output is the one
    // searched.
    QLoggingCategory::setFilterRules(QStringLiteral("qav.dav.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { messages.append(message); });
    // Restores the previous handler and the filter rules on every exit, including a failed
    // QVERIFY.
    const auto restore = qScopeGuard([previous] {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    });

    DavClient client;
    // A user in the address is dropped too (that would be the form "user:password@host").
    const QString wrong = QStringLiteral("falsch-Kennwort-7391");
    QUrl address = s.url();
    // The wrong password also goes into the URL's user info, so the test covers it in that form as
    // well.
    address.setUserInfo(s.user() + u':' + wrong);
    client.setAccount(address, s.user(), wrong);
    Outcome<Discovery> found;
    client.discover(into(found));
    QTRY_VERIFY_WITH_TIMEOUT(found.done, Wait);
    QCOMPARE(found.error.kind, ErrorKind::Unauthorized);
    QCOMPARE(found.error.httpStatus, 401);
    QCOMPARE(ErrorText(found.error),
             QStringLiteral("Der Server hat den Benutzernamen oder das Kennwort nicht angenommen."));
    // Neither the error's detail nor its URL may carry the password.
    QVERIFY(!found.error.detail.contains(wrong));
    QVERIFY(!found.error.url.toString().contains(wrong));

    Outcome<QList<Resource>> members;
    client.listMembers(book(kind).url, into(members));
    QTRY_VERIFY_WITH_TIMEOUT(members.done, Wait);
    QCOMPARE(members.error.kind, ErrorKind::Unauthorized);

    // At least two requests, each logged with its answer, so the search below is not empty.
    QVERIFY(messages.size() >= 4); // each request and its answer
    // The Base64 of "user:password" as a Basic Authorization header would carry it; the plain
    // password, this form or the header name in any message fails the test.
    const QString basic = QString::fromLatin1((s.user() + u':' + wrong).toUtf8().toBase64());
    for (const QString &message : std::as_const(messages)) {
        QVERIFY2(!message.contains(wrong) && !message.contains(basic) &&
                     !message.contains(QLatin1String("Authorization"), Qt::CaseInsensitive),
                 qPrintable(message));
    }
}

void TestDavClient::refusedConnection()
{
    // The port comes from a server that listens only inside the block, so by the time the client
    // connects nothing is listening there.
    quint16 port = 0;
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
    }
    DavClient client;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    client.setAccount(url, QStringLiteral("anna"), QStringLiteral("geheim"));
    Outcome<Discovery> found;
    client.discover(into(found));
    QTRY_VERIFY_WITH_TIMEOUT(found.done, Wait);
    QCOMPARE(found.error.kind, ErrorKind::Network);
    QVERIFY(!found.error.detail.isEmpty());
    // A refused connection is reported as Network, with a non-empty detail.
    QCOMPARE(ErrorText(found.error), QStringLiteral("Der Server ist nicht erreichbar."));
}

void TestDavClient::missingCollection_data()
{
    addServers();
}

void TestDavClient::missingCollection()
{
    QFETCH(QString, kind);
    Server &s = server(kind);
    DavClient client;
    setUp(client, s);
    // A sibling of the address book that does not exist: a book path /u/book/ gives
    // /u/book/../gibt-es-nicht/, that is /u/gibt-es-nicht/.
    const QUrl missing =
        collectionUrl(s.url().resolved(QUrl(s.bookUrl().path() + QStringLiteral("../gibt-es-nicht/"))));
    Outcome<QList<Resource>> members;
    client.listMembers(missing, into(members));
    QTRY_VERIFY_WITH_TIMEOUT(members.done, Wait);
    QCOMPARE(members.error.kind, ErrorKind::NotFound);
    // The error names the requested collection URL.
    QCOMPARE(members.error.url, missing);
    QCOMPARE(ErrorText(members.error),
             QStringLiteral("Das Adressbuch oder der Kalender wurde auf dem Server nicht gefunden."));

    if (!s.sabre()) { // which has no sync-collection at all
        Outcome<SyncResult> synced;
        client.syncCollection(missing, CollectionKind::AddressBook, QString(), true, into(synced));
        QTRY_VERIFY_WITH_TIMEOUT(synced.done, Wait);
        QCOMPARE(synced.error.kind, ErrorKind::NotFound);
    }

    Outcome<CollectionState> marks;
    // A PROPFIND for the collection's marks also reports NotFound.
    client.collectionState(missing, into(marks));
    QTRY_VERIFY_WITH_TIMEOUT(marks.done, Wait);
    QCOMPARE(marks.error.kind, ErrorKind::NotFound);
}

void TestDavClient::notDav()
{
    // A web server with no DAV; both discovery and listing must report NotDav.
    RealServer web(RealServer::Kind::PlainHttp);
    const QString why = web.start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    const QUrl url = web.url();

    DavClient client;
    client.setAccount(url, QStringLiteral("anna"), QStringLiteral("geheim"));
    Outcome<Discovery> found;
    client.discover(into(found));
    QTRY_VERIFY_WITH_TIMEOUT(found.done, Wait);
    QCOMPARE(found.error.kind, ErrorKind::NotDav);
    QCOMPARE(ErrorText(found.error),
             QStringLiteral("Unter dieser Adresse antwortet kein Adressbuch- oder Kalender-Server (CardDAV/CalDAV)."));

    Outcome<QList<Resource>> members;
    client.listMembers(url, into(members));
    QTRY_VERIFY_WITH_TIMEOUT(members.done, Wait);
    QCOMPARE(members.error.kind, ErrorKind::NotDav);
}

void TestDavClient::untrustedCertificate()
{
    RealServer tls(RealServer::Kind::RadicaleTls);
    const QString why = tls.start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    const QString fingerprint = tls.certificateFingerprint();
    // A SHA-256 fingerprint as colon-separated hex pairs: 32 pairs of 2 digits plus 31 colons give
    // 95 characters, which is 32 * 3 - 1.
    QCOMPARE(fingerprint.size(), 32 * 3 - 1);
    const auto setUpTls = [&tls](DavClient &client) {
        client.setAccount(tls.url(), tls.user(), tls.password());
        client.setTimeout(Wait);
    };

    DavClient refusing;
    setUpTls(refusing);
    Outcome<Discovery> refused;
    refusing.discover(into(refused));
    QTRY_VERIFY_WITH_TIMEOUT(refused.done, Wait);
    QCOMPARE(refused.error.kind, ErrorKind::UntrustedCert);
    // The refusal carries the server's fingerprint so it can be shown and accepted.
    QCOMPARE(refused.error.fingerprint, fingerprint);
    QCOMPARE(ErrorText(refused.error), QStringLiteral("Dem Zertifikat des Servers wird nicht vertraut. "
                                                      "Sein Fingerabdruck (SHA-256):\n") +
                                           fingerprint);

    DavClient accepting;
    setUpTls(accepting);
    // The lower-case form is accepted, so the comparison ignores case.
    accepting.setAcceptedFingerprint(fingerprint.toLower());
    Outcome<Discovery> found;
    accepting.discover(into(found));
    QTRY_VERIFY_WITH_TIMEOUT(found.done, Wait);
    QVERIFY2(!found.error, qPrintable(describe(found.error)));
    QVERIFY(!found.value.addressBooks.isEmpty());

    DavClient other;
    setUpTls(other);
    QString otherPrint = fingerprint;
    // Swaps the first hex digit between 'A' and 'B', giving a fingerprint of the same form that
    // does not match.
    otherPrint[0] = otherPrint[0] == u'A' ? u'B' : u'A';
    other.setAcceptedFingerprint(otherPrint);
    Outcome<Discovery> stillRefused;
    other.discover(into(stillRefused));
    QTRY_VERIFY_WITH_TIMEOUT(stillRefused.done, Wait);
    QCOMPARE(stillRefused.error.kind, ErrorKind::UntrustedCert);
    // The refusal still reports the real fingerprint, not the accepted one.
    QCOMPARE(stillRefused.error.fingerprint, fingerprint);
}

void TestDavClient::timeoutCountsFromSending()
{
    SilentServer silent;
    DavClient client;
    client.setAccount(silent.url(), QStringLiteral("anna"), QStringLiteral("geheim"));
    // A 400 ms time-out and one request at a time, so the second listing waits in the queue.
    client.setTimeout(400);
    client.setMaxParallel(1);
    Outcome<QList<Resource>> first;
    Outcome<QList<Resource>> second;
    client.listMembers(silent.url(), into(first));
    client.listMembers(silent.url(), into(second));
    // The queued listing is not counted until it is sent.
    QCOMPARE(client.requestCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(first.done, Wait);
    QCOMPARE(first.error.kind, ErrorKind::Timeout);
    QCOMPARE(ErrorText(first.error), QStringLiteral("Der Server hat nicht rechtzeitig geantwortet."));
    // The second waited in the queue: its time started only when it was sent.
    QVERIFY(!second.done);
    // The second is sent only after the first has timed out.
    QTRY_COMPARE_WITH_TIMEOUT(client.requestCount(), 2, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(second.done, Wait);
    QCOMPARE(second.error.kind, ErrorKind::Timeout);
    // Each call is reported once, with no extra report from the time-out path.
    QCOMPARE(first.calls, 1);
    QCOMPARE(second.calls, 1);
    QVERIFY(!client.isBusy());
}

void TestDavClient::parallelLimit()
{
    SilentServer silent;
    DavClient client;
    client.setAccount(silent.url(), QStringLiteral("anna"), QStringLiteral("geheim"));
    std::vector<Plain> calls(6);
    // Six deletes against a host that never answers, so none of them finishes before the abort.
    for (Plain &call : calls)
        client.remove(silent.url().resolved(QUrl(QStringLiteral("x.ics"))), QString(), into(call));
    // Four at once by default, the rest wait their turn.
    QCOMPARE(client.requestCount(), 4);
    QTRY_COMPARE_WITH_TIMEOUT(silent.connections(), 4, Wait);
    // After another 200 ms there are still four connections, so the two queued deletes did not
    // leak out.
    QTest::qWait(200);
    QCOMPARE(silent.connections(), 4);
    // Abort reports all six calls, yet the count stays at four: the queued ones are never sent.
    client.abort();
    QTRY_VERIFY(std::all_of(calls.begin(), calls.end(), [](const Plain &c) { return c.done; }));
    QCOMPARE(client.requestCount(), 4);

    DavClient two;
    two.setAccount(silent.url(), QStringLiteral("anna"), QStringLiteral("geheim"));
    // With a limit of 2, only two of the three deletes are sent at once.
    two.setMaxParallel(2);
    std::vector<Plain> more(3);
    for (Plain &call : more)
        two.remove(silent.url().resolved(QUrl(QStringLiteral("x.ics"))), QString(), into(call));
    QCOMPARE(two.requestCount(), 2);
    two.abort();
}

void TestDavClient::abortStopsEverything()
{
    SilentServer silent;
    DavClient client;
    client.setAccount(silent.url(), QStringLiteral("anna"), QStringLiteral("geheim"));
    // One request at a time, so the delete waits behind the discovery.
    client.setMaxParallel(1);
    Outcome<Discovery> running;
    Plain waiting;
    client.discover(into(running));
    client.remove(silent.url().resolved(QUrl(QStringLiteral("x.ics"))), QString(), into(waiting));
    // Waits until the discovery's connection has reached the server.
    QTRY_COMPARE_WITH_TIMEOUT(silent.connections(), 1, Wait);
    QVERIFY(client.isBusy());
    client.abort();
    // The client is idle right after abort, even though the reports are still to come.
    QVERIFY(!client.isBusy());
    QVERIFY(!running.done); // reported from the event loop, not inside abort()
    // Both reports, for the sent and for the queued call, arrive Stopped within a second.
    QTRY_VERIFY_WITH_TIMEOUT(running.done && waiting.done, 1000);
    QCOMPARE(running.error.kind, ErrorKind::Stopped);
    QCOMPARE(waiting.error.kind, ErrorKind::Stopped);
    // The queued delete never reached the wire.
    QCOMPARE(client.requestCount(), 1);
    // Gives a duplicate report time to show before the calls are checked.
    QTest::qWait(100);
    QCOMPARE(running.calls, 1);
    QCOMPARE(waiting.calls, 1);
}

void TestDavClient::noCallbackAfterDestruction()
{
    SilentServer silent;
    Plain reported;
    {
        DavClient client;
        client.setAccount(silent.url(), QStringLiteral("anna"), QStringLiteral("geheim"));
        // Without the destruction, this 100 ms time-out would report within the 300 ms wait below.
        client.setTimeout(100);
        client.remove(silent.url().resolved(QUrl(QStringLiteral("x.ics"))), QString(), into(reported));
        client.abort(); // its report is queued ...
    }                   // ... and dropped with the client
    QTest::qWait(300);
    QVERIFY(!reported.done);

    // Destroyed with a request on the wire and a time-out about to strike.
    {
        DavClient client;
        client.setAccount(silent.url(), QStringLiteral("anna"), QStringLiteral("geheim"));
        // The time-out strikes 50 ms after sending, but the client is destroyed after 20 ms; any
        // report in the following 300 ms would fail the test.
        client.setTimeout(50);
        client.remove(silent.url().resolved(QUrl(QStringLiteral("y.ics"))), QString(), into(reported));
        QTest::qWait(20);
    }
    QTest::qWait(300);
    QVERIFY(!reported.done);
}

// Discovery with an ftp address and a multiget of no URLs both finish without sending anything,
// yet both report only from the event loop, never inside the call.
void TestDavClient::callbacksComeFromTheEventLoop()
{
    DavClient client;
    client.setAccount(QUrl(QStringLiteral("ftp://127.0.0.1/")), QStringLiteral("anna"), QStringLiteral("geheim"));
    Outcome<Discovery> found;
    client.discover(into(found));
    Outcome<QList<Resource>> none;
    client.multiget(QUrl(QStringLiteral("http://127.0.0.1:1/")), CollectionKind::AddressBook, {}, into(none));
    QVERIFY(!found.done);
    QVERIFY(!none.done);
    QTRY_VERIFY(found.done && none.done);
    QVERIFY(found.error);
    // A multiget of no URLs succeeds with an empty result.
    QVERIFY(!none.error);
    QCOMPARE(client.requestCount(), 0);
}

void TestDavClient::redirectElsewhere()
{
    // The other host: 127.0.0.2 is loopback too, but not the account's host.
    FixedAnswerServer elsewhere(QHostAddress(QStringLiteral("127.0.0.2")),
                                "HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\nContent-Length: 0\r\n"
                                "Connection: close\r\n\r\n");
    QVERIFY(elsewhere.isListening());
    // The redirect target: the other host, on this server's port, with path /dav/.
    const QUrl target(QStringLiteral("http://127.0.0.2:%1/dav/").arg(elsewhere.serverPort()));
    // Answers any request with a 301 to the target.
    FixedAnswerServer redirecting(QHostAddress::LocalHost,
                                  "HTTP/1.1 301 Moved Permanently\r\nLocation: " + target.toEncoded() +
                                      "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    const QUrl account(QStringLiteral("http://127.0.0.1:%1/").arg(redirecting.serverPort()));

    DavClient client;
    client.setAccount(account, QStringLiteral("anna"), QStringLiteral("geheim"));
    Outcome<QList<Resource>> members;
    client.listMembers(account, into(members));
    QTRY_VERIFY_WITH_TIMEOUT(members.done, Wait);
    // Without consent the redirect is not followed; the error names the target, and the text shows
    // it.
    QCOMPARE(members.error.kind, ErrorKind::RedirectElsewhere);
    QCOMPARE(members.error.url, target);
    QVERIFY(ErrorText(members.error).contains(target.toString()));
    // Nothing reached the other host, while the one request to the account host carried Basic
    // credentials.
    QVERIFY(elsewhere.heads.isEmpty());
    QCOMPARE(redirecting.heads.size(), 1);
    QVERIFY(redirecting.heads.first().contains("\r\nAuthorization: Basic "));

    // Followed once agreed to, as the same method, and never with the password.
    client.allowRedirectTo(target);
    Outcome<QList<Resource>> followed;
    client.listMembers(account, into(followed));
    QTRY_VERIFY_WITH_TIMEOUT(followed.done, Wait);
    QCOMPARE(elsewhere.heads.size(), 1);
    // The redirect keeps the method PROPFIND and the target's path.
    QVERIFY(elsewhere.heads.first().startsWith("PROPFIND /dav/ HTTP/1.1\r\n"));
    // The other host receives no Authorization header in any letter case.
    QVERIFY(!elsewhere.heads.first().toLower().contains("authorization"));
}

// One row per error kind with its expected text; only the Server text shows the HTTP status that
// errorTexts sets.
void TestDavClient::errorTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("conflict") << int(ErrorKind::Conflict)
                              << "Der Termin wurde inzwischen auf dem Server geändert. Die Fassung des Servers "
                                 "bleibt unverändert.";
    QTest::newRow("network") << int(ErrorKind::Network) << "Der Server ist nicht erreichbar.";
    QTest::newRow("server") << int(ErrorKind::Server) << "Der Server hat die Anfrage abgelehnt (HTTP-Status 500).";
    QTest::newRow("bad answer") << int(ErrorKind::BadAnswer) << "Die Antwort des Servers ist nicht lesbar.";
    QTest::newRow("stopped") << int(ErrorKind::Stopped) << "Der Vorgang wurde abgebrochen.";
    QTest::newRow("redirect loop") << int(ErrorKind::RedirectLoop)
                                   << "Der Server leitet die Anfrage im Kreis weiter und antwortet nie "
                                      "(Weiterleitungsschleife).";
    QTest::newRow("cut off") << int(ErrorKind::CutOff)
                             << "Die Antwort des Servers brach mittendrin ab. Versuchen Sie es später noch einmal.";
    QTest::newRow("too large") << int(ErrorKind::TooLarge)
                               << "Die Antwort des Servers ist größer als jede Antwort eines Adressbuchs oder "
                                  "Kalenders und wurde abgebrochen.";
    // ErrorKind::None has no text.
    QTest::newRow("none") << int(ErrorKind::None) << "";
}

void TestDavClient::errorTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    Error error;
    error.kind = ErrorKind(kind);
    // The status is set for every row, but only some texts include it.
    error.httpStatus = 500;
    QCOMPARE(ErrorText(error), text);
}

// Each row gives the hostile server's path, whether discovery or a listing is run, and the
// expected error kind.
void TestDavClient::hostileAnswers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("discover"); // the discovery (from the centre's "Verbinden"), else a listing
    QTest::addColumn<int>("kind");
    // Nesting far beyond the stack of a recursive reader, and within the bound.
    QTest::newRow("50 000 levels") << "/deep/50000/" << false << int(ErrorKind::BadAnswer);
    QTest::newRow("50 000 levels, discovery") << "/deep/50000/" << true << int(ErrorKind::BadAnswer);
    // A shallow nesting must be read without error, so depth alone is not refused.
    QTest::newRow("100 levels") << "/deep/100/" << false << int(ErrorKind::None);
    // A body that never ends: stopped at the bound of an answer's size.
    QTest::newRow("endless") << "/endless/" << false << int(ErrorKind::TooLarge);
    // One byte every 200 ms keeps the idle time-out away; the request's deadline ends it.
    QTest::newRow("trickling") << "/trickle/200/" << false << int(ErrorKind::Timeout);
    QTest::newRow("trickling, discovery") << "/trickle/200/" << true << int(ErrorKind::Timeout);
    QTest::newRow("redirect loop") << "/loop/" << false << int(ErrorKind::RedirectLoop);
    QTest::newRow("cut off") << "/cut/" << false << int(ErrorKind::CutOff);
    QTest::newRow("cut off, discovery") << "/cut/" << true << int(ErrorKind::CutOff);
}

void TestDavClient::hostileAnswers()
{
    QFETCH(QString, path);
    QFETCH(bool, discover);
    QFETCH(int, kind);
    // The path resolves against the hostile server's base URL, and the account points at it too,
    // so discovery begins there.
    const QUrl url = m_hostile->url().resolved(QUrl(path));
    DavClient client;
    client.setAccount(url, m_hostile->user(), m_hostile->password());
    client.setTimeout(Wait);
    // Short enough for the trickling server to strike it, long enough for the others'
    // answers to be read on a busy machine.
    client.setDeadline(path.startsWith(QLatin1String("/trickle/")) ? 3000 : Wait);
    // An 8 MiB bound (8,388,608 bytes), so the endless row stops well before the default bound.
    client.setMaxAnswerBytes(8 * 1024 * 1024);
    Error error;
    bool done = false;
    if (discover) {
        // Plain lambdas that capture locals by reference; the QTRY wait below keeps those locals
        // alive until the report.
        client.discover([&](const Error &e, const Discovery &) {
            error = e;
            done = true;
        });
    } else {
        client.listMembers(url, [&](const Error &e, const QList<Resource> &) {
            error = e;
            done = true;
        });
    }
    QTRY_VERIFY_WITH_TIMEOUT(done, Wait);
    QCOMPARE(int(error.kind), kind);
    // After every outcome, including errors, the client must be idle.
    QVERIFY(!client.isBusy());
}

void TestDavClient::endlessAnswerStopsAtTheDefaultBound()
{
    // The default bound is 128 MiB, that is 134,217,728 bytes; this client sets neither a bound
    // nor a time-out, so the defaults apply.
    QCOMPARE(DavClient::kDefaultMaxAnswerBytes, qint64(128) * 1024 * 1024);
    const QUrl url = m_hostile->url().resolved(QUrl(QStringLiteral("/endless/")));
    DavClient client;
    client.setAccount(url, m_hostile->user(), m_hostile->password());
    Outcome<SyncResult> synced;
    client.syncCollection(url, CollectionKind::AddressBook, QString(), false, into(synced));
    // Reading up to the bound can take long, hence the 120 s wait.
    QTRY_VERIFY_WITH_TIMEOUT(synced.done, 120000);
    QCOMPARE(synced.error.kind, ErrorKind::TooLarge);
    QCOMPARE(ErrorText(synced.error), QStringLiteral("Die Antwort des Servers ist größer als jede Antwort eines "
                                                     "Adressbuchs oder Kalenders und wurde abgebrochen."));
}

void TestDavClient::largeSync()
{
    // 100 000 members in one sync answer, and the 100 MB answer of cards: each member once.
    const QUrl many = m_hostile->url().resolved(QUrl(QStringLiteral("/many/100000/")));
    DavClient client;
    client.setAccount(many, m_hostile->user(), m_hostile->password());
    client.setTimeout(Wait);
    Outcome<SyncResult> synced;
    client.syncCollection(many, CollectionKind::AddressBook, QString(), false, into(synced));
    QTRY_VERIFY_WITH_TIMEOUT(synced.done, 120000);
    QVERIFY2(!synced.error, qPrintable(describe(synced.error)));
    QCOMPARE(synced.value.changed.size(), 100000);
    // Member names are zero-padded to six digits, so the first is m000000.vcf and the last, index
    // 99999, is m099999.vcf.
    QCOMPARE(synced.value.changed.first().url, normalizedUrl(many.resolved(QUrl(QStringLiteral("m000000.vcf")))));
    QCOMPARE(synced.value.changed.last().etag, QStringLiteral("\"e-m099999.vcf\""));
    // The token is taken exactly as the scripted server sends it.
    QCOMPARE(synced.value.token, QStringLiteral("http://example.org/sync/1"));

    const QUrl huge = m_hostile->url().resolved(QUrl(QStringLiteral("/huge/100/")));
    Outcome<QList<Resource>> listed;
    client.listMembers(huge, into(listed));
    QTRY_VERIFY_WITH_TIMEOUT(listed.done, 120000);
    QVERIFY2(!listed.error, qPrintable(describe(listed.error)));
    // The exact count depends on the scripted answer; more than 9000 members shows the large body
    // was parsed completely.
    QVERIFY2(listed.value.size() > 9000, qPrintable(QString::number(listed.value.size())));
}

void TestDavClient::digestOnly()
{
    // The scripted server and sabre/dav ask for Digest only: the right password is taken,
    // a wrong one is refused as such.
    const QUrl url = m_hostile->url().resolved(QUrl(QStringLiteral("/digest/")));
    // The right password must list exactly one member; a wrong one must be reported as
    // Unauthorized.
    for (const auto &[password, kind] : {std::pair{m_hostile->password(), ErrorKind::None},
                                         std::pair{QStringLiteral("falsch"), ErrorKind::Unauthorized}}) {
        DavClient client;
        client.setAccount(url, m_hostile->user(), password);
        Outcome<QList<Resource>> members;
        client.listMembers(url, into(members));
        QTRY_VERIFY_WITH_TIMEOUT(members.done, Wait);
        QCOMPARE(members.error.kind, kind);
        if (kind == ErrorKind::None)
            QCOMPARE(members.value.size(), 1);
    }
    // The real server that asks for Digest must also accept the right password.
    Server &sabre = server(QStringLiteral("sabre"));
    DavClient client;
    setUp(client, sabre);
    Outcome<QList<Resource>> members;
    client.listMembers(sabre.bookUrl(), into(members));
    QTRY_VERIFY_WITH_TIMEOUT(members.done, Wait);
    QVERIFY2(!members.error, qPrintable(describe(members.error)));
}

void TestDavClient::missingCalendarOnPut()
{
    // Radicale answers a PUT into a calendar that is not there with 409, the others with 404:
    // both are "not found".
    for (const QString &kind : {QStringLiteral("radicale"), QStringLiteral("xandikos"), QStringLiteral("sabre")}) {
        Server &s = server(kind);
        DavClient client;
        setUp(client, s);
        // A sibling calendar that does not exist, with a resource inside it.
        const QUrl url = s.calendarUrl().resolved(QUrl(QStringLiteral("../gibt-es-nicht/a.ics")));
        Outcome<QString> put;
        client.put(url, eventData(QStringLiteral("a"), QStringLiteral("A")), "text/calendar; charset=utf-8", QString(),
                   into(put));
        QTRY_VERIFY_WITH_TIMEOUT(put.done, Wait);
        QVERIFY2(put.error.kind == ErrorKind::NotFound, qPrintable(kind + u' ' + describe(put.error)));
    }
}

// A QCoreApplication without GUI; the tests depend on its event loop for the client's callbacks.
QTEST_GUILESS_MAIN(TestDavClient)
#include "test_davclient.moc"
