/*
 * Exercises the entry editor of the collection window against a real CollectionModel, with two
 * recording displays for the collector and the editor, a clock fixed at 9 July 2024 and scripted
 * message boxes. Each test builds a Fixture, feeds text through fieldChanged, keyPressed,
 * fieldEntered and fieldLeft, then runs a command such as AddEntry, EditEntry, ApplyEdit,
 * StartMultiChange, DeleteEntry or DeleteDimmed. It then checks the model's rows, entry count and
 * modified flag, what the editor pushed to the displays, and which boxes were shown. Answers are
 * queued on the scripted dialogs before the command that asks, and the box records are read back
 * afterwards.
 */
#include "collection/collectionmodel.h"
#include "collection/collectordisplay.h"
#include "collection/entryeditor.h"
#include "fixedclock.h"
#include "modelnotices.h"
#include "widgets/scripteddialogs.h"

#include <QMap>
#include <QTest>

#include <functional>

using namespace qav;

// Registering both enums lets the data-driven tests carry DeleteBy and MultiField in addColumn
// rows and read them back with QFETCH.
Q_DECLARE_METATYPE(qav::DeleteBy)
Q_DECLARE_METATYPE(qav::MultiField)

namespace {

using Button = CollectorDisplay::Button;

// Records only the collector calls the tests assert on and turns every other call into a no-op;
// dialogParent gives nullptr, so boxes open with no parent widget.
class RecordingCollector final : public CollectorDisplay {
public:
    // A button that was never set reads back as false through QMap::value, so the button checks
    // cannot tell "switched off" from "never touched".
    void setButtonEnabled(Button b, bool e) override { buttons[int(b)] = e; }
    void setButtonDown(Button, bool) override {}
    void setStatusText(const QString &t) override { status = t; }
    void ShowBusy() override {}
    void ShowReady() override {}
    void setFilling(bool) override {}
    // The bool is stored in an int, so tests compare against 1 and 0, and -1 still shows the call
    // never came.
    void setSortBarShown(bool s) override { sortBar = s; }
    void setContextMenuEnabled(bool e) override { contextMenu = e; }
    void setEntryItemsEnabled(bool e) override { entryItems = e; }
    // Counted rather than flagged so a test can demand exactly one clearing after the last entry
    // is deleted.
    void clearEntryLabels() override { ++labelsCleared; }
    void processEvents() override {}
    void beep() override {}
    QWidget *dialogParent() override { return nullptr; }

    QMap<int, bool> buttons;
    QString status;
    // The -1 start separates "never called" from "switched off"; deleting one entry of many
    // expects entryItems to stay at -1.
    int sortBar = -1; // -1: never set
    int contextMenu = -1;
    int entryItems = -1;
    int labelsCleared = 0;
};

// Keeps the last value of each display call, so every check sees the latest thing the editor
// showed.
class RecordingEditor final : public EditorDisplay {
public:
    void showEditorState(const EditorState &s) override { state = s; }
    // The texts pushed to the widgets, kept apart from the editor's own fieldText, so tests can
    // compare what was shown with what was stored.
    void setFieldText(EditorField f, const QString &t) override { fields[f] = t; }
    void setFocus(EditorFocus f) override { focus = f; }
    void showTab(int t) override { tab = t; }
    void setHelpText(const QString &t) override { help = t; }
    void showEntrySymbol(int s) override { entrySymbol = s; }
    void showSymbolChooser(int first, int framed) override
    {
        chooserFirst = first;
        chooserFramed = framed;
    }

    EditorState state;
    QMap<EditorField, QString> fields;
    // Stay until the editor moves the focus, so a check on Name or Day proves the command set it.
    EditorFocus focus = EditorFocus::Stay;
    int tab = -1;
    QString help;
    int entrySymbol = 0;
    int chooserFirst = 0;
    // -1 until the chooser is first redrawn; after a scroll it reads 0 (nothing framed), after a
    // pick the picked position.
    int chooserFramed = -1;
};

// The zodiac is always "Widder" whatever the date, so these rows do not match their dates; the
// editor's own adds and edits compute the sign again.
CollectorRow makeRow(const QString &name, const QString &date, int symbol = 1, const QString &remark = QString())
{
    CollectorRow r;
    r.name = name;
    r.date = date;
    r.zodiac = QStringLiteral("Widder");
    r.symbol = symbol;
    r.remark = remark;
    return r;
}

} // namespace

// One ScriptedDialogs lives across all tests; init empties its queued answers and records before
// each test.
class EntryEditorTest : public QObject {
    Q_OBJECT

    ScriptedDialogs m_dialogs;
    // Fixed date, so an empty year becomes "2024" on entering the field and added dates are the
    // same on every run.
    FixedClock m_clock{QDate(2024, 7, 9)};

    // Members are built in declaration order, so model, collector and display exist before the
    // editor is given references to them, and the editor is destroyed first.
    struct Fixture {
        CollectionModel model;
        RecordingCollector collector;
        RecordingEditor display;
        EntryEditor editor;
        explicit Fixture(const Clock &clock) : editor(model, collector, display, clock) {}
        // Sets all five fields in the order Name, Day, Month, Year, Remark; the empty default
        // remark also clears one left from an earlier entry.
        void type(const QString &name, const QString &day, const QString &month, const QString &year,
                  const QString &remark = QString())
        {
            editor.fieldChanged(EditorField::Name, name);
            editor.fieldChanged(EditorField::Day, day);
            editor.fieldChanged(EditorField::Month, month);
            editor.fieldChanged(EditorField::Year, year);
            editor.fieldChanged(EditorField::Remark, remark);
        }
        // Ten rows "E0".."E9" from a file: no changes, the count as read.
        void fillTen()
        {
            // Row i gets date 01.01.1950+i, symbol i+1 and remark Ri, so row 2 has symbol 3 and
            // row 7 has symbol 8.
            for (int i = 0; i < 10; ++i)
                model.appendRow(makeRow(QStringLiteral("E%1").arg(i), QStringLiteral("01.01.19%1").arg(50 + i), i + 1,
                                        QStringLiteral("R%1").arg(i)));
            // The entry count is set on its own because appendRow leaves it alone, and the
            // modified flag is cleared so each test starts as if the file had just been read.
            model.setEntryCount(10);
            model.setModified(false);
        }
    };

private Q_SLOTS:
    // Installs the dialogs for every test; cleanup removes them again so no later test reaches
    // this object.
    void init()
    {
        m_dialogs.clear();
        setDialogs(&m_dialogs);
    }
    void cleanup() { setDialogs(nullptr); }

