/*
 * Keeps the collection's rows in one list and offers them to views as a flat table of name,
 * anniversary, zodiac and remark, with the symbol and the dimming in their own roles. Most changes
 * first report to the journal, when one is set, what they are about to do, with the old rows and
 * positions, and only then touch the list. insertRowsAt, takeRows, putRowsAt, takeRowsAt, swapRows
 * and flipDimmed change the list without reporting to it. Bulk changes choose between per-run
 * insert or remove signals and a full model reset: up to kFewRuns runs go one by one, while more
 * runs, or several rows into an empty list, reset the model. The entry count, modified flag,
 * current path and shown name live beside the rows, and reset() returns all of them to the empty
 * unnamed state.
 */
#include "collection/collectionmodel.h"

#include "core/symbolnames.h"

#include <numeric>

namespace qav {

CollectionModel::CollectionModel(QObject *parent) : QAbstractTableModel(parent) {}

namespace {

// The runs of ascending positions: first position and length.
QList<std::pair<int, int>> runsOf(const QList<int> &positions)
{
    QList<std::pair<int, int>> runs;
    for (const int p : positions) {
        // A position equal to the end of the last run extends that run, and any other position
        // opens a new one. For example, 2,3,4,7,8 gives (2,3) and (7,2); unsorted or repeated
        // positions only yield more runs.
        if (!runs.isEmpty() && runs.last().first + runs.last().second == p)
            ++runs.last().second;
        else
            runs.append({p, 1});
    }
    return runs;
}

} // namespace

void CollectionModel::appendRows(const QList<CollectorRow> &rows)
{
    if (rows.isEmpty())
        return;
    // The journal is told the start and the count before the list grows, so the start equals the
    // current size.
    if (m_journal)
        m_journal->rowsInserted(int(m_rows.size()), int(rows.size()));
    // Several rows into an empty list are signalled as a reset, which views take in one pass. A
    // single row, or rows behind existing ones, go through the insert signals as one range.
    if (m_rows.isEmpty() && rows.size() > 1) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    m_rows.append(rows);
    endInsertRows();
}

void CollectionModel::appendRow(const CollectorRow &row)
{
    appendRows({row});
}

void CollectionModel::setRow(int r, const CollectorRow &row)
{
    if (r < 0 || r >= m_rows.size())
        return;
    // Only a real change is journalled, with the old row so that it can be put back. dataChanged
    // is emitted either way, across every column.
    if (m_journal && !(m_rows.at(r) == row))
        m_journal->rowReplaced(r, m_rows.at(r));
    m_rows[r] = row;
    Q_EMIT dataChanged(index(r, 0), index(r, ColumnCount - 1));
}

void CollectionModel::removeEntries(int first, int count)
{
    // Out-of-range or empty requests are ignored without a signal.
    if (first < 0 || count <= 0 || first + count > m_rows.size())
        return;
    if (m_journal) {
        // The positions are spelled out for the journal; for example, first 3 and count 2 give 3
        // and 4, together with copies of those rows.
        QList<int> positions(count);
        std::iota(positions.begin(), positions.end(), first);
        m_journal->rowsRemoved(positions, m_rows.mid(first, count));
    }
    removeRun(first, count);
}

void CollectionModel::removeRun(int first, int count)
{
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    m_rows.remove(first, count);
    endRemoveRows();
}

qsizetype CollectionModel::removeRowsWhere(const std::function<bool(const CollectorRow &)> &remove)
{
    // The runs of rows to go, first row and count, from the last to the first.
    QList<std::pair<int, int>> runs;
    // Scanning from the end, each matching row is widened backwards to the start of its run, and
    // the scan resumes just before that run. For example, rows 2, 3, 4 and 7 going yield (7,1) and
    // then (2,3). Some rows are tested twice, so the predicate must give the same answer each
    // time.
    for (int r = int(m_rows.size()) - 1; r >= 0; --r) {
        if (!remove(m_rows.at(r)))
            continue;
        int first = r;
        while (first > 0 && remove(m_rows.at(first - 1)))
            --first;
        runs.append({first, r - first + 1});
        r = first;
    }
    qsizetype removed = 0;
    for (const auto &run : runs)
        removed += run.second;
    if (m_journal && removed > 0) {
        QList<int> positions;
        QList<CollectorRow> rows;
        positions.reserve(removed);
        rows.reserve(removed);
        // Runs are stored last to first, so they are walked in reverse to give the journal
        // ascending positions.
        for (auto run = runs.crbegin(); run != runs.crend(); ++run)
            for (int r = run->first; r < run->first + run->second; ++r) {
                positions.append(r);
                rows.append(m_rows.at(r));
            }
        m_journal->rowsRemoved(positions, rows);
    }
    // Removing runs last to first keeps the positions of the earlier runs valid. Past kFewRuns,
    // the list is filtered in one pass under a reset, which asks the predicate about every row
    // once more.
    if (runs.size() <= kFewRuns) {
        for (const auto &[first, count] : runs)
            removeRun(first, count);
        return removed;
    }
    beginResetModel();
    m_rows.removeIf(remove);
    endResetModel();
    return removed;
}

bool CollectionModel::reorder(const QList<int> &order)
{
    // order[i] is the old position of the row that ends up at i; for example, 2,0,1 turns A,B,C
    // into C,A,B. An order of the wrong length, or the identity, changes nothing and returns
    // false.
    if (order.size() != m_rows.size())
        return false;
    bool moved = false;
    for (int i = 0; i < order.size() && !moved; ++i)
        moved = order.at(i) != i;
    if (!moved)
        return false;
    if (m_journal)
        m_journal->rowsReordered(order);
    QList<CollectorRow> sorted;
    sorted.reserve(m_rows.size());
    for (const int from : order)
        sorted.append(m_rows.at(from));
    // The rows are swapped between layout signals with a vertical sort hint rather than a reset.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_rows = std::move(sorted);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

void CollectionModel::clear()
{
    if (m_rows.isEmpty())
        return;
    // Every row goes to the journal with its position, so clearing can be undone like any other
    // removal.
    if (m_journal) {
        QList<int> positions(m_rows.size());
        std::iota(positions.begin(), positions.end(), 0);
        m_journal->rowsRemoved(positions, m_rows);
    }
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void CollectionModel::setDimmed(int r, bool dimmed)
{
    // An unchanged flag returns early, so neither the journal nor the views hear of a no-op.
    if (r < 0 || r >= m_rows.size() || m_rows.at(r).dimmed == dimmed)
        return;
    if (m_journal)
        m_journal->dimmingFlipped({r});
    m_rows[r].dimmed = dimmed;
    Q_EMIT dataChanged(index(r, 0), index(r, ColumnCount - 1), {DimmedRole, Qt::AccessibleDescriptionRole});
}

int CollectionModel::setDimmedWhere(const std::function<bool(int, const CollectorRow &)> &dimmed)
{
    int first = -1, last = -1, newlyDimmed = 0;
    QList<int> flipped;
    // Only rows whose flag differs from the predicate are flipped. One dataChanged then spans the
    // first to the last flipped row, including unchanged rows between them. The result counts only
    // rows turned on: turning rows 1 and 4 on and row 2 off returns 2.
    for (int r = 0; r < m_rows.size(); ++r) {
        const bool on = dimmed(r, m_rows.at(r));
        if (m_rows.at(r).dimmed == on)
            continue;
        if (m_journal)
            flipped.append(r);
        m_rows[r].dimmed = on;
        newlyDimmed += on ? 1 : 0;
        if (first < 0)
            first = r;
        last = r;
    }
    if (m_journal && !flipped.isEmpty())
        m_journal->dimmingFlipped(flipped);
    if (first >= 0)
        Q_EMIT dataChanged(index(first, 0), index(last, ColumnCount - 1), {DimmedRole, Qt::AccessibleDescriptionRole});
    return newlyDimmed;
}

void CollectionModel::rowsChangedBetween(int first, int last, const QList<int> &roles)
{
    // When first is greater than last, nothing changed; swapRows and flipDimmed start at size and
    // -1 for that reason.
    if (first <= last)
        Q_EMIT dataChanged(index(first, 0), index(last, ColumnCount - 1), roles);
}

void CollectionModel::insertRowsAt(int first, QList<CollectorRow> rows)
{
    if (rows.isEmpty() || first < 0 || first > m_rows.size())
        return;
    // As in appendRows, several rows into an empty list become a reset.
    if (m_rows.isEmpty() && rows.size() > 1) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    if (first == m_rows.size()) {
        m_rows.append(std::move(rows));
    } else {
        // Default rows are inserted first and then overwritten by moving, because inserting a
        // count takes a single value.
        m_rows.insert(first, rows.size(), CollectorRow{});
        std::move(rows.begin(), rows.end(), m_rows.begin() + first);
    }
    endInsertRows();
}

QList<CollectorRow> CollectionModel::takeRows(int first, int count)
{
    if (first < 0 || count <= 0 || first + count > m_rows.size())
        return {};
    QList<CollectorRow> taken = m_rows.mid(first, count);
    // Copies are taken before removal. Taking every row of a list with more than one row resets
    // the model.
    if (count == m_rows.size() && count > 1) {
        beginResetModel();
        m_rows.clear();
        endResetModel();
    } else {
        removeRun(first, count);
    }
    return taken;
}

void CollectionModel::putRowsAt(const QList<int> &positions, QList<CollectorRow> rows)
{
    // Positions are ascending places in the merged list, and the last must lie below the new size.
    // For example, with 5 rows, putting two rows at 1 and 6 makes 7 rows.
    if (positions.isEmpty() || positions.size() != rows.size() || positions.last() >= m_rows.size() + rows.size())
        return;
    const QList<std::pair<int, int>> runs = runsOf(positions);
    if (runs.size() <= kFewRuns && !(m_rows.isEmpty() && rows.size() > 1)) {
        // Ascending: each run goes where it stands in the end, the runs before it are in place.
        qsizetype next = 0;
        for (const auto &[first, count] : runs) {
            beginInsertRows(QModelIndex(), first, first + count - 1);
            m_rows.insert(first, count, CollectorRow{});
            for (int i = 0; i < count; ++i)
                m_rows[first + i] = std::move(rows[next++]);
            endInsertRows();
        }
        return;
    }
    // The merge walks every final place: it puts a given row where the next position matches, and
    // the next kept row otherwise. For example, kept A,B,C with X,Y at 0 and 2 give X,A,Y,B,C.
    QList<CollectorRow> merged;
    merged.reserve(m_rows.size() + rows.size());
    qsizetype kept = 0, put = 0;
    const qsizetype total = m_rows.size() + rows.size();
    for (qsizetype at = 0; at < total; ++at) {
        if (put < positions.size() && positions.at(put) == at)
            merged.append(std::move(rows[put++]));
        else
            merged.append(std::move(m_rows[kept++]));
    }
    beginResetModel();
    m_rows = std::move(merged);
    endResetModel();
}

QList<CollectorRow> CollectionModel::takeRowsAt(const QList<int> &positions)
{
    // Only the first and the last position are checked, so the positions must be ascending and
    // without repeats.
    if (positions.isEmpty() || positions.first() < 0 || positions.last() >= m_rows.size())
        return {};
    QList<CollectorRow> taken;
    taken.reserve(positions.size());
    for (const int p : positions)
        taken.append(m_rows.at(p));
    const QList<std::pair<int, int>> runs = runsOf(positions);
    // Taking every row goes through the one-pass path even when the runs are few.
    if (runs.size() <= kFewRuns && positions.size() < m_rows.size()) {
        // Runs are removed back to front, so the earlier positions still point at the right rows.
        for (auto run = runs.crbegin(); run != runs.crend(); ++run)
            removeRun(run->first, run->second);
        return taken;
    }
    QList<CollectorRow> kept;
    kept.reserve(m_rows.size() - positions.size());
    qsizetype next = 0;
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        if (next < positions.size() && positions.at(next) == r)
            ++next;
        else
            kept.append(std::move(m_rows[r]));
    }
    beginResetModel();
    m_rows = std::move(kept);
    endResetModel();
    return taken;
}

void CollectionModel::swapRows(const QList<int> &rows, QList<CollectorRow> &others, bool backwards)
{
    // rows[i] trades places with others[i], so a second call with the same lists restores both.
    // backwards walks the pairs from the last one; out-of-range positions leave their entry in
    // others untouched.
    if (rows.size() != others.size())
        return;
    int first = int(m_rows.size()), last = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const qsizetype at = backwards ? rows.size() - 1 - i : i;
        const int r = rows.at(at);
        if (r < 0 || r >= m_rows.size())
            continue;
        std::swap(m_rows[r], others[at]);
        first = std::min(first, r);
        last = std::max(last, r);
    }
    rowsChangedBetween(first, last);
}

void CollectionModel::flipDimmed(const QList<int> &rows)
{
    int first = int(m_rows.size()), last = -1;
    for (const int r : rows) {
        if (r < 0 || r >= m_rows.size())
            continue;
        // A toggle, not a set: a position listed twice ends where it began.
        m_rows[r].dimmed = !m_rows.at(r).dimmed;
        first = std::min(first, r);
        last = std::max(last, r);
    }
    rowsChangedBetween(first, last, {DimmedRole, Qt::AccessibleDescriptionRole});
}

QList<CollectionEntry> CollectionModel::toEntries() const
{
    QList<CollectionEntry> entries;
    entries.reserve(m_rows.size());
    for (const CollectorRow &row : m_rows)
        entries.append({row.name, storedDateText(row.date), row.zodiac, qint16(shownSymbol(row.symbol)), row.remark});
    return entries;
}

void CollectionModel::setEntryCount(qint64 count)
{
    if (m_entryCount == count)
        return;
    // The journal hears of the change before the value moves.
    if (m_journal)
        m_journal->stateChanging();
    m_entryCount = count;
    Q_EMIT entryCountChanged(count);
}

void CollectionModel::setModified(bool modified)
{
    // The journal hears every call, even one that leaves the flag as it was. Only a real change
    // emits modifiedChanged.
    if (m_journal)
        m_journal->modifiedSet(modified);
    if (m_modified == modified)
        return;
    m_modified = modified;
    Q_EMIT modifiedChanged(modified);
}

void CollectionModel::setCurrentPath(const QString &path)
{
    if (m_currentPath == path)
        return;
    // Unlike the shown name, the path emits no signal of its own.
    if (m_journal)
        m_journal->stateChanging();
    m_currentPath = path;
}

void CollectionModel::setShownName(const QString &name)
{
    if (m_shownName == name)
        return;
    if (m_journal)
        m_journal->stateChanging();
    m_shownName = name;
    Q_EMIT shownNameChanged(name);
}

void CollectionModel::reset()
{
    // The rows go first, through clear() and its journal report, and the state values follow; each
    // setter skips values that are already in place.
    clear();
    setEntryCount(0);
    setModified(false);
    setReadStoppedEarly(false);
    setCurrentPath(QLatin1String(kUnnamed));
    setShownName(QLatin1String(kUnnamed));
}

void CollectionModel::setReadStoppedEarly(bool stopped)
{
    if (m_readStoppedEarly == stopped)
        return;
    if (m_journal)
        m_journal->stateChanging();
    m_readStoppedEarly = stopped;
}

int CollectionModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CollectionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CollectionModel::data(const QModelIndex &index, int role) const
{
    // Negative rows and columns are already excluded by isValid().
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= ColumnCount)
        return {};
    const CollectorRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case NameColumn: return row.name;
        case DateColumn: return row.date;
        case ZodiacColumn: return row.zodiac;
        case RemarkColumn: return row.remark;
        }
        return {};
    case Qt::TextAlignmentRole:
        // "Jahrestag" is centred, the other columns left-aligned.
        if (index.column() == DateColumn)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::AccessibleDescriptionRole: {
        // What the eye sees beside the texts: the name's symbol, a dimmed row's grey.
        QStringList said;
        // The symbol is described only for the name column, while the grey of a dimmed row is
        // described for every cell.
        if (index.column() == NameColumn)
            said << QStringLiteral("Symbol: ") + symbolName(row.symbol);
        if (row.dimmed)
            said << QString::fromLatin1(kDimmedText);
        return said.join(QStringLiteral("; "));
    }
    case SymbolRole: return row.symbol;
    case DimmedRole: return row.dimmed;
    default: return {};
    }
}

