/*
 * Publishes a collection's entries as events in a CalDAV calendar and keeps a JSON side file
 * beside the collection recording which events it wrote there (address, ETag, content hash, name).
 * A publish runs asynchronously in stages: start checks the side file can be written and loads it,
 * then list, listed and fetchData read the calendar's members and multiget the data of the ones
 * that need checking. plan then reconciles server and state, asks about adoptions and mass
 * deletions, builds a PublishPlan, and send issues every PUT and DELETE at once. Each answer
 * passes through stepDone and conclude, which apply it to the per-calendar state and save the side
 * file every few results; finish marks unanswered steps as not done, saves, and shows SummaryText.
 * The callbacks share m_running, m_stopped, m_plan, m_results and m_calendarState, and each holds
 * a QPointer so answers that arrive after the publisher is destroyed are ignored.
 */
#include "server/calendarpublish.h"

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "collection/collectordisplay.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/filereplace.h"
#include "core/regularfile.h"
#include "dav/multistatus.h"
#include "widgets/dialogs.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <unistd.h>

namespace qav {

namespace {

// Written into every side file and required by ParsePublishState, so a file carrying any other
// version loads as Broken.
constexpr int kFormatVersion = 1;
// The summary names at most this many entries per list.
constexpr int kNamesShown = 12;
// Members whose data one calendar-multiget asks for.
constexpr int kMultigetBatch = 100;

int defaultPort(const QUrl &url)
{
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

} // namespace

// ---- State -----------------------------------------------------------------------------

QString CalendarKey(const QUrl &calendar)
{
    QUrl url = calendar.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                 QUrl::NormalizePathSegments);
    QString path = url.path(QUrl::FullyEncoded);
    // With the trailing slash, ResourceUrl can append a name directly, and path prefix tests end
    // at a segment boundary.
    if (!path.endsWith(QLatin1Char('/')))
        url.setPath(path + QLatin1Char('/'), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

// The side file sits next to the collection under the same name plus a suffix, so it has to be
// copied along when the collection is saved elsewhere (CopyPublishState).
QString PublishStatePath(const QString &collectionPath)
{
    return collectionPath + QStringLiteral(".kalender");
}

// Writes one object per calendar key, holding its events. Each event's "uid" is the entry uid
// under which it is stored, and "hash" is the hex text produced by EventHash.
QByteArray PublishStateBytes(const PublishState &state)
{
    QJsonArray calendars;
    for (auto c = state.calendars.cbegin(); c != state.calendars.cend(); ++c) {
        QJsonArray events;
        for (auto e = c->cbegin(); e != c->cend(); ++e) {
            QJsonObject event{{QStringLiteral("uid"), e.key()},
                              {QStringLiteral("href"), e->url.toString(QUrl::FullyEncoded)},
                              {QStringLiteral("etag"), e->etag},
                              {QStringLiteral("hash"), QString::fromLatin1(e->hash)},
                              {QStringLiteral("name"), e->name}};
            // "event" is written only when the event carries a UID other than its entry's.
            // ParsePublishState reads an absent field as empty, so the distinction survives a
            // round trip.
            if (!e->eventUid.isEmpty() && e->eventUid != e.key())
                event.insert(QStringLiteral("event"), e->eventUid);
            events.append(event);
        }
        calendars.append(QJsonObject{{QStringLiteral("url"), c.key()}, {QStringLiteral("events"), events}});
    }
    const QJsonObject root{{QStringLiteral("format"), QStringLiteral("qavimor-kalender")},
                           {QStringLiteral("version"), kFormatVersion},
                           {QStringLiteral("calendars"), calendars}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// All or nothing: a JSON error, a wrong format or version, a calendar with an invalid or relative
// URL, or an event with an empty uid or an href outside its calendar rejects the whole file.
// LoadPublishState then reports it as Broken.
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
        // StrictMode makes a malformed URL invalid instead of being silently corrected, so the
        // isValid check below can reject it.
        const QUrl url(calendar.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
        if (!url.isValid() || url.isRelative() || !calendar.value(QStringLiteral("events")).isArray())
            return std::nullopt;
        // Calendars are re-keyed through CalendarKey, so two stored URLs that normalize alike
        // merge into one map. If a uid repeats, the later event replaces the earlier one.
        CalendarState &events = state.calendars[CalendarKey(url)];
        for (const QJsonValue &e : calendar.value(QStringLiteral("events")).toArray()) {
            const QJsonObject event = e.toObject();
            const QString uid = event.value(QStringLiteral("uid")).toString();
            PublishedEvent p;
            p.url = QUrl(event.value(QStringLiteral("href")).toString(), QUrl::StrictMode);
            p.etag = event.value(QStringLiteral("etag")).toString();
            // The hash is kept as the hex text EventHash returns, so it compares directly with a
            // freshly computed hash.
            p.hash = event.value(QStringLiteral("hash")).toString().toLatin1();
            p.name = event.value(QStringLiteral("name")).toString();
            p.eventUid = event.value(QStringLiteral("event")).toString();
            // An event whose address lies outside its calendar is none the suite wrote there:
            // it would be changed or deleted in someone else's place.
            if (uid.isEmpty() || !InsideCalendar(p.url, url))
                return std::nullopt;
            events.insert(uid, p);
        }
    }
    return state;
}

// A path with neither a file nor a symlink returns the default result with an empty state. Once
// something is there, the result is Broken unless the file opens as a regular file, fits
// kLargestStateFile, reads without error and parses; only then is it Read.
LoadedPublishState LoadPublishState(const QString &path)
{
    LoadedPublishState loaded;
    const QFileInfo info(path);
    // A dangling symlink does not "exist" for QFileInfo but isSymLink is true. It therefore counts
    // as present and ends up Broken rather than missing.
    if (!info.exists() && !info.isSymLink())
        return loaded;
    loaded.result = LoadedPublishState::Result::Broken;
    QFile file;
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

bool InsideCalendar(const QUrl &href, const QUrl &calendar)
{
    if (!href.isValid() || href.isRelative() || !href.userInfo().isEmpty() || href.hasQuery() || href.hasFragment())
        return false;
    if (href.scheme().compare(calendar.scheme(), Qt::CaseInsensitive) != 0 ||
        href.host().compare(calendar.host(), Qt::CaseInsensitive) != 0 || defaultPort(href) != defaultPort(calendar))
        return false;
    // Compared as the server reads them: percent-encoding decoded ("%2e%2e" is ".."), and no
    // "." or ".." anywhere, so no text prefix can climb out of the calendar.
    const QString path = href.path(QUrl::FullyDecoded);
    QString base = QUrl(CalendarKey(calendar)).path(QUrl::FullyDecoded);
    // The slash keeps a sibling such as "/calx/a.ics" from passing the prefix test for "/cal".
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    for (const QString &segment : path.split(QLatin1Char('/')))
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    if (!path.startsWith(base))
        return false;
    const QString name = path.mid(base.size());
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// Returns 0 or the error code of the write. Without a collection path the file is replaced
// directly; otherwise replaceSideFile receives the collection path as well.
int SavePublishState(const QString &path, const PublishState &state, const QString &collectionPath)
{
    if (collectionPath.isEmpty())
        return replaceFile(path, PublishStateBytes(state), AtLink::Replace);
    return replaceSideFile(path, PublishStateBytes(state), collectionPath);
}

// Copies the side file byte for byte, without parsing, from one collection's side path to
// another's. Identical absolute paths and a missing source both count as success (0); any other
// open or read error is returned.
int CopyPublishState(const QString &fromCollection, const QString &toCollection)
{
    const QString from = PublishStatePath(fromCollection);
    const QString to = PublishStatePath(toCollection);
    if (QFileInfo(from).absoluteFilePath() == QFileInfo(to).absoluteFilePath())
        return 0;
    QFile file;
    const int code = openRegularFile(file, from);
    if (code == err::FileNotFound)
        return 0;
    if (code != 0)
        return code;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fileErrorCode(from, file.error());
    return replaceSideFile(to, bytes, toCollection);
}

// An unnamed collection has no side file. The copy runs from the model's current path, so once the
// model already reports `path` as current, both sides match and nothing is copied.
int PublishSideFile::collectionSaved(const QString &path)
{
    if (m_model.isUnnamed())
        return 0;
    return CopyPublishState(m_model.currentPath(), path);
}

// ---- Plan ------------------------------------------------------------------------------

QByteArray EventHash(const QByteArray &calendarBytes)
{
    // SHA-256 over every line except DTSTAMP lines, each followed by "\n", returned as 64 hex
    // characters. Two generations of the same event that differ only in their stamp therefore hash
    // alike. The input is split on '\n' only, so a CRLF line keeps its '\r' in the hash.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // DTSTAMP is one short line (a UTC time), never folded.
    for (const QByteArray &line : calendarBytes.split('\n')) {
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

// Builds one step for every entry that is new or whose bytes changed, plus a Delete for every
// state event whose entry is gone and was not taken over. Entries found by their uid with an equal
// hash are only counted as unchanged. Creates and Updates come first in entry order, then Deletes
// in state order.
PublishPlan PlanPublish(const QList<CollectorRow> &rows, const CalendarOptions &options, const QUrl &calendar,
                        const CalendarState &state)
{
    PublishPlan plan;
    plan.calendar = calendar;
    // Each EntryCalendar carries the entry's uid, its row index into rows and the event bytes
    // generated with these options.
    QList<EntryCalendar> entries = CalendarPerEntry(rows, options);
    QSet<QString> present;
    for (const EntryCalendar &entry : entries)
        present.insert(entry.uid);
    // The events of gone entries by name, in the state's order: an entry the state does not
    // know takes over the first of its name (the same entry with another date or remark).
    QMultiHash<QString, QString> goneByName;
    QList<QString> goneOrder;
    for (auto e = state.cbegin(); e != state.cend(); ++e)
        if (!present.contains(e.key()))
            goneOrder.append(e.key());
    // QMultiHash::values(key) lists the most recently inserted value first, so inserting in
    // reverse yields state order. For example, gone A and B (in that order), both named "X", are
    // inserted B then A, and values("X") gives A, B.
    for (auto k = goneOrder.crbegin(); k != goneOrder.crend(); ++k)
        goneByName.insert(state.value(*k).name, *k); // values() then gives the first first
    QSet<QString> taken;
    for (EntryCalendar &entry : entries) {
        PublishStep step;
        step.uid = entry.uid;
        step.name = rows.at(entry.row).name;
        const auto known = state.constFind(entry.uid);
        if (known != state.cend()) {
            step.action = PublishStep::Action::Update;
            step.url = known->url;
            step.etag = known->etag;
            step.eventUid = known->eventUid;
        } else {
            QString old;
            // `taken` stops two new entries from claiming the same gone event; a second new entry
            // of that name becomes a Create.
            for (const QString &candidate : goneByName.values(step.name))
                if (!taken.contains(candidate)) {
                    old = candidate;
                    break;
                }
            // An unknown entry sharing a gone event's name updates that event's resource in place
            // instead of creating a new one and deleting the old.
            if (!old.isEmpty()) {
                taken.insert(old);
                const PublishedEvent &was = state.value(old);
                step.action = PublishStep::Action::Update;
                step.oldUid = old;
                step.url = was.url;
                step.etag = was.etag;
                // The taken-over resource keeps the UID it was written with: the old entry's own
                // uid unless it already carried another one.
                step.eventUid = was.eventUid.isEmpty() ? old : was.eventUid;
            } else {
                step.action = PublishStep::Action::Create;
                step.url = ResourceUrl(calendar, entry.uid);
            }
        }
        // A kept UID equal to the entry's own is dropped, so the bytes stay as generated and the
        // side file needs no "event" field.
        if (step.eventUid == step.uid)
            step.eventUid.clear();
        // WithUid gives the bytes the kept UID. The hash is taken over the bytes actually sent, so
        // the next plan compares like with like.
        step.bytes = step.eventUid.isEmpty() ? std::move(entry.bytes) : WithUid(entry.bytes, step.eventUid);
        step.hash = EventHash(step.bytes);
        // Only an entry found by its own uid can be unchanged. A taken-over event is always
        // written, since it moves to a new uid.
        if (known != state.cend() && known->hash == step.hash) {
            ++plan.unchanged;
            continue;
        }
        plan.steps.append(std::move(step));
    }
    // Gone events that an unknown entry took over are not deleted; their resource is rewritten by
    // that entry's Update instead.
    for (auto e = state.cbegin(); e != state.cend(); ++e) {
        if (present.contains(e.key()) || taken.contains(e.key()))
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

void ApplyResult(const PublishStep &step, const std::optional<StepResult> &result, CalendarState &state,
                 PublishSummary &summary)
{
    // The outcomes in order: no answer or Stopped counts as not done; Conflict lists the name; any
    // other error goes to failures. In all three the state stays as it was, and only success
    // changes it.
    if (!result || result->error.kind == dav::ErrorKind::Stopped) {
        ++summary.notDone;
        return;
    }
    if (result->error.kind == dav::ErrorKind::Conflict) {
        // Nothing new is written for that entry: its event stays the server's version.
        summary.conflicts << step.name;
        return;
    }
    if (result->error) {
        summary.failures.append({step.name, result->error});
        return;
    }
    switch (step.action) {
    case PublishStep::Action::Create:
    case PublishStep::Action::Update:
        // A taken-over event drops the old uid's record, and the same resource is recorded under
        // the new uid.
        if (!step.oldUid.isEmpty())
            state.remove(step.oldUid);
        // The stored ETag is the one in the server's answer, and the hash is the one of the bytes
        // sent.
        state.insert(step.uid, PublishedEvent{step.url, result->etag, step.hash, step.name, step.eventUid});
        ++(step.action == PublishStep::Action::Create ? summary.created : summary.changed);
        break;
    case PublishStep::Action::Delete:
        state.remove(step.uid);
        ++summary.deleted;
        break;
    }
}

// Results are matched to steps by index. Steps beyond the end of results are applied as unanswered
// and counted as not done.
PublishSummary ApplyResults(const PublishPlan &plan, const QList<std::optional<StepResult>> &results,
                            CalendarState &state)
{
    PublishSummary summary;
    // Removing user info keeps any name or password in the calendar URL out of the summary text.
    summary.calendar = plan.calendar.toString(QUrl::RemoveUserInfo);
    summary.unchanged = plan.unchanged;
    for (qsizetype i = 0; i < plan.steps.size(); ++i)
        ApplyResult(plan.steps.at(i), i < results.size() ? results.at(i) : std::nullopt, state, summary);
    return summary;
}

// ---- Recognising the suite's events ------------------------------------------------------

ServerEvent ReadServerEvent(const QByteArray &calendarBytes)
{
    // Unfolds continuation lines, then reads only lines inside VEVENT blocks. It records whether
    // the mark property occurs, the first UID and the first SUMMARY, and keeps every line except
    // DTSTAMP as content.
    ServerEvent event;
    QByteArray text = calendarBytes;
    // CRLF is turned into LF first, so a fold written as "\r\n " becomes "\n " and is removed by
    // the next replacement.
    text.replace("\r\n", "\n");
    text.replace("\n ", "");
    text.replace("\n\t", "");
    bool inEvent = false;
    int events = 0;
    const QByteArray mark = QByteArray(kEventMark);
    for (const QByteArray &raw : text.split('\n')) {
        // Removes a '\r' left over where a lone CR preceded the newline.
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        if (line == "BEGIN:VEVENT") {
            inEvent = true;
            ++events;
        }
        if (!inEvent)
            continue;
        // The property name is the text before ':' and any ';' parameters, uppercased, so
        // "summary;LANGUAGE=de:X" gives "SUMMARY". A line without ':' is taken whole, because
        // left(-1) returns the entire array.
        const QByteArray name = line.left(line.indexOf(':')).split(';').first().toUpper();
        if (name == mark)
            event.marked = true;
        else if (name == "UID" && event.uid.isEmpty())
            event.uid = QString::fromUtf8(line.mid(line.indexOf(':') + 1));
        else if (name == "SUMMARY" && event.summary.isEmpty())
            event.summary = QString::fromUtf8(line.mid(line.indexOf(':') + 1));
        // Leaving DTSTAMP out lets an event generated again later compare equal in content.
        if (name != "DTSTAMP")
            event.content << QString::fromUtf8(line);
        if (line == "END:VEVENT")
            inEvent = false;
    }
    // One event per resource is what the suite writes; anything else is not its own.
    if (events != 1)
        event.marked = false;
    // Sorted so that property order does not matter; Reconcile and createConflictChecked compare
    // these lists for equality.
    event.content.sort();
    return event;
}

namespace {

// The name an event of the suite was written for: its summary without " (*yyyy)".
QString nameOfSummary(const QString &summary)
{
    // Only a trailing " (*" with one to four digits and ")" is removed: "Anna (*1980)" gives
    // "Anna", while "Anna (1980)" stays unchanged.
    static const QRegularExpression year(QStringLiteral(" \\(\\*\\d{1,4}\\)$"));
    QString name = summary;
    name.remove(year);
    return name;
}

} // namespace

// Builds a new per-calendar state from the old state and the listed members without sending
// anything. State events whose resource is gone are dropped. A gone entry's event is kept only
// when the server shows it as marked with the expected UID; otherwise its name goes to
// notRecognised and no Delete can be planned. Unknown marked members are adopted when their
// content equals what the entry would produce now, and the rest are offered as `others`.
Reconciled Reconcile(const QList<CollectorRow> &rows, const CalendarOptions &options, const QUrl &calendar,
                     const CalendarState &state, const QList<dav::Resource> &members)
{
    Reconciled r;
    QHash<QString, const dav::Resource *> byUrl;
    for (const dav::Resource &m : members)
        byUrl.insert(dav::normalizedUrl(m.url).toString(QUrl::FullyEncoded), &m);
    QHash<QString, EntryCalendar> entries;
    for (EntryCalendar &e : CalendarPerEntry(rows, options))
        entries.insert(e.uid, std::move(e));

    QSet<QString> knownUrls;
    for (auto e = state.cbegin(); e != state.cend(); ++e) {
        const QString url = dav::normalizedUrl(e->url).toString(QUrl::FullyEncoded);
        const dav::Resource *m = byUrl.value(url);
        if (!m)
            continue; // gone from the server: forgotten, a present entry is written anew
        knownUrls.insert(url);
        if (!entries.contains(e.key())) {
            // A deletion candidate: only what the server shows as the suite's event, with the
            // UID it was written with and untouched since, is deleted.
            const ServerEvent seen = ReadServerEvent(m->data);
            // A stored empty event UID means the event carries its entry's own uid.
            const QString eventUid = e->eventUid.isEmpty() ? e.key() : e->eventUid;
            if (!seen.marked || seen.uid != eventUid) {
                r.notRecognised << e->name;
                continue;
            }
            // An event changed by someone else is still kept, so its Delete is sent with the
            // stored ETag and the server reports the conflict.
            if (m->etag != e->etag)
                r.changedByOthers << e->name;
        }
        // Recognised gone events and the events of present entries are carried over unchanged.
        r.state.insert(e.key(), *e);
    }
    for (const dav::Resource &m : members) {
        const QString url = dav::normalizedUrl(m.url).toString(QUrl::FullyEncoded);
        // Empty data means the member was not fetched; listed only fetches members inside the
        // calendar that the state does not know, and members outside the calendar are never
        // touched.
        if (knownUrls.contains(url) || m.data.isEmpty() || !InsideCalendar(m.url, calendar))
            continue;
        const ServerEvent seen = ReadServerEvent(m.data);
        if (!seen.marked || seen.uid.isEmpty())
            continue;
        const auto entry = entries.constFind(seen.uid);
        // Adopted only if no state record holds that uid yet, and the content equals the entry's
        // current bytes after sorting, without DTSTAMP.
        if (entry != entries.cend() && !r.state.contains(seen.uid) &&
            ReadServerEvent(entry->bytes).content == seen.content) {
            r.state.insert(seen.uid,
                           PublishedEvent{m.url, m.etag, EventHash(entry->bytes), rows.at(entry->row).name, {}});
            ++r.adopted;
            continue;
        }
        // When several members carry the same UID, the first one found is kept.
        if (r.state.contains(seen.uid) || r.others.contains(seen.uid))
            continue;
        // Taken over only on the user's word: its hash is none the suite would write, so a
        // present entry's event is written anew (If-Match), a gone entry's is deleted.
        r.others.insert(seen.uid, PublishedEvent{m.url, m.etag, QByteArray(), nameOfSummary(seen.summary), {}});
    }
    return r;
}

namespace {

// Indents each name by three spaces. Beyond kNamesShown only a count follows: 15 names give 12
// name lines and "... und 3 weitere".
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

// The counter lines always appear; every later section appears only when it has something to
// report, each set off by an empty line.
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
        // The names of all failures are listed, even though only the first failure's error text is
        // shown.
        QStringList names;
        for (const PublishSummary::Failure &f : s.failures)
            names << f.name;
        text << namesList(names);
        if (s.timedOut)
            text << QStringLiteral("Nach der ersten Zeitüberschreitung wurde nichts mehr gesendet.");
    }
    if (s.adopted > 0) {
        text << QString();
        // The missing side file is mentioned only when something was adopted, which is the case in
        // which it mattered.
        if (s.sideFileMissing)
            text << QStringLiteral("Die Datei, die die Termine der Sammlung verzeichnet, fehlte oder war unbrauchbar.");
        text << QStringLiteral("%1 Termine der Sammlung standen schon so auf dem Server und wurden übernommen.")
                    .arg(s.adopted);
    }
    if (!s.notRecognised.isEmpty()) {
        text << QString()
             << QStringLiteral("Nicht gelöscht, weil der Server sie nicht als Termine der Sammlung ausweist:");
        text << namesList(s.notRecognised);
    }
    if (s.deletionsKept > 0)
        text << QString() << QStringLiteral("Auf Ihre Antwort hin nicht gelöscht: %1 Termine.").arg(s.deletionsKept);
    return boxText(text);
}

// ---- Running a publish -----------------------------------------------------------------

CalendarPublish::CalendarPublish(CollectionModel &model, CollectorDisplay &display, const Clock &clock, QObject *parent)
    : QObject(parent), m_model(model), m_display(display), m_clock(clock)
{
}

// Returns false without starting when a publish is running, the collection has no name, or the
// side file cannot be written; the last two show a message. Otherwise it loads the state, marks
// the publish as running and starts listing; the publish ends later in finish, which emits
// finished.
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
    // What is sent must be recorded: a side file that cannot be written stops the publish
    // before its first request.
    if (int code = checkSideFileWritable(m_statePath)) {
        code = CollectionFiles::writeErrorCode(m_statePath, code);
        dialogs().message(m_display.dialogParent(), title,
                          boxText({QStringLiteral("Die Datei"), m_statePath,
                                   QStringLiteral("kann nicht geschrieben werden:"), defaultDetail(code), QString(),
                                   QStringLiteral("In ihr wird vermerkt, welche Termine auf dem Server von der "
                                                  "Sammlung stammen. Es wurde nichts an den Server geschickt."),
                                   QStringLiteral("Beheben Sie den Fehler und versuchen Sie es erneut !")}),
                          MsgIcon::Critical);
        return false;
    }
    const LoadedPublishState loaded = LoadPublishState(m_statePath);
    // m_state keeps every calendar so saveState can write the others back untouched;
    // m_calendarState is the working copy for this calendar.
    m_state = loaded.state;
    m_calendar = calendar;
    m_calendarState = m_state.calendars.value(CalendarKey(calendar));
    // Missing and broken files both count as missing, which the adoption question and the summary
    // mention.
    m_stateMissing = loaded.result != LoadedPublishState::Result::Read;
    // A broken file is reported but does not stop the publish: its state is empty, and events
    // already on the server are recognised by content.
    if (loaded.result == LoadedPublishState::Result::Broken) {
        dialogs().message(m_display.dialogParent(), title,
                          boxText({QStringLiteral("Die Datei ") + m_statePath,
                                   QStringLiteral("kann nicht gelesen werden oder ist beschädigt."), QString(),
                                   QStringLiteral("Termine der Sammlung, die schon auf dem Server stehen, werden an "
                                                  "ihrem Inhalt wiedererkannt;"),
                                   QStringLiteral("andere Termine werden nicht überschrieben und nicht gelöscht.")}),
                          MsgIcon::Exclamation);
    }
    m_running = true;
    m_stopped = false;
    m_client = &client;
    // Without a given name, the URL minus user info is shown.
    m_calendarName = calendarName.isEmpty() ? calendar.toString(QUrl::RemoveUserInfo) : calendarName;
    m_stateWriteError = 0;
    m_unsaved = 0;
    m_display.ShowBusy();
    Q_EMIT runningChanged(true);
    list();
    return true;
}

// Returns 0 when the path is usable. An existing non-regular entry that is not a link gives
// PathFileAccess, and a regular file that access(W_OK) refuses gives that errno's code. Everything
// else, including symlinks and a file not yet there, is decided by checkReplaceable.
int CalendarPublish::checkSideFileWritable(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isSymLink() && !info.isFile())
        return err::PathFileAccess;
    const QByteArray name = QFile::encodeName(path);
    if (info.isFile() && !info.isSymLink() && ::access(name.constData(), W_OK) != 0)
        return systemErrorCode(errno);
    return checkReplaceable(path, AtLink::Replace);
}

// First what the calendar holds: the suite's events the side file misses are taken back,
// and nothing is deleted that the server does not show as the suite's.
void CalendarPublish::list()
{
    // list is also the Retry path, so every piece of per-attempt data is reset here. m_summary
    // gets m_before, so an early finish already carries the calendar name.
    m_display.setStatusText(QStringLiteral(" Kalender wird gelesen.."));
    m_members.clear();
    m_before = PublishSummary{};
    m_before.calendar = m_calendarName;
    m_summary = m_before;
    m_plan = PublishPlan{m_calendar, {}, 0};
    m_results.clear();
    // The callback may arrive after this object is gone; the QPointer then reads null and the
    // answer is dropped.
    QPointer<CalendarPublish> self(this);
    m_client->listMembers(m_calendar, [self](const dav::Error &error, const QList<dav::Resource> &members) {
        if (self)
            self->listed(error, members);
    });
}

// Returns false when there is no error. Otherwise the publish ends before anything is sent. After
// a stop it ends silently; else the m_onFailure handler, when set, chooses: Retry lists again,
// Summary shows the message below, and any other choice ends without one. Clearing plan and
// results means finish counts nothing as not done.
bool CalendarPublish::failedBeforeSending(const dav::Error &error)
{
    if (!error)
        return false;
    if (error.kind == dav::ErrorKind::Stopped || m_stopped) {
        m_plan = PublishPlan{m_calendar, {}, 0};
        m_results.clear();
        finish(false);
        return true;
    }
    OnFailure onFailure = m_onFailure ? m_onFailure(error) : OnFailure::Summary;
    // Retrying needs a client to send with.
    if (onFailure == OnFailure::Retry && m_client) {
        list();
        return true;
    }
    m_plan = PublishPlan{m_calendar, {}, 0};
    m_results.clear();
    if (onFailure == OnFailure::Summary)
        dialogs().message(
            m_display.dialogParent(), QString::fromUtf8(kTitle),
            boxText({QStringLiteral("Kalender: ") + m_calendarName, QString(),
                     QStringLiteral("Der Kalender konnte nicht gelesen werden; nichts wurde geschrieben:"),
                     dav::ErrorText(error)}),
            MsgIcon::Exclamation);
    finish(false);
    return true;
}

// Fetches data only where it is needed: members the state does not know that lie inside the
// calendar (possible adoptions), and state members whose entry is gone (deletion candidates that
// must be checked).
void CalendarPublish::listed(const dav::Error &error, const QList<dav::Resource> &members)
{
    if (!m_running || failedBeforeSending(error))
        return;
    m_members = members;
    // The data of the members the state does not know (taken back when they are the suite's)
    // and of those it would delete (deleted only when they are).
    QSet<QString> present;
    // CalendarUids gives the uids the rows would publish now, which decides which state events are
    // deletion candidates.
    for (const QString &uid : CalendarUids(m_model.rows()))
        present.insert(uid);
    QSet<QString> known;
    QSet<QString> candidates;
    for (auto e = m_calendarState.cbegin(); e != m_calendarState.cend(); ++e) {
        const QString url = dav::normalizedUrl(e->url).toString(QUrl::FullyEncoded);
        known.insert(url);
        if (!present.contains(e.key()))
            candidates.insert(url);
    }
    QList<QUrl> toFetch;
    for (const dav::Resource &m : members) {
        const QString url = dav::normalizedUrl(m.url).toString(QUrl::FullyEncoded);
        if ((!known.contains(url) && InsideCalendar(m.url, m_calendar)) || candidates.contains(url))
            toFetch << m.url;
    }
    fetchData(toFetch);
}

// Takes up to kMultigetBatch URLs, multigets them, copies each returned body into the m_members
// item with the same normalized URL, then calls itself with the rest. An empty list moves on to
// plan. 250 URLs become three requests of 100, 100 and 50, sent one after another.
void CalendarPublish::fetchData(QList<QUrl> urls)
{
    if (urls.isEmpty()) {
        plan();
        return;
    }
    const QList<QUrl> batch = urls.mid(0, kMultigetBatch);
    // urls is taken by value, so removing the batch and capturing the remainder in the callback
    // leave the caller's list alone.
    urls.remove(0, batch.size());
    QPointer<CalendarPublish> self(this);
    m_client->multiget(m_calendar, dav::CollectionKind::Calendar, batch,
                       [self, urls](const dav::Error &error, const QList<dav::Resource> &got) {
                           // m_running is false once the publish was finished meanwhile, for
                           // example by stopNow.
                           if (!self || !self->m_running || self->failedBeforeSending(error))
                               return;
                           QHash<QString, QByteArray> data;
                           for (const dav::Resource &r : got)
                               data.insert(dav::normalizedUrl(r.url).toString(QUrl::FullyEncoded), r.data);
                           for (dav::Resource &m : self->m_members) {
                               const auto d = data.constFind(dav::normalizedUrl(m.url).toString(QUrl::FullyEncoded));
                               if (d != data.cend())
                                   m.data = *d;
                           }
                           self->fetchData(urls);
                       });
}

// Reconciles, asks at most two questions (both defaulting to No), records the result, builds the
// plan and sends it. On No, the `others` stay out of the state, so none of them can be deleted.
void CalendarPublish::plan()
{
    const QString title = QString::fromUtf8(kTitle);
    // The same options, with one moment of the clock, go to Reconcile and PlanPublish, so both
    // compare and send identical bytes.
    const CalendarOptions options{CalendarAlarmDays(), m_clock.now()};
    Reconciled r = Reconcile(m_model.rows(), options, m_calendar, m_calendarState, m_members);
    m_before.adopted = r.adopted;
    m_before.notRecognised = r.notRecognised;
    if (!r.others.isEmpty()) {
        // One question for all: events of the suite the side file does not list were written
        // by this collection before it was lost, or by another collection.
        const bool yes =
            dialogs().message(
                m_display.dialogParent(), title,
                boxText({QStringLiteral("Im Kalender \"%1\" stehen %2 Termine, die von Qavimor geschrieben wurden,")
                             .arg(m_calendarName)
                             .arg(r.others.size()),
                         QStringLiteral("aber nicht in der Datei ") + m_statePath,
                         m_stateMissing ? QStringLiteral("verzeichnet sind (die Datei fehlt oder ist unbrauchbar).")
                                        : QStringLiteral("verzeichnet sind."),
                         QString(), QStringLiteral("Sollen sie als Termine dieser Sammlung übernommen werden ?"),
                         QStringLiteral("(Übernommene Termine werden an die Sammlung angepasst, Termine ohne Eintrag "
                                        "gelöscht.)")}),
                MsgIcon::Question, MsgButtons::YesNo, MsgResult::No) == MsgResult::Yes;
        if (yes) {
            for (auto e = r.others.cbegin(); e != r.others.cend(); ++e)
                r.state.insert(e.key(), e.value());
            m_before.adopted += int(r.others.size());
        }
    }
    m_before.sideFileMissing = m_stateMissing && m_before.adopted > 0;
    // Compared with the loaded state before it is replaced; drops and adoptions then make the
    // state be saved before sending.
    const bool stateChanged = r.state != m_calendarState;
    m_calendarState = r.state;
    m_plan = PlanPublish(m_model.rows(), options, m_calendar, m_calendarState);
    // Events whose ETag changed since the suite wrote them are not deleted: the DELETE's
    // If-Match then gives the conflict, which is reported.
    qsizetype deletions = 0;
    for (const PublishStep &step : std::as_const(m_plan.steps))
        deletions += step.action == PublishStep::Action::Delete;
    // Confirmation is needed for more than kFewDeletions deletions, or for more than one that is
    // also more than half of the recorded events. For example, 3 deletions out of 4 events give 6
    // > 4, so the question is asked.
    if (deletions > kFewDeletions || (deletions > 1 && deletions * 2 > m_calendarState.size())) {
        QStringList names;
        for (const PublishStep &step : std::as_const(m_plan.steps))
            if (step.action == PublishStep::Action::Delete)
                names << step.name;
        QStringList text{QStringLiteral("Im Kalender \"%1\" würden %2 von %3 Terminen der Sammlung gelöscht:")
                             .arg(m_calendarName)
                             .arg(deletions)
                             .arg(m_calendarState.size()),
                         QString()};
        text << namesList(names) << QString() << QStringLiteral("Sollen sie gelöscht werden ?");
        if (dialogs().message(m_display.dialogParent(), title, boxText(text), MsgIcon::Question, MsgButtons::YesNo,
                              MsgResult::No) != MsgResult::Yes) {
            // Declining removes only the Delete steps; the gone events stay in the state, so the
            // next publish offers them again.
            m_plan.steps.removeIf([](const PublishStep &step) { return step.action == PublishStep::Action::Delete; });
            m_before.deletionsKept = int(deletions);
        }
    }
    if (stateChanged) {
        // What was taken back is recorded before anything is sent.
        m_unsaved = 1;
        saveState();
    }
    send();
}
// Sends every step at once without waiting; answers land in m_results by step index. finish also
// calls this to retry, so summary and results are reset from m_before each time.
void CalendarPublish::send()
{
    m_results = QList<std::optional<StepResult>>(m_plan.steps.size());
    m_done = 0;
    m_shownPercent = -1;
    m_summary = m_before;
    m_summary.calendar = m_calendarName;
    m_summary.unchanged = m_plan.unchanged;
    showProgress();
    if (m_plan.steps.isEmpty()) {
        // With nothing to send, finish runs from the event loop rather than inside the current
        // call chain.
        QMetaObject::invokeMethod(
            this, [this] { finish(); }, Qt::QueuedConnection);
        return;
    }
    const QByteArray type = QByteArrayLiteral("text/calendar; charset=utf-8");
    for (qsizetype i = 0; i < m_plan.steps.size(); ++i) {
        const PublishStep &step = m_plan.steps.at(i);
        QPointer<CalendarPublish> self(this);
        if (step.action == PublishStep::Action::Delete) {
            // The stored ETag goes with the DELETE as its If-Match condition.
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

// Graceful stop: the client aborts, unanswered requests report Stopped and count as not done, and
// the last answer finishes with a summary. A repeated call does nothing.
void CalendarPublish::stop()
{
    if (!m_running || m_stopped)
        return;
    m_stopped = true;
    m_display.setStatusText(QStringLiteral(" Schreiben wird abgebrochen.."));
    if (m_client)
        m_client->abort();
}

// Ends at once without a summary. Unanswered steps count as not done and the state is saved; late
// answers then find m_running false or an empty m_results and are dropped.
void CalendarPublish::stopNow()
{
    if (!m_running)
        return;
    m_stopped = true;
    if (m_client)
        m_client->abort();
    finish(false);
}

// Ignores answers that come after finish, fall out of range or repeat an index already answered. A
// failed Create while the publish is still going fetches the resource before the result counts.
void CalendarPublish::stepDone(qsizetype index, const StepResult &result)
{
    if (!m_running || index < 0 || index >= m_results.size() || m_results.at(index))
        return;
    m_results[index] = result;
    const PublishStep &step = m_plan.steps.at(index);
    if (step.action == PublishStep::Action::Create && result.error.kind == dav::ErrorKind::Conflict && m_client &&
        !m_stopped) {
        // Someone wrote there after the calendar was read: perhaps a request of a publish
        // that was killed, which the server finished only now. Exactly the suite's event
        // is taken back; anything else stays a conflict.
        QPointer<CalendarPublish> self(this);
        // A failed GET passes empty data and an empty ETag, so the check fails and the original
        // conflict stands.
        m_client->get(step.url, [self, index, result](const dav::Error &error, const dav::Resource &resource) {
            if (self)
                self->createConflictChecked(index, result, error ? QByteArray() : resource.data,
                                            error ? QString() : resource.etag);
        });
        return;
    }
    conclude(index, result);
}

void CalendarPublish::createConflictChecked(qsizetype index, const StepResult &result, const QByteArray &data,
                                            const QString &etag)
{
    if (!m_running)
        return;
    const PublishStep &step = m_plan.steps.at(index);
    const ServerEvent seen = ReadServerEvent(data);
    // Taken back only with a server ETag, the mark, this step's uid, and content equal to the
    // bytes that were to be sent. It then counts as adopted and unchanged rather than created.
    if (!etag.isEmpty() && seen.marked && seen.uid == step.uid && seen.content == ReadServerEvent(step.bytes).content) {
        m_calendarState.insert(step.uid, PublishedEvent{step.url, etag, step.hash, step.name, step.eventUid});
        ++m_summary.adopted;
        ++m_summary.unchanged;
        ++m_unsaved;
        // nullopt tells conclude the step is already accounted for. m_results still holds the
        // conflict, so finish will not count it as not done.
        conclude(index, std::nullopt);
        return;
    }
    conclude(index, result);
}

// Counts the step as done and applies its result unless it was already accounted for. Success
// raises m_unsaved, and the state is saved every kSaveEvery successes. The last answer finishes
// the publish.
void CalendarPublish::conclude(qsizetype index, const std::optional<StepResult> &taken)
{
    // Adopted steps get an error-free result, so the timeout test below does not fire for them.
    const StepResult result = taken.value_or(StepResult{});
    ++m_done;
    if (taken) {
        ApplyResult(m_plan.steps.at(index), result, m_calendarState, m_summary);
        if (!result.error)
            ++m_unsaved;
    }
    // A server that lets one request time out mostly lets them all: the rest is not sent,
    // and one box says it.
    if (result.error.kind == dav::ErrorKind::Timeout && !m_stopped) {
        m_summary.timedOut = true;
        m_stopped = true;
        if (m_client)
            m_client->abort();
        // When the timeout was itself the last answer, no aborted request is left to call finish.
        if (m_done == m_plan.steps.size())
            finish();
        return; // the aborted requests report Stopped, the last of them finishes
    }
    if (m_done == m_plan.steps.size()) {
        finish();
        return;
    }
    // Recorded as the publish goes (a few requests at a time): a publish killed mid-way
    // leaves a side file that knows what reached the server.
    if (m_unsaved >= kSaveEvery)
        saveState();
    if (!m_stopped)
        showProgress();
}

// Writes only after changes since the last save. A calendar left without events is removed from
// the file instead of being written as an empty list. Only the first write error is kept for
// finish to report; later saves are still attempted.
void CalendarPublish::saveState()
{
    if (m_unsaved == 0)
        return;
    m_unsaved = 0;
    const QString key = CalendarKey(m_calendar);
    if (m_calendarState.isEmpty())
        m_state.calendars.remove(key);
    else
        m_state.calendars.insert(key, m_calendarState);
    if (const int code = SavePublishState(m_statePath, m_state, m_model.currentPath()); code != 0 && !m_stateWriteError)
        m_stateWriteError = code;
}

// Whole percent by integer division: 7 of 9 steps give 77. The status text changes only when the
// number does.
void CalendarPublish::showProgress()
{
    const qsizetype total = m_plan.steps.size();
    const int percent = total == 0 ? 100 : int(m_done * 100 / total);
    if (percent == m_shownPercent)
        return;
    m_shownPercent = percent;
    m_display.setStatusText(QStringLiteral(" Kalender wird geschrieben.. %1 %").arg(percent));
}

// The single exit of a running publish. It may restart sending once more: when the summary is
// wanted, nothing succeeded, and the only problems are failures, the handler can choose Retry with
// the same plan. Otherwise it saves, stops running, reports any side-file write error, shows the
// summary unless the handler answered Shown, and emits runningChanged(false) and finished.
void CalendarPublish::finish(bool showSummary)
{
    if (!m_running)
        return;
    // Steps without an answer (a stop before they were sent) are not done.
    for (qsizetype i = 0; i < m_results.size(); ++i)
        if (!m_results.at(i))
            ApplyResult(m_plan.steps.at(i), std::nullopt, m_calendarState, m_summary);
    m_results.clear();
    OnFailure onFailure = OnFailure::Summary;
    // Only successes count here; conflicts and not-done steps are tested separately below.
    const bool nothingDone = m_summary.created + m_summary.changed + m_summary.deleted == 0;
    if (showSummary && m_onFailure && nothingDone && m_summary.conflicts.isEmpty() && m_summary.notDone == 0 &&
        !m_summary.failures.isEmpty() && m_client) {
        onFailure = m_onFailure(m_summary.failures.first().error);
        if (onFailure == OnFailure::Retry) {
            send();
            return;
        }
    }
    const QString title = QString::fromUtf8(kTitle);
    saveState();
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
                                                  "Schreiben an ihrem Inhalt wiedererkannt,"),
                                   QStringLiteral("soweit er sich nicht geändert hat."),
                                   QStringLiteral("Beheben Sie den Fehler und versuchen Sie es erneut !")}),
                          MsgIcon::Critical);
    }
    // `clean` only chooses the icon of the summary box: information when nothing went wrong,
    // exclamation otherwise.
    const bool clean = m_summary.conflicts.isEmpty() && m_summary.failures.isEmpty() && m_summary.notDone == 0 &&
                       m_summary.notRecognised.isEmpty();
    if (showSummary && onFailure != OnFailure::Shown)
        dialogs().message(m_display.dialogParent(), title, SummaryText(m_summary),
                          clean ? MsgIcon::Information : MsgIcon::Exclamation);
    Q_EMIT runningChanged(false);
    Q_EMIT finished();
}

} // namespace qav
