#include "outputmodel.h"

#include "collectionfile.h"

#include <array>

namespace qav {

OutputModel::OutputModel(QObject *parent) : QStandardItemModel(parent) {}

void OutputModel::setHeaders(const QStringList &headers)
{
    setColumnCount(int(headers.size()));
    setHorizontalHeaderLabels(headers);
}

QIcon OutputModel::symbolIcon(int symbol)
{
    static std::array<QIcon, kSymbolCount + 1> icons;
    const int s = shownSymbol(symbol);
    if (icons[s].isNull())
        icons[s] = QIcon(QStringLiteral(":/qav/symbols/%1.png").arg(s, 2, 10, QLatin1Char('0')));
    return icons[s];
}

void OutputModel::removeAllRows()
{
    if (rowCount() > 0)
        removeRows(0, rowCount());
}

void OutputModel::replaceRows(const QList<OutputRow> &rows)
{
    removeAllRows();
    if (rows.isEmpty())
        return;
    const int columns = columnCount();
    // The items are built while the model keeps quiet, then the views take the new
    // rows in one reset: a hundred thousand rows would otherwise mean a million signals.
    beginResetModel();
    const bool blocked = blockSignals(true);
    setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const OutputRow &row = rows[r];
        for (int c = 0; c < columns && c < row.cells.size(); ++c) {
            auto *item = new QStandardItem(row.cells[c]);
            item->setEditable(false);
            if (c == 0 && row.symbol > 0)
                item->setIcon(symbolIcon(row.symbol));
            setItem(r, c, item);
        }
    }
    blockSignals(blocked);
    endResetModel();
}

} // namespace qav
