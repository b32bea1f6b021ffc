#pragma once

// "Als Kalender auf den Server schreiben": the open collection as one event per entry in a
// calendar on a CalDAV server (RFC 4791). The plan (what to PUT or DELETE) and the state
// (which resources the suite wrote there) are plain logic; CalendarPublish runs a plan
// through a DavClient and shows its progress and result.
//
// Only resources the suite itself wrote are ever touched: the state beside the collection
// holds their addresses and ETags, every change is conditional on the ETag the suite last
// saw, and a resource someone else changed (412) is reported and left as it is. Each event
// carries the suite's mark (kEventMark), and nothing is deleted that the server does not
// show with that mark: a side file alone never makes the suite delete a resource.
//
// An entry keeps its event: a changed entry (same name, another date or remark) is written
// to the resource of its old event with If-Match. The side file is written as the publish
// goes, so a publish killed mid-way leaves it true to what the server holds; an event the
// side file misses but whose content is exactly what the suite would write is taken back.

#include "collection/sidefile.h"
#include "dav/davclient.h"
#include "exchange/icalexport.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace qav {

class Clock;
class CollectionModel;
class CollectorDisplay;
struct CollectorRow;

// ---- State -----------------------------------------------------------------------------

// One event the suite wrote to a calendar.
struct PublishedEvent {
    QUrl url;         // the resource
    QString etag;     // as the server gave it after the last write (quotes included)
    QByteArray hash;  // EventHash of what was written
    QString name;     // the entry's name then, for messages about it once it is gone
    QString eventUid; // the UID inside the resource when it differs from the entry's key
    bool operator==(const PublishedEvent &) const = default;
};

// Per entry (its CalendarUids key), the events the suite wrote to one calendar.
using CalendarState = QMap<QString, PublishedEvent>;

// Every calendar the collection was published to, by CalendarKey.
struct PublishState {
    QMap<QString, CalendarState> calendars;
    bool operator==(const PublishState &) const = default;
};

// The key of a calendar in the state: its address without user information, ending in "/".
QString CalendarKey(const QUrl &calendar);

// The side file of a collection: its full name with ".kalender" ("Familie.QAV.kalender").
QString PublishStatePath(const QString &collectionPath);

// The side file's text (JSON) and back; nullopt for a text that is not such a state.
QByteArray PublishStateBytes(const PublishState &state);
std::optional<PublishState> ParsePublishState(const QByteArray &bytes);

struct LoadedPublishState {
    enum class Result { Absent, Read, Broken } result = Result::Absent;
    PublishState state; // empty unless Read
};
// Reads the side file at `path`: none there is an empty state; one that cannot be read
// (not a regular file, no permission, larger than kLargestStateFile, not JSON of this form,
// an event whose address is not a resource of its calendar) is Broken.
LoadedPublishState LoadPublishState(const QString &path);
// A side file above this size is none the suite wrote: 10 000 entries, far more than any
// collection holds, take about 4 MB.
inline constexpr qint64 kLargestStateFile = 16 * 1024 * 1024;
// Whether `href` is a resource directly inside `calendar`: same scheme, host and port, its
// path (with "." and ".." resolved, percent-encoding read) the calendar's and one name more.
bool InsideCalendar(const QUrl &href, const QUrl &calendar);
// Writes the side file anew (replaceFile; a link at its name is replaced, not followed),
// with the write check and the mode of `collectionPath` when given.
// 0 or the error code of the system's cause.
int SavePublishState(const QString &path, const PublishState &state, const QString &collectionPath = QString());
// "Speichern unter": the side file of `fromCollection`, if any, copied to that of
// `toCollection` (replacing one there). 0 when done or when there was none.
int CopyPublishState(const QString &fromCollection, const QString &toCollection);

// Tells the file commands about the side file: "Speichern unter" takes it along to the new
// name. Opening and clearing need nothing, since a publish reads it afresh.
class PublishSideFile final : public SideFile {
public:
    explicit PublishSideFile(const CollectionModel &model) : m_model(model) {}
    void collectionOpened(const QString &) override {}
    void collectionCleared() override {}
    // Called before the model takes the new path: the side file of the collection's
    // present file is copied to that of `path`.
    int collectionSaved(const QString &path) override;
    QString sideFileName(const QString &path) const override { return PublishStatePath(path); }

private:
    const CollectionModel &m_model;
};

