// The collection on paper: the print dialog's two forms, its preview and PDF files read back
// with poppler's tools, and how the window opens it.

#include "fixedclock.h"

#include "collectorwindow.h"
#include "pdftools.h"
#include "window/printdialog.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace qav;
using namespace qav::test;

namespace {

QList<CollectorRow> rows()
{
    return {
        {QStringLiteral("Anna Beispiel"), QStringLiteral("14.01.1990"), QStringLiteral("Steinbock"),
         QStringLiteral("Schwester"), 3, false},
        {QStringLiteral("Schaltjahr Sam"), QStringLiteral("29.02.1980"), QStringLiteral("Fische"), QString(), 1, false},
        {QStringLiteral("Grau Gerda"), QStringLiteral("10.10.----"), QStringLiteral("Waage"),
         QStringLiteral("abgeblendet"), 4, true}};
}

// Waits for the preview to have painted its pages; their number.
int previewPages(PrintDialog &dialog)
{
    int pages = 0;
    if (!QTest::qWaitFor([&] { return (pages = dialog.preview()->pageCount()) > 0; }, 5000))
        qWarning("the preview painted no pages");
    return pages;
}

} // namespace

class TestCollectorPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two birthdays land where the calendar expects: Sam's 29 February in the non-leap 2027 falls
    // on 1 March with age 47 (2027 − 1980), and in 2028 it stays on 29 February with age 48.
    // Gerda's date has no year, so she shows without an age and dimmed.
    void calendarDocument()
    {
        CollectionPrint job(QStringLiteral("/daheim/Familie.qav"), rows(), QFont());
        job.setChoice({PrintChoice::Form::Calendar, 2027});
        // The title joins the chosen year with the file name alone, without its folder.
        QCOMPARE(job.title(), QStringLiteral("Jahreskalender 2027 – Familie.qav"));
        const print::YearCalendar calendar(job.calendarDocument());
        QCOMPARE(calendar.itemsOn(3, 1).size(), 1);
        QCOMPARE(calendar.itemsOn(3, 1).first().text, QStringLiteral("Schaltjahr Sam (47)"));
        QCOMPARE(calendar.itemsOn(10, 10).first().text, QStringLiteral("Grau Gerda"));
        QVERIFY(calendar.itemsOn(10, 10).first().dimmed);
        job.setChoice({PrintChoice::Form::Calendar, 2028});
        QCOMPARE(print::YearCalendar(job.calendarDocument()).itemsOn(2, 29).first().text,
                 QStringLiteral("Schaltjahr Sam (48)"));
        // Switching to the list form turns the page to portrait; with dimmed rows left out, the
        // heading's second entry counts two entries while the document still holds three rows.
        job.setChoice({PrintChoice::Form::List, 2027, print::CalendarForm::YearPage, print::DimmedRows::LeftOut});
        QCOMPARE(job.orientation(), QPageLayout::Portrait);
        QCOMPARE(job.listDocument().rows.size(), 3);
        QCOMPARE(job.listDocument().heading.value(1), QStringLiteral("2 Einträge"));
    }

    // The dialog opens in the calendar form with month pages for the year passed in, so the
    // preview paints twelve portrait pages.
    void dialogFormsAndPdf()
    {
        ScopedDialogs dialogs;
        QTemporaryDir dir;
        PrintDialog dialog(QStringLiteral("Familie.qav"), rows(), QFont(QStringLiteral("DejaVu Sans"), 10), 2027);
        dialog.show();
        QVERIFY(dialog.calendarForm()->isChecked() && dialog.monthPages()->isChecked());
        QCOMPARE(dialog.yearBox()->value(), 2027);
        QCOMPARE(previewPages(dialog), 12);
        // Setting QAV_PRINT_KEEP to a folder saves a screenshot of the dialog there.
        if (qEnvironmentVariableIsSet("QAV_PRINT_KEEP"))
            dialog.grab().save(qEnvironmentVariable("QAV_PRINT_KEEP") + QStringLiteral("/printdialog.png"));
        QCOMPARE(dialog.printer().pageLayout().orientation(), QPageLayout::Portrait);

        // Every control named for a screen reader.
        for (QWidget *w : std::initializer_list<QWidget *>{dialog.calendarForm(), dialog.listForm(), dialog.yearBox(),
                                                           dialog.monthPages(), dialog.yearPage(), dialog.dimmedBox(),
                                                           dialog.printButton(), dialog.pdfButton()}) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            QVERIFY(a && !a->text(QAccessible::Name).isEmpty());
        }

        const QString months = dir.filePath(QStringLiteral("monate.pdf"));
        // The scripted dialogs answer with this path, so the PDF button writes to it without a
        // real file dialog; the checks below then read that file.
        dialogs->answerText(months);
        dialog.pdfButton()->click();
        QCOMPARE(pdfInfo(months).value(QStringLiteral("Pages")), QStringLiteral("12"));
        QCOMPARE(pdfInfo(months).value(QStringLiteral("Title")), QStringLiteral("Jahreskalender 2027 – Familie.qav"));
        // Page three holds March. In 2027, 1 February and 1 March are both Mondays (28 days
        // apart), so Sam's line starts with "1 Mo".
        QVERIFY(lineWith(pdfText(months, 3), QStringLiteral("Schaltjahr Sam (47)")).trimmed().startsWith("1 Mo"));

        // The whole year on one landscape page, in a leap year, without the dimmed entry.
        dialog.yearPage()->setChecked(true);
        dialog.yearBox()->setValue(2028);
        dialog.dimmedBox()->setChecked(false);
        // QTRY_COMPARE is needed because the preview repaints after the controls change, not at
        // once.
        QTRY_COMPARE(dialog.preview()->pageCount(), 1);
        QCOMPARE(dialog.printer().pageLayout().orientation(), QPageLayout::Landscape);
        const QString year = dir.filePath(QStringLiteral("jahr.pdf"));
        dialogs->answerText(year);
        dialog.pdfButton()->click();
        QCOMPARE(pdfInfo(year).value(QStringLiteral("Pages")), QStringLiteral("1"));
        const QString text = pdfText(year);
        QVERIFY(text.contains(QStringLiteral("Schaltjahr Sam (48)")));
        QVERIFY(!text.contains(QStringLiteral("Grau Gerda")));
        // The page size reads like "842 x 595 pts", so item 0 is the width and item 2 the height;
        // a larger width means landscape.
        const QStringList size = pdfInfo(year).value(QStringLiteral("Page size")).split(QLatin1Char(' '));
        QVERIFY(size.value(0).toDouble() > size.value(2).toDouble());

        // The list: its year controls are off; the rows in the collection's order.
        dialog.listForm()->setChecked(true);
        // The list has no year, so the year box and the year-page choice are disabled.
        QVERIFY(!dialog.yearBox()->isEnabled() && !dialog.yearPage()->isEnabled());
        dialog.dimmedBox()->setChecked(true);
        QTRY_COMPARE(dialog.preview()->pageCount(), 1);
        const QString list = dir.filePath(QStringLiteral("liste.pdf"));
        dialogs->answerText(list);
        dialog.pdfButton()->click();
        const QString listText = pdfText(list);
        // These two index checks pin the rows to the collection's order: Anna, then Sam, then
        // Gerda.
        QVERIFY(listText.indexOf(QStringLiteral("Anna Beispiel")) < listText.indexOf(QStringLiteral("Schaltjahr Sam")));
        QVERIFY(listText.indexOf(QStringLiteral("Schaltjahr Sam")) < listText.indexOf(QStringLiteral("Grau Gerda")));
        QVERIFY(lineWith(listText, QStringLiteral("Anna Beispiel")).contains(QStringLiteral("Steinbock")));

        // The print dialog cancelled: the dialog stays.
        dialog.printButton()->click();
        // The last recorded scripted dialog must be the print dialog; since it was cancelled, the
        // PrintDialog itself must still be showing.
        QCOMPARE(dialogs->records().last().kind, QStringLiteral("print"));
        QVERIFY(dialog.isVisible());
    }

    // Both the Ctrl+P shortcut and the "Drucken" menu item must open a PrintDialog for the open
    // collection, with twelve month pages and the rows in order.
    void windowHooks()
    {
        CollectorWindow c;
        c.open({line(QStringLiteral("Anna"), QStringLiteral("14.01.1990"), QStringLiteral("Steinbock"), 3),
                line(QStringLiteral("Bert"), QStringLiteral("29.02.1980"), QStringLiteral("Fische"), 1)});
        QAction *item = c->menuAction(QStringLiteral("puDrucken"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("&Drucken…"));
        QAction *key = c->findChild<QAction *>(QStringLiteral("keyPrint"));
        QVERIFY(key && key->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_P)));

        // The first pass uses the key shortcut and the second triggers the menu action.
        for (int way = 0; way < 2; ++way) {
            QStringList seen;
            int pages = 0;
            QTimer poll;
            // The dialog runs modally, so the key click or trigger below does not return until the
            // dialog closes. This timer fires inside that modal loop: once the preview has pages,
            // it records the page count and the first cell of each list row, then rejects the
            // dialog so the call returns.
            connect(&poll, &QTimer::timeout, this, [&] {
                auto *dialog = qobject_cast<PrintDialog *>(QApplication::activeModalWidget());
                if (!dialog || dialog->preview()->pageCount() == 0)
                    return;
                pages = dialog->preview()->pageCount();
                for (const print::TableRow &r : dialog->job().listDocument().rows)
                    seen << r.cells.first();
                dialog->reject();
            });
            poll.start(50);
            // A fallback so a missing or stuck dialog cannot hang the test. It closes any modal
            // widget after 20 s, and with &poll as its context it is dropped once poll is gone.
            QTimer::singleShot(20000, &poll, [] {
                if (QWidget *m = QApplication::activeModalWidget())
                    m->close();
            });
            if (way == 0)
                QTest::keyClick(c.w.get(), Qt::Key_P, Qt::ControlModifier);
            else
                item->trigger();
            // By this point the modal dialog has closed, so the results gathered by the timer are
            // final.
            poll.stop();
            QCOMPARE(pages, 12);
            QCOMPARE(seen, (QStringList{QStringLiteral("Anna"), QStringLiteral("Bert")}));
        }
    }
};

// QTEST_MAIN creates the QApplication the widgets, the modal dialog and the timers need.
QTEST_MAIN(TestCollectorPrint)
#include "test_collectorprint.moc"
