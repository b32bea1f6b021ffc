// The DAV client against a real Radicale on the loopback: reading a book of many cards
// (sync with data, multiget, a sync with nothing changed, the member list) and writing
// events one PUT each. Prints time and number of requests of each step, so what the client
// costs can be told from what the server costs.
// Goal: a book of 5 000 cards in under 10 s, telling that nothing changed in under 1 s.
//
//   bench_davclient [cards, default 5000] [events, default 500]
//
// The cards go straight into Radicale's storage folder (one file each, as Radicale keeps
// them), since Radicale's own PUT grows slower with every item already in the collection.

#include "dav/davclient.h"
#include "realserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <cstdio>

using namespace qav::dav;
using qav::test::RealServer;

namespace {

void report(const char *step, qint64 ms, int requests, qsizetype items)
{
    std::printf("%-28s %7lld ms %6d requests %6lld items\n", step, static_cast<long long>(ms), requests,
                static_cast<long long>(items));
}

QByteArray card(int i)
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:karte-%1\r\nFN:Person %1\r\nN:%1;Person;;;\r\n"
                          "BDAY:19%2-%3-%4\r\nEND:VCARD\r\n")
        .arg(i)
        .arg(50 + i % 50)
        .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
        .toUtf8();
}

QByteArray event(int i)
{
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Qavimor//2.0//DE\r\nBEGIN:VEVENT\r\n"
                          "UID:erinnerung-%1\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:2027%2%3\r\n"
                          "SUMMARY:Geburtstag Person %1\r\nRRULE:FREQ=YEARLY\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
        .arg(i)
        .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
        .toUtf8();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int cards = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int events = argc > 2 ? std::atoi(argv[2]) : 500;

    RealServer server(RealServer::Kind::Radicale);
    if (const QString why = server.start(); !why.isEmpty()) {
        std::fprintf(stderr, "Radicale did not start: %s\n", qPrintable(why));
        return 1;
    }
    const QUrl book = server.addressBookUrl();
    const QString folder = server.storageFolder() + QStringLiteral("/collection-root") + book.path(QUrl::FullyDecoded);
    for (int i = 0; i < cards; ++i) {
        QFile file(QDir(folder).filePath(QStringLiteral("karte-%1.vcf").arg(i)));
        if (!file.open(QIODevice::WriteOnly) || file.write(card(i)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }

    DavClient client;
    client.setAccount(server.url(), server.user(), server.password());
    // Radicale reads cards it did not take in itself slowly, once (it parses each and
    // keeps a cache); that first round is shown apart.
    client.setTimeout(600000);
    QEventLoop loop;
    QElapsedTimer clock;
    Error failure;
    const auto step = [&](const char *name, auto start, auto count) {
        const int before = client.requestCount();
        clock.restart();
        start();
        loop.exec();
        report(name, clock.elapsed(), client.requestCount() - before, count());
        if (failure) {
            std::fprintf(stderr, "%s: %s (%s)\n", name, qPrintable(ErrorText(failure)), qPrintable(failure.detail));
            server.stop(); // exit() skips destructors: the server must not outlive the benchmark
            std::exit(1);
        }
    };

    SyncResult cold;
    step(
        "first read, server cache cold",
        [&] {
            client.syncCollection(book, CollectionKind::AddressBook, QString(), false,
                                  [&](const Error &e, const SyncResult &r) {
                                      failure = e;
                                      cold = r;
                                      loop.quit();
                                  });
        },
        [&] { return cold.changed.size(); });

    SyncResult first;
    step(
        "sync with data, first",
        [&] {
            client.syncCollection(book, CollectionKind::AddressBook, QString(), true,
                                  [&](const Error &e, const SyncResult &r) {
                                      failure = e;
                                      first = r;
                                      loop.quit();
                                  });
        },
        [&] { return first.changed.size(); });

    QList<QUrl> urls;
    for (const Resource &r : std::as_const(first.changed))
        urls.append(r.url);
    QList<Resource> fetched;
    step(
        "multiget of every card",
        [&] {
            client.multiget(book, CollectionKind::AddressBook, urls, [&](const Error &e, const QList<Resource> &r) {
                failure = e;
                fetched = r;
                loop.quit();
            });
        },
        [&] { return fetched.size(); });

    SyncResult again;
    step(
        "sync, nothing changed",
        [&] {
            client.syncCollection(book, CollectionKind::AddressBook, first.token, true,
                                  [&](const Error &e, const SyncResult &r) {
                                      failure = e;
                                      again = r;
                                      loop.quit();
                                  });
        },
        [&] { return again.changed.size(); });

    CollectionState marks;
    step(
        "change marks (sync token)",
        [&] {
            client.collectionState(book, [&](const Error &e, const CollectionState &m) {
                failure = e;
                marks = m;
                loop.quit();
            });
        },
        [&] { return qsizetype(marks.syncToken == again.token ? 0 : 1); });

    QList<Resource> members;
    step(
        "member list (PROPFIND)",
        [&] {
            client.listMembers(book, [&](const Error &e, const QList<Resource> &r) {
                failure = e;
                members = r;
                loop.quit();
            });
        },
        [&] { return members.size(); });

    int open = events;
    step(
        "PUT of new events",
        [&] {
            for (int i = 0; i < events; ++i) {
                client.put(server.calendarUrl().resolved(QUrl(QStringLiteral("erinnerung-%1.ics").arg(i))), event(i),
                           "text/calendar; charset=utf-8", QString(), [&](const Error &e, const QString &) {
                               if (e)
                                   failure = e;
                               if (--open == 0)
                                   loop.quit();
                           });
            }
            if (events == 0)
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        },
        [&] { return qsizetype(events); });
    std::printf("server log: %d requests in all\n", int(server.requests().size()));
    return 0;
}
