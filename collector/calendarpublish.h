#pragma once

// "Als Kalender auf den Server schreiben": the open collection as one event per entry in a
// calendar on a CalDAV server (RFC 4791). The plan (what to PUT or DELETE) and the state
// (which resources the suite wrote there) are plain logic; CalendarPublish runs a plan
// through a DavClient and shows its progress and result.
//
// Only resources the suite itself wrote are ever touched: the state beside the collection
// holds their addresses and ETags, every change is conditional on the ETag the suite last
// saw, and a resource someone else changed (412) is reported and left as it is.

#include "dav/davclient.h"
#include "icalexport.h"
#include "sidefile.h"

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
    QUrl url;        // the resource
    QString etag;    // as the server gave it after the last write (quotes included)
    QByteArray hash; // EventHash of what was written
    QString name;    // the entry's name then, for messages about it once it is gone
    bool operator==(const PublishedEvent &) const = default;
};

// Per UID, the events the suite wrote to one calendar.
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
// (not a regular file, no permission, not JSON of this form) is Broken.
LoadedPublishState LoadPublishState(const QString &path);
// Writes the side file anew (replaceFile; a link at its name is replaced, not followed).
// 0 or the error code of the system's cause.
int SavePublishState(const QString &path, const PublishState &state);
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
    QString uid;
    QString name; // the entry's name (for a Delete: the name it was written with)
    QUrl url;
    QString etag;     // Update, Delete
    QByteArray bytes; // Create, Update
    QByteArray hash;  // Create, Update
};

struct PublishPlan {
    QUrl calendar;
    QList<PublishStep> steps; // new and changed in list order, then the removed ones
    int unchanged = 0;
};

// What to send to bring `calendar` to the rows: a new event for each entry the state does
// not know, a changed one where its hash differs, a deletion for each event of the state
// whose entry is gone; nothing for the others.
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
    QList<Failure> failures; // every other error
    int notDone = 0;         // steps a stop left out
};

// The state after the plan's steps: `results[i]` belongs to `plan.steps[i]`; nullopt (or a
// missing result, or a Stopped error) is a step not done. A done PUT records its new ETag
// and hash, a done DELETE forgets its event; a conflict or any error leaves its entry as
// it was.
PublishSummary ApplyResults(const PublishPlan &plan, const QList<std::optional<StepResult>> &results,
                            CalendarState &state);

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

private:
    void send();
    void stepDone(qsizetype index, const StepResult &result);
    void showProgress();
    void finish(bool showSummary = true);

    CollectionModel &m_model;
    CollectorDisplay &m_display;
    const Clock &m_clock;
    QPointer<dav::DavClient> m_client;
    bool m_running = false;
    bool m_stopped = false;
    QString m_statePath;
    PublishState m_state;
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
