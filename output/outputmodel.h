#pragma once

#include "scan.h"

#include <QIcon>
#include <QStandardItemModel>

namespace qav {

// The one model of the list, shown by the report view and by the picture/list view.
class OutputModel : public QStandardItemModel {
    Q_OBJECT
public:
    explicit OutputModel(QObject *parent = nullptr);

    void setHeaders(const QStringList &headers);
    // Replaces every row at once: the views are told once instead of once per cell.
    void replaceRows(const QList<OutputRow> &rows);
    void removeAllRows();

    // The symbol picture 1..56.
    static QIcon symbolIcon(int symbol);
};

} // namespace qav
