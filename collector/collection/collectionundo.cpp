#include "collection/collectionundo.h"
#include "collection/collectordisplay.h"

#include <algorithm>

namespace qav {

// ---- Step names ------------------------------------------------------------------------

namespace steptext {

QString entries(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 Eintrag") : QStringLiteral("%1 Einträge").arg(count);
}

QString addEntry()
{
    return QStringLiteral("Eintrag hinzufügen");
}

QString changeEntry()
{
    return QStringLiteral("Eintrag ändern");
}

QString renameEntry()
{
    return QStringLiteral("Eintrag umbenennen");
}

QString deleteEntry()
{
    return QStringLiteral("Eintrag löschen");
}

QString deleteEntries(qsizetype count)
{
    return entries(count) + QStringLiteral(" löschen");
}

namespace {
// "von 1 Eintrag", "von 3 Einträgen".
QString ofEntries(qsizetype count)
{
    return count == 1 ? QStringLiteral("von 1 Eintrag") : QStringLiteral("von %1 Einträgen").arg(count);
}
} // namespace

QString multiChange(const QString &field, qsizetype count)
{
    return field + QLatin1Char(' ') + ofEntries(count) + QStringLiteral(" ändern");
}

QString dimming(qsizetype dimmed, qsizetype undimmed)
{
    if (undimmed == 0)
        return entries(dimmed) + QStringLiteral(" abblenden");
    if (dimmed == 0)
        return QStringLiteral("Abblendung ") + ofEntries(undimmed) + QStringLiteral(" aufheben");
    return QStringLiteral("Abblendung ") + ofEntries(dimmed + undimmed) + QStringLiteral(" umkehren");
}

QString sort(int button)
{
    switch (button) {
    case 1: return QStringLiteral("Nach Tag+Monat aufsteigend sortieren");
    case 2: return QStringLiteral("Nach Tag+Monat absteigend sortieren");
    case 3: return QStringLiteral("Nach Alter aufsteigend sortieren");
    case 4: return QStringLiteral("Nach Alter absteigend sortieren");
    }
    return QStringLiteral("Sortieren");
}

QString headerSort(const QString &column, bool ascending)
{
    return QStringLiteral("Nach %1 %2 sortieren")
        .arg(column, ascending ? QStringLiteral("aufsteigend") : QStringLiteral("absteigend"));
}

QString merge(const QString &fileName)
{
    return QStringLiteral("Sammlung „%1“ hinzufügen").arg(fileName);
}

QString importContacts(const QString &fileName)
{
    return QStringLiteral("Kontakte aus „%1“ hinzufügen").arg(fileName);
}

QString fetch()
{
    return QStringLiteral("Vom Adressbuch-Server holen");
}

} // namespace steptext

// ---- One step --------------------------------------------------------------------------

namespace {

// What the step changed beside the rows.
struct ModelState {
    qint64 entryCount = 0;
    QString path;
    QString shownName;
    bool readStoppedEarly = false;
    bool operator==(const ModelState &) const = default;

    static ModelState of(const CollectionModel &model)
    {
        return {model.entryCount(), model.currentPath(), model.shownName(), model.readStoppedEarly()};
    }
    void applyTo(CollectionModel &model) const
    {
        model.setEntryCount(entryCount);
        model.setCurrentPath(path);
        model.setShownName(shownName);
        model.setReadStoppedEarly(readStoppedEarly);
    }
};

// One change of rows. Rows are held only where the model does not hold them: a removal's
// while it is done, an insertion's while it is undone.
struct RowRecord {
    enum Kind { Inserted, Removed, Replaced, Reordered, Dimmed };
    Kind kind = Inserted;
    int first = 0;            // Inserted
    int count = 0;            // Inserted
    QList<int> positions;     // Removed (ascending, before the removal); Replaced, Dimmed: rows; Reordered: order
    QList<CollectorRow> rows; // Removed: the removed rows; Inserted: the rows while undone; Replaced: the other ones
};

QList<int> inverted(const QList<int> &order)
{
    QList<int> inverse(order.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        inverse[order.at(i)] = int(i);
    return inverse;
}

} // namespace

class CollectionStep : public QUndoCommand {
public:
    explicit CollectionStep(CollectionUndo &history) : m_history(history) {}

