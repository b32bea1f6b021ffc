#pragma once

// Reading of WebDAV multistatus answers (RFC 4918, with the CardDAV, CalDAV and sync
// additions). Elements are matched by namespace URI and local name, never by prefix:
// servers choose their own prefixes ("D:", "ns0:", a default namespace) and may declare
// namespaces on any inner element.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <memory>

namespace qav::dav {

namespace ns {
inline constexpr QStringView Dav = u"DAV:";
inline constexpr QStringView CardDav = u"urn:ietf:params:xml:ns:carddav";
inline constexpr QStringView CalDav = u"urn:ietf:params:xml:ns:caldav";
inline constexpr QStringView CalendarServer = u"http://calendarserver.org/ns/";
} // namespace ns

// One element with what it holds: its text (character data of the element itself, entities
// and CDATA resolved) and its child elements. Trees are built and freed to a depth of
// MultistatusReader::kMaxDepth at most.
struct XmlElement {
    QString ns;
    QString name;
    QString text;
    QList<std::pair<QString, QString>> attributes; // local name, value (namespace-less attributes)
    QList<XmlElement> children;

    bool is(QStringView nameSpace, QStringView localName) const { return ns == nameSpace && name == localName; }
    const XmlElement *child(QStringView nameSpace, QStringView localName) const;
    QString attribute(QStringView localName) const;
};

// A property of one propstat, with that propstat's status.
struct Property {
    XmlElement element;
    int status = 0; // 200, 404 ...
};

// One <response>: its href(s) resolved, its own status (a member gone, a href not found)
// and the properties of its propstats.
struct Response {
    QUrl href;         // the first href, absolute and normalised (see normalizedUrl)
    QList<QUrl> hrefs; // every href of the response (a status-only response may name several)
    int status = 0;    // the response's own status; 0 when it has propstats instead
    QList<Property> properties;
    QUrl base; // the address that answered: hrefs inside properties resolve against it

    // The property with a 2xx status, or null (a property reported 404 counts as absent).
    const XmlElement *property(QStringView nameSpace, QStringView localName) const;
    // Its text, trimmed; empty when absent.
    QString text(QStringView nameSpace, QStringView localName) const;
    // The hrefs inside a property (current-user-principal, the home sets), resolved.
    QList<QUrl> hrefsIn(QStringView nameSpace, QStringView localName) const;
    bool isCollection() const;
};

struct Multistatus {
    QList<Response> responses;
    QString syncToken; // the top-level DAV:sync-token (sync-collection)
};

// Reads a multistatus body. `base` is the address that answered (after redirects): hrefs
// are resolved against it. False with a short reason in `error` when the body is not XML
// or its root is not DAV:multistatus.
bool parseMultistatus(const QByteArray &body, const QUrl &base, Multistatus *out, QString *error = nullptr);

// Reads a multistatus answer piece by piece as it arrives, without recursion: only the
// response being read is held as a tree, the ones read are kept as Responses, and the bytes
// are not kept at all. Elements nested deeper than kMaxDepth make the answer unreadable
// (real answers nest about ten deep; a hostile one must not exhaust the stack or memory).
class MultistatusReader {
public:
    static constexpr int kMaxDepth = 128;
    // Responses in one answer at most: a listing of 100 000 members fits well; an endless
    // answer's responses are not collected for ever.
    static constexpr int kMaxResponses = 250000;

    explicit MultistatusReader(const QUrl &base);
    ~MultistatusReader();
    MultistatusReader(const MultistatusReader &) = delete;
    MultistatusReader &operator=(const MultistatusReader &) = delete;

    // Reads what the chunk completes; the rest waits for the next one.
    void addData(const QByteArray &chunk);
    // True once the answer is known to be unreadable: nothing more needs to be read.
    bool failed() const;
    // True when it failed for holding more than kMaxResponses responses.
    bool tooLarge() const;
    // The answer has ended: false with the reason when it is no whole multistatus. `cutOff`
    // tells an answer that stopped before its end from one that is broken.
    bool finish(Multistatus *out, QString *error = nullptr, bool *cutOff = nullptr);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// True when every response of the answer says "not found": how Xandikos answers a PROPFIND
// of a collection that does not exist (207 instead of 404).
bool reportsOnlyMissing(const Multistatus &answer);

// True when the body is a DAV:error holding the precondition element (e.g. DAV:valid-sync-token).
bool hasPrecondition(const QByteArray &body, QStringView nameSpace, QStringView localName);

// The HTTP status of a status line ("HTTP/1.1 404 Not Found" -> 404); 0 when unreadable.
int parseStatusLine(QStringView line);

// One form of an address, so that hrefs compare equal whatever form the server sent them
// in: "a%40b.ics" and "a@b.ics", "%7e" and "~", a default port written out or not, a host
// in capitals. The path is percent-decoded and encoded again the one way QUrl does it;
// query, fragment and user info are dropped.
QUrl normalizedUrl(const QUrl &url);
// The same address as a collection: normalised, its path ending in "/".
QUrl collectionUrl(const QUrl &url);
// True when both name the same resource (a trailing "/" does not count).
bool sameResource(const QUrl &a, const QUrl &b);

// iCalendar and vCard lines end in CR LF, but an XML reader turns every line end in text
// into LF (XML 1.0 section 2.11); this gives the data its CR LF back.
QByteArray withCrLf(const QString &text);

} // namespace qav::dav
