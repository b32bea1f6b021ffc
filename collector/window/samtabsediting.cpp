// The collector's main window, its part for entry editing and sorting: the editor tab, the
// list's context menu, keys and mouse, renaming in place, the sort tool bar with its
// progress panel, and the sort by a column header. What each command does lives in
// EntryEditor and Sorter; here the window hands them the user's actions and shows what
// they say.

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "collection/entryeditor.h"
#include "collection/sorter.h"
#include "window/entrypage.h"
#include "window/samtabs.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QValidator>

namespace qav {

namespace {

// A name typed in place cannot hold a double quote (the file format cannot): the key is
// refused and the help line says why.
class NoQuoteValidator final : public QValidator {
public:
    NoQuoteValidator(QObject *parent, std::function<void()> refused) : QValidator(parent), m_refused(std::move(refused))
    {
    }
    State validate(QString &input, int &) const override
    {
        if (!input.contains(QLatin1Char('"')))
            return Acceptable;
        m_refused();
        return Invalid;
    }

private:
    std::function<void()> m_refused;
};

} // namespace

QFrame *SamTabs::buildSortPanel(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("SSPanel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 1, 4, 1);
    auto *caption = new QLabel(Sorter::panelCaption(), panel);
    caption->setObjectName(QStringLiteral("SSPanel1Caption"));
    layout->addWidget(caption);
    m_sortProgress = new QProgressBar(panel);
    m_sortProgress->setObjectName(QStringLiteral("SSPanel1Progress"));
    m_sortProgress->setRange(0, 100);
    m_sortProgress->setFormat(QStringLiteral("%p %"));
    m_sortProgress->setAccessibleName(Sorter::panelCaption());
    layout->addWidget(m_sortProgress, 1);
    panel->setAccessibleName(Sorter::panelCaption());
    panel->setToolTip(Sorter::abortHint().trimmed() + QStringLiteral(" (oder Esc)"));
    panel->installEventFilter(this);
    panel->hide();
    return panel;
}

void SamTabs::buildEditing()
{
    m_editor = std::make_unique<EntryEditor>(*m_model, *this, *m_entryPage, m_clock);
    m_sorter = std::make_unique<Sorter>(*m_model, this);
    m_entryPage->attach(m_editor.get());
    connect(m_entryPage, &EntryPage::tabRequested, stbSelect, &QTabWidget::setCurrentIndex);
    connect(m_entryPage, &EntryPage::helpRequested, this, &SamTabs::setHelp);
    connect(stbSelect, &QTabWidget::currentChanged, this, &SamTabs::tabChanged);

    // The editor's three buttons.
    connect(m_entryPage->Neu_sichern, &QPushButton::clicked, this, [this] {
        if (!editRefused())
            m_editor->AddEntry();
    });
    connect(m_entryPage->Edit_sichern, &QPushButton::clicked, this, [this] {
        if (!editRefused())
            m_editor->ApplyEdit();
    });
    connect(m_entryPage->cmdKollektiv, &QPushButton::clicked, this, [this] {
        if (!editRefused())
            m_editor->ApplyMultiChange();
    });

    // The context menu's items.
    auto onItem = [this](const char *name, std::function<void()> command) {
        connect(menuAction(QLatin1String(name)), &QAction::triggered, this, [this, command] {
            if (!editRefused())
                command();
        });
    };
    onItem("puEdit", [this] { m_editor->EditEntry(listSelection()); });
    onItem("puNew", [this] { m_editor->NewEntry(); });
    onItem("puKill", [this] { m_editor->DeleteEntry(listSelection(), DeleteBy::Menu); });
    onItem("puAbblenden", [this] { m_editor->ToggleDim(listSelection()); });
    onItem("abbl_alle", [this] { m_editor->DimAll(); });
    onItem("abbl_keinen", [this] { m_editor->DimNone(); });
    onItem("ausw_invers", [this] { m_editor->InvertDim(); });
    onItem("ausw_kill", [this] { m_editor->DeleteDimmed(listSelection()); });
    onItem("mnuSELEDITicon", [this] { m_editor->StartMultiChange(MultiField::Symbol); });
    onItem("mnuSELEDITrem", [this] { m_editor->StartMultiChange(MultiField::Remark); });
    onItem("mnuSELEDITname", [this] { m_editor->StartMultiChange(MultiField::Name); });

    // The list: double click edits, keys and the right button come through editingEvent().
    m_rightClick = new QTimer(this);
    m_rightClick->setSingleShot(true);
    connect(m_rightClick, &QTimer::timeout, this, [this] { openContextMenu(m_rightClickAt); });
    for (QAbstractItemView *v :
         {static_cast<QAbstractItemView *>(lvwJT), static_cast<QAbstractItemView *>(m_iconView)}) {
        // The name is renamed by a slow second click (or F2); the view never sorts itself.
        v->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
        v->setContextMenuPolicy(Qt::DefaultContextMenu);
        v->installEventFilter(this);
        connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
            if (editRefused() || !index.isValid())
                return;
            m_editor->EditEntry(listSelection());
        });
    }

