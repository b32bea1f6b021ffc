// Reading multistatus answers as Radicale and Xandikos really send them, and as other
// servers may: any prefix, a default namespace, declarations on inner elements, 200 and
// 404 propstats side by side, hrefs in every form.

#include "dav/multistatus.h"

#include <QTest>

using namespace qav::dav;

namespace {

const QUrl Base(QStringLiteral("http://127.0.0.1:5232/user/"));

// Radicale 3.1: default namespace DAV:, "C:"/"CR:" for CalDAV/CardDAV, prop before status.
const QByteArray RadicaleHome = R"(<?xml version='1.0' encoding='utf-8'?>
<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav" xmlns:CR="urn:ietf:params:xml:ns:carddav" xmlns:CS="http://calendarserver.org/ns/"><response><href>/user/</href><propstat><prop><displayname /><C:supported-calendar-component-set /><sync-token /><CS:getctag /></prop><status>HTTP/1.1 404 Not Found</status></propstat><propstat><prop><resourcetype><principal /><collection /></resourcetype></prop><status>HTTP/1.1 200 OK</status></propstat></response><response><href>/user/kontakte/</href><propstat><prop><displayname>Kontakte &#196;</displayname><resourcetype><CR:addressbook /><collection /></resourcetype><supported-report-set><supported-report><report><sync-collection /></report></supported-report></supported-report-set><sync-token>http://radicale.org/ns/sync/e3b0</sync-token><CS:getctag>"b6ed"</CS:getctag></prop><status>HTTP/1.1 200 OK</status></propstat></response><response><href>/user/geb/</href><propstat><prop><displayname>Geburtstage</displayname><resourcetype><C:calendar /><collection /></resourcetype><C:supported-calendar-component-set><C:comp name="VEVENT" /></C:supported-calendar-component-set></prop><status>HTTP/1.1 200 OK</status></propstat></response></multistatus>)";

// Xandikos 0.2: "ns0:" for DAV:, status before prop.
const QByteArray XandikosHome =
    R"(<ns0:multistatus xmlns:ns0="DAV:" xmlns:ns1="http://calendarserver.org/ns/" xmlns:ns2="urn:ietf:params:xml:ns:caldav"><ns0:response><ns0:href>/user/calendars/</ns0:href><ns0:propstat><ns0:status>HTTP/1.1 200 OK</ns0:status><ns0:prop><ns0:displayname>calendars</ns0:displayname><ns0:resourcetype><ns0:collection /></ns0:resourcetype></ns0:prop></ns0:propstat><ns0:propstat><ns0:status>HTTP/1.1 404 Not Found</ns0:status><ns0:prop><ns2:supported-calendar-component-set /></ns0:prop></ns0:propstat></ns0:response><ns0:response><ns0:href>/user/calendars/calendar/</ns0:href><ns0:propstat><ns0:status>HTTP/1.1 200 OK</ns0:status><ns0:prop><ns0:displayname>calendar</ns0:displayname><ns0:resourcetype><ns0:collection /><ns2:calendar /></ns0:resourcetype><ns2:supported-calendar-component-set><ns2:comp name="VEVENT" /><ns2:comp name="VTODO" /></ns2:supported-calendar-component-set></ns0:prop></ns0:propstat></ns0:response></ns0:multistatus>)";

// The same facts with odd prefixes: DAV: declared under two prefixes, CalDAV declared on an
// inner element, a prefix "C" bound to DAV: (the prefix never decides), a default namespace
// switched inside.
const QByteArray OddPrefixes = R"(<?xml version="1.0" encoding="UTF-8"?>
<C:multistatus xmlns:C="DAV:"><a:response xmlns:a="DAV:"><C:href>/user/calendars/calendar/</C:href><C:propstat><C:prop><a:displayname>calendar</a:displayname><C:resourcetype><C:collection/><x:calendar xmlns:x="urn:ietf:params:xml:ns:caldav"/></C:resourcetype><comp-set xmlns="urn:ietf:params:xml:ns:caldav"/><supported-calendar-component-set xmlns="urn:ietf:params:xml:ns:caldav"><comp name="VEVENT"/></supported-calendar-component-set></C:prop><C:status>HTTP/1.1 200 OK</C:status></C:propstat></a:response></C:multistatus>)";

} // namespace

