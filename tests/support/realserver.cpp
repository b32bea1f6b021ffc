/*
 * Starts a real DAV or plain HTTP server as a child process for the tests and gives them a plain
 * HTTP client to reach it. httpRequest sends one blocking request through a local event loop.
 * RealServer::request adds the server's user and password and a default XML content type, and
 * putCard, putEvent and members are built on it. start writes the credentials, makes a self-signed
 * certificate for the TLS kind and launches the Python helper script. It then reads the port and
 * collection paths from the script's standard output and polls until the server answers; the Sabre
 * kind instead picks its port first and runs php. requests and count read the log the server
 * writes, and stop, also run by the destructor, ends the process.
 */
#include "realserver.h"

#include "testsupport.h"

#include <QAuthenticator>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>

namespace qav::test {

namespace {

// One deadline of this length covers both the wait for the port line and the wait for a first
// answer in start. The process start itself gets its own wait of the same length.
constexpr int kStartTimeoutMs = 30000;

QString python()
{
    // The Debian interpreter: the servers are Debian packages of its own.
    return QStringLiteral("/usr/bin/python3");
}

} // namespace

HttpAnswer httpRequest(const QByteArray &method, const QUrl &url, const QByteArray &body,
                       const QMap<QByteArray, QByteArray> &headers, const QString &user, const QString &password,
                       int timeoutMs)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Manual redirects: a 3xx comes back as is, so tests see the server's own status and Location
    // header, not the target's.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // If nothing moves for timeoutMs the reply aborts. Its status attribute is then not set, so
    // status stays 0, the header's "no answer".
    request.setTransferTimeout(timeoutMs);
    for (auto it = headers.begin(); it != headers.end(); ++it)
        request.setRawHeader(it.key(), it.value());
    // Basic credentials go out with the first request, without waiting for a 401.
    if (!user.isEmpty())
        request.setRawHeader("Authorization", "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64());
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    // A server that asks for Digest gets it, once.
    bool answered = false;
    // The reply is the context object, so the connection ends with it. The flag allows one answer
    // only: if the server rejects the credentials and asks again, the slot returns without filling
    // them in, and the request ends with the server's 401 instead of retrying forever.
    QObject::connect(&manager, &QNetworkAccessManager::authenticationRequired, reply,
                     [&answered, user, password](QNetworkReply *, QAuthenticator *authenticator) {
                         if (answered || user.isEmpty())
                             return;
                         answered = true;
                         authenticator->setUser(user);
                         authenticator->setPassword(password);
                     });
    // The tests' own servers have test certificates; the client under test decides on its own.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->ignoreSslErrors(); });
    // Blocks here, while still delivering events, until the reply finishes, whether it succeeds,
    // fails or times out.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    HttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    // Names are lower-cased so lookups need no care about case. QMap::insert replaces, so for a
    // repeated header only the last value is kept.
    for (const auto &pair : reply->rawHeaderPairs())
        answer.headers.insert(pair.first.toLower(), pair.second);
    // QNetworkReply also reports HTTP error statuses such as 404 as errors, so error can be set
    // while status still holds the server's code.
    if (reply->error() != QNetworkReply::NoError)
        answer.error = reply->errorString();
    reply->deleteLater();
    return answer;
}

RealServer::RealServer(Kind kind) : m_kind(kind)
{
    // A fresh random password for each server: "Kw-" plus a 64-bit random number as 16 zero-padded
    // hex digits, e.g. the number 0xab gives "Kw-00000000000000ab".
    m_password = QStringLiteral("Kw-%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

RealServer::~RealServer()
{
    stop();
}

QString RealServer::name() const
{
    switch (m_kind) {
    case Kind::Radicale: return QStringLiteral("Radicale");
    case Kind::Xandikos: return QStringLiteral("Xandikos");
    case Kind::RadicaleTls: return QStringLiteral("Radicale (TLS)");
    case Kind::PlainHttp: return QStringLiteral("http.server");
    case Kind::Sabre: return QStringLiteral("sabre/dav");
    case Kind::Hostile: return QStringLiteral("hostile server");
    }
    // Reached only for a value outside the enum.
    return {};
}

QString RealServer::storageFolder() const
{
    return m_dir.filePath(QStringLiteral("storage"));
}

QString RealServer::certificateFile() const
{
    return m_dir.filePath(QStringLiteral("cert.pem"));
}

QUrl RealServer::url() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/")
                    .arg(m_kind == Kind::RadicaleTls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(m_port));
}

QUrl RealServer::addressBookUrl() const
{
    // The server reports an absolute path, which replaces the root's path. An empty path, as for
    // PlainHttp and Hostile, resolves to url() itself.
    return url().resolved(QUrl(m_addressBookPath));
}

QUrl RealServer::calendarUrl() const
{
    return url().resolved(QUrl(m_calendarPath));
}

QString RealServer::start()
{
    // QTemporaryDir can fail to create its folder, and every file below lives in it.
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");
    m_process = std::make_unique<QProcess>();
    // Separate channels: the port line is searched for in stdout alone, and stderr is kept for the
    // failure message.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    QStringList args;
    // Sabre runs php rather than Python and reads no port from the output, so it goes its own way
    // with the process object made above.
    if (m_kind == Kind::Sabre)
        return startSabre();
    if (m_kind == Kind::PlainHttp) {
        // Serves an empty folder; -u so its "Serving HTTP on ... port N" line comes at once.
        args = {QStringLiteral("-u"),
                QStringLiteral("-m"),
                QStringLiteral("http.server"),
                QStringLiteral("--bind"),
                QStringLiteral("127.0.0.1"),
                QStringLiteral("--directory"),
                m_dir.path(),
                QStringLiteral("0")};
    } else if (m_kind == Kind::Hostile) {
        // The hostile script gets the password on its command line; no htpasswd file is written
        // for it.
        args = {sourceDir() + QStringLiteral("/tests/support/hostileserver.py"),
                QStringLiteral("--log"),
                m_dir.filePath(QStringLiteral("requests.log")),
                QStringLiteral("--user"),
                user(),
                QStringLiteral("--password"),
                m_password};
    } else {
        const QString htpasswd = m_dir.filePath(QStringLiteral("htpasswd"));
        // One line "user:password" with the password in plain text.
        if (!writeFile(htpasswd, (user() + QLatin1Char(':') + m_password + QLatin1Char('\n')).toUtf8()))
            return QStringLiteral("cannot write the htpasswd file");
        args = {sourceDir() + QStringLiteral("/tests/support/davserver.py"),
                QStringLiteral("--kind"),
                m_kind == Kind::Xandikos ? QStringLiteral("xandikos") : QStringLiteral("radicale"),
                QStringLiteral("--storage"),
                storageFolder(),
                QStringLiteral("--htpasswd"),
                htpasswd,
                QStringLiteral("--user"),
                user(),
                QStringLiteral("--log"),
                m_dir.filePath(QStringLiteral("requests.log"))};
        if (m_kind == Kind::RadicaleTls) {
            const QString key = m_dir.filePath(QStringLiteral("key.pem"));
            QProcess openssl;
            openssl.start(QStringLiteral("openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                           QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                           QStringLiteral("-out"), certificateFile(), QStringLiteral("-days"), QStringLiteral("2"),
                           QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                           QStringLiteral("subjectAltName=IP:127.0.0.1")});
            // Key generation gets up to a minute. If openssl cannot be started, waitForFinished is
            // false as well.
            if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
                return QStringLiteral("openssl could not make a certificate: ") +
                       QString::fromLocal8Bit(openssl.readAllStandardError());
            const QList<QSslCertificate> certs = QSslCertificate::fromPath(certificateFile());
            if (certs.isEmpty())
                return QStringLiteral("the certificate made by openssl cannot be read");
            // 32 bytes of SHA-256 give 64 upper-case hex characters. The loop cuts them into
            // pairs, so "AB12…" becomes "AB:12:…" with 32 pairs.
            const QByteArray digest = certs.first().digest(QCryptographicHash::Sha256).toHex().toUpper();
            QStringList pairs;
            for (qsizetype i = 0; i < digest.size(); i += 2)
                pairs << QString::fromLatin1(digest.mid(i, 2));
            m_fingerprint = pairs.join(QLatin1Char(':'));
            args << QStringLiteral("--cert") << certificateFile() << QStringLiteral("--key") << key;
        }
    }
    m_process->start(python(), args);
    if (!m_process->waitForStarted(kStartTimeoutMs))
        return name() + QStringLiteral(" did not start: ") + m_process->errorString();
    // The server prints its port (and the DAV servers their collections) once it listens.
    const QRegularExpression portLine(m_kind == Kind::PlainHttp ? QStringLiteral("port (\\d+)")
                                                                : QStringLiteral("^PORT (\\d+)$"),
                                      QRegularExpression::MultilineOption);
    // Output piles up over several reads, since the port line and the collection lines can arrive
    // in separate chunks.
    QByteArray out;
    QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired()) {
        // Ends early only when no data came in 200 ms and the process is no longer running. A
        // quiet but running server is polled until the deadline.
        if (!m_process->waitForReadyRead(200) && m_process->state() != QProcess::Running)
            break;
        out += m_process->readAllStandardOutput();
        const QString text = QString::fromUtf8(out);
        const auto port = portLine.match(text);
        // DAV kinds also need a "CALENDAR " line after another line before the output counts as
        // complete. PlainHttp and Hostile print only their port.
        if (port.hasMatch() &&
            (m_kind == Kind::PlainHttp || m_kind == Kind::Hostile || text.contains(QStringLiteral("\nCALENDAR ")))) {
            // PlainHttp's pattern matches inside "Serving HTTP on … port 40123 …" and gives 40123.
            // The other kinds need a whole line "PORT 40123".
            m_port = port.captured(1).toInt();
            const auto book =
                QRegularExpression(QStringLiteral("^ADDRESSBOOK (\\S+)$"), QRegularExpression::MultilineOption)
                    .match(text);
            const auto calendar =
                QRegularExpression(QStringLiteral("^CALENDAR (\\S+)$"), QRegularExpression::MultilineOption)
                    .match(text);
            // When a line is missing, captured(1) is empty, and addressBookUrl or calendarUrl then
            // falls back to url().
            m_addressBookPath = book.captured(1);
            m_calendarPath = calendar.captured(1);
            break;
        }
    }
    // Still 0: the loop hit the deadline or the process ended without a matching line.
    if (m_port == 0) {
        const QString why = QString::fromLocal8Bit(m_process->readAllStandardError());
        stop();
        // Keeps only the last 2000 characters of stderr.
        return name() + QStringLiteral(" did not report its port: ") + why.right(2000);
    }
    // It listens: wait until it answers a request.
    while (!deadline.hasExpired()) {
        // DAV kinds get an authenticated PROPFIND with Depth 0 on the root; the others get a GET
        // without credentials. Any status, even 401 or 404, shows the server answers.
        const HttpAnswer answer = m_kind == Kind::PlainHttp || m_kind == Kind::Hostile
                                      ? httpRequest("GET", url(), {}, {}, {}, {}, 2000)
                                      : request("PROPFIND", url(), {}, {{"Depth", "0"}});
        if (answer.status != 0)
            return {};
        QThread::msleep(100);
    }
    stop();
    return name() + QStringLiteral(" does not answer");
}

QString RealServer::startSabre()
{
    // php -S takes the port it is given: one the system just handed out and took back.
    {
        // The block closes the probe at its end, so the port is free again when php binds it.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return QStringLiteral("no free port");
        m_port = probe.serverPort();
    }
    const QString folder = storageFolder();
    // The user and password go into the storage folder as two files, for the php script to read.
    if (!QDir().mkpath(folder) || !writeFile(folder + QStringLiteral("/user"), user().toUtf8()) ||
        !writeFile(folder + QStringLiteral("/password"), m_password.toUtf8()))
        return QStringLiteral("cannot write the server's folder");
    // Set here rather than parsed, since php's output is discarded below. For user "anna" this
    // gives "/addressbooks/anna/kontakte/".
    m_addressBookPath = QStringLiteral("/addressbooks/%1/kontakte/").arg(user());
    m_calendarPath = QStringLiteral("/calendars/%1/kalender/").arg(user());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QAV_SABRE_FOLDER"), folder);
    // Several requests at once, as a client sends them.
    environment.insert(QStringLiteral("PHP_CLI_SERVER_WORKERS"), QStringLiteral("4"));
    m_process->setProcessEnvironment(environment);
    // Merged channels, so the one readyRead drain below empties both stdout and stderr.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(QStringLiteral("php"), {QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(m_port),
                                             sourceDir() + QStringLiteral("/tests/support/sabreserver.php")});
    if (!m_process->waitForStarted(kStartTimeoutMs))
        return name() + QStringLiteral(" did not start: ") + m_process->errorString();
    // Its output is of no use to the tests; it must not fill the pipe.
    QObject::connect(m_process.get(), &QProcess::readyRead, m_process.get(), [p = m_process.get()] { p->readAll(); });
    QDeadlineTimer deadline(kStartTimeoutMs);
    // Unlike start, this also stops as soon as php is no longer running.
    while (!deadline.hasExpired() && m_process->state() == QProcess::Running) {
        // The first request makes the database.
        if (request("PROPFIND", url(), {}, {{"Depth", "0"}}).status == 207)
            return {};
        QThread::msleep(100);
    }
    // Whatever output the drain has not read yet, for the failure message.
    const QString why = QString::fromLocal8Bit(m_process->readAll());
    stop();
    return name() + QStringLiteral(" does not answer: ") + why.right(2000);
}

