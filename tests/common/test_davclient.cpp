// The DAV client against real servers: Radicale and Xandikos on loopback with their own
// storage, a plain web server that is no DAV server, Radicale behind a self-signed
// certificate, and a socket that takes the connection and never answers.

#include "dav/davclient.h"
#include "dav/multistatus.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

using namespace qav::dav;

namespace {

constexpr int Wait = 30000;

// What a call reported.
template <typename T> struct Outcome {
    bool done = false;
    int calls = 0;
    Error error;
    T value{};
};
template <typename T> std::function<void(const Error &, const T &)> into(Outcome<T> &o)
{
    return [&o](const Error &e, const T &v) {
        ++o.calls;
        o.done = true;
        o.error = e;
        o.value = v;
    };
}
struct Plain {
    bool done = false;
    int calls = 0;
    Error error;
};
std::function<void(const Error &)> into(Plain &o)
{
    return [&o](const Error &e) {
        ++o.calls;
        o.done = true;
        o.error = e;
    };
}

QString describe(const Error &e)
{
    return QStringLiteral("kind %1, HTTP %2, %3, %4")
        .arg(int(e.kind))
        .arg(e.httpStatus)
        .arg(e.url.toString(), e.detail);
}

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool waitForPort(int port, QProcess &process)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000 && process.state() != QProcess::NotRunning) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (socket.waitForConnected(200))
            return true;
        QTest::qWait(100);
    }
    return false;
}

const QByteArray CardAnna = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:anna@example.org\r\nFN:Anna Ä\r\n"
                            "BDAY:1980-02-29\r\nEND:VCARD\r\n";
const QByteArray CardBert = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bert\r\nFN:Bert\r\nBDAY:--0315\r\nEND:VCARD\r\n";
const QByteArray CardCarla = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:carla\r\nFN:Carla\r\nEND:VCARD\r\n";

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
    SilentServer() { listen(QHostAddress::LocalHost, 0); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort())); }
    int connections() const { return m_connections; }

protected:
    void incomingConnection(qintptr handle) override
    {
        ++m_connections;
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
    }

private:
    int m_connections = 0;
};

// Answers every request with a fixed HTTP answer and keeps the request heads it saw.
class FixedAnswerServer : public QTcpServer {
public:
    explicit FixedAnswerServer(const QHostAddress &address, QByteArray answer) : m_answer(std::move(answer))
    {
        listen(address, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_buffer[socket] += socket->readAll();
                    const QByteArray &seen = m_buffer[socket];
                    if (!seen.contains("\r\n\r\n"))
                        return;
                    heads.append(seen.left(seen.indexOf("\r\n\r\n")));
                    socket->write(m_answer);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QList<QByteArray> heads;

private:
    QByteArray m_answer;
    QHash<QTcpSocket *, QByteArray> m_buffer;
};

// A raw request of the test's own, for setting up what the client is then asked about
// (collections, a change made "by another device").
int rawRequest(const QByteArray &verb, const QUrl &url, const QByteArray &body, const QByteArray &contentType,
               const QString &user, const QString &password, QByteArray *answer = nullptr)
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (!user.isEmpty())
        request.setRawHeader("Authorization", "Basic " + (user + u':' + password).toUtf8().toBase64());
    QNetworkReply *reply = network.sendCustomRequest(request, verb, body);
    // The test's own set-up trusts the test's own certificate.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->ignoreSslErrors(); });
    QSignalSpy finished(reply, &QNetworkReply::finished);
    finished.wait(Wait);
    if (answer)
        *answer = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

} // namespace

// One real server of the test's own: its folder, its port, its user, and the collections
// the tests use.
class Server {
public:
    explicit Server(QString kind) : m_kind(std::move(kind)) {}
    ~Server() { stop(); }
    void setTls(bool on) { m_tls = on; }
    bool start();
    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QString failure() const { return m_failure; }
    bool makeCollections();
    QUrl url() const { return QUrl(QStringLiteral("%1://127.0.0.1:%2/").arg(m_tls ? "https" : "http").arg(m_port)); }
    QString user() const { return QStringLiteral("anna"); }
    QString password() const { return QStringLiteral("Kennwort-4711"); }
    QString home() const
    {
        return m_kind == QLatin1String("radicale") ? QStringLiteral("/anna/") : QStringLiteral("/anna/contacts/");
    }
    QString calendarHome() const
    {
        return m_kind == QLatin1String("radicale") ? QStringLiteral("/anna/") : QStringLiteral("/anna/calendars/");
    }
    QString bookPath() const { return home() + QStringLiteral("buch/"); }
    QString syncBookPath() const { return home() + QStringLiteral("abgleich/"); }
    QString calendarPath() const { return calendarHome() + QStringLiteral("kalender/"); }
    QString taskCalendarPath() const { return calendarHome() + QStringLiteral("aufgaben/"); }
    QString bookName() const { return QStringLiteral("Kontakte Ä"); }
    QString calendarName() const { return QStringLiteral("Erinnerungen"); }
    bool honoursComponentSet() const { return m_kind == QLatin1String("radicale"); }
    // A token in the server's own form that it never gave out.
    QString foreignSyncToken() const
    {
        return m_kind == QLatin1String("radicale")
                   ? QStringLiteral("http://radicale.org/ns/sync/0000000000000000000000000000000000000000")
                   : QStringLiteral("0000000000000000000000000000000000000000");
    }
    QString certificateFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); }

