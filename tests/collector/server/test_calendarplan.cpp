// The plan and the state of publishing a collection to a calendar server, without a
// network: which events are sent new, changed or deleted, which are left alone, what the
// state beside the collection holds after the server's answers, and the side file itself.

#include "collection/collectionmodel.h"
#include "collectorrows.h"
#include "exchange/icalexport.h"
#include "fixedclock.h"
#include "recordingdisplay.h"
#include "server/calendarpublish.h"
#include "testsupport.h"
#include "widgets/scripteddialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace qav;
using namespace qav::test;

namespace {

// Three rows in a fixed order: one with a full date and a remark, one with an open year ("----"),
// and one whose remark holds a comma. plan() edits index 1 or 2 by position, so the order matters.
QList<CollectorRow> family()
{
    return {makeRow(QStringLiteral("Max Muster"), QStringLiteral("24.12.1960"), QStringLiteral("Onkel")),
            makeRow(QStringLiteral("Jörg Weiß"), QStringLiteral("17.05.----")),
            makeRow(QStringLiteral("Carla"), QStringLiteral("05.03.1980"), QStringLiteral("Kollegin, Büro"))};
}

// A fixed UTC instant, so the event text and alarm times of every plan are the same from run to
// run.
const QDateTime kNow(QDate(2025, 5, 17), QTime(10, 30), Qt::UTC);
// Two calendars on the same server that differ only in their last path segment, so they get
// separate entries in the publish state.
const QUrl kCalendar(QStringLiteral("http://127.0.0.1:5232/anna/geburtstage/"));
const QUrl kOtherCalendar(QStringLiteral("http://127.0.0.1:5232/anna/arbeit/"));

// now defaults to kNow; tests pass a later time to check what a shift of the clock changes.
CalendarOptions options(int alarmDays, const QDateTime &now = kNow)
{
    return CalendarOptions{alarmDays, now};
}

// The state after every step of a plan succeeded, each PUT answered with a new ETag.
CalendarState afterSuccess(const PublishPlan &plan, CalendarState state = {})
{
    QList<std::optional<StepResult>> results;
    for (qsizetype i = 0; i < plan.steps.size(); ++i)
        results.append(StepResult{{}, QStringLiteral("\"e%1\"").arg(i)});
    ApplyResults(plan, results, state);
    return state;
}

// Renders the steps in plan order as "neu", "geändert" or "gelöscht" plus the entry's name; any
// action other than Create or Update is shown as a deletion.
QStringList actions(const PublishPlan &plan)
{
    QStringList out;
    for (const PublishStep &s : plan.steps) {
        const char *kind = s.action == PublishStep::Action::Create   ? "neu"
                           : s.action == PublishStep::Action::Update ? "geändert"
                                                                     : "gelöscht";
        out << QString::fromUtf8(kind) + QLatin1Char(' ') + s.name;
    }
    return out;
}

// An error of the given kind with an HTTP status, 0 when the answer carried none.
dav::Error errorOf(dav::ErrorKind kind, int status = 0)
{
    dav::Error e;
    e.kind = kind;
    e.httpStatus = status;
    return e;
}

} // namespace

