/*
 * Builds accessibility interfaces for item views that exposeItemView marks with dynamic
 * properties. The first call installs suiteFactory once, marks the view and its parent, and
 * deletes any interface made before the mark so that the factory builds a new one. ViewAccessible
 * presents a report view as a table: a row of column headers, then the cells. It presents a list
 * view as one item per row, and caches each child's registry id under its logical number until the
 * rows change. ViewHolderAccessible leaves hidden marked views out of its parent's children.
 * RowReportView and ContextMenuKeys make a row-selecting view's current cell, and the keyboard
 * menu keys, follow the view's first shown column and current item.
 */
#include "viewaccessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>
#include <QWindow>

namespace qav {

namespace {

// suiteFactory reads these property names to choose the interface it builds, and
// isHiddenExposedView reads the first.
constexpr auto kExposedView = "qavExposedView";
constexpr auto kViewHolder = "qavViewHolder";

bool isTreeView(const QAbstractItemView *view)
{
    return qobject_cast<const QTreeView *>(view) != nullptr;
}

// A view counts as shown while it is not hidden within its parent; a window not yet shown
// still shows its views.
bool shownInParent(const QWidget *view)
{
    // isVisibleTo looks only at the chain up to the parent, so a view in a window that has not
    // been shown yet still counts; a view without a parent always counts.
    return view && (!view->parentWidget() || view->isVisibleTo(view->parentWidget()));
}

bool isHiddenExposedView(const QObject *object)
{
    const auto *view = qobject_cast<const QAbstractItemView *>(object);
    // Only views marked by exposeItemView are filtered, so other hidden widgets stay among a
    // holder's children.
    return view && view->property(kExposedView).toBool() && !shownInParent(view);
}

// The column that stands for a row: a view that selects rows names its current row by the
// first column shown, whichever cell holds the current index.
int rowColumn(const QAbstractItemView *view, const QModelIndex &index)
{
    if (const auto *tree = qobject_cast<const QTreeView *>(view)) {
        // logicalIndex(0) is the column at visual position 0, so after column 2 is dragged to the
        // front, rows are named by column 2; max turns the -1 of an empty header into 0.
        if (view->selectionBehavior() == QAbstractItemView::SelectRows)
            return std::max(0, tree->header()->logicalIndex(0));
        return index.column();
    }
    // A list view shows only its model column, so that column names its items.
    if (const auto *list = qobject_cast<const QListView *>(view))
        return list->modelColumn();
    return index.column();
}

QString headerName(const QAbstractItemModel *model, int section)
{
    // Falls back to the display text when the model gives no accessible text for the section.
    QString name = model->headerData(section, Qt::Horizontal, Qt::AccessibleTextRole).toString();
    if (name.isEmpty())
        name = model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    return name;
}

QAccessible::State selectableState(const QAbstractItemView *view)
{
    QAccessible::State st;
    st.selectable = true;
    st.focusable = true;
    // Multi and extended selection each set their own flag; single selection sets neither.
    if (view->selectionMode() == QAbstractItemView::MultiSelection)
        st.multiSelectable = true;
    if (view->selectionMode() == QAbstractItemView::ExtendedSelection)
        st.extSelectable = true;
    return st;
}

// A part of a view without an object and children of its own: an item or a column header.
template <typename View> class ViewPartAccessible : public QAccessibleInterface {
public:
    QObject *object() const override { return nullptr; }
    // Parts report the window of the view that holds them, or none once that view is gone.
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        // The parent is the view's interface, so table() and columnHeaderCells go through
        // ViewAccessible.
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}

protected:
    explicit ViewPartAccessible(View *view) : m_view(view) {}
    // QPointer becomes null when the view is destroyed, so isValid turns false instead of the part
    // using a dead view.
    QPointer<View> m_view;
};

// One entry of a view: a cell of the report view, an item of a list view.
class ItemAccessible : public ViewPartAccessible<QAbstractItemView>, public QAccessibleTableCellInterface {
public:
    // The role is fixed at construction: a tree view's entries are tree items, and every other
    // view's entries are list items.
    ItemAccessible(QAbstractItemView *view, const QModelIndex &index)
        : ViewPartAccessible(view), m_index(index),
          m_role(isTreeView(view) ? QAccessible::TreeItem : QAccessible::ListItem)
    {
    }

