/*
 * Tests the printing of year calendars and tables to PDF. Each test fills a CalendarDocument or
 * TableDocument and hands it to writeCalendar or writeTable, which wrap it in a PdfJob for
 * writePdf. The written file is then read back through the pdftools helpers (pdfInfo, pdfPages,
 * pdfText, pdfWords, pdfFonts, layoutProblem) to check the page count, paper size, title, embedded
 * fonts, where each text lands, and the margins. initTestCase stops the run when the command-line
 * tools those helpers need are missing. With QAV_PRINT_KEEP set, each PDF is also copied out for
 * inspection.
 */
#include "core/dates.h"
#include "core/errors.h"
#include "pdftools.h"
#include "print/pdfsave.h"
#include "print/printforms.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qav;
using namespace qav::print;
using namespace qav::test;

namespace {

// 15 mm converted to points: 15 / 25.4 inch × 72 ≈ 42.5 pt. Every layoutProblem check below is
// given this margin.
constexpr double kMarginPt = 15 / 25.4 * 72; // what a PDF of the suite keeps free at each edge

// With QAV_PRINT_KEEP=<folder> every PDF written is kept there too, for a look at its pages.
void keep(const QString &path)
{
    const QString folder = qEnvironmentVariable("QAV_PRINT_KEEP");
    // An unset or empty variable means nothing is copied, so normal runs leave no files behind.
    if (folder.isEmpty())
        return;
    // The test function, the data tag with spaces turned into underscores, and the file name make
    // up the name, e.g. "monthPages-common_year,_A4-kalender.pdf". This keeps the rows of a
    // data-driven test from overwriting each other's copies.
    const QString name = QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-') +
                         QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')) +
                         QLatin1Char('-') + QFileInfo(path).fileName();
    // QFile::copy does not overwrite an existing file, so a copy left by an earlier run is removed
    // first.
    QFile::remove(folder + QLatin1Char('/') + name);
    QFile::copy(path, folder + QLatin1Char('/') + name);
}

// The date must be a string EntryDate::parse accepts, such as "14.01.1990" or "25.12.----",
// because its result is dereferenced directly.
CalendarEntry entry(const char *name, const char *date, int symbol = 1, bool dimmed = false)
{
    return {QString::fromUtf8(name), *EntryDate::parse(QLatin1String(date)), symbol, dimmed};
}

QList<CalendarEntry> sampleEntries()
{
    // The sample covers an ordinary date, a 29 February birth, a date without a year, a non-ASCII
    // name, a birth after the printed year and one dimmed entry.
    return {entry("Anna Beispiel", "14.01.1990", 3), entry("Schaltjahr Sam", "29.02.1980", 1),
            entry("Ohne Jahr", "25.12.----", 5),     entry("Hochzeit Müller", "31.08.2000", 7),
            entry("Ungeboren", "05.05.2030", 2),     entry("Grau Gerda", "10.10.1950", 4, true)};
}

QFont printFont()
{
    // A fixed font family and size keep the text extracted from the PDFs comparable between runs.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(10);
    return f;
}

QString writeCalendar(const QTemporaryDir &dir, const CalendarDocument &doc, const QPageSize &paper,
                      const QString &name = QStringLiteral("kalender.pdf"))
{
    const QString path = dir.filePath(name);
    PdfJob job;
    job.title = doc.title;
    job.pageSize = paper;
    job.orientation = YearCalendar::orientation(doc.form);
    // The callback builds a fresh YearCalendar over the document and returns whatever its print
    // returns.
    job.paint = [&doc](QPagedPaintDevice &device) { return YearCalendar(doc).print(device); };
    // Any nonzero result from writePdf counts as failure, and callers test for the empty path.
    if (writePdf(path, job) != 0)
        return QString();
    keep(path);
    return path;
}

QString writeTable(const QTemporaryDir &dir, const TableDocument &doc, const QPageSize &paper)
{
    const QString path = dir.filePath(QStringLiteral("liste.pdf"));
    PdfJob job;
    job.title = doc.title;
    job.pageSize = paper;
    // Unlike writeCalendar, no orientation is set here, so the job keeps whatever orientation
    // PdfJob holds by default.
    job.paint = [&doc](QPagedPaintDevice &device) { return TablePrinter(doc).print(device); };
    if (writePdf(path, job) != 0)
        return QString();
    keep(path);
    return path;
}

// Width and height of the first page in points, from pdfinfo.
QSizeF pageSize(const QString &path)
{
    // pdfinfo reports the size as, for example, "595.28 x 841.89 pts (A4)". Splitting at spaces
    // puts the width at index 0 and the height at index 2. With fewer than three parts, an empty
    // size is returned.
    const QStringList parts = pdfInfo(path).value(QStringLiteral("Page size")).split(QLatin1Char(' '));
    return parts.size() >= 3 ? QSizeF(parts[0].toDouble(), parts[2].toDouble()) : QSizeF();
}

void checkFontsEmbedded(const QString &path)
{
    const QList<PdfFont> fonts = pdfFonts(path);
    // An empty font list fails as well, because a page carrying text must list at least one font.
    // The name of any font that is not embedded is shown in the failure.
    QVERIFY(!fonts.isEmpty());
    for (const PdfFont &f : fonts)
        QVERIFY2(f.embedded, qPrintable(f.name));
}

} // namespace

class TestPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void monthPages_data();
    void monthPages();
    void yearPage_data();
    void yearPage();
    void crowdedDaysAreCounted();
    void tableAcrossPages_data();
    void tableAcrossPages();
    void collectionList();
    void dueListHeading();
    void failedWriteLeavesNoFile();
};

void TestPrint::initTestCase()
{
    // A QFAIL in initTestCase aborts the whole run before any test function starts.
    for (const char *tool : {"pdftotext", "pdfinfo", "pdffonts"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 missing (poppler-utils)").arg(QLatin1String(tool))));
}

void TestPrint::monthPages_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("paper");
    QTest::addColumn<QSizeF>("points");
    QTest::addColumn<QString>("leapName");
    QTest::addColumn<QDate>("leapDay");
    // The entry born on 29.02.1980 moves to 1 March in the common year 2027, at age 47. In the
    // leap year 2028 it keeps 29 February, at age 48.
    QTest::newRow("common year, A4") << 2027 << int(QPageSize::A4) << QSizeF(595.3, 841.9)
                                     << QStringLiteral("Schaltjahr Sam (47)") << QDate(2027, 3, 1);
    QTest::newRow("leap year, Letter") << 2028 << int(QPageSize::Letter) << QSizeF(612, 792)
                                       << QStringLiteral("Schaltjahr Sam (48)") << QDate(2028, 2, 29);
}

void TestPrint::monthPages()
{
    QFETCH(int, year);
    QFETCH(int, paper);
    QFETCH(QSizeF, points);
    QFETCH(QString, leapName);
    QFETCH(QDate, leapDay);
    QTemporaryDir dir;
    CalendarDocument doc;
    // The title goes into the PDF's metadata and is compared against pdfinfo's "Title" below.
    doc.title = QStringLiteral("Jahreskalender %1 – Jahrestage.qav").arg(year);
    doc.collection = QStringLiteral("Jahrestage – Jahrestage.qav");
    doc.year = year;
    doc.entries = sampleEntries();
    doc.font = printFont();
    const QString path = writeCalendar(dir, doc, QPageSize(QPageSize::PageSizeId(paper)));
    QVERIFY(!path.isEmpty());

    const QMap<QString, QString> info = pdfInfo(path);
    // Month pages give one page per month.
    QCOMPARE(info.value(QStringLiteral("Pages")), QStringLiteral("12"));
    QCOMPARE(info.value(QStringLiteral("Title")), doc.title);
    const QSizeF size = pageSize(path);
    // A tolerance of 1 pt absorbs fractional sizes such as A4's 595.28 × 841.89 pt.
    QVERIFY2(qAbs(size.width() - points.width()) < 1 && qAbs(size.height() - points.height()) < 1,
             qPrintable(info.value(QStringLiteral("Page size"))));
    checkFontsEmbedded(path);

    // Each name on its month's page, on the line of its day ("14 Do  Anna Beispiel (37)").
    const struct {
        QString text;
        QDate day;
    } expected[] = {{QStringLiteral("Anna Beispiel (%1)").arg(year - 1990), QDate(year, 1, 14)},
                    {leapName, leapDay},
                    {QStringLiteral("Ohne Jahr"), QDate(year, 12, 25)},
                    {QStringLiteral("Hochzeit Müller (%1)").arg(year - 2000), QDate(year, 8, 31)},
                    {QStringLiteral("Ungeboren"), QDate(year, 5, 5)},
                    {QStringLiteral("Grau Gerda (%1)").arg(year - 1950), QDate(year, 10, 10)}};
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), 12);
    for (const auto &e : expected) {
        // Pages are indexed by month minus one, so a 14 January entry is looked for on pages[0].
        const QString &page = pages[e.day.month() - 1];
        QVERIFY2(page.contains(DateNames::german().monthName(e.day.month(), true) + QLatin1Char(' ') +
                               QString::number(year)),
                 qPrintable(page));
        const QString line = lineWith(page, e.text);
        // The entry text is escaped because the age in parentheses would otherwise form a regex
        // group.
        const QRegularExpression dayStart(
            QStringLiteral("^\\s*%1\\s+%2\\s+%3")
                .arg(e.day.day())
                .arg(DateNames::german().dayName(e.day.dayOfWeek(), false), QRegularExpression::escape(e.text)));
        QVERIFY2(dayStart.match(line).hasMatch(), qPrintable(e.text + QStringLiteral(" | ") + line));
        // Each month page carries a "Seite n von 12" footer numbered by its month.
        QVERIFY2(page.contains(QStringLiteral("Seite %1 von 12").arg(e.day.month())), qPrintable(page));
    }
    // No age before the year of birth; the year of an open date is no age either.
    QVERIFY(!pages[4].contains(QStringLiteral("Ungeboren (")));
    // pages[11] is December, where the yearless 25 December entry stands.
    QVERIFY(!pages[11].contains(QStringLiteral("Ohne Jahr (")));
    // layoutProblem returns an empty string when nothing crosses the margin.
    const QString problem = layoutProblem(path, kMarginPt);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // Dimmed entries left out.
    doc.dimmed = DimmedRows::LeftOut;
    // The default file name is reused, so the second PDF replaces the first at the same path that
    // `path` still holds.
    QVERIFY(!writeCalendar(dir, doc, QPageSize(QPageSize::PageSizeId(paper))).isEmpty());
    const QStringList without = pdfPages(path);
    // value(9) is October, the month of the dimmed entry. value returns an empty string rather
    // than failing if fewer pages came out.
    QVERIFY(!without.value(9).contains(QStringLiteral("Grau Gerda")));
    QVERIFY(without.value(0).contains(QStringLiteral("Anna Beispiel")));
}