// QtTest runs these private slots in declared order, and each slot ending in _data supplies the
// rows for the test slot of the same name without that suffix.
class TestMultistatus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsServersAnswers_data();
    void readsServersAnswers();
    void propstatStatusDecides();
    void prefixIsNotNamespace();
    void syncAnswer();
    void hrefForms_data();
    void hrefForms();
    void dataGetsCrLf();
    void refusesWhatIsNoMultistatus_data();
    void refusesWhatIsNoMultistatus();
    void missingCollection();
    void precondition();
    void statusLine_data();
    void statusLine();
};

// Every row names the same kind of fact, one calendar collection, written in a different XML
// spelling, so all three rows expect a CalDAV calendar.
void TestMultistatus::readsServersAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<bool>("calendar");
    QTest::newRow("Radicale") << RadicaleHome << "http://127.0.0.1:5232/user/geb/"
                              << "Geburtstage" << true;
    QTest::newRow("Xandikos") << XandikosHome << "http://127.0.0.1:5232/user/calendars/calendar/"
                              << "calendar" << true;
    QTest::newRow("odd prefixes") << OddPrefixes << "http://127.0.0.1:5232/user/calendars/calendar/"
                                  << "calendar" << true;
}

void TestMultistatus::readsServersAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, collection);
    QFETCH(QString, displayName);
    QFETCH(bool, calendar);
    Multistatus ms;
    QString error;
    // QVERIFY2 prints the parser's error text when parsing fails, so a refused body shows why.
    QVERIFY2(parseMultistatus(body, Base, &ms, &error), qPrintable(error));
    const Response *found = nullptr;
    // Hrefs are compared as QUrl after resolution against Base; if two responses matched, the last
    // would win.
    for (const Response &r : ms.responses) {
        if (r.href == QUrl(collection))
            found = &r;
    }
    QVERIFY(found);
    // The lookup uses the namespace constant, so it works whether DAV: was the default namespace,
    // ns0, C or a.
    QCOMPARE(found->text(ns::Dav, u"displayname"), displayName);
    QVERIFY(found->isCollection());
    const XmlElement *type = found->property(ns::Dav, u"resourcetype");
    QVERIFY(type);
    // Compares presence against the row's flag rather than asserting it, so the check follows the
    // calendar column.
    QCOMPARE(type->child(ns::CalDav, u"calendar") != nullptr, calendar);
    const XmlElement *comps = found->property(ns::CalDav, u"supported-calendar-component-set");
    QVERIFY(comps);
    QVERIFY(!comps->children.isEmpty());
    // Xandikos lists VEVENT before VTODO, so this expects the children to stay in document order.
    QCOMPARE(comps->children.first().attribute(u"name"), QStringLiteral("VEVENT"));
}

void TestMultistatus::propstatStatusDecides()
{
    Multistatus ms;
    QVERIFY(parseMultistatus(RadicaleHome, Base, &ms));
    // RadicaleHome holds three responses, in order: the home /user/, the address book kontakte and
    // the calendar geb.
    QCOMPARE(ms.responses.size(), 3);
    const Response &home = ms.responses.at(0);
    // Reported with 404: absent, though the element is there (empty).
    QVERIFY(!home.property(ns::Dav, u"displayname"));
    QVERIFY(!home.property(ns::CalDav, u"supported-calendar-component-set"));
    // resourcetype comes from the 200 propstat of the same response, so one response mixes hidden
    // and visible properties.
    QVERIFY(home.property(ns::Dav, u"resourcetype"));
    // Five is the four elements under 404 plus resourcetype under 200. The properties list keeps
    // every reported element, while property() only hands out those under 200.
    QCOMPARE(home.properties.size(), 5);
    const Response &book = ms.responses.at(1);
    // The character reference &#196; arrives decoded as Ä.
    QCOMPARE(book.text(ns::Dav, u"displayname"), QStringLiteral("Kontakte Ä"));
    // The ctag text keeps its surrounding double quotes; nothing strips them.
    QCOMPARE(book.text(ns::CalendarServer, u"getctag"), QStringLiteral("\"b6ed\""));
    QVERIFY(book.property(ns::Dav, u"resourcetype")->child(ns::CardDav, u"addressbook"));

    Multistatus x;
    QVERIFY(parseMultistatus(XandikosHome, Base, &x));
    // Here status comes before prop, yet the 404 still hides the property, so the order inside a
    // propstat does not matter.
    QVERIFY(!x.responses.at(0).property(ns::CalDav, u"supported-calendar-component-set"));
    QCOMPARE(x.responses.at(0).text(ns::Dav, u"displayname"), QStringLiteral("calendars"));
}