    QModelIndex index() const { return m_index; }

    // The persistent index follows row moves and goes invalid on removal; the model check drops
    // entries whose view has since got another model.
    bool isValid() const override { return m_view && m_index.isValid() && m_view->model() == m_index.model(); }
    QAccessible::Role role() const override { return m_role; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            QString name = m_index.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : name;
        }
        if (t != QAccessible::Description)
            return {};
        // Example: a list item in column 0 whose row has "Age" = "42" in column 1 and a blank
        // column 2 gets "Age: 42", then "; " and its own description if the model gives one.
        QStringList parts;
        // A list view shows one column; the row's others are the item's description.
        if (m_role == QAccessible::ListItem) {
            const QAbstractItemModel *model = m_index.model();
            for (int c = 0; c < model->columnCount(m_index.parent()); ++c) {
                if (c == m_index.column())
                    continue;
                const QString cell =
                    model->index(m_index.row(), c, m_index.parent()).data(Qt::DisplayRole).toString().trimmed();
                if (!cell.isEmpty())
                    parts << headerName(model, c) + QStringLiteral(": ") + cell;
            }
        }
        const QString own = m_index.data(Qt::AccessibleDescriptionRole).toString();
        if (!own.isEmpty())
            parts << own;
        return parts.join(QStringLiteral("; "));
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect is in viewport coordinates; an index with no visual rect gives an empty rect.
        const QRect r = m_view->visualRect(m_index);
        if (!r.isValid())
            return {};
        return QRect(m_view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid()) {
            st.invalid = true;
            return st;
        }
        // The item is invisible when the view is hidden or the item lies outside the viewport, for
        // example when it has been scrolled away.
        const QRect shown(m_view->viewport()->mapToGlobal(QPoint(0, 0)), m_view->viewport()->size());
        if (!m_view->isVisible() || !shown.intersects(rect()))
            st.invisible = true;
        if (m_index.flags() & Qt::ItemIsSelectable) {
            const QAccessible::State selectable = selectableState(m_view);
            st.selectable = true;
            st.focusable = true;
            st.multiSelectable = selectable.multiSelectable;
            st.extSelectable = selectable.extSelectable;
        }
        if (!(m_index.flags() & Qt::ItemIsEnabled))
            st.disabled = true;
        if (QItemSelectionModel *sm = m_view->selectionModel()) {
            st.selected = sm->isSelected(m_index);
            const QModelIndex current = sm->currentIndex();
            // Comparing with rowColumn means that, in a row-selecting report view, only the cell
            // of the first shown column reports focus, the same cell focusChild returns.
            st.focused =
                current.isValid() && current.row() == m_index.row() && rowColumn(m_view, current) == m_index.column();
        }
        return st;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // Only the table cell interface is offered; no other interface type is.
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this) : nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override
    {
        return isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    // ViewAccessible presents a list view as one column, so list items are always in column 0.
    int columnIndex() const override { return m_role == QAccessible::TreeItem ? m_index.column() : 0; }
    int rowIndex() const override { return m_index.row(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    QPersistentModelIndex m_index;
    QAccessible::Role m_role;
};

// A column header of the report view.
class HeaderAccessible : public ViewPartAccessible<QTreeView> {
public:
    HeaderAccessible(QTreeView *view, int column) : ViewPartAccessible(view), m_column(column) {}
    int column() const { return m_column; }

    bool isValid() const override
    {
        // After columns are removed, a header built earlier can point past the last column and
        // then reports itself invalid.
        return m_view && m_view->model() && m_column < m_view->model()->columnCount(m_view->rootIndex());
    }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return headerName(m_view->model(), m_column);
        if (t == QAccessible::Description)
            return m_view->model()->headerData(m_column, Qt::Horizontal, Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    QRect rect() const override
    {
        if (!isValid() || m_view->header()->isHidden())
            return {};
        QHeaderView *h = m_view->header();
        // sectionViewportPosition already accounts for horizontal scrolling and moved sections.
        const QPoint at = h->viewport()->mapToGlobal(QPoint(h->sectionViewportPosition(m_column), 0));
        return QRect(at, QSize(h->sectionSize(m_column), h->height()));
    }
    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid() || m_view->header()->isHidden() || m_view->header()->isSectionHidden(m_column))
            st.invisible = true;
        return st;
    }

private:
    int m_column;
};

// A view of the suite. Its children are numbered as Qt's views number them in their
// events: a report view has a row of column headers, then the cells row by row; a list
// view one item per row.
class ViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ViewAccessible(QAbstractItemView *view)
        : QAccessibleWidget(view, isTreeView(view) ? QAccessible::Tree : QAccessible::List)
    {
    }
    // Unregisters the cached children so that none outlive the table that made them.
    ~ViewAccessible() override { clearCells(); }

    QAbstractItemView *view() const { return qobject_cast<QAbstractItemView *>(object()); }
    bool isTree() const { return isTreeView(view()); }
    QAbstractItemModel *model() const { return view() ? view()->model() : nullptr; }

    // A hidden view is no part of the tree: none of its events reach an assistive technology.
    bool isValid() const override { return QAccessibleWidget::isValid() && shownInParent(view()); }

    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        if (view()) {
            st.multiSelectable = selectableState(view()).multiSelectable;
            st.extSelectable = selectableState(view()).extSelectable;
        }
        return st;
    }

