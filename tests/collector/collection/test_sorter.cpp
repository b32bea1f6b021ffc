/*
 * Tests the date-column sort and the header sort of a collection model through the Sorter, using
 * only the results they leave in the model and the calls they make on a recording display. Each
 * test fills a CollectionModel with rows built from date strings, lets a Sorter work on that model
 * and then reads back the row order, the modified flag, the outcome, the pass count and the texts.
 * A plain bubble sort over Sorter::sortKey serves as the reference that the tool bar's sort must
 * match after any number of passes. Abort is driven from inside the progress callback, so the
 * tests depend on sortProgress being called once per pass while the sort is still running.
 */
#include "collection/collectionmodel.h"
#include "collection/sorter.h"
#include "modelnotices.h"

#include <QDate>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace qav;

namespace {

// Records every call the Sorter makes on its display, so tests can count starts, read the
// percentages in order and compare the end texts.
class RecordingSort final : public SortDisplay {
public:
    void sortStarted() override { ++started; }
    // Appends the percentage before running the hook, so a hook that checks progress.size() sees
    // the current pass already counted.
    void sortProgress(int percent) override
    {
        progress.append(percent);
        if (onProgress)
            onProgress();
    }
    void sortEnded(const QString &text) override { ended.append(text); }

    int started = 0;
    QList<int> progress;
    QStringList ended;
    // Runs synchronously inside the sort; tests put sorter.abort() here to stop after a chosen
    // number of passes.
    std::function<void()> onProgress;
};

// Gives row i the name "N" followed by i, so later checks can recover each row's starting index
// from its name.
void fill(CollectionModel &model, const QStringList &dates)
{
    QList<CollectorRow> rows;
    for (int i = 0; i < dates.size(); ++i) {
        CollectorRow r;
        r.name = QStringLiteral("N%1").arg(i);
        r.date = dates[i];
        // Keeps the symbol within 1..56 however many rows are made: row 0 gets 1, row 55 gets 56,
        // row 56 wraps back to 1.
        r.symbol = i % 56 + 1;
        rows.append(r);
    }
    // Appends all rows in one call rather than row by row.
    model.appendRows(rows);
}

// Reads the model's dates in their current row order; most order checks compare this list.
QStringList dates(const CollectionModel &model)
{
    QStringList d;
    for (const CollectorRow &r : model.rows())
        d << r.date;
    return d;
}

// The sort as first described: n - 1 full passes (or `passes`), every pair compared.
QStringList referencePasses(QStringList d, int button, int passes)
{
    // Buttons 2 and 3 order by falling key and 1 and 4 by rising key; the swap only happens on a
    // strict difference, so rows with equal keys never pass each other.
    const bool descending = button == 2 || button == 3;
    for (int p = 0; p < passes; ++p) {
        for (int j = 0; j + 1 < d.size(); ++j) {
            // Keys are worked out afresh on every comparison; with button 1, "15.03.1950" gives
            // 315 and "01.01.1990" gives 101, so that pair is swapped.
            const qint32 a = Sorter::sortKey(d[j], button), b = Sorter::sortKey(d[j + 1], button);
            if (descending ? a < b : a > b)
                d.swapItemsAt(j, j + 1);
        }
    }
    return d;
}

QStringList randomDates(int n, quint32 seed)
{
    QRandomGenerator rng(seed);
    QStringList d;
    for (int i = 0; i < n; ++i) {
        // Draws a day from 0 to 39999 after 1 January 1900, so every date is well formed.
        const QDate date = QDate(1900, 1, 1).addDays(rng.bounded(40000));
        QString t = date.toString(QStringLiteral("dd.MM.yyyy"));
        // About one date in six on average keeps only "dd.MM." and gets "----" as its year, so the
        // open-year cases are also covered.
        if (rng.bounded(6) == 0)
            t = t.left(6) + QStringLiteral("----");
        d << t;
    }
    return d;
}

} // namespace

