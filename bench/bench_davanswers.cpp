// What large and hostile answers cost the DAV client, against the scripted server of the
// tests (tests/support/hostileserver.py): the time of the call, the longest time the event
// loop went without turning (what a window would freeze for), and the memory the call took
// (the process's peak resident size over its size before the call). One case a run, so
// each peak is its own.
//
// Run: QAV_SOURCE_DIR=<source> bench_davanswers many|fetch|huge|endless|deep [size]
//   many N     sync-collection naming N members (default 100 000)
//   fetch N    the collector's whole fetch of a book of N cards (default 100 000): the sync,
//              N / 100 multigets, then the plan of the rows (its time printed apart)
//   huge MB    a listing of MB megabytes of cards (default 100)
//   discover MB  the control centre's search ("Verbinden") on an address that answers with
//              MB megabytes (default 100)
//   endless    a body that never ends (stopped at the bound of an answer's size)
//   deep N     one property nested N levels (default 50 000)
//
// Figures on a 2-core machine ("stall": the longest time the event loop did not turn). A: before
// the streaming reader; B: answer read as it arrives, its responses gone through in one go;
// C: read in 64 KB pieces, responses in slices of 15 ms (at a load of 10: other builds ran).
//   many 100 000   A 232 s, window gone > 10 s   B 1.8 s, 570 ms   C 9.6 s, 167 ms (86 ms at load 4)
//   many 25 000    A 10.8 s, 10.6 s              B 0.51 s, 215 ms  C 2.5 s, 122 ms
//   many 10 000    A 2.4 s, 2.3 s                B 0.28 s, 76 ms   C 1.2 s, 109 ms
//   huge 100       A 8.3 s, 6.4 s, +555 MB       B 2.7 s, 35 ms, +291 MB   C 14.6 s, 89 ms, +325 MB
//   discover 100   A the centre: 848 MB, 1.5 s   C 25 s, 287 ms, +362 MB
//   fetch 100 000  C 64 s, 154 ms, +150 MB; then the plan of the rows 3.9 s in one go
//   endless        A 620 MB and growing          B 2.1 s, peak 179 MB   C 12 s, 287 ms, peak 181 MB
// At a load of 10 a turn is often held by the scheduler alone; the client's own work per turn
// stays at 15 ms. Still in one go: the plan of the fetched cards (contacts::makePlan), and
// freeing an answer that failed (endless) or a discovery's listing.

#include "dav/davaccount.h"
#include "dav/davclient.h"
#include "dav/secretstore.h"
#include "realserver.h"
#include "server/contactfetch.h"
#include "server/contactsync.h"
#include "server/serversession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace qav::dav;
using qav::test::RealServer;

namespace {

qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    // The account is written to settings of the benchmark's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("many");
    const int size = argc > 2 ? QByteArray(argv[2]).toInt() : 0;
    RealServer server(RealServer::Kind::Hostile);
    if (const QString why = server.start(); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    QString path;
    if (mode == QLatin1String("many") || mode == QLatin1String("fetch"))
        path = QStringLiteral("/many/%1/").arg(size > 0 ? size : 100000);
    else if (mode == QLatin1String("huge") || mode == QLatin1String("discover"))
        path = QStringLiteral("/huge/%1/").arg(size > 0 ? size : 100);
    else if (mode == QLatin1String("deep"))
        path = QStringLiteral("/deep/%1/").arg(size > 0 ? size : 50000);
    else
        path = QStringLiteral("/endless/");
    const QUrl url = server.url().resolved(QUrl(path));

    DavClient client;
    client.setAccount(url, server.user(), server.password());
    qav::dav::MemoryStore store;
    std::unique_ptr<qav::ServerSession> session;
    std::unique_ptr<qav::ContactFetch> fetch;
    if (mode == QLatin1String("fetch")) {
        if (!qav::dav::SaveAccount({server.url(), server.user(), url, QUrl()})) {
            std::fprintf(stderr, "account not saved\n");
            return 1;
        }
        store.write(qav::dav::SecretAccountName(qav::dav::LoadAccount()), server.password(),
                    [](qav::dav::SecretResult) {});
        session = std::make_unique<qav::ServerSession>(nullptr, &store);
        bool ready = false;
        session->prepare([&](bool r) { ready = r; });
        QCoreApplication::processEvents();
        if (!ready) {
            std::fprintf(stderr, "no session\n");
            return 1;
        }
        fetch = std::make_unique<qav::ContactFetch>(*session);
    }
    qint64 planMs = -1;
    // The longest time between two turns of the event loop while the call runs.
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    tick.start();
    QString outcome;
    qsizetype members = 0;
    bool done = false;
    const auto report = [&](const Error &e, qsizetype n) {
        outcome = e ? ErrorText(e) : QStringLiteral("ok");
        members = n;
        done = true;
        app.quit();
    };
    if (fetch) {
        fetch->start(
            url, {}, [](int) {},
            [&](const Error &e, const qav::contacts::ServerReport &r) {
                // The plan of the rows runs on the window's thread as well: timed apart.
                longestStall = std::max(longestStall, sinceTick.elapsed());
                tick.stop();
                QElapsedTimer planned;
                planned.start();
                const qav::contacts::Plan plan = qav::contacts::makePlan(r, {}, {});
                planMs = planned.elapsed();
                report(e, plan.added.size());
            });
    } else if (mode == QLatin1String("discover")) {
        client.discover([&](const Error &e, const Discovery &d) { report(e, d.addressBooks.size()); });
    } else if (mode == QLatin1String("many") || mode == QLatin1String("endless"))
        client.syncCollection(url, CollectionKind::AddressBook, QString(), false,
                              [&](const Error &e, const SyncResult &r) { report(e, r.changed.size()); });
    else
        client.listMembers(url, [&](const Error &e, const QList<Resource> &r) { report(e, r.size()); });
    if (!done)
        app.exec();
    const qint64 ms = clock.elapsed();
    const qint64 peak = statusKb("VmHWM:");
    std::printf("%-8s %-22s %7lld ms  longest stall %5lld ms  members %7lld  memory +%lld MB (peak %lld MB)  %s\n",
                qPrintable(mode), qPrintable(path), static_cast<long long>(ms), static_cast<long long>(longestStall),
                static_cast<long long>(members), static_cast<long long>((peak - before) / 1024),
                static_cast<long long>(peak / 1024), qPrintable(outcome));
    if (planMs >= 0)
        std::printf("         plan of the rows in one go: %lld ms\n", static_cast<long long>(planMs));
    return 0;
}
