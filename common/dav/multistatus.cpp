/*
 * Reads WebDAV multistatus and DAV:error bodies as their bytes arrive, and gives addresses one
 * comparable form. TreeReader drives QXmlStreamReader with an explicit stack of open elements and
 * hands each finished child of the root to a callback, after which it is no longer held.
 * MultistatusReader sets that callback so each DAV:response becomes a Response with hrefs resolved
 * against the answering address, and the top-level sync-token is kept; parseMultistatus and
 * hasPrecondition are one-shot uses of the same reader. Response lookups count only properties
 * whose propstat status is 2xx. normalizedUrl, collectionUrl and sameResource build on one another
 * so that hrefs compare equal.
 */
#include "dav/multistatus.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <functional>
#include <vector>

namespace qav::dav {

namespace {

// Reads a document as its bytes arrive, with an explicit stack instead of recursion: the
// root, and each child of the root as a whole tree once it is complete (handed to
// `childDone` and then dropped).
class TreeReader {
public:
    std::function<bool(const XmlElement &root)> rootStarted; // false: not the expected document
    std::function<void(XmlElement &&child)> childDone;

    // Once an error is set, later chunks are ignored; otherwise read() consumes every token the
    // data so far completes.
    void addData(const QByteArray &chunk)
    {
        if (!m_error.isEmpty())
            return;
        m_xml.addData(chunk);
        read();
    }
    bool failed() const { return !m_error.isEmpty(); }
    void fail(const QString &why) { m_error = why; }
    // The end of the data: false with the reason when the document is not whole.
    bool finish(QString *error, bool *cutOff)
    {
        // m_ended is set only when the root's end tag empties the stack, so an error-free document
        // without it is reported as cut off. A document that already failed keeps m_cutOff false
        // and counts as broken, not truncated.
        if (m_error.isEmpty() && !m_ended) {
            // A document that stops inside an element (or before one) was cut off.
            m_cutOff = true;
            m_error = m_started ? QStringLiteral("line %1: the answer ends inside an element").arg(m_xml.lineNumber())
                                : QStringLiteral("no XML element");
        }
        if (error)
            *error = m_error;
        if (cutOff)
            *cutOff = m_cutOff;
        return m_error.isEmpty();
    }

private:
    void read()
    {
        // A premature end only means the chunk ran out: the loop returns, and the next addData
        // lets readNext carry on from the same place.
        while (m_error.isEmpty()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (m_xml.hasError()) {
                // Not an error yet: the rest comes with the next chunk.
                if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                    m_error = QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(m_xml.errorString());
                return;
            }
            switch (token) {
            case QXmlStreamReader::StartElement: {
                if (m_ended) {
                    m_error = QStringLiteral("more than one root element");
                    return;
                }
                // The stack holds every open element, so at most kMaxDepth can be open at once;
                // the next start tag fails before anything is pushed.
                if (int(m_stack.size()) >= MultistatusReader::kMaxDepth) {
                    m_error = QStringLiteral("line %1: elements nested deeper than %2 levels")
                                  .arg(m_xml.lineNumber())
                                  .arg(MultistatusReader::kMaxDepth);
                    return;
                }
                // Whitespace seen before a child's start tag is indentation of the parent, not
                // text.
                m_space.clear();
                XmlElement element;
                element.ns = interned(m_xml.namespaceUri());
                element.name = interned(m_xml.name());
                for (const QXmlStreamAttribute &attribute : m_xml.attributes()) {
                    // Attributes in a namespace are dropped; only namespace-less ones can be found
                    // by attribute().
                    if (attribute.namespaceUri().isEmpty())
                        element.attributes.append({attribute.name().toString(), attribute.value().toString()});
                }
                // The root is checked before it is pushed, so a rejected document fails on its
                // first element.
                if (m_stack.empty()) {
                    m_started = true;
                    if (rootStarted && !rootStarted(element)) {
                        m_error =
                            QStringLiteral("root element {%1}%2 is not the one expected").arg(element.ns, element.name);
                        return;
                    }
                }
                m_stack.push_back(std::move(element));
                break;
            }
            // Whitespace-only text waits in m_space and joins the element's text only when
            // non-whitespace text follows, e.g. "<p>x<q/>  </p>" keeps "x", since the end tag
            // discards the trailing spaces.
            case QXmlStreamReader::Characters:
                // The root's own text (whitespace between the responses) is of no use, and
                // neither is the indentation between elements: whitespace is kept only
                // when more text follows it in the same element.
                if (m_stack.size() <= 1)
                    break;
                if (m_xml.isWhitespace()) {
                    m_space += m_xml.text();
                } else {
                    if (!m_space.isEmpty()) {
                        m_stack.back().text += m_space;
                        m_space.clear();
                    }
                    m_stack.back().text += m_xml.text();
                }
                break;
            // A direct child of the root goes to childDone instead of into the root's children, so
            // the root never grows with the answer; deeper elements attach to their parent.
            case QXmlStreamReader::EndElement: {
                m_space.clear();
                XmlElement element = std::move(m_stack.back());
                m_stack.pop_back();
                if (m_stack.empty())
                    m_ended = true;
                else if (m_stack.size() == 1) {
                    if (childDone)
                        childDone(std::move(element));
                } else
                    m_stack.back().children.append(std::move(element));
                break;
            }
            case QXmlStreamReader::EndDocument:
            case QXmlStreamReader::Invalid: return;
            default: break;
            }
        }
    }

