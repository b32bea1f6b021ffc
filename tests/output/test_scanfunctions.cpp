// The scan's plain functions without a window: the column table for every set of column
// switches, and the cells of a row when the base date is not today (a look-back from the
// last output run, a day chosen in the calendar): span and age follow the base date's
// occurrence, the elapsed counts always run to today.

#include "fixedclock.h"
#include "scan.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace qav;
using namespace qav::test;

namespace {
QDate d(const char *text)
{
    return QDate::fromString(QLatin1String(text), QStringLiteral("dd.MM.yyyy"));
}
} // namespace

class ScanFunctionsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    ScanResult scan(const QDate &today, const QDate &base, int days, const QList<QByteArray> &lines,
                    const ScanSettings &settings = ScanSettings())
    {
        const QString path = m_dir.filePath(QStringLiteral("Sammlung.qav"));
        if (!writeCollection(path, lines))
            qFatal("cannot write the collection");
        FixedClock clock(today);
        return ScanCollection(clock).run(path, base, days, settings);
    }

private Q_SLOTS:
    void columnTables_data()
    {
        QTest::addColumn<bool>("weekday");
        QTest::addColumn<bool>("zodiac");
        QTest::addColumn<bool>("remark");
        QTest::addColumn<bool>("elapsed");
        QTest::addColumn<QStringList>("headers");
        const QStringList fixed{"Jahrestag", "Datum", "Dif. Tage"};
        const QStringList elapsed{"Dif. Tage", "Dif. Wochen", "Dif. Monate"};
        QTest::newRow("all") << true << true << true << true
                             << fixed + QStringList{"Wochentag", "Alter", "Tierkreis", "Bemerkung"} + elapsed;
        QTest::newRow("none") << false << false << false << false << fixed + QStringList{"Alter"};
        QTest::newRow("weekday") << true << false << false << false << fixed + QStringList{"Wochentag", "Alter"};
        QTest::newRow("zodiac") << false << true << false << false << fixed + QStringList{"Alter", "Tierkreis"};
        QTest::newRow("remark") << false << false << true << false << fixed + QStringList{"Alter", "Bemerkung"};
        QTest::newRow("elapsed") << false << false << false << true << fixed + QStringList{"Alter"} + elapsed;
        QTest::newRow("weekday and remark")
            << true << false << true << false << fixed + QStringList{"Wochentag", "Alter", "Bemerkung"};
    }
    // Every set of switches: the headers in their fixed order, and each row's cells in the
    // same order, one per existing column.
    void columnTables()
    {
        QFETCH(bool, weekday);
        QFETCH(bool, zodiac);
        QFETCH(bool, remark);
        QFETCH(bool, elapsed);
        QFETCH(QStringList, headers);
        ScanSettings s;
        s.weekdayOn = weekday;
        s.zodiacOn = zodiac;
        s.remarkOn = remark;
        s.elapsedOn = elapsed;
        QCOMPARE(columnHeaders(s), headers);
        const QList<Column> columns = columnsFor(s);
        QCOMPARE(columns.size(), headers.size());
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(columnHeader(columns[i]), headers[i]);

        // The worked example: today 10 March 1997, Anna 17.03.1960 seven days ahead.
        const ScanResult r = scan(d("10.03.1997"), d("10.03.1997"), 7, {line("Anna", "17.03.1960", "", 3, "Tante")}, s);
        QCOMPARE(r.outcome, ScanResult::Outcome::Completed);
        QCOMPARE(r.rows.size(), 1);
        const QMap<Column, QString> cell{{Column::Name, "Anna"},
                                         {Column::Date, "17.03.1960"},
                                         {Column::Span, "07"},
                                         {Column::Weekday, "Montag"},
                                         {Column::Age, "37  Jahre"},
                                         {Column::Zodiac, "Fische"},
                                         {Column::Remark, "Tante"},
                                         {Column::ElapsedDays, "13507  Tage"},
                                         {Column::ElapsedWeeks, "1930  Wochen"},
                                         {Column::ElapsedMonths, "444  Monate"}};
        QStringList expected;
        for (Column c : columns)
            expected << cell.value(c);
        QCOMPARE(r.rows.at(0).cells, expected);
        QCOMPARE(r.rows.at(0).symbol, 0); // symbols hidden
    }

    void baseDateOtherThanToday_data()
    {
        QTest::addColumn<QDate>("base");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("cells"); // span, age, elapsed days, weeks, months
        // Today is 10 March 1997 in every case.
        QTest::newRow("look-back from the last run three days ago")
            << d("07.03.1997") << 7 << "09.03.1960"
            << QStringList{"02", "37  Jahre", "13515  Tage", "1931  Wochen", "444  Monate"};
        QTest::newRow("calendar day ahead") << d("01.06.1997") << 7 << "03.06.1990"
                                            << QStringList{"02", "7  Jahre", "2472  Tage", "353  Wochen", "81  Monate"};
        QTest::newRow("calendar day in an earlier year")
            << d("05.01.1995") << 7 << "08.01.1980"
            << QStringList{"03", "15  Jahre", "6271  Tage", "896  Wochen", "206  Monate"};
        QTest::newRow("looking back from a calendar day")
            << d("12.03.1997") << -7 << "08.03.1996"
            << QStringList{"04", "1  Jahr", "367  Tage", "53  Wochen", "12  Monate"};
        QTest::newRow("a date after today") << d("15.03.1997") << 0 << "15.03.1997"
                                            << QStringList{"00", "0  Jahre", "5  Tage", "0  Wochen", "0  Monate"};
        QTest::newRow("unknown year") << d("07.03.1997") << 7 << "09.03.----" << QStringList{"02", "", "", "", ""};
    }
    void baseDateOtherThanToday()
    {
        QFETCH(QDate, base);
        QFETCH(int, days);
        QFETCH(QString, date);
        QFETCH(QStringList, cells);
        const ScanResult r = scan(d("10.03.1997"), base, days, {line("Eintrag", date)});
        QCOMPARE(r.shown, 1);
        const QList<Column> columns = columnsFor(ScanSettings());
        const QStringList row = r.rows.at(0).cells;
        const QStringList got{row.at(columns.indexOf(Column::Span)), row.at(columns.indexOf(Column::Age)),
                              row.at(columns.indexOf(Column::ElapsedDays)),
                              row.at(columns.indexOf(Column::ElapsedWeeks)),
                              row.at(columns.indexOf(Column::ElapsedMonths))};
        QCOMPARE(got, cells);
        // The same entry seen from today is not due, or due with another span: the base
        // date decides that, not the elapsed counts.
        const ScanResult fromToday = scan(d("10.03.1997"), d("10.03.1997"), days, {line("Eintrag", date)});
        if (fromToday.shown == 1) {
            const QStringList other = fromToday.rows.at(0).cells;
            QCOMPARE(other.at(columns.indexOf(Column::ElapsedDays)), cells.at(2));
        }
    }
};

QTEST_GUILESS_MAIN(ScanFunctionsTest)
#include "test_scanfunctions.moc"