bool CollectionModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= ColumnCount)
        return false;
    // Dimming goes through setDimmed, which does its own journalling and emits only the dimming
    // roles.
    if (role == DimmedRole) {
        setDimmed(index.row(), value.toBool());
        return true;
    }
    // The old row is journalled before any edit, even when the new value equals the old one.
    if (m_journal && (role == SymbolRole || role == Qt::EditRole || role == Qt::DisplayRole))
        m_journal->rowReplaced(index.row(), m_rows.at(index.row()));
    CollectorRow &row = m_rows[index.row()];
    if (role == SymbolRole) {
        row.symbol = shownSymbol(value.toInt());
    } else if (role == Qt::EditRole || role == Qt::DisplayRole) {
        const QString text = value.toString();
        switch (index.column()) {
        case NameColumn: row.name = text; break;
        case DateColumn: row.date = text; break;
        case ZodiacColumn: row.zodiac = text; break;
        case RemarkColumn: row.remark = text; break;
        }
    } else {
        // Any other role is refused before the row changes.
        return false;
    }
    // The whole row is reported changed, whichever column was edited.
    Q_EMIT dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(ColumnCount - 1));
    return true;
}

QVariant CollectionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case NameColumn: return QStringLiteral("Name");
        case DateColumn: return QStringLiteral("Jahrestag");
        case ZodiacColumn: return QStringLiteral("Tierkreis");
        case RemarkColumn: return QStringLiteral("Bemerkung");
        }
    }
    if (role == Qt::TextAlignmentRole)
        return int(section == DateColumn ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags CollectionModel::flags(const QModelIndex &index) const
{
    // An invalid index gets no flags, so the table's root accepts no drops or selections.
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The name is renamed in place (a slow second click); the other columns through the editor.
    if (index.column() == NameColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace qav