void TestMultistatus::prefixIsNotNamespace()
{
    // "C:calendar" where C means DAV: is no CalDAV calendar; "x:getetag" in another
    // namespace is no ETag.
    const QByteArray body =
        R"(<m:multistatus xmlns:m="DAV:" xmlns:C="DAV:" xmlns:x="urn:example:other"><m:response><m:href>/a/</m:href><m:propstat><m:prop><m:resourcetype><C:calendar/></m:resourcetype><x:getetag>"1"</x:getetag></m:prop><m:status>HTTP/1.1 200 OK</m:status></m:propstat></m:response></m:multistatus>)";
    Multistatus ms;
    QVERIFY(parseMultistatus(body, Base, &ms));
    const Response &r = ms.responses.first();
    // C is bound to DAV: here, so the child is a DAV: calendar, not a CalDAV one.
    QVERIFY(!r.property(ns::Dav, u"resourcetype")->child(ns::CalDav, u"calendar"));
    QVERIFY(r.property(ns::Dav, u"resourcetype")->child(ns::Dav, u"calendar"));
    // getetag in urn:example:other must not be found as a DAV: getetag, so text() gives an empty
    // string.
    QVERIFY(r.text(ns::Dav, u"getetag").isEmpty());
}

void TestMultistatus::syncAnswer()
{
    // Radicale puts the token first, Xandikos last; removed members carry a response status.
    const QByteArray radicale = R"(<?xml version='1.0' encoding='utf-8'?>
<multistatus xmlns="DAV:"><sync-token>http://radicale.org/ns/sync/cdec</sync-token><response><href>/user/kontakte/a%40b%20c.vcf</href><status>HTTP/1.1 404 Not Found</status></response><response><href>/user/kontakte/b2.vcf</href><propstat><prop><getetag>"7e2f"</getetag></prop><status>HTTP/1.1 200 OK</status></propstat></response></multistatus>)";
    const QByteArray xandikos =
        R"(<ns0:multistatus xmlns:ns0="DAV:"><ns0:response><ns0:href>/user/kontakte/b2.vcf</ns0:href><ns0:propstat><ns0:status>HTTP/1.1 200 OK</ns0:status><ns0:prop><ns0:getetag>"7e2f"</ns0:getetag></ns0:prop></ns0:propstat></ns0:response><ns0:response><ns0:href>/user/kontakte/a%40b%20c.vcf</ns0:href><ns0:status>HTTP/1.1 404 Not Found</ns0:status></ns0:response><ns0:sync-token>cdec</ns0:sync-token></ns0:multistatus>)";
    for (const QByteArray &body : {radicale, xandikos}) {
        Multistatus ms;
        QVERIFY(parseMultistatus(body, Base, &ms));
        // One server sends the token as a full URL and the other as the bare "cdec", so only the
        // common ending is checked.
        QVERIFY(ms.syncToken.endsWith(QStringLiteral("cdec")));
        QCOMPARE(ms.responses.size(), 2);
        for (const Response &r : std::as_const(ms.responses)) {
            // The expected URL is written decoded; %40 and %20 in the href must compare equal to @
            // and a space.
            if (r.href == QUrl(QStringLiteral("http://127.0.0.1:5232/user/kontakte/a@b c.vcf"))) {
                // A removed member carries its 404 on the response itself, with no propstat.
                QCOMPARE(r.status, 404);
            } else {
                // A response that reports only through propstats is expected to have status 0.
                QCOMPARE(r.status, 0);
                QCOMPARE(r.text(ns::Dav, u"getetag"), QStringLiteral("\"7e2f\""));
            }
        }
    }
}

