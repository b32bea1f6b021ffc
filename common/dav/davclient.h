#pragma once

// Talking to address-book (CardDAV, RFC 6352) and calendar (CalDAV, RFC 4791) servers over
// Qt's network stack. No widgets and no waiting: every call returns at once and reports
// through its callback from the event loop, so a window stays usable and a stop button can
// end what runs.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace qav::dav {

// Why a call failed, as far as the user needs to know it.
enum class ErrorKind {
    None,
    Unauthorized,      // 401 (or 403 on the principal): name or password not taken
    NotFound,          // 404 on a collection or the discovery's last step
    NotDav,            // the address answers, but not as a DAV server
    UntrustedCert,     // TLS certificate not trusted and not the accepted fingerprint
    Timeout,           // no answer within the time-out
    Conflict,          // 412 on PUT/DELETE: the resource changed on the server
    RedirectElsewhere, // a redirect to another scheme or host (not followed)
    Network,           // refused, unknown host, reset ...
    Server,            // any other HTTP error status (5xx, 403 on a resource ...)
    BadAnswer,         // an answer that could not be read (broken XML, nested too deeply ...)
    Stopped,           // abort() ended the call
    RedirectLoop,      // redirects that lead back to where they started, or too many of them
    CutOff,            // the answer broke off before its end
    TooLarge           // the answer grew beyond the bound of any real answer (maxAnswerBytes)
};

struct Error {
    ErrorKind kind = ErrorKind::None;
    int httpStatus = 0;
    QUrl url;            // the request that failed; for RedirectElsewhere the redirect target
    QString detail;      // the network layer's own text, for the second line of a box
    QString fingerprint; // UntrustedCert: SHA-256 of the server's certificate, "AB:CD:..."
    explicit operator bool() const { return kind != ErrorKind::None; }
};

// The message a box shows for an error, in the suite's German.
QString ErrorText(const Error &error);

enum class CollectionKind { AddressBook, Calendar };

// An address book or calendar found on the server.
struct Collection {
    QUrl url;            // absolute, ends in "/"
    QString displayName; // the server's display name; the last path part when none
    CollectionKind kind = CollectionKind::AddressBook;
    bool supportsEvents = false; // calendars: VEVENT in supported-calendar-component-set (or no set given)
    bool supportsSync = false;   // sync-collection is offered (supported-report-set)
};

struct Discovery {
    QUrl principal;
    QUrl addressBookHome; // empty when the server has no CardDAV
    QUrl calendarHome;    // empty when the server has no CalDAV
    QList<Collection> addressBooks;
    QList<Collection> calendars; // only those that take events (VEVENT)
};

// One member of a collection.
struct Resource {
    QUrl url;        // absolute, in the one form of normalizedUrl() (multistatus.h), so it compares equal
    QString etag;    // as the server gives it, quotes included
    QByteArray data; // address-data / calendar-data (lines ending in CR LF) / the body of GET as sent;
                     // empty when not asked for
};

struct SyncResult {
    QString token;            // the new sync token
    QList<Resource> changed;  // new or changed members (url and etag; data when asked for)
    QList<QUrl> removed;      // members gone since the old token
    bool fullListing = false; // the old token was refused (or empty): `changed` is every member
};

// A collection's marks of change: both change whenever a member changes.
struct CollectionState {
    QString syncToken; // DAV:sync-token (RFC 6578); empty when the server has none
    QString ctag;      // the CalendarServer getctag; empty when the server has none
};

class DavClient : public QObject {
    Q_OBJECT
public:
    explicit DavClient(QObject *parent = nullptr);
    ~DavClient() override;

    // The server's address as the user typed it ("https://host/dav/", "http://localhost:5232/"),
    // and the account. Credentials go only to that scheme, host and port: a Basic header
    // with each request until the server asks for something else, and the answer to its
    // challenge (Basic or Digest).
    void setAccount(const QUrl &server, const QString &user, const QString &password);
    // The SHA-256 fingerprint ("AB:CD:...") of a certificate the user accepted for this
    // server; its TLS errors are then ignored for exactly that certificate.
    void setAcceptedFingerprint(const QString &fingerprint);
    // A host (scheme, host, port of `url`) the user agreed to be redirected to.
    void allowRedirectTo(const QUrl &url);
    // The defaults. An address book page (100 cards in a multiget, with their photos) and a
    // listing of 100 000 members stay far below kDefaultMaxAnswerBytes; a request that takes
    // longer than kDefaultDeadlineMs in all, however steadily bytes trickle in, is given up.
    static constexpr int kDefaultTimeoutMs = 30000;
    static constexpr int kDefaultDeadlineMs = 5 * 60 * 1000;
    static constexpr qint64 kDefaultMaxAnswerBytes = qint64(128) * 1024 * 1024;

    // Milliseconds a request may go without any answer before it fails with Timeout.
    // (QAV_DAV_TIMEOUTS="idle,deadline" in milliseconds sets both defaults, for the tests of
    // the programs.)
    void setTimeout(int milliseconds);
    // Milliseconds a request may take in all, from sending to its last byte (Timeout).
    void setDeadline(int milliseconds);
    // Bytes an answer may have at most (TooLarge).
    void setMaxAnswerBytes(qint64 bytes);
    // How many requests run at once at most; the rest wait in order.
    void setMaxParallel(int requests);
    // Requests sent so far (for the benchmark and the tests that count them).
    int requestCount() const;

    // RFC 6764 discovery: /.well-known/carddav and /.well-known/caldav (then the address
    // itself), current-user-principal, the home sets, then PROPFIND Depth 1 of each home.
    void discover(std::function<void(const Error &, const Discovery &)> done);

    // PROPFIND Depth 0 of a collection for its sync token and ctag: one small request that
    // tells, compared with the marks of the last fetch, that nothing changed (a sync
    // report or member list of a large book costs the server far more).
    void collectionState(const QUrl &collection, std::function<void(const Error &, const CollectionState &)> done);

    // PROPFIND Depth 1 for getetag: every member of a collection (not the collection).
    void listMembers(const QUrl &collection, std::function<void(const Error &, const QList<Resource> &)> done);
    // REPORT sync-collection (RFC 6578) from `token` (empty: the first sync), with getetag
    // and, when `withData`, address-data/calendar-data of each change.
    void syncCollection(const QUrl &collection, CollectionKind kind, const QString &token, bool withData,
                        std::function<void(const Error &, const SyncResult &)> done);
    // REPORT addressbook-multiget / calendar-multiget of the given members, with getetag and data.
    void multiget(const QUrl &collection, CollectionKind kind, const QList<QUrl> &members,
                  std::function<void(const Error &, const QList<Resource> &)> done);
    // PUT: a new resource with If-None-Match: * when `etag` is empty, else If-Match: etag.
    // Reports the new ETag (asked for with PROPFIND when the answer holds none).
    void put(const QUrl &url, const QByteArray &data, const QByteArray &contentType, const QString &etag,
             std::function<void(const Error &, const QString &newEtag)> done);
    // DELETE with If-Match: etag (none when empty). A resource already gone counts as done.
    void remove(const QUrl &url, const QString &etag, std::function<void(const Error &)> done);
    // GET of one resource.
    void get(const QUrl &url, std::function<void(const Error &, const Resource &)> done);

    // Ends every call that runs or waits; each reports Stopped.
    void abort();
    bool isBusy() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace qav::dav