private:
    QString m_kind;
    bool m_tls = false;
    int m_port = 0;
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_failure;
};

bool Server::start()
{
    m_port = freePort();
    QStringList args;
    QString program;
    if (m_kind == QLatin1String("radicale")) {
        QFile htpasswd(m_dir.filePath(QStringLiteral("htpasswd")));
        if (!htpasswd.open(QIODevice::WriteOnly) || htpasswd.write((user() + u':' + password() + u'\n').toUtf8()) < 0)
            return false;
        htpasswd.close();
        program = QStringLiteral("/usr/bin/python3");
        args = {QStringLiteral("-m"),
                QStringLiteral("radicale"),
                QStringLiteral("--config="),
                QStringLiteral("--storage-filesystem-folder=") + m_dir.filePath(QStringLiteral("data")),
                QStringLiteral("--server-hosts=127.0.0.1:%1").arg(m_port),
                QStringLiteral("--auth-type=htpasswd"),
                QStringLiteral("--auth-htpasswd-filename=") + htpasswd.fileName(),
                QStringLiteral("--auth-htpasswd-encryption=plain"),
                QStringLiteral("--auth-delay=0")};
        if (m_tls) {
            QProcess openssl;
            openssl.start(QStringLiteral("/usr/bin/openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                           QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                           QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                           QStringLiteral("-keyout"), m_dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                           certificateFile()});
            if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
                m_failure = QString::fromLocal8Bit(openssl.readAllStandardError());
                return false;
            }
            args << QStringLiteral("--ssl") << QStringLiteral("--certificate=") + certificateFile()
                 << QStringLiteral("--key=") + m_dir.filePath(QStringLiteral("key.pem"));
        }
    } else {
        program = QStringLiteral("/usr/bin/xandikos");
        args = {QStringLiteral("-d"),         m_dir.filePath(QStringLiteral("data")),
                QStringLiteral("--defaults"), QStringLiteral("-p"),
                QString::number(m_port),      QStringLiteral("-l"),
                QStringLiteral("127.0.0.1"),  QStringLiteral("--current-user-principal=/anna/")};
    }
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(program, args);
    if (!waitForPort(m_port, m_process)) {
        m_failure = QString::fromLocal8Bit(m_process.readAll());
        return false;
    }
    return true;
}

bool Server::makeCollections()
{
    const QByteArray book = "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:mkcol xmlns:d=\"DAV:\" "
                            "xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:set><d:prop><d:resourcetype><d:collection/>"
                            "<c:addressbook/></d:resourcetype><d:displayname>Kontakte Ä</d:displayname></d:prop>"
                            "</d:set></d:mkcol>";
    const auto calendar = [](const QByteArray &name, const QByteArray &component) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><c:mkcalendar xmlns:d=\"DAV:\" "
               "xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:set><d:prop><d:displayname>" +
               name + "</d:displayname><c:supported-calendar-component-set><c:comp name=\"" + component +
               "\"/></c:supported-calendar-component-set></d:prop></d:set></c:mkcalendar>";
    };
    QNetworkAccessManager network;
    const QList<std::tuple<QByteArray, QString, QByteArray>> steps = {
        {"MKCOL", bookPath(), book},
        {"MKCOL", syncBookPath(), book},
        {"MKCALENDAR", calendarPath(), calendar("Erinnerungen", "VEVENT")},
        {"MKCALENDAR", taskCalendarPath(), calendar("Aufgaben", "VTODO")}};
    for (const auto &[verb, path, body] : steps) {
        QByteArray answer;
        const int status = rawRequest(verb, url().resolved(QUrl(path)), body, "application/xml; charset=utf-8", user(),
                                      password(), &answer);
        if (status != 201) {
            m_failure = QStringLiteral("%1 %2: %3 %4")
                            .arg(QString::fromLatin1(verb), path)
                            .arg(status)
                            .arg(QString::fromUtf8(answer));
            qWarning("%s", qPrintable(m_failure));
            return false;
        }
    }
    return true;
}

class TestDavClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void discovery_data();
    void discovery();
    void putAndConflicts_data();
    void putAndConflicts();
    void readBack_data();
    void readBack();
    void sync_data();
    void sync();

    void wrongPassword();
    void missingCollection_data();
    void missingCollection();
    void notDav();
    void untrustedCertificate();
    void timeoutCountsFromSending();
    void abortStopsEverything();
    void noCallbackAfterDestruction();
    void callbacksComeFromTheEventLoop();
    void redirectElsewhere();
    void errorTexts_data();
    void errorTexts();

private:
    void addServers();
    Server &server(const QString &kind);
    void setUp(DavClient &client, Server &s);
    Collection book(const QString &kind);
    Collection calendar(const QString &kind);

    std::map<QString, std::unique_ptr<Server>> m_servers;
    std::map<QString, Discovery> m_discovered;
};

void TestDavClient::initTestCase()
{
    for (const QString &kind : {QStringLiteral("radicale"), QStringLiteral("xandikos")}) {
        auto s = std::make_unique<Server>(kind);
        QVERIFY2(s->start(), qPrintable(kind + QStringLiteral(" did not start: ") + s->failure()));
        QVERIFY(s->makeCollections());
        m_servers[kind] = std::move(s);
    }
}

void TestDavClient::cleanupTestCase()
{
    m_servers.clear();
}

void TestDavClient::addServers()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("Radicale") << QStringLiteral("radicale");
    QTest::newRow("Xandikos") << QStringLiteral("xandikos");
}

Server &TestDavClient::server(const QString &kind)
{
    return *m_servers.at(kind);
}

void TestDavClient::setUp(DavClient &client, Server &s)
{
    client.setAccount(s.url(), s.user(), s.password());
    client.setTimeout(Wait);
}

Collection TestDavClient::book(const QString &kind)
{
    Server &s = server(kind);
    return {collectionUrl(s.url().resolved(QUrl(s.bookPath()))), {}, CollectionKind::AddressBook, false, true};
}

Collection TestDavClient::calendar(const QString &kind)
{
    Server &s = server(kind);
    return {collectionUrl(s.url().resolved(QUrl(s.calendarPath()))), {}, CollectionKind::Calendar, true, true};
}

void TestDavClient::discovery_data()
{
    addServers();
}

