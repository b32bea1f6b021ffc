#pragma once

// The suite's lists to an assistive technology. A window shows one model in several views
// (a report view and a picture/list view) and only one of them at a time; Qt's own
// interfaces expose every view, hidden or not, send the events of the hidden one too, and
// expose a list view as a table of all the model's columns, so a screen reader hears a
// cell of another row. The suite's interface exposes a view only while it is shown, its
// rows as the model has them (a list view: one item per row, named by its model column,
// the row's other columns and the model's description as the item's description), and
// each cell by Qt::AccessibleTextRole / Qt::AccessibleDescriptionRole of the model when
// it has them (headers likewise).

class QAbstractItemView;
class QTreeView;
class QWidget;

namespace qav {

// Exposes `view` (a flat QTreeView or QListView) through the suite's interface, and keeps
// it out of its parent's accessible children while it is hidden. Call right after
// creating the view.
void exposeItemView(QAbstractItemView *view);

// A report view that selects whole rows: its current entry is the row, so the keyboard's
// moves are announced by the row's first column (its name), whichever cell was clicked.
QTreeView *newRowReportView(QWidget *parent);

// Shift+F10 (and the Menu key where the platform does not turn it into a context menu
// request itself) opens `widget`'s context menu as a keyboard request, at its current
// item for an item view.
void enableContextMenuKeys(QWidget *widget);

} // namespace qav
