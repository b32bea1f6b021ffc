// How long the collector's server commands take against a local Radicale (started here, as
// the tests start it): publishing 5 000 events to a calendar and publishing again with no
// change; fetching a book of 5 000 cards and fetching again with no change. Prints the time
// and the requests of each, as the server's own log counts them.
//
// Run: QAV_SOURCE_DIR=<source> bench_dav [events] [cards] [entries planned without a server]

#include "collection/collectionmodel.h"
#include "collector/quietdisplay.h"
#include "dav/davaccount.h"
#include "dav/davclient.h"
#include "fixedclock.h"
#include "realserver.h"
#include "server/calendarpublish.h"
#include "server/contactfetch.h"
#include "server/contactsync.h"
#include "server/serversession.h"
#include "widgets/scripteddialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace qav;
using qav::bench::QuietDisplay;
using qav::test::RealServer;

namespace {

// One timed run: wall-clock milliseconds and the number of requests the server logged during it.
// The zero defaults are what publishOnce returns when the publish refuses to start.
struct Measured {
    qint64 ms = 0;
    int requests = 0;
};

// Pads the label to 44 columns so the figures of every run line up. It flushes at once so each
// line shows up while the next, possibly long, run is still going.
void print(const char *what, const Measured &m, const QString &detail = QString())
{
    std::printf("%-44s %8lld ms %7d requests  %s\n", what, static_cast<long long>(m.ms), m.requests,
                qPrintable(detail));
    std::fflush(stdout);
}

// Dates are dd.MM.yyyy with the day cycling 1..28, so every day exists in every month, and the
// month cycling 1..12. Every third row has "----" in place of a year, and every fifth row has a
// remark. For example, i = 3 gives 04.04.----, and i = 4 gives 05.05.1934.
QList<CollectorRow> manyRows(int count)
{
    QList<CollectorRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        CollectorRow r;
        r.name = QStringLiteral("Person %1").arg(i);
        r.date = QStringLiteral("%1.%2.%3")
                     .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                     .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                     .arg(i % 3 == 0 ? QStringLiteral("----") : QString::number(1930 + i % 80));
        r.remark = i % 5 == 0 ? QStringLiteral("Bemerkung %1").arg(i) : QString();
        rows << r;
    }
    return rows;
}

// Builds a fresh client, display and CalendarPublish, then blocks in a local event loop until
// finished is emitted. Requests are counted as the growth of the server's log, so earlier runs do
// not count. If start returns false, the result is all zeros and summary is left as it was.
Measured publishOnce(RealServer &server, CollectionModel &model, const Clock &clock, PublishSummary &summary)
{
    QuietDisplay display;
    dav::DavClient client;
    client.setAccount(server.url(), server.user(), server.password());
    CalendarPublish publish(model, display, clock);
    QEventLoop loop;
    QObject::connect(&publish, &CalendarPublish::finished, &loop, &QEventLoop::quit);
    const int before = int(server.requests().size());
    QElapsedTimer t;
    t.start();
    if (!publish.start(client, server.calendarUrl()))
        return {};
    loop.exec();
    // The time is taken before the summary is copied, so the copy is not measured.
    Measured m{t.elapsed(), int(server.requests().size()) - before};
    summary = publish.summary();
    return m;
}