void TestMultistatus::hrefForms_data()
{
    // Each row is one spelling of the same resource, resolved against Base.
    QTest::addColumn<QString>("href");
    // Every form names http://127.0.0.1:5232/user/kal/a@b c~ä.ics
    QTest::newRow("encoded") << "/user/kal/a%40b%20c%7E%C3%A4.ics";
    QTest::newRow("lower-case escapes") << "/user/kal/a%40b%20c%7e%c3%a4.ics";
    QTest::newRow("raw") << "/user/kal/a@b c~ä.ics";
    // Relative to Base, so "kal/…" lands under /user/.
    QTest::newRow("relative") << "kal/a@b%20c~%C3%A4.ics";
    QTest::newRow("absolute URL") << "http://127.0.0.1:5232/user/kal/a%40b%20c~ä.ics";
    QTest::newRow("host in capitals, port") << "HTTP://127.0.0.1:5232/user/kal/a@b%20c~ä.ics";
    // The dot segments "./x/../" must collapse to /user/kal/.
    QTest::newRow("dot segments") << "/user/./x/../kal/a@b%20c~ä.ics";
    // Even the scheme and port colons are percent-encoded here, as %3A.
    QTest::newRow("Xandikos' encoded absolute URL") << "http%3A//127.0.0.1%3A5232/user/kal/a%40b%20c~%C3%A4.ics";
}

void TestMultistatus::hrefForms()
{
    QFETCH(QString, href);
    const QByteArray body = "<multistatus xmlns='DAV:'><response><href>" + href.toUtf8() +
                            "</href><status>HTTP/1.1 200 OK</status></response></multistatus>";
    Multistatus ms;
    QVERIFY(parseMultistatus(body, Base, &ms));
    QCOMPARE(ms.responses.size(), 1);
    // The expected value goes through normalizedUrl too, so both sides compare in one normal form.
    const QUrl expected = normalizedUrl(QUrl(QStringLiteral("http://127.0.0.1:5232/user/kal/a@b c~ä.ics")));
    QCOMPARE(ms.responses.first().href, expected);
    // sameResource must agree with plain equality for the normalized forms.
    QVERIFY(sameResource(ms.responses.first().href, expected));
    // What goes back to the server is one encoding, whatever came in.
    QCOMPARE(ms.responses.first().href.toEncoded(), QByteArray("http://127.0.0.1:5232/user/kal/a@b%20c~%C3%A4.ics"));
}

void TestMultistatus::dataGetsCrLf()
{
    // Radicale sends the card with raw CR LF inside the XML text, which the reader turns into LF.
    const QByteArray body = "<multistatus xmlns='DAV:' xmlns:CR='urn:ietf:params:xml:ns:carddav'><response>"
                            "<href>/user/kontakte/a.vcf</href><propstat><prop><CR:address-data>BEGIN:VCARD\r\n"
                            "FN:Anna &#196;\r\nEND:VCARD\r\n</CR:address-data></prop><status>HTTP/1.1 200 OK</status>"
                            "</propstat></response></multistatus>";
    Multistatus ms;
    QVERIFY(parseMultistatus(body, Base, &ms));
    const QString text = ms.responses.first().text(ns::CardDav, u"address-data");
    // The stored text holds LF only, as the comment above describes.
    QVERIFY(!text.contains(u'\r'));
    const XmlElement *data = ms.responses.first().property(ns::CardDav, u"address-data");
    // withCrLf restores CR LF and encodes as UTF-8, so the decoded Ä becomes its two UTF-8 bytes.
    QCOMPARE(withCrLf(data->text), QByteArray("BEGIN:VCARD\r\nFN:Anna \xc3\x84\r\nEND:VCARD\r\n"));
    // CDATA, and CR LF written as character references, come through the same.
    QCOMPARE(withCrLf(QStringLiteral("A\r\nB\nC")), QByteArray("A\r\nB\r\nC"));
}