    // A fresh editor is in NewEntry mode with the five fields (values 0 to 4) and the chooser
    // enabled; chosenSymbol 0 means nothing has been picked yet.
    void startsInNewEntryMode()
    {
        Fixture f(m_clock);
        const EditorState &s = f.editor.state();
        QCOMPARE(s.mode, EditorMode::NewEntry);
        QVERIFY(s.newVisible() && !s.editVisible() && !s.kollektivVisible());
        for (int i = 0; i < 5; ++i)
            QVERIFY(s.isEnabled(EditorField(i)));
        QVERIFY(s.chooserEnabled);
        QCOMPARE(f.editor.chosenSymbol(), 0);
    }

    // 29.02 of an open year is no date (3333 has no leap day); 28.02 is.
    void addEntryRefusesFeb29OfOpenYear()
    {
        // "----" is an open year; the date check treats it as a year without a leap day.
        Fixture f(m_clock);
        f.type(QStringLiteral("Schalttag"), QStringLiteral("29"), QStringLiteral("02"), QStringLiteral("----"));
        // The refusal leaves the model empty and unmodified, shows exactly one critical box and
        // puts the focus on the day.
        QVERIFY(!f.editor.AddEntry());
        QCOMPARE(f.model.rowCount(), 0);
        QVERIFY(!f.model.isModified());
        const QList<DialogRecord> boxes = m_dialogs.messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Kein gültiges Datum !"));
        QCOMPARE(boxes[0].title, QStringLiteral("Sammlungen"));
        QCOMPARE(boxes[0].icon, MsgIcon::Critical);
        QCOMPARE(f.display.focus, EditorFocus::Day);

        // Only the day changes; name, month and the open year stay, and 28.02 yields the sign
        // Fische.
        f.editor.fieldChanged(EditorField::Day, QStringLiteral("28"));
        QVERIFY(f.editor.AddEntry());
        QCOMPARE(f.model.rowCount(), 1);
        QCOMPARE(f.model.row(0).date, QStringLiteral("28.02.----"));
        QCOMPARE(f.model.row(0).zodiac, QStringLiteral("Fische"));
    }

    void addEntry()
    {
        Fixture f(m_clock);
        // The count starts at 4 with no rows in the model; the add raises it to 5, which shows the
        // count is kept apart from rowCount.
        f.model.setEntryCount(4);
        f.type(QStringLiteral("Oma"), QStringLiteral("15"), QStringLiteral("03"), QStringLiteral("1950"),
               QStringLiteral("Geburtstag"));
        QVERIFY(f.editor.AddEntry());
        QCOMPARE(f.model.rowCount(), 1);
        const CollectorRow &r = f.model.row(0);
        QCOMPARE(r.name, QStringLiteral("Oma"));
        QCOMPARE(r.date, QStringLiteral("15.03.1950"));
        QCOMPARE(r.zodiac, QStringLiteral("Fische"));
        QCOMPARE(r.remark, QStringLiteral("Geburtstag"));
        QVERIFY(!r.dimmed);
        QCOMPARE(f.model.entryCount(), 5);
        QVERIFY(f.model.isModified());
        // The first entry switches on Export, Search, Add and SaveAs, the entry items and the sort
        // bar.
        for (Button b : {Button::Export, Button::Search, Button::Add, Button::SaveAs})
            QVERIFY(f.collector.buttons.value(int(b)));
        QCOMPARE(f.collector.entryItems, 1);
        QCOMPARE(f.collector.sortBar, 1);
        // After a successful add the state reports New as not enabled, while the fields keep their
        // text.
        QVERIFY(!f.editor.state().newEnabled);
        QCOMPARE(f.display.focus, EditorFocus::Name);
        // The editor keeps its contents for the next entry.
        QCOMPARE(f.editor.fieldText(EditorField::Remark), QStringLiteral("Geburtstag"));
    }

    // Without a pick the entry gets 56; once a symbol was picked, every following new entry
    // gets it too.
    void symbolKeptAcrossEntries()
    {
        // With nothing picked the entry gets symbol 56.
        Fixture f(m_clock);
        f.type(QStringLiteral("Eins"), QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("1990"));
        QVERIFY(f.editor.AddEntry());
        QCOMPARE(f.model.row(0).symbol, 56);

        // A pick is a position among the shown pictures, counted from 1: first 10, position 3
        // gives 10+3-1 = 12.
        f.editor.scrollSymbols(10);
        QCOMPARE(f.display.chooserFirst, 10);
        QCOMPARE(f.display.chooserFramed, 0);
        f.editor.pickSymbol(3);
        QCOMPARE(f.editor.chosenSymbol(), 12);
        QCOMPARE(f.display.chooserFramed, 3);
        QCOMPARE(f.display.entrySymbol, 12);
        QVERIFY(f.editor.AddEntry());
        QVERIFY(f.editor.AddEntry());
        QCOMPARE(f.model.row(1).symbol, 12);
        QCOMPARE(f.model.row(2).symbol, 12);

        // The space bar on the scroll bar picks the first picture.
        f.editor.scrollSymbols(51);
        // With first 51 the space bar takes position 1, so 51; a pick also makes New enabled
        // again.
        f.editor.spaceOnScrollBar();
        QCOMPARE(f.editor.chosenSymbol(), 51);
        QVERIFY(f.editor.state().newEnabled);
        // The scroll bar runs 1..51.
        f.editor.scrollSymbols(60);
        QCOMPARE(f.editor.chooserFirst(), 51);
    }