void TestDavClient::discovery()
{
    QFETCH(QString, kind);
    Server &s = server(kind);
    DavClient client;
    setUp(client, s);
    Outcome<Discovery> found;
    client.discover(into(found));
    QTRY_VERIFY_WITH_TIMEOUT(found.done, Wait);
    QVERIFY2(!found.error, qPrintable(describe(found.error)));
    const Discovery &d = found.value;
    qInfo("%s: discovery in %d requests", qPrintable(kind), client.requestCount());
    QVERIFY(!d.principal.isEmpty());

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
    QVERIFY(b->supportsSync);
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
        QVERIFY(!findIn(d.calendars, collectionUrl(s.url().resolved(QUrl(s.taskCalendarPath())))));
    for (const Collection &each : d.calendars)
        QVERIFY(each.supportsEvents);
    QVERIFY(!client.isBusy());
}

void TestDavClient::putAndConflicts_data()
{
    addServers();
}

void TestDavClient::putAndConflicts()
{
    QFETCH(QString, kind);
    Server &s = server(kind);
    DavClient client;
    setUp(client, s);
    // A name with characters that are encoded in a path.
    QUrl url = calendar(kind).url;
    url.setPath(url.path() + QStringLiteral("Geburtstag Anna@ä.ics"));

    Outcome<QString> created;
    client.put(url, eventData(QStringLiteral("anna-1"), QStringLiteral("Anna")), "text/calendar; charset=utf-8",
               QString(), into(created));
    QTRY_VERIFY_WITH_TIMEOUT(created.done, Wait);
    QVERIFY2(!created.error, qPrintable(describe(created.error)));
    QVERIFY(!created.value.isEmpty());

    // Created again as new: someone was first.
    Outcome<QString> again;
    client.put(url, eventData(QStringLiteral("anna-1"), QStringLiteral("Anna 2")), "text/calendar; charset=utf-8",
               QString(), into(again));
    QTRY_VERIFY_WITH_TIMEOUT(again.done, Wait);
    QCOMPARE(again.error.kind, ErrorKind::Conflict);
    QCOMPARE(again.error.httpStatus, 412);

    // Changed with the right ETag.
    Outcome<QString> changed;
    client.put(url, eventData(QStringLiteral("anna-1"), QStringLiteral("Anna (neu)")), "text/calendar; charset=utf-8",
               created.value, into(changed));
    QTRY_VERIFY_WITH_TIMEOUT(changed.done, Wait);
    QVERIFY2(!changed.error, qPrintable(describe(changed.error)));
    QVERIFY(!changed.value.isEmpty());
    QVERIFY(changed.value != created.value);

    // Changed with the old one: the server's version stays.
    Outcome<QString> stale;
    client.put(url, eventData(QStringLiteral("anna-1"), QStringLiteral("Anna (alt)")), "text/calendar; charset=utf-8",
               created.value, into(stale));
    QTRY_VERIFY_WITH_TIMEOUT(stale.done, Wait);
    QCOMPARE(stale.error.kind, ErrorKind::Conflict);
    Outcome<Resource> read;
    client.get(url, into(read));
    QTRY_VERIFY_WITH_TIMEOUT(read.done, Wait);
    QVERIFY2(!read.error, qPrintable(describe(read.error)));
    QVERIFY(read.value.data.contains("SUMMARY:Anna (neu)"));
    QCOMPARE(read.value.etag, changed.value);

    // Delete with a stale ETag: refused; with the right one: gone; once more: done all the same.
    Plain staleDelete;
    client.remove(url, created.value, into(staleDelete));
    QTRY_VERIFY_WITH_TIMEOUT(staleDelete.done, Wait);
    QCOMPARE(staleDelete.error.kind, ErrorKind::Conflict);
    Plain removed;
    client.remove(url, changed.value, into(removed));
    QTRY_VERIFY_WITH_TIMEOUT(removed.done, Wait);
    QVERIFY2(!removed.error, qPrintable(describe(removed.error)));
    Plain removedAgain;
    client.remove(url, changed.value, into(removedAgain));
    QTRY_VERIFY_WITH_TIMEOUT(removedAgain.done, Wait);
    QVERIFY2(!removedAgain.error, qPrintable(describe(removedAgain.error)));
    Outcome<Resource> gone;
    client.get(url, into(gone));
    QTRY_VERIFY_WITH_TIMEOUT(gone.done, Wait);
    QCOMPARE(gone.error.kind, ErrorKind::NotFound);
    qInfo("%s: put, conflicts and delete in %d requests", qPrintable(kind), client.requestCount());
}