// ---- Plan ------------------------------------------------------------------------------

// A hash of an entry's calendar without its DTSTAMP line: DTSTAMP is the time of writing,
// so it differs at every publish although the event does not.
QByteArray EventHash(const QByteArray &calendarBytes);

// Where a new event goes: the UID, percent-encoded for a path segment, with ".ics" in the
// calendar's collection.
QUrl ResourceUrl(const QUrl &calendar, const QString &uid);

struct PublishStep {
    enum class Action {
        Create, // PUT with If-None-Match: *
        Update, // PUT with If-Match: the known ETag
        Delete  // DELETE with If-Match: the known ETag
    };
    Action action = Action::Create;
    QString uid;    // the entry's key
    QString oldUid; // an Update of a changed entry: the key its event had
    QString name;   // the entry's name (for a Delete: the name it was written with)
    QUrl url;
    QString etag;     // Update, Delete
    QByteArray bytes; // Create, Update
    QByteArray hash;  // Create, Update
    QString eventUid; // the UID inside the resource, when it is not `uid`
};

struct PublishPlan {
    QUrl calendar;
    QList<PublishStep> steps; // new and changed in list order, then the removed ones
    int unchanged = 0;
};

// What to send to bring `calendar` to the rows: a new event for each entry the state does
// not know, a changed one where its hash differs, a deletion for each event of the state
// whose entry is gone; nothing for the others. An entry the state does not know takes over
// the event of a gone entry of the same name (its date or remark changed), in list order.
PublishPlan PlanPublish(const QList<CollectorRow> &rows, const CalendarOptions &options, const QUrl &calendar,
                        const CalendarState &state);

// ---- Results ---------------------------------------------------------------------------

struct StepResult {
    dav::Error error;
    QString etag; // a PUT's new ETag
};

struct PublishSummary {
    QString calendar; // as shown
    int created = 0;
    int changed = 0;
    int deleted = 0;
    int unchanged = 0;
    QStringList conflicts; // names of entries changed on the server (412)
    struct Failure {
        QString name;
        dav::Error error;
    };
    QList<Failure> failures;      // every other error
    int notDone = 0;              // steps a stop left out
    bool timedOut = false;        // the server did not answer in time; the rest was not sent
    int adopted = 0;              // the suite's events on the server the side file did not list
    bool sideFileMissing = false; // ... because there was none (or it was unusable)
    QStringList notRecognised;    // not deleted: the server does not show them as the suite's
    int deletionsKept = 0;        // not deleted: the user said No
};

// One step's result into the state and the summary (as ApplyResults does for each).
void ApplyResult(const PublishStep &step, const std::optional<StepResult> &result, CalendarState &state,
                 PublishSummary &summary);

// The state after the plan's steps: `results[i]` belongs to `plan.steps[i]`; nullopt (or a
// missing result, or a Stopped error) is a step not done. A done PUT records its new ETag
// and hash, a done DELETE forgets its event; a conflict or any error leaves its entry as
// it was.
PublishSummary ApplyResults(const PublishPlan &plan, const QList<std::optional<StepResult>> &results,
                            CalendarState &state);

// ---- Recognising the suite's events ------------------------------------------------------

// An event as a server holds it, read for the comparison with what the suite would write.
struct ServerEvent {
    bool marked = false; // the suite's mark is in it
    QString uid;
    QString summary;
    QStringList content; // the VEVENT's unfolded lines without DTSTAMP, sorted
};
ServerEvent ReadServerEvent(const QByteArray &calendarBytes);

