// The output window itself: its load, first activation, base date and look-back, slider,
// list clicks, date watch, resizing and the values it saves at close.

#include "outputtesthelpers.h"
#include "widgets/twips.h"
#include "widgets/windowsupport.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QListView>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

using namespace qav;
using namespace qav::test;

namespace {
// Reads the WindowText role of the label's palette; the colour checks on the days label and the
// summary compare this value with fixed colours or with each other.
QColor textColour(const QLabel *l)
{
    return l->palette().color(QPalette::WindowText);
}
// Four entries measured against 10.03.1997: Bernd is today (0 days), Hund on 12 March is 2 days
// ahead with the year unknown ("----"), Anna on 17 March is 7 days ahead and carries extra fields
// and the remark "Tante", and Clara on 18 March is 8 days ahead. With 7 preview days Clara falls
// outside, which is why most tests expect 3 rows.
QList<QByteArray> sample()
{
    return {line("Anna", "17.03.1960", "", 3, "Tante"), line("Bernd", "10.03.1996"), line("Hund", "12.03.----"),
            line("Clara", "18.03.1950")};
}
} // namespace

// Each test builds its own OutputCase or window on a FixedClock, so every date the window shows or
// writes follows from the clock's day (10.03.1997 in most cases) and not from the real time.
class OutputWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs in a fresh temporary folder as the current directory with an empty store, so the
    // default standard collection "Jahrestage.qav" cannot be found there and the first activation
    // has to report it.
    void firstStartWithEmptyStore()
    {
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        clearSettings();
        FixedClock clock(d("10.03.1997"));
        // Collects the message boxes the window raises; the test reads them back through
        // messages() and records() instead of waiting on a modal box.
        ScopedDialogs dialogs;
        OutputWindow w(clock);
        // Before the first activation: nothing scanned, the defaults in place.
        QCOMPARE(w.panelText(1), QStringLiteral("Jahrestage.qav"));
        // "-/-" stands in panel 2 as long as nothing has been scanned.
        QCOMPARE(w.panelText(2), QStringLiteral("-/-"));
        QCOMPARE(w.slider()->value(), 7);
        QCOMPARE(w.daysLabel()->text(), QStringLiteral("7"));
        QCOMPARE(w.baseDateLabel()->text(), QStringLiteral("10.03.1997"));
        QVERIFY(w.summaryLabel()->text().startsWith(QStringLiteral("Qavimor 2.0  -  Ausgabe")));
        QVERIFY(w.summaryLabel()->text().endsWith(QStringLiteral("Moment bitte...")));
        // Ten columns exist before any rows are loaded, so the header checks below run against an
        // empty model.
        QCOMPARE(w.model()->columnCount(), 10);
        const QHeaderView *header = w.reportView()->header();
        // Without stored widths every column shows at least its header text...
        for (int c = 0; c < 10; ++c)
            QVERIFY(header->sectionSize(c) >= header->sectionSizeHint(c));
        // With nothing stored, the list uses these defaults for its font and colours;
        // savesWindowValuesAtClose checks the stored counterparts.
        QCOMPARE(w.reportView()->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(w.reportView()->font().pointSizeF(), 8.0);
        QVERIFY(!w.reportView()->font().bold());
        QCOMPARE(w.reportView()->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(w.reportView()->palette().color(QPalette::Text), QColor(Qt::black));
        QVERIFY(w.symbolButton()->isEnabled()); // symbols hidden
        QCOMPARE(w.windowState(), Qt::WindowNoState);
        // The default width is the same 8100 value that resizeSnapsToTheMinimum treats as the
        // minimum width.
        QCOMPARE(w.width(), twipsToPx(8100, &w));
        // Panel 6 stays hidden until the first activation; after it the panel is visible and shows
        // the clock's date.
        QVERIFY(!w.panel(6)->isVisibleTo(&w));
        QCOMPARE(w.view(), OutputWindow::View::Report);
        // The date watch runs from construction, before the window is shown, so a change of day is
        // noticed even before activation.
        QCOMPARE(w.dateWatch()->interval(), 6500);
        QVERIFY(w.dateWatch()->isActive());
        // Nothing may be asked or shown before activation; the failed search for the collection
        // only comes once the window is active.
        QCOMPARE(dialogs->records().size(), 0);

        // The first activation finds no standard collection.
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The box follows the activation through the event loop, so the count is polled rather
        // than read once.
        QTRY_COMPARE(dialogs->messages().size(), 1);
        QCOMPARE(dialogs->messages().at(0).title, QStringLiteral("QAV 2.0 - Zugriff auf Sammlung nicht möglich"));
        QCOMPARE(dialogs->messages().at(0).text,
                 QStringLiteral("Die Standardsammlung wurde nicht gefunden.\n"
                                "Die Ausgabe kann nicht erfolgen, da die Sammlung nicht durchsucht werden kann.\n\n"
                                "Wählen Sie eine andere Sammlung aus !"));
        QCOMPARE(dialogs->messages().at(0).icon, MsgIcon::Critical);
        QVERIFY(w.panel(6)->isVisible());
        QCOMPARE(w.panelText(6), QStringLiteral("10.03.1997"));
        // A FixedClock built from a date alone gives 12:00 as the time shown in panel 7.
        QCOMPARE(w.panelText(7), QStringLiteral("12:00"));
        QCOMPARE(w.model()->rowCount(), 0);
        // The height of the stored default lies below the minimum and snaps to it.
        QCOMPARE(w.height(), twipsToPx(5970, &w));
        // Leaves the temporary folder before it is removed at the end of the scope.
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
    }

    // The window looks for Jahrestage.qav in the current folder, so the folder is changed before
    // start(); sample() then yields three rows within the 7 preview days.
    void standardCollectionInCurrentFolder()
    {
        OutputCase c(d("10.03.1997"), 7, sample());
        QVERIFY(QDir::setCurrent(c.dir.path()));
        clearSettings();
        setBrowser(key::VersaeumtePruefen, QStringLiteral("0"));
        c.start();
        QCOMPARE(c.window->panelText(1), QStringLiteral("Jahrestage.qav"));
        QCOMPARE(c.rows(), 3);
        QCOMPARE(c.window->panelText(5), QString());
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
    }

    // The number of days reported is capped: 3 days since the last run reports 3, while 40 days
    // reports 28.
    void lookBack_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<int>("told");
        QTest::newRow("three days") << 3 << 3;
        QTest::newRow("forty days") << 40 << 28;
    }
    // The last run lies daysAgo days back; the window must measure from that day and report the
    // look-back in panel 5 before the first scan.
    void lookBack()
    {
        QFETCH(int, daysAgo);
        QFETCH(int, told);
        const QDate today = d("10.03.1997");
        // For "three days" this is 07.03.1997.
        const QDate last = today.addDays(-daysAgo);
        // left(6) keeps "dd.MM." of the day after the last run, so with 07.03.1997 the entry is
        // "08.03.1960"; "15.03.1970" lies 8 days after 07.03 and even further from the 40-day
        // date, outside 7 preview days in both rows.
        OutputCase c(today, 7,
                     {line("Seit Lastcall", settingDateText(last.addDays(1)).left(6) + "1960"),
                      line("In fünf Tagen", "15.03.1970")},
                     last);
        OutputWindow &w = c.create();
        // The message is already in panel 5 after create(), before any scan.
        QCOMPARE(w.panelText(5), QStringLiteral("Automatische Rückschau, da %1 Tage vergangen sind.").arg(told));
        QCOMPARE(textColour(w.daysLabel()), QColor(0, 255, 255));
        // The base date label starts at the day of the last run, not today.
        QCOMPARE(w.baseDateLabel()->text(), settingDateText(last));
        c.start();
        // The window is measured from the day of the last output run.
        QCOMPARE(c.names(), QStringList{"Seit Lastcall"});
        // The days column reads "01": the entry lies one day after the base date.
        QCOMPARE(c.cell(0, 2), QStringLiteral("01"));
        // The first scan clears the look-back message.
        QCOMPARE(w.panelText(5), QString());
        // The scan writes today as Lastcall, not the base date it measured from.
        QCOMPARE(ausgabe(key::Lastcall), settingDateText(today));
    }

    // With Lastcall equal to today there is no look-back: panel 5 stays empty and the days label
    // gets a different colour from the look-back case.
    void noLookBackWhenLastcallIsToday()
    {
        const QDate today = d("10.03.1997");
        OutputCase c(today, 7, sample(), today);
        OutputWindow &w = c.create();
        QCOMPARE(w.panelText(5), QString());
        QCOMPARE(textColour(w.daysLabel()), QColor(0, 255, 0));
    }

    // StartQAV chooses the start state: "0", "1" and "2" fix it regardless of the saved
    // Windowstate, while "3" and "7" follow the saved value, and "3" with nothing saved starts
    // minimised.
    void startState_data()
    {
        QTest::addColumn<QString>("startqav");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<int>("state");
        QTest::newRow("0 normal") << "0"
                                  << "2" << int(Qt::WindowNoState);
        QTest::newRow("1 minimised") << "1"
                                     << "0" << int(Qt::WindowMinimized);
        QTest::newRow("2 maximised whatever was saved") << "2"
                                                        << "1" << int(Qt::WindowMaximized);
        QTest::newRow("3 as saved: normal") << "3"
                                            << "0" << int(Qt::WindowNoState);
        QTest::newRow("3 as saved: maximised") << "3"
                                               << "2" << int(Qt::WindowMaximized);
        QTest::newRow("3 nothing saved: minimised") << "3"
                                                    << "" << int(Qt::WindowMinimized);
        QTest::newRow("7 as saved") << "7"
                                    << "2" << int(Qt::WindowMaximized);
    }
    void startState()
    {
        QFETCH(QString, startqav);
        QFETCH(QString, saved);
        QFETCH(int, state);
        OutputCase c(d("10.03.1997"), 7, sample());
        setBrowser(key::StartQAV, startqav);
        // An empty "saved" leaves Windowstate unwritten, so the last "3" row tests a missing key,
        // not an empty one.
        if (!saved.isEmpty())
            setAusgabe(key::Windowstate, saved);
        OutputWindow &w = c.create();
        // The state is read straight after create(), without showing the window.
        QCOMPARE(int(w.windowState()), state);
    }

    // A size below the minimum is pulled back to it, and a larger one is kept; the list and labels
    // follow the new size.
    void resizeSnapsToTheMinimum()
    {
        OutputCase c(d("10.03.1997"), 7, sample());
        OutputWindow &w = c.start();
        const QSize minimum(twipsToPx(8100, &w), twipsToPx(5970, &w));
        // 200 by 150 pixels lies below both minimum values; QTRY waits until the window has
        // snapped back.
        w.resize(200, 150);
        QTRY_COMPARE(w.size(), minimum);
        w.resize(minimum.width() + 300, minimum.height() + 200);
        QTRY_COMPARE(w.width(), minimum.width() + 300);
        // The list follows the window: right and bottom margins as designed.
        const QRect list = w.reportView()->geometry();
        // The expected width runs the window width through pxToTwips and twipsToPx, so the
        // comparison includes the rounding of that round trip.
        QCOMPARE(list.left(), twipsToPx(500, &w));
        QCOMPARE(list.width(), twipsToPx(pxToTwips(w.width(), &w) - 670, &w));
        QCOMPARE(w.summaryLabel()->width(), list.width());
        // The slider stays beside the list and ends no lower than it, and the status bar lies
        // wholly below the list.
        QVERIFY(w.slider()->geometry().bottom() <= list.bottom());
        QVERIFY(list.bottom() < w.statusBar()->geometry().top());
    }

    void columnsWithoutStoredWidthFitTheirRows()
    {
        const QString longName = QStringLiteral("Großtante Wilhelmine von Hohenzollern-Sigmaringen");
        OutputCase c(d("10.03.1997"), 7, {line(longName, "12.03.1950")});
        // Header2 belongs to section 1, as Header3 belongs to section 2 in
        // unsizedColumnsFitEveryScan: the HeaderN key holds section N-1.
        setAusgabe(key::Header2, QStringLiteral("600"));
        OutputWindow &w = c.create();
        c.start();
        const QHeaderView *header = w.reportView()->header();
        QCOMPARE(header->sectionSize(1), twipsToPx(600, &w)); // a stored width is kept
        // Section 0 had no stored width, so it grows past the long name instead of keeping a
        // default width.
        QVERIFY(header->sectionSize(0) > w.reportView()->fontMetrics().horizontalAdvance(longName));
    }

    // At the default size every label and status panel shows its whole text in the font
    // it is drawn with.
    void textsFitAtTheDefaultSize()
    {
        const QDate today = d("10.03.1997");
        // Looking back 7 days with Lastcall 40 days ago gives panel 5 the long look-back message
        // to measure.
        OutputCase c(today, -7, sample(), today.addDays(-40));
        OutputWindow &w = c.create();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A label fits when it is visible and its content width holds the full advance of its text
        // in its own font metrics.
        auto fits = [](const QLabel *l) {
            return l->isVisible() && l->contentsRect().width() >= l->fontMetrics().horizontalAdvance(l->text());
        };
        // The look-back message from the load, the base date and the days.
        QVERIFY(w.panelText(5).startsWith(QStringLiteral("Automatische Rückschau")));
        // The panel widths settle only after the window is laid out, so this is polled.
        QTRY_VERIFY2(fits(w.panel(5)), qPrintable(w.panelText(5)));
        QVERIFY2(fits(w.baseDateLabel()), qPrintable(w.baseDateLabel()->text()));
        c.start();
        // -28 is the widest text the days label is checked with here.
        w.slider()->setValue(-28);
        QCOMPARE(w.daysLabel()->text(), QStringLiteral("-28"));
        QVERIFY(fits(w.daysLabel()));
        // With nothing marked, copying puts a long message in panel 5, which must fit as well.
        w.copyMarked(false);
        QCOMPARE(w.panelText(5), QStringLiteral("es waren keine Jahrestage zum kopieren markiert"));
        QTRY_VERIFY2(fits(w.panel(5)), qPrintable(w.panelText(5)));
        for (int p : {2, 6, 7})
            QVERIFY2(fits(w.panel(p)), qPrintable(w.panelText(p)));
        QVERIFY(fits(w.panel(1)));
    }

    // A long path in panel 1 is shortened in its middle, the whole path in its tool tip,
    // and leaves the message panel its room.
    void longPathElidedInTheMiddle()
    {
        // Panel 1 gets a path too long for its room; the window has to elide the label rather than
        // grow.
        OutputCase c(d("10.03.1997"), 7, sample());
        const QString deep = c.dir.filePath(QStringLiteral("Ein sehr langer Ordnername für die Jahrestage der ganzen "
                                                           "Familie und aller Freunde/noch ein Ordner/Familie.qav"));
        QVERIFY(writeCollection(deep, sample()));
        // The standard collection points at the deep path, so start() scans it and shows it in
        // panel 1.
        setBrowser(key::Standardsammlung, deep);
        OutputWindow &w = c.start();
        QCOMPARE(c.rows(), 3);
        // panelText(1) still gives the whole path while the label itself shows the elided form, so
        // the two are read separately.
        QCOMPARE(w.panelText(1), deep);
        QLabel *p1 = w.panel(1);
        // U+2026 is the horizontal ellipsis that the middle elision inserts; QTRY waits for the
        // layout to apply it.
        QTRY_VERIFY(p1->text().contains(QChar(0x2026)));
        const QString shown = p1->text();
        // The start and the file name both survive the elision, so the cut lies in the middle.
        QVERIFY2(shown.startsWith(deep.left(5)), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("Familie.qav")), qPrintable(shown));
        QCOMPARE(p1->toolTip(), deep);
        QVERIFY(p1->contentsRect().width() >= p1->fontMetrics().horizontalAdvance(shown));
        // The window keeps its default width while the path is shortened.
        QCOMPARE(w.width(), twipsToPx(8100, &w));
        // A long message takes the room it needs; the path gives way and stays whole in its tip.
        w.copyMarked(false);
        QLabel *p5 = w.panel(5);
        // On failure the message gives both widths, the window width and the width of panel 1.
        QTRY_VERIFY2(p5->contentsRect().width() >= p5->fontMetrics().horizontalAdvance(p5->text()),
                     qPrintable(QStringLiteral("%1 < %2, window %3, panel 1 %4")
                                    .arg(p5->contentsRect().width())
                                    .arg(p5->fontMetrics().horizontalAdvance(p5->text()))
                                    .arg(w.width())
                                    .arg(p1->width())));
        // Panel 1 gives way to the message and is elided further, but its shown text still fits
        // and its tool tip keeps the whole path.
        QVERIFY(p1->contentsRect().width() >= p1->fontMetrics().horizontalAdvance(p1->text()));
        QCOMPARE(p1->toolTip(), deep);
        QCOMPARE(w.width(), twipsToPx(8100, &w));
    }

    // Columns whose width the user never set fit their rows after every scan; a stored
    // width and one set by hand stay, and only those are stored at close.
    void unsizedColumnsFitEveryScan()
    {
        // Starts with the short name "Bo", so the name column is narrow until a longer row
        // arrives.
        OutputCase c(d("10.03.1997"), 7, {line("Bo", "12.03.1950")});
        setAusgabe(key::Header3, QStringLiteral("600"));
        OutputWindow &w = c.start();
        QHeaderView *header = w.reportView()->header();
        const QFontMetrics fm = w.reportView()->fontMetrics();
        const int nameWidth = header->sectionSize(0);
        QCOMPARE(header->sectionSize(2), twipsToPx(600, &w));
        // Section 6 is the remark column; a width set by hand must survive the rescan and be
        // stored at close.
        header->resizeSection(6, 33); // the remark column, narrowed by hand

        const QString longName = QStringLiteral("Firmenjubiläum der Großtante Wilhelmine");
        // The same collection file is rewritten, so Rescan() reads the new rows from the path
        // already in use.
        QVERIFY(writeCollection(c.path(), {line("Bo", "12.03.1950"), line(longName, "13.03.1960", "", 1, "Feier")}));
        w.Rescan();
        QCOMPARE(c.rows(), 2);
        QVERIFY(header->sectionSize(0) > nameWidth);
        QVERIFY(header->sectionSize(0) >= fm.horizontalAdvance(longName));
        // 13.03.1997 is a Thursday, so the weekday column has to fit "Donnerstag".
        QVERIFY(header->sectionSize(3) >= fm.horizontalAdvance(QStringLiteral("Donnerstag")));
        QCOMPARE(header->sectionSize(2), twipsToPx(600, &w));
        QCOMPARE(header->sectionSize(6), 33);

        // At close only the stored Header3 and the hand-set remark width are written, the latter
        // as the twips of 33 pixels; the auto-fitted name column leaves Header1 unwritten.
        QVERIFY(w.close());
        QCOMPARE(ausgabe(key::Header3), QStringLiteral("600"));
        QCOMPARE(ausgabe(key::HeaderREM), QString::number(pxToTwips(33, &w)));
        QCOMPARE(ausgabe(key::Header1), QStringLiteral("<none>"));
    }

    // Every row counts when a column fits, also the last of a long list.
    void columnsFitTheLastRowOfALongList()
    {
        // 3000 short entries on today's date and one long name seven days ahead, which sorts after
        // all of them as row 3000.
        QList<QByteArray> lines;
        for (int i = 0; i < 3000; ++i)
            lines << line(QStringLiteral("Eintrag %1").arg(i), "10.03.1960");
        const QString longName = QStringLiteral("Firmenjubiläum der Großtante Wilhelmine von Hohenzollern");
        lines << line(longName, "17.03.1960");
        OutputCase c(d("10.03.1997"), 7, lines);
        OutputWindow &w = c.start();
        QCOMPARE(c.rows(), 3001);
        // The longest name lies in the last row, so a fit that looked only at leading rows would
        // stay too narrow.
        QCOMPARE(c.cell(3000, 0), longName);
        const QFontMetrics fm = w.reportView()->fontMetrics();
        QVERIFY(w.reportView()->header()->sectionSize(0) >= fm.horizontalAdvance(longName));
    }

    void secondActivationDoesNotRescan()
    {
        OutputCase c(d("10.03.1997"), 7, sample());
        OutputWindow &w = c.create();
        // The spy is attached before start(), so the scan of the first activation is counted.
        QSignalSpy scans(&w, &OutputWindow::scanFinished);
        c.start();
        QCOMPARE(scans.count(), 1);
        // A second widget takes the activation away, so the window is activated a second time.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The short wait lets any queued rescan run before the count is checked.
        QTest::qWait(50);
        QCOMPARE(scans.count(), 1);
    }

    void dateWatchAcrossMidnight()
    {
        OutputCase c(d("09.03.1997"), 2, sample());
        // Two seconds before midnight on 09.03.1997; with 2 preview days Hund on 12 March is 3
        // days ahead and left out.
        c.clock->set(QDateTime(d("09.03.1997"), QTime(23, 59, 58)));
        OutputWindow &w = c.create();
        QSignalSpy scans(&w, &OutputWindow::scanFinished);
        c.start();
        QCOMPARE(c.names(), QStringList{"Bernd"}); // 10 March is 1 day ahead
        w.checkDate();                             // still the same day: nothing
        QCOMPARE(scans.count(), 1);
        // Five seconds later it is 10.03.1997, 00:00:03.
        c.clock->advanceSecs(5);
        // The new day rescans from base date 10.03: Bernd is 0 days and Hund 2 days ahead, and
        // Lastcall becomes the new day.
        w.checkDate();
        QCOMPARE(scans.count(), 2);
        QCOMPARE(w.baseDateLabel()->text(), QStringLiteral("10.03.1997"));
        QCOMPARE(w.panelText(6), QStringLiteral("10.03.1997"));
        QCOMPARE(c.names(), (QStringList{"Bernd", "Hund"}));
        QCOMPARE(ausgabe(key::Lastcall), QStringLiteral("10.03.1997"));
        // The rescan on a change of day leaves the window active.
        QVERIFY(w.isActiveWindow());
        w.checkDate(); // the watch has taken the new day
        QCOMPARE(scans.count(), 2);
    }

    // Each value differs from the start value 7, so setting it emits one change and one scan. At
    // -5 and 0 only Bernd (today) falls inside; at 2 Hund follows; at 28 all four show in order of
    // days: Bernd 0, Hund 2, Anna 7, Clara 8.
    void sliderRescansAndColours_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("caption");
        QTest::newRow("-5") << -5 << QColor(255, 222, 55) << QStringList{"Bernd"}
                            << "1 mal im negativen Zeitraum von -5 Tagen";
        QTest::newRow("-28") << -28 << QColor(255, 176, 32) << QStringList{"Bernd"}
                             << "1 mal im negativen Zeitraum von -28 Tagen";
        QTest::newRow("0") << 0 << QColor(255, 255, 255) << QStringList{"Bernd"} << "*** HEUTE  EIN  EINTRAG ***";
        QTest::newRow("2") << 2 << QColor(0, 251, 0) << QStringList{"Bernd", "Hund"}
                           << "2 mal im positiven Zeitraum von 2 Tagen";
        QTest::newRow("28") << 28 << QColor(0, 199, 0) << QStringList{"Bernd", "Hund", "Anna", "Clara"}
                            << "4 mal im positiven Zeitraum von 28 Tagen";
    }
    void sliderRescansAndColours()
    {
        QFETCH(int, value);
        QFETCH(QColor, colour);
        QFETCH(QStringList, names);
        QFETCH(QString, caption);
        OutputCase c(d("10.03.1997"), 7, sample());
        OutputWindow &w = c.start();
        QSignalSpy scans(&w, &OutputWindow::scanFinished);
        w.slider()->setValue(value);
        // One value change must give exactly one scan, not one for the slider and one for the
        // label.
        QCOMPARE(scans.count(), 1);
        QCOMPARE(w.daysLabel()->text(), QString::number(value));
        QCOMPARE(textColour(w.daysLabel()), colour);
        QCOMPARE(c.names(), names);
        QCOMPARE(c.summary(), caption);
        // The slider is enabled again once the scan has ended.
        QVERIFY(w.slider()->isEnabled());
    }

    // The test fixes a page step of 7 and one scan per key; it accepts either direction of the
    // move.
    void sliderKeysRescanOncePerChange()
    {
        OutputCase c(d("10.03.1997"), 7, sample());
        OutputWindow &w = c.start();
        QSignalSpy scans(&w, &OutputWindow::scanFinished);
        w.slider()->setFocus();
        QTest::keyClick(w.slider(), Qt::Key_PageUp);
        QCOMPARE(scans.count(), 1);
        QCOMPARE(qAbs(w.slider()->value() - 7), 7);
    }

    // Each arrow key on the slider changes its value and rescans; the rescan leaves the
    // keyboard focus on the slider, so the next key moves it again (not the list).
    void sliderKeepsTheFocusAcrossItsRescans()
    {
        // Each key goes to whatever widget has the focus at that moment; if a rescan moved the
        // focus to the list, the slider would stop moving and the step check would fail.
        OutputCase c(d("10.03.1997"), 7, sample());
        OutputWindow &w = c.start();
        QSignalSpy scans(&w, &OutputWindow::scanFinished);
        w.slider()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.slider()));
        const int start = w.slider()->value();
        int value = start;
        int expectedScans = 0;
        // Three keys up and two down leave the slider one step from where it began.
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down}) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            QTest::keyClick(focus, key);
            QCOMPARE(qAbs(w.slider()->value() - value), 1);
            value = w.slider()->value();
            QCOMPARE(scans.count(), ++expectedScans);
            QCOMPARE(w.daysLabel()->text(), QString::number(value));
        }
        QCOMPARE(qAbs(value - start), 1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.slider()));
    }

    // A click on a row puts its details into the summary label.
    void rowClickText()
    {
        OutputCase c(d("10.03.1997"), 7, sample());
        OutputWindow &w = c.start();
        QTreeView *view = w.reportView();
        // Scrolling to the top keeps the rows' visual rectangles inside the viewport, so the
        // clicks hit them.
        view->scrollToTop();
        auto click = [&](const QString &name) {
            const QRect r = view->visualRect(c.model()->index(c.rowOf(name), 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        };
        click(QStringLiteral("Anna"));
        // 1997 minus 1960 gives the 37; Hund's year is unknown, so its text has no age, and both
        // dates fall in Pisces ("Fische").
        QCOMPARE(c.summary(), QStringLiteral("Anna  ~  *17.03.1960  ~  37  Jahrestage  ~  Fische"));
        // The summary takes the colour the days label has at the current preview days.
        QCOMPARE(c.summaryColour(), textColour(w.daysLabel()));
        click(QStringLiteral("Hund"));
        QCOMPARE(c.summary(), QStringLiteral("Hund  ~  *12.03.----  ~  Fische"));
    }

    // Whether the year is known comes from the entry, not from how its date is shown: a
    // date format that ends in "----" still gives a known year its age.
    void rowClickTextWithAFormatEndingInDashes()
    {
        OutputCase c(d("10.03.1997"), 7, sample());
        // The date format itself appends " ----", so the shown date of an entry with a known year
        // also ends in dashes.
        setBrowser(key::Datumformatierung, QStringLiteral("dd.mm.yyyy ----"));
        OutputWindow &w = c.start();
        QTreeView *view = w.reportView();
        view->scrollToTop();
        auto click = [&](const QString &name) {
            const QRect r = view->visualRect(c.model()->index(c.rowOf(name), 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        };
        click(QStringLiteral("Anna"));
        // The year is known for Anna, so the age 37 is still shown despite the dashes.
        QCOMPARE(c.summary(), QStringLiteral("Anna  ~  *17.03.1960 ----  ~  37  Jahrestage  ~  Fische"));
        click(QStringLiteral("Hund"));
        QCOMPARE(c.summary(), QStringLiteral("Hund  ~  *12.03.----  ~  Fische"));
    }

    // The list begins sorted by days ascending: Bernd 0, Hund 2, Anna 7.
    void headerClicksToggleTheDirection()
    {
        OutputCase c(d("10.03.1997"), 7, sample());
        OutputWindow &w = c.start();
        QHeaderView *header = w.reportView()->header();
        // A fixed width for section 0 makes its middle a certain place to click.
        header->resizeSection(0, 80);
        auto clickHeader = [&](int section) {
            const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                            header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        };
        QCOMPARE(c.names(), (QStringList{"Bernd", "Hund", "Anna"}));
        // The first click on a column sorts it descending.
        clickHeader(0); // first click: descending by name
        QCOMPARE(c.names(), (QStringList{"Hund", "Bernd", "Anna"}));
        clickHeader(0);
        QCOMPARE(c.names(), (QStringList{"Anna", "Bernd", "Hund"}));
        // Section 2 is the days column; the toggle gives descending days: Anna 7, Hund 2, Bernd 0.
        clickHeader(2); // another column: the direction toggles again
        QCOMPARE(c.names(), (QStringList{"Anna", "Hund", "Bernd"}));
        QCOMPARE(w.sortOrder(), Qt::DescendingOrder);
        // A rescan sorts by the days column in the current direction.
        w.Rescan();
        QCOMPARE(c.names(), (QStringList{"Anna", "Hund", "Bernd"}));
        QCOMPARE(w.sortColumn(), 2);
    }

    void savesWindowValuesAtClose()
    {
        OutputCase c(d("10.03.1997"), 7, sample());
        // With Wochentag at "0" the column for HeaderWoTag does not exist, so nothing can be
        // stored under that key.
        setBrowser(key::Wochentag, QStringLiteral("0"));
        setAusgabe(key::Header1, QStringLiteral("1500"));
        setAusgabe(key::FontName, QStringLiteral("DejaVu Sans"));
        setAusgabe(key::FontSize, QStringLiteral("10"));
        // FontFett "5" is read as bold and written back at close as "1".
        setAusgabe(key::FontFett, QStringLiteral("5"));
        setAusgabe(key::Hintergrund, QString::number(colourNumber(QColor(10, 20, 30))));
        setAusgabe(key::FontFarbe, QString::number(colourNumber(QColor(200, 0, 0))));
        setAusgabe(key::Breite, QStringLiteral("9000"));
        setAusgabe(key::Hoch, QStringLiteral("6600"));
        OutputWindow &w = c.start();
        QCOMPARE(w.reportView()->palette().color(QPalette::Base), QColor(10, 20, 30));
        QCOMPARE(w.reportView()->palette().color(QPalette::Text), QColor(200, 0, 0));
        QVERIFY(w.reportView()->font().bold());
        // Breite and Hoch give the window size at start and are written back unchanged at close.
        QCOMPARE(w.size(), QSize(twipsToPx(9000, &w), twipsToPx(6600, &w)));
        // Section 1 set by hand to 1200 is stored as Header2 at close.
        w.reportView()->header()->resizeSection(1, twipsToPx(1200, &w));
        // Lastcall is reset after the scan, so the close itself has to write today again.
        setAusgabe(key::Lastcall, QStringLiteral("01.01.1990"));
        QVERIFY(w.close());
        QCOMPARE(ausgabe(key::Breite), QStringLiteral("9000"));
        QCOMPARE(ausgabe(key::Hoch), QStringLiteral("6600"));
        QCOMPARE(ausgabe(key::Windowstate), QStringLiteral("0"));
        QVERIFY(ausgabe(key::Left) != QStringLiteral("<none>"));
        QVERIFY(ausgabe(key::Top) != QStringLiteral("<none>"));
        QCOMPARE(ausgabe(key::Hintergrund), QString::number(colourNumber(QColor(10, 20, 30))));
        QCOMPARE(ausgabe(key::FontFarbe), QString::number(colourNumber(QColor(200, 0, 0))));
        QCOMPARE(ausgabe(key::FontName), QStringLiteral("DejaVu Sans"));
        QCOMPARE(ausgabe(key::FontSize), QStringLiteral("10"));
        QCOMPARE(ausgabe(key::FontFett), QStringLiteral("1"));
        QCOMPARE(ausgabe(key::FontKursiv), QStringLiteral("0"));
        QCOMPARE(ausgabe(key::Header1), QStringLiteral("1500"));
        QCOMPARE(ausgabe(key::Header2), QStringLiteral("1200"));
        // Columns that had no stored width fit their rows again next time: none is stored.
        QCOMPARE(ausgabe(key::Header4), QStringLiteral("<none>"));
        QCOMPARE(ausgabe(key::HeaderVergang3), QStringLiteral("<none>"));
        QCOMPARE(ausgabe(key::HeaderWoTag), QStringLiteral("<none>")); // the column does not exist
        QCOMPARE(ausgabe(key::Lastcall), QStringLiteral("10.03.1997"));
    }

    // A save that fails shows in the status text until one succeeds; the one at close is
    // kept for the program.
    void failedSaveIsShown()
    {
        // Replacing the settings file with a folder makes every later write fail.
        OutputCase c(d("10.03.1997"), 7, sample());
        OutputWindow &w = c.create();
        const QString store = SettingsStore::instance().filePath();
        // A folder in the file's place: nothing can be written there.
        QVERIFY(QFile::remove(store));
        QVERIFY(QDir().mkpath(store));
        c.start();
        QVERIFY(c.rows() > 0);
        // The failed Lastcall write after the scan shows in panel 5, while the scan's rows are
        // still shown.
        QCOMPARE(w.panelText(5), QStringLiteral("Einstellungen konnten nicht gespeichert werden."));
        QVERIFY(w.settingsUnsaved());

        // Once the folder is gone, the next scan writes again and clears both the message and the
        // flag.
        QVERIFY(QDir(store).removeRecursively());
        w.Rescan();
        QCOMPARE(w.panelText(5), QString());
        QVERIFY(!w.settingsUnsaved());
        QCOMPARE(ausgabe(key::Lastcall), QStringLiteral("10.03.1997"));

        // The store is broken again before close(): the window still closes, and settingsUnsaved()
        // stays true afterwards for the caller to read.
        QVERIFY(QFile::remove(store));
        QVERIFY(QDir().mkpath(store));
        QVERIFY(w.close());
        QVERIFY(w.settingsUnsaved());
        // Removes the folder so that the store can be written by later tests.
        QVERIFY(QDir(store).removeRecursively());
    }

    // The collection named by the argument is scanned in place of the standard one; a name with
    // blanks is taken whole and no box is shown.
    void argumentNamesTheCollection()
    {
        OutputCase c(d("10.03.1997"), 7, {});
        const QString other = c.dir.filePath(QStringLiteral("Familie mit Blanks.qav"));
        QVERIFY(writeCollection(other, {line("Onkel", "11.03.1950")}));
        OutputWindow &w = c.start(other);
        QCOMPARE(c.names(), QStringList{"Onkel"});
        QCOMPARE(w.panelText(1), other);
        QCOMPARE(c.dialogs->messages().size(), 0);
    }

    // A file of a foreign type raises its own box, leaves panel 1 empty and loads no rows.
    void argumentOfForeignTypeEmptiesPanel1()
    {
        OutputCase c(d("10.03.1997"), 7, {});
        const QString other = c.dir.filePath(QStringLiteral("liste.txt"));
        QVERIFY(writeCollection(other, {line("Onkel", "11.03.1950")}));
        OutputWindow &w = c.start(other);
        QCOMPARE(c.dialogs->messages().size(), 1);
        QCOMPARE(c.dialogs->messages().at(0).title, QStringLiteral("QAV20-Ausgabe: fremder Dateityp"));
        QCOMPARE(w.panelText(1), QString());
        QCOMPARE(c.rows(), 0);
    }

    // An argument that names no file gets the plain not-found box, also when it names a
    // folder full of files.
    void argumentNamingNoFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << "/fehlt.qav";
        // An empty name leaves c.dir.path() itself, a folder that holds the collection files.
        QTest::newRow("folder") << "";
        QTest::newRow("folder with slash") << "/";
    }
    void argumentNamingNoFile()
    {
        QFETCH(QString, name);
        OutputCase c(d("10.03.1997"), 7, sample());
        // Every case raises the same not-found box, and the window stays visible with no rows and
        // "-/-" in panel 2.
        OutputWindow &w = c.start(c.dir.path() + name);
        QCOMPARE(c.dialogs->messages().size(), 1);
        QCOMPARE(c.dialogs->messages().at(0).title, QStringLiteral("QAV 2.0 - Zugriff auf Sammlung nicht möglich"));
        QCOMPARE(c.dialogs->messages().at(0).text,
                 QStringLiteral("Die Sammlung wurde nicht gefunden.\n"
                                "Die Ausgabe kann nicht erfolgen, da die Sammlung nicht durchsucht werden kann.\n\n"
                                "Wählen Sie eine andere Sammlung aus !"));
        QCOMPARE(c.rows(), 0);
        QCOMPARE(w.panelText(2), QStringLiteral("-/-"));
        QVERIFY(w.isVisible());
    }

    void views()
    {
        OutputCase c(d("10.03.1997"), 7, sample());
        // NoBild is set to "0" before start, with the views switched after it.
        setBrowser(key::NoBild, QStringLiteral("0"));
        OutputWindow &w = c.start();
        const struct {
            OutputWindow::View view;
            const char *item;
            int button;
        } cases[] = {{OutputWindow::View::LargeIcons, "mnuflaeche", 3},
                     {OutputWindow::View::SmallIcons, "mnusenkr", 2},
                     {OutputWindow::View::List, "mnuhorizon", 4},
                     {OutputWindow::View::Report, "mnubericht", 1}};
        for (const auto &v : cases) {
            // Each menu item switches the view, checks itself and checks its toolbar button; only
            // the report view leaves the list visible.
            w.menuAction(QLatin1String(v.item))->trigger();
            QCOMPARE(w.view(), v.view);
            QVERIFY(w.menuAction(QLatin1String(v.item))->isChecked());
            QVERIFY(w.toolbarButton(v.button)->isChecked());
            const bool report = v.view == OutputWindow::View::Report;
            QCOMPARE(w.reportView()->isVisible(), report);
            QCOMPARE(w.iconView()->isVisible(), !report);
            // One model behind both views.
            QCOMPARE(w.iconView()->model(), w.reportView()->model());
        }
        // A click on toolbar button 3 switches to large icons and moves the check from the report
        // item to the area item.
        QTest::mouseClick(w.toolbarButton(3), Qt::LeftButton);
        QCOMPARE(w.view(), OutputWindow::View::LargeIcons);
        QVERIFY(w.menuAction(QStringLiteral("mnuflaeche"))->isChecked());
        QVERIFY(!w.menuAction(QStringLiteral("mnubericht"))->isChecked());
        QCOMPARE(w.iconView()->viewMode(), QListView::IconMode);
        // Large icons switch the icon view to icon mode with 32 by 32 icons.
        QCOMPARE(w.iconView()->iconSize(), QSize(32, 32));
    }

    void menusAndToolbars()
    {
        OutputCase c(d("10.03.1997"), 7, sample());
        OutputWindow &w = c.create();
        const struct {
            const char *name, *caption, *keys;
        } items[] = {{"mnuStdsammlung", "&Standardsammlung ..", "Ctrl+S"},
                     {"mnuOpen", "&andere Sammlung..", "Ctrl+A"},
                     {"mnuExit", "&Beenden", ""},
                     {"mnucopy", "&Kopieren", "Ctrl+C"},
                     {"mnuKalender", "Basis&datum ändern", "F2"},
                     {"mnuSammler", "S&ammlungen..", "F4"},
                     {"mnuBrowser", "&Einstellungen..", "Ctrl+F4"},
                     {"mnubericht", "&Bericht", ""},
                     {"mnusenkr", "S&enkrecht", ""},
                     {"mnuflaeche", "&Fläche", ""},
                     {"mnuhorizon", "&Horizontal", ""},
                     {"mnuFont", "&Schrift und -farbe", "F3"},
                     {"mnucolor", "Hinter&grundfarbe", "Ctrl+F3"},
                     {"mnuRefresh", "&Refresh", "F5"}};
        // Every item is looked up by its object name; an empty key string means the item has no
        // shortcut.
        for (const auto &i : items) {
            QAction *a = w.menuAction(QLatin1String(i.name));
            QVERIFY2(a, i.name);
            QCOMPARE(a->text(), QString::fromUtf8(i.caption));
            QCOMPARE(a->shortcut().toString(), QLatin1String(i.keys));
        }
        // A null entry marks a toolbar place with no button, at places 5, 8, 10, 13 and 15.
        const char *tips[] = {"Bericht",
                              "Senkrecht",
                              "Fläche",
                              "Horizontal",
                              nullptr,
                              "Schrift und Schriftfarbe",
                              "Hintergrundfarbe",
                              nullptr,
                              "Selektion in die Zwischenablage kopieren",
                              nullptr,
                              "Standardsammlung zum durchsuchen wählen",
                              "Sammlung frei wählen",
                              nullptr,
                              "Einstellungen.. (Zentrale)",
                              nullptr,
                              "Einträge bearbeiten (Sammler)"};
        // Toolbar places count from 1, so place i reads tips[i - 1].
        for (int i = 1; i <= 16; ++i) {
            QToolButton *b = w.toolbarButton(i);
            if (!tips[i - 1]) {
                QVERIFY(!b);
                continue;
            }
            QVERIFY(b);
            QCOMPARE(b->toolTip(), QString::fromUtf8(tips[i - 1]));
            QVERIFY(!b->icon().isNull());
        }
        // The report button is checked at start, matching the report view of a new window.
        QVERIFY(w.toolbarButton(1)->isChecked());
        QCOMPARE(w.calendarButton()->toolTip(), QStringLiteral("Basisdatum ändern.. (Kalender)"));
        QCOMPARE(w.symbolButton()->toolTip(), QStringLiteral("Symbole anzeigen (einmalig je Start)"));
        QCOMPARE(w.windowTitle(), QStringLiteral("QAV 2.0 - Ausgabe"));
        QCOMPARE(w.objectName(), QStringLiteral("frmAusgabe"));
    }
};

// QTEST_MAIN creates a full QApplication, which the window tests need for widgets and activation.
QTEST_MAIN(OutputWindowTest)
#include "test_outputwindow.moc"