    // Sorting: the tool bar's four buttons, and the column headers.
    const QList<QAction *> sortActions = Toolbar1->actions();
    for (int i = 0; i < sortActions.size(); ++i)
        connect(sortActions.at(i), &QAction::triggered, this, [this, i] { sortClicked(i + 1); });
    // Escape stops a running sort wherever the keyboard is in the window; it is off
    // otherwise, so Escape keeps its other uses (the editor's, a server call's stop).
    m_sortAbortKey = new QAction(QStringLiteral("Sortierung abbrechen"), this);
    m_sortAbortKey->setObjectName(QStringLiteral("keySortAbort"));
    m_sortAbortKey->setShortcut(QKeySequence(Qt::Key_Escape));
    m_sortAbortKey->setShortcutContext(Qt::WindowShortcut);
    m_sortAbortKey->setEnabled(false);
    connect(m_sortAbortKey, &QAction::triggered, this, [this] {
        if (m_sorter->isRunning())
            abortSort();
    });
    addAction(m_sortAbortKey);
    lvwJT->setSortingEnabled(false);
    lvwJT->header()->setSectionsClickable(true);
    connect(lvwJT->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!editRefused())
            m_sorter->headerClicked(column);
    });
}

ListSelection SamTabs::listSelection() const
{
    ListSelection s;
    s.current = m_clickedRow;
    for (const QModelIndex &i : lvwJT->selectionModel()->selectedRows())
        s.highlighted.append(i.row());
    return s;
}

bool SamTabs::editRefused()
{
    if (!m_files->isBusy() && !m_sorter->isRunning())
        return false;
    QApplication::beep();
    return true;
}

QAbstractItemView *SamTabs::shownList() const
{
    return m_view == View::Report ? static_cast<QAbstractItemView *>(lvwJT) : m_iconView;
}

void SamTabs::tabChanged(int index)
{
    if (index == 0) {
        // Leaving the editor cancels an edit or a multi-change.
        m_editor->CancelEdit();
        shownList()->setFocus(Qt::OtherFocusReason);
    } else if (QWidget *w = m_entryPage->firstFocus(); w && w->isEnabled()) {
        w->setFocus(Qt::TabFocusReason);
    }
}

void SamTabs::openContextMenu(const QPoint &globalPos)
{
    if (editRefused() || !m_editor->ContextMenuRequested() || !m_contextMenuEnabled)
        return;
    // Right-aligned to the mouse.
    PopUpJT->popup(QPoint(globalPos.x() - PopUpJT->sizeHint().width(), globalPos.y()));
}

bool SamTabs::startRename(QLineEdit *editor)
{
    if (m_files->isBusy() || m_sorter->isRunning())
        return false;
    editor->setValidator(new NoQuoteValidator(editor, [this] { setHelp(editorhelp::quoteRefused()); }));
    return true;
}

void SamTabs::finishRename(int row, const QString &name)
{
    if (!editRefused())
        m_editor->RenameEntry(row, name);
}

