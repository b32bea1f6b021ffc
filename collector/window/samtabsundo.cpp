// The collector's main window, its part for undo and redo: the desktop's keys on the window
// and the two items of the list's context menu that name the step. What a step is and how
// it goes back lives in CollectionUndo; here the window forwards the keys and shows the names.

#include "collection/collectionmodel.h"
#include "collection/collectionundo.h"
#include "window/samtabs.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>

namespace qav {

namespace {

// A field with an undo of its own: while it has the keyboard, the keys are its.
bool ownsUndo(const QWidget *w)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (const auto *box = qobject_cast<const QComboBox *>(w))
        return box->isEditable();
    return qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w);
}

// A step's name in a menu item: an "&" in a file name is no Alt letter.
QString menuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

void SamTabs::buildUndo()
{
    auto make = [this](const char *name, QKeySequence::StandardKey key, const QList<QKeySequence> &common) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        // The desktop's keys, and the common ones where its scheme lacks them.
        QList<QKeySequence> keys = QKeySequence::keyBindings(key);
        for (const QKeySequence &k : common)
            if (!keys.contains(k))
                keys.append(k);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    m_undoAction = make("puUndo", QKeySequence::Undo, {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    m_redoAction = make("puRedo", QKeySequence::Redo,
                        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(m_undoAction, &QAction::triggered, this, [this] { historyStep(false); });
    connect(m_redoAction, &QAction::triggered, this, [this] { historyStep(true); });
    // In the list's context menu after the selection's submenu, before "Maus-Info".
    QAction *info = menuAction(QStringLiteral("mnuMausInfo"));
    PopUpJT->insertAction(info, m_undoAction);
    PopUpJT->insertAction(info, m_redoAction);
    PopUpJT->insertSeparator(info);

    QUndoStack *stack = &m_history->stack();
    for (auto signal : {&QUndoStack::undoTextChanged, &QUndoStack::redoTextChanged})
        connect(stack, signal, this, &SamTabs::showHistory);
    for (auto signal : {&QUndoStack::canUndoChanged, &QUndoStack::canRedoChanged})
        connect(stack, signal, this, &SamTabs::showHistory);
    connect(stack, &QUndoStack::indexChanged, this, &SamTabs::showHistory);
    connect(m_history.get(), &CollectionUndo::stepApplied, this, [this] { showAfterStep(*m_model, *this); });
    showHistory();
}

void SamTabs::showHistory()
{
    const QUndoStack &stack = m_history->stack();
    m_undoAction->setEnabled(stack.canUndo());
    m_undoAction->setText(stack.canUndo() ? QStringLiteral("&Rückgängig: ") + menuText(stack.undoText())
                                          : QStringLiteral("&Rückgängig"));
    m_redoAction->setEnabled(stack.canRedo());
    m_redoAction->setText(stack.canRedo() ? QStringLiteral("Wiederher&stellen: ") + menuText(stack.redoText())
                                          : QStringLiteral("Wiederher&stellen"));
}

void SamTabs::historyStep(bool redo)
{
    // A text field takes the keys for its own undo (a read-only one passes them on).
    if (ownsUndo(QApplication::focusWidget()))
        return;
    if (editRefused())
        return;
    // The list shows what the step changed; leaving the editor cancels an edit, whose row
    // may be another one afterwards.
    if (stbSelect->currentIndex() != 0)
        stbSelect->setCurrentIndex(0);
    if (redo)
        m_history->redo();
    else
        m_history->undo();
}

} // namespace qav