// What the listing of the calendar tells about the state before the plan is made.
struct Reconciled {
    CalendarState state;         // with the events taken back
    int adopted = 0;             // content equal to an entry's event: taken back silently
    CalendarState others;        // marked, not in the state, not equal: taken only when the user agrees
    QStringList notRecognised;   // state events whose resource is not shown as the suite's: forgotten
    QStringList changedByOthers; // state events of gone entries whose ETag changed: kept, not deleted
};
// `members`: the calendar's members (url and ETag) with the data of those not in the state
// and of those of the state whose entry is gone (deletion candidates). An event of the state
// that is no member any more is forgotten (someone removed it).
Reconciled Reconcile(const QList<CollectorRow> &rows, const CalendarOptions &options, const QUrl &calendar,
                     const CalendarState &state, const QList<dav::Resource> &members);

// The text of the closing box.
QString SummaryText(const PublishSummary &summary);

// ---- Running a publish -----------------------------------------------------------------

// One publish of the open collection to one calendar: reads the side file, sends the plan
// through the DavClient (which runs a few requests at once), shows the progress in panel 5,
// and at the end writes the side file and shows the summary. stop() ends it early; what
// was done by then is kept in the side file.
class CalendarPublish : public QObject {
    Q_OBJECT
public:
    static constexpr auto kTitle = "QAV 2.0 - Kalender auf dem Server";

    CalendarPublish(CollectionModel &model, CollectorDisplay &display, const Clock &clock, QObject *parent = nullptr);

    // Starts publishing to `calendar` (shown in the boxes as `calendarName`, its address
    // when empty). False when nothing started: another publish runs, or the collection has
    // no file yet (a box says so).
    bool start(dav::DavClient &client, const QUrl &calendar, const QString &calendarName = QString());
    void stop();
    // The window closes: stops and keeps at once what was done (the side file is written
    // now, not after the stopped requests report), without the summary box.
    void stopNow();
    bool isRunning() const { return m_running; }

    // When a publish did nothing because every request failed (no conflict among them), the
    // first error goes here before any box: the window's server session may ask about a
    // certificate or a redirect (Retry: the same requests again) or show the error its own
    // way (Shown: no summary box). Without one, or with Summary, the summary box says it.
    enum class OnFailure { Summary, Retry, Shown };
    void setFailureHandler(std::function<OnFailure(const dav::Error &)> handler) { m_onFailure = std::move(handler); }

    // The last finished publish.
    const PublishSummary &summary() const { return m_summary; }
    // The side file's write after the last publish failed (0: written).
    int stateWriteError() const { return m_stateWriteError; }

Q_SIGNALS:
    void runningChanged(bool running);
    void finished();

public:
    // A publish that would delete more than this many events (or more than half of the
    // suite's events in the calendar) asks first.
    static constexpr int kFewDeletions = 5;
    // The side file is written after this many finished requests (and at the end).
    static constexpr int kSaveEvery = 16;

private:
    static int checkSideFileWritable(const QString &path);
    void list();
    void listed(const dav::Error &error, const QList<dav::Resource> &members);
    void fetchData(QList<QUrl> urls);
    void plan();
    bool failedBeforeSending(const dav::Error &error);
    void send();
    void stepDone(qsizetype index, const StepResult &result);
    void createConflictChecked(qsizetype index, const StepResult &result, const QByteArray &data, const QString &etag);
    // A step's end: `taken` is its result to apply; nullopt when it was taken care of.
    void conclude(qsizetype index, const std::optional<StepResult> &taken);
    void saveState();
    void showProgress();
    void finish(bool showSummary = true);

    CollectionModel &m_model;
    CollectorDisplay &m_display;
    const Clock &m_clock;
    QPointer<dav::DavClient> m_client;
    bool m_running = false;
    bool m_stopped = false;
    QString m_statePath;
    QUrl m_calendar;
    bool m_stateMissing = false;
    PublishState m_state;
    CalendarState m_calendarState; // this calendar's, as the publish goes
    QList<dav::Resource> m_members;
    QList<QUrl> m_toFetch;
    int m_unsaved = 0;
    PublishSummary m_before; // what the listing found (taken back, not recognised ...)
    PublishPlan m_plan;
    QList<std::optional<StepResult>> m_results;
    qsizetype m_done = 0;
    int m_shownPercent = -1;
    QString m_calendarName;
    PublishSummary m_summary;
    int m_stateWriteError = 0;
    std::function<OnFailure(const dav::Error &)> m_onFailure;
};

} // namespace qav