void TestDavClient::readBack_data()
{
    addServers();
}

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
        const QUrl url = bookUrl.resolved(QUrl(QString::fromLatin1(QUrl::toPercentEncoding(name))));
        Outcome<QString> put;
        client.put(url, card, "text/vcard; charset=utf-8", QString(), into(put));
        QTRY_VERIFY_WITH_TIMEOUT(put.done, Wait);
        QVERIFY2(!put.error, qPrintable(describe(put.error)));
        urls.append(normalizedUrl(url));
        etags.insert(normalizedUrl(url), put.value);
    }

    Outcome<QList<Resource>> members;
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
    for (const Resource &r : std::as_const(members.value))
        QVERIFY(!sameResource(r.url, bookUrl));

    // Multiget: both, a missing one left out, a repeated one once.
    Outcome<QList<Resource>> got;
    QUrl missing = bookUrl;
    missing.setPath(missing.path() + QStringLiteral("gibt-es-nicht.vcf"));
    client.multiget(bookUrl, CollectionKind::AddressBook, {urls.at(0), missing, urls.at(1), urls.at(0)}, into(got));
    QTRY_VERIFY_WITH_TIMEOUT(got.done, Wait);
    QVERIFY2(!got.error, qPrintable(describe(got.error)));
    QCOMPARE(got.value.size(), 2);
    for (const Resource &r : std::as_const(got.value)) {
        QVERIFY(urls.contains(r.url));
        QCOMPARE(r.etag, etags.value(r.url));
        // The card as sent, lines ending in CR LF (the servers may reorder its lines).
        QVERIFY(r.data.startsWith("BEGIN:VCARD\r\n"));
        QVERIFY(r.data.contains(r.url == urls.at(0) ? "FN:Anna Ä\r\n" : "BDAY:--0315\r\n"));
        QVERIFY(!r.data.contains("\n\n"));
    }

    Outcome<Resource> one;
    client.get(urls.at(1), into(one));
    QTRY_VERIFY_WITH_TIMEOUT(one.done, Wait);
    QVERIFY2(!one.error, qPrintable(describe(one.error)));
    QVERIFY(one.value.data.contains("UID:bert"));
    QCOMPARE(one.value.url, urls.at(1));
    qInfo("%s: list, multiget and get in %d requests", qPrintable(kind), client.requestCount());
}

void TestDavClient::sync_data()
{
    addServers();
}