// Pure tests of planning, applying results, the summary text, resource addresses and the side
// file; only unnamedCollection builds a CalendarPublish.
class CalendarPlanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What a second publish sends, after a first one to the same calendar went through.
    void plan_data()
    {
        // change picks one edit that plan() makes before the second publish; expected lists the
        // actions in plan order; unchanged is the number of events the plan leaves alone.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("unchanged");
        // The second publish runs three days and 77 seconds later, so each event's DTSTAMP
        // differs; since the hash ignores it, all three count as unchanged.
        QTest::newRow("nothing: no request, though DTSTAMP differs") << "none" << QStringList{} << 3;
        QTest::newRow("another reminder: every event changed")
            << "alarm" << QStringList{"geändert Max Muster", "geändert Jörg Weiß", "geändert Carla"} << 0;
        // Only the open-year entry depends on the current year, so moving the clock by a year
        // changes only Jörg Weiß's event.
        QTest::newRow("open year in a new year: its start moves")
            << "newyear" << QStringList{"geändert Jörg Weiß"} << 2;
        QTest::newRow("entry removed: its event deleted") << "removed" << QStringList{"gelöscht Jörg Weiß"} << 2;
        QTest::newRow("remark changed: its event changed in place") << "remark" << QStringList{"geändert Carla"} << 2;
        QTest::newRow("date changed: its event changed in place") << "date" << QStringList{"geändert Carla"} << 2;
        // A rename is planned as a new entry plus the deletion of the old one, whereas a changed
        // date or remark updates the existing event.
        QTest::newRow("renamed: another entry, old deleted")
            << "renamed" << QStringList{"neu Carla B.", "gelöscht Carla"} << 2;
        QTest::newRow("entry added") << "added" << QStringList{"neu Neu"} << 3;
        // Appending a copy of the first row adds one create and leaves the three old events alone,
        // so the copy does not collide with the original's UID.
        QTest::newRow("same entry twice: the second with its own UID") << "twice" << QStringList{"neu Max Muster"} << 3;
        QTest::newRow("another calendar: all new there")
            << "othercalendar" << QStringList{"neu Max Muster", "neu Jörg Weiß", "neu Carla"} << 0;
        QTest::newRow("all removed: all deleted")
            << "empty" << QStringList{"gelöscht Carla", "gelöscht Jörg Weiß", "gelöscht Max Muster"} << 0;
    }
    void plan()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        QFETCH(int, unchanged);

        // The first publish: seven alarm days, an empty state, and the result stored under the
        // calendar's key as the second publish will look it up.
        QList<CollectorRow> rows = family();
        PublishState all;
        all.calendars[CalendarKey(kCalendar)] = afterSuccess(PlanPublish(rows, options(7), kCalendar, {}));

        // Defaults for every row: seven alarm days again, but a later time.
        CalendarOptions next = options(7, kNow.addDays(3).addSecs(77));
        QUrl calendar = kCalendar;
        if (change == QLatin1String("alarm"))
            next.alarmDays = 3;
        else if (change == QLatin1String("newyear"))
            next.now = kNow.addYears(1);
        else if (change == QLatin1String("removed"))
            rows.removeAt(1);
        else if (change == QLatin1String("remark"))
            rows[2].remark = QStringLiteral("Freundin");
        else if (change == QLatin1String("date"))
            rows[2].date = QStringLiteral("06.03.1980");
        else if (change == QLatin1String("renamed"))
            rows[2].name = QStringLiteral("Carla B.");
        else if (change == QLatin1String("added"))
            rows.insert(1, makeRow(QStringLiteral("Neu"), QStringLiteral("01.01.2001")));
        else if (change == QLatin1String("twice"))
            rows.append(rows.first());
        else if (change == QLatin1String("othercalendar"))
            calendar = kOtherCalendar;
        else if (change == QLatin1String("empty"))
            rows.clear();

        // For "othercalendar" no state is stored under that key, so value() gives an empty state
        // and every entry is planned as new.
        const CalendarState state = all.calendars.value(CalendarKey(calendar));
        const PublishPlan plan = PlanPublish(rows, next, calendar, state);
        QStringList got = actions(plan);
        // Both lists are sorted only for "empty", where the order of the deletions is not known to
        // the test.
        if (change == QLatin1String("empty")) // deletions go in the state's (UID) order
            got.sort();
        if (change == QLatin1String("empty"))
            expected.sort();
        QCOMPARE(got, expected);
        QCOMPARE(plan.unchanged, unchanged);

        // Every step carries what its request needs: a new event its own address in the
        // chosen calendar and no ETag (If-None-Match: *); a changed or removed one the
        // address and ETag the state holds (If-Match).
        for (const PublishStep &s : plan.steps) {
            if (s.action == PublishStep::Action::Create) {
                // A new event's address is built from the chosen calendar and the step's UID, and
                // it is sent with no ETag.
                QCOMPARE(s.url, ResourceUrl(calendar, s.uid));
                QVERIFY(s.url.toString().startsWith(calendar.toString()));
                QVERIFY(s.etag.isEmpty());
            } else {
                // A changed entry goes to its old event, which keeps its UID.
                const QString known = s.oldUid.isEmpty() ? s.uid : s.oldUid;
                QVERIFY(state.contains(known));
                QCOMPARE(s.url, state.value(known).url);
                QCOMPARE(s.etag, state.value(known).etag);
                QVERIFY(!s.etag.isEmpty());
                // eventUid must equal oldUid, so a step without an oldUid also has an empty
                // eventUid.
                QCOMPARE(s.eventUid, s.oldUid);
            }
            if (s.action != PublishStep::Action::Delete) {
                // Each event text sent carries exactly one VEVENT, the UID under which the server
                // knows it, the mark with value 1, and a hash computed from exactly those bytes.
                QCOMPARE(s.bytes.count("BEGIN:VEVENT"), 1);
                QVERIFY(s.bytes.contains(("UID:" + (s.eventUid.isEmpty() ? s.uid : s.eventUid)).toUtf8()));
                QVERIFY(s.bytes.contains(QByteArray(kEventMark) + ":1"));
                QCOMPARE(s.hash, EventHash(s.bytes));
            }
        }
        // After it went through, the same publish again sends nothing.
        const CalendarState after = afterSuccess(plan, state);
        // Publishing the same rows with the same options again after success must plan no step; if
        // it does, the message names the stray actions.
        const PublishPlan again = PlanPublish(rows, next, calendar, after);
        QVERIFY2(again.steps.isEmpty(), qPrintable(actions(again).join(u", ")));
    }

    // The hash ignores DTSTAMP, and nothing else.
    void hashIgnoresOnlyTheStamp()
    {
        // a and b are built from the same row, one hour apart, so they differ only in DTSTAMP.
        const QList<CollectorRow> rows = family().mid(0, 1);
        const QByteArray a = CalendarPerEntry(rows, options(7)).first().bytes;
        const QByteArray b = CalendarPerEntry(rows, options(7, kNow.addSecs(3600))).first().bytes;
        QVERIFY(a != b);
        QCOMPARE(EventHash(a), EventHash(b));
        QByteArray c = a;
        // One extra space in SUMMARY changes the hash, so the hash covers the rest of the event
        // text byte for byte.
        c.replace("SUMMARY:Max", "SUMMARY:Max ");
        QVERIFY(EventHash(a) != EventHash(c));
    }

    // The answers: what went through enters the state; a conflict (someone changed the
    // event on the server), any other error and a stop leave the entry as it was, and are
    // counted.
    void results_data()
    {
        // A single kind applies to all three answers; -1 gives no answer at all for any step.
        QTest::addColumn<int>("kind"); // dav::ErrorKind of every step; -1: not done
        QTest::addColumn<bool>("stateChanges");
        QTest::addColumn<int>("conflicts");
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("notDone");
        QTest::newRow("done") << int(dav::ErrorKind::None) << true << 0 << 0 << 0;
        // Each conflict is answered with status 412; the other kinds carry status 0.
        QTest::newRow("412 conflict") << int(dav::ErrorKind::Conflict) << false << 3 << 0 << 0;
        QTest::newRow("server error") << int(dav::ErrorKind::Server) << false << 0 << 3 << 0;
        QTest::newRow("wrong password") << int(dav::ErrorKind::Unauthorized) << false << 0 << 3 << 0;
        QTest::newRow("stopped") << int(dav::ErrorKind::Stopped) << false << 0 << 0 << 3;
        // A missing answer is counted like a stop: as not done, neither a failure nor a conflict.
        QTest::newRow("no answer before the stop") << -1 << false << 0 << 0 << 3;
    }
    void results()
    {
        QFETCH(int, kind);
        QFETCH(bool, stateChanges);
        QFETCH(int, conflicts);
        QFETCH(int, failures);
        QFETCH(int, notDone);

        // One update, one delete, one create.
        QList<CollectorRow> rows = family();
        const CalendarState before = afterSuccess(PlanPublish(rows, options(7), kCalendar, {}));
        rows.removeAt(1);
        rows.append(makeRow(QStringLiteral("Neu"), QStringLiteral("01.01.2001")));
        // The symbol is not written into the event, so changing it alone would change nothing; the
        // alarm days still cause the update.
        rows[0].symbol = 3; // not in the event: unchanged
        const PublishPlan plan = PlanPublish(rows, options(2), kCalendar, before);
        QCOMPARE(actions(plan),
                 (QStringList{"geändert Max Muster", "geändert Carla", "neu Neu", "gelöscht Jörg Weiß"}));
        // Drops Carla's step (index 1) and counts it as unchanged (the third field), so the
        // summary must report exactly one unchanged event.
        const PublishPlan onlyThree{plan.calendar, {plan.steps.at(0), plan.steps.at(2), plan.steps.at(3)}, 1};

        QList<std::optional<StepResult>> answers;
        // One answer per remaining step, in order: Max, Neu, Jörg. With success the ETags are
        // "neu0", "neu1" and "neu2".
        for (int i = 0; i < 3; ++i) {
            if (kind < 0)
                answers.append(std::nullopt);
            else
                answers.append(
                    StepResult{errorOf(dav::ErrorKind(kind), kind == int(dav::ErrorKind::Conflict) ? 412 : 0),
                               QStringLiteral("\"neu%1\"").arg(i)});
        }
        CalendarState state = before;
        const PublishSummary s = ApplyResults(onlyThree, answers, state);
        QCOMPARE(s.conflicts.size(), conflicts);
        QCOMPARE(s.failures.size(), failures);
        QCOMPARE(s.notDone, notDone);
        QCOMPARE(s.unchanged, 1);
        // On any failure the state must equal the one before and no create, change or delete is
        // counted. Conflicts are listed by name in step order.
        if (!stateChanges) {
            QCOMPARE(state, before);
            QCOMPARE(s.created + s.changed + s.deleted, 0);
            if (conflicts)
                QCOMPARE(s.conflicts, (QStringList{"Max Muster", "Neu", "Jörg Weiß"}));
            return;
        }
        QCOMPARE(s.created, 1);
        QCOMPARE(s.changed, 1);
        QCOMPARE(s.deleted, 1);
        // UIDs in row order after the edits: Max, Carla, Neu. The state keeps those three and
        // Jörg's entry is gone.
        const QStringList uids = CalendarUids(rows);
        QCOMPARE(state.size(), 3);
        // The updated event takes the ETag of its answer and the hash of the bytes that were sent.
        QCOMPARE(state.value(uids.at(0)).etag, QStringLiteral("\"neu0\""));
        QCOMPARE(state.value(uids.at(0)).hash, onlyThree.steps.at(0).hash);
        // The new event is stored with its answer's ETag and with the address built from the
        // calendar and its UID.
        QCOMPARE(state.value(uids.at(2)).etag, QStringLiteral("\"neu1\""));
        QCOMPARE(state.value(uids.at(2)).url, ResourceUrl(kCalendar, uids.at(2)));
        QCOMPARE(state.value(uids.at(1)), before.value(uids.at(1))); // Carla: not sent, as it was
        QVERIFY(!state.contains(plan.steps.at(3).uid));
    }

    // The closing box names the counts, the entries in conflict and the errors.
    void summaryText()
    {
        // Every counter is set, plus one conflict, one failure with status 507, and four steps not
        // done, so each section of the text appears.
        PublishSummary s;
        s.calendar = QStringLiteral("Geburtstage");
        s.created = 2;
        s.changed = 1;
        s.deleted = 3;
        s.unchanged = 40;
        s.conflicts = {QStringLiteral("Max Muster")};
        s.failures.append({QStringLiteral("Carla"), errorOf(dav::ErrorKind::Server, 507)});
        s.notDone = 4;
        const QString text = SummaryText(s);
        for (const char *part :
             {"Kalender: Geburtstage\n\nneu geschrieben:  2\ngeändert:  1\ngelöscht:  3\nunverändert:  40\n"
              "Konflikte:  1\nandere Fehler:  1\n",
              "Abgebrochen: 4 Termine wurden nicht geschrieben oder gelöscht.",
              "Jemand hat diese Termine auf dem Server geändert.\nSie bleiben dort so, wie sie auf dem Server "
              "stehen:\n   Max Muster",
              "Nicht geschrieben wegen eines Fehlers:\n"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), qPrintable(text));
        // The failure list comes last and ends with the failing entry's name.
        QVERIFY(text.endsWith(QStringLiteral("\n   Carla")));

        // A long list is cut.
        PublishSummary many;
        // Thirty conflicts: the names shown stop at "Name 11" (twelve names), and the rest is
        // summed up as "18 weitere", 12 + 18 = 30.
        for (int i = 0; i < 30; ++i)
            many.conflicts << QStringLiteral("Name %1").arg(i);
        const QString long_ = SummaryText(many);
        QVERIFY(long_.contains(QStringLiteral("   Name 11\n   ... und 18 weitere")));
        QVERIFY(!long_.contains(QStringLiteral("Name 12")));
    }

    // The address of a new event: the UID made safe as one path segment of the calendar.
    void resourceUrl_data()
    {
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("url");
        // '@' in the UID is percent-encoded as %40 and ".ics" is appended.
        QTest::newRow("suite's UID") << "http://h:1/a/cal/"
                                     << "0a1b-2@qavimor"
                                     << "http://h:1/a/cal/0a1b-2%40qavimor.ics";
        QTest::newRow("calendar without slash") << "http://h:1/a/cal"
                                                << "x"
                                                << "http://h:1/a/cal/x.ics";
        // Slashes are encoded as %2F, so "../" cannot leave the calendar's folder.
        QTest::newRow("slash and dots stay in the segment") << "http://h/c/"
                                                            << "../../x/y"
                                                            << "http://h/c/..%2F..%2Fx%2Fy.ics";
        QTest::newRow("blank, umlaut, query") << "http://h/c/"
                                              << "a b?ü#"
                                              << "http://h/c/a%20b%3F%C3%BC%23.ics";
        // The user name and password of the calendar's address are not taken into the event's
        // address.
        QTest::newRow("user information dropped") << "http://anna:pw@h/c/"
                                                  << "x"
                                                  << "http://h/c/x.ics";
    }
    void resourceUrl()
    {
        QFETCH(QString, calendar);
        QFETCH(QString, uid);
        QFETCH(QString, url);
        const QUrl got = ResourceUrl(QUrl(calendar), uid);
        // Compared fully encoded, so each escape must appear exactly as listed; the host must stay
        // the calendar's.
        QCOMPARE(got.toString(QUrl::FullyEncoded), url);
        QCOMPARE(got.host(), QUrl(calendar).host());
    }

    // The side file: its name, its text read back, and every way it can be unusable.
    void sideFileRoundTrip()
    {
        PublishState state;
        // Two calendars, the second holding only the last two rows, so the round trip must keep
        // the states of both apart.
        state.calendars[CalendarKey(kCalendar)] = afterSuccess(PlanPublish(family(), options(7), kCalendar, {}));
        state.calendars[CalendarKey(kOtherCalendar)] =
            afterSuccess(PlanPublish(family().mid(1), options(7), kOtherCalendar, {}));
        const std::optional<PublishState> back = ParsePublishState(PublishStateBytes(state));
        QVERIFY(back);
        QCOMPARE(*back, state);
        // The side file's path is the collection's path with ".kalender" appended.
        QCOMPARE(PublishStatePath(QStringLiteral("/d/Familie.QAV")), QStringLiteral("/d/Familie.QAV.kalender"));
        // The key drops the user information and ends in a slash, so "cal" and "cal/" give the
        // same key.
        QCOMPARE(CalendarKey(QUrl(QStringLiteral("http://anna:geheim@h:8/x/cal"))),
                 QStringLiteral("http://h:8/x/cal/"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Familie.QAV.kalender"));
        // Before anything is written, the missing file is reported as Absent, not as Broken;
        // SavePublishState returns 0 on success.
        QCOMPARE(LoadPublishState(path).result, LoadedPublishState::Result::Absent);
        QCOMPARE(SavePublishState(path, state), 0);
        const LoadedPublishState loaded = LoadPublishState(path);
        QCOMPARE(loaded.result, LoadedPublishState::Result::Read);
        QCOMPARE(loaded.state, state);
        // No password in it, whatever the calendar's address held.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("geheim"));
    }

    // Only a resource directly inside the calendar, on its scheme, host and port, counts as
    // one of its events; "." and ".." (also percent-encoded) never pass.
    void insideCalendar_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("inside");
        QTest::newRow("an event") << "http://127.0.0.1:5232/anna/geburtstage/a%40qavimor.ics" << true;
        QTest::newRow("climbs out") << "http://127.0.0.1:5232/anna/geburtstage/../kontakte/opfer.vcf" << false;
        QTest::newRow("climbs out, encoded")
            << "http://127.0.0.1:5232/anna/geburtstage/%2e%2e/kontakte/opfer.vcf" << false;
        QTest::newRow("climbs out and back") << "http://127.0.0.1:5232/anna/geburtstage/../geburtstage/a.ics" << false;
        QTest::newRow("a dot segment") << "http://127.0.0.1:5232/anna/geburtstage/./a.ics" << false;
        QTest::newRow("encoded slash") << "http://127.0.0.1:5232/anna/geburtstage/x%2F..%2F..%2Fb.ics" << false;
        QTest::newRow("deeper") << "http://127.0.0.1:5232/anna/geburtstage/sub/a.ics" << false;
        QTest::newRow("the calendar itself") << "http://127.0.0.1:5232/anna/geburtstage/" << false;
        QTest::newRow("a text prefix only") << "http://127.0.0.1:5232/anna/geburtstage2/a.ics" << false;
        QTest::newRow("another port") << "http://127.0.0.1:5233/anna/geburtstage/a.ics" << false;
        QTest::newRow("another host") << "http://127.0.0.2:5232/anna/geburtstage/a.ics" << false;
        QTest::newRow("another scheme") << "https://127.0.0.1:5232/anna/geburtstage/a.ics" << false;
        QTest::newRow("with a user") << "http://x@127.0.0.1:5232/anna/geburtstage/a.ics" << false;
        QTest::newRow("with a query") << "http://127.0.0.1:5232/anna/geburtstage/a.ics?x" << false;
        QTest::newRow("relative") << "a.ics" << false;
    }
    void insideCalendar()
    {
        QFETCH(QString, href);
        QFETCH(bool, inside);
        // Tested twice: the check on its own, then as part of reading.
        QCOMPARE(InsideCalendar(QUrl(href), kCalendar), inside);
        // A side file naming such an event is refused as a whole.
        PublishState state;
        // A state with one event whose address is the row's href; reading it back succeeds only
        // when that address lies inside the calendar.
        state.calendars[CalendarKey(kCalendar)].insert(QStringLiteral("a@qavimor"),
                                                       PublishedEvent{QUrl(href), "\"1\"", "x", "A", {}});
        QCOMPARE(ParsePublishState(PublishStateBytes(state)).has_value(), inside);
    }

    // A side file larger than any collection gives is none the suite wrote: not read at all.
    void oversizedSideFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Familie.QAV.kalender"));
        PublishState state;
        state.calendars[CalendarKey(kCalendar)] = afterSuccess(PlanPublish(family(), options(7), kCalendar, {}));
        QByteArray bytes = PublishStateBytes(state);
        QVERIFY(writeFile(path, bytes));
        // Read first, to show that the file's size alone is what makes it Broken next.
        QCOMPARE(LoadPublishState(path).result, LoadedPublishState::Result::Read);
        // kLargestStateFile spaces after the opening brace leave valid JSON of the same state, but
        // the file is now larger than that limit.
        bytes.insert(1, QByteArray(kLargestStateFile, ' ')); // still JSON of the same state
        QVERIFY(writeFile(path, bytes));
        QCOMPARE(LoadPublishState(path).result, LoadedPublishState::Result::Broken);
    }

    void brokenSideFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // JSON cut short, an empty file, an array instead of an object, an unknown version, an
        // event outside its calendar, and an event without a UID.
        QTest::newRow("not JSON") << QByteArray("{\"format\": \"qavimor-kal");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another JSON") << QByteArray("[1, 2]");
        QTest::newRow("another version") << QByteArray(
            "{\"format\":\"qavimor-kalender\",\"version\":9,\"calendars\":[]}");
        QTest::newRow("event outside its calendar") << QByteArray(
            "{\"format\":\"qavimor-kalender\",\"version\":1,\"calendars\":[{\"url\":\"http://h/c/\",\"events\":["
            "{\"uid\":\"u\",\"href\":\"http://h/other/"
            "u.ics\",\"etag\":\"\\\"1\\\"\",\"hash\":\"ab\",\"name\":\"X\"}]}]}");
        QTest::newRow("event without UID") << QByteArray(
            "{\"format\":\"qavimor-kalender\",\"version\":1,\"calendars\":[{\"url\":\"http://h/c/\",\"events\":["
            "{\"href\":\"http://h/c/u.ics\",\"etag\":\"\\\"1\\\"\",\"hash\":\"ab\",\"name\":\"X\"}]}]}");
    }
    void brokenSideFile()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.QAV.kalender"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const LoadedPublishState loaded = LoadPublishState(path);
        QCOMPARE(loaded.result, LoadedPublishState::Result::Broken);
        // A broken file yields no calendars at all, not the part read before the error.
        QVERIFY(loaded.state.calendars.isEmpty());
    }

    // A FIFO or a folder at the side file's name is never read (it could block for ever).
    void sideFileThatIsNoFile()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("a.QAV.kalender"));
        // mkfifo creates a named pipe with mode 0600; it must be reported as Broken.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(LoadPublishState(fifo).result, LoadedPublishState::Result::Broken);
        const QString folder = dir.filePath(QStringLiteral("b.QAV.kalender"));
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(LoadPublishState(folder).result, LoadedPublishState::Result::Broken);
        // Saving to a folder's path fails with a non-zero result.
        QVERIFY(SavePublishState(folder, {}) != 0);
    }

    // A link planted at the side file's name is replaced; the file behind it stays.
    void plantedLinkNotFollowed()
    {
        QTemporaryDir dir;
        const QString victim = dir.filePath(QStringLiteral("fremd.txt"));
        QFile v(victim);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("fremd");
        v.close();
        const QString path = dir.filePath(QStringLiteral("a.QAV.kalender"));
        // The side file's name is a symbolic link to another file. After a save, that name must be
        // a plain file holding the state, and the linked file must still say "fremd".
        QVERIFY(QFile::link(victim, path));
        PublishState state;
        state.calendars[CalendarKey(kCalendar)] = afterSuccess(PlanPublish(family(), options(7), kCalendar, {}));
        QCOMPARE(SavePublishState(path, state), 0);
        QVERIFY(!QFileInfo(path).isSymLink());
        QVERIFY(v.open(QIODevice::ReadOnly));
        QCOMPARE(v.readAll(), QByteArray("fremd"));
        QCOMPARE(LoadPublishState(path).state, state);
    }

    // "Speichern unter" takes the side file along; without one nothing is written.
    void copiedUnderTheNewName()
    {
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral("Familie.QAV"));
        const QString to = dir.filePath(QStringLiteral("Kopie.QAV"));
        // Without a side file at the source, copying returns 0 and creates nothing under the new
        // name.
        QCOMPARE(CopyPublishState(from, to), 0);
        QVERIFY(!QFileInfo::exists(PublishStatePath(to)));
        PublishState state;
        state.calendars[CalendarKey(kCalendar)] = afterSuccess(PlanPublish(family(), options(7), kCalendar, {}));
        QCOMPARE(SavePublishState(PublishStatePath(from), state), 0);
        QCOMPARE(CopyPublishState(from, to), 0);
        QCOMPARE(LoadPublishState(PublishStatePath(to)).state, state);
        // Copying a collection's side file onto itself returns 0 and leaves its content readable
        // as before.
        QCOMPARE(CopyPublishState(from, from), 0);
        QCOMPARE(LoadPublishState(PublishStatePath(from)).state, state);
    }

    // An unnamed collection is not published: a box says to save it first, and nothing
    // starts.
    void unnamedCollection()
    {
        // ScopedDialogs is created first so that it records the box the publish opens; the model
        // has rows but no file name.
        ScopedDialogs dialogs;
        CollectionModel model;
        model.appendRows(family());
        RecordingDisplay display;
        FixedClock clock(kNow);
        CalendarPublish publish(model, display, clock);
        dav::DavClient client;
        // start refuses before any request, since the publish state could not be kept beside an
        // unnamed file.
        QVERIFY(!publish.start(client, kCalendar));
        QVERIFY(!publish.isRunning());
        QCOMPARE(dialogs->messages().size(), 1);
        const DialogRecord box = dialogs->messages().first();
        QCOMPARE(box.title, QStringLiteral("QAV 2.0 - Kalender auf dem Server"));
        QCOMPARE(box.text, QStringLiteral("Die Sammlung hat noch keinen Namen.\nSpeichern Sie die Sammlung zuerst; "
                                          "neben ihr wird vermerkt, welche Termine auf dem Server von ihr stammen."));
        QCOMPARE(box.icon, MsgIcon::Exclamation);
        // busy never became true, so the display was never put in its busy state.
        QVERIFY(!display.busy);
    }
};

// Runs the test slots with a QCoreApplication and no widgets.
QTEST_GUILESS_MAIN(CalendarPlanTest)
#include "test_calendarplan.moc"