    std::vector<RowRecord> records;
    std::optional<ModelState> before;
    ModelState after;
    QList<std::function<void(bool)>> alsoRestore;

    bool isEmpty() const { return records.empty() && (!before || *before == after); }
    // A step of dimming only leaves the file as it was.
    bool changesFile() const
    {
        return std::any_of(records.cbegin(), records.cend(),
                           [](const RowRecord &r) { return r.kind != RowRecord::Dimmed; });
    }

    void undo() override
    {
        CollectionModel &model = m_history.m_model;
        const bool was = std::exchange(m_history.m_replaying, true);
        for (auto r = records.rbegin(); r != records.rend(); ++r) {
            switch (r->kind) {
            case RowRecord::Inserted: r->rows = model.takeRows(r->first, r->count); break;
            case RowRecord::Removed: model.putRowsAt(r->positions, std::exchange(r->rows, {})); break;
            case RowRecord::Replaced: model.swapRows(r->positions, r->rows, true); break;
            case RowRecord::Reordered: model.reorder(inverted(r->positions)); break;
            case RowRecord::Dimmed: model.flipDimmed(r->positions); break;
            }
        }
        if (before)
            before->applyTo(model);
        for (auto f = alsoRestore.rbegin(); f != alsoRestore.rend(); ++f)
            (*f)(true);
        m_history.m_replaying = was;
    }

