#pragma once

// Real address-book and calendar servers for the tests: Radicale, Xandikos or sabre/dav on 127.0.0.1
// and a free port, with a storage folder of their own and one user with a password, started
// by tests/support/davserver.py and stopped when the object goes. Optionally with TLS and a
// self-signed certificate made for the test. Also the plain web server of Python (not a DAV
// server at all). Every request the DAV servers answer is logged, so tests count what a
// client sent without trusting the client's own counting.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace qav::test {

// One request a test makes itself, as a plain HTTP client (not through the client under test).
struct HttpAnswer {
    int status = 0; // 0: no answer (refused, timed out)
    QByteArray body;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QString error;
};

// Sends one request and waits (with an event loop) for its answer. Basic authentication when
// `user` is given (and Digest when the server asks for it); `headers` extra headers ("Depth", "If-Match",
// "Content-Type" ...).
HttpAnswer httpRequest(const QByteArray &method, const QUrl &url, const QByteArray &body = {},
                       const QMap<QByteArray, QByteArray> &headers = {}, const QString &user = {},
                       const QString &password = {}, int timeoutMs = 15000);

class RealServer {
public:
    enum class Kind {
        Radicale,
        Xandikos,
        RadicaleTls, // Radicale over https with a self-signed certificate
        PlainHttp,   // python3 -m http.server: answers HTTP, knows nothing of DAV
        Sabre,       // sabre/dav under `php -S`, PDO sqlite, Digest authentication only
        Hostile      // tests/support/hostileserver.py: broken and hostile answers by path
    };

    explicit RealServer(Kind kind);
    ~RealServer();
    RealServer(const RealServer &) = delete;
    RealServer &operator=(const RealServer &) = delete;

    // Starts the server and waits until it answers; empty when it runs, else why not.
    QString start();
    void stop();

    Kind kind() const { return m_kind; }
    QString name() const; // "Radicale", "Xandikos", ...
    // "http://127.0.0.1:PORT/" (https for RadicaleTls).
    QUrl url() const;
    QString user() const { return QStringLiteral("anna"); }
    QString password() const { return m_password; }
    // The user's address book and calendar, made at the start (absolute URLs ending in "/").
    QUrl addressBookUrl() const;
    QUrl calendarUrl() const;
    QString storageFolder() const;
    // RadicaleTls: the SHA-256 fingerprint of its certificate, "AB:CD:..."; its PEM file.
    QString certificateFingerprint() const { return m_fingerprint; }
    QString certificateFile() const;

    // Every request answered so far, "METHOD /path STATUS", in order.
    QStringList requests() const;
    // How many requests with that method were answered since `since` (an index into requests()).
    int count(const QString &method, int since = 0) const;

    // A plain request of the test as the server's user.
    HttpAnswer request(const QByteArray &method, const QUrl &url, const QByteArray &body = {},
                       const QMap<QByteArray, QByteArray> &headers = {}) const;
    // PUT of a card or an event, as another client of the same account would write it.
    HttpAnswer putCard(const QString &name, const QByteArray &vcard) const;
    HttpAnswer putEvent(const QString &name, const QByteArray &ical) const;
    // Every member of a collection with its data, read by a plain PROPFIND and GETs:
    // the URL path of each member and its bytes.
    QMap<QString, QByteArray> members(const QUrl &collection) const;

private:
    QString startSabre();
    QString requestLog() const;

    Kind m_kind;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    QString m_password;
    QString m_fingerprint;
    int m_port = 0;
    QString m_addressBookPath;
    QString m_calendarPath;
};

} // namespace qav::test
