// The collector's collection model and file commands, driven without a window: a recording
// display, scripted dialogs, a fixed clock and collections in a temporary folder.

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "core/collectionfile.h"
#include "core/settings.h"
#include "filescase.h"
#include "modelnotices.h"
#include "recordingdisplay.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qav;
using namespace qav::test;
using Button = CollectorDisplay::Button;
using Outcome = CollectionFiles::Outcome;

namespace {

// The titles are compared with QCOMPARE, so they are kept exactly as the boxes show them, with
// their uneven spaces, dashes and trailing blanks; one space more or less fails the test.
const QString kDataLossTitle = QStringLiteral("QAV 2.0:   Gefahr von Datenverlust !");
const QString kWriteErrorTitle = QStringLiteral("QAV 2.0 - Fehler beim schreiben");
const QString kReadErrorTitle = QStringLiteral("QAV 2.0-Sammler: Fehler ");
const QString kBadDateTitle = QStringLiteral("QAV20-Sammler: Fehler in Ihrer Sammlung !");
const QString kTemplateTitle = QStringLiteral("Qavimor: Fehlerhafte Vorlage ");
const QString kMissingStandardTitle = QStringLiteral("QAV 2.0 - Zugriff auf Sammlung nicht möglich");

// Ends each record with CR LF, the last one too, so the result matches a whole saved file byte for
// byte; {"a","b"} gives "a\r\nb\r\n", and an empty list gives an empty array.
QByteArray crlf(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out;
}

// Collects the name of each row in row order, so a test can compare what the list holds without
// comparing dates, signs, symbols and remarks as well.
QStringList names(const CollectionModel &model)
{
    QStringList out;
    for (const CollectorRow &r : model.rows())
        out << r.name;
    return out;
}

// Three records used by many tests: Bernd's year 3333 is the stored form of an unknown year (see
// openYearRoundTrip), and Carla's remark holds a comma and an umlaut, which openShowsTheCollection
// reads back whole.
QList<QByteArray> three()
{
    return {line("Anna", "01.02.1960", "Wassermann", 3, "Tante"), line("Bernd", "24.12.3333", "Steinbock", 12),
            line("Carla", "05.03.1980", "Fische", 56, "Kollegin, Büro")};
}

} // namespace

class CollectionFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before every test function, so a Standardsammlung written by one test
    // never reaches the next; everything else each test needs comes from its own Case.
    void init() { clearSettings(); }

    // ---- The model -------------------------------------------------------------------

    void modelColumnsAndRoles()
    {
        // The model is used on its own here, with no files, dialogs or display.
        CollectionModel m;
        // Counts modifiedChanged. The two setModified(true) calls below must give one signal, so
        // the signal comes only when the flag really changes.
        QSignalSpy modified(&m, &CollectionModel::modifiedChanged);
        m.appendRows({{"Anna", "01.02.1960", "Wassermann", "Tante", 3, false}});
        QCOMPARE(m.rowCount(), 1);
        // Four columns; the name of column 1 is checked as one sample of the header texts.
        QCOMPARE(m.columnCount(), 4);
        QCOMPARE(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Jahrestag"));
        QCOMPARE(m.data(m.index(0, 2)).toString(), QStringLiteral("Wassermann"));
        // The symbol is not a column of its own; views read it from column 0 through SymbolRole.
        QCOMPARE(m.data(m.index(0, 0), CollectionModel::SymbolRole).toInt(), 3);
        m.setDimmed(0, true);
        // setDimmed takes a row and is asked back at column 3, so dimming covers columns other
        // than 0 too.
        QCOMPARE(m.data(m.index(0, 3), CollectionModel::DimmedRole).toBool(), true);
        m.setModified(true);
        m.setModified(true);
        QCOMPARE(modified.size(), 1);
        // reset gives an empty, unmodified, unnamed collection; "unbenannt.QAV" is also the name
        // New shows in dataLossQuestion.
        m.reset();
        QCOMPARE(m.rowCount(), 0);
        QVERIFY(!m.isModified());
        QVERIFY(m.isUnnamed());
        QCOMPARE(m.currentPath(), QStringLiteral("unbenannt.QAV"));
    }

    // ---- Reading ---------------------------------------------------------------------

    // The list shows "----" for an unknown year; the file holds 3333; saving changes the
    // file only, never the list.
    void openYearRoundTrip_data()
    {
        // The two stored forms of an unknown year; both rows must end in the same list and the
        // same saved file.
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("3333") << QByteArray("24.12.3333");
        QTest::newRow("---- by hand") << QByteArray("24.12.----");
    }
    void openYearRoundTrip()
    {
        // Trace for "---- by hand": reading shows "24.12.----", saving writes "24.12.3333", and
        // reading that again shows "24.12.----", so "----" never reaches the file.
        QFETCH(QByteArray, stored);
        Case c;
        // writeRaw stores the bytes as given: one record ending in CR LF, with an empty remark.
        const QString p = c.writeRaw("Jahr.qav", "\"Heiligabend\",\"" + stored + "\",\"Steinbock\",5,\"\"\r\n");
        QCOMPARE(c.open(p), Outcome::Done);
        QCOMPARE(c.model.rowCount(), 1);
        QCOMPARE(c.model.row(0).date, QStringLiteral("24.12.----"));
        // A copy of the rows taken before the save, so the test can show the save changed the file
        // and left the list alone.
        const QList<CollectorRow> before = c.model.rows();
        // Marked as changed by hand, as an edit would, before the save is started.
        c.model.setModified(true);
        QCOMPARE(c.files.Save(), Outcome::Done);
        // Both table rows expect 3333 here, so a "----" typed into the file is also written back
        // as 3333.
        QCOMPARE(readBytes(p), QByteArray("\"Heiligabend\",\"24.12.3333\",\"Steinbock\",5,\"\"\r\n"));
        QCOMPARE(c.model.rows(), before); // the list still shows "----"
        QVERIFY(!c.model.isModified());
        // Opening the saved file again closes the round trip: the list shows "----" once more.
        QCOMPARE(c.open(p), Outcome::Done);
        QCOMPARE(c.model.row(0).date, QStringLiteral("24.12.----"));
    }

    void openShowsTheCollection()
    {
        Case c;
        const QString p = c.write("Familie.qav", three());
        // Unmodified, so no question about losing changes comes first and the first dialog record
        // is the open dialog itself.
        c.model.setModified(false);
        // c.open goes through the open dialog, as the first dialog record below shows.
        QCOMPARE(c.open(p), Outcome::Done);
        QCOMPARE(names(c.model), (QStringList{"Anna", "Bernd", "Carla"}));
        QCOMPARE(c.model.row(2).remark, QStringLiteral("Kollegin, Büro"));
        QCOMPARE(c.model.entryCount(), qint64(3));
        // After a plain open the shown name is the full path; after OpenStandard or a save under a
        // new name it is only the file name (see openStandard).
        QCOMPARE(c.model.shownName(), p);
        QCOMPARE(c.model.currentPath(), p);
        QVERIFY(!c.model.isModified());
        // A complete read leaves the flag clear, so a later save may overwrite this file (compare
        // stoppedEarlyThenSave).
        QVERIFY(!c.model.readStoppedEarly());
        // The dialog and the steps around it.
        const DialogRecord open = c.dialogs->records().at(0);
        QCOMPARE(open.kind, QStringLiteral("open"));
        QCOMPARE(open.title, QStringLiteral("Sammlung öffnen.."));
        // statusTexts keeps every text the display was given, so the passing steps can be checked
        // after the final "Bereit.".
        QVERIFY(c.display.statusTexts.contains(QStringLiteral(" öffnen einer Sammlung")));
        QVERIFY(c.display.statusTexts.contains(QStringLiteral(" Einträge werden eingefügt..")));
        QCOMPARE(c.display.status(), QStringLiteral("Bereit."));
        QVERIFY(!c.display.busy);
        QVERIFY(!c.display.filling);
        // The display was filled once for the whole collection, not once per entry.
        QCOMPARE(c.display.fillCount, 1);
        // enabled and down return 1 and 0 here; after the open all five buttons are enabled again
        // and Open is no longer shown pressed.
        for (Button b : {Button::Export, Button::Search, Button::Add, Button::SaveAs, Button::Open})
            QCOMPARE(c.display.enabled(b), 1);
        QCOMPARE(c.display.down(Button::Open), 0);
        QVERIFY(c.display.sortBar);
        QVERIFY(c.display.contextMenu);
        QVERIFY(c.display.entryItems);
    }

    // The stored sign is replaced only when it is empty or "[Funktion fehlt]"; then it is worked
    // out from day and month.
    void zodiacFillIn_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("shown");
        // The sign is taken from the date, 05.03, which gives Fische.
        QTest::newRow("empty") << ""
                               << "05.03.1980"
                               << "Fische";
        QTest::newRow("missing function") << "[Funktion fehlt]"
                                          << "24.12.3333"
                                          << "Steinbock";
        // A year of "----" does not stop the sign: 15.06 alone gives Zwillinge.
        QTest::newRow("open year by hand") << ""
                                           << "15.06.----"
                                           << "Zwillinge";
        // A stored sign stays even when it does not fit the date: 05.03 would give Fische, as the
        // "empty" row shows, yet Löwe is kept.
        QTest::newRow("a sign stays") << "Löwe"
                                      << "05.03.1980"
                                      << "Löwe";
    }
    void zodiacFillIn()
    {
        QFETCH(QString, stored);
        QFETCH(QString, date);
        QFETCH(QString, shown);
        Case c;
        const QString p = c.write("Z.qav", {line("X", date, stored, 1)});
        QCOMPARE(c.open(p), Outcome::Done);
        QCOMPARE(c.model.row(0).zodiac, shown);
    }

    // Values outside 1 to 56 are shown and saved as 56: 0, 57 and -7 all become 56, while the
    // edges 1 and 56 stay as they are.
    void symbolClamp_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("0") << 0 << 56;
        QTest::newRow("57") << 57 << 56;
        QTest::newRow("negative") << -7 << 56;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("56") << 56 << 56;
    }
    void symbolClamp()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        Case c;
        const QString p = c.write("S.qav", {line("X", "01.01.2000", "Steinbock", stored)});
        QCOMPARE(c.open(p), Outcome::Done);
        QCOMPARE(c.model.row(0).symbol, shown);
        // The row field and the role are both checked, because views read the symbol through the
        // role and not from the row.
        QCOMPARE(c.model.data(c.model.index(0, 0), CollectionModel::SymbolRole).toInt(), shown);
        c.model.setModified(true);
        // Marking the model as changed lets the save write, so the clamped value can be seen in
        // the file as well.
        QCOMPARE(c.files.Save(), Outcome::Done);
        // The file now holds 56 where it held 0, 57 or -7 before.
        QCOMPARE(readBytes(p), crlf({line("X", "01.01.2000", "Steinbock", shown)}));
    }

    // OK in the bad-date box: the entry is kept, marked in its name, with today's date.
    void badDateOk()
    {
        // 31.02.1970 is not a date; the records before and after it are fine.
        Case c;
        const QString p = c.write("B.qav", {line("Anna", "01.02.1960"), line("Bernd", "31.02.1970", "", 4, "r"),
                                            line("Carla", "05.03.1980")});
        // The scripted dialogs give the file name to the open dialog and OK to the bad-date box.
        c.dialogs->answerText(p);
        c.dialogs->answer(MsgResult::Ok);
        QCOMPARE(c.files.Open(), Outcome::Done);
        QCOMPARE(c.model.rowCount(), 3);
        // The name gets "!Fehler:" and the bad date in front, so the entry can be found and
        // corrected after the open.
        QCOMPARE(c.model.row(1).name, QStringLiteral("!Fehler:31.02.1970!Bernd"));
        // Today's date from the test's fixed clock replaces the bad one.
        QCOMPARE(c.model.row(1).date, QStringLiteral("17.05.2024"));
        // The sign is worked out from the new date, since the stored one was empty.
        QCOMPARE(c.model.row(1).zodiac, QStringLiteral("Stier")); // of today's date
        // The remark survives the repair unchanged.
        QCOMPARE(c.model.row(1).remark, QStringLiteral("r"));
        QVERIFY(!c.model.readStoppedEarly());
        // boxes() holds the message boxes only; records() also holds the file and input dialogs
        // (see oldFormat, where the input box is the second record and the trim question the first
        // box).
        const DialogRecord box = c.boxes().at(0);
        QCOMPARE(box.title, kBadDateTitle);
        QCOMPARE(box.icon, MsgIcon::Exclamation);
        QCOMPARE(box.buttons, MsgButtons::OkCancel);
        QCOMPARE(box.text, QStringLiteral("Jahrestag: Bernd\n     Datum: 31.02.1970\n\n"
                                          "Das Datum für diesen Jahrestag ist kein Datum !\n\n"
                                          "Wenn Sie den Fehler erkennen, merken Sie sich das Datum\n"
                                          "und korregieren Sie den Eintrag sofort nach der Öffnung.\n\n"
                                          "Wählen Sie 'OK' wird das Datum auf 'heute' gesetzt!\n"
                                          "Der Jahrestag beginnt zusätzlich mit:  !Fehler:31.02.1970!\n\n"
                                          "Wählen Sie 'Abbrechen' wird das Öffnen hier abgebrochen. \n"
                                          "Achtung ! Wenn Sie abbrechen, müssen Sie einen neuen\n"
                                          "Dateinamen wählen um sich vor Datenverlust zu schützen!"));
    }

    // A reading that stopped early never saves over its file: the next save asks for a new
    // name, so the unread rest of the file survives.
    void stoppedEarlyThenSave_data()
    {
        // Two ways the read stops at the second record: Cancel in the bad-date box, or a record
        // with only two fields, which ends in a read error box. Either way there is one box.
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<int>("boxes");
        QTest::newRow("cancel in the bad-date box") << line("Bernd", "31.02.1970") << 1;
        QTest::newRow("read error") << QByteArray("\"Bernd\",\"01.01.1970\"") << 1;
    }
    void stoppedEarlyThenSave()
    {
        // In the read-error row Cancel is queued too, but the only box there is the read error
        // box.
        QFETCH(QByteArray, second);
        QFETCH(int, boxes);
        Case c;
        const QString p = c.write("Halb.qav", {line("Anna", "01.02.1960"), second, line("Carla", "05.03.1980")});
        const QByteArray original = readBytes(p);
        c.dialogs->answerText(p);
        c.dialogs->answer(MsgResult::Cancel);
        // Only Anna, read before the stop, is listed; the collection counts as unchanged but as
        // read only in part.
        QCOMPARE(c.files.Open(), Outcome::Failed);
        QCOMPARE(c.boxes().size(), boxes);
        QCOMPARE(names(c.model), QStringList{"Anna"});
        QVERIFY(c.model.readStoppedEarly());
        QVERIFY(!c.model.isModified());
        // Clearing the records lets the save dialog below be found at index 0.
        c.dialogs->clear();

        // An edit, then "Sammlung speichern": the save dialog comes, the file stays.
        c.model.setModified(true);
        // Cancel in the save dialog: nothing is written and the collection stays changed.
        c.dialogs->answerCancel();
        QCOMPARE(c.files.Save(), Outcome::Cancelled);
        // With a read that stopped early, Save asks for a name like SaveAs instead of writing to
        // the open file.
        QCOMPARE(c.dialogs->records().at(0).kind, QStringLiteral("save"));
        QCOMPARE(c.dialogs->records().at(0).title, QStringLiteral("Sammlung speichern unter.."));
        // The file still holds all three records, including those never read.
        QCOMPARE(readBytes(p), original);
        QVERIFY(c.model.isModified());
        QCOMPARE(c.display.enabled(Button::SaveAs), 1);
        // Cancelling restores the SaveAs button: enabled and no longer pressed.
        QCOMPARE(c.display.down(Button::SaveAs), 0);

        // Saved under a new name, the new file holds only what was read, and the half-read file
        // keeps its bytes.
        const QString other = c.path("Neu.qav");
        c.dialogs->answerText(other);
        QCOMPARE(c.files.Save(), Outcome::Done);
        QCOMPARE(readBytes(p), original);
        // Only Anna is written, with the sign Wassermann and symbol 1 in the record.
        QCOMPARE(readBytes(other), crlf({line("Anna", "01.02.1960", "Wassermann", 1)}));
        QCOMPARE(c.model.currentPath(), other);
        // The shown name is now the bare file name, and the stopped-early flag is cleared together
        // with the switch to the new file.
        QCOMPARE(c.model.shownName(), QStringLiteral("Neu.qav"));
        QVERIFY(!c.model.readStoppedEarly());
        // Saved under its new name, the next save goes there without a dialog.
        c.dialogs->clear();
        c.model.setModified(true);
        QCOMPARE(c.files.Save(), Outcome::Done);
        // No dialog record: the save went straight to the new file.
        QVERIFY(c.dialogs->records().isEmpty());
    }

    // The missing file, a folder and a FIFO all give two boxes: a not-found box, then the general
    // error box repeating its text. A bad record gives only the error box, naming the record's
    // number and text.
    void readErrors_data()
    {
        QTest::addColumn<QString>("kind"); // how the file is made
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("rows");
        const QStringList notFound{" QAV 2.0-Sammler: Datei nicht vorhanden!", "QAV 2.0-Sammler: Fehler "};
        // "not found" stands for a text that holds the path, which is known only once Case has
        // made its folder; it is replaced in readErrors.
        QTest::newRow("missing") << "missing" << notFound << "not found" << 0;
        QTest::newRow("folder") << "folder" << notFound << "not found" << 0;
        QTest::newRow("fifo") << "fifo" << notFound << "not found" << 0;
        // A bad record's box names its line (test_collectionsaving has the cases of that line).
        QTest::newRow("short record") << "short" << QStringList{"QAV 2.0-Sammler: Fehler "}
                                      << " 62  -  Einlesen hinter Dateiende\nZeile 2: \"Bernd\",\"01.01.1970\"" << 1;
        QTest::newRow("symbol no number")
            << "symbol" << QStringList{"QAV 2.0-Sammler: Fehler "}
            << " 13  -  Typen unverträglich\nZeile 2: \"Bernd\",\"01.01.1970\",\"\",x,\"\"" << 1;
    }
    void readErrors()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, titles);
        QFETCH(QString, detail);
        QFETCH(int, rows);
        Case c;
        const QString p = c.path("Fehler.qav");
        // Each kind puts something different at the same path; for "missing" nothing is made at
        // all.
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(p));
        // Under POSIX, opening a FIFO for reading waits until a writer opens it, so this row
        // finishing with a not-found box shows the command does not try to read it.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
        if (kind == QLatin1String("short"))
            c.write("Fehler.qav",
                    {line("Anna", "01.02.1960"), "\"Bernd\",\"01.01.1970\"", line("Carla", "05.03.1980")});
        if (kind == QLatin1String("symbol"))
            c.write("Fehler.qav", {line("Anna", "01.02.1960"), "\"Bernd\",\"01.01.1970\",\"\",x,\"\""});
        // The path is known only here, so the not-found text is built at run time.
        if (detail == QLatin1String("not found"))
            detail =
                "Die Datei ist nicht im Ordner vorhanden.\n" + p + "\nüberprüfen Sie das Verzeichnis und den Namen.";
        QCOMPARE(c.open(p), Outcome::Failed);
        QCOMPARE(c.titles(), titles);
        // With two boxes the first carries the detail alone; the last, checked below, adds the
        // closing advice.
        if (titles.size() == 2)
            QCOMPARE(c.boxes().at(0).text, detail);
        // The last box, in either case, is the critical error box ending with that advice.
        const DialogRecord box = c.boxes().constLast();
        QCOMPARE(box.icon, MsgIcon::Critical);
        QCOMPARE(box.text, detail + "\n\nBeheben Sie den Fehler und starten Sie das Programm erneut ! \n"
                                    "Wenn Sie den Fehler nicht beheben können, wenden Sie sich an den Autor !");
        QCOMPARE(c.model.rowCount(), rows);
        // Even a file that was never found sets the flag, so the next save asks for a name.
        QVERIFY(c.model.readStoppedEarly());
        // The fill of the display is ended even when the read fails.
        QVERIFY(!c.display.filling);
        QCOMPARE(c.display.status(), QStringLiteral("Bereit."));
    }

    // ---- Old format and backups ------------------------------------------------------

    void oldFormat_data()
    {
        // Old files hold lines of a name and a date. Columns: the trim answer, the common remark
        // or "cancel", the expected names, the changed flag, and whether the box about a faulty
        // template comes.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<QString>("remark"); // "cancel": the input box is cancelled
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("template_"); // the "Fehlerhafte Vorlage" box
        // Two entries are too few: the template box comes, Open fails, the two rows stay listed
        // and nothing counts as changed.
        QTest::newRow("two lines") << QByteArray("Anna 01.02.1960\r\nBernd 24.12.----\r\n") << true << "x"
                                   << QStringList{"Anna", "Bernd"} << false << true;
        // The blank line is skipped and the double space before Carla's date is trimmed away,
        // leaving three entries.
        QTest::newRow("three lines and a blank one")
            << QByteArray("Anna 01.02.1960\r\n\r\nBernd 24.12.----\r\nCarla  05.03.1980\r\n") << true << "x"
            << QStringList{"Anna", "Bernd", "Carla"} << true << false;
        // LF ends, a line of one space, CR CR and no final ending are all taken as line breaks or
        // blank lines; with trim No each name keeps the space before its date.
        QTest::newRow("blank lines of every kind, LF ends")
            << QByteArray("Anna 01.02.1960\n \n\nBernd 24.12.----\r\rCarla 05.03.1980") << false << "x"
            << QStringList{"Anna ", "Bernd ", "Carla "} << true << false;
        QTest::newRow("remark cancelled") << QByteArray("A 01.02.1960\r\nB 01.02.1961\r\nC 01.02.1962\r\n") << true
                                          << "cancel" << QStringList{"A", "B", "C"} << true << false;
        // Reading ends at B's date 31.02; A and B are listed, two entries, so the template box
        // comes and Open fails.
        QTest::newRow("bad date stops") << QByteArray(
                                               "A 01.02.1960\r\nB 31.02.1961\r\nC 01.02.1962\r\nD 01.02.1963\r\n")
                                        << true << "x" << QStringList{"A", "B"} << false << true;
    }
    void oldFormat()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, trim);
        QFETCH(QString, remark);
        QFETCH(QStringList, rows);
        QFETCH(bool, modified);
        QFETCH(bool, template_);
        Case c;
        const QString p = c.writeRaw("alt.dat", bytes);
        // Queued in order: the file name for the open dialog, the remark for the input box, then
        // Yes or No for the trim question.
        c.dialogs->answerText(p);
        if (remark == QLatin1String("cancel"))
            c.dialogs->answerCancel();
        else
            c.dialogs->answerText(remark);
        c.dialogs->answer(trim ? MsgResult::Yes : MsgResult::No);
        QCOMPARE(c.files.Open(), template_ ? Outcome::Failed : Outcome::Done);
        QCOMPARE(names(c.model), rows);
        QCOMPARE(c.model.entryCount(), qint64(rows.size()));
        QCOMPARE(c.model.isModified(), modified);
        // The import takes the name from savedNameFor, so a later save goes to alt.QAV and never
        // to alt.dat.
        QCOMPARE(c.model.shownName(), c.path("alt.QAV"));
        QCOMPARE(c.model.currentPath(), c.path("alt.QAV"));

        // Record 0 is the open dialog; the remark input comes second.
        const DialogRecord input = c.dialogs->records().at(1);
        QCOMPARE(input.kind, QStringLiteral("input"));
        QCOMPARE(input.title, QStringLiteral("QAV 2.0 - Import einer alten Sammlung"));
        QCOMPARE(input.text, QStringLiteral("Sie können nun für alle Jahrestage eine einheitliche Bemerkung eingeben.\n"
                                            "Wählen Sie \"Abbrechen\" um diese Felder leer zu lassen."));
        const DialogRecord question = c.boxes().at(0);
        QCOMPARE(question.text, QStringLiteral("Sollen die überflüssigen Leerzeichen entfernt werden ?"));
        QCOMPARE(question.icon, MsgIcon::Question);
        QCOMPARE(question.buttons, MsgButtons::YesNo);
        // The trim question comes first; the template box, when it comes, is the second box.
        QCOMPARE(c.boxes().size(), template_ ? 2 : 1);
        if (template_) {
            QCOMPARE(c.boxes().at(1).title, kTemplateTitle);
            QCOMPARE(c.boxes().at(1).icon, MsgIcon::Critical);
            QCOMPARE(c.boxes().at(1).text,
                     QStringLiteral("Überprüfen Sie die Vorlage.\n"
                                    "Zuwenig (mind. 3) oder Fehler in Daten vermutet.\n\n"
                                    "Beheben Sie den Fehler und starten Sie den Qavimor erneut !"));
        } else {
            // Cancel leaves every remark empty, and every imported entry gets symbol 56.
            const QString expected = remark == QLatin1String("cancel") ? QString() : remark;
            for (const CollectorRow &r : c.model.rows()) {
                QCOMPARE(r.remark, expected);
                QCOMPARE(r.symbol, 56);
            }
        }
        // Anna's 01.02 gives Wassermann, since old lines hold no sign.
        QCOMPARE(c.model.row(0).zodiac, QStringLiteral("Wassermann"));
        // Bernd's unknown year stays "----" in the list.
        if (rows.size() > 1 && rows.at(1).startsWith(QLatin1String("Bernd")))
            QCOMPARE(c.model.row(1).date, QStringLiteral("24.12.----"));
        // The old file is never the target of a save.
        if (modified) {
            QCOMPARE(c.files.Save(), Outcome::Done);
            QCOMPARE(readBytes(p), bytes);
            QCOMPARE(int(readCollection(c.path("alt.QAV")).entries.size()), int(rows.size()));
        }
    }

    // A backup opened directly is saved under a new name next to it, so the backup itself
    // survives.
    void backupOpenedAndSavedUnderItsOwnName()
    {
        Case c;
        const QString p = c.write("Jahrestage.qvb", three());
        const QByteArray original = readBytes(p);
        QCOMPARE(c.open(p), Outcome::Done);
        QCOMPARE(c.model.shownName(), c.path("Jahrestage-(QVB).QAV"));
        QCOMPARE(c.model.currentPath(), c.path("Jahrestage-(QVB).QAV"));
        c.model.setModified(true);
        QCOMPARE(c.files.Save(), Outcome::Done);
        QCOMPARE(readBytes(p), original);
        QCOMPARE(int(readCollection(c.path("Jahrestage-(QVB).QAV")).entries.size()), int(3));
    }

    // savedNameFor: ".dat" in any case becomes ".QAV", ".qvb" becomes "-(QVB).QAV" added to the
    // stem, and other endings, ".txt" too, stay as they are.
    void savedNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("saved");
        QTest::newRow("dat") << "/h/alt.dat"
                             << "/h/alt.QAV";
        QTest::newRow("DAT") << "/h/alt.DAT"
                             << "/h/alt.QAV";
        QTest::newRow("qvb") << "/h/J.qvb"
                             << "/h/J-(QVB).QAV";
        QTest::newRow("qav") << "/h/J.qav"
                             << "/h/J.qav";
        QTest::newRow("txt") << "/h/J.txt"
                             << "/h/J.txt";
    }
    void savedNames()
    {
        QFETCH(QString, path);
        QTEST(CollectionFiles::savedNameFor(path), "saved");
    }

    // backupName replaces what follows the last dot of the file name with ".qvb", or adds ".qvb"
    // when the file name has no dot. Example: "/h/my.dir/Fam.2024.qav" gives "Fam.2024.qvb", and
    // "my.dir" is left alone.
    void backupNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("backup");
        QTest::newRow("with a dot") << "/home/a/Familie.qav"
                                    << "/home/a/Familie.qvb";
        QTest::newRow("without a dot") << "/home/a/Sammlung"
                                       << "/home/a/Sammlung.qvb";
        QTest::newRow("dot in a folder") << "/home/a/my.dir/Sammlung"
                                         << "/home/a/my.dir/Sammlung.qvb";
        QTest::newRow("dots in folder and name") << "/h/my.dir/Fam.2024.qav"
                                                 << "/h/my.dir/Fam.2024.qvb";
        // The new ending is always lower case, even when the old one was upper case.
        QTest::newRow("bare name") << "Familie.QAV"
                                   << "Familie.qvb";
        QTest::newRow("bare name without a dot") << "Familie"
                                                 << "Familie.qvb";
    }
    void backupNames()
    {
        QFETCH(QString, path);
        QTEST(CollectionFiles::backupName(path), "backup");
    }

    // The backup is a copy in the collection's own folder; a dot in the folder's name
    // changes nothing, and no other file is touched.
    void backupOnSave_data()
    {
        // Each row puts a collection in a subfolder and expects its backup next to it.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("backup");
        QTest::newRow("with a dot") << "daten"
                                    << "Familie.qav"
                                    << "Familie.qvb";
        QTest::newRow("dot in the folder") << "my.dir"
                                           << "Sammlung"
                                           << "Sammlung.qvb";
    }
    void backupOnSave()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, backup);
        Case c;
        // What a dot searched in the whole path would hit.
        const QString wrong = c.path("my.qvb");
        writeFile(wrong, "fremd");
        const QString p = c.write(folder + "/" + name, three());
        const QByteArray original = readBytes(p);
        // An older backup is already there; the save must replace it with the file as it was
        // before this save.
        writeFile(c.path(folder + "/" + backup), "alte Sicherung");
        c.dialogs->answerText(p);
        // For "Familie.qav" no box comes and the queued OK goes unused.
        c.dialogs->answer(MsgResult::Ok); // a name without the ending passes the type check by OK
        QCOMPARE(c.files.Open(), Outcome::Done);
        // One entry fewer, so the new file (two entries) and the backup (three) can be told apart.
        c.model.removeEntries(0, 1);
        c.model.setModified(true);
        QCOMPARE(c.files.Save(), Outcome::Done);
        QCOMPARE(readBytes(c.path(folder + "/" + backup)), original);
        QCOMPARE(int(readCollection(p).entries.size()), int(2));
        QCOMPARE(readBytes(wrong), QByteArray("fremd"));
        // The folder holds exactly the collection and its backup.
        QCOMPARE(c.filesIn(c.path(folder)), (QStringList{name, backup}));
    }

    // ---- Commands --------------------------------------------------------------------

    void missingStandard_data()
    {
        // Four ways a standard collection can be unusable: the setting never written, an empty
        // value, a path with no file, and a path naming a folder.
        QTest::addColumn<QString>("stored"); // "<absent>" when never written
        QTest::newRow("absent") << "<absent>";
        QTest::newRow("empty") << "";
        QTest::newRow("no file there") << "weg.qav";
        QTest::newRow("a folder") << "ordner.qav";
    }
    void missingStandard()
    {
        QFETCH(QString, stored);
        Case c;
        // The folder is made in every row, but only the "a folder" row points the setting at it.
        QDir().mkpath(c.path("ordner.qav"));
        if (stored != QLatin1String("<absent>"))
            QVERIFY(writeText(setting::collector::Standardsammlung, stored.isEmpty() ? stored : c.path(stored)));
        const QString p = c.write("Familie.qav", three());
        // A changed collection is open, so the test can show the failed command keeps its rows,
        // its flag and its path.
        QCOMPARE(c.open(p), Outcome::Done);
        c.model.setModified(true);
        const QList<CollectorRow> rows = c.model.rows();
        c.dialogs->clear();
        QCOMPARE(c.files.OpenStandard(), Outcome::Failed);
        // Only one box: the missing standard is reported and no question about losing changes is
        // asked, though the model is changed.
        QCOMPARE(c.display.beeps, 1);
        QCOMPARE(c.boxes().size(), 1);
        QCOMPARE(c.boxes().at(0).title, kMissingStandardTitle);
        QCOMPARE(c.boxes().at(0).icon, MsgIcon::Critical);
        QCOMPARE(c.boxes().at(0).text, QStringLiteral("Die Standardsammlung wurde nicht gefunden.\n"
                                                      "Bitte wählen Sie in der Zentrale eine Standardsammlung aus !\n\n"
                                                      "Wählen Sie eine andere Sammlung aus !"));
        QCOMPARE(c.model.rows(), rows);
        QVERIFY(c.model.isModified());
        QCOMPARE(c.model.currentPath(), p);
        QVERIFY(!c.display.busy);
        QCOMPARE(c.display.status(), QStringLiteral("Bereit."));
    }

    void openStandard()
    {
        Case c;
        const QString p = c.write("Standard.qav", three());
        QVERIFY(writeText(setting::collector::Standardsammlung, p));
        QCOMPARE(c.files.OpenStandard(), Outcome::Done);
        // standardPath gives back the full path read from the setting.
        QCOMPARE(c.files.standardPath(), p);
        QCOMPARE(c.model.rowCount(), 3);
        // Panel 1 shows only the file name here, while currentPath keeps the full path.
        QCOMPARE(c.model.shownName(), QStringLiteral("Standard.qav"));
        QCOMPARE(c.model.currentPath(), p);
        QVERIFY(!c.model.isModified());
        QCOMPARE(c.display.enabled(Button::Standard), 1);
        QCOMPARE(c.display.down(Button::Standard), 0);
        QVERIFY(c.display.statusTexts.contains(QStringLiteral(" öffnen der Standardsammlung..")));
    }

    // Every question about losing changes: its box, and what Yes and No do.
    void dataLossQuestion_data()
    {
        // Each command is run once with Yes and once with No in the data-loss box: six rows.
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("yes");
        for (const char *command : {"open", "new", "standard"}) {
            QTest::addRow("%s, yes", command) << command << true;
            QTest::addRow("%s, no", command) << command << false;
        }
    }
    void dataLossQuestion()
    {
        QFETCH(QString, command);
        QFETCH(bool, yes);
        Case c;
        const QString p = c.write("Familie.qav", three());
        // Dora's collection is also the standard, so both "open" and "standard" load Dora after
        // Yes.
        const QString other = c.write("Andere.qav", {line("Dora", "01.01.2001")});
        QVERIFY(writeText(setting::collector::Standardsammlung, other));
        QCOMPARE(c.open(p), Outcome::Done);
        // Removing an entry and setting the flag makes the collection count as changed, which
        // brings the question.
        c.model.removeEntries(0, 1);
        c.model.setModified(true);
        const QList<CollectorRow> rows = c.model.rows();
        c.dialogs->clear();
        c.dialogs->answer(yes ? MsgResult::Yes : MsgResult::No);
        Button button = Button::Open;
        Outcome outcome = Outcome::Done;
        if (command == QLatin1String("open")) {
            // The file dialog comes only after Yes, so the file name is queued only then.
            if (yes)
                c.dialogs->answerText(other);
            outcome = c.files.Open();
        } else if (command == QLatin1String("new")) {
            button = Button::New;
            outcome = c.files.New();
        } else {
            button = Button::Standard;
            outcome = c.files.OpenStandard();
        }
        const DialogRecord box = c.boxes().at(0);
        QCOMPARE(box.title, kDataLossTitle);
        QCOMPARE(box.icon, MsgIcon::Exclamation);
        QCOMPARE(box.buttons, MsgButtons::YesNo);
        // No is the default button, so pressing Enter keeps the changes.
        QCOMPARE(box.defaultButton, MsgResult::No);
        // The standard command has its own text, which points to Add for merging two collections.
        QCOMPARE(box.text, command == QLatin1String("standard")
                               ? QStringLiteral("Wenn Sie jetzt die Standardsammlung öffnen, gehen Ihre Änderungen "
                                                "verloren !\n(Nutzen Sie 'Hinzufügen' um zwei Sammlungen "
                                                "zusammenzuführen.)\n           Dennoch fortfahren ?")
                               : QStringLiteral("ACHTUNG !  Wenn Sie fortfahren, gehen alle Veränderungen Ihrer "
                                                "Sammlung verloren !\nMöchten Sie dennoch fortfahren ?"));
        QVERIFY(!c.display.busy);
        QCOMPARE(c.display.status(), QStringLiteral("Bereit."));
        // After Yes, New leaves its own display state, checked below, so its button is not checked
        // here.
        if (!yes || command != QLatin1String("new")) {
            QCOMPARE(c.display.enabled(button), 1);
            QCOMPARE(c.display.down(button), 0);
        }
        // No: the command is Cancelled and the rows, the flag and the path are as before.
        if (!yes) {
            QCOMPARE(outcome, Outcome::Cancelled);
            QCOMPARE(c.model.rows(), rows);
            QVERIFY(c.model.isModified());
            QCOMPARE(c.model.currentPath(), p);
            return;
        }
        QCOMPARE(outcome, Outcome::Done);
        QVERIFY(!c.model.isModified());
        // New after Yes: an empty unnamed collection, no sort bar, Add disabled and the labels
        // cleared once.
        if (command == QLatin1String("new")) {
            QCOMPARE(c.model.rowCount(), 0);
            QCOMPARE(c.model.shownName(), QStringLiteral("unbenannt.QAV"));
            QVERIFY(!c.display.sortBar);
            QCOMPARE(c.display.enabled(Button::Add), 0);
            QCOMPARE(c.display.labelsCleared, 1);
        } else {
            QCOMPARE(names(c.model), QStringList{"Dora"});
        }
    }

    // On a new Case the collection is empty, unnamed and unchanged, so New has nothing to do:
    // Ignored, with no status text and no dialog.
    void newOnAnEmptyUnnamedCollectionDoesNothing()
    {
        Case c;
        QCOMPARE(c.files.New(), Outcome::Ignored);
        QVERIFY(c.display.statusTexts.isEmpty());
        QVERIFY(c.dialogs->records().isEmpty());
    }

    void fileTypeCheck_data()
    {
        // The ending is compared without regard to case, so ".QaV" passes with no box; -1 marks
        // that row.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("answer"); // -1: no box expected
        QTest::newRow("QaV passes") << "a.QaV" << -1;
        QTest::newRow("txt, ok") << "a.txt" << int(MsgResult::Ok);
        QTest::newRow("txt, cancel") << "a.txt" << int(MsgResult::Cancel);
        // No answer is queued for the name without an ending; the row expects Cancelled, which is
        // the box's default button.
        QTest::newRow("no ending, default") << "sammlung" << int(MsgResult::Cancel);
    }
    void fileTypeCheck()
    {
        QFETCH(QString, name);
        QFETCH(int, answer);
        Case c;
        const QString p = c.write(name, three());
        c.dialogs->answerText(p);
        if (answer >= 0 && name != QLatin1String("sammlung"))
            c.dialogs->answer(MsgResult(answer));
        const Outcome outcome = c.files.Open();
        if (answer < 0) {
            QVERIFY(c.boxes().isEmpty());
            QCOMPARE(c.model.rowCount(), 3);
            return;
        }
        // One beep comes with the box.
        QCOMPARE(c.display.beeps, 1);
        const DialogRecord box = c.boxes().at(0);
        QCOMPARE(box.title, QStringLiteral("QAV2.0-Sammler: unerwarteter Dateityp ausgewählt"));
        QCOMPARE(box.icon, MsgIcon::Exclamation);
        QCOMPARE(box.buttons, MsgButtons::OkCancel);
        QCOMPARE(box.defaultButton, MsgResult::Cancel);
        QCOMPARE(box.text,
                 QStringLiteral("Sie möchten eine Datei auswerten, die keine gültige Kennung aufweisen kann.\n"
                                "Wahrscheinlich beinhaltet die Datei keine Jahrestage.\n"
                                "Nur wenn Sie sicher sind, daß es sich um eine korrekte Sammlung handelt,\n"
                                "fahren Sie fort. Wenn nicht kann es zu schweren Fehlern kommen.\n\n"
                                "Wenn Sie wollen können Sie jetzt noch abbrechen."));
        // OK reads the file anyway, whatever its ending.
        if (MsgResult(answer) == MsgResult::Ok) {
            QCOMPARE(outcome, Outcome::Done);
            QCOMPARE(c.model.rowCount(), 3);
        } else {
            QCOMPARE(outcome, Outcome::Cancelled);
            // Cancel leaves the new Case empty and restores the Open button.
            QCOMPARE(c.model.rowCount(), 0);
            QCOMPARE(c.display.down(Button::Open), 0);
            QCOMPARE(c.display.enabled(Button::Open), 1);
            QCOMPARE(c.display.status(), QStringLiteral("Bereit."));
        }
    }

    // Reading many rows, and adding them behind others, reaches the views as one notice
    // each; the counter counts them meanwhile and window events run.
    void bulkReadIsOneNotice()
    {
        // 20000 entries, each date made from i: i = 29 gives day 29%28+1 = 2, month 29%12+1 = 6
        // and year 1929, that is "02.06.1929"; days never pass 28, so every date is valid.
        Case c;
        QList<QByteArray> many;
        for (int i = 0; i < 20000; ++i)
            many << line(QStringLiteral("Eintrag %1").arg(i),
                         QStringLiteral("%1.%2.19%3")
                             .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                             .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                             .arg(i % 100, 2, 10, QLatin1Char('0')),
                         QString(), 1, QStringLiteral("Bemerkung %1").arg(i));
        const QString p = c.write("Gross.qav", many);
        QList<qint64> counted;
        // Called each time the display lets window events run; it notes the count so far.
        c.display.onProcessEvents = [&] { counted << c.model.entryCount(); };
        // The spies are attached after the file is written and before the open, so only the read's
        // notices are counted.
        test::ModelNotices notices(&c.model);
        QCOMPARE(c.open(p), Outcome::Done);
        QCOMPARE(c.model.rowCount(), 20000);
        QCOMPARE(c.model.entryCount(), qint64(20000));
        QCOMPARE(c.model.row(19999).name, QStringLiteral("Eintrag 19999"));
        QVERIFY(!counted.isEmpty());
        // Events ran at least once, and the count never went down between them.
        QVERIFY(std::is_sorted(counted.begin(), counted.end()));
        // One notice of any of the five kinds for the whole read of 20000 rows.
        QCOMPARE(notices.total(), 1);

        notices.clear();
        // Adding the same file puts a second copy of 20000 rows behind the first; row 20000 is
        // therefore "Eintrag 0".
        c.dialogs->answerText(p);
        QCOMPARE(c.files.Add(), Outcome::Done);
        QCOMPARE(c.model.rowCount(), 40000);
        QCOMPARE(c.model.entryCount(), qint64(40000));
        QCOMPARE(c.model.row(20000).name, QStringLiteral("Eintrag 0"));
        // The append arrives as one rowsInserted and nothing else.
        QCOMPARE(notices.inserted.size(), 1);
        QCOMPARE(notices.total(), 1);
    }

    // Adding a collection to itself doubles it; the count counts on and the target of the
    // next save stays the open file.
    void addToItself()
    {
        Case c;
        const QString p = c.write("Familie.qav", three());
        QCOMPARE(c.open(p), Outcome::Done);
        c.dialogs->clear();
        c.dialogs->answerText(p);
        QCOMPARE(c.files.Add(), Outcome::Done);
        // The title of the add dialog names the collection that receives the rows.
        QCOMPARE(c.dialogs->records().at(0).title, "Hinzufügen zur Sammlung: " + p);
        QCOMPARE(names(c.model), (QStringList{"Anna", "Bernd", "Carla", "Anna", "Bernd", "Carla"}));
        QCOMPARE(c.model.entryCount(), qint64(6));
        // Adding counts as a change, while the next save still goes to the open file.
        QVERIFY(c.model.isModified());
        QCOMPARE(c.model.currentPath(), p);
        QCOMPARE(c.display.down(Button::Add), 0);
        QVERIFY(c.display.sortBar);
        QVERIFY(!c.display.busy);
    }

    // After opening the standard collection or saving under a new name, panel 1 shows the
    // bare file name; a later add and save still write to the full path, also when the
    // current folder has changed meanwhile.
    void saveAfterAddGoesToTheFullPath_data()
    {
        // Two routes to a shown name of only "Familie.qav" while currentPath keeps the full path.
        QTest::addColumn<bool>("viaStandard");
        QTest::newRow("standard collection") << true;
        QTest::newRow("saved under a new name") << false;
    }
    void saveAfterAddGoesToTheFullPath()
    {
        QFETCH(bool, viaStandard);
        Case c;
        // After the current folder is switched here, a save that used the bare shown name would
        // create a file in this folder; the test checks that none appears.
        QTemporaryDir elsewhere;
        const QString before = QDir::currentPath();
        const QString p = c.write("Familie.qav", three());
        const QString extra = c.write("Extra.qav", {line("Dora", "01.01.2001")});
        if (viaStandard) {
            QVERIFY(writeText(setting::collector::Standardsammlung, p));
            QCOMPARE(c.files.OpenStandard(), Outcome::Done);
        } else {
            // Extra.qav is opened, then its rows are replaced by Anna and saved as Familie.qav;
            // Yes answers the replace question because that file exists.
            QCOMPARE(c.open(extra), Outcome::Done);
            c.model.clear();
            c.model.appendRows({{"Anna", "01.02.1960", "Wassermann", "", 1, false}});
            c.dialogs->answerText(p);
            c.dialogs->answer(MsgResult::Yes); // replace it
            QCOMPARE(c.files.SaveAs(), Outcome::Done);
        }
        QCOMPARE(c.model.shownName(), QStringLiteral("Familie.qav"));
        // Switching folders just before Add and Save.
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        c.dialogs->answerText(extra);
        const Outcome added = c.files.Add();
        c.model.setModified(true);
        const Outcome saved = c.files.Save();
        // The folder is restored before any check, since a failing QCOMPARE returns at once and
        // would leave it changed for later tests.
        QDir::setCurrent(before);
        QCOMPARE(added, Outcome::Done);
        QCOMPARE(saved, Outcome::Done);
        QCOMPARE(c.model.currentPath(), p);
        QVERIFY(!QFile::exists(elsewhere.filePath("Familie.qav")));
        // Dora, added from Extra.qav, is the last entry of the file at the full path.
        QCOMPARE(readCollection(p).entries.constLast().name, QStringLiteral("Dora"));
    }

    void saveAsReplacesAfterAsking_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void saveAsReplacesAfterAsking()
    {
        QFETCH(bool, yes);
        Case c;
        // The target exists, so saving to it brings the replace question.
        const QString target = c.write("Ziel.qav", {line("Alt", "01.01.2000")});
        const QByteArray old = readBytes(target);
        c.model.appendRows({{"Neu", "02.02.2002", "Wassermann", "", 7, false}});
        c.model.setModified(true);
        c.dialogs->answerText(target);
        c.dialogs->answer(yes ? MsgResult::Yes : MsgResult::No);
        // Unnamed: "Sammlung speichern" is "Sammlung speichern unter..".
        QCOMPARE(c.files.Save(), yes ? Outcome::Done : Outcome::Cancelled);
        const DialogRecord box = c.boxes().at(0);
        QCOMPARE(box.title, QStringLiteral("QAV 2.0 - Datei vorhanden"));
        QCOMPARE(box.icon, MsgIcon::Question);
        QCOMPARE(box.defaultButton, MsgResult::No);
        // The question names the file and mentions the backup that Yes creates.
        QCOMPARE(box.text, "Datei: " + target +
                               " existiert bereits.\nBestehende Datei überschreiben & vorher Sicherungskopie (qvb) "
                               "erstellen ?");
        QCOMPARE(c.display.down(Button::SaveAs), 0);
        QCOMPARE(c.display.enabled(Button::SaveAs), 1);
        QVERIFY(!c.display.busy);
        // Yes: the target holds the new entry, Ziel.qvb holds the old bytes, and the shown name is
        // the bare file name.
        if (yes) {
            QCOMPARE(readBytes(target), crlf({line("Neu", "02.02.2002", "Wassermann", 7)}));
            QCOMPARE(readBytes(c.path("Ziel.qvb")), old);
            QCOMPARE(c.model.shownName(), QStringLiteral("Ziel.qav"));
            QVERIFY(!c.model.isModified());
        } else {
            QCOMPARE(readBytes(target), old);
            QVERIFY(!QFile::exists(c.path("Ziel.qvb")));
            QVERIFY(c.model.isModified());
            QVERIFY(c.model.isUnnamed());
        }
    }

    // ---- Failed saves lose nothing ---------------------------------------------------

    void writeErrors_data()
    {
        // Three ways a save fails; in each, neither the file nor the list may lose anything.
        QTest::addColumn<QString>("fault");
        QTest::newRow("read-only folder") << "readonly";
        QTest::newRow("folder in the way") << "folder";
        QTest::newRow("full disk") << "full";
    }
    void writeErrors()
    {
        QFETCH(QString, fault);
        Case c;
        QVERIFY(QDir().mkpath(c.path("sammlung")));
        const QString folder = c.path("sammlung");
        const QString p = c.write("sammlung/Familie.qav", three());
        const QByteArray original = readBytes(p);
        QCOMPARE(c.open(p), Outcome::Done);
        // Enough entries that the new file outgrows the old one and a small size limit.
        for (int i = 0; i < 200; ++i)
            c.model.appendRow({QStringLiteral("Eintrag %1").arg(i), "01.01.2000", "Steinbock", "Bemerkung", 1, false});
        c.model.setModified(true);
        const QList<CollectorRow> rows = c.model.rows();
        c.dialogs->clear();

        Outcome outcome = Outcome::Done;
        QString target = p;
        // Root can write into a folder without write permission, so the save runs in a child
        // process under another user and group.
        if (fault == QLatin1String("readonly") && ::geteuid() == 0) {
            // Root writes into any folder: the save runs in a child process as another user.
            QCOMPARE(::chmod(QFile::encodeName(c.dir.path()).constData(), 0755), 0);
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
            const int code = runInChild([&] {
                // The group is set first, because after setuid the process may no longer change
                // its group. 100 means the switch failed.
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    return 100;
                const Outcome o = c.files.Save();
                // Bits of the result: 1 wrong outcome, 2 list or flag changed, 4 wrong titles, 8
                // wrong error text; 0 means all held.
                int result = o == Outcome::Failed ? 0 : 1;
                if (c.model.rows() != rows || !c.model.isModified())
                    result |= 2;
                if (c.titles() != QStringList{kWriteErrorTitle})
                    result |= 4;
                else if (!c.boxes().at(0).text.startsWith(QStringLiteral(" 70  -  Zugriff verweigert\n")))
                    result |= 8;
                return result;
            });
            ::chmod(QFile::encodeName(folder).constData(), 0700);
            QCOMPARE(code, 0);
            QCOMPARE(readBytes(p), original);
            // Besides the untouched file, nothing else was left in the folder.
            QCOMPARE(c.filesIn(folder), QStringList{"Familie.qav"});
            // The parent's model was never touched by the child, so its save now succeeds and
            // makes the backup from the original bytes.
            QCOMPARE(c.files.Save(), Outcome::Done);
            QCOMPARE(readBytes(c.path("sammlung/Familie.qvb")), original);
            return;
        }
        if (fault == QLatin1String("readonly")) {
            // The folder can be read but not written; permission is restored right after the save
            // and before any check, so a failing check cannot leave it locked.
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
            outcome = c.files.Save();
            ::chmod(QFile::encodeName(folder).constData(), 0700);
        } else if (fault == QLatin1String("folder")) {
            // A folder already has the name of the target, so SaveAs cannot write there.
            target = c.path("sammlung/Ordner.qav");
            QVERIFY(QDir().mkpath(target));
            c.dialogs->answerText(target);
            outcome = c.files.SaveAs();
        } else {
            // A child process whose files may not grow beyond 4 KiB: the disk is full for it.
            const int code = runInChild([&] {
                // RLIMIT_FSIZE caps every file the child writes at 4096 bytes.
                const rlimit limit{4096, 4096};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    return 100;
                // With SIGXFSZ ignored, a write over the limit returns an error instead of ending
                // the child (POSIX).
                std::signal(SIGXFSZ, SIG_IGN);
                const Outcome o = c.files.Save();
                int result = o == Outcome::Failed ? 0 : 1;
                if (c.model.rows() != rows || !c.model.isModified())
                    result |= 2;
                if (c.titles() != QStringList{kWriteErrorTitle})
                    result |= 4;
                return result;
            });
            QCOMPARE(code, 0);
            QCOMPARE(readBytes(p), original);
            // The backup of the small original fits under the limit and stays; the collection file
            // keeps its old bytes.
            QCOMPARE(c.filesIn(folder), (QStringList{"Familie.qav", "Familie.qvb"}));
            return;
        }
        QCOMPARE(outcome, Outcome::Failed);
        QCOMPARE(c.titles(), QStringList{kWriteErrorTitle});
        const DialogRecord box = c.boxes().at(0);
        QCOMPARE(box.icon, MsgIcon::Critical);
        QVERIFY2(box.text.endsWith(QStringLiteral("\n\nBeheben Sie den Fehler und versuchen Sie es erneut !")),
                 qPrintable(box.text));
        // The box's first line carries the error number and name: 70 when the folder forbids
        // writing, 75 when a folder stands in the way.
        QCOMPARE(box.text.section(QLatin1Char('\n'), 0, 0),
                 fault == QLatin1String("readonly") ? QStringLiteral(" 70  -  Zugriff verweigert")
                                                    : QStringLiteral(" 75  -  Fehler beim Zugriff auf Pfad/Datei"));
        QVERIFY(c.display.statusTexts.contains(QStringLiteral(" FEHLER aufgetreten !")));
        QVERIFY(!c.display.busy);
        QCOMPARE(readBytes(p), original);
        QCOMPARE(c.model.rows(), rows);
        QVERIFY(c.model.isModified());
        QCOMPARE(c.model.currentPath(), p);
        // Only the collection is in the folder: neither a backup nor any other file was left
        // behind.
        QStringList expected{"Familie.qav"};
        QCOMPARE(c.filesIn(folder), expected);
        // Once the fault is gone, the same save succeeds.
        if (fault == QLatin1String("readonly")) {
            QCOMPARE(c.files.Save(), Outcome::Done);
            QCOMPARE(readBytes(c.path("sammlung/Familie.qvb")), original);
            QCOMPARE(int(readCollection(p).entries.size()), int(rows.size()));
        }
    }

    // ---- Size and responsiveness -----------------------------------------------------

    // More entries than a 16-bit counter holds open, count and save like a few.
    void entryCountIsNotSixteenBit()
    {
        Case c;
        QByteArray bytes;
        // 40000 is more than 32767, and after the Add below the 80000 entries are more than 65535
        // as well.
        const int n = 40000;
        for (int i = 0; i < n; ++i)
            bytes += line(QStringLiteral("E%1").arg(i), "01.02.1960", "Wassermann", 1) + "\r\n";
        const QString p = c.writeRaw("Gross.qav", bytes);
        QCOMPARE(c.open(p), Outcome::Done);
        QCOMPARE(c.model.rowCount(), n);
        QCOMPARE(c.model.entryCount(), qint64(n));
        c.dialogs->answerText(p);
        // Adding the same file doubles the count to 80000.
        QCOMPARE(c.files.Add(), Outcome::Done);
        QCOMPARE(c.model.entryCount(), qint64(2 * n));
        // No setModified here: Add has already marked the collection as changed (see addToItself).
        QCOMPARE(c.files.Save(), Outcome::Done);
        QCOMPARE(int(readCollection(p).entries.size()), int(2 * n));
    }

    // Window events run while a collection is read; a command started meanwhile is ignored.
    void commandsWhileReadingAreIgnored()
    {
        Case c;
        QList<QByteArray> lines;
        for (int i = 0; i < 20000; ++i)
            lines << line(QStringLiteral("E%1").arg(i), "01.02.1960", "Wassermann", 1);
        const QString p = c.write("Viele.qav", lines);
        QList<Outcome> during;
        // At the first event run during the read, all six commands are started once; the empty
        // check keeps later runs from starting them again.
        c.display.onProcessEvents = [&] {
            if (c.files.isBusy() && during.isEmpty())
                during << c.files.Open() << c.files.Add() << c.files.Save() << c.files.SaveAs() << c.files.New()
                       << c.files.OpenStandard();
        };
        c.dialogs->answerText(p);
        QCOMPARE(c.files.Open(), Outcome::Done);
        // Each of the six was Ignored, and the read still finished with every row.
        QCOMPARE(during, QList<Outcome>(6, Outcome::Ignored));
        QCOMPARE(c.model.rowCount(), 20000);
        QVERIFY(!c.files.isBusy());
    }

    // ---- The command line ------------------------------------------------------------

    void commandLine_data()
    {
        // The argument is a bare name, resolved in the current folder, which is set to the test
        // folder below.
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("modified");
        QTest::newRow("bare name") << "Familie.qav"
                                   << "Familie.qav" << 3 << false;
        // The old format is imported and shown as alt.QAV, and counts as changed so it can be
        // saved under that name.
        QTest::newRow("dat") << "alt.dat"
                             << "alt.QAV" << 3 << true;
        // The backup opens under its "-(QVB).QAV" name, as in backupOpenedAndSavedUnderItsOwnName.
        QTest::newRow("backup") << "Familie.qvb"
                                << "Familie-(QVB).QAV" << 3 << false;
    }
    void commandLine()
    {
        QFETCH(QString, argument);
        QFETCH(QString, shown);
        QFETCH(int, rows);
        QFETCH(bool, modified);
        Case c;
        // All three files exist in every row; the argument chooses one.
        c.write("Familie.qav", three());
        c.write("Familie.qvb", three());
        c.writeRaw("alt.dat", "A 01.02.1960\r\nB 01.02.1961\r\nC 01.02.1962\r\n");
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(c.dir.path()));
        // For the import the remark is an empty text, not a cancelled box; Yes answers the trim
        // question.
        c.dialogs->answerText(QString()); // the import's remark
        c.dialogs->answer(MsgResult::Yes);
        const Outcome outcome = c.files.OpenFromCommandLine(argument);
        // The folder is restored before the checks, so a failing check cannot leave it changed.
        QDir::setCurrent(before);
        QCOMPARE(outcome, Outcome::Done);
        QCOMPARE(c.model.rowCount(), rows);
        QCOMPARE(c.model.shownName(), shown);
        // The shown name may be bare, but currentPath is the full path in the test folder.
        QCOMPARE(c.model.currentPath(), c.path(shown));
        QCOMPARE(c.model.isModified(), modified);
        QCOMPARE(c.display.status(), QStringLiteral("Bereit."));
        QVERIFY(c.display.statusTexts.contains(" Einträge von " + argument));
        QVERIFY(c.display.statusTexts.contains(QStringLiteral("Sofortöffnung ausgeführt.")));
        QVERIFY(c.display.sortBar);
        QCOMPARE(c.display.enabled(Button::SaveAs), 1);
    }

    void commandLineMissingFile()
    {
        Case c;
        const QString p = c.path("fehlt.qav");
        // A missing file on the command line has its own box, with a title and text other than
        // those of Open.
        QCOMPARE(c.files.OpenFromCommandLine(p), Outcome::Failed);
        QCOMPARE(c.titles(), QStringList{"QAV2.0-Sammler: Datei nicht vorhanden"});
        QCOMPARE(c.boxes().at(0).icon, MsgIcon::Critical);
        QCOMPARE(c.boxes().at(0).text, "Datei: " + p + " existiert nicht.\nKann Sammlung nicht öffnen");
        // The failed attempt leaves the collection unnamed.
        QVERIFY(c.model.isUnnamed());
        // An empty argument is Ignored, with no box.
        QCOMPARE(c.files.OpenFromCommandLine(QString()), Outcome::Ignored);
    }
};

// The tests run without a GUI application; the recording display and the scripted dialogs stand
// where a window would be.
QTEST_GUILESS_MAIN(CollectionFilesTest)
#include "test_collectionfiles.moc"
