#include "server/contactsync.h"
#include "collection/sidefile.h"

#include "core/collectionfile.h"
#include "core/errors.h"
#include "core/filereplace.h"
#include "core/regularfile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace qav::contacts {

namespace {

constexpr auto kFormat = "Qavimor-Adressbuch";
constexpr int kVersion = 1;
// A side file larger than this is no side file of ours (a few thousand cards take well under it).
constexpr qint64 kMaxSideFileBytes = 64 * 1024 * 1024;

QString kindName(EntryKind::Kind k)
{
    switch (k) {
    case EntryKind::Birthday: return QStringLiteral("birthday");
    case EntryKind::Anniversary: return QStringLiteral("anniversary");
    case EntryKind::Other: return QStringLiteral("other");
    }
    return {};
}

std::optional<EntryKind::Kind> kindFromName(const QString &name)
{
    for (EntryKind::Kind k : {EntryKind::Birthday, EntryKind::Anniversary, EntryKind::Other})
        if (kindName(k) == name)
            return k;
    return std::nullopt;
}

CollectorRow rowOf(const vcard::Entry &e)
{
    return {e.name, e.date, e.zodiac, e.remark, e.symbol, false};
}

QString entryKey(const CollectorRow &r)
{
    return QStringList{r.name, r.date, r.zodiac, r.remark, QString::number(r.symbol)}.join(QChar(0x1f));
}

// The rows of the collection, found by their whole content or by their name; each row is
// taken by at most one entry of a card.
class RowIndex {
public:
    explicit RowIndex(const QList<CollectorRow> &rows) : m_rows(rows)
    {
        for (int i = 0; i < rows.size(); ++i) {
            m_byEntry[entryKey(rows.at(i))].append(i);
            m_byName[rows.at(i).name].append(i);
        }
    }
    // An unclaimed row equal to `row`, claimed; -1 when none.
    int takeExact(const CollectorRow &row)
    {
        const auto it = m_byEntry.constFind(entryKey(row));
        if (it == m_byEntry.constEnd())
            return -1;
        for (int i : *it)
            if (!m_claimed.contains(i)) {
                m_claimed.insert(i);
                return i;
            }
        return -1;
    }
    // The row the user made of `row`: an unclaimed row of the same name that keeps most of
    // its date, remark and symbol (at least one of them), claimed; -1 when none.
    int takeChanged(const CollectorRow &row)
    {
        const auto it = m_byName.constFind(row.name);
        if (it == m_byName.constEnd())
            return -1;
        int best = -1;
        int bestScore = 0;
        for (int i : *it) {
            if (m_claimed.contains(i))
                continue;
            const CollectorRow &r = m_rows.at(i);
            const int score = int(r.date == row.date) + int(r.remark == row.remark) + int(r.symbol == row.symbol);
            if (score > bestScore) {
                best = i;
                bestScore = score;
            }
        }
        if (best >= 0)
            m_claimed.insert(best);
        return best;
    }

private:
    const QList<CollectorRow> &m_rows;
    QHash<QString, QList<int>> m_byEntry;
    QHash<QString, QList<int>> m_byName;
    QSet<int> m_claimed;
};

// The entries of a card with their kinds, numbered within each kind.
QList<SyncedEntry> entriesOf(const QList<vcard::Entry> &entries)
{
    QList<SyncedEntry> out;
    for (const vcard::Entry &e : entries) {
        EntryKind kind = kindOf(e);
        for (const SyncedEntry &before : out)
            if (before.kind.kind == kind.kind && before.kind.label == kind.label)
                ++kind.number;
        out.append({kind, rowOf(e)});
    }
    return out;
}

} // namespace

EntryKind kindOf(const vcard::Entry &entry)
{
    if (entry.symbol == vcard::kBirthdaySymbol)
        return {EntryKind::Birthday, QString(), 0};
    if (entry.symbol == vcard::kAnniversarySymbol)
        return {EntryKind::Anniversary, QString(), 0};
    return {EntryKind::Other, entry.remark, 0};
}

bool sameEntry(const CollectorRow &a, const CollectorRow &b)
{
    return a.name == b.name && a.date == b.date && a.zodiac == b.zodiac && a.remark == b.remark && a.symbol == b.symbol;
}

const SyncedCard *SyncState::card(const QString &href) const
{
    for (const SyncedCard &c : cards)
        if (c.href == href)
            return &c;
    return nullptr;
}

