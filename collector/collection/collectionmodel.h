#pragma once

#include "core/collectionfile.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <functional>

namespace qav {

struct CollectorRow;

// Told of every change of the collection model before or as it happens; the undo history
// (CollectionUndo) keeps them as steps. Row numbers are those of the moment of the change.
class ChangeJournal {
public:
    virtual ~ChangeJournal() = default;
    virtual void rowsInserted(int first, int count) = 0;
    // `positions` ascending, each where its row stood before the removal; `rows` alike.
    virtual void rowsRemoved(const QList<int> &positions, const QList<CollectorRow> &rows) = 0;
    virtual void rowReplaced(int row, const CollectorRow &before) = 0;
    // The old row of each new position.
    virtual void rowsReordered(const QList<int> &order) = 0;
    virtual void dimmingFlipped(const QList<int> &rows) = 0;
    // The entry counter, the path, the shown name or the early stop are about to change.
    virtual void stateChanging() = 0;
    virtual void modifiedSet(bool modified) = 0;
};

// One row of the collector's list: an entry as the user sees it.
struct CollectorRow {
    QString name;
    QString date; // "dd.mm.yyyy" as shown: "----" in place of an unknown year
    QString zodiac;
    QString remark;
    int symbol = kSymbolCount; // 1..56
    bool dimmed = false;       // the selection of the entry commands; never stored
    bool operator==(const CollectorRow &) const = default;
};

// The collection the collector keeps in memory: its rows (the four columns "Name",
// "Jahrestag", "Tierkreis", "Bemerkung"; the symbol as the first column's picture), the
// entry counter, whether it has unsaved changes, and where it lives. Every view of the
// list shows this one model; the window's save button is a view of isModified().
class CollectionModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, DateColumn, ZodiacColumn, RemarkColumn, ColumnCount };
    enum Role {
        SymbolRole = Qt::UserRole + 1, // int 1..56
        DimmedRole                     // bool
    };
    static constexpr auto kUnnamed = "unbenannt.QAV";
    // What a screen reader hears of a dimmed row (its cells' description).
    static constexpr auto kDimmedText = "abgeblendet";
    // Up to this many runs of removed rows reach the views as removals, more as a reset.
    static constexpr int kFewRuns = 8;

    explicit CollectionModel(QObject *parent = nullptr);

    // Rows.
    const CollectorRow &row(int r) const { return m_rows.at(r); }
    const QList<CollectorRow> &rows() const { return m_rows; }
    // Bulk changes reach the views as one notice each, never one per row: every row's
    // notice costs an assistive technology's bridge a message, which makes a list of tens
    // of thousands of rows unusable with one running.
    void appendRows(const QList<CollectorRow> &rows); // one insertion (a reset when empty)
    void appendRow(const CollectorRow &row);
    void setRow(int r, const CollectorRow &row);
    void removeEntries(int first, int count);
    // Removes every row for which `remove` holds; returns how many. A few runs of rows go
    // as that many removals, many as one reset.
    qsizetype removeRowsWhere(const std::function<bool(const CollectorRow &)> &remove);
    // Puts the rows in the order `order` (the old row of each new position) as one layout
    // change; the list's selection and current row stay at their positions. True when
    // any row moved.
    bool reorder(const QList<int> &order);
    void clear();
    void setDimmed(int r, bool dimmed);
    // Every row dimmed where `dimmed` (row number, row) holds, else not, as one change notice.
    // Returns how many rows were dimmed that were not before.
    int setDimmedWhere(const std::function<bool(int, const CollectorRow &)> &dimmed);
    // The rows as the file stores them: an open year "----" becomes "3333" in the copy
    // only, so saving never changes what the list shows.
    QList<CollectionEntry> toEntries() const;

    // The counter of entries read, added and deleted (panel 2). Not limited to 16 bits.
    qint64 entryCount() const { return m_entryCount; }
    void setEntryCount(qint64 count);

    // Unsaved changes.
    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    // The full path of the open collection (target of "Sammlung speichern"), and the name
    // panel 1 shows for it (a path or a bare file name). Both "unbenannt.QAV" when new.
    QString currentPath() const { return m_currentPath; }
    QString shownName() const { return m_shownName; }
    void setCurrentPath(const QString &path);
    void setShownName(const QString &name);
    bool isUnnamed() const { return m_shownName == QLatin1String(kUnnamed); }
    // A new, empty, unnamed collection without changes.
    void reset();

    // The last reading stopped before the end of its file (Cancel in the bad-date box, a
    // read error): saving over that file would lose its unread rest.
    bool readStoppedEarly() const { return m_readStoppedEarly; }
    void setReadStoppedEarly(bool stopped);

    // The undo history that is told of every change (not owned; nullptr: none).
    void setJournal(ChangeJournal *journal) { m_journal = journal; }
    ChangeJournal *journal() const { return m_journal; }

    // Putting changes back and again, for the undo history; none of them is told to the
    // journal. Each reaches the views as one notice (a few runs as that many, many as a reset).
    void insertRowsAt(int first, QList<CollectorRow> rows);
    QList<CollectorRow> takeRows(int first, int count);
    // `positions` ascending: where the rows stand afterwards (put) or before (take).
    void putRowsAt(const QList<int> &positions, QList<CollectorRow> rows);
    QList<CollectorRow> takeRowsAt(const QList<int> &positions);
    // Exchanges each listed row with its partner in `others`, the last first when `backwards`.
    void swapRows(const QList<int> &rows, QList<CollectorRow> &others, bool backwards);
    void flipDimmed(const QList<int> &rows);

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    void modifiedChanged(bool modified);
    void entryCountChanged(qint64 count);
    void shownNameChanged(const QString &name);

private:
    void removeRun(int first, int count);
    void rowsChangedBetween(int first, int last, const QList<int> &roles = {});

    QList<CollectorRow> m_rows;
    ChangeJournal *m_journal = nullptr;
    qint64 m_entryCount = 0;
    bool m_modified = false;
    bool m_readStoppedEarly = false;
    QString m_currentPath = QLatin1String(kUnnamed);
    QString m_shownName = QLatin1String(kUnnamed);
};

} // namespace qav
