#pragma once

#include "scan.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QIcon>

namespace qav {

// The one model of the list, shown by the report view and by the picture/list view. It
// holds the rows of the latest scan as plain data: a scan replaces them in one step, so
// even a hundred thousand rows are listed (and thrown away again) at once.
class OutputModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit OutputModel(QObject *parent = nullptr);

    // The shown headers, and the names a screen reader gives them (empty: the shown ones).
    void setHeaders(const QStringList &headers, const QStringList &accessibleHeaders = {});
    void replaceRows(QList<OutputRow> rows);
    void removeAllRows();
    const OutputRow &row(int r) const { return m_rows.at(r); }
    QString text(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Sorts the rows by the text of `column` (stable: equal texts keep their order).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // For each of `columns`: the room its widest text needs in `metrics` (never less than
    // any row's text), and a row whose text is that wide (-1: no rows). Every row counts,
    // however many there are.
    struct Widest {
        int width = 0;
        int row = -1;
    };
    QList<Widest> widestTexts(const QList<int> &columns, const QFontMetrics &metrics) const;

    // The symbol picture 1..56.
    static QIcon symbolIcon(int symbol);

private:
    QStringList m_headers;
    QStringList m_accessibleHeaders;
    QList<OutputRow> m_rows;
};

} // namespace qav