QString RealServer::requestLog() const
{
    // The Sabre log sits in the storage folder, where the php script is pointed by
    // QAV_SABRE_FOLDER. For the other kinds it is the file passed as --log.
    return m_kind == Kind::Sabre ? storageFolder() + QStringLiteral("/requests.log")
                                 : m_dir.filePath(QStringLiteral("requests.log"));
}

void RealServer::stop()
{
    if (!m_process)
        return;
    // Asks first with SIGTERM, allows 5 s, then kills and waits another 5 s.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    // Dropping the process makes a second stop do nothing and lets start run again.
    m_process.reset();
}

QStringList RealServer::requests() const
{
    QFile log(requestLog());
    // No log yet, because nothing was logged or the server never started, gives an empty list.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // One entry per non-empty line, in file order.
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int RealServer::count(const QString &method, int since) const
{
    const QStringList all = requests();
    int n = 0;
    // The method must be followed by a space, so "PROP" does not count "PROPFIND /x 207". A
    // `since` at or past the end counts 0.
    for (qsizetype i = since; i < all.size(); ++i)
        n += all.at(i).startsWith(method + QLatin1Char(' '));
    return n;
}

HttpAnswer RealServer::request(const QByteArray &method, const QUrl &target, const QByteArray &body,
                               const QMap<QByteArray, QByteArray> &headers) const
{
    QMap<QByteArray, QByteArray> all = headers;
    // The XML default applies only when there is a body and the caller gave no type; putCard and
    // putEvent pass their own.
    if (!body.isEmpty() && !all.contains("Content-Type"))
        all.insert("Content-Type", "application/xml; charset=utf-8");
    return httpRequest(method, target, body, all, user(), m_password);
}

HttpAnswer RealServer::putCard(const QString &name, const QByteArray &vcard) const
{
    // Resolved against a collection URL that ends in "/", so "a.vcf" lands inside the collection.
    // A name starting with "/" would replace the whole path.
    return request("PUT", addressBookUrl().resolved(QUrl(name)), vcard,
                   {{"Content-Type", "text/vcard; charset=utf-8"}});
}

HttpAnswer RealServer::putEvent(const QString &name, const QByteArray &ical) const
{
    return request("PUT", calendarUrl().resolved(QUrl(name)), ical, {{"Content-Type", "text/calendar; charset=utf-8"}});
}

QMap<QString, QByteArray> RealServer::members(const QUrl &collection) const
{
    const HttpAnswer list =
        request("PROPFIND", collection,
                "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/>"
                "</d:prop></d:propfind>",
                {{"Depth", "1"}});
    QStringList hrefs;
    // Collects every DAV:href element in the multistatus body, whatever it is nested in.
    QXmlStreamReader xml(list.body);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.namespaceUri() == QLatin1String("DAV:") && xml.name() == QLatin1String("href"))
            hrefs << xml.readElementText();
    }
    QMap<QString, QByteArray> result;
    for (const QString &href : hrefs) {
        // An href may be an absolute path or a full URL; resolving against the collection handles
        // both.
        const QUrl member = collection.resolved(QUrl(href));
        // The collection's own response entry is skipped by comparing paths.
        if (member.path() == collection.path())
            continue;
        // One GET per member. A failed GET stores an empty body, and a duplicate path keeps the
        // last one.
        result.insert(member.path(), request("GET", member).body);
    }
    return result;
}

} // namespace qav::test
