/*
 * Finds collection rows whose name, or else whose date, zodiac or remark, begins with a search
 * text, and runs the search window's search. RunSearch gathers every match through SearchAll,
 * which chains Search from just behind each hit. It hands the rows to the caller's callback and
 * can dim them all in one undoable step. A message box reports a search without hits. CentredOn
 * places a window over its owner.
 */
#include "collection/search.h"

#include "collection/collectionmodel.h"
#include "collection/collectionundo.h"
#include "widgets/dialogs.h"

#include <algorithm>

namespace qav {

bool RowMatches(const CollectorRow &row, const QString &text, SearchArea area)
{
    // An empty text never matches, so Search and SearchAll find nothing for it.
    if (text.isEmpty())
        return false;
    const auto begins = [&text](const QString &field) { return field.startsWith(text, Qt::CaseInsensitive); };
    if (area == SearchArea::Names)
        return begins(row.name);
    return begins(row.date) || begins(row.zodiac) || begins(row.remark);
}

int Search(const CollectionModel &model, const QString &text, SearchArea area, int startRow)
{
    const QList<CollectorRow> &rows = model.rows();
    // A negative start is treated as 0.
    for (int r = std::max(startRow, 0); r < rows.size(); ++r)
        if (RowMatches(rows.at(r), text, area))
            return r;
    return -1;
}

QList<int> SearchAll(const CollectionModel &model, const QString &text, SearchArea area)
{
    QList<int> found;
    // The next match from start i is the same for every i up to that match, so the loop
    // goes on from just behind it: one pass over the list.
    for (int row = Search(model, text, area, 0); row >= 0; row = Search(model, text, area, row + 1))
        found.append(row);
    return found;
}

SearchOutcome RunSearch(CollectionModel &model, const QString &text, SearchArea area, bool dim, QWidget *parent,
                        const std::function<void(int row)> &found, int *dimmedCount)
{
    if (dimmedCount)
        *dimmedCount = 0;
    if (model.rowCount() == 0 || text.isEmpty())
        return SearchOutcome::Nothing;
    const QList<int> rows = SearchAll(model, text, area);
    if (rows.isEmpty()) {
        dialogs().message(parent, QStringLiteral("Sammlungen"),
                          QStringLiteral("Es konnte keine Übereinstimmung festgestellt werden"), MsgIcon::None);
        return SearchOutcome::NoMatch;
    }
    // The callback sees the rows in ascending order, before any dimming.
    if (found) {
        for (int row : rows)
            found(row);
    }
    // All hits dimmed in one change notice; the rows come in ascending order.
    if (dim) {
        UndoStep step(model);
        // Rows already dimmed stay dimmed; binary_search relies on SearchAll's ascending order,
        // and the undo step spans the whole change.
        const int dimmed = model.setDimmedWhere([&rows](int r, const CollectorRow &row) {
            return row.dimmed || std::binary_search(rows.begin(), rows.end(), r);
        });
        if (dimmedCount)
            *dimmedCount = dimmed;
        step.setText(steptext::dimming(dimmed, 0));
    }
    return SearchOutcome::Found;
}

QPoint CentredOn(const QRect &owner, const QSize &own)
{
    const int top = owner.top() + owner.height() / 2 - own.height() / 2;
    const int left = owner.left() + owner.width() / 2 - own.width() / 2;
    // Halves are truncated; a window larger than its owner, or an owner near the top or left,
    // would give negative coordinates, which are clamped to 0.
    return QPoint(std::max(left, 0), std::max(top, 0));
}

} // namespace qav