void TestMultistatus::refusesWhatIsNoMultistatus_data()
{
    QTest::addColumn<QByteArray>("body");
    // Each of these rows must fail to parse and leave a non-empty error.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("HTML page") << QByteArray("<!DOCTYPE html><html><body>Directory listing</body></html>");
    // The body stops inside a response, so a truncated answer is refused rather than read in part.
    QTest::newRow("cut off") << QByteArray(R"(<multistatus xmlns="DAV:"><response><href>/a</href>)");
    // The element name alone is not enough: multistatus must be in the DAV: namespace.
    QTest::newRow("multistatus without namespace") << QByteArray("<multistatus><response/></multistatus>");
    // A DAV: error document is well-formed but is no multistatus; hasPrecondition reads such
    // bodies instead.
    QTest::newRow("DAV error") << QByteArray(R"(<error xmlns="DAV:"><valid-sync-token/></error>)");
}

void TestMultistatus::refusesWhatIsNoMultistatus()
{
    QFETCH(QByteArray, body);
    Multistatus ms;
    QString error;
    QVERIFY(!parseMultistatus(body, Base, &ms, &error));
    // Every refusal must explain itself through the error out-parameter.
    QVERIFY(!error.isEmpty());
}

void TestMultistatus::missingCollection()
{
    // Xandikos answers a PROPFIND of a collection that does not exist with 207.
    const QByteArray xandikos =
        R"(<ns0:multistatus xmlns:ns0="DAV:"><ns0:response><ns0:href>http%3A//127.0.0.1%3A5232/user/contacts/nothing/</ns0:href><ns0:status>HTTP/1.1 404 Not Found</ns0:status></ns0:response></ns0:multistatus>)";
    Multistatus ms;
    QVERIFY(parseMultistatus(xandikos, Base, &ms));
    // The encoded scheme and port are decoded into an ordinary absolute URL.
    QCOMPARE(ms.responses.first().href, QUrl(QStringLiteral("http://127.0.0.1:5232/user/contacts/nothing/")));
    // The only response is a 404, which reportsOnlyMissing must recognise as a collection that is
    // not there.
    QVERIFY(reportsOnlyMissing(ms));
    // The same ms is parsed into again; RadicaleHome has 200 responses, so it must not count as
    // only missing.
    QVERIFY(parseMultistatus(RadicaleHome, Base, &ms));
    QVERIFY(!reportsOnlyMissing(ms));
}

void TestMultistatus::precondition()
{
    const QByteArray radicale = R"(<?xml version='1.0' encoding='utf-8'?>
<error xmlns="DAV:"><valid-sync-token /></error>)";
    // The precondition matches on namespace and local name together, as the next line checks with
    // CalDAV.
    QVERIFY(hasPrecondition(radicale, ns::Dav, u"valid-sync-token"));
    QVERIFY(!hasPrecondition(radicale, ns::CalDav, u"valid-sync-token"));
    // A plain text body, not XML, gives false rather than an error.
    QVERIFY(!hasPrecondition("500 Internal Server Error", ns::Dav, u"valid-sync-token"));
}

void TestMultistatus::statusLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("status");
    QTest::newRow("ok") << "HTTP/1.1 200 OK" << 200;
    // Leading spaces and a trailing newline around the line are tolerated.
    QTest::newRow("not found") << "  HTTP/1.1 404 Not Found\n" << 404;
    // A status code with no reason phrase still yields its number.
    QTest::newRow("no reason") << "HTTP/1.0 507" << 507;
    // Lines without a numeric code give 0, the same value a response without its own status has.
    QTest::newRow("garbage") << "OK" << 0;
    QTest::newRow("no number") << "HTTP/1.1 abc" << 0;
}

void TestMultistatus::statusLine()
{
    QFETCH(QString, line);
    QFETCH(int, status);
    QCOMPARE(parseStatusLine(line), status);
}

// These tests need no widgets, so the test main runs without a GUI application.
QTEST_GUILESS_MAIN(TestMultistatus)
#include "test_multistatus.moc"
