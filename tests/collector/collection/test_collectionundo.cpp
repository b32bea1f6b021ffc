// Undo and redo of the collector's steps on the model, without a window: each kind of step
// taken, taken back (the rows, the counter and the mark as before) and done again (as after),
// the modified mark against the saved state, the bound of 100 steps, opening and "Neue
// Sammlung" starting afresh, and bulk steps reaching the views as a few notices.

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "collection/collectionundo.h"
#include "collection/entryeditor.h"
#include "collection/search.h"
#include "collection/sorter.h"
#include "modelnotices.h"
#include "recordingdisplay.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace qav;
using namespace qav::test;

namespace {

// Members are built in the order they are declared, so the clock, model and displays already exist
// when history, editor, sorter and files take references to them.
struct Fixture {
    QTemporaryDir dir;
    // A fixed date keeps anything the collector derives from today the same on every run.
    FixedClock clock{QDate(2024, 7, 9)};
    // Each step gets the dialog answers it needs queued before it runs.
    ScopedDialogs dialogs;
    CollectionModel model;
    CollectionUndo history{model};
    QuietCollector display;
    QuietEditor editorDisplay;
    EntryEditor editor{model, display, editorDisplay, clock};
    Sorter sorter{model};
    CollectionFiles files{model, display, clock};
    QString path;

    // Opens a collection of six entries in no order.
    Fixture()
    {
        // The file lives in the temporary directory and goes with it when the fixture ends.
        path = dir.filePath(QStringLiteral("Familie.qav"));
        writeCollection(path, {line("Dora", "05.03.1980", "Fische", 3, "Schwester"), line("anna", "24.12.1970"),
                               line("Emil", "01.02.1960", "Wassermann", 5), line("Bernd", "17.05.----"),
                               line("Carla", "30.11.1999", "", 2, "Nachbarin"), line("Fritz", "02.01.2001")});
        // Every test starts from this opened collection: unmodified, and with an empty history,
        // since opening starts afresh.
        open(path);
    }
    void open(const QString &p)
    {
        // The open dialog receives the path as typed text. Leftover answers are cleared so they
        // cannot reach a later dialog.
        dialogs->answerText(p);
        QCOMPARE(files.Open(), CollectionFiles::Outcome::Done);
        dialogs->clear();
    }
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString p = dir.filePath(name);
        writeFile(p, bytes);
        return p;
    }
    // Fields arrive one call at a time, as typing would send them. The editor keeps them until
    // AddEntry or ApplyEdit takes them.
    void type(const QString &name, const QString &day, const QString &month, const QString &year)
    {
        editor.fieldChanged(EditorField::Name, name);
        editor.fieldChanged(EditorField::Day, day);
        editor.fieldChanged(EditorField::Month, month);
        editor.fieldChanged(EditorField::Year, year);
    }
    // Rows dimmed as a file would never have them: before the step, so not part of it.
    void dim(const QList<int> &rows)
    {
        // The model is set directly, not through the editor, so no undo step is made and the
        // modified mark is not touched.
        model.setDimmedWhere([&rows](int r, const CollectorRow &) { return rows.contains(r); });
    }
};

// One string per row joins every shown field and the dim flag with '|'. A row that is not dimmed
// ends in an empty last field. Comparing these lists catches any change in content, dimming or
// order, so a sort counts as a change.
QStringList rowsOf(const CollectionModel &model)
{
    QStringList out;
    for (const CollectorRow &r : model.rows())
        out << QStringList{r.name,   r.date,
                           r.zodiac, QString::number(r.symbol),
                           r.remark, r.dimmed ? QStringLiteral("dimmed") : QString()}
                   .join(QLatin1Char('|'));
    return out;
}

// With no highlighted rows given, only the current row is highlighted: selection(3) is {3, {3}},
// while selection(1, {1, 3}) is {1, {1, 3}}.
ListSelection selection(int current, QList<int> highlighted = {})
{
    return {current, highlighted.isEmpty() ? QList<int>{current} : highlighted};
}

using Step = std::function<void(Fixture &)>;

} // namespace

// Lets a std::function be used as a QTest data column.
Q_DECLARE_METATYPE(Step)

class CollectionUndoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest runs this before each test function and each data row.
    void init() { clearSettings(); }
    void everyStepBackAndAgain_data();
    void everyStepBackAndAgain();
    void modifiedMarkFollowsTheSavedState();
    void openAndNewStartAfresh();
    void atMostHundredSteps();
    void lastEntryDeletedByKeyComesBackWithItsName();
    void bulkStepsReachTheViewsAsFewNotices();
    void importThatAddsNothingIsNoStep();
};

