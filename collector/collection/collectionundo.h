#pragma once

// Undo and redo of the changes to the open collection: a QUndoStack over the collection
// model with one command per step the user took (an entry added, changed or deleted, a
// multi-change, a deletion of the selection, dimming, a sort, a merge, a contacts import, a
// fetch from the address book). The model tells the history of each change; a command marks
// where a step begins and ends (UndoStep) and names it. A step keeps only what it needs to go
// back and forth: a sort its order, a deletion the removed rows with their positions, an
// addition where its rows stand (their rows only while it is undone), never a copy of the
// collection.

#include "collection/collectionmodel.h"

#include <QObject>
#include <QUndoCommand>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <optional>

namespace qav {

// The texts that name the steps ("Rückgängig: 3 Einträge löschen").
namespace steptext {
// "1 Eintrag", "3 Einträge".
QString entries(qsizetype count);
QString addEntry();
QString changeEntry();
QString renameEntry();
QString deleteEntry();
QString deleteEntries(qsizetype count);
// The multi-change of the dimmed rows: field "Name", "Bemerkung" or "Symbol".
QString multiChange(const QString &field, qsizetype count);
// Dimming: how many rows were dimmed and how many undimmed by it.
QString dimming(qsizetype dimmed, qsizetype undimmed);
// The sort tool bar's button 1..4, or a column header with its direction.
QString sort(int button);
QString headerSort(const QString &column, bool ascending);
// "hinzufügen" of a collection, and of a contacts file, by its file name.
QString merge(const QString &fileName);
QString importContacts(const QString &fileName);
QString fetch();
} // namespace steptext

class CollectionStep;
class CollectorDisplay;

// What the window shows of the collection after a step was taken back or done again: the
// clicked entry's line is cleared (its row may be gone or another), the entry items, the sort
// tool bar and the collection's buttons as the rows now are.
void showAfterStep(const CollectionModel &model, CollectorDisplay &display);

// The history of the open collection. Attaches itself to the model as its journal.
class CollectionUndo : public QObject, public ChangeJournal {
    Q_OBJECT
public:
    static constexpr int kLimit = 100;

    explicit CollectionUndo(CollectionModel &model, QObject *parent = nullptr);
    ~CollectionUndo() override;

    // The history a model is attached to, if any.
    static CollectionUndo *of(const CollectionModel &model);

    QUndoStack &stack() { return m_stack; }
    const QUndoStack &stack() const { return m_stack; }
    bool canUndo() const { return m_depth == 0 && m_stack.canUndo(); }
    bool canRedo() const { return m_depth == 0 && m_stack.canRedo(); }
    // Takes the last step back, or does the step taken back last again; false when there is
    // none (or a step is being recorded).
    bool undo();
    bool redo();

    // A collection was opened or a new one begun: no step leads back from it.
    void historyBegins();

    // Steps (see UndoStep). Nested steps make one.
    void beginStep();
    void endStep(const QString &text, QList<std::function<void(bool undone)>> alsoRestore);

    // ChangeJournal
    void rowsInserted(int first, int count) override;
    void rowsRemoved(const QList<int> &positions, const QList<CollectorRow> &rows) override;
    void rowReplaced(int row, const CollectorRow &before) override;
    void rowsReordered(const QList<int> &order) override;
    void dimmingFlipped(const QList<int> &rows) override;
    void stateChanging() override;
    void modifiedSet(bool modified) override;

Q_SIGNALS:
    // After a step was taken back or done again (the window then clears what it showed of
    // the rows before).
    void stepApplied();

private:
    friend class CollectionStep;
    class CollectorDisplay;

    // What the window shows of the collection after a step was taken back or done again: the
    // clicked entry's line is cleared (its row may be gone or another), the entry items, the sort
    // tool bar and the collection's buttons as the rows now are.
    void showAfterStep(const CollectionModel &model, CollectorDisplay &display);
    // A change with no step open: the steps would no longer fit the rows.
    void unrecorded();
    // The modified mark from the steps between the saved state and now.
    void updateModified();
    void setModifiedQuietly(bool modified);

    CollectionModel &m_model;
    QUndoStack m_stack;
    int m_depth = 0;
    std::unique_ptr<CollectionStep> m_open; // the step being recorded
    QString m_openText;
    std::optional<bool> m_openModified; // the mark a command set while its step was open
    bool m_replaying = false;
    bool m_quiet = false;
};

// Marks one step for as long as it lives: every change of the model meanwhile belongs to
// it, and it is put on the history when it ends, named by its text (when anything changed).
// Without a history attached to the model it does nothing.
class UndoStep {
public:
    explicit UndoStep(CollectionModel &model, const QString &text = QString());
    ~UndoStep();
    UndoStep(const UndoStep &) = delete;
    UndoStep &operator=(const UndoStep &) = delete;
    void setText(const QString &text) { m_text = text; }
    // Something beside the model that the step changed: `apply(true)` puts it back as it
    // was before the step, `apply(false)` as it was after.
    void alsoRestore(std::function<void(bool undone)> apply);

private:
    CollectionUndo *m_undo;
    QString m_text;
    QList<std::function<void(bool undone)>> m_alsoRestore;
};

} // namespace qav
