#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace qav {

class CollectionModel;
struct CollectorRow;

// Where the search window looks: the names, or the other columns (date, zodiac, remark).
enum class SearchArea { Names, Other };

// True when the row's text in `area` begins with `text`; letters compare without regard
// to case. In the other columns any of date, zodiac and remark may match.
bool RowMatches(const CollectorRow &row, const QString &text, SearchArea area);

// The first row at `startRow` or later that matches; -1 when none does (or `text` is empty).
int Search(const CollectionModel &model, const QString &text, SearchArea area, int startRow);

// The search loop of "Beginnen": from every starting row the next match is found, so every
// matching row is found, in list order. A row found again from a later start would only be
// treated again with the same effect, so each is handed on once.
QList<int> SearchAll(const CollectionModel &model, const QString &text, SearchArea area);

// What one search did.
enum class SearchOutcome {
    Nothing, // empty list or empty text: nothing searched, no message
    NoMatch, // the message was shown; highlighting and dimming unchanged
    Found,
};

// Runs the search loop: each match is handed to `found` (the window scrolls it into view
// and highlights it) and dimmed when `dim` is set; `dimmedCount` (when given) takes how
// many rows the search dimmed that were not dimmed before. Without any match the message
// box says so once.
SearchOutcome RunSearch(CollectionModel &model, const QString &text, SearchArea area, bool dim, QWidget *parent,
                        const std::function<void(int row)> &found, int *dimmedCount = nullptr);

// The top left corner that centres a window of `own` size on `owner`; a negative
// coordinate becomes 0.
QPoint CentredOn(const QRect &owner, const QSize &own);

} // namespace qav