    void doubleQuoteRefused()
    {
        Fixture f(m_clock);
        // The FieldText only describes the widget; the refused quote leaves the editor's own Name
        // empty, because no text was ever taken into it.
        const KeyResult r =
            f.editor.keyPressed(EditorField::Name, FieldText::atEnd(QStringLiteral("Max")), {0, QStringLiteral("\"")});
        QCOMPARE(r.effect, KeyEffect::Refuse);
        QCOMPARE(f.display.help, editorhelp::quoteRefused());
        QCOMPARE(f.editor.fieldText(EditorField::Name), QString());

        // Pasted quotes are taken out again.
        f.display.help.clear();
        // fieldChanged returns the cleaned text, pushes it back to the widget and shows the same
        // quote hint as a typed quote.
        QCOMPARE(f.editor.fieldChanged(EditorField::Remark, QStringLiteral("Das \"Fest\"")),
                 QStringLiteral("Das Fest"));
        QCOMPARE(f.display.fields.value(EditorField::Remark), QStringLiteral("Das Fest"));
        QCOMPARE(f.editor.fieldText(EditorField::Remark), QStringLiteral("Das Fest"));
        QCOMPARE(f.display.help, editorhelp::quoteRefused());
    }

    // The keys move through the editor: Enter in the name, ".", Enter in the year; a name
    // shorter than two characters sends the user back to it.
    void keyboardFlow()
    {
        Fixture f(m_clock);
        // Entering an empty name returns no replacement text and shows the name's focus hint; with
        // empty fields New is off.
        QCOMPARE(f.editor.fieldEntered(EditorField::Name), QString());
        QCOMPARE(f.display.help, editorhelp::focus(EditorField::Name));
        QVERIFY(!f.editor.state().newEnabled);
        f.editor.fieldChanged(EditorField::Name, QStringLiteral("A"));
        // Return in the name moves on to the day even for the one-letter "A"; fieldLeft returns
        // false, meaning the focus is not held.
        KeyResult r = f.editor.keyPressed(EditorField::Name, FieldText::atEnd(QStringLiteral("A")),
                                          {Qt::Key_Return, QStringLiteral("\r")});
        QCOMPARE(r.moveTo, EditorFocus::Day);
        QVERIFY(!f.editor.fieldLeft(EditorField::Name));

        f.editor.fieldEntered(EditorField::Day);
        // With the whole day selected, typing "5" is accepted as "5", and name plus day are enough
        // for New to be enabled.
        r = f.editor.keyPressed(EditorField::Day, FieldText::selected(QString()), {0, QStringLiteral("5")});
        QCOMPARE(r.effect, KeyEffect::Accept);
        QCOMPARE(f.editor.fieldText(EditorField::Day), QStringLiteral("5"));
        QVERIFY(f.editor.state().newEnabled);
        // Leaving the day pads it to "05" in both the editor and the widget; the month is padded
        // the same way.
        QVERIFY(!f.editor.fieldLeft(EditorField::Day));
        QCOMPARE(f.editor.fieldText(EditorField::Day), QStringLiteral("05"));
        QCOMPARE(f.display.fields.value(EditorField::Day), QStringLiteral("05"));

        f.editor.fieldChanged(EditorField::Month, QStringLiteral("3"));
        QVERIFY(!f.editor.fieldLeft(EditorField::Month));
        QCOMPARE(f.editor.fieldText(EditorField::Month), QStringLiteral("03"));

        // An empty year takes this year on entering.
        QCOMPARE(f.editor.fieldEntered(EditorField::Year), QStringLiteral("2024"));
        QCOMPARE(f.display.help, editorhelp::focus(EditorField::Year));
        // Return in the year checks the name: "A" sends the focus back to Name and turns New off,
        // "Anna" moves on to Remark.
        r = f.editor.keyPressed(EditorField::Year, FieldText::selected(QStringLiteral("2024")),
                                {Qt::Key_Return, QStringLiteral("\r")});
        QCOMPARE(r.moveTo, EditorFocus::Name); // "A" is too short
        QVERIFY(!f.editor.state().newEnabled);

        f.editor.fieldChanged(EditorField::Name, QStringLiteral("Anna"));
        r = f.editor.keyPressed(EditorField::Year, FieldText::selected(QStringLiteral("2024")),
                                {Qt::Key_Return, QStringLiteral("\r")});
        QCOMPARE(r.moveTo, EditorFocus::Remark);
        QVERIFY(f.editor.state().newEnabled);
        // Return in the remark moves the focus to the button, and the add then takes the year
        // filled in on entering.
        r = f.editor.keyPressed(EditorField::Remark, FieldText::atEnd(QString()),
                                {Qt::Key_Return, QStringLiteral("\r")});
        QCOMPARE(r.moveTo, EditorFocus::Button);
        QVERIFY(f.editor.AddEntry());
        QCOMPARE(f.model.row(0).date, QStringLiteral("05.03.2024"));

        // An empty name keeps the focus.
        f.editor.fieldChanged(EditorField::Name, QString());
        // fieldLeft returns true for an empty name, holding the focus there.
        QVERIFY(f.editor.fieldLeft(EditorField::Name));
    }

    void yearMinusGoesToRemark()
    {
        Fixture f(m_clock);
        // A minus in the year replaces the selection with "----" and jumps to the remark; leaving
        // keeps "----" rather than padding it or putting in the current year.
        const KeyResult r = f.editor.keyPressed(EditorField::Year, FieldText::selected(QStringLiteral("2024")),
                                                {Qt::Key_Minus, QStringLiteral("-")});
        QCOMPARE(r.effect, KeyEffect::Replace);
        QCOMPARE(r.field.text, QStringLiteral("----"));
        QCOMPARE(r.moveTo, EditorFocus::Remark);
        QCOMPARE(f.editor.fieldText(EditorField::Year), QStringLiteral("----"));
        QVERIFY(!f.editor.fieldLeft(EditorField::Year));
        QCOMPARE(f.editor.fieldText(EditorField::Year), QStringLiteral("----"));
    }

