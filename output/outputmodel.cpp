/*
 * Serves the output list from rows held as plain OutputRow values. replaceRows and removeAllRows
 * swap the whole set inside one model reset, and data answers each cell's text, a tooltip for a
 * cut cell, and the symbol icon and screen-reader description of column 0. columnCount follows the
 * headers from setHeaders, not the rows, so a row with fewer cells shows empty ones. sort reorders
 * rows by collated text and carries persistent indexes with them; widestTexts gives callers column
 * widths from one pass over every row.
 */
#include "outputmodel.h"

#include "core/collectionfile.h"
#include "core/symbolnames.h"
#include "widgets/toolbarpictures.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>

#include <algorithm>
#include <array>
#include <numeric>

namespace qav {

OutputModel::OutputModel(QObject *parent) : QAbstractTableModel(parent) {}

void OutputModel::setHeaders(const QStringList &headers, const QStringList &accessibleHeaders)
{
    beginResetModel();
    m_headers = headers;
    m_accessibleHeaders = accessibleHeaders;
    endResetModel();
}

QIcon OutputModel::symbolIcon(int symbol)
{
    // One slot for each picture index from 0 to kSymbolCount, kept for the program's life and
    // filled on first use, so only the pictures that are shown are ever loaded. For example slot 7
    // loads ":/qav/symbols/07.png", since arg pads the number to two digits with '0'.
    static std::array<QIcon, kSymbolCount + 1> icons;
    const int s = shownSymbol(symbol);
    if (icons[s].isNull())
        icons[s] = suitePicture(QStringLiteral(":/qav/symbols/%1.png").arg(s, 2, 10, QLatin1Char('0')));
    return icons[s];
}

void OutputModel::removeAllRows()
{
    // Already empty: no reset is signalled, so attached views keep their state.
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void OutputModel::replaceRows(QList<OutputRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QString OutputModel::text(int row, int column) const
{
    // A row or column out of range gives an empty string; rows may have fewer cells than there are
    // headers.
    if (row < 0 || row >= m_rows.size())
        return {};
    const QStringList &cells = m_rows[row].cells;
    return column >= 0 && column < cells.size() ? cells[column] : QString();
}

int OutputModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int OutputModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant OutputModel::data(const QModelIndex &index, int role) const
{
    // The column is not checked here: text() and the tips size check handle a column past a row's
    // cells.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole: return text(index.row(), index.column());
    case Qt::ToolTipRole: {
        // Only a cut cell has one: it shows more of the text.
        const QStringList &tips = m_rows[index.row()].tips;
        if (index.column() < tips.size() && !tips[index.column()].isEmpty())
            return tips[index.column()];
        return {};
    }
    case Qt::AccessibleDescriptionRole: {
        // The symbol the row shows, by its meaning.
        const int symbol = m_rows[index.row()].symbol;
        if (index.column() == 0 && symbol > 0)
            return QStringLiteral("Symbol: ") + symbolName(symbol);
        return {};
    }
    case Qt::DecorationRole: {
        const int symbol = m_rows[index.row()].symbol;
        if (index.column() == 0 && symbol > 0)
            return symbolIcon(symbol);
        return {};
    }
    default: return {};
    }
}

QVariant OutputModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers[section];
    if (orientation == Qt::Horizontal && role == Qt::AccessibleTextRole && section >= 0 &&
        section < m_accessibleHeaders.size())
        return m_accessibleHeaders[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags OutputModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void OutputModel::sort(int column, Qt::SortOrder order)
{
    // With no such column, or fewer than two rows, there is nothing to reorder and no layout
    // signal is sent.
    if (column < 0 || column >= m_headers.size() || m_rows.size() < 2)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Texts compare as the user reads them (case and accents second); each text's sort
    // key is made once, so large lists sort quickly.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(m_rows.size());
    for (const OutputRow &r : m_rows)
        keys.push_back(collator.sortKey(column < r.cells.size() ? r.cells[column] : QString()));
    // Row numbers are sorted instead of rows, so each key stays tied to its row. The comparator
    // uses strict < or >, so stable_sort keeps equal texts in their old order in both directions.
    std::vector<int> order_(m_rows.size());
    std::iota(order_.begin(), order_.end(), 0);
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const int c = keys[a].compare(keys[b]);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QList<OutputRow> sorted;
    sorted.reserve(m_rows.size());
    // Maps each old row to its new one: order_ {2,0,1} gives newRowOf {1,2,0}.
    std::vector<int> newRowOf(m_rows.size());
    for (int i = 0; i < int(order_.size()); ++i) {
        sorted.append(std::move(m_rows[order_[i]]));
        newRowOf[order_[i]] = i;
    }
    m_rows = std::move(sorted);
    // Selections and the current row move with their rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after.append(index(newRowOf[i.row()], i.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QList<OutputModel::Widest> OutputModel::widestTexts(const QList<int> &columns, const QFontMetrics &metrics) const
{
    QList<Widest> widest(columns.size());
    // Widths from the advances of the single characters, added up, so a hundred thousand
    // rows cost little; each character is measured once. Kerning and shaping move a
    // text's real width only a little from that sum, and each widest text is measured as
    // a whole too. One pass over the rows serves every column.
    std::array<int, 256> latin;
    // -1 marks a Latin-1 character not yet measured; codes from 256 up are kept in the hash
    // instead.
    latin.fill(-1);
    QHash<char16_t, int> others;
    auto advance = [&](QChar c) {
        const char16_t u = c.unicode();
        if (u < latin.size()) {
            int &w = latin[u];
            if (w < 0)
                w = metrics.horizontalAdvance(c);
            return w;
        }
        auto it = others.find(u);
        if (it == others.end())
            it = others.insert(u, metrics.horizontalAdvance(c));
        return *it;
    };
    for (int r = 0; r < m_rows.size(); ++r) {
        const QStringList &cells = m_rows[r].cells;
        for (int i = 0; i < columns.size(); ++i) {
            const int column = columns[i];
            if (column < 0 || column >= cells.size())
                continue;
            int w = 0;
            for (const QChar c : cells[column])
                w += advance(c);
            Widest &best = widest[i];
            // The first row that has the cell takes the slot even at width 0, so a column of empty
            // texts still names a row; later rows must be strictly wider, so ties keep the
            // earliest row.
            if (best.row < 0 || w > best.width) {
                best.width = w;
                best.row = r;
            }
        }
    }
    // The widest candidate is measured as a whole string, and max keeps the larger of that and the
    // summed advances.
    for (int i = 0; i < columns.size(); ++i)
        if (widest[i].row >= 0)
            widest[i].width = std::max(widest[i].width, metrics.horizontalAdvance(text(widest[i].row, columns[i])));
    return widest;
}

} // namespace qav