    // Element and namespace names recur in every response: one shared copy of each (few
    // names, so a short list; a hostile answer's endless new names are not collected).
    QString interned(QStringView text)
    {
        // Linear search of at most 64 names; a match returns the stored QString, which shares its
        // data through Qt's implicit sharing. Names past 64 are still returned but not remembered.
        for (const QString &known : m_names) {
            if (known == text)
                return known;
        }
        const QString copy = text.toString();
        if (m_names.size() < 64)
            m_names.push_back(copy);
        return copy;
    }

    QXmlStreamReader m_xml;
    std::vector<QString> m_names;
    // Whitespace text waiting for more text in the same element.
    QString m_space;
    // The open elements, root first; back() is the innermost.
    std::vector<XmlElement> m_stack;
    // Non-empty exactly when reading has failed; it doubles as the reason.
    QString m_error;
    bool m_started = false;
    bool m_ended = false;
    bool m_cutOff = false;
};

QUrl resolveHref(const QUrl &base, const QString &href)
{
    QString text = href.trimmed();
    // Xandikos writes the address of a missing resource with its scheme and port colons
    // encoded ("http%3A//host%3A8080/a/"), which would otherwise read as a relative path.
    static const QRegularExpression encodedAbsolute(QStringLiteral("^(https?)%3A//([^/]*)(.*)$"),
                                                    QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = encodedAbsolute.match(text); m.hasMatch()) {
        text = m.captured(1) + QStringLiteral("://") +
               m.captured(2).replace(QStringLiteral("%3A"), QStringLiteral(":"), Qt::CaseInsensitive) + m.captured(3);
    }
    return normalizedUrl(base.resolved(QUrl(text, QUrl::TolerantMode)));
}

// Each property carries the status of its own propstat; a missing or unreadable status gives 0,
// which property() treats as absent. With no href, href stays empty and the reader drops the
// response.
Response readResponse(const XmlElement &element, const QUrl &base)
{
    Response response;
    response.base = base;
    for (const XmlElement &child : element.children) {
        if (child.is(ns::Dav, u"href")) {
            response.hrefs.append(resolveHref(base, child.text));
        } else if (child.is(ns::Dav, u"status")) {
            response.status = parseStatusLine(child.text);
        } else if (child.is(ns::Dav, u"propstat")) {
            const XmlElement *status = child.child(ns::Dav, u"status");
            const int code = status ? parseStatusLine(status->text) : 0;
            if (const XmlElement *prop = child.child(ns::Dav, u"prop")) {
                for (const XmlElement &property : prop->children)
                    response.properties.append({property, code});
            }
        }
    }
    if (!response.hrefs.isEmpty())
        response.href = response.hrefs.first();
    return response;
}

// -1 for any other scheme never matches, because normalizedUrl compares it only with a port that
// is set.
int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("http"))
        return 80;
    if (scheme == QLatin1String("https"))
        return 443;
    return -1;
}

} // namespace

// The first match in document order.
const XmlElement *XmlElement::child(QStringView nameSpace, QStringView localName) const
{
    for (const XmlElement &c : children) {
        if (c.is(nameSpace, localName))
            return &c;
    }
    return nullptr;
}

QString XmlElement::attribute(QStringView localName) const
{
    for (const auto &[name, value] : attributes) {
        if (name == localName)
            return value;
    }
    return QString();
}

// A property reported under both 404 and 200 propstats is still found through its 200 entry.
const XmlElement *Response::property(QStringView nameSpace, QStringView localName) const
{
    for (const Property &p : properties) {
        if (p.status >= 200 && p.status < 300 && p.element.is(nameSpace, localName))
            return &p.element;
    }
    return nullptr;
}

QString Response::text(QStringView nameSpace, QStringView localName) const
{
    const XmlElement *p = property(nameSpace, localName);
    return p ? p->text.trimmed() : QString();
}

// Blank hrefs are skipped; the rest resolve against the answering address, not the response's own
// href.
QList<QUrl> Response::hrefsIn(QStringView nameSpace, QStringView localName) const
{
    QList<QUrl> result;
    const XmlElement *p = property(nameSpace, localName);
    if (!p)
        return result;
    for (const XmlElement &c : p->children) {
        if (c.is(ns::Dav, u"href") && !c.text.trimmed().isEmpty())
            result.append(resolveHref(base, c.text));
    }
    return result;
}

bool Response::isCollection() const
{
    const XmlElement *type = property(ns::Dav, u"resourcetype");
    return type && type->child(ns::Dav, u"collection");
}

