#include "collection/collectionmodel.h"

#include "core/symbolnames.h"

namespace qav {

CollectionModel::CollectionModel(QObject *parent) : QAbstractTableModel(parent) {}

void CollectionModel::appendRows(const QList<CollectorRow> &rows)
{
    if (rows.isEmpty())
        return;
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
    m_rows[r] = row;
    Q_EMIT dataChanged(index(r, 0), index(r, ColumnCount - 1));
}

void CollectionModel::removeEntries(int first, int count)
{
    if (first < 0 || count <= 0 || first + count > m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    m_rows.remove(first, count);
    endRemoveRows();
}

qsizetype CollectionModel::removeRowsWhere(const std::function<bool(const CollectorRow &)> &remove)
{
    // The runs of rows to go, first row and count, from the last to the first.
    QList<std::pair<int, int>> runs;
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
    if (runs.size() <= kFewRuns) {
        for (const auto &[first, count] : runs)
            removeEntries(first, count);
        return removed;
    }
    beginResetModel();
    m_rows.removeIf(remove);
    endResetModel();
    return removed;
}

bool CollectionModel::reorder(const QList<int> &order)
{
    if (order.size() != m_rows.size())
        return false;
    bool moved = false;
    for (int i = 0; i < order.size() && !moved; ++i)
        moved = order.at(i) != i;
    if (!moved)
        return false;
    QList<CollectorRow> sorted;
    sorted.reserve(m_rows.size());
    for (const int from : order)
        sorted.append(m_rows.at(from));
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_rows = std::move(sorted);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

void CollectionModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void CollectionModel::setDimmed(int r, bool dimmed)
{
    if (r < 0 || r >= m_rows.size() || m_rows.at(r).dimmed == dimmed)
        return;
    m_rows[r].dimmed = dimmed;
    Q_EMIT dataChanged(index(r, 0), index(r, ColumnCount - 1), {DimmedRole, Qt::AccessibleDescriptionRole});
}

int CollectionModel::setDimmedWhere(const std::function<bool(int, const CollectorRow &)> &dimmed)
{
    int first = -1, last = -1, newlyDimmed = 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        const bool on = dimmed(r, m_rows.at(r));
        if (m_rows.at(r).dimmed == on)
            continue;
        m_rows[r].dimmed = on;
        newlyDimmed += on ? 1 : 0;
        if (first < 0)
            first = r;
        last = r;
    }
    if (first >= 0)
        Q_EMIT dataChanged(index(first, 0), index(last, ColumnCount - 1), {DimmedRole, Qt::AccessibleDescriptionRole});
    return newlyDimmed;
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
    m_entryCount = count;
    Q_EMIT entryCountChanged(count);
}

void CollectionModel::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    Q_EMIT modifiedChanged(modified);
}

void CollectionModel::setCurrentPath(const QString &path)
{
    m_currentPath = path;
}

void CollectionModel::setShownName(const QString &name)
{
    if (m_shownName == name)
        return;
    m_shownName = name;
    Q_EMIT shownNameChanged(name);
}

void CollectionModel::reset()
{
    clear();
    setEntryCount(0);
    setModified(false);
    setReadStoppedEarly(false);
    setCurrentPath(QLatin1String(kUnnamed));
    setShownName(QLatin1String(kUnnamed));
}

void CollectionModel::setReadStoppedEarly(bool stopped)
{
    m_readStoppedEarly = stopped;
}

int CollectionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CollectionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CollectionModel::data(const QModelIndex &index, int role) const
{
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
    CollectorRow &row = m_rows[index.row()];
    if (role == DimmedRole) {
        setDimmed(index.row(), value.toBool());
        return true;
    }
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
        return false;
    }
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
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The name is renamed in place (a slow second click); the other columns through the editor.
    if (index.column() == NameColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace qav