void TestDavClient::sync()
{
    QFETCH(QString, kind);
    Server &s = server(kind);
    DavClient client;
    setUp(client, s);
    // A book of its own, so other tests' cards do not count.
    const QUrl bookUrl = collectionUrl(s.url().resolved(QUrl(s.syncBookPath())));
    QMap<QString, QUrl> url;
    QMap<QString, QString> etag;
    for (const auto &[name, card] :
         {std::pair{QStringLiteral("anna"), CardAnna}, std::pair{QStringLiteral("bert"), CardBert},
          std::pair{QStringLiteral("carla"), CardCarla}}) {
        url[name] = bookUrl.resolved(QUrl(name + QStringLiteral(".vcf")));
        Outcome<QString> put;
        client.put(url[name], card, "text/vcard; charset=utf-8", QString(), into(put));
        QTRY_VERIFY_WITH_TIMEOUT(put.done, Wait);
        QVERIFY2(!put.error, qPrintable(describe(put.error)));
        etag[name] = put.value;
    }

    Outcome<SyncResult> first;
    client.syncCollection(bookUrl, CollectionKind::AddressBook, QString(), true, into(first));
    QTRY_VERIFY_WITH_TIMEOUT(first.done, Wait);
    QVERIFY2(!first.error, qPrintable(describe(first.error)));
    QVERIFY(first.value.fullListing);
    QVERIFY(!first.value.token.isEmpty());
    QCOMPARE(first.value.changed.size(), 3);
    QVERIFY(first.value.removed.isEmpty());
    for (const Resource &r : std::as_const(first.value.changed)) {
        QVERIFY(r.data.startsWith("BEGIN:VCARD\r\n"));
        QCOMPARE(r.etag, etag.value(url.key(r.url)));
    }

    // Another device changes Bert and deletes Carla.
    const QByteArray bertChanged = QByteArray(CardBert).replace("--0315", "1990-03-16");
    QCOMPARE(rawRequest("PUT", url["bert"], bertChanged, "text/vcard", s.user(), s.password()) / 100, 2);
    QCOMPARE(rawRequest("DELETE", url["carla"], {}, {}, s.user(), s.password()) / 100, 2);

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
    QCOMPARE(second.value.removed, QList<QUrl>{url["carla"]});
    QVERIFY(second.value.token != first.value.token);
    qInfo("%s: incremental sync with data in %d requests", qPrintable(kind), client.requestCount() - before);

    // Nothing changed since: nothing reported; without data only the ETags come.
    Outcome<SyncResult> third;
    client.syncCollection(bookUrl, CollectionKind::AddressBook, second.value.token, false, into(third));
    QTRY_VERIFY_WITH_TIMEOUT(third.done, Wait);
    QVERIFY2(!third.error, qPrintable(describe(third.error)));
    QVERIFY(third.value.changed.isEmpty());
    QVERIFY(third.value.removed.isEmpty());

    // A token the server does not know: one more full listing, said so.
    Outcome<SyncResult> refused;
    client.syncCollection(bookUrl, CollectionKind::AddressBook, s.foreignSyncToken(), false, into(refused));
    QTRY_VERIFY_WITH_TIMEOUT(refused.done, Wait);
    QVERIFY2(!refused.error, qPrintable(describe(refused.error)));
    QVERIFY(refused.value.fullListing);
    QCOMPARE(refused.value.changed.size(), 2);
    QVERIFY(refused.value.changed.at(0).data.isEmpty());
}

void TestDavClient::wrongPassword()
{
    Server &s = server(QStringLiteral("radicale"));
    DavClient client;
    const QString wrong = QStringLiteral("falsch-Kennwort-7391");
    client.setAccount(s.url(), s.user(), wrong);
    Outcome<Discovery> found;
    client.discover(into(found));
    QTRY_VERIFY_WITH_TIMEOUT(found.done, Wait);
    QCOMPARE(found.error.kind, ErrorKind::Unauthorized);
    QCOMPARE(found.error.httpStatus, 401);
    QCOMPARE(ErrorText(found.error),
             QStringLiteral("Der Server hat den Benutzernamen oder das Kennwort nicht angenommen."));
    QVERIFY(!found.error.detail.contains(wrong));
    QVERIFY(!found.error.url.toString().contains(wrong));

    Outcome<QList<Resource>> members;
    client.listMembers(book(QStringLiteral("radicale")).url, into(members));
    QTRY_VERIFY_WITH_TIMEOUT(members.done, Wait);
    QCOMPARE(members.error.kind, ErrorKind::Unauthorized);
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
    const QUrl missing = collectionUrl(s.url().resolved(QUrl(s.bookPath() + QStringLiteral("../gibt-es-nicht/"))));
    Outcome<QList<Resource>> members;
    client.listMembers(missing, into(members));
    QTRY_VERIFY_WITH_TIMEOUT(members.done, Wait);
    QCOMPARE(members.error.kind, ErrorKind::NotFound);
    QCOMPARE(members.error.url, missing);
    QCOMPARE(ErrorText(members.error),
             QStringLiteral("Das Adressbuch oder der Kalender wurde auf dem Server nicht gefunden."));

    Outcome<SyncResult> synced;
    client.syncCollection(missing, CollectionKind::AddressBook, QString(), true, into(synced));
    QTRY_VERIFY_WITH_TIMEOUT(synced.done, Wait);
    QCOMPARE(synced.error.kind, ErrorKind::NotFound);
}