bool SamTabs::editingEvent(QObject *watched, QEvent *e)
{
    if (!m_editor)
        return false;
    const bool isView = watched == lvwJT || watched == m_iconView;
    const bool isViewport = watched == lvwJT->viewport() || watched == m_iconView->viewport();

    // While a sort runs, a click on the status bar or on the progress panel stops it.
    if (e->type() == QEvent::MouseButtonPress && (watched == statusBar() || watched == SSPanel1)) {
        if (m_sorter->isRunning())
            abortSort();
        return false;
    }

    if (isView && e->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(e);
        if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
            return false;
        if (key->key() == Qt::Key_Delete) {
            if (!editRefused())
                m_editor->DeleteEntry(listSelection(), DeleteBy::Key);
            return true;
        }
        if (key->key() == Qt::Key_Insert) {
            if (!editRefused())
                m_editor->NewEntry();
            return true;
        }
        return false;
    }

    if (e->type() == QEvent::ContextMenu && (isView || isViewport)) {
        // The mouse's right button is dealt with below, when it is released; the keyboard's
        // menu key opens the menu at the current entry.
        const auto *menu = static_cast<QContextMenuEvent *>(e);
        if (menu->reason() != QContextMenuEvent::Mouse) {
            auto *view = static_cast<QAbstractItemView *>(isView ? watched : watched->parent());
            const QRect at = view->visualRect(view->currentIndex());
            const QPoint local = at.isValid() ? at.center() : QPoint(view->viewport()->width() / 2, 0);
            openContextMenu(view->viewport()->mapToGlobal(local) + QPoint(PopUpJT->sizeHint().width(), 0));
        }
        return true;
    }

    if (!isViewport)
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(e);
        if (mouse->button() == Qt::LeftButton) {
            // A double click on an empty list says why nothing can be edited.
            if (e->type() == QEvent::MouseButtonDblClick && m_model->rowCount() == 0) {
                if (!editRefused())
                    m_editor->EditEntry(listSelection());
                return true;
            }
            return false;
        }
        if (mouse->button() != Qt::RightButton)
            return false;
        // Shift + right click dims: the highlighted rows stay as they are.
        if (mouse->modifiers() & Qt::ShiftModifier)
            return true;
        if (e->type() == QEvent::MouseButtonDblClick) {
            m_rightClick->stop();
            m_rightDoubleClicked = true;
            if (!editRefused() && m_model->rowCount() > 0)
                m_editor->EditEntry(listSelection());
            return true;
        }
        return false; // the view makes the row under the mouse the current one
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(e);
        if (mouse->button() != Qt::RightButton)
            return false;
        if (m_rightDoubleClicked) {
            m_rightDoubleClicked = false;
            return true;
        }
        if (mouse->modifiers() & Qt::ShiftModifier) {
            if (!editRefused())
                m_editor->ToggleDim(listSelection());
            return true;
        }
        m_rightClickAt = mouse->globalPosition().toPoint();
        m_rightClick->start(QApplication::doubleClickInterval());
        return true;
    }
    default: return false;
    }
}

// ---- Sorting -------------------------------------------------------------------------

void SamTabs::sortClicked(int button)
{
    if (editRefused())
        return;
    m_sorter->sort(button);
}

void SamTabs::abortSort()
{
    SSPanel1->hide();
    m_sorter->abort();
}

void SamTabs::sortStarted()
{
    // The controls that go away meanwhile would hand the keyboard on to "&Zentrale"; it
    // comes back to the list at the end (Escape works without it).
    if (QWidget *f = QApplication::focusWidget(); f && isAncestorOf(f))
        f->clearFocus();
    stbSelect->tabBar()->setEnabled(false);
    tbrButtons->setEnabled(false);
    Toolbar1->setEnabled(false);
    cmdexit->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lvwJT->hide();
    m_iconView->hide();
    setHelp(Sorter::helpText());
    setStatusText(Sorter::abortHint());
    m_sortProgress->setValue(0);
    m_sortAbortKey->setEnabled(true);
    SSPanel1->raise();
    SSPanel1->show();
    ShowBusy();
}

void SamTabs::sortProgress(int percent)
{
    m_sortProgress->setValue(percent);
    QCoreApplication::processEvents();
}

void SamTabs::sortEnded(const QString &statusText)
{
    m_sortAbortKey->setEnabled(false);
    setStatusText(statusText);
    shownList()->setVisible(!m_filling);
    SSPanel1->hide();
    stbSelect->tabBar()->setEnabled(true);
    tbrButtons->setEnabled(true);
    Toolbar1->setEnabled(true);
    cmdexit->setEnabled(true);
    QApplication::restoreOverrideCursor();
    ShowReady();
    if (stbSelect->currentIndex() == 0)
        shownList()->setFocus(Qt::OtherFocusReason);
}

} // namespace qav
