/*
 * Tests how the output window prints its list, using the pdftools helpers to read back the PDFs it
 * writes. Each test builds an OutputCase with base date 14.12.2026, a seven-day preview and the
 * dueSoon rows, then triggers a menu action. Any dialog that action opens is answered from what
 * was queued on c.dialogs beforehand, and c.dialogs records each dialog it answers, so the tests
 * check both the file on disk and that record. The tests cover the file menu and Ctrl+P, the PDF's
 * title, fonts, columns, row order and page breaks, write errors and overwrite confirmation, and
 * the print preview.
 */
#include "outputtesthelpers.h"
#include "pdftools.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QTreeView>

using namespace qav;
using namespace qav::test;

namespace {

// With base date 14.12.2026 and seven days, the window runs to 21.12. Anna (16.12), Bert (14.12)
// and Christa (20.12) fall in it and "Später Sepp" (02.02) does not, so the list has 3 + extra
// rows. Every extra guest is due on 18.12.
QList<QByteArray> dueSoon(int extra = 0)
{
    // Christa's name is "Christa " plus a 27-character part repeated 12 times, far too wide for
    // its column, so the PDF has to cut it with "…".
    QList<QByteArray> lines{
        line(QStringLiteral("Anna Beispiel"), QStringLiteral("16.12.1990"), QStringLiteral("Schütze"), 3,
             QStringLiteral("Schwester")),
        line(QStringLiteral("Bert Muster"), QStringLiteral("14.12.1970"), QStringLiteral("Schütze"), 1,
             QStringLiteral("Kollege")),
        line(QStringLiteral("Später Sepp"), QStringLiteral("02.02.1980"), QStringLiteral("Wassermann")),
        line(QStringLiteral("Christa ") + QStringLiteral("Allzulangername-Doppelname ").repeated(12),
             QStringLiteral("20.12.1960"), QStringLiteral("Schütze"), 5)};
    // Guest numbers are zero-padded to three digits ("Gast 007"), so each name is distinct and can
    // be searched for on its own.
    for (int i = 0; i < extra; ++i)
        lines.append(line(QStringLiteral("Gast %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("18.12.2000"),
                          QStringLiteral("Schütze"), 2));
    return lines;
}

// Finds the top-level menu by its exact caption, ampersand included; returns nullptr when no
// menu-bar action carries that text.
QMenu *fileMenu(OutputWindow &w)
{
    for (QAction *a : w.menuBar()->actions())
        if (a->text() == QStringLiteral("&Datei"))
            return a->menu();
    return nullptr;
}

} // namespace

class TestOutputPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuEntries()
    {
        OutputCase c(d("14.12.2026"), 7, dueSoon());
        OutputWindow &w = c.start();
        QMenu *file = fileMenu(w);
        QVERIFY(file);
        QStringList captions;
        QSet<QChar> letters;
        // Separators have no text and are skipped. Every other entry must have an ampersand, and
        // no two entries may share the lowercased letter after it.
        for (QAction *a : file->actions()) {
            if (a->isSeparator())
                continue;
            captions << a->text();
            const qsizetype amp = a->text().indexOf(QLatin1Char('&'));
            QVERIFY(amp >= 0);
            const QChar letter = a->text().at(amp + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(a->text()));
            letters.insert(letter);
        }
        QCOMPARE(captions, (QStringList{QStringLiteral("&Standardsammlung .."), QStringLiteral("&andere Sammlung.."),
                                        QStringLiteral("&Drucken…"), QStringLiteral("Druck&vorschau…"),
                                        QStringLiteral("Als &PDF speichern…"), QStringLiteral("&Beenden")}));
        QCOMPARE(w.menuAction(QStringLiteral("mnuDrucken"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));

        // Ctrl+P opens the print dialog; cancelled, nothing is printed.
        QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
        // No answer was queued, so the single recorded dialog is the print dialog with the answer
        // "cancel".
        QCOMPARE(c.dialogs->records().size(), 1);
        QCOMPARE(c.dialogs->records().first().kind, QStringLiteral("print"));
        QCOMPARE(c.dialogs->records().first().answer, QStringLiteral("cancel"));
    }