    void editThenApply()
    {
        Fixture f(m_clock);
        f.fillTen();
        // Row 3 becomes an open-year date with symbol 7 and remark "alt", so the loaded fields and
        // the symbol can be checked.
        f.model.setRow(3,
                       makeRow(QStringLiteral("Heiligabend"), QStringLiteral("24.12.----"), 7, QStringLiteral("alt")));
        // A symbol picked for earlier new entries does not reach the edited one.
        f.editor.pickSymbol(5);
        // The first value is the highlighted row, the second the entry numbers; editing switches
        // to tab 1 with Edit showing and not enabled until something changes.
        QVERIFY(f.editor.EditEntry({3, {3}}));
        QCOMPARE(f.editor.mode(), EditorMode::Edit);
        QCOMPARE(f.display.tab, 1);
        QVERIFY(f.editor.state().editVisible() && !f.editor.state().newVisible());
        QVERIFY(!f.editor.state().editEnabled);
        QCOMPARE(f.display.fields.value(EditorField::Name), QStringLiteral("Heiligabend"));
        QCOMPARE(f.display.fields.value(EditorField::Day), QStringLiteral("24"));
        QCOMPARE(f.display.fields.value(EditorField::Month), QStringLiteral("12"));
        QCOMPARE(f.display.fields.value(EditorField::Year), QStringLiteral("----"));
        QCOMPARE(f.display.fields.value(EditorField::Remark), QStringLiteral("alt"));
        QCOMPARE(f.display.entrySymbol, 7);

        // A change of the day alone is enough to apply.
        f.editor.fieldChanged(EditorField::Day, QStringLiteral("25"));
        QVERIFY(f.editor.state().editEnabled);
        f.editor.fieldChanged(EditorField::Remark, QStringLiteral("neu"));
        QVERIFY(f.editor.ApplyEdit());
        const CollectorRow &r = f.model.row(3);
        QCOMPARE(r.name, QStringLiteral("Heiligabend"));
        QCOMPARE(r.date, QStringLiteral("25.12.----"));
        QCOMPARE(r.zodiac, QStringLiteral("Steinbock"));
        QCOMPARE(r.remark, QStringLiteral("neu"));
        QCOMPARE(r.symbol, 7);
        QCOMPARE(f.model.rowCount(), 10);
        QCOMPARE(f.model.entryCount(), 10);
        QVERIFY(f.model.isModified());
        // After applying, the editor goes back to tab 0 and NewEntry mode, and the sort bar is
        // shown.
        QCOMPARE(f.display.tab, 0);
        QCOMPARE(f.editor.mode(), EditorMode::NewEntry);
        QCOMPARE(f.collector.sortBar, 1);

        // A symbol picked while editing is taken.
        QVERIFY(f.editor.EditEntry({3, {3}}));
        f.editor.scrollSymbols(20);
        f.editor.pickSymbol(1);
        QVERIFY(f.editor.ApplyEdit());
        QCOMPARE(f.model.row(3).symbol, 20);
    }

