#include "collection/sorter.h"

#include "collection/collectionmodel.h"
#include "collection/collectionundo.h"
#include "core/collectionfile.h"
#include "core/dates.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace qav {

namespace {

// One row in the sort: its key and where it stood before.
struct Item {
    qint32 key;
    qint32 row;
};

// Progress is reported after the first pass, whenever the percentage changes, and at least
// this often, so that a long sort of many short passes does not spend its time on events.
constexpr qint64 kProgressEveryMs = 15;

} // namespace

Sorter::Sorter(CollectionModel &model, SortDisplay *display) : m_model(model), m_display(display) {}

qint32 Sorter::sortKey(const QString &date, int button)
{
    int day = 0, month = 0, year = 0;
    if (!splitDayMonthYear(storedDateText(date), day, month, year))
        return 0;
    if (button == DayMonthAscending || button == DayMonthDescending) {
        // Day and month in the year 3333; 29 February, which that year lacks, keeps its
        // place between 28 February and 1 March.
        if (!QDate::isValid(2000, month, day))
            return 0;
        return month * 100 + day;
    }
    if (!QDate::isValid(year, month, day) && !(year == 3333 && month == 2 && day == 29))
        return 0;
    return year * 10000 + month * 100 + day;
}

Sorter::Result Sorter::sort(int button)
{
    Result result;
    const int n = m_model.rowCount();
    if (m_running || n == 0 || button < DayMonthAscending || button > AgeDescending)
        return result;
    m_running = true;
    m_abort = false;
    if (m_display)
        m_display->sortStarted();
    QElapsedTimer clock;
    clock.start();

    // Each row's key once; the descending orders sort the negated key ascending.
    const bool descending = button == DayMonthDescending || button == AgeAscending;
    std::vector<Item> items(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        const qint32 key = sortKey(m_model.row(r).date, button);
        items[size_t(r)] = {descending ? -key : key, r};
    }

    // Pass by pass, each carrying the latest of what is left to the end. Behind the last
    // swap of a pass everything is in place, so the next pass stops there; a pass without
    // a swap ends the sort. Each pass leaves the order the full pass would.
    int end = n - 1; // the pairs (j, j + 1) for j < end are compared
    int lastPercent = -1;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    bool aborted = false;
    while (end > 0) {
        int lastSwap = -1;
        Item *it = items.data();
        for (int j = 0; j < end; ++j) {
            if (it[j].key > it[j + 1].key) {
                std::swap(it[j], it[j + 1]);
                lastSwap = j;
            }
        }
        ++result.passes;
        const int percent = int(qint64(result.passes) * 100 / n);
        if (m_display &&
            (result.passes == 1 || percent != lastPercent || sinceProgress.elapsed() >= kProgressEveryMs)) {
            lastPercent = percent;
            sinceProgress.restart();
            m_display->sortProgress(percent);
        }
        if (m_abort) {
            aborted = true;
            break;
        }
        if (lastSwap < 0)
            break;
        end = lastSwap;
    }

    QList<int> order;
    order.reserve(n);
    for (const Item &item : items)
        order.append(item.row);
    {
        UndoStep step(m_model, steptext::sort(button));
        applyOrder(order);
    }

    result.elapsedMs = clock.elapsed();
    result.outcome = aborted ? Outcome::Aborted : Outcome::Done;
    result.statusText = aborted ? abortedText() : elapsedText(result.elapsedMs);
    m_running = false;
    m_abort = false;
    if (m_display)
        m_display->sortEnded(result.statusText);
    return result;
}

Qt::SortOrder Sorter::headerClicked(int column)
{
    m_headerOrder = m_headerOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    const int n = m_model.rowCount();
    if (m_running || n < 2 || column < 0 || column >= CollectionModel::ColumnCount)
        return m_headerOrder;
    auto text = [&](int r) -> const QString & {
        const CollectorRow &row = m_model.row(r);
        switch (column) {
        case CollectionModel::DateColumn: return row.date;
        case CollectionModel::ZodiacColumn: return row.zodiac;
        case CollectionModel::RemarkColumn: return row.remark;
        default: return row.name;
        }
    };
    // Each text's collation key once, so a large list sorts quickly.
    QCollator collator(headerLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(n));
    for (int r = 0; r < n; ++r)
        keys.push_back(collator.sortKey(text(r)));
    QList<int> order(n);
    for (int r = 0; r < n; ++r)
        order[r] = r;
    const bool ascending = m_headerOrder == Qt::AscendingOrder;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = keys[size_t(a)].compare(keys[size_t(b)]);
        return ascending ? c < 0 : c > 0;
    });
    UndoStep step(m_model, steptext::headerSort(m_model.headerData(column, Qt::Horizontal).toString(), ascending));
    applyOrder(order);
    return m_headerOrder;
}

QLocale Sorter::headerLocale(const QLocale &system)
{
    if (system.language() == QLocale::C)
        return QLocale(QLocale::German, QLocale::Germany);
    return system;
}

void Sorter::applyOrder(const QList<int> &order)
{
    // The order is what the file keeps: a new one is a change to save.
    if (m_model.reorder(order))
        m_model.setModified(true);
}

QString Sorter::toolTip(int button)
{
    switch (button) {
    case DayMonthAscending: return QStringLiteral("sortiert aufsteigend nach Tag+Monat (Jahrestag)");
    case DayMonthDescending: return QStringLiteral("sortiert absteigend nach Tag+Monat (Jahrestag)");
    case AgeAscending: return QStringLiteral("sortiert nach Alter, aufsteigend");
    case AgeDescending: return QStringLiteral("sortiert nach Alter, absteigend");
    }
    return {};
}

QString Sorter::toolBarHelp()
{
    return QStringLiteral("  - ! - sehr Zeitintensiv, sichern Sie Ihre Sortierung");
}

QString Sorter::helpText()
{
    return QStringLiteral("Klick auf Statusleiste zum abbrechen der Sortierung");
}

QString Sorter::abortHint()
{
    return QStringLiteral(" Hier Mausklick für Abbruch");
}

QString Sorter::panelCaption()
{
    return QStringLiteral("Sortierfortschritt");
}

QString Sorter::abortedText()
{
    return QStringLiteral("Sortierung wurde abgebrochen");
}

QString Sorter::elapsedText(qint64 ms)
{
    // Seconds with two decimals and the German decimal comma.
    const qint64 hundredths = (qMax<qint64>(0, ms) + 5) / 10;
    return QStringLiteral("ZEIT:%1,%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

} // namespace qav
