// Entry editing and sorting in the collector's real window: keys typed into the real
// editor fields, clicks on the real list, its context menu and the sort tool bar, the
// boxes answered by the scripted dialogs. The rules themselves are tested without a
// window; here the wiring between the widgets and those rules is.

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "collection/entryeditor.h"
#include "collection/sorter.h"
#include "collectorwindow.h"
#include "core/collectionfile.h"
#include "core/settings.h"
#include "testsupport.h"
#include "window/entrypage.h"
#include "window/samtabs.h"
#include "window/searchwindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

using namespace qav;
using namespace qav::test;

namespace {

// One shown window with scripted dialogs, a fixed clock and a folder for collections.
struct Window : CollectorWindow {
    // Centre of the cell's visual rectangle in viewport coordinates, so a click lands on that row
    // as the view shows it now; after a sort the same row number hits whichever entry moved there.
    QPoint rowAt(int row, int column = 0) { return list()->visualRect(list()->model()->index(row, column)).center(); }
    // Left click at the row's centre; with Qt::ControlModifier the row is added to the selection,
    // which dimmingCommandsAndDeleteDimmed uses to pick two rows at once.
    void clickRow(int row, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, mods, rowAt(row));
    }
    // Press and release are sent one by one with Shift held; the tests use this to toggle a row's
    // dimming, and multiChangeOfTheRemark checks afterwards that no context menu is left open.
    void shiftRightClick(int row)
    {
        QTest::mousePress(list()->viewport(), Qt::RightButton, Qt::ShiftModifier, rowAt(row));
        QTest::mouseRelease(list()->viewport(), Qt::RightButton, Qt::ShiftModifier, rowAt(row));
    }
    // Sends the key to the given widget, not to the focused one; the int is cast back to Qt::Key
    // because the data-driven tests carry keys in int columns.
    void key(QWidget *target, int k) { QTest::keyClick(target, Qt::Key(k)); }
    // Types into a field as a user does: the field takes the focus (selecting its text),
    // then the keys.
    void type(QLineEdit *field, const QString &text)
    {
        // A line edit focused with Qt::TabFocusReason selects all of its text, so the typed keys
        // replace what was there, such as the year the field fills in on entry.
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(field, text);
    }
    // The tests read panel 1 for the file name, 2 for the entry count and 5 for the status
    // message.
    QString panel(int n) const { return w->panelText(n); }
    // Each box the scripted dialogs answered, in order; tests count them after an action and check
    // text, title, icon, buttons and default button.
    QList<DialogRecord> boxes() { return dialogs->messages(); }
    // The widget holding the application's focus; the keyboard tests follow it from field to field
    // instead of naming the target of each key.
    QWidget *focus() { return QApplication::focusWidget(); }
    // b counts from one, so sortButton(1) is the first action of the sort tool bar
    // (actions().at(0)).
    QAction *sortButton(int b) { return w->sortToolbar()->actions().at(b - 1); }
    // Names in model order, which is the order the sort, rename and delete tests compare.
    QStringList names()
    {
        QStringList n;
        for (const CollectorRow &r : w->model().rows())
            n << r.name;
        return n;
    }
};

// Ten lines named "Eintrag 0" to "Eintrag 9", dated 01.03.1970 to 10.03.1970 (day i+1 padded to
// two digits, so i = 0 gives "01"), sign "Fische", symbol i+1 and remark "alt i".
QList<QByteArray> ten()
{
    QList<QByteArray> lines;
    for (int i = 0; i < 10; ++i)
        lines << line(QStringLiteral("Eintrag %1").arg(i), QStringLiteral("%1.03.1970").arg(i + 1, 2, 10, QChar(u'0')),
                      "Fische", i + 1, QStringLiteral("alt %1").arg(i));
    return lines;
}

} // namespace