    int childCount() const override
    {
        if (!model())
            return 0;
        // Example: 4 rows and 3 columns give (4 + 1) * 3 = 15 children: headers 0..2, then cells
        // 3..14.
        return isTree() ? (rowCount() + 1) * columnCount() : rowCount();
    }

    QAccessibleInterface *child(int logical) const override
    {
        if (!model() || logical < 0 || logical >= childCount())
            return nullptr;
        // Example with 3 columns: logical 7 is row 7 / 3 - 1 = 1, column 1; logical 2 is the
        // header of column 2.
        const bool header = isTree() && logical < columnCount();
        const int row = isTree() ? logical / columnCount() - 1 : logical;
        const int column = isTree() ? logical % columnCount() : 0;
        // A cached entry is reused only while fits confirms it still stands for the same header or
        // cell.
        if (const auto it = m_cells.constFind(logical); it != m_cells.constEnd()) {
            QAccessibleInterface *cached = QAccessible::accessibleInterface(*it);
            if (cached && fits(cached, header, row, column))
                return cached;
            // The rows moved or went since (a sort, a removal): this number stands for another.
            QAccessible::deleteAccessibleInterface(*it);
            m_cells.remove(logical);
        }
        QAccessibleInterface *made = nullptr;
        if (header)
            made = new HeaderAccessible(static_cast<QTreeView *>(view()), column);
        else
            made = new ItemAccessible(view(), modelIndex(row, column));
        // The registry takes the new interface; only its id is kept, so later lookups and deletion
        // go through the registry.
        m_cells.insert(logical, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The child may be any interface; an item whose index went invalid is not found.
        if (const auto *item = dynamic_cast<const ItemAccessible *>(child); item && item->isValid())
            return logicalIndex(item->index().row(), item->index().column());
        if (const auto *header = dynamic_cast<const HeaderAccessible *>(child))
            return header->column();
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (!view())
            return nullptr;
        // A point over no item gives no child.
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(logicalIndex(index.row(), index.column())) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        if (!view())
            return nullptr;
        const QModelIndex current = view()->currentIndex();
        if (!current.isValid())
            return nullptr;
        // rowColumn sends focus to the cell that ItemAccessible::state marks as focused.
        return child(logicalIndex(current.row(), rowColumn(view(), current)));
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // QAccessibleTableInterface
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        // The + 1 skips the header row, so cell (0, 0) of a 3-column report is logical 3.
        return child(isTree() ? (row + 1) * columnCount() + column : row);
    }
    // For a list view, selectedIndexes returns one index per selected row, so this counts rows.
    int selectedCellCount() const override { return int(selectedIndexes().size()); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        for (const QModelIndex &i : selectedIndexes())
            cells << child(logicalIndex(i.row(), i.column()));
        return cells;
    }
    QString columnDescription(int column) const override
    {
        if (!model())
            return {};
        // A list view's single column is described by the header of its model column.
        return headerName(model(), isTree() ? column : static_cast<QListView *>(view())->modelColumn());
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override
    {
        if (!model())
            return 0;
        return isTree() ? model()->columnCount(view()->rootIndex()) : 1;
    }
    // Only rows directly under the root index count; nested rows of a tree are not children here.
    int rowCount() const override { return model() ? model()->rowCount(view()->rootIndex()) : 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        if (QItemSelectionModel *sm = view() ? view()->selectionModel() : nullptr)
            for (const QModelIndex &i : sm->selectedRows(firstColumn()))
                rows << i.row();
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        QItemSelectionModel *sm = view() ? view()->selectionModel() : nullptr;
        return sm && sm->isRowSelected(row, view()->rootIndex());
    }
    bool selectRow(int row) override
    {
        QItemSelectionModel *sm = view() ? view()->selectionModel() : nullptr;
        if (!sm || row < 0 || row >= rowCount() || view()->selectionMode() == QAbstractItemView::NoSelection)
            return false;
        // In single selection the old row is cleared first, so only one row stays selected.
        if (view()->selectionMode() == QAbstractItemView::SingleSelection)
            sm->clearSelection();
        // The Rows flag widens the selection from the one index to the whole row.
        sm->select(modelIndex(row, firstColumn()), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override
    {
        QItemSelectionModel *sm = view() ? view()->selectionModel() : nullptr;
        if (!sm || row < 0 || row >= rowCount())
            return false;
        sm->select(modelIndex(row, firstColumn()), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        return true;
    }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *event) override
    {
        // Rows came, went or moved: the numbers of the entries made so far no longer hold.
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
            clearCells();
    }

private:
    int firstColumn() const
    {
        // A list view's items come from its model column, so that column stands for the row.
        if (!isTree())
            return static_cast<QListView *>(view())->modelColumn();
        return 0;
    }
    QModelIndex modelIndex(int row, int column) const
    {
        return model()->index(row, isTree() ? column : firstColumn(), view()->rootIndex());
    }
    // This is the same numbering as child(): row 1, column 1 with 3 columns gives (1 + 1) * 3 + 1
    // = 7.
    int logicalIndex(int row, int column) const { return isTree() ? (row + 1) * columnCount() + column : row; }
    QModelIndexList selectedIndexes() const
    {
        QItemSelectionModel *sm = view() ? view()->selectionModel() : nullptr;
        if (!sm)
            return {};
        if (isTree())
            return sm->selectedIndexes();
        // A list view selects by rows, so one index per selected row is returned in its model
        // column.
        return sm->selectedRows(firstColumn());
    }
    bool fits(QAccessibleInterface *cached, bool header, int row, int column) const
    {
        if (header) {
            const auto *h = dynamic_cast<HeaderAccessible *>(cached);
            return h && h->column() == column;
        }
        const auto *item = dynamic_cast<ItemAccessible *>(cached);
        // A list item is compared with firstColumn, because modelIndex builds list items in the
        // model column.
        return item && item->isValid() && item->index().row() == row &&
               item->index().column() == (isTree() ? column : firstColumn());
    }
    void clearCells()
    {
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    // Mutable because child() const fills it. It maps logical numbers to registry ids rather than
    // pointers, so an interface the registry has deleted is found missing, not used.
    mutable QHash<int, QAccessible::Id> m_cells;
};

// The parent of views of one model: its hidden views are none of its children.
class ViewHolderAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    // Each call rebuilds the filtered list, so the numbers shift as views are shown or hidden.
    int childCount() const override { return int(shownChildren().size()); }
    QAccessibleInterface *child(int index) const override { return shownChildren().value(index); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return int(shownChildren().indexOf(const_cast<QAccessibleInterface *>(child)));
    }

private:
    QList<QAccessibleInterface *> shownChildren() const
    {
        QList<QAccessibleInterface *> children;
        // The base count includes every child, the hidden marked views among them.
        const int count = QAccessibleWidget::childCount();
        for (int i = 0; i < count; ++i) {
            QAccessibleInterface *c = QAccessibleWidget::child(i);
            if (c && !isHiddenExposedView(c->object()))
                children << c;
        }
        return children;
    }
};

QList<QAccessibleInterface *> ItemAccessible::columnHeaderCells() const
{
    // Only report-view cells have column headers; list items return none.
    if (m_role != QAccessible::TreeItem || !isValid())
        return {};
    QAccessibleInterface *view = parent();
    // A header's logical number equals its column, so asking the view for that child returns the
    // header.
    QAccessibleInterface *header = view ? view->child(m_index.column()) : nullptr;
    return header ? QList<QAccessibleInterface *>{header} : QList<QAccessibleInterface *>{};
}

QAccessibleInterface *suiteFactory(const QString &className, QObject *object)
{
    // Qt asks factories with the object's class name and then with its base classes' names; only
    // the call with the object's own class name gets an interface.
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // A widget marked both ways gets ViewAccessible, because the view check comes first.
    if (widget->property(kExposedView).toBool())
        if (auto *view = qobject_cast<QAbstractItemView *>(widget))
            return new ViewAccessible(view);
    if (widget->property(kViewHolder).toBool())
        return new ViewHolderAccessible(widget);
    return nullptr;
}

// An interface made before the object was marked is made anew.
template <typename Ours> void renew(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    // Deleting the foreign interface makes the next query reach suiteFactory; an interface already
    // of the wanted type is kept.
    if (iface && !dynamic_cast<Ours *>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

class RowReportView : public QTreeView {
public:
    using QTreeView::QTreeView;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        // The whole row is the current entry (it is painted so): its first column names it.
        if (selectionBehavior() == SelectRows && current.isValid())
            QTreeView::currentChanged(current.siblingAtColumn(rowColumn(this, current)), previous);
        else
            QTreeView::currentChanged(current, previous);
    }
};

// Turns Shift+F10 and the Menu key into a keyboard context-menu event placed at the current item.
// It avoids a second menu when the platform already sent one for the Menu key.
class ContextMenuKeys : public QObject {
public:
    explicit ContextMenuKeys(QWidget *widget) : QObject(widget), m_widget(widget) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter acts only for the widget it was made for.
        if (watched != m_widget)
            return false;
        // m_sending excludes the event this filter sends itself, so only a platform's request sets
        // the flag.
        if (event->type() == QEvent::ContextMenu && !m_sending &&
            static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
            // The platform made the Menu key a request itself (X11); its key press follows.
            m_platformAsked = true;
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad modifier is ignored, so keys on the keypad match the same as the main ones.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool shiftF10 = key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier;
        const bool menuKey = key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier;
        if (!shiftF10 && !menuKey)
            return false;
        // The platform already asked for the menu, so this key press is swallowed rather than
        // opening a second menu.
        if (menuKey && m_platformAsked) {
            m_platformAsked = false;
            return true;
        }
        // Without a current item with a visual rect, the menu opens at the widget's centre;
        // otherwise at the item's centre, mapped from viewport to view coordinates.
        QPoint at = m_widget->rect().center();
        if (auto *view = qobject_cast<QAbstractItemView *>(m_widget.data())) {
            const QRect item = view->visualRect(view->currentIndex());
            if (item.isValid())
                at = view->viewport()->mapTo(view, item.center());
        }
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, m_widget->mapToGlobal(at), key->modifiers());
        // The flag stays set during the synchronous send, so the filter does not take its own
        // event for a platform request.
        m_sending = true;
        QCoreApplication::sendEvent(m_widget, &request);
        m_sending = false;
        return true;
    }

private:
    QPointer<QWidget> m_widget;
    bool m_sending = false;
    bool m_platformAsked = false;
};

} // namespace

void exposeItemView(QAbstractItemView *view)
{
    // The static local runs the lambda only once, so the factory is installed a single time
    // however many views are exposed.
    static const bool installed = [] {
        QAccessible::installFactory(suiteFactory);
        return true;
    }();
    Q_UNUSED(installed);
    view->setProperty(kExposedView, true);
    // Renewing after setting the property lets the factory see the mark when it builds the new
    // interface.
    renew<ViewAccessible>(view);
    if (QWidget *holder = view->parentWidget()) {
        holder->setProperty(kViewHolder, true);
        renew<ViewHolderAccessible>(holder);
    }
}

QTreeView *newRowReportView(QWidget *parent)
{
    return new RowReportView(parent);
}

void enableContextMenuKeys(QWidget *widget)
{
    // The filter is a child of the widget, so it is destroyed with it.
    widget->installEventFilter(new ContextMenuKeys(widget));
}

} // namespace qav
