// The commands of the output window: copying, choosing the collection, the calendar,
// and bringing up the control centre and the collector (stand-ins in a temporary
// install folder).

#include "calendarwindow.h"
#include "outputtesthelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QTreeView>

#include <functional>

using namespace qav;
using namespace qav::test;

namespace {
QList<QByteArray> sample()
{
    return {line("Anna", "01.02.1960"), line("Bernd", "03.02.1970"), line("Carla", "05.02.1980")};
}
// Title of the box shown when a collection file cannot be reached; missingStandardCollection and
// the calendar tests compare against it.
const QString kMissingTitle = QStringLiteral("QAV 2.0 - Zugriff auf Sammlung nicht möglich");
} // namespace

class OutputCommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copyWithNothingMarked()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        // The clipboard is primed so that finding "vorher" afterwards proves nothing was written
        // to it.
        QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
        w.menuAction(QStringLiteral("mnucopy"))->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));
        QCOMPARE(w.panelText(5), QStringLiteral("es waren keine Jahrestage zum kopieren markiert"));
        QVERIFY(!w.isBusy());
    }

    void copyTwoMarkedRows_data()
    {
        QTest::addColumn<bool>("toolbar");
        QTest::newRow("menu") << false;
        QTest::newRow("toolbar") << true;
    }
    // The menu shortcut and toolbar button 9 must give the same clipboard text and status.
    void copyTwoMarkedRows()
    {
        QFETCH(bool, toolbar);
        OutputCase c(d("30.01.2001"), 7, sample());
        // The format setting is written before start(); the copied dates come out as 01.02.1960.
        setBrowser(key::Datumformatierung, QStringLiteral("dd.mm.yyyy"));
        OutputWindow &w = c.start();
        QItemSelectionModel *sel = w.reportView()->selectionModel();
        // Marked in reverse; copied in list order.
        sel->select(c.model()->index(c.rowOf("Bernd"), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->select(c.model()->index(c.rowOf("Anna"), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (toolbar)
            QTest::mouseClick(w.toolbarButton(9), Qt::LeftButton);
        else
            QTest::keyClick(w.reportView(), Qt::Key_C, Qt::ControlModifier); // the menu item's shortcut
        // Each copied row is name, tab, date and a newline, the last row included.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Anna\t01.02.1960\nBernd\t03.02.1970\n"));
        QCOMPARE(w.panelText(5), QStringLiteral("markierte in Zwischenablage kopiert"));
    }

    void openForeignFile()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        const QString txt = c.dir.filePath(QStringLiteral("liste.txt"));
        // The file holds collection lines but has a .txt name, and the window refuses it as a
        // foreign file type.
        QVERIFY(writeCollection(txt, sample()));
        c.dialogs->answerText(txt);
        QTest::mouseClick(w.toolbarButton(12), Qt::LeftButton);
        const QList<DialogRecord> records = c.dialogs->records();
        QCOMPARE(records.at(0).kind, QStringLiteral("open"));
        QCOMPARE(records.at(0).title, QStringLiteral("Sammlung durchsuchen.."));
        QCOMPARE(c.dialogs->messages().size(), 1);
        QCOMPARE(c.dialogs->messages().at(0).title, QStringLiteral("QAV20-Ausgabe: fremder Dateityp"));
        // After the refusal the former collection is dropped too: no rows, panel 1 empty, status
        // back to "Bereit.", and button 12 is released and usable again.
        QCOMPARE(c.rows(), 0);
        QCOMPARE(w.panelText(1), QString());
        QCOMPARE(w.panelText(5), QStringLiteral("Bereit."));
        QVERIFY(w.toolbarButton(12)->isEnabled());
        QVERIFY(!w.toolbarButton(12)->isChecked());
        // With no collection in use a refresh changes nothing.
        QSignalSpy scans(&w, &OutputWindow::scanFinished);
        w.menuAction(QStringLiteral("mnuRefresh"))->trigger();
        QCOMPARE(scans.count(), 0);
    }

    // Cancel first, then a real choice: the cancelled dialog leaves the three rows; the chosen
    // file replaces them and its path appears in panel 1.
    void openAnotherCollectionOrCancel()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        const QString other = c.dir.filePath(QStringLiteral("Andere.qvb"));
        QVERIFY(writeCollection(other, {line("Dora", "31.01.1999")}));
        c.dialogs->answerCancel();
        w.menuAction(QStringLiteral("mnuOpen"))->trigger();
        QCOMPARE(c.rows(), 3);
        QCOMPARE(w.panelText(5), QStringLiteral("Bereit."));
        QVERIFY(w.toolbarButton(12)->isEnabled());
        c.dialogs->answerText(other);
        w.menuAction(QStringLiteral("mnuOpen"))->trigger();
        // Dora's 31.01 lies one day after the base date, so she is the only row.
        QCOMPARE(c.names(), QStringList{"Dora"});
        QCOMPARE(w.panelText(1), other);
        QVERIFY(!w.isBusy());
    }

    void missingStandardCollection()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        // The standard collection points at a file that was never written.
        setBrowser(key::Standardsammlung, c.dir.filePath(QStringLiteral("weg.qav")));
        QTest::mouseClick(w.toolbarButton(11), Qt::LeftButton);
        QCOMPARE(c.dialogs->messages().size(), 1);
        QCOMPARE(c.dialogs->messages().at(0).title, kMissingTitle);
        QCOMPARE(c.dialogs->messages().at(0).text,
                 QStringLiteral("Die Standardsammlung wurde nicht gefunden.\n"
                                "Bitte wählen Sie in der Zentrale eine Standardsammlung aus !\n\n"
                                "Wählen Sie eine andere Sammlung aus !"));
        // While the missing file is reported, button 11 stays pressed and both it and the menu
        // item stay disabled.
        QVERIFY(w.toolbarButton(11)->isChecked());
        QVERIFY(!w.toolbarButton(11)->isEnabled());
        QVERIFY(!w.menuAction(QStringLiteral("mnuStdsammlung"))->isEnabled());
        QVERIFY(!w.isBusy());
        // A scan without rows changes nothing; one with rows gives them back.
        w.slider()->setValue(0);
        // With 0 days only 30.01 counts and no sample date falls on it. Back at 7 days the
        // original collection's three rows return and button 11 is usable again.
        QCOMPARE(c.rows(), 0);
        QVERIFY(!w.toolbarButton(11)->isEnabled());
        w.slider()->setValue(7);
        QCOMPARE(c.rows(), 3);
        QVERIFY(w.toolbarButton(11)->isEnabled());
        QVERIFY(!w.toolbarButton(11)->isChecked());
        QVERIFY(w.menuAction(QStringLiteral("mnuStdsammlung"))->isEnabled());
    }

    void standardCollectionScanned()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        const QString other = c.dir.filePath(QStringLiteral("Standard.qav"));
        // Emil's 02.02 is three days after the base date, so he is due.
        QVERIFY(writeCollection(other, {line("Emil", "02.02.1990")}));
        setBrowser(key::Standardsammlung, other);
        w.menuAction(QStringLiteral("mnuStdsammlung"))->trigger();
        QCOMPARE(c.names(), QStringList{"Emil"});
        QCOMPARE(w.panelText(1), other);
        QCOMPARE(w.panelText(5), QStringLiteral("Bereit."));
        QVERIFY(w.menuAction(QStringLiteral("mnuStdsammlung"))->isEnabled());
        QVERIFY(w.toolbarButton(11)->isEnabled());
        QVERIFY(!w.toolbarButton(11)->isChecked());
    }

    void calendarWithAndWithoutNewDate_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<int>("scans");
        QTest::newRow("cancelled") << false << 0;
        QTest::newRow("new date") << true << 1;
    }
    // With 04.02.2001 as the new base date, only Carla's 05.02 falls in the next 7 days; Anna's
    // 01.02 and Bernd's 03.02 are already past. Cancel leaves the date and causes no scan.
    void calendarWithAndWithoutNewDate()
    {
        QFETCH(bool, choose);
        QFETCH(int, scans);
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        QSignalSpy spy(&w, &OutputWindow::scanFinished);
        bool wasPressed = false;
        // The calendar runs modally from the click, so these steps are queued with a zero timer
        // and run inside its event loop once it is open.
        QTimer::singleShot(0, &w, [&] {
            CalendarWindow *cal = w.calendar();
            QVERIFY(cal);
            wasPressed = w.calendarButton()->isChecked();
            if (choose) {
                cal->setCurrentDate(d("04.02.2001"));
                QTest::mouseClick(cal->okButton(), Qt::LeftButton);
            } else {
                QTest::mouseClick(cal->cancelButton(), Qt::LeftButton);
            }
        });
        QTest::mouseClick(w.calendarButton(), Qt::LeftButton); // modal: returns when closed
        QVERIFY(wasPressed);
        QVERIFY(!w.calendarButton()->isChecked());
        QVERIFY(!w.calendar());
        // One scan on OK, none on Cancel; either way the calendar is gone and its button released.
        QCOMPARE(spy.count(), scans);
        if (choose) {
            QCOMPARE(w.baseDateLabel()->text(), QStringLiteral("04.02.2001"));
            QCOMPARE(c.names(), QStringList{"Carla"});
        } else {
            QCOMPARE(w.baseDateLabel()->text(), QStringLiteral("30.01.2001"));
        }
    }

    void calendarOkWithMissingCollection()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        // The file is deleted after start(), so the first scan succeeds and the one after OK
        // fails.
        QVERIFY(QFile::remove(c.path()));
        // These checks run while the modal calendar is still open. Cancel then closes it so the
        // menu trigger can return.
        QTimer::singleShot(0, &w, [&] {
            CalendarWindow *cal = w.calendar();
            cal->setCurrentDate(d("04.02.2001"));
            QTest::mouseClick(cal->okButton(), Qt::LeftButton);
            // The box; the calendar stays open with the new date already taken.
            QCOMPARE(c.dialogs->messages().size(), 1);
            QCOMPARE(c.dialogs->messages().at(0).title, kMissingTitle);
            QVERIFY(cal->isVisible());
            QCOMPARE(w.baseDateLabel()->text(), QStringLiteral("04.02.2001"));
            QVERIFY(w.slider()->isEnabled());
            QVERIFY(!w.isBusy());
            QTest::mouseClick(cal->cancelButton(), Qt::LeftButton);
        });
        w.menuAction(QStringLiteral("mnuKalender"))->trigger();
        QVERIFY(!w.calendarButton()->isChecked());
    }

    // The collection is missing: OK on a new day shows its box and keeps the calendar
    // open; closing it then shows no second box for the same missing file.
    void calendarAfterAFailedScanShowsOneBox_data()
    {
        QTest::addColumn<bool>("missingAtStart");
        QTest::addColumn<bool>("f2");
        QTest::newRow("missing at start, F2") << true << true;
        QTest::newRow("removed later, F2") << false << true;
        QTest::newRow("missing at start, menu") << true << false;
    }
    void calendarAfterAFailedScanShowsOneBox()
    {
        QFETCH(bool, missingAtStart);
        QFETCH(bool, f2);
        OutputCase c(d("30.01.2001"), 7, sample());
        // "Missing at start" makes the start scan fail, which already shows one box. "Removed
        // later" shows none until OK, so before is 1 or 0.
        if (missingAtStart)
            QVERIFY(QFile::remove(c.path()));
        OutputWindow &w = c.start();
        if (!missingAtStart)
            QVERIFY(QFile::remove(c.path()));
        const int before = c.dialogs->messages().size();
        QCOMPARE(before, missingAtStart ? 1 : 0);
        QPointer<CalendarWindow> cal;
        auto chooseThenCancel = [&] {
            cal = w.calendar();
            QVERIFY(cal);
            cal->setCurrentDate(d("04.02.2001"));
            QTest::mouseClick(cal->okButton(), Qt::LeftButton);
            QCOMPARE(c.dialogs->messages().size(), before + 1);
            QVERIFY(cal->isVisible());
            QTest::mouseClick(cal->cancelButton(), Qt::LeftButton);
        };
        // F2 opens the calendar without blocking, so the steps run directly. The menu opens it
        // modally, so they are queued to run inside its loop.
        if (f2) {
            QTest::keyClick(w.reportView(), Qt::Key_F2);
            chooseThenCancel();
        } else {
            QTimer::singleShot(0, &w, chooseThenCancel);
            w.menuAction(QStringLiteral("mnuKalender"))->trigger();
        }
        // QTRY_VERIFY waits for the calendar to go; the short wait leaves room for a late second
        // box, which must not come.
        QTRY_VERIFY(!w.calendar());
        QTest::qWait(50);
        QCOMPARE(c.dialogs->messages().size(), before + 1);
        QVERIFY(!w.calendarButton()->isChecked());
        QVERIFY(!w.isBusy());
    }

    void f2OpensOnePerPress()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        QSignalSpy spy(&w, &OutputWindow::scanFinished);
        w.reportView()->setFocus();
        QTest::keyClick(w.reportView(), Qt::Key_F2);
        QPointer<CalendarWindow> first = w.calendar();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QVERIFY(w.calendarButton()->isChecked());
        // A second F2 (here with Shift, sent to the window) while one calendar is open must not
        // open another.
        QTest::keyClick(&w, Qt::Key_F2, Qt::ShiftModifier);
        QCOMPARE(w.calendar(), first.data());
        QCOMPARE(w.findChildren<CalendarWindow *>().size(), 1);
        QTest::mouseClick(first->cancelButton(), Qt::LeftButton);
        // The QPointer turns null once the cancelled calendar is deleted, which QTRY_VERIFY waits
        // for.
        QTRY_VERIFY(!first);
        QVERIFY(!w.calendarButton()->isChecked());
        QTest::qWait(20);
        QCOMPARE(spy.count(), 0);
    }

    // The calendar of F2 does not hold the window; a new base date still gets its list.
    void f2CalendarWithNewDate()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        QSignalSpy spy(&w, &OutputWindow::scanFinished);
        QTest::keyClick(w.reportView(), Qt::Key_F2);
        QPointer<CalendarWindow> cal = w.calendar();
        QVERIFY(cal);
        cal->setCurrentDate(d("04.02.2001"));
        QTest::mouseClick(cal->okButton(), Qt::LeftButton);
        // QTRY_COMPARE waits because the scan need not have finished when the click returns.
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(w.baseDateLabel()->text(), QStringLiteral("04.02.2001"));
        QCOMPARE(c.names(), QStringList{"Carla"});
        QVERIFY(!w.calendarButton()->isChecked());
    }

    // The calendar of F2 takes the keys at once: the arrows move its day, not the
    // output's slider, and Return takes that day.
    void f2CalendarTakesTheKeys()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        // The output must be the active window first, so the later switch to the calendar is one
        // that F2 caused.
        w.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &w);
        w.slider()->setFocus();
        QSignalSpy spy(&w, &OutputWindow::scanFinished);
        QTest::keyClick(w.slider(), Qt::Key_F2);
        QPointer<CalendarWindow> cal = w.calendar();
        QVERIFY(cal);
        QTRY_COMPARE(QApplication::activeWindow(), cal.data());
        // The keys go to whatever has focus, which must now be inside the calendar. Two Right
        // presses move its day from the clock's today to today plus 2, and the slider stays at 7.
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(w.slider()->value(), 7);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(spy.count(), 1);
        // The label shows the accepted day in dd.MM.yyyy form.
        QCOMPARE(w.baseDateLabel()->text(), c.clock->today().addDays(2).toString(QStringLiteral("dd.MM.yyyy")));
    }

    void f5RescansOnce()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        QSignalSpy spy(&w, &OutputWindow::scanFinished);
        w.reportView()->setFocus();
        QTest::keyClick(w.reportView(), Qt::Key_F5);
        // The count is read right after each key click, so each rescan has finished within its
        // click; Ctrl+F5 also rescans.
        QCOMPARE(spy.count(), 1);
        QTest::keyClick(w.reportView(), Qt::Key_F5, Qt::ControlModifier);
        QCOMPARE(spy.count(), 2);
    }

    // A command that arrives while a scan reads (the scan lets events through) is refused
    // as a whole: panel 1, the list, the counters and the status text stay those of the
    // collection being scanned, no button stays pressed; after the scan it runs as usual.
    void commandDuringAScan_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *c : {"Ctrl+S", "Ctrl+A", "button 11", "button 12", "F5", "F2", "calendar button", "symbols",
                              "slider", "date watch", "calendar OK"})
            QTest::newRow(c) << c;
    }
    void commandDuringAScan()
    {
        QFETCH(QString, command);
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        const QString other = c.dir.filePath(QStringLiteral("Standard.qav"));
        QVERIFY(writeCollection(other, {line("Emil", "02.02.1990")}));
        setBrowser(key::Standardsammlung, other);
        // A calendar of F2, open before the scan began, with a new day chosen.
        QPointer<CalendarWindow> open;
        // In this case the F2 calendar is opened before the scan, with 05.02.2001 chosen; the
        // command under test is its OK.
        if (command == QLatin1String("calendar OK")) {
            QTest::keyClick(w.reportView(), Qt::Key_F2);
            open = w.calendar();
            QVERIFY(open);
            open->setCurrentDate(d("05.02.2001"));
        }
        auto fire = [&] {
            if (command == QLatin1String("Ctrl+S"))
                QTest::keyClick(w.reportView(), Qt::Key_S, Qt::ControlModifier);
            else if (command == QLatin1String("Ctrl+A"))
                QTest::keyClick(w.reportView(), Qt::Key_A, Qt::ControlModifier);
            else if (command == QLatin1String("button 11"))
                QTest::mouseClick(w.toolbarButton(11), Qt::LeftButton);
            else if (command == QLatin1String("button 12"))
                QTest::mouseClick(w.toolbarButton(12), Qt::LeftButton);
            else if (command == QLatin1String("F5"))
                QTest::keyClick(w.reportView(), Qt::Key_F5);
            else if (command == QLatin1String("F2"))
                QTest::keyClick(w.reportView(), Qt::Key_F2);
            else if (command == QLatin1String("calendar button"))
                QTest::mouseClick(w.calendarButton(), Qt::LeftButton);
            else if (command == QLatin1String("symbols"))
                QTest::mouseClick(w.symbolButton(), Qt::LeftButton);
            else if (command == QLatin1String("slider"))
                QTest::keyClick(w.slider(), Qt::Key_PageUp);
            else if (command == QLatin1String("date watch")) {
                c.clock->setDate(d("31.01.2001"));
                w.checkDate();
            } else if (command == QLatin1String("calendar OK"))
                QTest::mouseClick(open->okButton(), Qt::LeftButton);
        };
        QSignalSpy scans(&w, &OutputWindow::scanFinished);
        OutputSession &session = w.session();
        // The session's hook runs during a scan; the original is kept so it can be chained and put
        // back afterwards.
        const std::function<void()> pump = session.eventHook();
        int fired = 0;
        // The wrapper first runs the original hook. On its first call only it fires the command,
        // so the command lands in the middle of the F5 scan, and fired shows that the hook ran at
        // all.
        session.setEventHook([&] {
            pump();
            if (fired++ == 0) {
                c.dialogs->answerText(other); // should the open dialog come
                // Any calendar the command opens is closed again, with a new day.
                QTimer::singleShot(0, &w, [&] {
                    // A calendar opened by the command is confirmed with 05.02.2001. The calendar
                    // opened before the scan is skipped, because its OK is itself the command.
                    if (CalendarWindow *cal = open ? nullptr : w.calendar()) {
                        cal->setCurrentDate(d("05.02.2001"));
                        QTest::mouseClick(cal->okButton(), Qt::LeftButton);
                    }
                });
                fire();
            }
        });
        QTest::keyClick(w.reportView(), Qt::Key_F5);
        // The original hook goes back before the checks, so later scans run without the command.
        session.setEventHook(pump);
        QVERIFY(fired > 0);
        QTest::qWait(20);
        // Only the F5 scan may have finished; the refused command started none of its own.
        QCOMPARE(scans.count(), 1);
        QCOMPARE(w.panelText(1), c.path());
        QCOMPARE(c.names(), (QStringList{"Anna", "Bernd", "Carla"}));
        QCOMPARE(w.panelText(2), QStringLiteral(" 3 /  3"));
        QCOMPARE(w.panelText(5), QString());
        QCOMPARE(w.baseDateLabel()->text(), QStringLiteral("30.01.2001"));
        QCOMPARE(w.baseDate(), d("30.01.2001"));
        QCOMPARE(w.slider()->value(), 7);
        QCOMPARE(w.daysLabel()->text(), QStringLiteral("7"));
        QVERIFY(!w.isBusy());
        // No dialog was recorded, so the queued answer for an open dialog was never used.
        QVERIFY(c.dialogs->records().isEmpty());
        // The calendar of F2 stays open after its refused OK, with its button pressed.
        QCOMPARE(w.calendar(), open.data());
        QCOMPARE(w.calendarButton()->isChecked(), bool(open));
        for (int b : {11, 12}) {
            QVERIFY(!w.toolbarButton(b)->isChecked());
            QVERIFY(w.toolbarButton(b)->isEnabled());
        }
        QVERIFY(w.symbolButton()->isEnabled());
        // No decoration in row 0 shows that the symbols command was also refused.
        QVERIFY(c.model()->index(0, 0).data(Qt::DecorationRole).isNull());

        // Once the scan has ended the command runs.
        if (command.startsWith(QLatin1String("Ctrl+S"))) {
            fire();
            QCOMPARE(w.panelText(1), other);
            QCOMPARE(c.names(), QStringList{"Emil"});
            QCOMPARE(w.panelText(2), QStringLiteral(" 1 /  1"));
            QCOMPARE(w.panelText(5), QStringLiteral("Bereit."));
        } else if (command == QLatin1String("date watch")) {
            fire();
            QCOMPARE(w.baseDate(), d("31.01.2001"));
            QCOMPARE(scans.count(), 2);
        } else if (command == QLatin1String("calendar OK")) {
            fire();
            QTRY_COMPARE(scans.count(), 2);
            QCOMPARE(w.baseDateLabel()->text(), QStringLiteral("05.02.2001"));
            QCOMPARE(c.names(), QStringList{"Carla"});
            QVERIFY(!w.calendar());
        }
    }

    // The symbols command gives rows a decoration and then disables its button for the rest of the
    // run.
    void symbolsOncePerRun()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        QVERIFY(c.model()->index(0, 0).data(Qt::DecorationRole).isNull());
        QTest::mouseClick(w.symbolButton(), Qt::LeftButton);
        QVERIFY(!w.symbolButton()->isEnabled());
        QVERIFY(!c.model()->index(0, 0).data(Qt::DecorationRole).isNull());
        QTest::mouseClick(w.symbolButton(), Qt::LeftButton); // disabled: nothing happens
        QVERIFY(!w.symbolButton()->isEnabled());
    }

    void fontAndBackground()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setPointSize(12);
        f.setItalic(true);
        // The font dialog's answer carries both the font and the text colour, which button 6
        // applies together.
        c.dialogs->answerFont(f, QColor(0, 0, 200));
        QTest::mouseClick(w.toolbarButton(6), Qt::LeftButton);
        QCOMPARE(w.reportView()->font().family(), QStringLiteral("DejaVu Serif"));
        QVERIFY(w.reportView()->font().italic());
        QCOMPARE(w.reportView()->palette().color(QPalette::Text), QColor(0, 0, 200));
        QVERIFY(!w.toolbarButton(6)->isChecked());
        c.dialogs->answerCancel();
        // A cancelled colour dialog keeps the white background.
        w.menuAction(QStringLiteral("mnucolor"))->trigger();
        QCOMPARE(w.reportView()->palette().color(QPalette::Base), QColor(Qt::white));
        c.dialogs->answerColour(QColor(1, 2, 3));
        QTest::mouseClick(w.toolbarButton(7), Qt::LeftButton);
        QCOMPARE(w.reportView()->palette().color(QPalette::Base), QColor(1, 2, 3));
        QVERIFY(!w.isBusy());
        QVERIFY(w.close());
        // Colours are stored with blue highest and red lowest: (1, 2, 3) gives 3*65536 + 2*256 + 1
        // = 197121.
        QCOMPARE(ausgabe(key::Hintergrund), QString::number(3 * 65536 + 2 * 256 + 1));
        QCOMPARE(ausgabe(key::FontKursiv), QStringLiteral("1"));
        QCOMPARE(ausgabe(key::FontSize), QStringLiteral("12"));
        // Text colour (0, 0, 200) is stored as 200*65536 = 13107200; italic as "1" and the size as
        // "12".
        QCOMPARE(ausgabe(key::FontFarbe), QString::number(200 * 65536));
    }

    // The font dialog offers a list family that is not installed as the family shown in its
    // place; OK without a change keeps the list's own family, stored as before.
    void fontUnchangedKeepsAMissingFamily()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        const QFont current = w.reportView()->font();
        QCOMPARE(current.family(), QStringLiteral("Courier New"));
        // QFontInfo reports the family actually used for the list's font. If it matches the
        // requested family, the case cannot occur here and the test skips.
        const QString shown = QFontInfo(current).family();
        if (shown == current.family())
            QSKIP("Courier New is installed here");
        QFont offered(shown);
        offered.setPointSizeF(current.pointSizeF());
        c.dialogs->answerFont(offered, QColor(0, 0, 200));
        w.menuAction(QStringLiteral("mnuFont"))->trigger();
        // The answer offers the substituted family at the same size. The list keeps "Courier New"
        // but takes the new colour.
        QCOMPARE(w.reportView()->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(w.reportView()->palette().color(QPalette::Text), QColor(0, 0, 200));
        QVERIFY(w.close());
        QCOMPARE(ausgabe(key::FontName), QStringLiteral("Courier New"));
        QCOMPARE(ausgabe(key::FontFarbe), QString::number(200 * 65536));
    }

    // Every start is logged in order, and waitForStarts(n) waits until n starts in total have been
    // logged.
    void companionsAreStarted()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        InstallDir install;
        install.addStandIn(Program::Centre);
        install.addStandIn(Program::Collector);
        w.setInstallFolder(install.path());

        // The centre starts from the menu with no arguments, in the install folder as working
        // directory.
        w.menuAction(QStringLiteral("mnuBrowser"))->trigger();
        QVERIFY(install.waitForStarts(1));
        c.dialogs->answer(MsgResult::Yes);
        // Button 16 asks first: Yes passes the collection's path, No passes nothing.
        QTest::mouseClick(w.toolbarButton(16), Qt::LeftButton);
        QVERIFY(install.waitForStarts(2));
        c.dialogs->answer(MsgResult::No);
        QTest::mouseClick(w.toolbarButton(16), Qt::LeftButton);
        // The collector menu item starts the collector without a question, so only two questions
        // are recorded for four starts.
        w.menuAction(QStringLiteral("mnuSammler"))->trigger();
        QVERIFY(install.waitForStarts(4));

        const QList<QJsonObject> starts = install.standInStarts();
        QCOMPARE(starts.at(0).value("program").toString(), programFileName(Program::Centre));
        QCOMPARE(starts.at(0).value("args").toArray().size(), 0);
        QCOMPARE(QDir(starts.at(0).value("cwd").toString()).canonicalPath(), QDir(install.path()).canonicalPath());
        // Yes: the collection in use as one whole argument.
        QCOMPARE(starts.at(1).value("program").toString(), programFileName(Program::Collector));
        QCOMPARE(starts.at(1).value("args").toArray(), QJsonArray{c.path()});
        QCOMPARE(starts.at(2).value("args").toArray().size(), 0);
        QCOMPARE(starts.at(3).value("args").toArray().size(), 0);
        const QList<DialogRecord> questions = c.dialogs->messages();
        QCOMPARE(questions.size(), 2);
        QCOMPARE(questions.at(0).title, QStringLiteral("QAV20-Ausgabe: Sammler aufrufen"));
        QCOMPARE(questions.at(0).text, QStringLiteral("Wollen Sie die hier aktive Sammlung im Sammler bearbeiten ?"));
        QCOMPARE(questions.at(0).icon, MsgIcon::Question);
        QCOMPARE(questions.at(0).buttons, MsgButtons::YesNo);
        QVERIFY(!w.isBusy());
        QVERIFY(!w.toolbarButton(16)->isChecked());
        QVERIFY(!w.toolbarButton(14)->isChecked());
        // The output's own folder stays where it was.
        QVERIFY(QDir::currentPath() != QDir(install.path()).canonicalPath());
    }

    void runningCompanionsAreActivated()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        InstallDir install;
        QProcess centre, collector;
        for (auto [process, program] : {std::pair{&centre, Program::Centre}, {&collector, Program::Collector}}) {
            const QString path = install.addStandIn(program);
            // Both programs are launched by the test beforehand and kept alive by this
            // environment, so the window finds them already running by their captions.
            process->setProcessEnvironment(
                environment({{QStringLiteral("QAV_STANDIN_SECONDS"), QStringLiteral("20")}}));
            process->start(path, {});
            QVERIFY(process->waitForStarted());
        }
        QVERIFY(install.waitForStarts(2));
        QTRY_VERIFY(isProgramRunning(programCaption(Program::Centre)));
        QTRY_VERIFY(isProgramRunning(programCaption(Program::Collector)));
        w.setInstallFolder(install.path());
        QTest::mouseClick(w.toolbarButton(14), Qt::LeftButton);
        QTest::mouseClick(w.toolbarButton(16), Qt::LeftButton);
        // Counts "activate" events that also restore the window; one is expected for each button.
        auto activations = [&] {
            int n = 0;
            for (const QJsonObject &e : install.standInEvents())
                n += e.value("event").toString() == QLatin1String("activate") && e.value("restore").toBool();
            return n;
        };
        QTRY_COMPARE(activations(), 2);
        // Brought to the front, not started: the buttons are up again.
        QVERIFY(!w.toolbarButton(14)->isChecked());
        QVERIFY(!w.toolbarButton(16)->isChecked());
        QCOMPARE(install.standInStarts().size(), 2); // nothing new started
        QCOMPARE(c.dialogs->messages().size(), 0);   // and no question
        QVERIFY(!w.isBusy());
        // Both processes are killed and waited for so they do not outlive the test.
        centre.kill();
        collector.kill();
        centre.waitForFinished();
        collector.waitForFinished();
    }

    void missingCompanions()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        // An empty temporary folder holds neither program, so both commands must end in a box.
        QTemporaryDir empty;
        w.setInstallFolder(empty.path());
        w.menuAction(QStringLiteral("mnuBrowser"))->trigger();
        QTest::mouseClick(w.toolbarButton(16), Qt::LeftButton);
        const QList<DialogRecord> boxes = c.dialogs->messages();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.at(0).title, QStringLiteral("QAV 2.0 - Programm nicht gefunden"));
        QVERIFY(boxes.at(0).text.startsWith(QStringLiteral("Die Zentrale wurde nicht gefunden.\n")));
        QVERIFY(
            boxes.at(1).text.startsWith(QStringLiteral("Der 'Sammler' ist weder aktiv, noch wurde er gefunden.\n")));
        QVERIFY(!w.toolbarButton(16)->isChecked());
        QVERIFY(!w.isBusy());
    }
};

QTEST_MAIN(OutputCommandsTest)
#include "test_outputcommands.moc"