// Every slot builds its own Window, so no test sees another's window, rows or dialog answers.
class EditorWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before each test function; clearing the settings keeps values written by
    // one test, such as the default collection path in noEditWhileReading, out of the next.
    void init() { clearSettings(); }

    // ---- The editor by the keyboard ---------------------------------------------------

    // Insert in the list, then Return from field to field and on the button: an entry goes
    // in by the keyboard alone, and the next one right after it.
    void entriesByTheKeyboardAlone()
    {
        Window c;
        c.list()->setFocus();
        // Insert on the list must switch to the editor tab (index 1) with the focus in the name
        // field and its text selected.
        c.key(c.list(), Qt::Key_Insert);
        QCOMPARE(c->tabs()->currentIndex(), 1);
        QCOMPARE(c.focus(), c.page()->EG_Name);
        QVERIFY(c.page()->EG_Name->hasSelectedText());
        // The second entry has no year and no remark; its date must come out as "24.12.----" and
        // its remark empty.
        const struct {
            const char *name, *day, *month, *year, *remark, *date;
        } entries[] = {{"Anna", "1", "2", "60", "Tante", "01.02.1960"}, {"Bernd", "24", "12", "-", "", "24.12.----"}};
        for (const auto &e : entries) {
            // Keys always go to the current focus widget, so a wrong focus move shows up as a
            // failed QCOMPARE on the next focus check rather than as text in the wrong field.
            QTest::keyClicks(c.focus(), QString::fromUtf8(e.name));
            c.key(c.focus(), Qt::Key_Return);
            QCOMPARE(c.focus(), c.page()->EG_Tag);
            QTest::keyClicks(c.focus(), QString::fromUtf8(e.day));
            // A period in the day field moves on to the month, as a date is typed "24.12".
            c.key(c.focus(), Qt::Key_Period);
            QCOMPARE(c.focus(), c.page()->EG_Monat);
            QTest::keyClicks(c.focus(), QString::fromUtf8(e.month));
            c.key(c.focus(), Qt::Key_Return);
            QCOMPARE(c.focus(), c.page()->EG_Jahr);
            QTest::keyClicks(c.focus(), QString::fromUtf8(e.year));
            // A "-" in the year field moves on by itself, so Return is only pressed after a real
            // year.
            if (QByteArray(e.year) != "-")
                c.key(c.focus(), Qt::Key_Return);
            QCOMPARE(c.focus(), c.page()->EG_REM);
            // With no remark a Backspace is pressed instead; the remark field stays empty and
            // Return then moves on as before.
            if (*e.remark)
                QTest::keyClicks(c.focus(), QString::fromUtf8(e.remark));
            else
                c.key(c.focus(), Qt::Key_Backspace);
            c.key(c.focus(), Qt::Key_Return);
            // Return on the last field reaches the save button, and Return on the button stores
            // the entry and puts the focus back in the name field for the next one.
            QCOMPARE(c.focus(), c.page()->Neu_sichern);
            c.key(c.focus(), Qt::Key_Return);
            QCOMPARE(c.focus(), c.page()->EG_Name);
            // A new entry is appended, so the last row is the one just typed.
            QCOMPARE(c->model().rows().constLast().date, QString::fromUtf8(e.date));
            QCOMPARE(c->model().rows().constLast().remark, QString::fromUtf8(e.remark));
        }
        QCOMPARE(c.names(), (QStringList{"Anna", "Bernd"}));
        // The count panel holds the number, two spaces and "Einträge".
        QCOMPARE(c.panel(2), QStringLiteral("2  Einträge"));
        // Tool action 15 is the save button; adding an entry enables it.
        QVERIFY(c->toolAction(15)->isEnabled());
        // The sort tool bar is shown once entries exist; deleteTheLastEntry checks it is hidden
        // again at zero rows.
        QVERIFY(c->sortBarShown());
        QVERIFY(c.boxes().isEmpty());
        // Escape goes back to the list.
        c.key(c.focus(), Qt::Key_Escape);
        QCOMPARE(c->tabs()->currentIndex(), 0);
        QCOMPARE(c.focus(), c.list());
        // The entry the list shows as current is highlighted too, so Delete asks about it.
        QVERIFY(!c->entryNumber()->text().isEmpty());
        // Answered No beforehand, so the question is recorded but nothing is removed.
        c.dialogs->answer(MsgResult::No);
        c.key(c.list(), Qt::Key_Delete);
        QCOMPARE(c.boxes().size(), 1);
        // The question must name the entry the list shows as current.
        QVERIFY(c.boxes()[0].text.contains(c->model().row(c.list()->currentIndex().row()).name));
    }

    void openYearOn29FebruaryIsRefused()
    {
        Window c;
        // The editor is put in new-entry mode directly, without the list.
        c->editor().NewEntry();
        c.type(c.page()->EG_Name, QStringLiteral("Schalttag"));
        c.type(c.page()->EG_Tag, QStringLiteral("29"));
        c.type(c.page()->EG_Monat, QStringLiteral("02"));
        // A single "-" fills the year with "----" and moves the focus on to the remark.
        c.type(c.page()->EG_Jahr, QStringLiteral("-"));
        QCOMPARE(c.page()->EG_Jahr->text(), QStringLiteral("----"));
        QCOMPARE(c.focus(), c.page()->EG_REM);
        // The save button is enabled although the date cannot exist: the date is checked when the
        // button is clicked.
        QVERIFY(c.page()->Neu_sichern->isEnabled());
        c.page()->Neu_sichern->click();
        QCOMPARE(c.boxes().size(), 1);
        QCOMPARE(c.boxes()[0].text, QStringLiteral("Kein gültiges Datum !"));
        QCOMPARE(c.boxes()[0].title, QStringLiteral("Sammlungen"));
        QCOMPARE(c.boxes()[0].icon, MsgIcon::Critical);
        // The refused entry is not added, the focus goes back to the day field and the save button
        // stays disabled.
        QCOMPARE(c->model().rowCount(), 0);
        QCOMPARE(c.focus(), c.page()->EG_Tag);
        QVERIFY(!c->toolAction(15)->isEnabled());
    }

    // Two digits go to the 1900s, one digit too ("5" gives 1905), three digits are padded to four,
    // a year above 3300 is cut to 3300, letters and a fifth digit are dropped, and "-" gives
    // "----".
    void yearTypedAndLeft_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two digits") << "65"
                                    << "1965";
        QTest::newRow("one digit") << "5"
                                   << "1905";
        QTest::newRow("three digits") << "123"
                                      << "0123";
        QTest::newRow("above 3300") << "4000"
                                    << "3300";
        QTest::newRow("letters refused") << "19a8x0"
                                         << "1980";
        QTest::newRow("a fifth digit refused") << "19801"
                                               << "1980";
        QTest::newRow("minus") << "-"
                               << "----";
    }
    void yearTypedAndLeft()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Window c;
        c->editor().NewEntry();
        QLineEdit *year = c.page()->EG_Jahr;
        c.type(year, typed);
        // Every input except "-" needs a Tab to leave the field, which is when the year is
        // completed.
        if (c.focus() == year) // "-" has moved on by itself
            c.key(year, Qt::Key_Tab);
        QCOMPARE(year->text(), shown);
        // The widget text and the editor's own field text must agree after leaving, and the focus
        // must land on the remark.
        QCOMPARE(c->editor().fieldText(EditorField::Year), shown);
        QCOMPARE(c.focus(), c.page()->EG_REM);
    }

    void yearFieldTakesThisYearAndShowsItsHelp()
    {
        Window c;
        c->editor().NewEntry();
        // Entering an empty year field fills in the current year of the window's fixed clock, all
        // selected, so typed digits replace it.
        c.page()->EG_Jahr->setFocus(Qt::TabFocusReason);
        QCOMPARE(c.page()->EG_Jahr->text(), QStringLiteral("2024"));
        QCOMPARE(c.page()->EG_Jahr->selectedText(), QStringLiteral("2024"));
        QCOMPARE(c->helpLine()->text(), QStringLiteral("Wenn Jahr unerwünscht/unbekannt: - (Minus)drücken."));
    }

    // Up and Right raise a field, Down and Left lower it, wrapping at the ends (day 31 to 01,
    // month 12 to 01 and back); the result is always two digits, so month "5" plus Up gives "06"
    // and day "1" plus Left gives "31".
    void arrowsWrap_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");
        const int day = int(EditorField::Day), month = int(EditorField::Month);
        QTest::newRow("day up from 31") << day << "31" << int(Qt::Key_Up) << "01";
        QTest::newRow("day right from 31") << day << "31" << int(Qt::Key_Right) << "01";
        QTest::newRow("day down from 01") << day << "01" << int(Qt::Key_Down) << "31";
        QTest::newRow("day left from 1") << day << "1" << int(Qt::Key_Left) << "31";
        QTest::newRow("month up from 12") << month << "12" << int(Qt::Key_Up) << "01";
        QTest::newRow("month down from 01") << month << "01" << int(Qt::Key_Down) << "12";
        QTest::newRow("month up from 5") << month << "5" << int(Qt::Key_Up) << "06";
    }
    void arrowsWrap()
    {
        QFETCH(int, field);
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(QString, shown);
        Window c;
        c->editor().NewEntry();
        QLineEdit *edit = c.page()->field(EditorField(field));
        c.type(edit, start);
        c.key(edit, key);
        QCOMPARE(edit->text(), shown);
        // The arrow must neither move the cursor out nor move the focus on; the field keeps it.
        QCOMPARE(c.focus(), edit);
        QCOMPARE(c->editor().fieldText(EditorField(field)), shown);
    }

    void doubleQuoteIsRefused()
    {
        Window c;
        c->editor().NewEntry();
        // A double quote is dropped as it is typed and the help line explains why; the rest of the
        // text stays.
        c.type(c.page()->EG_Name, QStringLiteral("Der \"Chef\""));
        QCOMPARE(c.page()->EG_Name->text(), QStringLiteral("Der Chef"));
        QCOMPARE(c->helpLine()->text(), editorhelp::quoteRefused());
        c.type(c.page()->EG_REM, QStringLiteral("a\"b"));
        QCOMPARE(c.page()->EG_REM->text(), QStringLiteral("ab"));
        // Cleared and typed with keyClicks only, without refocusing, so both quotes in a row are
        // dropped and only "q" remains.
        c.page()->EG_REM->clear();
        QTest::keyClicks(c.page()->EG_REM, QStringLiteral("\"\"q"));
        QCOMPARE(c.page()->EG_REM->text(), QStringLiteral("q"));
        QCOMPARE(c->editor().fieldText(EditorField::Remark), QStringLiteral("q"));
    }

    // A character the collection file (Windows-1252) cannot hold is refused as a key, and
    // left out of pasted text, with a hint on the help line; what the file holds is typed.
    void charactersTheFileCannotHold_data()
    {
        // Each row names the field, the text, whether it is pasted or typed, the text expected in
        // the field and the help line expected after; an empty help means the help line must not
        // change.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("help");
        const int name = int(EditorField::Name);
        const int remark = int(EditorField::Remark);
        QTest::newRow("name: a Polish letter") << name << "Łukasz Wróbel" << false << "ukasz Wróbel"
                                               << "Das Zeichen (Ł) ist nicht möglich, nehmen Sie L.";
        QTest::newRow("remark: a Chinese character") << remark << "Onkel 李" << false << "Onkel "
                                                     << "Das Zeichen (李) ist nicht möglich, nehmen Sie li.";
        QTest::newRow("name: an emoji in one key event") << name << "Anna 🎂" << false << "Anna "
                                                         << "Das Zeichen (🎂) ist in einer Sammlung nicht möglich.";
        // Pasting drops each character the file cannot hold, here Ł and ź, and keeps ó; the hint
        // names the first refused character, Ł.
        QTest::newRow("name: pasted") << name << "Zoë Łódź" << true << "Zoë ód"
                                      << "Das Zeichen (Ł) ist nicht möglich, nehmen Sie L.";
        // Œ and € are in Windows-1252, so they are typed like ö and ß and no hint appears.
        QTest::newRow("name: Western European letters are typed")
            << name << "Jörg Weiß Œuvre €" << false << "Jörg Weiß Œuvre €" << QString();
    }
    void charactersTheFileCannotHold()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(bool, paste);
        QFETCH(QString, shown);
        QFETCH(QString, help);
        Window c;
        c->editor().NewEntry();
        QLineEdit *edit = c.page()->field(EditorField(field));
        // Focused as a user would focus it, so the help line shows the field's own text before
        // anything is typed; that text is the expected one when nothing is refused.
        edit->setFocus(Qt::TabFocusReason);
        const QString before = c->helpLine()->text();
        if (paste) {
            // The whole text arrives in a single insert call, as a paste does.
            edit->insert(typed);
        } else {
            // One key event per character, as a keyboard or an input method sends them.
            for (uint cp : typed.toUcs4()) {
                // toUcs4 returns uint values; the cast hands the single code point to fromUcs4,
                // which expects char32_t.
                const QString text = QString::fromUcs4(reinterpret_cast<const char32_t *>(&cp), 1);
                // Key code 0 with the character as the event text, as an input method sends
                // characters that have no key of their own.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
                QApplication::sendEvent(edit, &press);
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
                QApplication::sendEvent(edit, &release);
            }
        }
        QCOMPARE(edit->text(), shown);
        QCOMPARE(c->editor().fieldText(EditorField(field)), shown);
        QCOMPARE(c->helpLine()->text(), help.isEmpty() ? before : help);
    }

    // ---- Symbols -----------------------------------------------------------------------

    void symbolOfNewEntries()
    {
        Window c;
        // Types a full entry dated 03.04.1999 and clicks the new-entry save button; it relies on
        // the editor staying in new-entry mode between calls.
        auto add = [&](const QString &name) {
            c.type(c.page()->EG_Name, name);
            c.type(c.page()->EG_Tag, QStringLiteral("03"));
            c.type(c.page()->EG_Monat, QStringLiteral("04"));
            c.type(c.page()->EG_Jahr, QStringLiteral("1999"));
            c.page()->Neu_sichern->click();
        };
        c->editor().NewEntry();
        add(QStringLiteral("Ohne"));
        // With no picture picked, a new entry gets symbol 56.
        QCOMPARE(c->model().row(0).symbol, 56);
        // The scroll bar shows 10..15; the third picture is 12.
        c.page()->HSSymbol->setValue(10);
        QCOMPARE(c->editor().chooserFirst(), 10);
        QTest::mouseClick(c.page()->Image1[2], Qt::LeftButton);
        // Picking a picture checks it and unchecks the one checked before.
        QVERIFY(c.page()->Image1[2]->isChecked());
        QVERIFY(!c.page()->Image1[0]->isChecked());
        QCOMPARE(c.page()->shownEntrySymbol(), 12);
        // The picked symbol stays for every new entry after it until another is picked.
        add(QStringLiteral("Mit"));
        QCOMPARE(c->model().row(1).symbol, 12);
        add(QStringLiteral("Danach"));
        QCOMPARE(c->model().row(2).symbol, 12);
        // Moving the scroll bar takes the frame away; the space bar on it picks picture 1.
        c.page()->HSSymbol->setFocus();
        QCOMPARE(c->helpLine()->text(), editorhelp::scrollBarFocus());
        c.key(c.page()->HSSymbol, Qt::Key_Right);
        QCOMPARE(c->editor().chooserFirst(), 11);
        QVERIFY(!c.page()->Image1[2]->isChecked());
        c.key(c.page()->HSSymbol, Qt::Key_Space);
        // The space bar picks the first visible picture, which is the chooser's first value, 11.
        QCOMPARE(c->editor().chosenSymbol(), 11);
        QVERIFY(c.page()->Image1[0]->isChecked());
        QVERIFY(c.page()->Neu_sichern->isEnabled());
    }

    // ---- Editing, deleting, dimming from the list ---------------------------------------

    void editByDoubleClickThenSave()
    {
        Window c;
        const QString p =
            c.open({line("Anna", "01.02.1960", "Wassermann", 3, "Tante"), line("Bernd", "24.12.3333", "Steinbock", 12),
                    line("Carla", "05.03.1980", "Fische", 56, "Kollegin")});
        const QByteArray before = readBytes(p);
        // The single click first makes row 1 current, so the double click edits Bernd.
        c.clickRow(1);
        QTest::mouseDClick(c.list()->viewport(), Qt::LeftButton, {}, c.rowAt(1));
        QCOMPARE(c->tabs()->currentIndex(), 1);
        QCOMPARE(c->editor().mode(), EditorMode::Edit);
        QVERIFY(c.page()->Edit_sichern->isVisible());
        QVERIFY(c.page()->Img_Edit->isVisible());
        QVERIFY(!c.page()->Neu_sichern->isVisible());
        // In edit mode the apply button starts disabled and is enabled by the first change.
        QVERIFY(!c.page()->Edit_sichern->isEnabled());
        QCOMPARE(c.page()->EG_Name->text(), QStringLiteral("Bernd"));
        // The file line's year 3333 loads with the year field showing "----".
        QCOMPARE(c.page()->EG_Jahr->text(), QStringLiteral("----"));
        QCOMPARE(c.page()->shownEntrySymbol(), 12);
        // "71" replaces the selected "----" and leaves the field as 1971, the two-digit rule of
        // yearTypedAndLeft.
        c.type(c.page()->EG_Jahr, QStringLiteral("71"));
        c.key(c.focus(), Qt::Key_Return);
        QTest::keyClicks(c.focus(), QStringLiteral("Onkel"));
        c.key(c.focus(), Qt::Key_Return);
        QCOMPARE(c.focus(), c.page()->Edit_sichern);
        c.key(c.focus(), Qt::Key_Return);
        // Applying the edit returns to the list and puts the editor back in new-entry mode.
        QCOMPARE(c->tabs()->currentIndex(), 0);
        QCOMPARE(c->editor().mode(), EditorMode::NewEntry);
        QVERIFY(c->toolAction(15)->isEnabled());
        c->toolButton(15)->click();
        QVERIFY(c.boxes().isEmpty());
        // Only Bernd's line may differ from the file before; every other byte, the order of the
        // entries included, must come back unchanged.
        QByteArray expected = before;
        expected.replace(line("Bernd", "24.12.3333", "Steinbock", 12),
                         line("Bernd", "24.12.1971", "Steinbock", 12, "Onkel"));
        // Guards the comparison: if replace found nothing, expected would equal the old file and
        // the test could not fail.
        QVERIFY(expected != before);
        QCOMPARE(readBytes(p), expected);
        QVERIFY(!c->toolAction(15)->isEnabled());
    }

    // A mouse click on "Änderung annehmen" with the name emptied: refused as leaving the
    // field is, the focus back in the name. Then the edit without a picked symbol is
    // applied: Image2 shows the symbol picked before, which the next new entry gets.
    void emptyNameByTheMouseAndTheSymbolAfterwards()
    {
        Window c;
        c.open({line("Anna", "01.02.1960", "Wassermann", 3), line("Bernd", "24.12.1970", "Steinbock", 12)});
        c->editor().NewEntry();
        // Picks picture 20 for new entries before any edit starts.
        c.page()->HSSymbol->setValue(20);
        QTest::mouseClick(c.page()->Image1[0], Qt::LeftButton);
        QCOMPARE(c.page()->shownEntrySymbol(), 20);
        // Back on the list tab, so the double click below starts the edit from the list.
        c->tabs()->setCurrentIndex(0);
        c.clickRow(0);
        QTest::mouseDClick(c.list()->viewport(), Qt::LeftButton, {}, c.rowAt(0));
        QCOMPARE(c->editor().mode(), EditorMode::Edit);
        // The edit shows the entry's own symbol, 3, not the one picked for new entries.
        QCOMPARE(c.page()->shownEntrySymbol(), 3);
        c.page()->EG_Name->setFocus(Qt::TabFocusReason);
        // The Tab focus selected the whole name, so one Backspace empties it.
        c.key(c.page()->EG_Name, Qt::Key_Backspace);
        QCOMPARE(c.page()->EG_Name->text(), QString());
        QVERIFY(c.page()->Edit_sichern->isEnabled());
        QTest::mouseClick(c.page()->Edit_sichern, Qt::LeftButton);
        // QTRY_COMPARE because the focus may move back to the name only after the click's events
        // have been handled.
        QTRY_COMPARE(c.focus(), c.page()->EG_Name);
        QCOMPARE(c.names(), (QStringList{"Anna", "Bernd"}));
        QCOMPARE(c->editor().mode(), EditorMode::Edit);
        // The refused apply changed nothing: the same names, still in edit mode, model not
        // modified.
        QVERIFY(!c->model().isModified());

        // The name field still has the focus, so the keys refill it without refocusing.
        QTest::keyClicks(c.page()->EG_Name, QStringLiteral("Annette"));
        QTest::mouseClick(c.page()->Edit_sichern, Qt::LeftButton);
        QCOMPARE(c.names(), (QStringList{"Annette", "Bernd"}));
        // The edited entry keeps its symbol 3, and the chooser afterwards shows 20 again, the pick
        // for new entries.
        QCOMPARE(c->model().row(0).symbol, 3);
        QCOMPARE(c.page()->shownEntrySymbol(), 20);
    }

    void leavingTheTabCancelsAnEdit()
    {
        Window c;
        c.open({line("Anna", "01.02.1960", "Wassermann", 3)});
        c.clickRow(0);
        c->menuAction("puEdit")->trigger();
        QCOMPARE(c->editor().mode(), EditorMode::Edit);
        // Clicks on the first tab of the real tab bar, as a user leaves the editor.
        QTest::mouseClick(c->tabs()->tabBar(), Qt::LeftButton, {}, c->tabs()->tabBar()->tabRect(0).center());
        QCOMPARE(c->tabs()->currentIndex(), 0);
        QCOMPARE(c->editor().mode(), EditorMode::NewEntry);
        // isVisibleTo is used because the editor page itself is hidden once the list tab is
        // current; it checks the buttons as the page would show them.
        QVERIFY(!c.page()->Edit_sichern->isVisibleTo(c.page()));
        QVERIFY(c.page()->Neu_sichern->isVisibleTo(c.page()));
        QVERIFY(!c->model().isModified());
    }

    void rightButton()
    {
        Window c;
        c.open({line("Anna", "01.02.1960", "Wassermann", 3), line("Bernd", "24.12.1970", "Steinbock", 12)});
        QMenu *menu = c->contextMenu();
        // A right click opens the menu (once it is no double click) with its default item.
        QTest::mouseClick(c.list()->viewport(), Qt::RightButton, {}, c.rowAt(1));
        // QTRY_VERIFY because the menu opens a little later, once the click is known not to be a
        // double click.
        QTRY_VERIFY(menu->isVisible());
        // The entry number is one-based with a leading space: row 1 shows " 2".
        QCOMPARE(c->entryNumber()->text(), QStringLiteral(" 2"));
        QCOMPARE(menu->defaultAction()->text(), QStringLiteral("&bearbeiten"));
        QVERIFY(menu->defaultAction()->isEnabled());
        menu->hide();
        // A right double click edits the entry, without the menu.
        QTest::mouseClick(c.list()->viewport(), Qt::RightButton, {}, c.rowAt(0));
        // The first right click makes row 0 current and the double click after it edits that row.
        QTest::mouseDClick(c.list()->viewport(), Qt::RightButton, {}, c.rowAt(0));
        QCOMPARE(c->tabs()->currentIndex(), 1);
        QCOMPARE(c.page()->EG_Name->text(), QStringLiteral("Anna"));
        // Waits past the double-click interval so that a menu due to open later would have
        // appeared by now.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QVERIFY(!menu->isVisible());
    }

    void doubleClickOnAnEmptyList()
    {
        Window c;
        // An empty list has no rows, so the double click lands on empty viewport space at (20,
        // 20).
        QTest::mouseDClick(c.list()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(c.boxes().size(), 1);
        QCOMPARE(c.boxes()[0].text, QStringLiteral("Bevor Sie Einträge bearbeiten können, müssen welche vorhanden "
                                                   "sein.\nErstellen Sie Einträge oder öffnen Sie eine Sammmlung."));
        QCOMPARE(c->tabs()->currentIndex(), 0);
    }

    void deleteTheLastEntry_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Delete key") << true;
        QTest::newRow("menu") << false;
    }
    void deleteTheLastEntry()
    {
        QFETCH(bool, byKey);
        Window c;
        const QString p = c.open({line("Anna", "01.02.1960", "Wassermann", 3)});
        c.clickRow(0);
        c.dialogs->answer(MsgResult::Yes);
        // Both the Delete key and the menu item ask the same question, with a space before the
        // name in quotes.
        if (byKey)
            c.key(c.list(), Qt::Key_Delete);
        else
            c->menuAction("puKill")->trigger();
        QCOMPARE(c.boxes().size(), 1);
        QCOMPARE(
            c.boxes()[0].text,
            QStringLiteral("Sind Sie sicher, daß Sie den Jahrestag\n\" Anna\"\naus der Vorlage entfernen möchten ?"));
        QCOMPARE(c->model().rowCount(), 0);
        QCOMPARE(c.panel(2), QStringLiteral("0  Einträge"));
        QCOMPARE(c->entryNumber()->text(), QString());
        // With no entries left, each entry command in the menus is disabled; the item name is
        // printed if one is not.
        for (const char *item : {"puEdit", "puKill", "puAbblenden", "abbl_mnu"})
            QVERIFY2(!c->menuAction(item)->isEnabled(), item);
        QVERIFY(!c->sortBarShown());
        // The two ways end differently: by key the window goes back to an unnamed collection,
        // unmodified, with tool buttons 9, 10, 13, 14 and 15 disabled; by menu the file name stays
        // and the removal is a change to save.
        if (byKey) {
            QCOMPARE(c.panel(1), QStringLiteral("unbenannt.QAV"));
            QVERIFY(!c->model().isModified());
            for (int b : {9, 10, 13, 14, 15})
                QVERIFY2(!c->toolAction(b)->isEnabled(), qPrintable(QString::number(b)));
            QCOMPARE(c.panel(5), QStringLiteral("Bereit."));
        } else {
            QCOMPARE(c.panel(1), p);
            QVERIFY(c->model().isModified());
            QVERIFY(c->toolAction(15)->isEnabled());
        }
    }

    void deleteKeyAnsweredNo()
    {
        Window c;
        c.open({line("Anna", "01.02.1960"), line("Bernd", "02.02.1960")});
        c.clickRow(1);
        // Answered No, so both entries stay and the model is not modified.
        c.dialogs->answer(MsgResult::No);
        c.key(c.list(), Qt::Key_Delete);
        QCOMPARE(c.names(), (QStringList{"Anna", "Bernd"}));
        QVERIFY(!c->model().isModified());
    }

    // Delete, then Return as a quick hand would type it: the question's default button is
    // No, so nothing is removed. The same for deleting the selection.
    void deleteThenReturnKeepsTheEntries_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::newRow("Delete key") << false;
        QTest::newRow("Auswahl löschen") << true;
    }
    void deleteThenReturnKeepsTheEntries()
    {
        QFETCH(bool, selection);
        Window c;
        c.open({line("Anna", "01.02.1960"), line("Bernd", "02.02.1960")});
        c.clickRow(1);
        // The shift right click dims row 1, so "Auswahl löschen" has an entry to delete.
        c.shiftRightClick(1);
        if (selection)
            c->menuAction("ausw_kill")->trigger();
        else
            c.key(c.list(), Qt::Key_Delete);
        // No answer is scripted; the Return goes to whatever has the focus, and the test then
        // requires a single Yes/No box with No as its default and both entries kept.
        c.key(c.focus(), Qt::Key_Return);
        QCOMPARE(c.boxes().size(), 1);
        QCOMPARE(c.boxes()[0].buttons, MsgButtons::YesNo);
        QCOMPARE(c.boxes()[0].defaultButton, MsgResult::No);
        QCOMPARE(c.names(), (QStringList{"Anna", "Bernd"}));
        QVERIFY(!c->model().isModified());
        QVERIFY(!c->toolAction(15)->isEnabled());
    }

    // The list's own text colour is set for every colour group, so a dimmed row must not
    // take the disabled group's text colour: it would look like any other row.
    void dimmedRowsLookGrey()
    {
        Window c;
        c.open({line("Anna", "01.02.1960"), line("Bernd", "02.02.1960"), line("Carla", "03.02.1960")});
        c.clickRow(0);
        // Row 0 becomes dimmed; that toggling is what the test looks at.
        c.shiftRightClick(0);
        QVERIFY(c->model().row(0).dimmed);
        // Moves the highlight to row 1 so row 0 is drawn in its own dimmed colours, not the
        // selection's.
        c.clickRow(1); // the dimmed row no longer highlighted
        // A grab of the viewport as drawn, read pixel by pixel below.
        const QImage shot = c.list()->viewport()->grab().toImage();
        // The darkest pixel of a row's date: the text's colour.
        auto darkest = [&](int row) {
            const QRect r = c.list()->visualRect(c->model().index(row, CollectionModel::DateColumn));
            int best = 255;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    best = std::min(best, qGray(shot.pixel(x, y)));
            return best;
        };
        // The dimmed row's darkest pixel must be more than 60 grey levels lighter than that of row
        // 2, which is not dimmed: 160 against 40 passes, 90 against 40 does not.
        QVERIFY2(darkest(0) > darkest(2) + 60, qPrintable(QStringLiteral("%1 / %2").arg(darkest(0)).arg(darkest(2))));
    }

    void multiChangeOfTheRemark()
    {
        Window c;
        c.open(ten());
        // Click, then shift right click on each of rows 2, 5 and 7 dims those three.
        for (int r : {2, 5, 7}) {
            c.clickRow(r);
            c.shiftRightClick(r);
        }
        for (int r = 0; r < 10; ++r)
            QCOMPARE(c->model().row(r).dimmed, r == 2 || r == 5 || r == 7);
        // Dimming alone is not a change to save.
        QVERIFY(!c->model().isModified());
        QVERIFY(!c->contextMenu()->isVisible());
        // The remark command over the dimmed rows opens the editor with only the remark and the
        // collective apply button usable.
        c->menuAction("mnuSELEDITrem")->trigger();
        QCOMPARE(c->tabs()->currentIndex(), 1);
        QVERIFY(c.page()->cmdKollektiv->isVisible());
        QVERIFY(!c.page()->Neu_sichern->isVisible());
        QVERIFY(!c.page()->ImgNeu->isVisible());
        QVERIFY(!c.page()->Edit_sichern->isVisible());
        QVERIFY(!c.page()->EG_Name->isEnabled());
        QVERIFY(!c.page()->EG_Tag->isEnabled());
        QVERIFY(!c.page()->PNLSymbole->isEnabled());
        QCOMPARE(c.focus(), c.page()->EG_REM);
        QTest::keyClicks(c.focus(), QStringLiteral("neu"));
        c.key(c.focus(), Qt::Key_Return);
        QCOMPARE(c.focus(), c.page()->cmdKollektiv);
        QCOMPARE(c->helpLine()->text(), editorhelp::kollektivFocus());
        // Answers the confirmation with Yes, so the next Return applies the remark to the dimmed
        // rows.
        c.dialogs->answer(MsgResult::Yes);
        c.key(c.focus(), Qt::Key_Return);
        QCOMPARE(c.boxes().size(), 1);
        QCOMPARE(c.boxes()[0].title, QStringLiteral("Mehrfachänderung bestätigen"));
        // Only the dimmed rows get the new remark and they stay dimmed; every other row keeps "alt
        // r".
        for (int r = 0; r < 10; ++r) {
            const bool changed = r == 2 || r == 5 || r == 7;
            QCOMPARE(c->model().row(r).remark, changed ? QStringLiteral("neu") : QStringLiteral("alt %1").arg(r));
            QCOMPARE(c->model().row(r).dimmed, changed);
        }
        QCOMPARE(c->tabs()->currentIndex(), 0);
        QVERIFY(c->model().isModified());
        QVERIFY(c.page()->EG_Name->isEnabled());
    }

    void dimmingCommandsAndDeleteDimmed()
    {
        Window c;
        c.open(ten());
        // Dims all ten, then clears every dimming again.
        c->menuAction("abbl_alle")->trigger();
        QCOMPARE(int(std::count_if(c->model().rows().begin(), c->model().rows().end(),
                                   [](const CollectorRow &r) { return r.dimmed; })),
                 10);
        c->menuAction("abbl_keinen")->trigger();
        c.clickRow(0);
        // Ctrl adds row 3 to the selection started at row 0, so puAbblenden dims those two.
        c.clickRow(3, Qt::ControlModifier);
        c->menuAction("puAbblenden")->trigger();
        // Inverting the dimming leaves the other eight dimmed; with Yes, "ausw_kill" removes them,
        // leaving Eintrag 0 and 3.
        c->menuAction("ausw_invers")->trigger();
        // None of the dimming commands is a change to save; only the deletion below is.
        QVERIFY(!c->model().isModified());
        c.dialogs->answer(MsgResult::Yes);
        c->menuAction("ausw_kill")->trigger();
        QCOMPARE(c.names(), (QStringList{"Eintrag 0", "Eintrag 3"}));
        QCOMPARE(c.panel(2), QStringLiteral("2  Einträge"));
        QVERIFY(c->model().isModified());
    }

    void renameInPlace()
    {
        Window c;
        c.open({line("Anna", "01.02.1960"), line("Bernd", "02.02.1960")});
        c.clickRow(1);
        // A slow second click on the selected row's name opens its editor.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        c.clickRow(1);
        // QTRY_VERIFY because the in-place editor opens and takes the focus only after the click
        // is handled.
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        // The in-place editor is the list's own, not the name field of the editor page.
        QVERIFY(editor != c.page()->EG_Name);
        editor->selectAll();
        // The list's editor refuses double quotes too, with the same hint on the help line.
        QTest::keyClicks(editor, QStringLiteral("Bernd \"B\""));
        QCOMPARE(editor->text(), QStringLiteral("Bernd B"));
        QCOMPARE(c->helpLine()->text(), editorhelp::quoteRefused());
        // The name is only written to the model when Return commits it.
        QVERIFY(!c->model().isModified());
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(c.names(), (QStringList{"Anna", "Bernd B"}));
        QVERIFY(c->model().isModified());
        QVERIFY(c->toolAction(15)->isEnabled());
        // Escape cancels: nothing changes.
        c->model().setModified(false);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        c.clickRow(1);
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QTest::keyClicks(editor, QStringLiteral("xyz"));
        QTest::keyClick(editor, Qt::Key_Escape);
        // Waits until the in-place editor is closed and the focus is back on the list.
        QTRY_VERIFY(!c.list()->isPersistentEditorOpen(c.list()->currentIndex()) && c.focus() == c.list());
        QCOMPARE(c.names(), (QStringList{"Anna", "Bernd B"}));
        QVERIFY(!c->model().isModified());
    }

    void noEditWhileReading()
    {
        Window c;
        QList<QByteArray> many;
        // Three hundred entries, enough that reading the file is still busy when the timer fires.
        for (int i = 0; i < 300; ++i)
            many << line(QStringLiteral("Eintrag %1").arg(i), "01.01.2000", "Steinbock", 1);
        const QString p = c.write(QStringLiteral("Viele.qav"), many);
        // Stored as the default collection; the click on tool button 18 below ends with these 300
        // rows loaded.
        QVERIFY(writeText(setting::collector::Standardsammlung, p));
        bool tried = false;
        // A zero timer fires only when the event loop runs, here during the reading; if the
        // reading is over, the lambda does nothing and tried stays false.
        QTimer::singleShot(0, c.w.get(), [&] {
            if (!c->files().isBusy())
                return;
            tried = true;
            c->menuAction("puNew")->trigger();
            c->editor().setFieldText(EditorField::Name, QStringLiteral("Neu"));
            // The save button is forced on and clicked, so a refusal has to come from the busy
            // state, not from a disabled button.
            c.page()->Neu_sichern->setEnabled(true);
            c.page()->Neu_sichern->click();
            c->menuAction("abbl_alle")->trigger();
        });
        c->toolButton(18)->click();
        QVERIFY(tried);
        // None of the attempts made while reading took effect: still 300 rows, the list tab, row 0
        // not dimmed.
        QCOMPARE(c->model().rowCount(), 300);
        QCOMPARE(c->tabs()->currentIndex(), 0);
        QVERIFY(!c->model().row(0).dimmed);
    }

    // ---- Sorting -----------------------------------------------------------------------

    void sortButtonsKeepSymbolsAndDimming()
    {
        Window c;
        c.open({line("Mitte", "15.03.1950", "Fische", 5), line("Ende", "31.12.1900", "Steinbock", 6),
                line("Anfang", "01.01.1990", "Steinbock", 7), line("Offen", "10.06.3333", "Zwillinge", 8)});
        // Row 2 is Anfang; its dimming must travel with it through the sorts.
        c->model().setDimmed(2, true);
        c.sortButton(1)->trigger();
        // Button 1 orders by day and month: 01.01 (Anfang), 15.03 (Mitte), 10.06 (Offen), 31.12
        // (Ende); the year does not count.
        QCOMPARE(c.names(), (QStringList{"Anfang", "Mitte", "Offen", "Ende"}));
        QCOMPARE(c->model().row(0).symbol, 7);
        QVERIFY(c->model().row(0).dimmed);
        QCOMPARE(c->model().row(3).symbol, 6);
        // A finished sort shows its time on the status panel; oneRowShowsTheTime checks the
        // format.
        QVERIFY(c.panel(5).startsWith(QStringLiteral("ZEIT:")));
        // After the sort the window is unlocked again: progress panel hidden, list shown, tab bar
        // and exit button enabled.
        QVERIFY(!c->sortPanel()->isVisible());
        QVERIFY(c.list()->isVisible());
        QVERIFY(c->tabs()->tabBar()->isEnabled());
        QVERIFY(c->exitButton()->isEnabled());
        // The new order is a change: the save button says so.
        QVERIFY(c->model().isModified());
        QVERIFY(c->toolAction(15)->isEnabled());
        c.sortButton(3)->trigger();
        QCOMPARE(c.names().first(), QStringLiteral("Offen"));
        QCOMPARE(c.names().last(), QStringLiteral("Ende"));
        // Button 4 orders by year: 1900, 1950, 1990, then Offen with year 3333 last.
        c.sortButton(4)->trigger();
        QCOMPARE(c.names(), (QStringList{"Ende", "Mitte", "Anfang", "Offen"}));
        // Button 2 is button 1 reversed: 31.12, 10.06, 15.03, 01.01; Anfang, now last, keeps
        // symbol 7 and its dimming.
        c.sortButton(2)->trigger();
        QCOMPARE(c.names(), (QStringList{"Ende", "Offen", "Mitte", "Anfang"}));
        QCOMPARE(c->model().row(3).symbol, 7);
        QVERIFY(c->model().row(3).dimmed);
    }

    // The search button stays down while the search window is open, through a sort (which
    // disables and enables the tool bar) and a sort by the header; closing the window
    // releases it.
    void searchButtonStaysDownThroughASort()
    {
        Window c;
        c.open({line("Mitte", "15.03.1950"), line("Ende", "31.12.1900"), line("Anfang", "01.01.1990")});
        // Tool button 10 opens the search window, a child of the collector window, found with
        // findChild below.
        QTest::mouseClick(c->toolButton(10), Qt::LeftButton);
        auto *search = c->findChild<SearchWindow *>();
        QVERIFY(search && search->isVisible());
        QVERIFY(c->toolButton(10)->isDown());
        bool downWhileSorting = false;
        // The zero timer fires only while the sort runs the event loop, so it samples the button
        // in the middle of the sort; the check below needs it to have fired with the button down.
        QTimer::singleShot(0, c.w.get(), [&] { downWhileSorting = c->toolButton(10)->isDown(); });
        c.sortButton(1)->trigger();
        QVERIFY(downWhileSorting);
        QCOMPARE(c.names(), (QStringList{"Anfang", "Mitte", "Ende"}));
        QVERIFY(c->mainToolbar()->isEnabled());
        QVERIFY(c->toolButton(10)->isDown());
        c.sortButton(2)->trigger();
        QVERIFY(c->toolButton(10)->isDown());
        QVERIFY(search->isVisible());
        search->close();
        // QTRY_VERIFY because the button is released when the close has been handled.
        QTRY_VERIFY(!c->toolButton(10)->isDown());
        // With the search window closed, a sort must not press the button again.
        c.sortButton(1)->trigger();
        QVERIFY(!c->toolButton(10)->isDown());
    }

    void oneRowShowsTheTime()
    {
        Window c;
        c.open({line("Allein", "01.01.1990")});
        c.sortButton(1)->trigger();
        // The time is digits, a comma and two decimals, for example "ZEIT:0,07".
        QVERIFY2(QRegularExpression(QStringLiteral("^ZEIT:\\d+,\\d\\d$")).match(c.panel(5)).hasMatch(),
                 qPrintable(c.panel(5)));
    }

    // A click on the status bar after the first pass: the window is locked meanwhile, and
    // the rows keep the order of that one pass.
    void abortByAClickOnTheStatusBar()
    {
        Window c;
        // Four rows, ordered by day and month, would end A, B, C, Z.
        c.open({line("C", "15.03.1950"), line("Z", "31.12.1900"), line("B", "10.02.1990"), line("A", "01.01.1990")});
        struct Seen {
            bool locked = false;
            QString status, help;
        } seen;
        // Runs while the sort is running, after its first pass: with four rows the progress bar
        // shows 25 there, and everything but the progress panel must be locked.
        QTimer::singleShot(0, c.w.get(), [&] {
            seen.locked = c->sortPanel()->isVisible() && !c.list()->isVisible() && !c->tabs()->tabBar()->isEnabled() &&
                          !c->mainToolbar()->isEnabled() && !c->exitButton()->isEnabled() &&
                          c->sortProgressBar()->value() == 25;
            seen.status = c.panel(5);
            seen.help = c->helpLine()->text();
            // This click aborts the sort.
            QTest::mouseClick(c->statusBar(), Qt::LeftButton, {}, QPoint(5, 5));
        });
        c.sortButton(1)->trigger();
        QVERIFY(seen.locked);
        QCOMPARE(seen.status, Sorter::abortHint());
        QCOMPARE(seen.help, QStringLiteral("Klick auf Statusleiste zum abbrechen der Sortierung"));
        // The order matches one pass of swapping neighbours by day and month: C and Z stay, Z and
        // B swap, Z and A swap, giving C, B, A, Z.
        QCOMPARE(c.names(), (QStringList{"C", "B", "A", "Z"}));
        QCOMPARE(c.panel(5), QStringLiteral("Sortierung wurde abgebrochen"));
        QVERIFY(!c->sortPanel()->isVisible());
        QVERIFY(c.list()->isVisible());
        QVERIFY(c->tabs()->tabBar()->isEnabled());
        QVERIFY(c->mainToolbar()->isEnabled());
        QVERIFY(c->exitButton()->isEnabled());
        // After the abort the busy cursor must be gone and each locked control enabled again.
        QVERIFY(!QApplication::overrideCursor());
    }

    void abortByAClickOnTheProgressPanel()
    {
        Window c;
        c.open({line("C", "15.03.1950"), line("Z", "31.12.1900"), line("B", "10.02.1990"), line("A", "01.01.1990")});
        // The same abort, by a click on the progress bar, with the same order after one pass.
        QTimer::singleShot(0, c.w.get(),
                           [&] { QTest::mouseClick(c->sortProgressBar(), Qt::LeftButton, {}, QPoint(3, 3)); });
        c.sortButton(1)->trigger();
        QCOMPARE(c.panel(5), QStringLiteral("Sortierung wurde abgebrochen"));
        QCOMPARE(c.names(), (QStringList{"C", "B", "A", "Z"}));
    }

    // A sort that leaves the order as it was is no change; one that changes it is a change to
    // save: the save button is enabled, and closing asks first.
    void aSortThatChangedTheOrderIsSavedOrAskedFor()
    {
        Window c;
        const QString p =
            c.open({line("Anna", "01.01.1990"), line("Bernd", "02.02.1980"), line("Carla", "03.03.1970")});
        // Anna, Bernd and Carla are already in day and month order, so button 1 moves nothing and
        // nothing is marked to save.
        c.sortButton(1)->trigger(); // already in this order
        QVERIFY(!c->model().isModified());
        QVERIFY(!c->toolAction(15)->isEnabled());
        c.sortButton(2)->trigger();
        QCOMPARE(c.names(), (QStringList{"Carla", "Bernd", "Anna"}));
        QVERIFY(c->model().isModified());
        QVERIFY(c->toolAction(15)->isEnabled());
        // Answered Yes to the warning about the unsaved change, which keeps the window open as the
        // comment on the answer says.
        c.dialogs->answer(MsgResult::Yes); // cancel the closing
        c->exitButton()->click();
        QCOMPARE(c.boxes().size(), 1);
        QCOMPARE(c.boxes()[0].title, QStringLiteral("Sammlungen - Warnung !"));
        QVERIFY(c->isVisible());
        // Saving asks nothing more: still one box in all, and the model is no longer modified.
        c->toolButton(15)->click();
        QCOMPARE(c.boxes().size(), 1);
        QVERIFY(!c->model().isModified());
        const QByteArray saved = readBytes(p);
        // The file must hold the sorted order, Carla before Anna.
        QVERIFY(saved.indexOf("Carla") >= 0 && saved.indexOf("Carla") < saved.indexOf("Anna"));
    }

    void headerClicksToggle()
    {
        Window c;
        c.open({line("Bea", "02.01.1990"), line("anna", "01.02.1980"), line("Carl", "03.03.1970"),
                line("Ärzte-Jubiläum", "04.04.1960")});
        QHeaderView *header = c.list()->header();
        // Clicks the middle of a header section, computed from its position and width in the
        // header's viewport.
        auto clickHeader = [&](int column) {
            const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        };
        // The first click orders by name descending, case aside and Ä counted as A: Carl, Bea,
        // Ärzte-Jubiläum, anna.
        clickHeader(0);
        QCOMPARE(c.names(), (QStringList{"Carl", "Bea", "Ärzte-Jubiläum", "anna"}));
        // The order changed: a change to save.
        QVERIFY(c->model().isModified());
        QVERIFY(c->toolAction(15)->isEnabled());
        clickHeader(0); // the umlaut with its letter, case aside
        QCOMPARE(c.names(), (QStringList{"anna", "Ärzte-Jubiläum", "Bea", "Carl"}));
        // The date column compares the text as it stands, so "04.04.1960" comes first descending,
        // before "03.03.1970", "02.01.1990" and "01.02.1980".
        clickHeader(1); // by the date's text, day first
        QCOMPARE(c.names(), (QStringList{"Ärzte-Jubiläum", "Carl", "Bea", "anna"}));
        // The header clicks reorder the model's rows; the view itself keeps sorting turned off.
        QVERIFY(!c.list()->isSortingEnabled());
    }
};

// QTEST_MAIN makes the QApplication and runs every private slot; the moc include below is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(EditorWindowTest)
#include "test_editorwindow.moc"