// Each slot builds its own model and Sorter; the only state shared between checks is the Sorter
// kept within one test.
class SorterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // However many rows move, the views get one layout change (button 1..4, or a header
    // 0..3 as -1..-4), and the list's selection stays where it was.
    void sortIsOneLayoutChange_data()
    {
        // A positive value means a tool bar button; a negative value -1..-4 stands for header
        // column 0..3, decoded as -1 - how.
        QTest::addColumn<int>("how");
        for (int button = 1; button <= 4; ++button)
            QTest::addRow("button %d", button) << button;
        for (int column = 0; column < 4; ++column)
            QTest::addRow("header %d", column) << -1 - column;
    }
    // With 3000 random rows, every button and every header column is sure to move rows, which
    // makes the single-notice check meaningful.
    void sortIsOneLayoutChange()
    {
        QFETCH(int, how);
        CollectionModel model;
        QRandomGenerator rng(17);
        QStringList d;
        for (int i = 0; i < 3000; ++i)
            d << QDate(1900, 1, 1).addDays(rng.bounded(40000)).toString(QStringLiteral("dd.MM.yyyy"));
        fill(model, d);
        // Fills remark and zodiac with random numbers so that the header sorts on those columns
        // reorder rows as well.
        for (int r = 0; r < model.rowCount(); ++r) {
            CollectorRow row = model.row(r);
            row.remark = QString::number(rng.bounded(1000));
            row.zodiac = QString::number(rng.bounded(12));
            model.setRow(r, row);
        }
        const QList<CollectorRow> before = model.rows();
        // Set up only after filling, so it counts just the notices the sort itself sends.
        test::ModelNotices notices(&model);
        Sorter sorter(model);
        if (how > 0)
            QCOMPARE(sorter.sort(how).outcome, Sorter::Outcome::Done);
        else
            sorter.headerClicked(-1 - how);
        QVERIFY(model.rows() != before);
        QCOMPARE(notices.layout.size(), 1);
        // total() being 1 means the layout change was the only notice; any per-row move or reset
        // would raise it.
        QCOMPARE(notices.total(), 1);
        // The same rows, moved whole.
        QList<CollectorRow> sorted = model.rows(), original = before;
        auto byName = [](const CollectorRow &a, const CollectorRow &b) { return a.name < b.name; };
        std::sort(sorted.begin(), sorted.end(), byName);
        std::sort(original.begin(), original.end(), byName);
        QVERIFY(sorted == original);
    }

    void orders_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("in");
        QTest::addColumn<QStringList>("out");
        // Day-and-month keys here are 315, 1231 and 101, so ascending order runs 01.01, 15.03,
        // 31.12 whatever the years.
        const QStringList three{"15.03.1950", "31.12.1900", "01.01.1990"};
        QTest::newRow("1: day and month, earliest first")
            << 1 << three << QStringList{"01.01.1990", "15.03.1950", "31.12.1900"};
        QTest::newRow("2: day and month, latest first")
            << 2 << three << QStringList{"31.12.1900", "15.03.1950", "01.01.1990"};
        // For buttons 3 and 4 the open year counts as 3333, so it comes before every real year in
        // youngest-first order and after them in oldest-first order.
        const QStringList ages{"01.01.1950", "05.05.----", "01.01.2000", "31.12.1949"};
        QTest::newRow("3: youngest first, an open year before all")
            << 3 << ages << QStringList{"05.05.----", "01.01.2000", "01.01.1950", "31.12.1949"};
        QTest::newRow("4: oldest first, an open year last")
            << 4 << ages << QStringList{"31.12.1949", "01.01.1950", "01.01.2000", "05.05.----"};
        // Keys 102, 101, 229, 301 and 228 sort to 101, 102, 228, 229, 301; the open year does not
        // affect the day-and-month key.
        QTest::newRow("1: the open year plays no part")
            << 1 << QStringList{"02.01.----", "01.01.2000", "29.02.1964", "01.03.1900", "28.02.----"}
            << QStringList{"01.01.2000", "02.01.----", "28.02.----", "29.02.1964", "01.03.1900"};
        // The three 05.05 dates share key 505 and keep their input order of 1990, 1980, 1970,
        // which shows the sort is stable.
        QTest::newRow("1: equal days keep their order")
            << 1 << QStringList{"05.05.1990", "05.05.1980", "01.01.2000", "05.05.1970"}
            << QStringList{"01.01.2000", "05.05.1990", "05.05.1980", "05.05.1970"};
    }
    void orders()
    {
        QFETCH(int, button);
        QFETCH(QStringList, in);
        QFETCH(QStringList, out);
        CollectionModel model;
        fill(model, in);
        RecordingSort display;
        Sorter sorter(model, &display);
        const Sorter::Result r = sorter.sort(button);
        QCOMPARE(r.outcome, Sorter::Outcome::Done);
        QCOMPARE(dates(model), out);
        // A finished sort reports the elapsed time; the exact figure is not checked, because it
        // depends on how fast the run was.
        QVERIFY(r.statusText.startsWith(QStringLiteral("ZEIT:")));
        QCOMPARE(display.started, 1);
        // The display receives exactly the status text the result returns, once.
        QCOMPARE(display.ended, QStringList{r.statusText});
    }

    // The result after every number of passes, and in full, is that of the sort with n - 1
    // full passes, though later passes stop at the last swap and a pass without a swap ends it.
    void passByPassAsTheFullPasses_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("abortAfter");
        // k = 0 means the sort is not aborted; the other values stop it after 1, 2 or 7 progress
        // calls.
        for (int b = 1; b <= 4; ++b) {
            for (int k : {1, 2, 7, 0})
                QTest::addRow("button %d, %s", b, k ? qPrintable(QStringLiteral("abort after %1").arg(k)) : "whole")
                    << b << k;
        }
    }
    void passByPassAsTheFullPasses()
    {
        QFETCH(int, button);
        QFETCH(int, abortAfter);
        // The seed depends on the button, so each button sorts a different list of 60 dates.
        const QStringList in = randomDates(60, 17 + button);
        CollectionModel model;
        fill(model, in);
        RecordingSort display;
        Sorter sorter(model, &display);
        display.onProgress = [&] {
            // Aborting when the k-th progress arrives stops the sort after k passes, which the
            // pass count and the order must then reflect.
            if (display.progress.size() == abortAfter)
                sorter.abort();
        };
        const Sorter::Result r = sorter.sort(button);
        if (abortAfter) {
            QCOMPARE(r.outcome, Sorter::Outcome::Aborted);
            QCOMPARE(r.passes, abortAfter);
            // The partial order must equal that of k full passes, although the Sorter's passes may
            // stop early at the last swap.
            QCOMPARE(dates(model), referencePasses(in, button, abortAfter));
        } else {
            QCOMPARE(r.outcome, Sorter::Outcome::Done);
            QCOMPARE(dates(model), referencePasses(in, button, int(in.size()) - 1));
            // Shows that the early stops cut work: a full sort of 60 rows uses at most 59 passes.
            QVERIFY(r.passes < in.size());
        }
    }

    // Aborted after the first pass: the latest in the year is at the end, the rest unsorted.
    void abortAfterFirstPass()
    {
        CollectionModel model;
        // Day-and-month keys 505, 1231, 101, 315, 202: a single pass carries 1231 from second
        // place to the end and leaves the other keys in the order 505, 101, 315, 202.
        fill(model, {"05.05.1990", "31.12.1900", "01.01.1990", "15.03.1950", "02.02.2000"});
        RecordingSort display;
        Sorter sorter(model, &display);
        // Aborts on the very first progress call, so exactly one pass runs.
        display.onProgress = [&] { sorter.abort(); };
        const Sorter::Result r = sorter.sort(1);
        QCOMPARE(r.outcome, Sorter::Outcome::Aborted);
        QCOMPARE(r.passes, 1);
        QCOMPARE(dates(model), (QStringList{"05.05.1990", "01.01.1990", "15.03.1950", "02.02.2000", "31.12.1900"}));
        QCOMPARE(r.statusText, QStringLiteral("Sortierung wurde abgebrochen"));
        QCOMPARE(display.progress, QList<int>{20}); // pass 1 of 5 rows
        QCOMPARE(display.ended, QStringList{QStringLiteral("Sortierung wurde abgebrochen")});
        // After an abort the Sorter is idle again and the next sort runs to the end.
        QVERIFY(!sorter.isRunning());

        // The next sort starts afresh.
        display.onProgress = nullptr;
        QCOMPARE(sorter.sort(1).outcome, Sorter::Outcome::Done);
        QCOMPARE(dates(model).last(), QStringLiteral("31.12.1900"));
    }

    void oneRowAndNone()
    {
        CollectionModel model;
        RecordingSort display;
        Sorter sorter(model, &display);
        // An empty model is ignored outright: sortStarted is never called.
        QCOMPARE(sorter.sort(1).outcome, Sorter::Outcome::Ignored);
        QCOMPARE(display.started, 0);

        fill(model, {"01.01.2000"});
        // One row counts as a finished sort with no passes and no progress, yet the time text is
        // still reported and sent to the display.
        const Sorter::Result r = sorter.sort(3);
        QCOMPARE(r.outcome, Sorter::Outcome::Done);
        QCOMPARE(r.passes, 0);
        QVERIFY(display.progress.isEmpty());
        QVERIFY(r.statusText.startsWith(QStringLiteral("ZEIT:")));
        QCOMPARE(display.ended, QStringList{r.statusText});
        // Buttons outside 1..4 are ignored even when there are rows to sort.
        QCOMPARE(sorter.sort(0).outcome, Sorter::Outcome::Ignored);
        QCOMPARE(sorter.sort(5).outcome, Sorter::Outcome::Ignored);
    }

    // Every row moves whole: name, date, zodiac, remark, symbol and dimmed state; the new
    // order is a change of the collection, whether it had changes before or not.
    void entriesMoveWhole_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("modified");
        for (int b = 1; b <= 4; ++b) {
            // Even buttons start from a modified model and odd ones from an unmodified one, so
            // both starting states are covered.
            QTest::addRow("button %d", b) << b << (b % 2 == 0);
        }
    }
    void entriesMoveWhole()
    {
        QFETCH(int, button);
        QFETCH(bool, modified);
        CollectionModel model;
        const QStringList in = randomDates(200, 99);
        QList<CollectorRow> rows;
        for (int i = 0; i < in.size(); ++i)
            rows.append({QStringLiteral("N%1").arg(i), in[i], QStringLiteral("Z%1").arg(i),
                         QStringLiteral("R%1").arg(i), i % 56 + 1, i % 3 == 0});
        model.appendRows(rows);
        model.setModified(modified);
        Sorter sorter(model);
        QCOMPARE(sorter.sort(button).outcome, Sorter::Outcome::Done);
        QVERIFY(model.isModified());
        QCOMPARE(model.rowCount(), rows.size());
        // Each name maps back to one original index; seen[] catches a row that turns up twice.
        QList<bool> seen(rows.size());
        for (const CollectorRow &r : model.rows()) {
            const int i = r.name.mid(1).toInt();
            QCOMPARE(r, rows[i]);
            QVERIFY(!seen[i]);
            seen[i] = true;
        }
        // With every field checked, this also confirms that the full sort matches the reference
        // bubble sort on 200 rows.
        QCOMPARE(dates(model), referencePasses(in, button, int(in.size()) - 1));
    }

    // Header clicks: the first sorts descending, each further click the other way; the
    // texts compare as texts, so the date column goes by the day first.
    void headerClicksToggle()
    {
        CollectionModel model;
        QList<CollectorRow> rows;
        // The lower-case "bernd" lands between "Anna" and "Carl", which shows names compare
        // without regard to case.
        rows.append({QStringLiteral("bernd"), QStringLiteral("15.03.1950"), {}, QStringLiteral("x"), 3, true});
        rows.append({QStringLiteral("Anna"), QStringLiteral("01.12.1990"), {}, QStringLiteral("y"), 5, false});
        rows.append({QStringLiteral("Carl"), QStringLiteral("02.01.1900"), {}, QStringLiteral("z"), 9, false});
        model.appendRows(rows);
        Sorter sorter(model);
        auto names = [&] {
            QStringList n;
            for (const CollectorRow &r : model.rows())
                n << r.name;
            return n;
        };
        QCOMPARE(sorter.headerClicked(CollectionModel::NameColumn), Qt::DescendingOrder);
        QCOMPARE(names(), (QStringList{"Carl", "bernd", "Anna"}));
        QCOMPARE(sorter.headerClicked(CollectionModel::NameColumn), Qt::AscendingOrder);
        QCOMPARE(names(), (QStringList{"Anna", "bernd", "Carl"}));
        QCOMPARE(sorter.headerClicked(CollectionModel::DateColumn), Qt::DescendingOrder);
        // As text, "15.03.1950" > "02.01.1900" > "01.12.1990" because the day comes first; the
        // years play no part here.
        QCOMPARE(dates(model), (QStringList{"15.03.1950", "02.01.1900", "01.12.1990"}));
        QCOMPARE(sorter.headerClicked(CollectionModel::DateColumn), Qt::AscendingOrder);
        QCOMPARE(dates(model), (QStringList{"01.12.1990", "02.01.1900", "15.03.1950"}));
        for (const CollectorRow &r : model.rows())
            QVERIFY(rows.contains(r));
        // The header sort also marks the collection as changed.
        QVERIFY(model.isModified());
    }

    // Only a sort that changed the order is a change to save: the tool bar's sort (whole or
    // aborted) and the header's, on rows in order and out of it.
    void aChangedOrderIsAChange_data()
    {
        QTest::addColumn<int>("button"); // 1..4, 0: the name header
        QTest::addColumn<bool>("abort");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("modified");
        // Name A..C maps to i = 1..3, which gives the dates 01.01.1990, 02.02.1990 and 03.03.1990,
        // so the name order and the date order agree.
        const QStringList inOrder{"A", "B", "C"}; // dates 01.01., 02.02., 03.03. of 1990
        const QStringList reversed{"C", "B", "A"};
        QTest::newRow("button 1 on sorted rows") << 1 << false << inOrder << false;
        QTest::newRow("button 1 on unsorted rows") << 1 << false << reversed << true;
        // Reversed rows are already in button 2's latest-first order, so nothing moves and nothing
        // is marked.
        QTest::newRow("button 2 on sorted rows") << 2 << false << reversed << false;
        // A single pass over C, B, A already moves a row, so even an aborted sort counts as a
        // change.
        QTest::newRow("button 1 aborted after a pass") << 1 << true << reversed << true;
        // The first header click sorts in descending order, which C, B, A already are.
        QTest::newRow("header on rows in the order it gives") << 0 << false << reversed << false;
        QTest::newRow("header on other rows") << 0 << false << inOrder << true;
    }
    void aChangedOrderIsAChange()
    {
        QFETCH(int, button);
        QFETCH(bool, abort);
        QFETCH(QStringList, names);
        QFETCH(bool, modified);
        CollectionModel model;
        QList<CollectorRow> rows;
        for (const QString &n : names) {
            const int i = n.at(0).unicode() - 'A' + 1;
            rows.append({n, QStringLiteral("%1.%1.1990").arg(i, 2, 10, QChar(u'0')), {}, {}, i, false});
        }
        model.appendRows(rows);
        // Cleared after appending, so any later change of the flag comes from the sort alone.
        model.setModified(false);
        RecordingSort display;
        Sorter sorter(model, &display);
        display.onProgress = [&] {
            if (abort)
                sorter.abort();
        };
        if (button == 0)
            QCOMPARE(sorter.headerClicked(CollectionModel::NameColumn), Qt::DescendingOrder);
        else
            QVERIFY(sorter.sort(button).outcome != Sorter::Outcome::Ignored);
        QCOMPARE(model.isModified(), modified);
    }

    // The header compares texts as a German reader does, without regard to case: the
    // umlauts sort with their letters, not after "Z" (the tests run in the C locale, which
    // takes the German rules).
    void headerCollates_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("ascending");
        QTest::newRow("names") << int(CollectionModel::NameColumn)
                               << QStringList{"adam", "Ärzte-Jubiläum", "Bauer", "Öhler", "ozean", "Zwilling"};
        QTest::newRow("remarks") << int(CollectionModel::RemarkColumn)
                                 << QStringList{"alt", "Ämter", "Übung", "Urlaub", "zuletzt"};
    }
    void headerCollates()
    {
        QFETCH(int, column);
        QFETCH(QStringList, ascending);
        CollectionModel model;
        QList<CollectorRow> rows;
        // In an order that is neither the result nor its reverse.
        for (int i = ascending.size() - 1; i >= 0; i -= 2)
            rows.append({ascending[i], {}, {}, ascending[i], 1, false});
        for (int i = ascending.size() % 2; i < ascending.size(); i += 2)
            rows.append({ascending[i], {}, {}, ascending[i], 1, false});
        QCOMPARE(rows.size(), ascending.size());
        model.appendRows(rows);
        Sorter sorter(model);
        auto texts = [&] {
            QStringList t;
            for (const CollectorRow &r : model.rows())
                t << (column == CollectionModel::NameColumn ? r.name : r.remark);
            return t;
        };
        // Checking descending first and then ascending also confirms that the second click on a
        // column reverses the order.
        QCOMPARE(sorter.headerClicked(column), Qt::DescendingOrder);
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(texts(), descending);
        QCOMPARE(sorter.headerClicked(column), Qt::AscendingOrder);
        QCOMPARE(texts(), ascending);
    }

    void headerLocale_data()
    {
        QTest::addColumn<QLocale>("system");
        QTest::addColumn<QString>("used");
        // A C system locale is replaced by German for Germany, while the German-Austrian and
        // Swedish locales are passed through unchanged.
        QTest::newRow("C") << QLocale::c() << "de_DE";
        QTest::newRow("German, Austria") << QLocale(QLocale::German, QLocale::Austria) << "de_AT";
        QTest::newRow("Swedish") << QLocale(QLocale::Swedish, QLocale::Sweden) << "sv_SE";
    }
    void headerLocale()
    {
        QFETCH(QLocale, system);
        QFETCH(QString, used);
        QCOMPARE(Sorter::headerLocale(system).name(), used);
        // The last check depends on the tests running in the C locale, which this line asserts
        // first.
        QCOMPARE(QLocale::system().language(), QLocale::C); // how the tests run
        QCOMPARE(Sorter::headerLocale().name(), QStringLiteral("de_DE"));
    }

    void sortKey_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("key");
        // Buttons 1 and 2 take month times 100 plus day, so 15.03 gives 3 × 100 + 15 = 315
        // whatever the year.
        QTest::newRow("day and month") << "15.03.1950" << 1 << 315;
        QTest::newRow("day and month, open year") << "15.03.----" << 2 << 315;
        // 229 falls between 228 and 301, so 29.02 sorts between the 28th of February and the 1st
        // of March.
        QTest::newRow("29.02 between 28.02 and 01.03") << "29.02.1964" << 1 << 229;
        // Buttons 3 and 4 take year × 10000 + month × 100 + day: 1950 × 10000 + 315 = 19500315.
        QTest::newRow("full date") << "15.03.1950" << 3 << 19500315;
        QTest::newRow("open year as 3333") << "24.12.----" << 4 << 33331224;
        QTest::newRow("29.02 of the open year") << "29.02.----" << 3 << 33330229;
        // A date that cannot exist, or no text at all, gives key 0.
        QTest::newRow("no date") << "31.04.1950" << 3 << 0;
        QTest::newRow("no text") << "" << 1 << 0;
    }
    void sortKey()
    {
        QFETCH(QString, date);
        QFETCH(int, button);
        QFETCH(int, key);
        QCOMPARE(Sorter::sortKey(date, button), key);
    }

    void texts()
    {
        // The expected texts treat the argument as milliseconds, shown as seconds with two
        // decimals and a comma: 1234 gives 1,23 and 61996 rounds up to 62,00.
        QCOMPARE(Sorter::elapsedText(0), QStringLiteral("ZEIT:0,00"));
        QCOMPARE(Sorter::elapsedText(40), QStringLiteral("ZEIT:0,04"));
        QCOMPARE(Sorter::elapsedText(1234), QStringLiteral("ZEIT:1,23"));
        QCOMPARE(Sorter::elapsedText(61996), QStringLiteral("ZEIT:62,00"));
        QCOMPARE(Sorter::abortedText(), QStringLiteral("Sortierung wurde abgebrochen"));
        QCOMPARE(Sorter::toolTip(1), QStringLiteral("sortiert aufsteigend nach Tag+Monat (Jahrestag)"));
        QCOMPARE(Sorter::toolTip(4), QStringLiteral("sortiert nach Alter, absteigend"));
        QCOMPARE(Sorter::panelCaption(), QStringLiteral("Sortierfortschritt"));
    }
};

// Runs the tests without a GUI application, so only the model and the Sorter logic are exercised.
QTEST_GUILESS_MAIN(SorterTest)
#include "test_sorter.moc"