void TestDavClient::notDav()
{
    QTemporaryDir folder;
    QVERIFY(QFile(folder.filePath(QStringLiteral("index.html"))).open(QIODevice::WriteOnly));
    const int port = freePort();
    QProcess web;
    web.setProgram(QStringLiteral("/usr/bin/python3"));
    web.setArguments({QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(port),
                      QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                      folder.path()});
    web.start();
    QVERIFY2(waitForPort(port, web), "python3 -m http.server did not start");
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(port));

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
    web.kill();
    web.waitForFinished();
}

void TestDavClient::untrustedCertificate()
{
    auto s = std::make_unique<Server>(QStringLiteral("radicale"));
    s->setTls(true);
    QVERIFY2(s->start(), qPrintable(s->failure()));
    QVERIFY(s->makeCollections());
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(s->certificateFile());
    QCOMPARE(certificates.size(), 1);
    const QString fingerprint =
        QString::fromLatin1(certificates.first().digest(QCryptographicHash::Sha256).toHex(':').toUpper());

    DavClient refusing;
    setUp(refusing, *s);
    Outcome<Discovery> refused;
    refusing.discover(into(refused));
    QTRY_VERIFY_WITH_TIMEOUT(refused.done, Wait);
    QCOMPARE(refused.error.kind, ErrorKind::UntrustedCert);
    QCOMPARE(refused.error.fingerprint, fingerprint);
    QCOMPARE(ErrorText(refused.error), QStringLiteral("Dem Zertifikat des Servers wird nicht vertraut. "
                                                      "Sein Fingerabdruck (SHA-256):\n") +
                                           fingerprint);

    DavClient accepting;
    setUp(accepting, *s);
    accepting.setAcceptedFingerprint(fingerprint.toLower());
    Outcome<Discovery> found;
    accepting.discover(into(found));
    QTRY_VERIFY_WITH_TIMEOUT(found.done, Wait);
    QVERIFY2(!found.error, qPrintable(describe(found.error)));
    QVERIFY(!found.value.addressBooks.isEmpty());

    DavClient other;
    setUp(other, *s);
    QString otherPrint = fingerprint;
    otherPrint[0] = otherPrint[0] == u'A' ? u'B' : u'A';
    other.setAcceptedFingerprint(otherPrint);
    Outcome<Discovery> stillRefused;
    other.discover(into(stillRefused));
    QTRY_VERIFY_WITH_TIMEOUT(stillRefused.done, Wait);
    QCOMPARE(stillRefused.error.kind, ErrorKind::UntrustedCert);
    QCOMPARE(stillRefused.error.fingerprint, fingerprint);
}

