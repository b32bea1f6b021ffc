/*
 * Records beside each collection which calendar events the suite wrote (address, ETag, content
 * hash, name), compares the collection's rows with that record to plan PUTs and DELETEs, and runs
 * the plan through a DavClient. CalendarPublish::start loads the side file and plans against the
 * chosen calendar's part of it. send then issues every step at once, and stepDone stores each
 * result in the step's own slot. Once every slot is filled, finish folds the results into the
 * state with ApplyResults, writes the side file if anything changed and shows SummaryText. Saving,
 * loading and planning all key calendars by CalendarKey, so each of them depends on that one
 * normalisation.
 */
#include "calendarpublish.h"

#include "collectionfiles.h"
#include "collectionmodel.h"
#include "collectordisplay.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/filereplace.h"
#include "core/regularfile.h"
#include "widgets/dialogs.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace qav {

namespace {

// ParsePublishState rejects any other version, so raising this makes older side files load as
// Broken. A publish then plans every entry as a Create.
constexpr int kFormatVersion = 1;
// A side file larger than this is no state the suite wrote (100 000 events take ~30 MB).
constexpr qint64 kLargestStateFile = 256 * 1024 * 1024;
// The summary names at most this many entries per list.
constexpr int kNamesShown = 12;

} // namespace

// ---- State -----------------------------------------------------------------------------