// ---- The side file ------------------------------------------------------------------

QString sideFilePath(const QString &collectionPath)
{
    return collectionPath + QStringLiteral(".adressbuch");
}

QByteArray toJson(const SyncState &state)
{
    QJsonArray cards;
    for (const SyncedCard &c : state.cards) {
        QJsonArray entries;
        for (const SyncedEntry &e : c.entries) {
            QJsonObject o{{"kind", kindName(e.kind.kind)}, {"name", e.row.name},     {"date", e.row.date},
                          {"zodiac", e.row.zodiac},        {"remark", e.row.remark}, {"symbol", e.row.symbol}};
            if (e.kind.kind == EntryKind::Other)
                o.insert(QStringLiteral("label"), e.kind.label);
            if (e.kind.number > 0)
                o.insert(QStringLiteral("number"), e.kind.number);
            entries.append(o);
        }
        cards.append(QJsonObject{{"href", c.href}, {"etag", c.etag}, {"uid", c.uid}, {"entries", entries}});
    }
    const QJsonObject root{{"format", QLatin1String(kFormat)},
                           {"version", kVersion},
                           {"addressBook", state.addressBook.toString()},
                           {"syncToken", state.syncToken},
                           {"cards", cards}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<SyncState> fromJson(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(kFormat) ||
        root.value(QStringLiteral("version")).toInt(-1) != kVersion)
        return std::nullopt;
    auto isString = [](const QJsonObject &o, const char *key) { return o.value(QLatin1String(key)).isString(); };
    if (!isString(root, "addressBook") || !isString(root, "syncToken") ||
        !root.value(QStringLiteral("cards")).isArray())
        return std::nullopt;
    SyncState state;
    state.addressBook = QUrl(root.value(QStringLiteral("addressBook")).toString());
    state.syncToken = root.value(QStringLiteral("syncToken")).toString();
    for (const QJsonValue &cv : root.value(QStringLiteral("cards")).toArray()) {
        if (!cv.isObject())
            return std::nullopt;
        const QJsonObject co = cv.toObject();
        if (!isString(co, "href") || !isString(co, "etag") || !isString(co, "uid") ||
            !co.value(QStringLiteral("entries")).isArray())
            return std::nullopt;
        SyncedCard card{co.value(QStringLiteral("href")).toString(),
                        co.value(QStringLiteral("etag")).toString(),
                        co.value(QStringLiteral("uid")).toString(),
                        {}};
        for (const QJsonValue &ev : co.value(QStringLiteral("entries")).toArray()) {
            if (!ev.isObject())
                return std::nullopt;
            const QJsonObject eo = ev.toObject();
            const std::optional<EntryKind::Kind> kind = kindFromName(eo.value(QStringLiteral("kind")).toString());
            const int symbol = eo.value(QStringLiteral("symbol")).toInt(0);
            if (!kind || !isString(eo, "name") || !isString(eo, "date") || !isString(eo, "zodiac") ||
                !isString(eo, "remark") || symbol < 1 || symbol > kSymbolCount)
                return std::nullopt;
            SyncedEntry entry;
            entry.kind = {*kind, eo.value(QStringLiteral("label")).toString(),
                          std::max(0, eo.value(QStringLiteral("number")).toInt(0))};
            entry.row = {eo.value(QStringLiteral("name")).toString(),
                         eo.value(QStringLiteral("date")).toString(),
                         eo.value(QStringLiteral("zodiac")).toString(),
                         eo.value(QStringLiteral("remark")).toString(),
                         symbol,
                         false};
            card.entries.append(entry);
        }
        state.cards.append(card);
    }
    return state;
}

namespace {

// The collection file's content as a hash: the side file records the collection it was
// written with, so one left from before (a save killed between the two files) is known.
QString collectionHash(const QString &collectionPath)
{
    QFile file;
    if (openRegularFile(file, collectionPath) != 0)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

std::optional<SyncState> readSideFile(const QString &collectionPath, bool *stale)
{
    if (stale)
        *stale = false;
    QFile file;
    if (openRegularFile(file, sideFilePath(collectionPath)) != 0 || file.size() > kMaxSideFileBytes)
        return std::nullopt;
    const QByteArray bytes = file.read(kMaxSideFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    std::optional<SyncState> state = fromJson(bytes);
    if (!state)
        return state;
    const QString recorded = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("collection")).toString();
    if (!recorded.isEmpty() && recorded != collectionHash(collectionPath)) {
        // Not the collection as it was saved with it: the next fetch compares every card
        // with the rows (entries standing there already are taken, not added again).
        state->syncToken.clear();
        if (stale)
            *stale = true;
    }
    return state;
}

int writeSideFile(const QString &collectionPath, const SyncState &state)
{
    const QString path = sideFilePath(collectionPath);
    if (state.isEmpty()) {
        // A side file left from another collection of this name would describe rows it never had.
        const QFileInfo old(path);
        if ((old.exists() || old.isSymLink()) && !old.isDir() && !QFile::remove(path))
            return err::PermissionDenied;
        return 0;
    }
    QJsonObject root = QJsonDocument::fromJson(toJson(state)).object();
    root.insert(QStringLiteral("collection"), collectionHash(collectionPath));
    return replaceSideFile(path, QJsonDocument(root).toJson(QJsonDocument::Indented), collectionPath);
}

// ---- A card's UID --------------------------------------------------------------------

QString cardUid(const QByteArray &card)
{
    // Unfold: a line break followed by a blank or a tab continues the line.
    QByteArray text = card;
    text.replace("\r\n ", "").replace("\r\n\t", "").replace("\n ", "").replace("\n\t", "");
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // The name ends at ";" or ":"; a group prefix ("item1.") is not part of it.
        qsizetype colon = -1;
        bool quoted = false;
        for (qsizetype i = 0; i < line.size() && colon < 0; ++i) {
            if (line.at(i) == '"')
                quoted = !quoted;
            else if (line.at(i) == ':' && !quoted)
                colon = i;
        }
        if (colon < 0)
            continue;
        QByteArray name = line.left(colon);
        if (const qsizetype semi = name.indexOf(';'); semi >= 0)
            name.truncate(semi);
        if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
            name = name.mid(dot + 1);
        if (name.trimmed().compare("UID", Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(line.mid(colon + 1)).trimmed();
    }
    return {};
}

// ---- The plan ------------------------------------------------------------------------

Plan makePlan(const ServerReport &report, const SyncState &lastState, const QList<CollectorRow> &rows)
{
    // What was fetched from another address book says nothing about this one.
    const SyncState last = lastState.addressBook == report.addressBook ? lastState : SyncState{};
    Plan plan;
    plan.state.addressBook = report.addressBook;
    plan.state.syncToken = report.syncToken;
    plan.missing = report.missing;
    plan.state.cards = last.cards;

    // Every entry of the last fetch finds its row first by its whole content, so a row the
    // user left alone is never taken for another entry's changed row.
    RowIndex index(rows);
    QHash<QString, QList<int>> located; // href -> row of each entry (-1: none)
    for (const SyncedCard &card : last.cards) {
        QList<int> at;
        for (const SyncedEntry &e : card.entries)
            at.append(index.takeExact(e.row));
        located.insert(card.href, at);
    }
    QSet<QString> touched;
    for (const ServerCard &c : report.changed)
        touched.insert(c.href);
    for (const QString &href : report.removed)
        touched.insert(href);
    for (const SyncedCard &card : last.cards) {
        if (!touched.contains(card.href))
            continue;
        QList<int> &at = located[card.href];
        for (int i = 0; i < card.entries.size(); ++i)
            if (at[i] < 0)
                at[i] = index.takeChanged(card.entries.at(i).row);
    }

    // The cards by their href (a book holds thousands).
    QHash<QString, qsizetype> lastAt;
    for (qsizetype i = 0; i < last.cards.size(); ++i)
        lastAt.insert(last.cards.at(i).href, i);
    auto lastCard = [&](const QString &href) -> const SyncedCard * {
        const auto it = lastAt.constFind(href);
        return it == lastAt.constEnd() ? nullptr : &last.cards.at(*it);
    };
    QHash<QString, qsizetype> stateAt = lastAt; // plan.state.cards starts as last.cards

    for (const ServerCard &server : report.changed) {
        const SyncedCard *old = lastCard(server.href);
        if (old && !old->etag.isEmpty() && old->etag == server.etag)
            continue; // unchanged since the last fetch
        // Through the same reader as a contacts file, counted the same way.
        const vcard::Result read = vcard::parse(server.data);
        if (!read.isVCard) {
            ++plan.cards;
            ++plan.skippedCards;
        } else {
            plan.cards += read.cards;
            plan.skippedCards += read.skippedCards;
            plan.skippedDates += read.skippedDates;
            plan.changedNames += read.changedNames;
            plan.unknownCharsetCards += read.unknownCharsetCards;
            for (const QString &charset : read.unknownCharsets)
                if (!plan.unknownCharsets.contains(charset, Qt::CaseInsensitive))
                    plan.unknownCharsets << charset;
        }
        SyncedCard card{server.href, server.etag, cardUid(server.data), entriesOf(read.entries)};
        if (card.uid.isEmpty())
            card.uid = server.href;
        const QList<int> oldRows = old ? located.value(server.href) : QList<int>();
        QList<bool> oldKept(old ? old->entries.size() : 0, false);
        for (SyncedEntry &entry : card.entries) {
            int oldAt = -1;
            if (old)
                for (int i = 0; i < old->entries.size() && oldAt < 0; ++i)
                    if (old->entries.at(i).kind == entry.kind)
                        oldAt = i;
            const int row = oldAt >= 0 ? oldRows.value(oldAt, -1) : -1;
            if (oldAt >= 0)
                oldKept[oldAt] = true;
            if (row < 0) {
                // New, or its row is gone from the collection: added, unless it stands there already.
                if (index.takeExact(entry.row) >= 0)
                    ++plan.duplicates;
                else
                    plan.added.append(entry.row);
                continue;
            }
            const CollectorRow &now = rows.at(row);
            const CollectorRow &added = old->entries.at(oldAt).row;
            if (sameEntry(now, entry.row) || sameEntry(added, entry.row))
                continue; // nothing new from the card (the user's own changes stand)
            if (sameEntry(now, added))
                plan.replaced.append({row, entry.row});
            else
                plan.userChanged.append({row, entry.row});
        }
        // A date gone from the card: its row is offered like a deleted card's.
        for (int i = 0; i < oldKept.size(); ++i)
            if (!oldKept.at(i) && oldRows.value(i, -1) >= 0)
                plan.removable.append(Plan::Offer{oldRows.at(i)});
        if (const auto at = stateAt.constFind(server.href); at != stateAt.constEnd()) {
            plan.state.cards[*at] = card;
        } else {
            stateAt.insert(server.href, plan.state.cards.size());
            plan.state.cards.append(card);
        }
    }

    QSet<QString> gone;
    for (const QString &href : report.removed) {
        if (!lastCard(href) || gone.contains(href))
            continue;
        for (int row : located.value(href))
            if (row >= 0)
                plan.removable.append(Plan::Offer{row});
        gone.insert(href);
    }
    plan.state.cards.removeIf([&gone](const SyncedCard &c) { return gone.contains(c.href); });
    std::sort(plan.removable.begin(), plan.removable.end(),
              [](const Plan::Offer &a, const Plan::Offer &b) { return a.row < b.row; });
    return plan;
}

int applyPlan(CollectionModel &model, const Plan &plan, const QList<bool> &overwrite, bool removeOffered)
{
    bool changed = false;
    auto replace = [&](int row, CollectorRow with) {
        if (row < 0 || row >= model.rowCount())
            return;
        with.dimmed = model.row(row).dimmed;
        model.setRow(row, with);
        changed = true;
    };
    for (const Plan::Replace &r : plan.replaced)
        replace(r.row, r.with);
    for (int i = 0; i < plan.userChanged.size(); ++i)
        if (overwrite.value(i, false))
            replace(plan.userChanged.at(i).row, plan.userChanged.at(i).card);
    int removed = 0;
    if (removeOffered && !plan.removable.isEmpty()) {
        QList<int> rows;
        for (const Plan::Offer &o : plan.removable)
            if (o.row >= 0 && o.row < model.rowCount() && !rows.contains(o.row))
                rows.append(o.row);
        std::sort(rows.begin(), rows.end(), std::greater<int>());
        // From the last row up, in runs, so the rows above keep their numbers.
        for (int i = 0; i < rows.size();) {
            int first = rows.at(i);
            int count = 1;
            while (i + count < rows.size() && rows.at(i + count) == first - 1) {
                --first;
                ++count;
            }
            model.removeEntries(first, count);
            removed += count;
            i += count;
        }
        changed = changed || removed > 0;
    }
    model.appendRows(plan.added);
    if (!plan.added.isEmpty() || removed > 0)
        model.setEntryCount(std::max<qint64>(0, model.entryCount() + plan.added.size() - removed));
    if (changed || !plan.added.isEmpty())
        model.setModified(true);
    return removed;
}

} // namespace qav::contacts
