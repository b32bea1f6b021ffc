// Stand-in for the collection model and the file commands until their implementation is
// merged; removed then.
#include "collectionfiles.h"
#include "collectionmodel.h"

#include <QFileInfo>

namespace qav {

CollectionModel::CollectionModel(QObject *parent) : QAbstractTableModel(parent) {}

// Nothing is inserted for an empty list, since beginInsertRows would get a last row before its
// first. With 3 rows and 2 appended, rows 3 to 4 are announced and then added.
void CollectionModel::appendRows(const QList<CollectorRow> &rows)
{
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows += rows;
    endInsertRows();
}
void CollectionModel::appendRow(const CollectorRow &row)
{
    appendRows({row});
}
void CollectionModel::setRow(int r, const CollectorRow &row)
{
    // `r` is not checked, so it must be an existing row. The change is reported for every column,
    // so views repaint the whole row.
    m_rows[r] = row;
    Q_EMIT dataChanged(index(r, 0), index(r, ColumnCount - 1));
}
void CollectionModel::removeEntries(int first, int count)
{
    // The rows removed are first to first+count-1, so count must be at least 1 and the range must
    // lie inside the model. For example, first 2 and count 3 removes rows 2, 3 and 4.
    beginRemoveRows({}, first, first + count - 1);
    m_rows.remove(first, count);
    endRemoveRows();
}
void CollectionModel::clear()
{
    // A model reset, rather than a row removal, makes views drop all rows and selections at once.
    beginResetModel();
    m_rows.clear();
    endResetModel();
}
void CollectionModel::setDimmed(int r, bool dimmed)
{
    // The flag is kept in the row and read back through DimmedRole in data().
    m_rows[r].dimmed = dimmed;
    Q_EMIT dataChanged(index(r, 0), index(r, ColumnCount - 1));
}
QList<CollectionEntry> CollectionModel::toEntries() const
{
    return {};
}
void CollectionModel::setEntryCount(qint64 count)
{
    m_entryCount = count;
    // The signal is sent on every call, even when the count is the same.
    Q_EMIT entryCountChanged(count);
}
void CollectionModel::setModified(bool modified)
{
    m_modified = modified;
    Q_EMIT modifiedChanged(modified);
}
void CollectionModel::setCurrentPath(const QString &path)
{
    // Unlike the other setters, this one sends no signal.
    m_currentPath = path;
}
void CollectionModel::setShownName(const QString &name)
{
    m_shownName = name;
    Q_EMIT shownNameChanged(name);
}
void CollectionModel::reset()
{
    // The order is rows, count, modified flag, then path and shown name. Listeners of each signal
    // therefore see an empty, unmodified collection under kUnnamed.
    clear();
    setEntryCount(0);
    setModified(false);
    setCurrentPath(QLatin1String(kUnnamed));
    setShownName(QLatin1String(kUnnamed));
}
void CollectionModel::setReadStoppedEarly(bool stopped)
{
    m_readStoppedEarly = stopped;
}
int CollectionModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent has no children, which keeps the table flat.
    return parent.isValid() ? 0 : int(m_rows.size());
}
int CollectionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}
QVariant CollectionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // The row is taken before the role is known, so the index must name an existing row.
    const CollectorRow &r = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case NameColumn: return r.name;
        case DateColumn: return r.date;
        case ZodiacColumn: return r.zodiac;
        case RemarkColumn: return r.remark;
        }
    }
    // SymbolRole and DimmedRole answer for any column of the row.
    if (role == SymbolRole)
        return r.symbol;
    if (role == DimmedRole)
        return r.dimmed;
    return {};
}
bool CollectionModel::setData(const QModelIndex &, const QVariant &, int)
{
    return false;
}
QVariant CollectionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const headers[] = {"Name", "Jahrestag", "Tierkreis", "Bemerkung"};
    // The header texts follow the column order, and the section is range-checked before indexing.
    // Other orientations, roles and sections go to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromUtf8(headers[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}
Qt::ItemFlags CollectionModel::flags(const QModelIndex &index) const
{
    // Valid cells can be selected but not edited, in line with setData() returning false.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

CollectionFiles::CollectionFiles(CollectionModel &model, CollectorDisplay &display, const Clock &clock)
    : m_model(model), m_display(display), m_clock(clock)
{
}
CollectionFiles::Outcome CollectionFiles::Open()
{
    return Outcome::Ignored;
}
CollectionFiles::Outcome CollectionFiles::Add()
{
    return Outcome::Ignored;
}
CollectionFiles::Outcome CollectionFiles::OpenStandard()
{
    return Outcome::Ignored;
}
CollectionFiles::Outcome CollectionFiles::New()
{
    return Outcome::Ignored;
}
CollectionFiles::Outcome CollectionFiles::Save()
{
    return Outcome::Ignored;
}
CollectionFiles::Outcome CollectionFiles::SaveAs()
{
    return Outcome::Ignored;
}
CollectionFiles::Outcome CollectionFiles::OpenFromCommandLine(const QString &argument)
{
    // The path and the shown name both take the argument unchanged, so "dir/x" is shown as
    // "dir/x".
    m_model.setCurrentPath(argument);
    m_model.setShownName(argument);
    return Outcome::Done;
}
CollectionFiles::Outcome CollectionFiles::LoadCollection(const QString &)
{
    return Outcome::Ignored;
}
CollectionFiles::Outcome CollectionFiles::WriteCollection(const QString &)
{
    return Outcome::Ignored;
}
QString CollectionFiles::backupName(const QString &path)
{
    // ".qvb" is appended to the whole path, so "a/list.qav" becomes "a/list.qav.qvb".
    return path + QStringLiteral(".qvb");
}
QString CollectionFiles::FileNameOf(const QString &path)
{
    // This is the last component of the path: "a/list.qav" gives "list.qav", while a path ending
    // in "/" gives an empty name.
    return QFileInfo(path).fileName();
}
QString CollectionFiles::savedNameFor(const QString &path)
{
    return path;
}

} // namespace qav