QString CalendarKey(const QUrl &calendar)
{
    QUrl url = calendar.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                 QUrl::NormalizePathSegments);
    QString path = url.path(QUrl::FullyEncoded);
    // The check and setPath both use the encoded form, so percent escapes in the path are kept as
    // they are and not decoded.
    if (!path.endsWith(QLatin1Char('/')))
        url.setPath(path + QLatin1Char('/'), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

QString PublishStatePath(const QString &collectionPath)
{
    return collectionPath + QStringLiteral(".kalender");
}

// QMap iterates in key order, so the same state always gives the same bytes. The hex hash fits a
// Latin-1 string without loss.
QByteArray PublishStateBytes(const PublishState &state)
{
    QJsonArray calendars;
    for (auto c = state.calendars.cbegin(); c != state.calendars.cend(); ++c) {
        QJsonArray events;
        for (auto e = c->cbegin(); e != c->cend(); ++e) {
            events.append(QJsonObject{{QStringLiteral("uid"), e.key()},
                                      {QStringLiteral("href"), e->url.toString(QUrl::FullyEncoded)},
                                      {QStringLiteral("etag"), e->etag},
                                      {QStringLiteral("hash"), QString::fromLatin1(e->hash)},
                                      {QStringLiteral("name"), e->name}});
        }
        calendars.append(QJsonObject{{QStringLiteral("url"), c.key()}, {QStringLiteral("events"), events}});
    }
    const QJsonObject root{{QStringLiteral("format"), QStringLiteral("qavimor-kalender")},
                           {QStringLiteral("version"), kFormatVersion},
                           {QStringLiteral("calendars"), calendars}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// All or nothing: one bad calendar or event rejects the whole file, and the caller then treats it
// as Broken. A duplicate UID keeps the later event, and two spellings of one calendar merge under
// one key.
std::optional<PublishState> ParsePublishState(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String("qavimor-kalender") ||
        root.value(QStringLiteral("version")).toInt() != kFormatVersion ||
        !root.value(QStringLiteral("calendars")).isArray())
        return std::nullopt;
    PublishState state;
    for (const QJsonValue &c : root.value(QStringLiteral("calendars")).toArray()) {
        const QJsonObject calendar = c.toObject();
        // The stored key is normalised again through CalendarKey. A hand-edited address still
        // lands on the key that PlanPublish and finish look up.
        const QUrl url(calendar.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
        if (!url.isValid() || url.isRelative() || !calendar.value(QStringLiteral("events")).isArray())
            return std::nullopt;
        CalendarState &events = state.calendars[CalendarKey(url)];
        for (const QJsonValue &e : calendar.value(QStringLiteral("events")).toArray()) {
            const QJsonObject event = e.toObject();
            const QString uid = event.value(QStringLiteral("uid")).toString();
            PublishedEvent p;
            p.url = QUrl(event.value(QStringLiteral("href")).toString(), QUrl::StrictMode);
            p.etag = event.value(QStringLiteral("etag")).toString();
            p.hash = event.value(QStringLiteral("hash")).toString().toLatin1();
            p.name = event.value(QStringLiteral("name")).toString();
            // An event whose address lies outside its calendar is none the suite wrote there:
            // it would be changed or deleted in someone else's place.
            if (uid.isEmpty() || !p.url.isValid() || !p.url.toString(QUrl::FullyEncoded).startsWith(CalendarKey(url)))
                return std::nullopt;
            events.insert(uid, p);
        }
    }
    return state;
}

// Result becomes Broken before any check, so every early return below reports Broken. Only a name
// that is neither a file nor a link stays Absent.
LoadedPublishState LoadPublishState(const QString &path)
{
    LoadedPublishState loaded;
    const QFileInfo info(path);
    // A dangling link does not exist but is a link, so it counts as present and loads as Broken,
    // not as an empty state.
    if (!info.exists() && !info.isSymLink())
        return loaded;
    loaded.result = LoadedPublishState::Result::Broken;
    QFile file;
    // The size limit is checked before readAll, so an oversized file is never read into memory.
    if (openRegularFile(file, path) != 0 || file.size() > kLargestStateFile)
        return loaded;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return loaded;
    if (std::optional<PublishState> state = ParsePublishState(bytes)) {
        loaded.state = std::move(*state);
        loaded.result = LoadedPublishState::Result::Read;
    }
    return loaded;
}

int SavePublishState(const QString &path, const PublishState &state)
{
    return replaceFile(path, PublishStateBytes(state), AtLink::Replace);
}

// Returns 0 without writing when both names resolve to the same absolute path, since replacing a
// file with its own bytes does nothing useful.
int CopyPublishState(const QString &fromCollection, const QString &toCollection)
{
    const QString from = PublishStatePath(fromCollection);
    const QString to = PublishStatePath(toCollection);
    if (QFileInfo(from).absoluteFilePath() == QFileInfo(to).absoluteFilePath())
        return 0;
    QFile file;
    const int code = openRegularFile(file, from);
    // A collection that was never published has no side file, which counts as success.
    if (code == err::FileNotFound)
        return 0;
    if (code != 0)
        return code;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fileErrorCode(from, file.error());
    return replaceFile(to, bytes, AtLink::Replace);
}

// currentPath is still the old name here. An unnamed collection has no side file to take along.
int PublishSideFile::collectionSaved(const QString &path)
{
    if (m_model.isUnnamed())
        return 0;
    return CopyPublishState(m_model.currentPath(), path);
}

// ---- Plan ------------------------------------------------------------------------------

QByteArray EventHash(const QByteArray &calendarBytes)
{
    // Lines split on '\n', so in CRLF text "DTSTAMP:...\r" still matches and is skipped. Every
    // other line keeps its "\r", so the result is a 64-character hex digest of everything but
    // DTSTAMP.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // DTSTAMP is one short line (a UTC time), never folded.
    for (const QByteArray &line : calendarBytes.split('\n')) {
        // Both prefixes are tested so that a DTSTAMP carrying parameters is skipped too.
        if (line.startsWith("DTSTAMP:") || line.startsWith("DTSTAMP;"))
            continue;
        hash.addData(line);
        hash.addData("\n");
    }
    return hash.result().toHex();
}

QUrl ResourceUrl(const QUrl &calendar, const QString &uid)
{
    QUrl base(CalendarKey(calendar), QUrl::StrictMode);
    const QByteArray name = QUrl::toPercentEncoding(uid) + ".ics";
    base.setPath(base.path(QUrl::FullyEncoded) + QString::fromLatin1(name), QUrl::StrictMode);
    return base;
}

// Steps keep the order of CalendarPerEntry, and the deletions follow in UID order. A known UID
// whose hash is unchanged only increments unchanged.
PublishPlan PlanPublish(const QList<CollectorRow> &rows, const CalendarOptions &options, const QUrl &calendar,
                        const CalendarState &state)
{
    PublishPlan plan;
    plan.calendar = calendar;
    QSet<QString> present;
    // entry.bytes is moved into the step below, which is allowed because the loop binds the
    // returned list by reference. The hash is therefore taken first.
    for (EntryCalendar &entry : CalendarPerEntry(rows, options)) {
        present.insert(entry.uid);
        const QByteArray hash = EventHash(entry.bytes);
        const auto known = state.constFind(entry.uid);
        if (known != state.cend() && known->hash == hash) {
            ++plan.unchanged;
            continue;
        }
        PublishStep step;
        step.uid = entry.uid;
        step.name = rows.at(entry.row).name;
        step.bytes = std::move(entry.bytes);
        step.hash = hash;
        // An update goes to the address stored at the last write, not to ResourceUrl, and is
        // conditional on the stored ETag.
        if (known != state.cend()) {
            step.action = PublishStep::Action::Update;
            step.url = known->url;
            step.etag = known->etag;
        } else {
            step.action = PublishStep::Action::Create;
            step.url = ResourceUrl(calendar, entry.uid);
        }
        plan.steps.append(std::move(step));
    }
    // Every UID in the state that no row produced any more becomes a Delete. The stored name and
    // address are used for it, because the row is gone.
    for (auto e = state.cbegin(); e != state.cend(); ++e) {
        if (present.contains(e.key()))
            continue;
        PublishStep step;
        step.action = PublishStep::Action::Delete;
        step.uid = e.key();
        step.name = e->name;
        step.url = e->url;
        step.etag = e->etag;
        plan.steps.append(std::move(step));
    }
    return plan;
}

// ---- Results ---------------------------------------------------------------------------

PublishSummary ApplyResults(const PublishPlan &plan, const QList<std::optional<StepResult>> &results,
                            CalendarState &state)
{
    // summary.calendar here is the address without user info; finish replaces it with the name to
    // show.
    PublishSummary summary;
    summary.calendar = plan.calendar.toString(QUrl::RemoveUserInfo);
    summary.unchanged = plan.unchanged;
    for (qsizetype i = 0; i < plan.steps.size(); ++i) {
        const PublishStep &step = plan.steps.at(i);
        // If results is shorter than steps, the missing steps count as not done, just like
        // nullopt.
        const std::optional<StepResult> result = i < results.size() ? results.at(i) : std::nullopt;
        // The order of checks matters: a stopped step is notDone even though it carries an error,
        // and a conflict is not counted again under failures.
        if (!result || result->error.kind == dav::ErrorKind::Stopped) {
            ++summary.notDone;
            continue;
        }
        if (result->error.kind == dav::ErrorKind::Conflict) {
            summary.conflicts << step.name;
            continue;
        }
        if (result->error) {
            summary.failures.append({step.name, result->error});
            continue;
        }
        switch (step.action) {
        case PublishStep::Action::Create:
        case PublishStep::Action::Update:
            // Create and Update both overwrite the UID's record with the new ETag and hash. The
            // next plan then sees the event as unchanged.
            state.insert(step.uid, PublishedEvent{step.url, result->etag, step.hash, step.name});
            ++(step.action == PublishStep::Action::Create ? summary.created : summary.changed);
            break;
        case PublishStep::Action::Delete:
            state.remove(step.uid);
            ++summary.deleted;
            break;
        }
    }
    return summary;
}

namespace {

// With 15 names, 12 are listed, followed by "... und 3 weitere".
QStringList namesList(const QStringList &names)
{
    QStringList out;
    for (qsizetype i = 0; i < names.size() && i < kNamesShown; ++i)
        out << QStringLiteral("   ") + names.at(i);
    if (names.size() > kNamesShown)
        out << QStringLiteral("   ... und %1 weitere").arg(names.size() - kNamesShown);
    return out;
}

} // namespace

// Only the first failure's error text is shown. The remaining failures add only their names.
QString SummaryText(const PublishSummary &s)
{
    QStringList text{QStringLiteral("Kalender: ") + s.calendar,
                     QString(),
                     QStringLiteral("neu geschrieben:  %1").arg(s.created),
                     QStringLiteral("geändert:  %1").arg(s.changed),
                     QStringLiteral("gelöscht:  %1").arg(s.deleted),
                     QStringLiteral("unverändert:  %1").arg(s.unchanged),
                     QStringLiteral("Konflikte:  %1").arg(s.conflicts.size()),
                     QStringLiteral("andere Fehler:  %1").arg(s.failures.size())};
    if (s.notDone > 0) {
        text << QString()
             << QStringLiteral("Abgebrochen: %1 Termine wurden nicht geschrieben oder gelöscht.").arg(s.notDone);
    }
    if (!s.conflicts.isEmpty()) {
        text << QString() << QStringLiteral("Jemand hat diese Termine auf dem Server geändert.")
             << QStringLiteral("Sie bleiben dort so, wie sie auf dem Server stehen:");
        text << namesList(s.conflicts);
    }
    if (!s.failures.isEmpty()) {
        // One cause mostly fails them all (a password, a full disk of the server): its text
        // once, then the entries.
        text << QString() << QStringLiteral("Nicht geschrieben wegen eines Fehlers:")
             << dav::ErrorText(s.failures.first().error);
        QStringList names;
        for (const PublishSummary::Failure &f : s.failures)
            names << f.name;
        text << namesList(names);
    }
    return boxText(text);
}

// ---- Running a publish -----------------------------------------------------------------

CalendarPublish::CalendarPublish(CollectionModel &model, CollectorDisplay &display, const Clock &clock, QObject *parent)
    : QObject(parent), m_model(model), m_display(display), m_clock(clock)
{
}

// Returns false at once while a publish runs; the earlier plan, results and state are left
// untouched.
bool CalendarPublish::start(dav::DavClient &client, const QUrl &calendar, const QString &calendarName)
{
    if (m_running)
        return false;
    const QString title = QString::fromUtf8(kTitle);
    // The state lives beside the collection's file: without one there is no place to keep
    // which events the suite wrote, and a later publish would take them for someone else's.
    if (m_model.isUnnamed()) {
        dialogs().message(m_display.dialogParent(), title,
                          boxText({QStringLiteral("Die Sammlung hat noch keinen Namen."),
                                   QStringLiteral("Speichern Sie die Sammlung zuerst; neben ihr wird vermerkt, "
                                                  "welche Termine auf dem Server von ihr stammen.")}),
                          MsgIcon::Exclamation);
        return false;
    }
    m_statePath = PublishStatePath(m_model.currentPath());
    const LoadedPublishState loaded = LoadPublishState(m_statePath);
    // A Broken load leaves the state empty, so every entry is planned as Create with
    // If-None-Match: *. Events already on the server therefore come back as conflicts and are not
    // overwritten.
    m_state = loaded.state;
    if (loaded.result == LoadedPublishState::Result::Broken) {
        dialogs().message(m_display.dialogParent(), title,
                          boxText({QStringLiteral("Die Datei ") + m_statePath,
                                   QStringLiteral("kann nicht gelesen werden oder ist beschädigt."), QString(),
                                   QStringLiteral("Alle Termine werden als neue geschrieben. Termine, die schon "
                                                  "auf dem Server stehen, werden nicht überschrieben,"),
                                   QStringLiteral("sondern als Konflikte gemeldet.")}),
                          MsgIcon::Exclamation);
    }
    m_running = true;
    m_stopped = false;
    m_client = &client;
    m_calendarName = calendarName.isEmpty() ? calendar.toString(QUrl::RemoveUserInfo) : calendarName;
    // Only this calendar's part of the state is planned against. The parts for other calendars
    // stay in m_state and are written back unchanged.
    m_plan = PlanPublish(m_model.rows(), CalendarOptions{CalendarAlarmDays(), m_clock.now()}, calendar,
                         m_state.calendars.value(CalendarKey(calendar)));
    // This is reset here because finish sets it only when it writes the file.
    m_stateWriteError = 0;
    m_display.ShowBusy();
    Q_EMIT runningChanged(true);
    send();
    return true;
}

void CalendarPublish::send()
{
    // Every step starts as nullopt, so a Retry through send also discards the previous round's
    // results and resends the same plan.
    m_results = QList<std::optional<StepResult>>(m_plan.steps.size());
    m_done = 0;
    m_shownPercent = -1;
    showProgress();
    // finish is queued, not called. start returns true and runningChanged(true) is emitted before
    // finished arrives.
    if (m_plan.steps.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this] { finish(); }, Qt::QueuedConnection);
        return;
    }
    const QByteArray type = QByteArrayLiteral("text/calendar; charset=utf-8");
    for (qsizetype i = 0; i < m_plan.steps.size(); ++i) {
        const PublishStep &step = m_plan.steps.at(i);
        // The guard turns a reply that arrives after this object is destroyed into a no-op. The
        // captured index ties each reply to its step's slot.
        QPointer<CalendarPublish> self(this);
        if (step.action == PublishStep::Action::Delete) {
            m_client->remove(step.url, step.etag, [self, i](const dav::Error &error) {
                if (self)
                    self->stepDone(i, StepResult{error, {}});
            });
        } else {
            // Create: no ETag, so the client sends If-None-Match: *.
            m_client->put(step.url, step.bytes, type,
                          step.action == PublishStep::Action::Update ? step.etag : QString(),
                          [self, i](const dav::Error &error, const QString &etag) {
                              if (self)
                                  self->stepDone(i, StepResult{error, etag});
                          });
        }
    }
}

void CalendarPublish::stop()
{
    // Only the requests are aborted here. finish still runs through stepDone once every step has a
    // result, so the summary counts what was done.
    if (!m_running || m_stopped)
        return;
    m_stopped = true;
    m_display.setStatusText(QStringLiteral(" Schreiben wird abgebrochen.."));
    if (m_client)
        m_client->abort();
}

// finish runs now, so steps without a result yet count as notDone. Replies that arrive later find
// m_running false and are dropped by stepDone.
void CalendarPublish::stopNow()
{
    if (!m_running)
        return;
    m_stopped = true;
    if (m_client)
        m_client->abort();
    finish(false);
}

void CalendarPublish::stepDone(qsizetype index, const StepResult &result)
{
    // Ignores replies after finish, indices outside the plan and a second reply for the same step,
    // so m_done counts each step at most once.
    if (!m_running || index < 0 || index >= m_results.size() || m_results.at(index))
        return;
    m_results[index] = result;
    ++m_done;
    if (m_done == m_plan.steps.size()) {
        finish();
        return;
    }
    // After stop the progress is not redrawn, so the "wird abgebrochen" status stays visible.
    if (!m_stopped)
        showProgress();
}

void CalendarPublish::showProgress()
{
    const qsizetype total = m_plan.steps.size();
    // Example: 7 of 30 steps done gives 700 / 30 = 23 %. The text changes only when the whole
    // percentage does.
    const int percent = total == 0 ? 100 : int(m_done * 100 / total);
    if (percent == m_shownPercent)
        return;
    m_shownPercent = percent;
    m_display.setStatusText(QStringLiteral(" Kalender wird geschrieben.. %1 %").arg(percent));
}

void CalendarPublish::finish(bool showSummary)
{
    if (!m_running)
        return;
    const QString key = CalendarKey(m_plan.calendar);
    // The merge works on a copy, which is an empty state when this calendar was never published.
    // m_state changes only if some step succeeded.
    CalendarState calendarState = m_state.calendars.value(key);
    m_summary = ApplyResults(m_plan, m_results, calendarState);
    m_summary.calendar = m_calendarName;
    OnFailure onFailure = OnFailure::Summary;
    const bool nothingDone = m_summary.created + m_summary.changed + m_summary.deleted == 0;
    // A retry is offered only when every request failed without a conflict or a stop. m_client is
    // checked because the guarded client may be gone, and send needs it.
    if (showSummary && m_onFailure && nothingDone && m_summary.conflicts.isEmpty() && m_summary.notDone == 0 &&
        !m_summary.failures.isEmpty() && m_client) {
        onFailure = m_onFailure(m_summary.failures.first().error);
        if (onFailure == OnFailure::Retry) {
            // The plan and m_running stay as they are. The same steps go out again, and this
            // finish ends without saving or emitting anything.
            send();
            return;
        }
    }
    const QString title = QString::fromUtf8(kTitle);
    // The server changed: the side file follows at once, whether or not the collection
    // itself is saved. Nothing done, nothing to keep.
    if (m_summary.created + m_summary.changed + m_summary.deleted > 0) {
        // When the last event is deleted, the calendar's key is removed, so no empty entry remains
        // in the side file.
        if (calendarState.isEmpty())
            m_state.calendars.remove(key);
        else
            m_state.calendars.insert(key, calendarState);
        m_stateWriteError = SavePublishState(m_statePath, m_state);
    }
    m_running = false;
    m_client.clear();
    m_display.ShowReady();
    m_display.setStatusText(QStringLiteral("Bereit."));
    if (m_stateWriteError != 0) {
        const int code = CollectionFiles::writeErrorCode(m_statePath, m_stateWriteError);
        dialogs().message(m_display.dialogParent(), title,
                          boxText({QStringLiteral("Die Termine stehen auf dem Server, aber die Datei"), m_statePath,
                                   QStringLiteral("konnte nicht geschrieben werden:"), defaultDetail(code), QString(),
                                   QStringLiteral("Ohne sie werden die eben geschriebenen Termine beim nächsten "
                                                  "Schreiben nicht überschrieben,"),
                                   QStringLiteral("sondern als Konflikte gemeldet."),
                                   QStringLiteral("Beheben Sie den Fehler und versuchen Sie es erneut !")}),
                          MsgIcon::Critical);
    }
    // A run that wrote nothing is still shown with the information icon if nothing conflicted,
    // failed or was left out.
    const bool clean = m_summary.conflicts.isEmpty() && m_summary.failures.isEmpty() && m_summary.notDone == 0;
    // Shown means the failure handler already reported the error, so no second box appears.
    if (showSummary && onFailure != OnFailure::Shown)
        dialogs().message(m_display.dialogParent(), title, SummaryText(m_summary),
                          clean ? MsgIcon::Information : MsgIcon::Exclamation);
    // The signals come last, after m_running is cleared, so their receivers see isRunning() false
    // and may start the next publish.
    Q_EMIT runningChanged(false);
    Q_EMIT finished();
}

} // namespace qav