void TestDavClient::timeoutCountsFromSending()
{
    SilentServer silent;
    DavClient client;
    client.setAccount(silent.url(), QStringLiteral("anna"), QStringLiteral("geheim"));
    client.setTimeout(400);
    client.setMaxParallel(1);
    Outcome<QList<Resource>> first;
    Outcome<QList<Resource>> second;
    client.listMembers(silent.url(), into(first));
    client.listMembers(silent.url(), into(second));
    QCOMPARE(client.requestCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(first.done, Wait);
    QCOMPARE(first.error.kind, ErrorKind::Timeout);
    QCOMPARE(ErrorText(first.error), QStringLiteral("Der Server hat nicht rechtzeitig geantwortet."));
    // The second waited in the queue: its time started only when it was sent.
    QVERIFY(!second.done);
    QTRY_COMPARE_WITH_TIMEOUT(client.requestCount(), 2, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(second.done, Wait);
    QCOMPARE(second.error.kind, ErrorKind::Timeout);
    QCOMPARE(first.calls, 1);
    QCOMPARE(second.calls, 1);
    QVERIFY(!client.isBusy());
}

void TestDavClient::abortStopsEverything()
{
    SilentServer silent;
    DavClient client;
    client.setAccount(silent.url(), QStringLiteral("anna"), QStringLiteral("geheim"));
    client.setMaxParallel(1);
    Outcome<Discovery> running;
    Plain waiting;
    client.discover(into(running));
    client.remove(silent.url().resolved(QUrl(QStringLiteral("x.ics"))), QString(), into(waiting));
    QTRY_COMPARE_WITH_TIMEOUT(silent.connections(), 1, Wait);
    QVERIFY(client.isBusy());
    client.abort();
    QVERIFY(!client.isBusy());
    QVERIFY(!running.done); // reported from the event loop, not inside abort()
    QTRY_VERIFY_WITH_TIMEOUT(running.done && waiting.done, 1000);
    QCOMPARE(running.error.kind, ErrorKind::Stopped);
    QCOMPARE(waiting.error.kind, ErrorKind::Stopped);
    QCOMPARE(client.requestCount(), 1);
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
        client.setTimeout(100);
        client.remove(silent.url().resolved(QUrl(QStringLiteral("x.ics"))), QString(), into(reported));
        client.abort(); // its report is queued ...
    }                   // ... and dropped with the client
    QTest::qWait(300);
    QVERIFY(!reported.done);
}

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
    const QUrl target(QStringLiteral("http://127.0.0.2:%1/dav/").arg(elsewhere.serverPort()));
    FixedAnswerServer redirecting(QHostAddress::LocalHost,
                                  "HTTP/1.1 301 Moved Permanently\r\nLocation: " + target.toEncoded() +
                                      "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    const QUrl account(QStringLiteral("http://127.0.0.1:%1/").arg(redirecting.serverPort()));

    DavClient client;
    client.setAccount(account, QStringLiteral("anna"), QStringLiteral("geheim"));
    Outcome<QList<Resource>> members;
    client.listMembers(account, into(members));
    QTRY_VERIFY_WITH_TIMEOUT(members.done, Wait);
    QCOMPARE(members.error.kind, ErrorKind::RedirectElsewhere);
    QCOMPARE(members.error.url, target);
    QVERIFY(ErrorText(members.error).contains(target.toString()));
    QVERIFY(elsewhere.heads.isEmpty());
    QCOMPARE(redirecting.heads.size(), 1);
    QVERIFY(redirecting.heads.first().contains("\r\nAuthorization: Basic "));

    // Followed once agreed to, as the same method, and never with the password.
    client.allowRedirectTo(target);
    Outcome<QList<Resource>> followed;
    client.listMembers(account, into(followed));
    QTRY_VERIFY_WITH_TIMEOUT(followed.done, Wait);
    QCOMPARE(elsewhere.heads.size(), 1);
    QVERIFY(elsewhere.heads.first().startsWith("PROPFIND /dav/ HTTP/1.1\r\n"));
    QVERIFY(!elsewhere.heads.first().toLower().contains("authorization"));
}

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
    QTest::newRow("none") << int(ErrorKind::None) << "";
}

void TestDavClient::errorTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    Error error;
    error.kind = ErrorKind(kind);
    error.httpStatus = 500;
    QCOMPARE(ErrorText(error), text);
}

QTEST_GUILESS_MAIN(TestDavClient)
#include "test_davclient.moc"
