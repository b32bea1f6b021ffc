#include "dav/multistatus.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace qav::dav {

namespace {

// Reads the element the reader stands on (a StartElement) up to its end.
XmlElement readElement(QXmlStreamReader &reader)
{
    XmlElement element;
    element.ns = reader.namespaceUri().toString();
    element.name = reader.name().toString();
    for (const QXmlStreamAttribute &attribute : reader.attributes()) {
        if (attribute.namespaceUri().isEmpty())
            element.attributes.append({attribute.name().toString(), attribute.value().toString()});
    }
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: element.children.append(readElement(reader)); break;
        case QXmlStreamReader::Characters: element.text += reader.text(); break;
        case QXmlStreamReader::EndElement: return element;
        default: break;
        }
    }
    return element;
}

// The whole document as one tree; false when it is not well-formed XML.
bool readDocument(const QByteArray &body, XmlElement *root, QString *error)
{
    QXmlStreamReader reader(body);
    if (!reader.readNextStartElement()) {
        if (error)
            *error = reader.hasError() ? reader.errorString() : QStringLiteral("no XML element");
        return false;
    }
    *root = readElement(reader);
    // Read to the end, so an error after the root (or a cut answer) is noticed.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError()) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString());
        return false;
    }
    return true;
}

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

int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("http"))
        return 80;
    if (scheme == QLatin1String("https"))
        return 443;
    return -1;
}

} // namespace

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

bool parseMultistatus(const QByteArray &body, const QUrl &base, Multistatus *out, QString *error)
{
    XmlElement root;
    if (!readDocument(body, &root, error))
        return false;
    if (!root.is(ns::Dav, u"multistatus")) {
        if (error)
            *error = QStringLiteral("root element {%1}%2 is not DAV:multistatus").arg(root.ns, root.name);
        return false;
    }
    Multistatus result;
    for (const XmlElement &child : root.children) {
        if (child.is(ns::Dav, u"response")) {
            Response response = readResponse(child, base);
            if (!response.hrefs.isEmpty())
                result.responses.append(std::move(response));
        } else if (child.is(ns::Dav, u"sync-token")) {
            result.syncToken = child.text.trimmed();
        }
    }
    *out = std::move(result);
    return true;
}

bool reportsOnlyMissing(const Multistatus &answer)
{
    return !answer.responses.isEmpty() &&
           std::all_of(answer.responses.begin(), answer.responses.end(),
                       [](const Response &r) { return r.status == 404 || r.status == 410; });
}

bool hasPrecondition(const QByteArray &body, QStringView nameSpace, QStringView localName)
{
    XmlElement root;
    if (!readDocument(body, &root, nullptr))
        return false;
    return root.is(ns::Dav, u"error") && root.child(nameSpace, localName);
}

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