    void redo() override
    {
        // Pushed after it was done.
        if (std::exchange(m_fresh, false))
            return;
        CollectionModel &model = m_history.m_model;
        const bool was = std::exchange(m_history.m_replaying, true);
        for (RowRecord &r : records) {
            switch (r.kind) {
            case RowRecord::Inserted: model.insertRowsAt(r.first, std::exchange(r.rows, {})); break;
            case RowRecord::Removed: r.rows = model.takeRowsAt(r.positions); break;
            case RowRecord::Replaced: model.swapRows(r.positions, r.rows, false); break;
            case RowRecord::Reordered: model.reorder(r.positions); break;
            case RowRecord::Dimmed: model.flipDimmed(r.positions); break;
            }
        }
        if (before)
            after.applyTo(model);
        for (const auto &f : alsoRestore)
            f(false);
        m_history.m_replaying = was;
    }

private:
    CollectionUndo &m_history;
    bool m_fresh = true;
};

// ---- The history -----------------------------------------------------------------------

CollectionUndo::CollectionUndo(CollectionModel &model, QObject *parent) : QObject(parent), m_model(model)
{
    m_stack.setUndoLimit(kLimit);
    m_model.setJournal(this);
    connect(&m_stack, &QUndoStack::indexChanged, this, [this] { updateModified(); });
    connect(&m_stack, &QUndoStack::cleanChanged, this, [this] { updateModified(); });
}

CollectionUndo::~CollectionUndo()
{
    if (m_model.journal() == this)
        m_model.setJournal(nullptr);
    // The window that shows the history may be going too.
    m_stack.blockSignals(true);
    m_quiet = true;
    m_stack.clear();
}

CollectionUndo *CollectionUndo::of(const CollectionModel &model)
{
    return dynamic_cast<CollectionUndo *>(model.journal());
}

bool CollectionUndo::undo()
{
    if (!canUndo())
        return false;
    m_stack.undo();
    Q_EMIT stepApplied();
    return true;
}

bool CollectionUndo::redo()
{
    if (!canRedo())
        return false;
    m_stack.redo();
    Q_EMIT stepApplied();
    return true;
}

void CollectionUndo::historyBegins()
{
    const bool was = std::exchange(m_quiet, true);
    m_stack.clear();
    if (m_model.isModified())
        m_stack.resetClean(); // an imported file exists only in memory until it is saved
    m_quiet = was;
}

void CollectionUndo::unrecorded()
{
    historyBegins();
}

void CollectionUndo::setModifiedQuietly(bool modified)
{
    const bool was = std::exchange(m_quiet, true);
    m_model.setModified(modified);
    m_quiet = was;
}

void CollectionUndo::updateModified()
{
    if (m_quiet || m_depth > 0)
        return;
    // The collection is as saved when only steps of dimming lie between the saved state and now.
    const int clean = m_stack.cleanIndex();
    const int now = m_stack.index();
    bool modified = clean < 0;
    for (int i = std::min(clean, now); !modified && clean >= 0 && i < std::max(clean, now); ++i)
        modified = static_cast<const CollectionStep *>(m_stack.command(i))->changesFile();
    setModifiedQuietly(modified);
}

void CollectionUndo::beginStep()
{
    if (m_depth++ > 0)
        return;
    m_open = std::make_unique<CollectionStep>(*this);
    m_openText.clear();
    m_openModified.reset();
}

void CollectionUndo::endStep(const QString &text, QList<std::function<void(bool undone)>> alsoRestore)
{
    if (m_depth <= 0)
        return;
    // The outer step's name wins; an inner one names it when the outer has none.
    if (!text.isEmpty())
        m_openText = text;
    if (m_open)
        m_open->alsoRestore.append(alsoRestore);
    if (--m_depth > 0)
        return;
    std::unique_ptr<CollectionStep> step = std::move(m_open);
    step->after = ModelState::of(m_model);
    const std::optional<bool> marked = std::exchange(m_openModified, std::nullopt);
    if (!step->isEmpty()) {
        step->setText(m_openText.isEmpty() ? QStringLiteral("Änderung") : m_openText);
        m_quiet = true;
        m_stack.push(step.release());
        m_quiet = false;
    }
    // A command that said the collection is now unmodified (the last entry deleted by its key
    // makes it a new one) or modified without a step (a name left as it was) is taken at its word.
    m_quiet = true;
    if (marked == false)
        m_stack.setClean();
    else if (marked == true && m_stack.isClean())
        m_stack.resetClean();
    m_quiet = false;
    updateModified();
}

// ---- What the model tells ------------------------------------------------------------

void CollectionUndo::rowsInserted(int first, int count)
{
    if (m_replaying)
        return;
    if (!m_open) {
        unrecorded();
        return;
    }
    std::vector<RowRecord> &records = m_open->records;
    if (!records.empty() && records.back().kind == RowRecord::Inserted &&
        records.back().first + records.back().count == first) {
        records.back().count += count;
        return;
    }
    RowRecord r;
    r.kind = RowRecord::Inserted;
    r.first = first;
    r.count = count;
    records.push_back(std::move(r));
}

void CollectionUndo::rowsRemoved(const QList<int> &positions, const QList<CollectorRow> &rows)
{
    if (m_replaying || positions.isEmpty())
        return;
    if (!m_open) {
        unrecorded();
        return;
    }
    std::vector<RowRecord> &records = m_open->records;
    if (!records.empty() && records.back().kind == RowRecord::Inserted) {
        // Rows added and taken away again within the step (an import that adds nothing after
        // all): the end of what was added is simply not added.
        RowRecord &added = records.back();
        const int end = added.first + added.count;
        if (positions.first() >= added.first && positions.last() == end - 1 &&
            positions.last() - positions.first() + 1 == positions.size()) {
            added.count -= int(positions.size());
            if (added.count == 0)
                records.pop_back();
            return;
        }
    }
    if (!records.empty() && records.back().kind == RowRecord::Removed) {
        // One removal in the rows' places before both: the later positions counted past the
        // earlier removed rows, then both merged in order.
        RowRecord &earlier = records.back();
        QList<int> mapped;
        mapped.reserve(positions.size());
        qsizetype k = 0;
        for (const int q : positions) {
            while (k < earlier.positions.size() && earlier.positions.at(k) <= q + k)
                ++k;
            mapped.append(q + int(k));
        }
        QList<int> mergedPositions;
        QList<CollectorRow> mergedRows;
        mergedPositions.reserve(earlier.positions.size() + mapped.size());
        mergedRows.reserve(earlier.positions.size() + mapped.size());
        qsizetype a = 0, b = 0;
        while (a < earlier.positions.size() || b < mapped.size()) {
            if (b >= mapped.size() || (a < earlier.positions.size() && earlier.positions.at(a) < mapped.at(b))) {
                mergedPositions.append(earlier.positions.at(a));
                mergedRows.append(earlier.rows.at(a++));
            } else {
                mergedPositions.append(mapped.at(b));
                mergedRows.append(rows.at(b++));
            }
        }
        earlier.positions = std::move(mergedPositions);
        earlier.rows = std::move(mergedRows);
        return;
    }
    RowRecord r;
    r.kind = RowRecord::Removed;
    r.positions = positions;
    r.rows = rows;
    records.push_back(std::move(r));
}

void CollectionUndo::rowReplaced(int row, const CollectorRow &before)
{
    if (m_replaying)
        return;
    if (!m_open) {
        unrecorded();
        return;
    }
    std::vector<RowRecord> &records = m_open->records;
    if (records.empty() || records.back().kind != RowRecord::Replaced) {
        RowRecord r;
        r.kind = RowRecord::Replaced;
        records.push_back(std::move(r));
    }
    records.back().positions.append(row);
    records.back().rows.append(before);
}

void CollectionUndo::rowsReordered(const QList<int> &order)
{
    if (m_replaying)
        return;
    if (!m_open) {
        unrecorded();
        return;
    }
    std::vector<RowRecord> &records = m_open->records;
    if (!records.empty() && records.back().kind == RowRecord::Reordered) {
        // Two orders in a row are one: new position i holds the row the first order put at order[i].
        QList<int> &first = records.back().positions;
        QList<int> combined(order.size());
        for (qsizetype i = 0; i < order.size(); ++i)
            combined[i] = first.at(order.at(i));
        first = std::move(combined);
        return;
    }
    RowRecord r;
    r.kind = RowRecord::Reordered;
    r.positions = order;
    records.push_back(std::move(r));
}

void CollectionUndo::dimmingFlipped(const QList<int> &rows)
{
    if (m_replaying)
        return;
    if (!m_open) {
        unrecorded();
        return;
    }
    std::vector<RowRecord> &records = m_open->records;
    if (!records.empty() && records.back().kind == RowRecord::Dimmed) {
        records.back().positions.append(rows);
        return;
    }
    RowRecord r;
    r.kind = RowRecord::Dimmed;
    r.positions = rows;
    records.push_back(std::move(r));
}

void CollectionUndo::stateChanging()
{
    // Outside a step the counter, the path and the name change with the file commands only.
    if (m_replaying || !m_open || m_open->before)
        return;
    m_open->before = ModelState::of(m_model);
}

void CollectionUndo::modifiedSet(bool modified)
{
    if (m_replaying || m_quiet)
        return;
    if (m_depth > 0) {
        m_openModified = modified;
        return;
    }
    // Saved (or new): this is the state without changes; marked: the saved state is no longer
    // reached by the steps.
    m_quiet = true;
    if (!modified)
        m_stack.setClean();
    else if (m_stack.isClean())
        m_stack.resetClean();
    m_quiet = false;
}

void showAfterStep(const CollectionModel &model, CollectorDisplay &display)
{
    const bool rows = model.rowCount() > 0;
    display.clearEntryLabels();
    display.setEntryItemsEnabled(rows);
    display.setSortBarShown(rows);
    display.setContextMenuEnabled(true);
    using B = CollectorDisplay::Button;
    for (B b : {B::Export, B::Search, B::Add, B::SaveAs})
        display.setButtonEnabled(b, rows || !model.isUnnamed());
}

// ---- A step's scope ----------------------------------------------------------------------

UndoStep::UndoStep(CollectionModel &model, const QString &text) : m_undo(CollectionUndo::of(model)), m_text(text)
{
    if (m_undo)
        m_undo->beginStep();
}

UndoStep::~UndoStep()
{
    if (m_undo)
        m_undo->endStep(m_text, std::move(m_alsoRestore));
}

void UndoStep::alsoRestore(std::function<void(bool undone)> apply)
{
    m_alsoRestore.append(std::move(apply));
}

} // namespace qav
