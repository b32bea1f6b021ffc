#pragma once

// Counts the change notices a model sends its views: a bulk change must send a few, not
// one per row (each costs an assistive technology's bridge a message).

#include <QAbstractItemModel>
#include <QSignalSpy>

namespace qav::test {

struct ModelNotices {
    explicit ModelNotices(QAbstractItemModel *model)
        : inserted(model, &QAbstractItemModel::rowsInserted), removed(model, &QAbstractItemModel::rowsRemoved),
          changed(model, &QAbstractItemModel::dataChanged), layout(model, &QAbstractItemModel::layoutChanged),
          reset(model, &QAbstractItemModel::modelReset)
    {
    }
    qsizetype total() const { return inserted.size() + removed.size() + changed.size() + layout.size() + reset.size(); }
    void clear()
    {
        for (QSignalSpy *spy : {&inserted, &removed, &changed, &layout, &reset})
            spy->clear();
    }
    QSignalSpy inserted, removed, changed, layout, reset;
};

} // namespace qav::test