    // An empty name cannot be taken by a button either: as when leaving the field, the
    // focus goes back to the name and nothing changes (no question is asked).
    void emptyNameRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Änderung annehmen") << "edit";
        QTest::newRow("multi-change of the name") << "multi";
        QTest::newRow("Hinzufügen") << "add";
    }
    // Row 4 is dimmed so a multi-change has a target; StartMultiChange fails when nothing is
    // dimmed.
    void emptyNameRefused()
    {
        QFETCH(QString, command);
        Fixture f(m_clock);
        f.fillTen();
        f.model.setDimmed(4, true);
        const QList<CollectorRow> before = f.model.rows();
        bool taken = true;
        if (command == QLatin1String("edit")) {
            QVERIFY(f.editor.EditEntry({4, {4}}));
            f.editor.fieldChanged(EditorField::Name, QString());
            QVERIFY(f.editor.state().editEnabled);
            taken = f.editor.ApplyEdit();
            // The editor stays in Edit mode, so the user can fix the name without starting again.
            QCOMPARE(f.editor.mode(), EditorMode::Edit);
        } else if (command == QLatin1String("multi")) {
            QVERIFY(f.editor.StartMultiChange(MultiField::Name));
            f.editor.fieldChanged(EditorField::Name, QString());
            // A Yes is queued, but the empty box record shows it was never asked for.
            m_dialogs.answer(MsgResult::Yes);
            taken = f.editor.ApplyMultiChange();
            QCOMPARE(f.editor.mode(), EditorMode::MultiChange);
        } else {
            f.type(QString(), QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("1990"));
            taken = f.editor.AddEntry();
        }
        // Whichever command ran, it is refused with the focus on the name, and rows and modified
        // flag are as before.
        QVERIFY(!taken);
        QCOMPARE(f.display.focus, EditorFocus::Name);
        QCOMPARE(f.model.rows(), before);
        QVERIFY(!f.model.isModified());
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    // Image2 shows the symbol the next new entry gets: after an edit without a pick (applied
    // or left) it goes back from the edited entry's symbol to the one picked before.
    void entrySymbolAfterAnEdit_data()
    {
        QTest::addColumn<bool>("apply");
        QTest::newRow("applied") << true;
        QTest::newRow("left by the tab") << false;
    }
    void entrySymbolAfterAnEdit()
    {
        QFETCH(bool, apply);
        Fixture f(m_clock);
        // Picking position 3 at first 10 gives 12, the symbol the next new entry would get.
        f.fillTen(); // row 2 has symbol 3
        f.editor.scrollSymbols(10);
        f.editor.pickSymbol(3);
        QCOMPARE(f.display.entrySymbol, 12);
        // While editing, Image2 and entrySymbol show the edited row's 3; after applying or leaving
        // they show 12 again, and the next add uses it.
        QVERIFY(f.editor.EditEntry({2, {2}}));
        QCOMPARE(f.display.entrySymbol, 3);
        QCOMPARE(f.editor.entrySymbol(), 3);
        f.editor.fieldChanged(EditorField::Remark, QStringLiteral("neu"));
        if (apply)
            QVERIFY(f.editor.ApplyEdit());
        else
            f.editor.CancelEdit();
        QCOMPARE(f.model.row(2).symbol, 3);
        QCOMPARE(f.display.entrySymbol, 12);
        QCOMPARE(f.editor.entrySymbol(), 12);
        f.type(QStringLiteral("Neu"), QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("1990"));
        QVERIFY(f.editor.AddEntry());
        QCOMPARE(f.model.rows().constLast().symbol, f.display.entrySymbol);

        // Nothing picked before: the edited entry's symbol is the next one's (the design's
        // rule), or 56 when the edit was left.
        Fixture g(m_clock);
        g.fillTen();
        QVERIFY(g.editor.EditEntry({2, {2}}));
        g.editor.fieldChanged(EditorField::Remark, QStringLiteral("neu"));
        if (apply)
            QVERIFY(g.editor.ApplyEdit());
        else
            g.editor.CancelEdit();
        g.type(QStringLiteral("Neu"), QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("1990"));
        QVERIFY(g.editor.AddEntry());
        QCOMPARE(g.display.entrySymbol, apply ? 3 : 56);
        QCOMPARE(g.model.rows().constLast().symbol, g.display.entrySymbol);
    }

    // 31.04 does not exist: one box, the row keeps 01.01.1950, the model stays unmodified and the
    // edit stays open.
    void applyEditRefusesABadDate()
    {
        Fixture f(m_clock);
        f.fillTen();
        QVERIFY(f.editor.EditEntry({0, {0}}));
        f.editor.fieldChanged(EditorField::Day, QStringLiteral("31"));
        f.editor.fieldChanged(EditorField::Month, QStringLiteral("04"));
        QVERIFY(!f.editor.ApplyEdit());
        QCOMPARE(m_dialogs.messages().size(), 1);
        QCOMPARE(m_dialogs.messages()[0].text, QStringLiteral("Kein gültiges Datum !"));
        QCOMPARE(f.model.row(0).date, QStringLiteral("01.01.1950"));
        QVERIFY(!f.model.isModified());
        QCOMPARE(f.editor.mode(), EditorMode::Edit);
    }

    void editNeedsAnEntry()
    {
        Fixture f(m_clock);
        // Without entries the box asks for some to be made or opened first; after filling, a call
        // with no highlighted row is still refused and the mode stays NewEntry.
        QVERIFY(!f.editor.EditEntry({-1, {}}));
        QCOMPARE(m_dialogs.messages().size(), 1);
        QCOMPARE(m_dialogs.messages()[0].title, QStringLiteral("QAV 2.0 - Sammlungen"));
        QCOMPARE(m_dialogs.messages()[0].text,
                 QStringLiteral("Bevor Sie Einträge bearbeiten können, müssen welche vorhanden sein.\n"
                                "Erstellen Sie Einträge oder öffnen Sie eine Sammmlung."));
        f.fillTen();
        QVERIFY(!f.editor.EditEntry({-1, {}}));
        QCOMPARE(f.editor.mode(), EditorMode::NewEntry);
    }

    // Leaving the editor tab cancels an edit or a multi-change.
    void cancelEdit()
    {
        // All rows dimmed so the symbol multi-change can start; cancelling it gives back a default
        // EditorState.
        Fixture f(m_clock);
        f.fillTen();
        f.editor.DimAll();
        QVERIFY(f.editor.StartMultiChange(MultiField::Symbol));
        f.editor.CancelEdit();
        QCOMPARE(f.editor.state(), EditorState{});
        QVERIFY(f.editor.EditEntry({2, {2}}));
        f.editor.CancelEdit();
        QCOMPARE(f.editor.mode(), EditorMode::NewEntry);
        // After cancelling, ApplyEdit has nothing to apply and returns false; NewEntry shows the
        // editor tab again.
        QVERIFY(!f.editor.ApplyEdit());
        QVERIFY(!f.model.isModified());
        f.editor.NewEntry();
        QCOMPARE(f.display.tab, 1);
    }

    // The last entry deleted: by the key the collection becomes a new one without changes;
    // by the menu it keeps its name and is modified.
    void deleteLastEntry_data()
    {
        // Key turns the collection into an unmodified "unbenannt.QAV" with its buttons off; Menu
        // keeps the path, marks it modified and leaves the buttons on.
        QTest::addColumn<DeleteBy>("by");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("buttons");
        QTest::newRow("key") << DeleteBy::Key << "unbenannt.QAV" << false << false;
        QTest::newRow("menu") << DeleteBy::Menu << "/home/u/Jahrestage.qav" << true << true;
    }
    void deleteLastEntry()
    {
        QFETCH(DeleteBy, by);
        QFETCH(QString, shownName);
        QFETCH(bool, modified);
        QFETCH(bool, buttons);
        Fixture f(m_clock);
        f.model.setCurrentPath(QStringLiteral("/home/u/Jahrestage.qav"));
        f.model.setShownName(QStringLiteral("/home/u/Jahrestage.qav"));
        f.model.appendRow(makeRow(QStringLiteral("Opa"), QStringLiteral("01.05.1920")));
        f.model.setEntryCount(1);
        // The Yes answers the delete question that the last row's removal asks first.
        m_dialogs.answer(MsgResult::Yes);
        QVERIFY(f.editor.DeleteEntry({0, {0}}, by));
        QCOMPARE(f.model.rowCount(), 0);
        QCOMPARE(f.model.entryCount(), 0);
        // In both cases the current path follows the shown name.
        QCOMPARE(f.model.shownName(), shownName);
        QCOMPARE(f.model.currentPath(), shownName);
        QCOMPARE(f.model.isModified(), modified);
        for (Button b : {Button::Export, Button::Search, Button::Add, Button::SaveAs})
            QCOMPARE(f.collector.buttons.value(int(b)), buttons);
        // Either way the last deletion switches off the entry items, clears the labels once and
        // hides the sort bar.
        QCOMPARE(f.collector.entryItems, 0);
        QCOMPARE(f.collector.labelsCleared, 1);
        QCOMPARE(f.collector.sortBar, 0);

        const QList<DialogRecord> boxes = m_dialogs.messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("QAV 2.0 - Sammlungen"));
        // The name is quoted with a leading space between the quote marks.
        QCOMPARE(boxes[0].text, QStringLiteral("Sind Sie sicher, daß Sie den Jahrestag\n\" Opa\"\n"
                                               "aus der Vorlage entfernen möchten ?"));
        QCOMPARE(boxes[0].icon, MsgIcon::Question);
        QCOMPARE(boxes[0].buttons, MsgButtons::YesNo);
    }

    void deleteEntryOfMany_data()
    {
        QTest::addColumn<DeleteBy>("by");
        QTest::newRow("key") << DeleteBy::Key;
        QTest::newRow("menu") << DeleteBy::Menu;
    }
    void deleteEntryOfMany()
    {
        QFETCH(DeleteBy, by);
        Fixture f(m_clock);
        f.fillTen();
        // No keeps all ten rows; Yes removes row 4 so E5 moves into its place and the count drops
        // to 9.
        m_dialogs.answer(MsgResult::No);
        QVERIFY(!f.editor.DeleteEntry({4, {4}}, by));
        QCOMPARE(f.model.rowCount(), 10);
        m_dialogs.answer(MsgResult::Yes);
        QVERIFY(f.editor.DeleteEntry({4, {4}}, by));
        QCOMPARE(f.model.rowCount(), 9);
        QCOMPARE(f.model.row(4).name, QStringLiteral("E5"));
        QCOMPARE(f.model.entryCount(), 9);
        QVERIFY(f.model.isModified());
        // Removing one of many leaves the entry items alone, so the recorded value is still the
        // never-set -1.
        QCOMPARE(f.collector.entryItems, -1); // untouched
        // Nothing without a highlighted row or an entry number.
        QVERIFY(!f.editor.DeleteEntry({4, {}}, by));
        QVERIFY(!f.editor.DeleteEntry({-1, {4}}, by));
        // The two refused calls ask nothing: only the No and Yes questions were recorded.
        QCOMPARE(m_dialogs.messages().size(), 2);
    }

    // Each question before entries are lost or overwritten defaults to No: answered by its
    // default button (Return), nothing changes.
    void questionsThatLoseDataDefaultToNo_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("delete by key") << "key";
        QTest::newRow("delete by menu") << "menu";
        QTest::newRow("delete the selection") << "dimmed";
        QTest::newRow("multi-change of the name") << "name";
        QTest::newRow("multi-change of the remark") << "remark";
        QTest::newRow("multi-change of the symbol") << "symbol";
    }
    // No answer is queued before the command, so its outcome rests on the default button alone.
    void questionsThatLoseDataDefaultToNo()
    {
        QFETCH(QString, command);
        Fixture f(m_clock);
        f.fillTen();
        // Row 3 is dimmed so both the dimmed delete and the multi-change have a row to work on.
        f.model.setDimmed(3, true);
        const QList<CollectorRow> before = f.model.rows();
        bool done = true;
        if (command == QLatin1String("key") || command == QLatin1String("menu")) {
            done = f.editor.DeleteEntry({3, {3}}, command == QLatin1String("key") ? DeleteBy::Key : DeleteBy::Menu);
        } else if (command == QLatin1String("dimmed")) {
            done = f.editor.DeleteDimmed({3, {3}});
        } else {
            const MultiField field = command == QLatin1String("name")     ? MultiField::Name
                                     : command == QLatin1String("remark") ? MultiField::Remark
                                                                          : MultiField::Symbol;
            QVERIFY(f.editor.StartMultiChange(field));
            // Name and remark are both filled whatever field is chosen, so the multi-change has a
            // new value in each case.
            f.editor.fieldChanged(EditorField::Name, QStringLiteral("Neu"));
            f.editor.fieldChanged(EditorField::Remark, QStringLiteral("Neu"));
            done = f.editor.ApplyMultiChange();
        }
        QVERIFY(!done);
        QCOMPARE(m_dialogs.messages().size(), 1);
        QCOMPARE(m_dialogs.messages()[0].buttons, MsgButtons::YesNo);
        QCOMPARE(m_dialogs.messages()[0].defaultButton, MsgResult::No);
        QCOMPARE(f.model.rows(), before);
        QVERIFY(!f.model.isModified());
    }

    // ToggleDim refuses an empty list and a call with no entry numbers; otherwise it flips each
    // listed entry, so {3, 4} after {1, 3} leaves 1 and 4.
    void dimming()
    {
        Fixture f(m_clock);
        QVERIFY(!f.editor.ToggleDim({0, {0}})); // empty list
        f.fillTen();
        QVERIFY(!f.editor.ToggleDim({0, {}}));
        QVERIFY(f.editor.ToggleDim({1, {1, 3}}));
        auto dimmed = [&] {
            QList<int> d;
            for (int r = 0; r < f.model.rowCount(); ++r)
                if (f.model.row(r).dimmed)
                    d.append(r);
            return d;
        };
        QCOMPARE(dimmed(), (QList<int>{1, 3}));
        QVERIFY(f.editor.ToggleDim({3, {3, 4}}));
        QCOMPARE(dimmed(), (QList<int>{1, 4}));
        // Inverting 1 and 4 dims the other eight rows; dimming never marks the model modified.
        f.editor.InvertDim();
        QCOMPARE(dimmed(), (QList<int>{0, 2, 3, 5, 6, 7, 8, 9}));
        f.editor.DimAll();
        QCOMPARE(dimmed().size(), 10);
        f.editor.DimNone();
        QVERIFY(dimmed().isEmpty());
        QVERIFY(!f.model.isModified());
    }

    void deleteDimmed()
    {
        Fixture f(m_clock);
        f.fillTen();
        // Rows 0, 4, 5 and 9 dimmed: after Yes, E1 E2 E3 E6 E7 E8 remain and the count is 6.
        for (int r : {0, 4, 5, 9})
            f.model.setDimmed(r, true);
        m_dialogs.answer(MsgResult::No);
        QVERIFY(!f.editor.DeleteDimmed({0, {0}}));
        QCOMPARE(f.model.rowCount(), 10);
        // Without entry numbers nothing is asked, so two boxes are recorded: the refused No and
        // the applied Yes.
        QVERIFY(!f.editor.DeleteDimmed({0, {}}));
        m_dialogs.answer(MsgResult::Yes);
        QVERIFY(f.editor.DeleteDimmed({0, {0}}));
        QStringList names;
        for (const CollectorRow &r : f.model.rows())
            names << r.name;
        QCOMPARE(names, (QStringList{"E1", "E2", "E3", "E6", "E7", "E8"}));
        QCOMPARE(f.model.entryCount(), 6);
        QVERIFY(f.model.isModified());
        const QList<DialogRecord> boxes = m_dialogs.messages();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].text, QStringLiteral("ACHTUNG !! Alle abgeblendeten Jahrestage werde gelöscht !\n"
                                               "Sind Sie sicher, daß Sie die Auswahl entfernen möchten ?"));

        // Modified also when nothing was dimmed; the count never goes below 0.
        f.model.setModified(false);
        m_dialogs.answer(MsgResult::Yes);
        QVERIFY(f.editor.DeleteDimmed({0, {0}}));
        QCOMPARE(f.model.rowCount(), 6);
        QVERIFY(f.model.isModified());

        // The count is set to 2 while six rows are dimmed; deleting six leaves it at 0 rather than
        // -4, and the entry items and sort bar switch off.
        f.editor.DimAll();
        f.model.setEntryCount(2);
        m_dialogs.answer(MsgResult::Yes);
        QVERIFY(f.editor.DeleteDimmed({0, {0}}));
        QCOMPARE(f.model.rowCount(), 0);
        QCOMPARE(f.model.entryCount(), 0);
        QCOMPARE(f.collector.entryItems, 0);
        QCOMPARE(f.collector.sortBar, 0);

        // An empty list: the context menu is switched off, nothing asked.
        QVERIFY(!f.editor.DeleteDimmed({-1, {}}));
        QCOMPARE(f.collector.contextMenu, 0);
        QCOMPARE(m_dialogs.messages().size(), 4);
    }

    // Dimming all, none or the others and deleting the dimmed rows each reach the views as
    // one notice, however many rows change; a few runs of deleted rows go as removals.
    void bulkDimAndDeleteAreOneNotice()
    {
        // 3000 rows are added in one go; ModelNotices counts every notice the model sends to its
        // views.
        Fixture f(m_clock);
        QList<CollectorRow> rows;
        for (int i = 0; i < 3000; ++i)
            rows.append(makeRow(QStringLiteral("E%1").arg(i), QStringLiteral("01.01.1950"), 1, QString()));
        f.model.appendRows(rows);
        f.model.setEntryCount(3000);
        test::ModelNotices notices(&f.model);
        for (const auto &dim : std::initializer_list<std::function<void()>>{
                 [&] { f.editor.DimAll(); }, [&] { f.editor.DimNone(); }, [&] { f.editor.InvertDim(); }}) {
            notices.clear();
            dim();
            QCOMPARE(notices.total(), 1);
        }
        // Every other row dimmed: 1500 runs, one reset.
        f.editor.DimNone();
        for (int r = 0; r < 3000; r += 2)
            f.model.setDimmed(r, true);
        notices.clear();
        m_dialogs.answer(MsgResult::Yes);
        QVERIFY(f.editor.DeleteDimmed({0, {0}}));
        QCOMPARE(f.model.rowCount(), 1500);
        QCOMPARE(f.model.entryCount(), 1500);
        QCOMPARE(f.model.row(0).name, QStringLiteral("E1"));
        QCOMPARE(f.model.row(1499).name, QStringLiteral("E2999"));
        QCOMPARE(notices.total(), 1);
        // Two runs: two removals.
        f.model.setDimmed(0, true);
        f.model.setDimmed(1000, true);
        f.model.setDimmed(1001, true);
        notices.clear();
        m_dialogs.answer(MsgResult::Yes);
        QVERIFY(f.editor.DeleteDimmed({0, {0}}));
        QCOMPARE(f.model.rowCount(), 1497);
        QCOMPARE(notices.removed.size(), 2);
        QCOMPARE(notices.total(), 2);
    }

    // Three dimmed rows of ten take the new name, remark or symbol; the others stay.
    void multiChange_data()
    {
        // Only the first line of the confirmation differs by field; the rest of the text is
        // shared.
        QTest::addColumn<MultiField>("field");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("remark") << MultiField::Remark << "Achtung ! Wenn Sie fortfahren, wird Ihre neue Bemerkung";
        QTest::newRow("name") << MultiField::Name << "Achtung ! Wenn Sie fortfahren, wird Ihre neue Bezeichnung";
        QTest::newRow("symbol") << MultiField::Symbol << "Achtung ! Wenn Sie fortfahren, wird Ihr neues Symbol";
    }
    void multiChange()
    {
        QFETCH(MultiField, field);
        QFETCH(QString, firstLine);
        Fixture f(m_clock);
        f.fillTen();
        // With nothing dimmed the multi-change does not start and the editor stays in NewEntry
        // mode.
        QVERIFY(!f.editor.StartMultiChange(field)); // nothing dimmed
        QCOMPARE(f.editor.mode(), EditorMode::NewEntry);
        const QList<int> chosen{2, 5, 7};
        for (int r : chosen)
            f.model.setDimmed(r, true);
        const QList<CollectorRow> before = f.model.rows();

        // In MultiChange only the chosen field is enabled, the date fields never are, and the
        // chooser only for the symbol.
        QVERIFY(f.editor.StartMultiChange(field));
        const EditorState &s = f.editor.state();
        QCOMPARE(s.mode, EditorMode::MultiChange);
        QVERIFY(s.kollektivVisible() && !s.newVisible() && !s.editVisible());
        QCOMPARE(s.isEnabled(EditorField::Name), field == MultiField::Name);
        QCOMPARE(s.isEnabled(EditorField::Remark), field == MultiField::Remark);
        QVERIFY(!s.isEnabled(EditorField::Day) && !s.isEnabled(EditorField::Month) && !s.isEnabled(EditorField::Year));
        QCOMPARE(s.chooserEnabled, field == MultiField::Symbol);
        QCOMPARE(f.display.tab, 1);

        f.editor.fieldChanged(EditorField::Name, QStringLiteral("Neuer Name"));
        f.editor.fieldChanged(EditorField::Remark, QStringLiteral("Neue Bemerkung"));
        // No leaves every row as before and keeps MultiChange open; Yes changes rows 2, 5 and 7
        // only.
        m_dialogs.answer(MsgResult::No);
        QVERIFY(!f.editor.ApplyMultiChange());
        QCOMPARE(f.model.rows(), before);
        QCOMPARE(f.editor.mode(), EditorMode::MultiChange);

        m_dialogs.answer(MsgResult::Yes);
        QVERIFY(f.editor.ApplyMultiChange());
        for (int r = 0; r < 10; ++r) {
            CollectorRow expected = before[r];
            if (chosen.contains(r)) {
                switch (field) {
                case MultiField::Name: expected.name = QStringLiteral("Neuer Name"); break;
                case MultiField::Remark: expected.remark = QStringLiteral("Neue Bemerkung"); break;
                case MultiField::Symbol: expected.symbol = 56; break; // none picked
                }
            }
            QCOMPARE(f.model.row(r), expected);
        }
        QVERIFY(f.model.isModified());
        QCOMPARE(f.editor.mode(), EditorMode::NewEntry);
        // A finished multi-change enables all five fields and the chooser again and goes back to
        // tab 0.
        for (int i = 0; i < 5; ++i)
            QVERIFY(f.editor.state().isEnabled(EditorField(i)));
        QVERIFY(f.editor.state().chooserEnabled);
        QCOMPARE(f.display.tab, 0);

        // The last record is the box answered with Yes.
        const DialogRecord box = m_dialogs.messages().last();
        QCOMPARE(box.title, QStringLiteral("Mehrfachänderung bestätigen"));
        QCOMPARE(box.icon, MsgIcon::Exclamation);
        QCOMPARE(box.buttons, MsgButtons::YesNo);
        QCOMPARE(box.text, firstLine + QStringLiteral("\nfür ALLE selektierten Jahrestage gültig !\n\n"
                                                      "Wollen Sie das wirklich ?"));
    }

    // Scroll to 30, position 2: the dimmed row 8 gets 30+2-1 = 31, while row 7 keeps its 8 from
    // fillTen.
    void multiChangeOfAPickedSymbol()
    {
        Fixture f(m_clock);
        f.fillTen();
        f.model.setDimmed(8, true);
        QVERIFY(f.editor.StartMultiChange(MultiField::Symbol));
        f.editor.scrollSymbols(30);
        f.editor.pickSymbol(2);
        m_dialogs.answer(MsgResult::Yes);
        QVERIFY(f.editor.ApplyMultiChange());
        QCOMPARE(f.model.row(8).symbol, 31);
        QCOMPARE(f.model.row(7).symbol, 8);
    }

    // Renaming in place strips quotes and marks the model modified; row 10 is past the ten rows 0
    // to 9, so it is refused.
    void renameInPlace()
    {
        Fixture f(m_clock);
        f.fillTen();
        QVERIFY(f.editor.RenameEntry(2, QStringLiteral("Tante \"Emma\"")));
        QCOMPARE(f.model.row(2).name, QStringLiteral("Tante Emma"));
        QVERIFY(f.model.isModified());
        QVERIFY(!f.editor.RenameEntry(10, QStringLiteral("x")));
        // A character the collection file cannot hold is left out, with its hint.
        QVERIFY(f.editor.RenameEntry(3, QStringLiteral("Łucja 🎂")));
        QCOMPARE(f.model.row(3).name, QStringLiteral("ucja "));
        QCOMPARE(f.display.help, QStringLiteral("Das Zeichen (Ł) ist nicht möglich, nehmen Sie L."));
    }

    // Pasted or composed text in name and remark loses what the file cannot hold.
    void charactersTheFileCannotHold()
    {
        // A typed character the file cannot hold is refused with a hint, as a quote is.
        Fixture f(m_clock);
        const KeyResult r =
            f.editor.keyPressed(EditorField::Remark, FieldText::atEnd(QStringLiteral("Tag")), {0, QStringLiteral("ő")});
        QCOMPARE(r.effect, KeyEffect::Refuse);
        QCOMPARE(f.display.help, QStringLiteral("Das Zeichen (ő) ist nicht möglich, nehmen Sie o."));
        // Pasted text keeps ë and drops 李, and the shown field gets the shortened text.
        QCOMPARE(f.editor.fieldChanged(EditorField::Name, QStringLiteral("Zoë 李")), QStringLiteral("Zoë "));
        QCOMPARE(f.display.fields.value(EditorField::Name), QStringLiteral("Zoë "));
        QCOMPARE(f.display.help, QStringLiteral("Das Zeichen (李) ist nicht möglich, nehmen Sie li."));
        // Day, month and year keep their own rules.
        f.display.help.clear();
        // A valid day passes unchanged and adds no hint.
        QCOMPARE(f.editor.fieldChanged(EditorField::Day, QStringLiteral("12")), QStringLiteral("12"));
        QVERIFY(f.display.help.isEmpty());
    }

    // The context menu opens while the collection has a shown name; with that name cleared it is
    // refused with a box.
    void contextMenuAndMouseInfo()
    {
        Fixture f(m_clock);
        QVERIFY(f.editor.ContextMenuRequested());
        f.model.setShownName(QString());
        QVERIFY(!f.editor.ContextMenuRequested());
        QCOMPARE(m_dialogs.messages().size(), 1);
        QCOMPARE(m_dialogs.messages()[0].text,
                 QStringLiteral("Bevor Sie Einträge bearbeiten können, müssen welche vorhanden sein.\n"
                                "Erstellen / öffnen Sie eine Vorlage."));
        // The mouse help becomes the second box, titled for the list and ending with the
        // right-click line.
        f.editor.ShowMouseInfo();
        QCOMPARE(m_dialogs.messages()[1].title, QStringLiteral("Listenfeld im Sammler: Mausfunktionen"));
        QVERIFY(
            m_dialogs.messages()[1].text.endsWith(QStringLiteral("Rechts-Klick + Shift = abblenden / abbl. aufheben")));
    }
};

// QTEST_GUILESS_MAIN starts a QCoreApplication, which is enough because no real widget is created
// in these tests.
QTEST_GUILESS_MAIN(EntryEditorTest)
#include "test_entryeditor.moc"