void TestPrint::yearPage_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<QSizeF>("points");
    // The year page is landscape, so width and height are swapped against the portrait sizes of
    // monthPages_data.
    QTest::newRow("A4") << int(QPageSize::A4) << QSizeF(841.9, 595.3);
    QTest::newRow("Letter") << int(QPageSize::Letter) << QSizeF(792, 612);
}

void TestPrint::yearPage()
{
    QFETCH(int, paper);
    QFETCH(QSizeF, points);
    QTemporaryDir dir;
    CalendarDocument doc;
    doc.title = QStringLiteral("Jahreskalender 2027");
    doc.year = 2027;
    doc.form = CalendarForm::YearPage;
    doc.entries = sampleEntries();
    doc.font = printFont();
    const YearCalendar calendar(doc);
    // In 2027 the leap-day entry is moved forward onto 1 March, not back to 28 February, which
    // stays empty.
    QCOMPARE(calendar.itemsOn(3, 1).size(), 1);
    QCOMPARE(calendar.itemsOn(3, 1).first().text, QStringLiteral("Schaltjahr Sam (47)"));
    QVERIFY(calendar.itemsOn(2, 28).isEmpty());

    const QString path = writeCalendar(dir, doc, QPageSize(QPageSize::PageSizeId(paper)));
    QVERIFY(!path.isEmpty());
    QCOMPARE(pdfInfo(path).value(QStringLiteral("Pages")), QStringLiteral("1"));
    const QSizeF size = pageSize(path);
    QVERIFY2(qAbs(size.width() - points.width()) < 1 && qAbs(size.height() - points.height()) < 1,
             qPrintable(pdfInfo(path).value(QStringLiteral("Page size"))));
    checkFontsEmbedded(path);
    const QString text = pdfText(path);
    QVERIFY(text.contains(QStringLiteral("Jahreskalender 2027")));
    for (int m = 1; m <= 12; ++m)
        QVERIFY(text.contains(DateNames::german().monthName(m, true)));
    // The ages for 2027 are 2027−1990 = 37, 2027−1980 = 47 and 2027−2000 = 27.
    for (const char *name : {"Anna Beispiel (37)", "Schaltjahr Sam (47)", "Ohne Jahr", "Hochzeit Müller (27)"})
        QVERIFY2(text.contains(QString::fromUtf8(name)), name);
    // The leap day's entry stands in the box of March, under the day "1.".
    const QList<PdfPage> pages = pdfWords(path);
    // These boxes stay null when a word is not found, which the check after the loop catches.
    QRectF march, sam, dayOne;
    for (const PdfWord &w : pages.first().words) {
        if (w.text == QStringLiteral("März"))
            march = w.box;
        if (w.text == QStringLiteral("Schaltjahr"))
            sam = w.box;
    }
    QVERIFY(!march.isNull() && !sam.isNull());
    // The entry must start within a quarter of the page width to the right of "März" (with 1 pt of
    // slack), i.e. in March's box, and below the month name.
    QVERIFY(sam.left() > march.left() - 1 && sam.left() < march.left() + size.width() / 4);
    QVERIFY(sam.top() > march.top());
    for (const PdfWord &w : pages.first().words)
        if (w.text == QLatin1String("1.") && qAbs(w.box.center().y() - sam.center().y()) < 2)
            dayOne = w.box;
    QVERIFY2(!dayOne.isNull(), "day 1. beside the leap day's entry");
    const QString problem = layoutProblem(path, kMarginPt);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestPrint::crowdedDaysAreCounted()
{
    // Forty entries on one day: the month page shows what its line holds and counts the rest;
    // the year page the same for its box. Nothing runs over the page or over each other.
    QTemporaryDir dir;
    CalendarDocument doc;
    doc.year = 2027;
    doc.font = printFont();
    // Twelve repetitions of a 21-character phrase make a 252-character name, long enough that it
    // must be cut with "…".
    doc.entries.append(entry(qPrintable(QStringLiteral("Ein sehr langer Name ").repeated(12)), "02.01.1970"));
    for (int i = 0; i < 40; ++i)
        doc.entries.append(entry(qPrintable(QStringLiteral("Person Nummer %1").arg(i)), "03.01.1970", i % 56 + 1));
    for (CalendarForm form : {CalendarForm::MonthPages, CalendarForm::YearPage}) {
        doc.form = form;
        const QString path =
            writeCalendar(dir, doc, QPageSize(QPageSize::A4),
                          form == CalendarForm::YearPage ? QStringLiteral("jahr.pdf") : QStringLiteral("monate.pdf"));
        QVERIFY(!path.isEmpty());
        const QString text = pdfText(path, 1);
        // Entries that do not fit are summed up as "+N weitere".
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\+\\d+ weitere"))), qPrintable(text));
        // Born 1970, the first of the crowd is 57 in 2027 and must still be shown by name.
        QVERIFY(text.contains(QStringLiteral("Person Nummer 0 (57)")));
        QVERIFY(text.contains(QStringLiteral("Ein sehr langer Name Ein")));
        QVERIFY(text.contains(QStringLiteral("…")));
        const QString problem = layoutProblem(path, kMarginPt);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
}

void TestPrint::tableAcrossPages_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<QSizeF>("points");
    QTest::newRow("A4") << int(QPageSize::A4) << QSizeF(595.3, 841.9);
    QTest::newRow("Letter") << int(QPageSize::Letter) << QSizeF(612, 792);
}

void TestPrint::tableAcrossPages()
{
    QFETCH(int, paper);
    QFETCH(QSizeF, points);
    QTemporaryDir dir;
    TableDocument doc;
    doc.title = QStringLiteral("Jahrestage vom 14.12.2026 bis 21.12.2026");
    doc.heading = {doc.title, QStringLiteral("Sammlung: Jahrestage.qav")};
    doc.columns = {{QStringLiteral("Name")}, {QStringLiteral("Datum"), Qt::AlignHCenter}, {QStringLiteral("Alter")}};
    doc.font = printFont();
    doc.symbols = true;
    const QString longName = QStringLiteral("Wilhelmine ") + QStringLiteral("Übermäßig-Langname ").repeated(20);
    doc.rows.append({{longName, QStringLiteral("14.12.2026"), QStringLiteral("80")}, 3, false});
    // The first row plus 149 more make 150 rows, enough for at least the three pages checked
    // below.
    for (int i = 1; i < 150; ++i)
        doc.rows.append(
            {{QStringLiteral("Zeile %1").arg(i), QStringLiteral("15.12.2026"), QString::number(i)}, 1, false});

    const QString path = writeTable(dir, doc, QPageSize(QPageSize::PageSizeId(paper)));
    QVERIFY(!path.isEmpty());
    const int pages = pdfInfo(path).value(QStringLiteral("Pages")).toInt();
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    const QSizeF size = pageSize(path);
    QVERIFY(qAbs(size.width() - points.width()) < 1 && qAbs(size.height() - points.height()) < 1);
    QCOMPARE(pdfInfo(path).value(QStringLiteral("Title")), doc.title);
    checkFontsEmbedded(path);
    // Headings on every page, rows in their order, each once.
    QString all;
    const QStringList pageTexts = pdfPages(path);
    QCOMPARE(pageTexts.size(), pages);
    for (int p = 1; p <= pages; ++p) {
        const QString &text = pageTexts[p - 1];
        QVERIFY(text.contains(doc.title));
        QVERIFY(lineWith(text, QStringLiteral("Name")).contains(QStringLiteral("Datum")));
        QVERIFY(text.contains(QStringLiteral("Seite %1 von %2").arg(p).arg(pages)));
        all += text;
    }
    qsizetype at = 0;
    for (int i = 1; i < 150; ++i) {
        // The whitespace after the number keeps "Zeile 1" from matching the line of "Zeile 12".
        // The end anchor needs MultilineOption so that it matches at each line end.
        const QRegularExpression row(QStringLiteral("Zeile %1\\s+15\\.12\\.2026\\s+%1\\s*$").arg(i),
                                     QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = row.match(all, at);
        QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("Zeile %1").arg(i)));
        // Each search starts after the previous match, so the rows must appear in ascending order.
        at = m.capturedEnd();
    }
    // The long name is cut with "…", the columns after it keep their place.
    const QString first = lineWith(pageTexts.first(), QStringLiteral("Wilhelmine"));
    QVERIFY2(first.contains(QStringLiteral("…")) && first.contains(QStringLiteral("14.12.2026")), qPrintable(first));
    // longName ends with a space, hence trimmed. Its full text must appear nowhere, proving it was
    // cut.
    QVERIFY(!all.contains(longName.trimmed()));
    const QString problem = layoutProblem(path, kMarginPt);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestPrint::collectionList()
{
    QTemporaryDir dir;
    const QList<ListEntry> entries{
        {QStringLiteral("Anna Beispiel"), QStringLiteral("14.01.1990"), QStringLiteral("Steinbock"),
         QStringLiteral("Schwester"), 3, false},
        {QStringLiteral("Grau Gerda"), QStringLiteral("10.10.----"), QStringLiteral("Waage"), QString(), 4, true},
        {QStringLiteral("Bert"), QStringLiteral("29.02.1980"), QStringLiteral("Fische"), QStringLiteral("Kollege"), 1,
         false}};
    for (DimmedRows dimmed : {DimmedRows::AsShown, DimmedRows::LeftOut}) {
        // AsShown keeps the dimmed "Grau Gerda". LeftOut drops it and reports "2 Einträge" for the
        // remaining rows.
        const TableDocument doc =
            collectionListDocument(QStringLiteral("Jahrestage.qav"), entries, dimmed, printFont());
        const QString path = writeTable(dir, doc, QPageSize(QPageSize::A4));
        QVERIFY(!path.isEmpty());
        const QString text = pdfText(path);
        QVERIFY(lineWith(text, QStringLiteral("Name")).contains(QStringLiteral("Tierkreis")));
        QVERIFY(QRegularExpression(QStringLiteral("Anna Beispiel\\s+14\\.01\\.1990\\s+Steinbock\\s+Schwester"))
                    .match(text)
                    .hasMatch());
        // Rows keep the order of the given entries.
        QVERIFY(text.indexOf(QStringLiteral("Anna")) < text.indexOf(QStringLiteral("Bert")));
        QCOMPARE(text.contains(QStringLiteral("Grau Gerda")), dimmed == DimmedRows::AsShown);
        QCOMPARE(text.contains(QStringLiteral("2 Einträge")), dimmed == DimmedRows::LeftOut);
    }
}

void TestPrint::dueListHeading()
{
    // The end date is the start plus the day count. A negative count puts the span before the
    // start (14.12 with −3 gives 11.12 to 14.12), and 30.12 plus 5 crosses into 2027.
    QCOMPARE(print::dueListHeading(QDate(2026, 12, 14), 7), QStringLiteral("Jahrestage vom 14.12.2026 bis 21.12.2026"));
    QCOMPARE(print::dueListHeading(QDate(2026, 12, 14), -3),
             QStringLiteral("Jahrestage vom 11.12.2026 bis 14.12.2026"));
    QCOMPARE(print::dueListHeading(QDate(2026, 12, 30), 5), QStringLiteral("Jahrestage vom 30.12.2026 bis 04.01.2027"));
}

void TestPrint::failedWriteLeavesNoFile()
{
    QTemporaryDir dir;
    TableDocument doc;
    doc.columns = {{QStringLiteral("Name")}};
    doc.rows.append({{QStringLiteral("Anna")}});
    PdfJob job;
    job.paint = [&doc](QPagedPaintDevice &device) { return TablePrinter(doc).print(device); };
    // A missing parent folder yields err::PathNotFound and creates nothing in the temporary
    // folder.
    QCOMPARE(writePdf(dir.filePath(QStringLiteral("fehlt/liste.pdf")), job), err::PathNotFound);
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ordner.pdf")));
    // A folder standing where the file should go yields err::PathFileAccess and leaves only that
    // folder behind.
    QCOMPARE(writePdf(dir.filePath(QStringLiteral("ordner.pdf")), job), err::PathFileAccess);
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"ordner.pdf"});
}

QTEST_MAIN(TestPrint)
#include "test_print.moc"