    void listAsPdf()
    {
        OutputCase c(d("14.12.2026"), 7, dueSoon());
        OutputWindow &w = c.start();
        QFont serif(QStringLiteral("DejaVu Serif"));
        serif.setPointSize(11);
        // The font is chosen through the font dialog before the export, so the PDF must carry that
        // font (checked below).
        c.dialogs->answerFont(serif, QColor(0, 0, 200));
        w.menuAction(QStringLiteral("mnuFont"))->trigger();
        const QString path = c.dir.filePath(QStringLiteral("Fällige.pdf"));
        c.dialogs->answerText(path);
        w.menuAction(QStringLiteral("mnuPdf"))->trigger();
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(c.dialogs->records().last().kind, QStringLiteral("save"));

        // The heading spans the base date to the base date plus the seven preview days.
        const QString heading = QStringLiteral("Jahrestage vom 14.12.2026 bis 21.12.2026");
        QCOMPARE(pdfInfo(path).value(QStringLiteral("Title")), heading);
        const QList<PdfFont> fonts = pdfFonts(path);
        QVERIFY(!fonts.isEmpty());
        for (const PdfFont &f : fonts)
            QVERIFY2(f.embedded, qPrintable(f.name));
        // Every font must be embedded, and at least one must be the chosen DejaVu Serif.
        QVERIFY(
            std::any_of(fonts.begin(), fonts.end(), [](const PdfFont &f) { return f.name.contains("DejaVuSerif"); }));

        const QString text = pdfText(path);
        QVERIFY2(text.contains(heading), qPrintable(text));
        if (qEnvironmentVariableIsSet("QAV_PRINT_KEEP"))
            QFile::copy(path, qEnvironmentVariable("QAV_PRINT_KEEP") + QStringLiteral("/output-list.pdf"));
        // The headings of the shown columns, in their order, on one line.
        const QString header = lineWith(text, c.model()->headerData(1, Qt::Horizontal).toString());
        qsizetype at = 0;
        for (int col = 0; col < c.model()->columnCount(); ++col) {
            const QString h = c.model()->headerData(col, Qt::Horizontal).toString();
            const qsizetype found = header.indexOf(h, at);
            QVERIFY2(found >= 0, qPrintable(h + QStringLiteral(" | ") + header));
            at = found + h.size();
        }
        // The rows in the list's order; the one not due is not there; the long name is cut.
        QVERIFY(!text.contains(QStringLiteral("Später Sepp")));
        QCOMPARE(c.rows(), 3);
        at = 0;
        // `at` moves to the start of each match, so every row must appear at or after the previous
        // one. Only the first 12 characters are searched because the long name is cut in the PDF.
        for (int r = 0; r < c.rows(); ++r) {
            const QString start = c.cell(r, 0).left(12);
            const qsizetype found = text.indexOf(start, at);
            QVERIFY2(found >= 0, qPrintable(start));
            at = found;
            // Column 1 of each row must appear on the same text line as its name.
            QVERIFY(lineWith(text, start).contains(c.cell(r, 1)));
        }
        QVERIFY(lineWith(text, QStringLiteral("Christa")).contains(QStringLiteral("…")));
        // 15 mm converted to points (15 / 25.4 * 72 ≈ 42.5) is passed to layoutProblem, which
        // returns an empty string when it finds nothing to report.
        const QString problem = layoutProblem(path, 15 / 25.4 * 72);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // After a sort by name (descending), the paper follows the list.
        w.reportView()->header()->sectionClicked(0);
        // Two emitted clicks on the name header; the first row's name is read only after both.
        w.reportView()->header()->sectionClicked(0);
        const QString first = c.cell(0, 0).left(12);
        c.dialogs->answerText(path);
        // The same path already holds the first PDF, so a Yes is queued for the replace question.
        c.dialogs->answer(MsgResult::Yes); // replace the file of before
        w.menuAction(QStringLiteral("mnuPdf"))->trigger();
        const QString again = pdfText(path);
        QVERIFY(again.indexOf(first) < again.indexOf(c.cell(1, 0).left(12)));
    }