// Fetches the book once, starting from last (empty means a first fetch), and waits in a local loop
// for the completion callback. It then plans from the report against last. The plan's state goes
// to next, so a second call can pass it back as last. cards receives the size of report.changed.
Measured fetchOnce(RealServer &server, ServerSession &session, const contacts::SyncState &last,
                   contacts::SyncState &next, int &cards, bool &usedSync)
{
    ContactFetch fetch(session);
    QEventLoop loop;
    const int before = int(server.requests().size());
    QElapsedTimer t;
    t.start();
    dav::Error error;
    contacts::ServerReport report;
    fetch.start(
        server.addressBookUrl(), last, [](int) {},
        [&](const dav::Error &e, const contacts::ServerReport &r) {
            error = e;
            report = r;
            loop.quit();
        });
    loop.exec();
    // The plan is part of what the user waits for.
    const contacts::Plan plan = contacts::makePlan(report, last, {});
    // The time is read after makePlan, so planning counts toward the fetch.
    Measured m{t.elapsed(), int(server.requests().size()) - before};
    // A failed fetch is only reported. Its time and request count are still returned and printed.
    if (error)
        std::fprintf(stderr, "fetch failed: %s\n", qPrintable(dav::ErrorText(error)));
    next = plan.state;
    cards = int(report.changed.size());
    usedSync = fetch.usedSync();
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    // Runs without a display unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and the account in a folder of the benchmark's own.
    QTemporaryDir home;
    // Points configuration at the temporary folder, which is removed when main returns.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    QApplication app(argc, argv);
    // The card and planned counts default to the event count, 5000 unless given.
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int cards = argc > 2 ? std::atoi(argv[2]) : count;
    const int planned = argc > 3 ? std::atoi(argv[3]) : count;
    if (qEnvironmentVariableIsEmpty("QAV_SOURCE_DIR")) {
        std::fprintf(stderr, "QAV_SOURCE_DIR must name the source folder (for the test server)\n");
        return 2;
    }
    ScriptedDialogs dialogs; // every box answered at once
    setDialogs(&dialogs);

    RealServer server(RealServer::Kind::Radicale);
    // An empty string means the server started; anything else is the reason it did not.
    const QString why = server.start();
    if (!why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    std::printf("Radicale on %s, %d events, %d cards\n", qPrintable(server.url().toString()), count, cards);
    std::fflush(stdout);

    // ---- Publishing ----
    QTemporaryDir dir;
    CollectionModel model;
    model.appendRows(manyRows(count));
    model.setCurrentPath(dir.filePath(QStringLiteral("Viele.QAV")));
    model.setShownName(QStringLiteral("Viele.QAV"));
    FixedClock clock(QDateTime(QDate(2025, 5, 17), QTime(10, 30), Qt::UTC));
    PublishSummary summary;
    Measured first = publishOnce(server, model, clock, summary);
    print("publish, first (all new)", first,
          QStringLiteral("%1 new, %2 errors, %3 conflicts")
              .arg(summary.created)
              .arg(summary.failures.size())
              .arg(summary.conflicts.size()));
    clock.advanceSecs(3600);
    // The same summary is overwritten. Only unchanged is printed for this run.
    Measured again = publishOnce(server, model, clock, summary);
    print("publish, again without a change", again, QStringLiteral("%1 unchanged").arg(summary.unchanged));

    // What a publish without a change does for `planned` entries, without a server: the
    // events built and hashed, and set against a state that already holds them all.
    {
        const QList<CollectorRow> rows = manyRows(planned);
        const CalendarOptions options{7, clock.now()};
        CalendarState state;
        QList<std::optional<StepResult>> ok;
        // Planned against an empty state, so every entry becomes a step.
        const PublishPlan all = PlanPublish(rows, options, server.calendarUrl(), {});
        for (qsizetype i = 0; i < all.steps.size(); ++i)
            ok.append(StepResult{{}, QStringLiteral("\"%1\"").arg(i)});
        ApplyResults(all, ok, state);
        QElapsedTimer t;
        t.start();
        // Only this second plan is timed. It runs a minute later than the first, against a state
        // that already holds every entry.
        const PublishPlan none =
            PlanPublish(rows, CalendarOptions{7, clock.now().addSecs(60)}, server.calendarUrl(), state);
        const qint64 ms = t.elapsed();
        print("plan without a change (no server)", Measured{ms, 0},
              QStringLiteral("%1 entries, %2 unchanged, %3 to send")
                  .arg(planned)
                  .arg(none.unchanged)
                  .arg(none.steps.size()));
    }

    // ---- Fetching ----
    // The book, as another client left it: written straight into the server's storage
    // (not timed; through PUTs Radicale would take minutes, as publishing shows).
    {
        // The card file names are appended without a separator, so this relies on the book's path
        // ending in '/'.
        const QString book =
            server.storageFolder() + QStringLiteral("/collection-root") + server.addressBookUrl().path();
        for (int i = 0; i < cards; ++i) {
            // Each card gets UID karte-i and a birthday. For example, i = 13 gives
            // BDAY:1943-02-14.
            const QByteArray card = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:karte-%1\r\nFN:Kontakt %1\r\n"
                                                   "N:%1;Kontakt;;;\r\nBDAY:%2-%3-%4\r\nEND:VCARD\r\n")
                                        .arg(i)
                                        .arg(1930 + i % 80)
                                        .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                                        .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                        .toUtf8();
            QFile f(book + QStringLiteral("karte-%1.vcf").arg(i));
            // A short write counts as failure, as does a failed open.
            if (!f.open(QIODevice::WriteOnly) || f.write(card) != card.size()) {
                std::fprintf(stderr, "card not written: %s\n", qPrintable(f.fileName()));
                return 1;
            }
        }
    }
    dav::DavAccount account;
    account.server = server.url();
    account.user = server.user();
    account.addressBook = server.addressBookUrl();
    // The account is saved under the temporary configuration, and its password is written to the
    // session's password store. The write's result callback is ignored.
    if (!dav::SaveAccount(account)) {
        std::fprintf(stderr, "account not saved\n");
        return 1;
    }
    ServerSession::typedPasswords().write(dav::SecretAccountName(account), server.password(), [](dav::SecretResult) {});
    dav::MemoryStore store;
    ServerSession session(nullptr, &store);
    bool ready = false;
    // Only one processEvents pass is given. If the prepare callback has not reported success by
    // then, ready stays false and the benchmark stops.
    session.prepare([&](bool r) { ready = r; });
    QCoreApplication::processEvents();
    if (!ready) {
        std::fprintf(stderr, "no session\n");
        return 1;
    }
    contacts::SyncState state;
    int fetchedCards = 0;
    bool usedSync = false;
    // The first fetch starts from an empty state. The state it returns is the starting point for
    // the second fetch.
    Measured fetched = fetchOnce(server, session, {}, state, fetchedCards, usedSync);
    // The printed card count is the number written to storage, not fetchedCards.
    print("fetch, first (the whole book)", fetched,
          QStringLiteral("%1 cards, %2")
              .arg(cards)
              .arg(usedSync ? QStringLiteral("sync-collection") : QStringLiteral("ETags")));
    contacts::SyncState after;
    Measured refetch = fetchOnce(server, session, state, after, fetchedCards, usedSync);
    print("fetch, again without a change", refetch,
          QStringLiteral("%1 cards, %2")
              .arg(cards)
              .arg(usedSync ? QStringLiteral("sync-collection") : QStringLiteral("ETags")));
    // Unregisters the scripted dialogs before they are destroyed at the end of main.
    setDialogs(nullptr);
    return 0;
}
