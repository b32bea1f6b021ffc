#include "dav/davclient.h"

#include "dav/multistatus.h"

#include <QAuthenticator>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <QXmlStreamWriter>

#include <algorithm>
#include <deque>
#include <optional>

namespace qav::dav {

// Method, address and status only: never a header (the Authorization header holds the password).
Q_LOGGING_CATEGORY(lcDav, "qav.dav", QtInfoMsg)

namespace {

constexpr int MaxRedirects = 5;
// Bytes read and parsed in one turn of the event loop, and the most the network layer keeps
// of an answer before it waits for them to be read.
constexpr qint64 kReadPiece = 64 * 1024;
constexpr qint64 kReadBuffer = 1024 * 1024;
// The longest a step of work on a read answer holds the event loop before it gives it a turn.
constexpr qint64 kTurnMs = 15;
// Hrefs per multiget request: large books go out as several requests side by side.
constexpr int MultigetBatch = 100;
// Rounds of a sync the server cut short (RFC 6578 3.6) before giving up.
constexpr int MaxSyncRounds = 1000;

int effectivePort(const QUrl &url)
{
    return url.port(url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

QString fingerprintOf(const QSslCertificate &certificate)
{
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

// "ab cd:ef..." or "ABCDEF..." in the one form fingerprintOf gives.
QString normalizedFingerprint(const QString &text)
{
    QString hex;
    for (const QChar c : text) {
        if (c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'))
            hex.append(c.toUpper());
    }
    QString result;
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        if (!result.isEmpty())
            result.append(u':');
        result.append(hex.mid(i, 2));
    }
    return result;
}

QString forLog(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo);
}

// The path of an address as it goes into a request body.
QString hrefOf(const QUrl &url)
{
    return QString::fromLatin1(normalizedUrl(url).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
}

QString lastPathPart(const QUrl &url)
{
    QString path = url.path(QUrl::FullyDecoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

struct Answer {
    int status = 0;
    QByteArray body; // empty when the answer was read as it came (`stream`)
    QUrl url;        // the address that answered, after redirects
    QString etag;
    std::shared_ptr<MultistatusReader> stream; // a 207 to PROPFIND or REPORT, read as it arrived
};

Error makeError(ErrorKind kind, const QUrl &url, int status = 0, const QString &detail = QString())
{
    Error error;
    error.kind = kind;
    error.url = url.adjusted(QUrl::RemoveUserInfo);
    error.httpStatus = status;
    error.detail = detail;
    return error;
}

// The error an HTTP status means; `dav`: a PROPFIND or REPORT, which a plain web server refuses.
Error statusError(const Answer &answer, bool dav)
{
    const int s = answer.status;
    ErrorKind kind = ErrorKind::Server;
    if (s == 401)
        kind = ErrorKind::Unauthorized;
    else if (s == 404 || s == 410)
        kind = ErrorKind::NotFound;
    else if (s == 412)
        kind = ErrorKind::Conflict;
    else if (dav && (s == 405 || s == 501))
        kind = ErrorKind::NotDav;
    return makeError(kind, answer.url, s);
}

// A 2xx answer to PROPFIND or REPORT as multistatus; the error when it is none.
Error readMultistatus(const Answer &answer, Multistatus *out)
{
    if (answer.status != 207)
        return makeError(ErrorKind::NotDav, answer.url, answer.status);
    QString why;
    bool cutOff = false;
    const bool read = answer.stream ? answer.stream->finish(out, &why, &cutOff)
                                    : parseMultistatus(answer.body, answer.url, out, &why);
    if (!read) {
        qCInfo(lcDav) << "unreadable multistatus from" << forLog(answer.url) << why;
        if (answer.stream && answer.stream->tooLarge())
            return makeError(ErrorKind::TooLarge, answer.url, answer.status, why);
        return makeError(cutOff ? ErrorKind::CutOff : ErrorKind::BadAnswer, answer.url, answer.status, why);
    }
    return Error();
}

// The same for PROPFIND, where an answer that lists the address itself as missing means 404.
Error readPropfind(const Answer &answer, Multistatus *out)
{
    if (const Error e = readMultistatus(answer, out))
        return e;
    if (reportsOnlyMissing(*out))
        return makeError(ErrorKind::NotFound, answer.url, 404);
    return Error();
}

QByteArray propfindBody(const QList<std::pair<QStringView, QStringView>> &props)
{
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeNamespace(ns::Dav.toString(), QStringLiteral("d"));
    xml.writeNamespace(ns::CardDav.toString(), QStringLiteral("card"));
    xml.writeNamespace(ns::CalDav.toString(), QStringLiteral("cal"));
    xml.writeStartElement(ns::Dav.toString(), QStringLiteral("propfind"));
    xml.writeStartElement(ns::Dav.toString(), QStringLiteral("prop"));
    for (const auto &[nameSpace, name] : props)
        xml.writeEmptyElement(nameSpace.toString(), name.toString());
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return body;
}

QStringView dataNamespace(CollectionKind kind)
{
    return kind == CollectionKind::AddressBook ? ns::CardDav : ns::CalDav;
}

QStringView dataName(CollectionKind kind)
{
    return kind == CollectionKind::AddressBook ? QStringView(u"address-data") : QStringView(u"calendar-data");
}

QByteArray syncBody(const QString &token, CollectionKind kind, bool withData)
{
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeNamespace(ns::Dav.toString(), QStringLiteral("d"));
    if (withData)
        xml.writeNamespace(dataNamespace(kind).toString(), QStringLiteral("c"));
    xml.writeStartElement(ns::Dav.toString(), QStringLiteral("sync-collection"));
    xml.writeTextElement(ns::Dav.toString(), QStringLiteral("sync-token"), token);
    xml.writeTextElement(ns::Dav.toString(), QStringLiteral("sync-level"), QStringLiteral("1"));
    xml.writeStartElement(ns::Dav.toString(), QStringLiteral("prop"));
    xml.writeEmptyElement(ns::Dav.toString(), QStringLiteral("getetag"));
    if (withData)
        xml.writeEmptyElement(dataNamespace(kind).toString(), dataName(kind).toString());
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return body;
}

QByteArray multigetBody(CollectionKind kind, const QList<QUrl> &members)
{
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeNamespace(ns::Dav.toString(), QStringLiteral("d"));
    xml.writeNamespace(dataNamespace(kind).toString(), QStringLiteral("c"));
    xml.writeStartElement(dataNamespace(kind).toString(), kind == CollectionKind::AddressBook
                                                              ? QStringLiteral("addressbook-multiget")
                                                              : QStringLiteral("calendar-multiget"));
    xml.writeStartElement(ns::Dav.toString(), QStringLiteral("prop"));
    xml.writeEmptyElement(ns::Dav.toString(), QStringLiteral("getetag"));
    xml.writeEmptyElement(dataNamespace(kind).toString(), dataName(kind).toString());
    xml.writeEndElement();
    for (const QUrl &member : members)
        xml.writeTextElement(ns::Dav.toString(), QStringLiteral("href"), hrefOf(member));
    xml.writeEndElement();
    xml.writeEndDocument();
    return body;
}

bool offersSync(const Response &response)
{
    const XmlElement *set = response.property(ns::Dav, u"supported-report-set");
    if (!set)
        return false;
    for (const XmlElement &supported : set->children) {
        if (!supported.is(ns::Dav, u"supported-report"))
            continue;
        // RFC 3253 wraps the report in DAV:report; Xandikos names it directly.
        for (const XmlElement &report : supported.children) {
            if (report.is(ns::Dav, u"sync-collection") ||
                (report.is(ns::Dav, u"report") && report.child(ns::Dav, u"sync-collection")))
                return true;
        }
    }
    return false;
}

// The address books and event calendars among the responses of a Depth 1 listing.
void collectCollections(const Multistatus &listing, Discovery *into)
{
    for (const Response &response : listing.responses) {
        const XmlElement *type = response.property(ns::Dav, u"resourcetype");
        if (!type || (response.status != 0 && (response.status < 200 || response.status >= 300)))
            continue;
        Collection collection;
        collection.url = collectionUrl(response.href);
        collection.displayName = response.text(ns::Dav, u"displayname");
        if (collection.displayName.isEmpty())
            collection.displayName = lastPathPart(collection.url);
        collection.supportsSync = offersSync(response);
        const auto known = [&](const QList<Collection> &list) {
            return std::any_of(list.begin(), list.end(), [&](const Collection &c) { return c.url == collection.url; });
        };
        if (type->child(ns::CardDav, u"addressbook") && !known(into->addressBooks)) {
            collection.kind = CollectionKind::AddressBook;
            into->addressBooks.append(collection);
        }
        if (type->child(ns::CalDav, u"calendar") && !known(into->calendars)) {
            collection.kind = CollectionKind::Calendar;
            // No component set given means every component is taken (RFC 4791 5.2.3).
            const XmlElement *set = response.property(ns::CalDav, u"supported-calendar-component-set");
            bool events = !set || set->children.isEmpty();
            if (set) {
                for (const XmlElement &comp : set->children) {
                    if (comp.is(ns::CalDav, u"comp") &&
                        comp.attribute(u"name").compare(u"VEVENT", Qt::CaseInsensitive) == 0)
                        events = true;
                }
            }
            collection.supportsEvents = events;
            if (events)
                into->calendars.append(collection);
        }
    }
}

// A member with its ETag (and data, when the property is given); nothing for the collection
// itself, a sub-collection or a member reported gone. The response's data is handed over
// and freed, so a large answer is not held twice.
std::optional<Resource> memberOf(Response &response, const QUrl &collection, CollectionKind kind, bool withData)
{
    const auto release = qScopeGuard([&response] { response.properties.clear(); });
    // A server may list the collection itself or a sub-collection among the members.
    if (collectionUrl(response.href) == collection || response.isCollection() || response.href.path().endsWith(u'/'))
        return std::nullopt;
    if (response.status != 0 && (response.status < 200 || response.status >= 300))
        return std::nullopt;
    Resource resource;
    resource.url = response.href;
    resource.etag = response.text(ns::Dav, u"getetag");
    if (withData) {
        if (const XmlElement *data = response.property(dataNamespace(kind), dataName(kind)))
            resource.data = withCrLf(data->text);
    }
    return resource;
}

// The members of an answer (see memberOf), each address once.
QList<Resource> membersOf(Multistatus &answer, const QUrl &collection, CollectionKind kind, bool withData)
{
    QList<Resource> result;
    QHash<QUrl, qsizetype> seen;
    const QUrl own = collectionUrl(collection);
    for (Response &response : answer.responses) {
        std::optional<Resource> resource = memberOf(response, own, kind, withData);
        if (!resource)
            continue;
        if (const auto it = seen.constFind(resource->url); it != seen.constEnd()) {
            result[*it] = std::move(*resource);
        } else {
            seen.insert(resource->url, result.size());
            result.append(std::move(*resource));
        }
    }
    return result;
}

} // namespace

QString ErrorText(const Error &error)
{
    switch (error.kind) {
    case ErrorKind::None: return QString();
    case ErrorKind::Unauthorized:
        return QStringLiteral("Der Server hat den Benutzernamen oder das Kennwort nicht angenommen.");
    case ErrorKind::NotFound:
        return QStringLiteral("Das Adressbuch oder der Kalender wurde auf dem Server nicht gefunden.");
    case ErrorKind::NotDav:
        return QStringLiteral("Unter dieser Adresse antwortet kein Adressbuch- oder Kalender-Server (CardDAV/CalDAV).");
    case ErrorKind::UntrustedCert:
        return QStringLiteral("Dem Zertifikat des Servers wird nicht vertraut. Sein Fingerabdruck (SHA-256):\n%1")
            .arg(error.fingerprint);
    case ErrorKind::Timeout: return QStringLiteral("Der Server hat nicht rechtzeitig geantwortet.");
    case ErrorKind::Conflict:
        return QStringLiteral("Der Termin wurde inzwischen auf dem Server geändert. "
                              "Die Fassung des Servers bleibt unverändert.");
    case ErrorKind::RedirectElsewhere:
        return QStringLiteral("Der Server leitet zu einer anderen Adresse weiter:\n%1")
            .arg(error.url.toString(QUrl::RemoveUserInfo));
    case ErrorKind::Network: return QStringLiteral("Der Server ist nicht erreichbar.");
    case ErrorKind::Server:
        return error.httpStatus > 0
                   ? QStringLiteral("Der Server hat die Anfrage abgelehnt (HTTP-Status %1).").arg(error.httpStatus)
                   : QStringLiteral("Der Server hat die Anfrage abgelehnt.");
    case ErrorKind::BadAnswer: return QStringLiteral("Die Antwort des Servers ist nicht lesbar.");
    case ErrorKind::Stopped: return QStringLiteral("Der Vorgang wurde abgebrochen.");
    case ErrorKind::RedirectLoop:
        return QStringLiteral("Der Server leitet die Anfrage im Kreis weiter und antwortet nie "
                              "(Weiterleitungsschleife).");
    case ErrorKind::CutOff:
        return QStringLiteral("Die Antwort des Servers brach mittendrin ab. Versuchen Sie es später noch einmal.");
    case ErrorKind::TooLarge:
        return QStringLiteral("Die Antwort des Servers ist größer als jede Antwort eines Adressbuchs oder "
                              "Kalenders und wurde abgebrochen.");
    }
    return QString();
}

// One call of the public interface: it may send several requests; it reports exactly once.
struct Call {
    std::function<void(const Error &)> fail; // reports an error through the call's own callback
    bool finished = false;
    QSet<QNetworkReply *> replies;
};
using CallPtr = std::shared_ptr<Call>;

struct Request {
    CallPtr call;
    QByteArray verb;
    QUrl url;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::function<void(const Answer &)> then; // every HTTP answer; transport faults fail the call
    bool multistatus = false;                 // PROPFIND or REPORT: a 207 is read as it arrives
    QList<QUrl> visited;                      // the addresses its redirects came from
};

struct Running {
    Request request;
    QTimer *timer = nullptr;    // idle time-out
    QTimer *deadline = nullptr; // the whole request
    bool timedOut = false;
    bool tooLarge = false;
    bool unreadable = false; // the streamed 207 is known to be broken: no need to read on
    bool authAnswered = false;
    bool readQueued = false;
    QString refusedFingerprint;
    qint64 received = 0;
    QByteArray body;
    std::shared_ptr<MultistatusReader> stream;
};

struct DavClient::Private {
    DavClient *q = nullptr;
    std::unique_ptr<QNetworkAccessManager> network = std::make_unique<QNetworkAccessManager>();
    QUrl server;
    QByteArray authorization; // kept only here, never logged
    QString user;
    QString password;
    bool challenged = false; // the server asked for its own scheme: no Basic header in advance
    QString acceptedFingerprint;
    QList<QUrl> allowedTargets;
    int timeout = kDefaultTimeoutMs;
    int deadline = kDefaultDeadlineMs;
    qint64 maxAnswerBytes = kDefaultMaxAnswerBytes;
    int maxParallel = 4;
    int sent = 0;
    std::deque<Request> waiting;
    QHash<QNetworkReply *, std::shared_ptr<Running>> running;
    QList<CallPtr> calls;

    CallPtr newCall(std::function<void(const Error &)> fail)
    {
        auto call = std::make_shared<Call>();
        call->fail = std::move(fail);
        calls.append(call);
        return call;
    }

    // Runs `step` for items `from` to `count` - 1, as many as fit in kTurnMs, then gives the
    // event loop a turn and goes on; `then` at the end: the work on a large answer never
    // holds the window for long. Nothing more runs once the call has ended (stopped, failed).
    void inSlices(const CallPtr &call, qsizetype count, std::function<void(qsizetype)> step, std::function<void()> then,
                  qsizetype from = 0)
    {
        QElapsedTimer turn;
        turn.start();
        qsizetype end = from;
        while (end < count && (end == from || turn.elapsed() < kTurnMs))
            step(end++);
        if (end >= count) {
            then();
            return;
        }
        QMetaObject::invokeMethod(
            q,
            [this, call, count, step = std::move(step), then = std::move(then), end]() mutable {
                if (!call->finished)
                    inSlices(call, count, std::move(step), std::move(then), end);
            },
            Qt::QueuedConnection);
    }

    // Ends a call and hands its report to the event loop; its other requests are dropped.
    void finish(const CallPtr &call, std::function<void()> report)
    {
        if (call->finished)
            return;
        call->finished = true;
        calls.removeOne(call);
        for (QNetworkReply *reply : std::as_const(call->replies))
            drop(reply);
        call->replies.clear();
        QMetaObject::invokeMethod(q, std::move(report), Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            q, [this] { pump(); }, Qt::QueuedConnection);
    }

    void fail(const CallPtr &call, const Error &error)
    {
        if (call->finished)
            return;
        qCDebug(lcDav) << "call failed:" << int(error.kind) << error.httpStatus << forLog(error.url);
        finish(call, [fail = call->fail, error] { fail(error); });
    }

    enum class Reading { Propfind, Report };

    // A PROPFIND or REPORT answer into `out`; a status that is no success or a body that
    // is no readable multistatus fails the call, and the caller stops.
    bool readAnswer(const CallPtr &call, const Answer &a, Reading reading, Multistatus *out)
    {
        if (a.status < 200 || a.status >= 300) {
            fail(call, statusError(a, true));
            return false;
        }
        const Error e = reading == Reading::Propfind ? readPropfind(a, out) : readMultistatus(a, out);
        if (e) {
            fail(call, e);
            return false;
        }
        return true;
    }

    void drop(QNetworkReply *reply)
    {
        if (const auto run = running.take(reply); run && run->timer) {
            run->timer->stop();
            run->deadline->stop();
            QObject::disconnect(run->timer, nullptr, q, nullptr);
            QObject::disconnect(run->deadline, nullptr, q, nullptr);
        }
        // Only the client's own connections go: the reply stays the network manager's.
        QObject::disconnect(reply, nullptr, q, nullptr);
        reply->abort();
        reply->deleteLater();
    }

    void enqueue(Request request)
    {
        waiting.push_back(std::move(request));
        pump();
    }

    void pump()
    {
        while (running.size() < maxParallel && !waiting.empty()) {
            Request request = std::move(waiting.front());
            waiting.pop_front();
            if (!request.call->finished)
                send(std::move(request));
        }
    }

    void send(Request request)
    {
        QNetworkRequest nr(request.url);
        nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        nr.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Qavimor/2.0"));
        for (const auto &[name, value] : request.headers)
            nr.setRawHeader(name, value);
        // Basic authentication goes to the account's own scheme, host and port only, and only
        // until the server asks for another scheme (Digest): then its challenges are answered.
        if (!authorization.isEmpty() && !challenged && sameOrigin(request.url, server))
            nr.setRawHeader("Authorization", authorization);
        QNetworkReply *reply = request.body.isEmpty() ? network->sendCustomRequest(nr, request.verb)
                                                      : network->sendCustomRequest(nr, request.verb, request.body);
        ++sent;
        qCDebug(lcDav) << request.verb << forLog(request.url);
        auto run = std::make_shared<Running>();
        run->timer = new QTimer(reply);
        run->timer->setSingleShot(true);
        run->deadline = new QTimer(reply);
        run->deadline->setSingleShot(true);
        request.call->replies.insert(reply);
        run->request = std::move(request);
        running.insert(reply, run);
        // The time-out counts from the moment the request is sent and starts again with
        // every sign of an answer.
        QObject::connect(run->timer, &QTimer::timeout, q, [run, reply] {
            run->timedOut = true;
            reply->abort();
        });
        // Bytes that trickle in keep the idle time-out from striking, never this one.
        QObject::connect(run->deadline, &QTimer::timeout, q, [run, reply] {
            run->timedOut = true;
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::readyRead, q, [this, reply, run] { readArrived(reply, run); });
        // The network layer holds at most kReadBuffer bytes of an answer that were not read yet.
        // Set once the head has come: only then does the network thread's reply exist to hear
        // of it (set before, the bytes are handed over in a slow ping-pong while the network
        // thread still reads the socket without limit).
        QObject::connect(reply, &QNetworkReply::metaDataChanged, q, [reply] { reply->setReadBufferSize(kReadBuffer); });
        const auto alive = [timer = run->timer] { timer->start(); };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, run->timer, alive);
        QObject::connect(reply, &QNetworkReply::downloadProgress, run->timer, alive);
        QObject::connect(reply, &QNetworkReply::uploadProgress, run->timer, alive);
        QObject::connect(reply, &QNetworkReply::sslErrors, q,
                         [this, reply, run](const QList<QSslError> &errors) { onSslErrors(reply, run, errors); });
        QObject::connect(reply, &QNetworkReply::finished, q, [this, reply, run] { onFinished(reply, run); });
        run->timer->start(timeout);
        run->deadline->start(deadline);
    }

    // What arrived of an answer: a 207 to PROPFIND or REPORT goes to its reader at once, any
    // other body is kept; both count towards the bound of an answer's size.
    void readArrived(QNetworkReply *reply, const std::shared_ptr<Running> &run)
    {
        if (run->tooLarge || run->unreadable || !reply->isOpen())
            return;
        // A piece at a time, the rest on the next turn of the event loop: a window never
        // waits for a whole large answer to be read.
        const QByteArray chunk = reply->read(kReadPiece);
        if (reply->bytesAvailable() > 0 && !run->readQueued) {
            run->readQueued = true;
            QMetaObject::invokeMethod(
                q,
                [this, reply, run] {
                    run->readQueued = false;
                    if (running.value(reply) == run)
                        readArrived(reply, run);
                },
                Qt::QueuedConnection);
        }
        run->received += chunk.size();
        // What waits in the network layer's buffer counts as well.
        if (run->received + reply->bytesAvailable() > maxAnswerBytes) {
            qCInfo(lcDav) << "answer larger than" << maxAnswerBytes << "bytes:" << forLog(run->request.url);
            run->tooLarge = true;
            run->body.clear();
            run->stream.reset();
            reply->abort();
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (run->request.multistatus && status == 207) {
            if (!run->stream)
                run->stream = std::make_shared<MultistatusReader>(run->request.url);
            run->stream->addData(chunk);
            if (run->stream->failed()) {
                run->unreadable = true;
                reply->abort();
            }
        } else {
            run->body += chunk;
        }
    }

    // A server's challenge: answered once per request with the account, and only for the
    // account's own scheme, host and port.
    void authenticate(QNetworkReply *reply, QAuthenticator *authenticator)
    {
        const auto it = running.constFind(reply);
        if (it == running.constEnd() || user.isEmpty() || (*it)->authAnswered || !sameOrigin(reply->url(), server))
            return;
        (*it)->authAnswered = true;
        challenged = true;
        authenticator->setUser(user);
        authenticator->setPassword(password);
    }

    void onSslErrors(QNetworkReply *reply, const std::shared_ptr<Running> &run, const QList<QSslError> &errors)
    {
        QSslCertificate certificate = reply->sslConfiguration().peerCertificate();
        if (certificate.isNull() && !errors.isEmpty())
            certificate = errors.first().certificate();
        const QString fingerprint = fingerprintOf(certificate);
        const bool aboutThisCertificate = std::all_of(errors.begin(), errors.end(), [&](const QSslError &e) {
            return e.certificate().isNull() || e.certificate() == certificate;
        });
        if (!certificate.isNull() && aboutThisCertificate && !acceptedFingerprint.isEmpty() &&
            fingerprint == acceptedFingerprint) {
            reply->ignoreSslErrors(errors);
            return;
        }
        qCInfo(lcDav) << "certificate not trusted:" << forLog(run->request.url) << fingerprint;
        run->refusedFingerprint = certificate.isNull() ? QStringLiteral("-") : fingerprint;
    }

    void onFinished(QNetworkReply *reply, const std::shared_ptr<Running> &run)
    {
        // What is left of a streamed answer is read a piece a turn as well; the answer is
        // handed on once it is all read.
        if (!run->request.call->finished && run->request.multistatus && !run->tooLarge && !run->unreadable &&
            reply->isOpen() && reply->bytesAvailable() > kReadPiece) {
            run->timer->stop();
            run->deadline->stop();
            readArrived(reply, run);
            QMetaObject::invokeMethod(
                q,
                [this, reply, run] {
                    if (running.value(reply) == run)
                        onFinished(reply, run);
                },
                Qt::QueuedConnection);
            return;
        }
        running.remove(reply);
        reply->deleteLater();
        Request &request = run->request;
        request.call->replies.remove(reply);
        if (request.call->finished) {
            pump();
            return;
        }
        run->timer->stop();
        run->deadline->stop();
        while (reply->isOpen() && reply->bytesAvailable() > 0 && !run->tooLarge && !run->unreadable)
            readArrived(reply, run);
        Answer answer;
        answer.url = request.url;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = std::move(run->body);
        answer.stream = std::move(run->stream);
        answer.etag = QString::fromLatin1(reply->rawHeader("ETag")).trimmed();
        const QNetworkReply::NetworkError transport = reply->error();
        qCDebug(lcDav) << request.verb << forLog(request.url) << "->" << answer.status;

        if (run->tooLarge) {
            fail(request.call, makeError(ErrorKind::TooLarge, request.url, answer.status));
        } else if (run->unreadable) {
            request.then(answer); // its reader says why
        } else if (run->timedOut) {
            fail(request.call, makeError(ErrorKind::Timeout, request.url));
        } else if (!run->refusedFingerprint.isEmpty()) {
            Error error = makeError(ErrorKind::UntrustedCert, request.url, 0, reply->errorString());
            error.fingerprint = run->refusedFingerprint;
            fail(request.call, error);
        } else if (answer.status == 0) {
            fail(request.call, makeError(ErrorKind::Network, request.url, 0, reply->errorString()));
        } else if ((transport > QNetworkReply::NoError && transport < QNetworkReply::ProxyConnectionRefusedError) ||
                   transport == QNetworkReply::ProtocolFailure) {
            // The head came, the connection broke before the body's end.
            fail(request.call, makeError(ErrorKind::CutOff, request.url, answer.status, reply->errorString()));
        } else if (answer.status == 301 || answer.status == 302 || answer.status == 303 || answer.status == 307 ||
                   answer.status == 308) {
            redirect(std::move(request), answer, reply->rawHeader("Location"));
        } else {
            request.then(answer);
        }
        pump();
    }

    void redirect(Request request, const Answer &answer, const QByteArray &location)
    {
        const QUrl target = request.url.resolved(QUrl::fromEncoded(location.trimmed()));
        if (location.trimmed().isEmpty() || !target.isValid()) {
            request.then(answer); // a redirect that names nothing is an answer like any other
            return;
        }
        const bool allowed =
            sameOrigin(target, request.url) || std::any_of(allowedTargets.begin(), allowedTargets.end(),
                                                           [&](const QUrl &u) { return sameOrigin(u, target); });
        if (!allowed) {
            fail(request.call, makeError(ErrorKind::RedirectElsewhere, target, answer.status));
            return;
        }
        request.visited.append(normalizedUrl(request.url));
        if (request.visited.contains(normalizedUrl(target)) || request.visited.size() > MaxRedirects) {
            fail(request.call, makeError(ErrorKind::RedirectLoop, request.url, answer.status,
                                         QStringLiteral("redirects lead in a circle")));
            return;
        }
        qCDebug(lcDav) << "redirected to" << forLog(target);
        // PROPFIND and REPORT keep method and body on 301 and 302 too: servers send
        // /.well-known there, and what follows must again be a PROPFIND. Only 303 means GET.
        if (answer.status == 303) {
            request.verb = "GET";
            request.body.clear();
        }
        request.url = target;
        send(std::move(request));
    }

    // PROPFIND of one address with the given depth and properties.
    void propfind(const CallPtr &call, const QUrl &url, int depth,
                  const QList<std::pair<QStringView, QStringView>> &props, std::function<void(const Answer &)> then)
    {
        Request request;
        request.call = call;
        request.verb = "PROPFIND";
        request.url = url;
        request.body = propfindBody(props);
        request.headers = {{"Depth", QByteArray::number(depth)}, {"Content-Type", "application/xml; charset=utf-8"}};
        request.then = std::move(then);
        request.multistatus = true;
        enqueue(std::move(request));
    }

    void report(const CallPtr &call, const QUrl &url, int depth, QByteArray body,
                std::function<void(const Answer &)> then)
    {
        Request request;
        request.call = call;
        request.verb = "REPORT";
        request.url = url;
        request.body = std::move(body);
        request.headers = {{"Depth", QByteArray::number(depth)}, {"Content-Type", "application/xml; charset=utf-8"}};
        request.then = std::move(then);
        request.multistatus = true;
        enqueue(std::move(request));
    }

    // Multiget in batches side by side; `then` gets every member found, in the order asked.
    void multigetAll(const CallPtr &call, const QUrl &collection, CollectionKind kind, const QList<QUrl> &members,
                     std::function<void(const QList<Resource> &)> then)
    {
        struct State {
            QList<QList<Resource>> parts;
            int open = 0;
        };
        auto state = std::make_shared<State>();
        const qsizetype batches = (members.size() + MultigetBatch - 1) / MultigetBatch;
        state->parts.resize(batches);
        state->open = int(batches);
        const QUrl base = collectionUrl(collection);
        for (qsizetype b = 0; b < batches; ++b) {
            const QList<QUrl> batch = members.mid(b * MultigetBatch, MultigetBatch);
            multigetBatch(call, base, kind, batch, [state, b, then](QList<Resource> found) {
                state->parts[b] = std::move(found);
                if (--state->open == 0) {
                    QList<Resource> all;
                    QSet<QUrl> seen;
                    for (const QList<Resource> &part : std::as_const(state->parts)) {
                        for (const Resource &r : part) {
                            if (!seen.contains(r.url)) {
                                seen.insert(r.url);
                                all.append(r);
                            }
                        }
                    }
                    then(all);
                }
            });
        }
    }

    // What the rounds of a sync found so far, by normalised href: each member once, in the
    // order of its last mention (a later round may change or remove what an earlier named).
    struct SyncState {
        struct Entry {
            qint64 order = 0;
            bool removed = false;
            Resource resource;
        };
        QHash<QUrl, Entry> members;
        qint64 next = 0;
        QString token;
        bool fullListing = false;

        void changed(Resource resource)
        {
            Entry &e = members[resource.url];
            e.order = next++;
            e.removed = false;
            e.resource = std::move(resource);
        }
        void removed(const QUrl &url)
        {
            Entry &e = members[url];
            e.order = next++;
            e.removed = true;
            e.resource = Resource();
            e.resource.url = url;
        }
    };

    // The members a sync found, in the order of their last mention, handed to `done` from a
    // later turn of the event loop: ordering and moving a hundred thousand takes a while.
    void syncResult(const CallPtr &call, const std::shared_ptr<SyncState> &state,
                    const std::function<void(SyncResult)> &done)
    {
        // Each member's last mention has an order of its own: placed by it, none is sorted.
        auto sorted = std::make_shared<std::vector<SyncState::Entry *>>(size_t(state->next), nullptr);
        for (SyncState::Entry &e : state->members)
            (*sorted)[size_t(e.order)] = &e;
        auto r = std::make_shared<SyncResult>();
        r->token = state->token;
        r->fullListing = state->fullListing;
        inSlices(
            call, qsizetype(sorted->size()),
            [sorted, r](qsizetype i) {
                SyncState::Entry *e = (*sorted)[size_t(i)];
                if (!e)
                    return; // mentioned again later
                if (e->removed)
                    r->removed.append(e->resource.url);
                else
                    r->changed.append(std::move(e->resource));
            },
            [state, r, done] {
                state->members.clear();
                done(std::move(*r));
            });
    }

    // One multiget request. sabre/dav refuses the whole request with 404 when one member
    // is gone: the batch is then asked for in halves until the gone one stands alone.
    void multigetBatch(const CallPtr &call, const QUrl &base, CollectionKind kind, const QList<QUrl> &batch,
                       std::function<void(QList<Resource>)> then)
    {
        report(call, base, 1, multigetBody(kind, batch), [this, call, base, kind, batch, then](const Answer &a) {
            if (a.status == 404 || a.status == 410) {
                if (batch.size() == 1) {
                    then({});
                    return;
                }
                auto halves = std::make_shared<std::pair<QList<Resource>, QList<Resource>>>();
                auto open = std::make_shared<int>(2);
                const qsizetype middle = batch.size() / 2;
                multigetBatch(call, base, kind, batch.first(middle), [halves, open, then](QList<Resource> found) {
                    halves->first = std::move(found);
                    if (--*open == 0)
                        then(halves->first + halves->second);
                });
                multigetBatch(call, base, kind, batch.sliced(middle), [halves, open, then](QList<Resource> found) {
                    halves->second = std::move(found);
                    if (--*open == 0)
                        then(halves->first + halves->second);
                });
                return;
            }
            Multistatus ms;
            if (!readAnswer(call, a, Reading::Report, &ms))
                return;
            then(membersOf(ms, base, kind, true));
        });
    }

    // One round of a sync: from `token`, collecting into `state`; rounds go on while the
    // server cuts its answer short.
    void syncRound(const CallPtr &call, const QUrl &collection, CollectionKind kind, const QString &token,
                   bool withData, bool retried, int round, std::shared_ptr<SyncState> state,
                   std::function<void(SyncResult)> done)
    {
        report(call, collection, 0, syncBody(token, kind, withData), [=, this](const Answer &a) {
            // A token the server no longer knows: 403/409 with DAV:valid-sync-token
            // as RFC 6578 says; other servers answer 400, 412, 507 or even 500.
            const bool refused = !token.isEmpty() && !retried && a.status != 401 && a.status != 404 &&
                                 a.status != 405 && a.status != 501 && (a.status >= 400 && a.status <= 599);
            if (refused) {
                qCInfo(lcDav) << "sync token refused with" << a.status << "- listing all";
                auto fresh = std::make_shared<SyncState>();
                fresh->fullListing = true;
                syncRound(call, collection, kind, QString(), withData, true, 0, fresh, done);
                return;
            }
            auto ms = std::make_shared<Multistatus>();
            if (!readAnswer(call, a, Reading::Report, ms.get()))
                return;
            auto truncated = std::make_shared<bool>(false);
            const QUrl own = collectionUrl(collection);
            // Grown once here: growing it on the way would hash every member again in one turn.
            state->members.reserve(state->members.size() + ms->responses.size());
            inSlices(
                call, ms->responses.size(),
                [=](qsizetype i) {
                    Response &r = ms->responses[i];
                    if (collectionUrl(r.href) == own) {
                        *truncated = *truncated || r.status == 507;
                        r.properties.clear();
                    } else if (r.status == 404 || r.status == 410) {
                        for (const QUrl &gone : std::as_const(r.hrefs))
                            state->removed(gone);
                    } else if (std::optional<Resource> member = memberOf(r, own, kind, withData)) {
                        state->changed(std::move(*member));
                    }
                    r = Response(); // freed as it goes, not all at once at the end
                },
                [=, this] {
                    const QString newToken = ms->syncToken;
                    ms->responses.clear();
                    state->token = newToken;
                    if (*truncated && !newToken.isEmpty() && newToken != token && round < MaxSyncRounds) {
                        syncRound(call, collection, kind, newToken, withData, true, round + 1, state, done);
                        return;
                    }
                    syncResult(call, state, done);
                });
        });
    }

    // Discovery: the entry points in turn until one names a principal (or home sets), then
    // the principal's home sets, then each home's members.
    struct DiscoverState {
        CallPtr call;
        std::function<void(const Error &, const Discovery &)> done;
        QList<QUrl> candidates;
        Discovery result;
        QList<Multistatus> listings;
        int open = 0;
    };
    using DiscoverPtr = std::shared_ptr<DiscoverState>;

    static QList<std::pair<QStringView, QStringView>> entryProps()
    {
        return {{ns::Dav, u"current-user-principal"},
                {ns::Dav, u"resourcetype"},
                {ns::CardDav, u"addressbook-home-set"},
                {ns::CalDav, u"calendar-home-set"}};
    }

    static bool readHomes(const Response &r, Discovery *into)
    {
        const QList<QUrl> books = r.hrefsIn(ns::CardDav, u"addressbook-home-set");
        const QList<QUrl> calendars = r.hrefsIn(ns::CalDav, u"calendar-home-set");
        if (!books.isEmpty())
            into->addressBookHome = collectionUrl(books.first());
        if (!calendars.isEmpty())
            into->calendarHome = collectionUrl(calendars.first());
        return !books.isEmpty() || !calendars.isEmpty();
    }

    void discoverEntry(const DiscoverPtr &state, int index)
    {
        const bool last = index == state->candidates.size() - 1;
        propfind(
            state->call, state->candidates.at(index), 0, entryProps(), [this, state, index, last](const Answer &a) {
                const CallPtr &call = state->call;
                if (a.status == 401) {
                    fail(call, makeError(ErrorKind::Unauthorized, a.url, a.status));
                    return;
                }
                Multistatus ms;
                const Error unreadable = a.status == 207 ? readMultistatus(a, &ms) : Error();
                if (unreadable) {
                    // A DAV server whose answer is broken, cut off or hostile: that is what
                    // the user hears, not that no DAV server answers here.
                    fail(call, unreadable);
                    return;
                }
                const bool dav = a.status == 207;
                const bool missing = dav && reportsOnlyMissing(ms);
                const Response *own = dav && !missing && !ms.responses.isEmpty() ? &ms.responses.first() : nullptr;
                const QList<QUrl> principal = own ? own->hrefsIn(ns::Dav, u"current-user-principal") : QList<QUrl>();
                if (!principal.isEmpty()) {
                    state->result.principal = collectionUrl(principal.first());
                    if (sameResource(own->href, principal.first()) && readHomes(*own, &state->result))
                        discoverHomes(state);
                    else
                        discoverPrincipal(state);
                    return;
                }
                if (own && readHomes(*own, &state->result)) {
                    discoverHomes(state);
                    return;
                }
                if (!last) {
                    discoverEntry(state, index + 1);
                    return;
                }
                if (own) {
                    // A DAV server without principals: the typed address holds the collections.
                    state->result.addressBookHome = state->result.calendarHome = collectionUrl(a.url);
                    discoverHomes(state);
                    return;
                }
                if (a.status == 404 || a.status == 410 || missing)
                    fail(call, makeError(ErrorKind::NotFound, a.url, missing ? 404 : a.status));
                else if ((a.status >= 200 && a.status < 300) || a.status == 400 || a.status == 405 || a.status == 501)
                    fail(call, makeError(ErrorKind::NotDav, a.url, a.status));
                else
                    fail(call, statusError(a, true));
            });
    }

    void discoverPrincipal(const DiscoverPtr &state)
    {
        propfind(state->call, state->result.principal, 0, entryProps(), [this, state](const Answer &a) {
            const CallPtr &call = state->call;
            if (a.status == 401 || a.status == 403) {
                fail(call, makeError(ErrorKind::Unauthorized, a.url, a.status));
                return;
            }
            Multistatus ms;
            if (!readAnswer(call, a, Reading::Propfind, &ms))
                return;
            if (ms.responses.isEmpty() || !readHomes(ms.responses.first(), &state->result)) {
                // A principal without home sets: its own members may be the collections.
                state->result.addressBookHome = state->result.calendarHome = collectionUrl(a.url);
            }
            discoverHomes(state);
        });
    }

    void discoverHomes(const DiscoverPtr &state)
    {
        static const QList<std::pair<QStringView, QStringView>> props = {
            {ns::Dav, u"resourcetype"},
            {ns::Dav, u"displayname"},
            {ns::CalDav, u"supported-calendar-component-set"},
            {ns::Dav, u"supported-report-set"}};
        QList<QUrl> homes;
        for (const QUrl &h : {state->result.addressBookHome, state->result.calendarHome}) {
            if (!h.isEmpty() && !homes.contains(h))
                homes.append(h);
        }
        if (homes.isEmpty()) {
            fail(state->call, makeError(ErrorKind::NotFound, state->result.principal));
            return;
        }
        state->listings.resize(homes.size());
        state->open = int(homes.size());
        for (qsizetype i = 0; i < homes.size(); ++i) {
            propfind(state->call, homes.at(i), 1, props, [this, state, i](const Answer &a) {
                if (!readAnswer(state->call, a, Reading::Propfind, &state->listings[i]))
                    return;
                if (--state->open > 0)
                    return;
                for (const Multistatus &listing : std::as_const(state->listings))
                    collectCollections(listing, &state->result);
                finish(state->call, [done = state->done, result = state->result] { done(Error(), result); });
            });
        }
    }
};

DavClient::DavClient(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->q = this;
    // The tests of the programs shorten the waits of a hanging or trickling server.
    const QList<QByteArray> times = qgetenv("QAV_DAV_TIMEOUTS").split(',');
    if (times.size() == 2) {
        bool idleOk = false;
        bool deadlineOk = false;
        const int idle = times.at(0).trimmed().toInt(&idleOk);
        const int deadline = times.at(1).trimmed().toInt(&deadlineOk);
        if (idleOk && deadlineOk && idle > 0 && deadline > 0) {
            d->timeout = idle;
            d->deadline = deadline;
        }
    }
    connect(
        d->network.get(), &QNetworkAccessManager::authenticationRequired, this,
        [p = d.get()](QNetworkReply *reply, QAuthenticator *authenticator) { p->authenticate(reply, authenticator); });
}

DavClient::~DavClient()
{
    // No callback may run after this: replies are cut off before they can report.
    const auto replies = d->running.keys();
    for (QNetworkReply *reply : replies)
        d->drop(reply);
    d->waiting.clear();
    d->calls.clear();
}

void DavClient::setAccount(const QUrl &server, const QString &user, const QString &password)
{
    d->server = server.adjusted(QUrl::RemoveUserInfo);
    d->authorization.clear();
    d->user = user;
    d->password = password;
    d->challenged = false;
    if (!user.isEmpty())
        d->authorization = "Basic " + (user + u':' + password).toUtf8().toBase64();
}

void DavClient::setAcceptedFingerprint(const QString &fingerprint)
{
    d->acceptedFingerprint = normalizedFingerprint(fingerprint);
}

void DavClient::allowRedirectTo(const QUrl &url)
{
    d->allowedTargets.append(url);
}

void DavClient::setTimeout(int milliseconds)
{
    d->timeout = std::max(1, milliseconds);
}

void DavClient::setDeadline(int milliseconds)
{
    d->deadline = std::max(1, milliseconds);
}

void DavClient::setMaxAnswerBytes(qint64 bytes)
{
    d->maxAnswerBytes = std::max<qint64>(1, bytes);
}

void DavClient::setMaxParallel(int requests)
{
    d->maxParallel = std::max(1, requests);
}

int DavClient::requestCount() const
{
    return d->sent;
}

bool DavClient::isBusy() const
{
    return !d->calls.isEmpty();
}

void DavClient::abort()
{
    const QList<CallPtr> calls = d->calls;
    for (const CallPtr &call : calls)
        d->fail(call, makeError(ErrorKind::Stopped, QUrl()));
    d->waiting.clear();
}

void DavClient::discover(std::function<void(const Error &, const Discovery &)> done)
{
    auto state = std::make_shared<Private::DiscoverState>();
    state->done = done;
    state->call = d->newCall([done](const Error &e) { done(e, Discovery()); });
    const QUrl typed = normalizedUrl(d->server);
    if (!typed.isValid() || typed.host().isEmpty() ||
        (typed.scheme() != QLatin1String("http") && typed.scheme() != QLatin1String("https"))) {
        d->fail(state->call, makeError(ErrorKind::Network, d->server, 0, QStringLiteral("invalid address")));
        return;
    }
    QUrl wellKnown = typed;
    wellKnown.setPath(QStringLiteral("/.well-known/carddav"));
    state->candidates.append(wellKnown);
    wellKnown.setPath(QStringLiteral("/.well-known/caldav"));
    state->candidates.append(wellKnown);
    state->candidates.append(typed);
    d->discoverEntry(state, 0);
}

void DavClient::listMembers(const QUrl &collection, std::function<void(const Error &, const QList<Resource> &)> done)
{
    Private *p = d.get();
    CallPtr call = p->newCall([done](const Error &e) { done(e, {}); });
    const QUrl url = collectionUrl(collection);
    p->propfind(call, url, 1, {{ns::Dav, u"getetag"}, {ns::Dav, u"resourcetype"}},
                [p, call, url, done](const Answer &a) {
                    auto ms = std::make_shared<Multistatus>();
                    if (!p->readAnswer(call, a, Private::Reading::Propfind, ms.get()))
                        return;
                    // A listing of a large book, gone through a slice a turn (see membersOf).
                    struct Found {
                        QList<Resource> members;
                        QHash<QUrl, qsizetype> seen;
                    };
                    auto found = std::make_shared<Found>();
                    found->seen.reserve(ms->responses.size());
                    p->inSlices(
                        call, ms->responses.size(),
                        [ms, found, url](qsizetype i) {
                            Response &r = ms->responses[i];
                            std::optional<Resource> m = memberOf(r, url, CollectionKind::AddressBook, false);
                            r = Response();
                            if (!m)
                                return;
                            if (const auto it = found->seen.constFind(m->url); it != found->seen.constEnd()) {
                                found->members[*it] = std::move(*m);
                            } else {
                                found->seen.insert(m->url, found->members.size());
                                found->members.append(std::move(*m));
                            }
                        },
                        [p, call, done, found] {
                            p->finish(call, [done, members = std::move(found->members)] { done(Error(), members); });
                        });
                });
}

void DavClient::collectionState(const QUrl &collection,
                                std::function<void(const Error &, const CollectionState &)> done)
{
    Private *p = d.get();
    CallPtr call = p->newCall([done](const Error &e) { done(e, CollectionState()); });
    const QUrl url = collectionUrl(collection);
    p->propfind(call, url, 0, {{ns::Dav, u"sync-token"}, {ns::CalendarServer, u"getctag"}},
                [p, call, url, done](const Answer &a) {
                    Multistatus ms;
                    if (!p->readAnswer(call, a, Private::Reading::Propfind, &ms))
                        return;
                    CollectionState state;
                    for (const Response &r : std::as_const(ms.responses)) {
                        if (sameResource(r.href, url)) {
                            state.syncToken = r.text(ns::Dav, u"sync-token");
                            state.ctag = r.text(ns::CalendarServer, u"getctag");
                        }
                    }
                    p->finish(call, [done, state] { done(Error(), state); });
                });
}

void DavClient::syncCollection(const QUrl &collection, CollectionKind kind, const QString &token, bool withData,
                               std::function<void(const Error &, const SyncResult &)> done)
{
    Private *p = d.get();
    CallPtr call = p->newCall([done](const Error &e) { done(e, SyncResult()); });
    const QUrl url = collectionUrl(collection);
    auto state = std::make_shared<Private::SyncState>();
    state->fullListing = token.isEmpty();
    p->syncRound(call, url, kind, token, withData, false, 0, state, [p, call, url, kind, withData, done](SyncResult r) {
        // Some servers leave the data out of a sync answer (Xandikos reports it 404); what
        // is missing comes by multiget.
        QList<QUrl> missing;
        if (withData) {
            for (const Resource &c : std::as_const(r.changed)) {
                if (c.data.isEmpty())
                    missing.append(c.url);
            }
        }
        if (missing.isEmpty()) {
            p->finish(call, [done, r] { done(Error(), r); });
            return;
        }
        p->multigetAll(call, url, kind, missing, [p, call, done, r](const QList<Resource> &fetched) mutable {
            QHash<QUrl, Resource> byUrl;
            for (const Resource &f : fetched)
                byUrl.insert(f.url, f);
            for (Resource &c : r.changed) {
                if (const auto it = byUrl.constFind(c.url); it != byUrl.constEnd() && c.data.isEmpty()) {
                    c.data = it->data;
                    if (!it->etag.isEmpty())
                        c.etag = it->etag;
                }
            }
            p->finish(call, [done, r] { done(Error(), r); });
        });
    });
}

void DavClient::multiget(const QUrl &collection, CollectionKind kind, const QList<QUrl> &members,
                         std::function<void(const Error &, const QList<Resource> &)> done)
{
    Private *p = d.get();
    CallPtr call = p->newCall([done](const Error &e) { done(e, {}); });
    if (members.isEmpty()) {
        p->finish(call, [done] { done(Error(), {}); });
        return;
    }
    p->multigetAll(call, collection, kind, members, [p, call, done](const QList<Resource> &found) {
        p->finish(call, [done, found] { done(Error(), found); });
    });
}

void DavClient::put(const QUrl &url, const QByteArray &data, const QByteArray &contentType, const QString &etag,
                    std::function<void(const Error &, const QString &newEtag)> done)
{
    Private *p = d.get();
    CallPtr call = p->newCall([done](const Error &e) { done(e, QString()); });
    Request request;
    request.call = call;
    request.verb = "PUT";
    request.url = normalizedUrl(url);
    request.body = data;
    request.headers = {{"Content-Type", contentType}};
    if (etag.isEmpty())
        request.headers.append({QByteArray("If-None-Match"), QByteArray("*")});
    else
        request.headers.append({QByteArray("If-Match"), etag.toLatin1()});
    const QUrl target = request.url;
    request.then = [p, call, target, done](const Answer &a) {
        if (a.status == 409) {
            // RFC 4918 9.7.1: the collection to hold it is missing (Radicale's answer).
            p->fail(call, makeError(ErrorKind::NotFound, a.url, a.status));
            return;
        }
        if (a.status < 200 || a.status >= 300) {
            p->fail(call, statusError(a, false));
            return;
        }
        if (!a.etag.isEmpty() && !a.etag.startsWith(u"W/")) {
            p->finish(call, [done, etag = a.etag] { done(Error(), etag); });
            return;
        }
        // No strong ETag in the answer: the server may have changed what it stores; ask.
        p->propfind(call, target, 0, {{ns::Dav, u"getetag"}}, [p, call, done](const Answer &b) {
            Multistatus ms;
            if (!p->readAnswer(call, b, Private::Reading::Propfind, &ms))
                return;
            const QString etag = ms.responses.isEmpty() ? QString() : ms.responses.first().text(ns::Dav, u"getetag");
            p->finish(call, [done, etag] { done(Error(), etag); });
        });
    };
    p->enqueue(std::move(request));
}

void DavClient::remove(const QUrl &url, const QString &etag, std::function<void(const Error &)> done)
{
    Private *p = d.get();
    CallPtr call = p->newCall(done);
    Request request;
    request.call = call;
    request.verb = "DELETE";
    request.url = normalizedUrl(url);
    if (!etag.isEmpty())
        request.headers.append({QByteArray("If-Match"), etag.toLatin1()});
    const QUrl target = request.url;
    request.then = [p, call, target, done](const Answer &a) {
        if ((a.status >= 200 && a.status < 300) || a.status == 404 || a.status == 410) {
            p->finish(call, [done] { done(Error()); });
            return;
        }
        if (a.status != 412) {
            p->fail(call, statusError(a, false));
            return;
        }
        // sabre/dav answers If-Match on a resource that is gone with 412 (RFC 9110 13.1.1):
        // gone is done, anything else is the conflict.
        p->propfind(call, target, 0, {{ns::Dav, u"getetag"}}, [p, call, a, done](const Answer &b) {
            if (b.status == 404 || b.status == 410)
                p->finish(call, [done] { done(Error()); });
            else
                p->fail(call, statusError(a, false));
        });
    };
    p->enqueue(std::move(request));
}

void DavClient::get(const QUrl &url, std::function<void(const Error &, const Resource &)> done)
{
    Private *p = d.get();
    CallPtr call = p->newCall([done](const Error &e) { done(e, Resource()); });
    Request request;
    request.call = call;
    request.verb = "GET";
    request.url = normalizedUrl(url);
    request.then = [p, call, done](const Answer &a) {
        if (a.status < 200 || a.status >= 300) {
            p->fail(call, statusError(a, false));
            return;
        }
        Resource resource;
        resource.url = normalizedUrl(a.url);
        resource.etag = a.etag;
        resource.data = a.body;
        p->finish(call, [done, resource] { done(Error(), resource); });
    };
    p->enqueue(std::move(request));
}

} // namespace qav::dav