// tooLarge sets the response-count failure apart from the other ways the reader can fail.
struct MultistatusReader::Private {
    QUrl base;
    TreeReader reader;
    Multistatus result;
    bool tooLarge = false;
};

MultistatusReader::MultistatusReader(const QUrl &base) : d(std::make_unique<Private>())
{
    d->base = base;
    d->reader.rootStarted = [](const XmlElement &root) { return root.is(ns::Dav, u"multistatus"); };
    // The raw Private pointer stays valid because the reader and its callback live inside that
    // same Private. The check comes before the append, so kMaxResponses responses are accepted and
    // the next one fails. Only top-level children arrive here, so a sync-token nested inside a
    // response is ignored.
    d->reader.childDone = [p = d.get()](XmlElement &&child) {
        if (child.is(ns::Dav, u"response")) {
            if (p->result.responses.size() >= kMaxResponses) {
                p->tooLarge = true;
                p->reader.fail(QStringLiteral("more than %1 responses").arg(kMaxResponses));
                return;
            }
            Response response = readResponse(child, p->base);
            if (!response.hrefs.isEmpty())
                p->result.responses.append(std::move(response));
        } else if (child.is(ns::Dav, u"sync-token")) {
            p->result.syncToken = child.text.trimmed();
        }
    };
}

MultistatusReader::~MultistatusReader() = default;

void MultistatusReader::addData(const QByteArray &chunk)
{
    d->reader.addData(chunk);
}

bool MultistatusReader::failed() const
{
    return d->reader.failed();
}

bool MultistatusReader::tooLarge() const
{
    return d->tooLarge;
}

// On failure `out` is left untouched; on success the result is moved out and reset, so a second
// call yields an empty Multistatus.
bool MultistatusReader::finish(Multistatus *out, QString *error, bool *cutOff)
{
    if (!d->reader.finish(error, cutOff))
        return false;
    *out = std::move(d->result);
    d->result = Multistatus();
    return true;
}

// The whole body goes in one chunk; whether it was cut off is not reported.
bool parseMultistatus(const QByteArray &body, const QUrl &base, Multistatus *out, QString *error)
{
    MultistatusReader reader(base);
    reader.addData(body);
    return reader.finish(out, error);
}

// An empty answer is false. A response with propstats has status 0, which makes the answer false
// as well.
bool reportsOnlyMissing(const Multistatus &answer)
{
    return !answer.responses.isEmpty() &&
           std::all_of(answer.responses.begin(), answer.responses.end(),
                       [](const Response &r) { return r.status == 404 || r.status == 410; });
}

bool hasPrecondition(const QByteArray &body, QStringView nameSpace, QStringView localName)
{
    TreeReader reader;
    bool found = false;
    // Only direct children of DAV:error are looked at; once found stays true, but an unreadable or
    // cut-off body returns false all the same.
    reader.rootStarted = [](const XmlElement &root) { return root.is(ns::Dav, u"error"); };
    reader.childDone = [&](XmlElement &&child) { found = found || child.is(nameSpace, localName); };
    reader.addData(body);
    return reader.finish(nullptr, nullptr) && found;
}

// "404" alone gives 0 (one word), and so does "HTTP/1.1 1000 X", which falls outside 100..999.
int parseStatusLine(QStringView line)
{
    // "HTTP/1.1 200 OK": the second word.
    const auto parts = line.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 2 || !parts.first().startsWith(u"HTTP/"))
        return 0;
    bool ok = false;
    const int code = parts.at(1).toInt(&ok);
    return ok && code >= 100 && code <= 999 ? code : 0;
}

QUrl normalizedUrl(const QUrl &url)
{
    QUrl result =
        url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::NormalizePathSegments);
    QString path = result.path(QUrl::FullyDecoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    result.setPath(path, QUrl::DecodedMode);
    if (result.port() != -1 && result.port() == defaultPort(result.scheme()))
        result.setPort(-1);
    return result;
}

QUrl collectionUrl(const QUrl &url)
{
    QUrl result = normalizedUrl(url);
    const QString path = result.path(QUrl::FullyDecoded);
    if (!path.endsWith(u'/'))
        result.setPath(path + u'/', QUrl::DecodedMode);
    return result;
}

bool sameResource(const QUrl &a, const QUrl &b)
{
    return collectionUrl(a) == collectionUrl(b);
}

// Each LF not preceded by CR gains one: "A\nB\r\nC" becomes "A\r\nB\r\nC". The byte scan works on
// UTF-8 because CR and LF bytes never occur inside multi-byte sequences; the reserve covers the
// case where every LF gains a CR.
QByteArray withCrLf(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray result;
    result.reserve(utf8.size() + utf8.count('\n'));
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c == '\n' && (i == 0 || utf8.at(i - 1) != '\r'))
            result.append('\r');
        result.append(c);
    }
    return result;
}

} // namespace qav::dav