    void manyRowsOnSeveralPages()
    {
        OutputCase c(d("14.12.2026"), 7, dueSoon(120));
        OutputWindow &w = c.start();
        // 3 due rows plus the 120 guests.
        QCOMPARE(c.rows(), 123);
        const QString path = c.dir.filePath(QStringLiteral("viele"));
        c.dialogs->answerText(path);
        w.menuAction(QStringLiteral("mnuPdf"))->trigger();
        // The chosen path has no extension, and the file is looked for with ".pdf" appended.
        const QString pdf = path + QStringLiteral(".pdf");
        QVERIFY(QFileInfo(pdf).isFile());
        const int pages = pdfInfo(pdf).value(QStringLiteral("Pages")).toInt();
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        // Every page repeats the heading and the column-caption line, and carries its own "Seite p
        // von n" counter.
        for (int p = 1; p <= pages; ++p) {
            const QString text = pdfText(pdf, p);
            QVERIFY(text.contains(QStringLiteral("Jahrestage vom 14.12.2026 bis 21.12.2026")));
            QVERIFY(!lineWith(text, c.model()->headerData(1, Qt::Horizontal).toString()).isEmpty());
            QVERIFY(text.contains(QStringLiteral("Seite %1 von %2").arg(p).arg(pages)));
        }
        const QString all = pdfText(pdf);
        for (int i = 0; i < 120; ++i)
            QVERIFY(all.contains(QStringLiteral("Gast %1").arg(i, 3, 10, QLatin1Char('0'))));
    }

    void failedWriteIsReported()
    {
        OutputCase c(d("14.12.2026"), 7, dueSoon());
        OutputWindow &w = c.start();
        // The folder "fehlt" is never created, so the write fails, and no file may be left behind.
        const QString missing = c.dir.filePath(QStringLiteral("fehlt/liste.pdf"));
        c.dialogs->answerText(missing);
        w.menuAction(QStringLiteral("mnuPdf"))->trigger();
        const QList<DialogRecord> boxes = c.dialogs->messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().title, QStringLiteral("QAV2.0-PDF: Fehler beim schreiben"));
        QVERIFY(boxes.first().text.contains(missing));
        QVERIFY(boxes.first().text.contains(QStringLiteral("76")));
        QVERIFY(!QFileInfo::exists(missing));

        // An existing file is replaced only when the user agrees.
        const QString kept = c.dir.filePath(QStringLiteral("alt.pdf"));
        QVERIFY(writeFile(kept, "alt"));
        c.dialogs->answerText(kept);
        // The target exists and No is queued for the replace question, so the old content must
        // stay untouched.
        c.dialogs->answer(MsgResult::No);
        w.menuAction(QStringLiteral("mnuPdf"))->trigger();
        QCOMPARE(readBytes(kept), QByteArray("alt"));
        QVERIFY(c.dialogs->messages().last().text.contains(QStringLiteral("existiert bereits")));
    }

    void previewShowsThePages()
    {
        OutputCase c(d("14.12.2026"), 7, dueSoon(120));
        OutputWindow &w = c.start();
        int pages = -1;
        QString title;
        QTimer poll;
        // Triggering the preview action opens a modal dialog and blocks in its event loop. This
        // timer runs inside that loop, waits until the preview has laid out its pages, records the
        // count and title, and rejects the dialog so trigger() returns.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            if (auto *widget = preview->findChild<QPrintPreviewWidget *>(); widget && widget->pageCount() > 0) {
                pages = widget->pageCount();
                title = preview->windowTitle();
                preview->reject();
            }
        });
        poll.start(50);
        // Fallback after 20 s, so the test cannot hang on the modal dialog. Its context is `poll`,
        // so the call is dropped once `poll` is destroyed at the end of the test.
        QTimer::singleShot(20000, &poll, [] {
            if (QWidget *m = QApplication::activeModalWidget())
                m->close();
        });
        w.menuAction(QStringLiteral("mnuDruckvorschau"))->trigger();
        poll.stop();
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        QCOMPARE(title, QStringLiteral("Druckvorschau"));
    }
};

QTEST_MAIN(TestOutputPrint)
#include "test_outputprint.moc"