// For each kind of step, a row gives the setup to run beforehand, the step itself, the undo text
// it must leave and whether it marks the file modified. Dimming and searching change only dim
// flags, so those rows expect false.
void CollectionUndoTest::everyStepBackAndAgain_data()
{
    QTest::addColumn<Step>("setUp");
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("changesFile");
    // Used for rows that need no setup.
    const Step none = [](Fixture &) {};
    const auto add = [](Fixture &f) {
        f.type(QStringLiteral("Gustav"), QStringLiteral("03"), QStringLiteral("04"), QStringLiteral("1990"));
        QVERIFY(f.editor.AddEntry());
    };
    QTest::newRow("add an entry") << none << Step(add) << "Eintrag hinzufügen" << true;
    QTest::newRow("change an entry") << none << Step([](Fixture &f) {
        QVERIFY(f.editor.EditEntry(selection(2)));
        f.editor.fieldChanged(EditorField::Remark, QStringLiteral("Onkel"));
        QVERIFY(f.editor.ApplyEdit());
    }) << "Eintrag ändern" << true;
    QTest::newRow("rename in place") << none << Step([](Fixture &f) {
        QVERIFY(f.editor.RenameEntry(1, QStringLiteral("Anna")));
    }) << "Eintrag umbenennen" << true;
    QTest::newRow("delete an entry") << none << Step([](Fixture &f) {
        f.dialogs->answer(MsgResult::Yes);
        QVERIFY(f.editor.DeleteEntry(selection(3), DeleteBy::Menu));
    }) << "Eintrag löschen" << true;
    // Rows 1 and 4 are dimmed, so the name counts 2 entries.
    QTest::newRow("multi-change of the dimmed rows") << Step([](Fixture &f) {
        f.dim({1, 4});
    }) << Step([](Fixture &f) {
        QVERIFY(f.editor.StartMultiChange(MultiField::Remark));
        f.editor.fieldChanged(EditorField::Remark, QStringLiteral("Verein"));
        f.dialogs->answer(MsgResult::Yes);
        QVERIFY(f.editor.ApplyMultiChange());
    }) << "Bemerkung von 2 Einträgen ändern" << true;
    QTest::newRow("delete the selection") << Step([](Fixture &f) {
        f.dim({0, 2, 5});
    }) << Step([](Fixture &f) {
        f.dialogs->answer(MsgResult::Yes);
        QVERIFY(f.editor.DeleteDimmed(selection(0)));
    }) << "3 Einträge löschen" << true;
    // A single dimmed row gives the singular form "1 Eintrag".
    QTest::newRow("delete a selection of one") << Step([](Fixture &f) { f.dim({4}); }) << Step([](Fixture &f) {
        f.dialogs->answer(MsgResult::Yes);
        QVERIFY(f.editor.DeleteDimmed(selection(0)));
    }) << "1 Eintrag löschen" << true;
    QTest::newRow("dim two") << none << Step([](Fixture &f) {
        QVERIFY(f.editor.ToggleDim(selection(1, {1, 3})));
    }) << "2 Einträge abblenden"
                             << false;
    // Row 3 starts dimmed, so toggling it takes the dim away.
    QTest::newRow("undim one") << Step([](Fixture &f) { f.dim({3}); })
                               << Step([](Fixture &f) { QVERIFY(f.editor.ToggleDim(selection(3))); })
                               << "Abblendung von 1 Eintrag aufheben" << false;
    // Row 3 is already dimmed, so only 5 of the 6 rows change, and the name counts only those.
    QTest::newRow("dim all") << Step([](Fixture &f) { f.dim({3}); }) << Step([](Fixture &f) { f.editor.DimAll(); })
                             << "5 Einträge abblenden" << false;
    // Rows 0 and 3 were dimmed, so clearing all dims changes 2 rows.
    QTest::newRow("dim none") << Step([](Fixture &f) {
        f.dim({0, 3});
    }) << Step([](Fixture &f) { f.editor.DimNone(); })
                              << "Abblendung von 2 Einträgen aufheben" << false;
    // Inverting flips every row, dimmed or not, so all 6 are counted.
    QTest::newRow("invert") << Step([](Fixture &f) {
        f.dim({0, 3});
    }) << Step([](Fixture &f) { f.editor.InvertDim(); })
                            << "Abblendung von 6 Einträgen umkehren" << false;
    // The expected name shows that the search hits exactly one of the six names.
    QTest::newRow("search dims its hits") << none << Step([](Fixture &f) {
        QCOMPARE(RunSearch(f.model, QStringLiteral("B"), SearchArea::Names, true, nullptr, {}), SearchOutcome::Found);
    }) << "1 Eintrag abblenden" << false;
    const char *sorts[] = {"Nach Tag+Monat aufsteigend sortieren", "Nach Tag+Monat absteigend sortieren",
                           "Nach Alter aufsteigend sortieren", "Nach Alter absteigend sortieren"};
    // button runs 1 to 4 and picks the 0-based name sorts[button - 1]. Each lambda captures button
    // by value, so each row keeps its own number. Row 2 is dimmed first, so the dim flag must move
    // with its row.
    for (int button = 1; button <= 4; ++button)
        QTest::addRow("sort button %d", button) << Step([](Fixture &f) { f.dim({2}); }) << Step([button](Fixture &f) {
            QCOMPARE(f.sorter.sort(button).outcome, Sorter::Outcome::Done);
        }) << sorts[button - 1] << true;
    QTest::newRow("header sort") << none
                                 << Step([](Fixture &f) { f.sorter.headerClicked(CollectionModel::NameColumn); })
                                 << "Nach Name absteigend sortieren" << true;
    QTest::newRow("merge a collection") << none << Step([](Fixture &f) {
        // Three lines separated by CRLF make a file of three entries. The name of the step carries
        // the file name, including its '&'.
        const QString other =
            f.write(QStringLiteral("Verein & Co.qav"), line("Hans", "01.01.1950") + "\r\n" + line("Ida", "02.02.1952") +
                                                           "\r\n" + line("Jan", "03.03.1953") + "\r\n");
        f.dialogs->answerText(other);
        QCOMPARE(f.files.Add(), CollectionFiles::Outcome::Done);
    }) << "Sammlung „Verein & Co.qav“ hinzufügen"
                                        << true;
    QTest::newRow("import contacts") << none << Step([](Fixture &f) {
        const QString vcf = f.write(QStringLiteral("kontakte.vcf"),
                                    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kurt\r\nBDAY:1970-04-01\r\nEND:VCARD\r\n"
                                    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Lena\r\nBDAY:1985-09-30\r\nEND:VCARD\r\n");
        f.dialogs->answerText(vcf);
        f.dialogs->answer(MsgResult::Ok); // the summary
        QCOMPARE(f.files.Add(), CollectionFiles::Outcome::Done);
    }) << "Kontakte aus „kontakte.vcf“ hinzufügen"
                                     << true;
}

// The step must leave exactly one history entry, however many rows it touches. Undo must restore
// the rows, the count and a clear mark, and redo must restore the state after the step.
void CollectionUndoTest::everyStepBackAndAgain()
{
    QFETCH(Step, setUp);
    QFETCH(Step, step);
    QFETCH(QString, name);
    QFETCH(bool, changesFile);
    Fixture f;
    setUp(f);
    // Setup must not count as a change, or the later checks on the mark would prove nothing.
    QVERIFY(!f.model.isModified());
    const QStringList before = rowsOf(f.model);
    const qint64 countBefore = f.model.entryCount();
    step(f);
    QCOMPARE(f.history.stack().count(), 1);
    QCOMPARE(f.history.stack().undoText(), name);
    const QStringList after = rowsOf(f.model);
    const qint64 countAfter = f.model.entryCount();
    // A step that changed nothing would pass every other check.
    QVERIFY(after != before);
    QCOMPARE(f.model.isModified(), changesFile);

    QVERIFY(f.history.undo());
    QCOMPARE(rowsOf(f.model), before);
    QCOMPARE(f.model.entryCount(), countBefore);
    // Undoing returns to the state that was opened, so the mark clears even after a step that
    // changed the file.
    QVERIFY(!f.model.isModified());
    // The one step is gone and nothing else is left to undo.
    QVERIFY(!f.history.canUndo());
    QCOMPARE(f.history.stack().redoText(), name);

    QVERIFY(f.history.redo());
    QCOMPARE(rowsOf(f.model), after);
    QCOMPARE(f.model.entryCount(), countAfter);
    QCOMPARE(f.model.isModified(), changesFile);

    // Back and forth again: each way holds what it needs for the other.
    QVERIFY(f.history.undo());
    QCOMPARE(rowsOf(f.model), before);
    QVERIFY(f.history.redo());
    QCOMPARE(rowsOf(f.model), after);
}

void CollectionUndoTest::modifiedMarkFollowsTheSavedState()
{
    Fixture f;
    f.dialogs->answer(MsgResult::Yes);
    // Deleting row 0, then saving, makes the state after the delete the saved state.
    QVERIFY(f.editor.DeleteEntry(selection(0), DeleteBy::Menu));
    QVERIFY(f.model.isModified());
    QCOMPARE(f.files.Save(), CollectionFiles::Outcome::Done);
    QVERIFY(!f.model.isModified());
    // Back before the save: the file holds another state.
    QVERIFY(f.history.undo());
    QVERIFY(f.model.isModified());
    QVERIFY(f.history.redo());
    QVERIFY(!f.model.isModified());
    // Dimming leaves the file as saved.
    QVERIFY(f.editor.ToggleDim(selection(0)));
    QVERIFY(!f.model.isModified());
    // The history now holds the delete, the dim and this sort. The sort changes the file.
    f.sorter.headerClicked(CollectionModel::NameColumn);
    QVERIFY(f.model.isModified());
    // Undoing the sort gives the saved file content plus a dim, which does not change the file.
    QVERIFY(f.history.undo());
    QVERIFY(!f.model.isModified());
    // A new step after going back loses the saved state's steps: no way leads back to it.
    QVERIFY(f.history.undo());
    QVERIFY(f.history.undo());
    // Undoing the dim and then the delete brings back the deleted row, which the saved file lacks.
    QVERIFY(f.model.isModified());
    QVERIFY(f.editor.ToggleDim(selection(1)));
    QVERIFY(!f.history.canRedo());
    QVERIFY(f.model.isModified());
    // This undo lands on the state before the delete, which still differs from the saved file.
    QVERIFY(f.history.undo());
    QVERIFY(f.model.isModified());
}

void CollectionUndoTest::openAndNewStartAfresh()
{
    Fixture f;
    // Two steps: the dim, and the sort that marks the file modified, so reopening asks first.
    f.editor.DimAll();
    f.sorter.headerClicked(CollectionModel::DateColumn);
    QCOMPARE(f.history.stack().count(), 2);
    f.dialogs->answer(MsgResult::Yes); // changes lost
    f.open(f.path);
    // Opening drops both steps and clears the mark.
    QCOMPARE(f.history.stack().count(), 0);
    QVERIFY(!f.model.isModified());
    f.sorter.headerClicked(CollectionModel::DateColumn);
    QCOMPARE(f.history.stack().count(), 1);
    f.dialogs->answer(MsgResult::Yes);
    // The new sort marked the file modified, so New asks before discarding.
    QCOMPARE(f.files.New(), CollectionFiles::Outcome::Done);
    QCOMPARE(f.history.stack().count(), 0);
    QVERIFY(!f.history.canUndo());
    // An imported old-format file exists only in memory: it stays modified, with no step.
    const QString dat = f.write(QStringLiteral("ALT.DAT"), "Otto      01.01.1950\r\nPaul      02.02.1960\r\n"
                                                           "Rita      03.03.1970\r\n");
    // Open takes these three answers in the order given.
    f.dialogs->answerText(dat);
    f.dialogs->answerCancel();
    f.dialogs->answer(MsgResult::No);
    QCOMPARE(f.files.Open(), CollectionFiles::Outcome::Done);
    QVERIFY(f.model.isModified());
    QCOMPARE(f.history.stack().count(), 0);
    // Undoing this dim returns to the imported state, which was never saved, so the mark stays.
    QVERIFY(f.editor.ToggleDim(selection(0)));
    QVERIFY(f.history.undo());
    QVERIFY(f.model.isModified());
}

void CollectionUndoTest::atMostHundredSteps()
{
    Fixture f;
    // Each toggle is one step, and i % 6 cycles through rows 0 to 5.
    for (int i = 0; i < 130; ++i)
        QVERIFY(f.editor.ToggleDim(selection(i % 6)));
    // Only kLimit steps are kept. The older 30 are dropped.
    QCOMPARE(f.history.stack().count(), CollectionUndo::kLimit);
    int back = 0;
    // undo() returns false once nothing is left, which ends the loop.
    while (f.history.undo())
        ++back;
    QCOMPARE(back, 100);
    // The 30 oldest toggles stand: row i % 6 toggled five times for i < 30.
    for (int r = 0; r < 6; ++r)
        QVERIFY(f.model.row(r).dimmed);
    // The saved state was dropped with the oldest steps: nothing leads to it any more, and a
    // sort (which changes the file) then counts as a change for good.
    f.sorter.headerClicked(CollectionModel::NameColumn);
    QVERIFY(f.model.isModified());
    QVERIFY(f.history.undo());
    QVERIFY(f.model.isModified());
}

void CollectionUndoTest::lastEntryDeletedByKeyComesBackWithItsName()
{
    Fixture f;
    const QString single = f.dir.filePath(QStringLiteral("Einer.qav"));
    // The fixture is unmodified, so opening this one-entry file replaces the six-entry one without
    // a question.
    writeCollection(single, {line("Solo", "01.01.2000")});
    f.open(single);
    f.dialogs->answer(MsgResult::Yes);
    // Deleting the last entry by key leaves an empty, unnamed collection, as the next checks show.
    QVERIFY(f.editor.DeleteEntry(selection(0), DeleteBy::Key));
    // The collection became a new one, as before.
    QVERIFY(f.model.isUnnamed());
    QVERIFY(!f.model.isModified());
    QCOMPARE(f.history.stack().undoText(), QStringLiteral("Eintrag löschen"));
    QVERIFY(f.history.undo());
    QCOMPARE(f.model.rowCount(), 1);
    // Undo restores the file path and the shown name as well as the row.
    QCOMPARE(f.model.currentPath(), single);
    QCOMPARE(f.model.shownName(), single);
    QCOMPARE(f.model.entryCount(), 1);
    QVERIFY(f.model.isModified()); // on the safe side: asked before it is lost
    QVERIFY(f.history.redo());
    // Redo repeats the whole step: the collection is unnamed, clean and empty again.
    QVERIFY(f.model.isUnnamed());
    QVERIFY(!f.model.isModified());
    QCOMPARE(f.model.rowCount(), 0);
}

void CollectionUndoTest::bulkStepsReachTheViewsAsFewNotices()
{
    Fixture f;
    QList<CollectorRow> rows;
    // The generated rows vary every field. For i = 30: name N30, date 03.07.1970 (30 % 28 + 1 = 3,
    // 30 % 12 + 1 = 7), symbol 31, not dimmed (30 % 7 = 2). Every seventh row starts dimmed.
    for (int i = 0; i < 3000; ++i)
        rows.append(
            {QStringLiteral("N%1").arg(i % 977),
             QStringLiteral("%1.%2.1970").arg(i % 28 + 1, 2, 10, QChar(u'0')).arg(i % 12 + 1, 2, 10, QChar(u'0')),
             QStringLiteral("Fische"), QString(), 1 + i % 56, i % 7 == 0});
    // Appended directly on the model, so no step is made. The six fixture rows come first.
    f.model.appendRows(rows);
    const QStringList before = rowsOf(f.model);
    // The count is cleared before each undo and redo, so it holds only what that one call sent.
    ModelNotices notices(&f.model);
    // The three steps run in turn, each on the result of the one before: delete the dimmed rows,
    // sort with button 3, invert the dims.
    for (const Step &step : {Step([](Fixture &g) {
                                 g.dialogs->answer(MsgResult::Yes);
                                 QVERIFY(g.editor.DeleteDimmed(selection(0)));
                             }),
                             Step([](Fixture &g) { QVERIFY(g.sorter.sort(3).outcome == Sorter::Outcome::Done); }),
                             Step([](Fixture &g) { g.editor.InvertDim(); })}) {
        step(f);
        const QStringList after = rowsOf(f.model);
        notices.clear();
        QVERIFY(f.history.undo());
        // A bulk undo must reach the views as a single notice, not one per row. The message gives
        // the count on failure.
        QVERIFY2(notices.total() == 1, qPrintable(QString::number(notices.total())));
        notices.clear();
        QVERIFY(f.history.redo());
        QVERIFY2(notices.total() == 1, qPrintable(QString::number(notices.total())));
        QCOMPARE(rowsOf(f.model), after);
    }
    // Undoing all three steps in reverse order must lead back to the rows before the first one.
    while (f.history.undo()) {
    }
    QCOMPARE(rowsOf(f.model), before);
}

void CollectionUndoTest::importThatAddsNothingIsNoStep()
{
    Fixture f;
    const QString vcf = f.write(QStringLiteral("leer.vcf"), "kein vCard\r\n");
    f.dialogs->answerText(vcf);
    // The result of Add is not checked. Only the absence of a step and the unchanged six rows are
    // tested.
    f.files.Add();
    QCOMPARE(f.history.stack().count(), 0);
    QCOMPARE(f.model.rowCount(), 6);
}

QTEST_MAIN(CollectionUndoTest)
#include "test_collectionundo.moc"
