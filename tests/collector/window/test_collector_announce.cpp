// What a screen reader hears of the collector's real window, and the keys a keyboard user
// needs: labels that say what they show and announce each change, symbols named by their
// meaning, the export wizard's pages and its save, the search window's hits, the server
// menu, Escape during a sort, and the focus after the editor's buttons. The events are
// caught in the process, as the bridge to a screen reader receives them.

#include "accessibilityevents.h"
#include "collection/collectionmodel.h"
#include "collection/entryeditor.h"
#include "collection/sorter.h"
#include "collectorwindow.h"
#include "core/collectionfile.h"
#include "testsupport.h"
#include "widgets/spokenlabel.h"
#include "window/entrypage.h"
#include "window/exportwizard.h"
#include "window/samtabs.h"
#include "window/searchwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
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

// The collector's window, shown and active, with scripted dialogs and a fixed clock.
struct Window : CollectorWindow {
    Window() : CollectorWindow(QDate(2024, 5, 17), QTime(9, 30)) {}
    QStringList names()
    {
        QStringList n;
        for (const CollectorRow &r : w->model().rows())
            n << r.name;
        return n;
    }
};

QList<QByteArray> family()
{
    return {line("Müller, Anna", "02.01.1970", "Steinbock", 3, "Schwester"),
            line("Münzer, Bernd", "15.03.1950", "Fische", 4, "Onkel"),
            line("Weiß, Carla", "24.12.1960", "Steinbock", 8, "Nachbarin")};
}

// Every focus change of the application, in order.
struct FocusLog {
    QList<QPointer<QWidget>> widgets;
    QMetaObject::Connection connection;
    FocusLog()
    {
        connection = QObject::connect(qApp, &QApplication::focusChanged,
                                      [this](QWidget *, QWidget *now) { widgets.append(now); });
    }
    ~FocusLog() { QObject::disconnect(connection); }
    bool visited(const QWidget *w) const
    {
        for (const QPointer<QWidget> &p : widgets)
            if (p == w)
                return true;
        return false;
    }
};

} // namespace

class CollectorAnnounceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { clearSettings(); }

    // ---- Lines that show changing text ----------------------------------------------

    // The entry line, its number and the help line say what they show, with what they are
    // as their description, and each change is heard.
    void changingLinesSayWhatTheyShow()
    {
        Window c;
        c.open(family());
        AccessibilityEvents heard;
        c.list()->setFocus();
        c.list()->setCurrentIndex(c->model().index(0, 0));
        QTest::keyClick(c.list(), Qt::Key_Down);
        const QString entry = QStringLiteral("Münzer, Bernd  ~  15.03.1950  ~  Fische  ~  Onkel");
        QCOMPARE(c->entryLine()->text(), entry);
        QCOMPARE(accessibleText(c->entryLine()), entry);
        QCOMPARE(accessibleText(c->entryLine(), QAccessible::Description), QStringLiteral("aktueller Jahrestag"));
        QCOMPARE(heard.names(c->entryLine(), QAccessible::NameChanged).last(), entry);
        QCOMPARE(accessibleText(c->entryNumber()), QStringLiteral(" 2"));
        QCOMPARE(accessibleText(c->entryNumber(), QAccessible::Description), QStringLiteral("Eintragnummer"));
        QCOMPARE(heard.names(c->entryNumber(), QAccessible::NameChanged).last(), QStringLiteral(" 2"));

        // The help line: the keys of the date fields are explained there only.
        c->tabs()->setCurrentIndex(1);
        heard.clear();
        c.page()->EG_Tag->setFocus(Qt::TabFocusReason);
        const QString dayKeys = editorhelp::focus(EditorField::Day);
        QCOMPARE(c->helpLine()->text(), dayKeys);
        QCOMPARE(accessibleText(c->helpLine()), dayKeys);
        QCOMPARE(accessibleText(c->helpLine(), QAccessible::Description), QStringLiteral("Hilfezeile"));
        QVERIFY(heard.names(c->helpLine(), QAccessible::NameChanged).contains(dayKeys));

        // The status bar's count, time and date.
        QCOMPARE(accessibleText(c->panel(2)), QStringLiteral("3  Einträge"));
        QCOMPARE(accessibleText(c->panel(6)), QStringLiteral("09:30"));
        QCOMPARE(accessibleText(c->panel(6), QAccessible::Description), QStringLiteral("Zeit"));
        QCOMPARE(accessibleText(c->panel(7)), QStringLiteral("17.05.2024"));
        QCOMPARE(accessibleText(c->panel(7), QAccessible::Description), QStringLiteral("Datum"));
        heard.clear();
        c.clock.set(QDateTime(QDate(2024, 5, 18), QTime(0, 1)));
        QTRY_COMPARE(heard.names(c->panel(7), QAccessible::NameChanged), QStringList{QStringLiteral("18.05.2024")});
    }

    // An entry longer than its line is cut with "…"; its tool tip and what a screen reader
    // hears hold it whole. A short entry, or a line made wide enough, shows it as it is.
    void longEntryLineIsCutWithAMark()
    {
        Window c;
        c.open({line("Müller-Lüdenscheidt, Anna-Katharina", "02.01.1970", "Steinbock", 3,
                     "Anrufen, nicht schreiben, sie liest keine Briefe mehr"),
                line("Weiß, Carla", "24.12.1960", "Steinbock", 8, "Nachbarin")});
        const QString whole = QStringLiteral("Müller-Lüdenscheidt, Anna-Katharina  ~  02.01.1970  ~  Steinbock  ~  "
                                             "Anrufen, nicht schreiben, sie liest keine Briefe mehr");
        const QString shortOne = QStringLiteral("Weiß, Carla  ~  24.12.1960  ~  Steinbock  ~  Nachbarin");
        CutLine *entry = c->entryLine();
        AccessibilityEvents heard;
        c.list()->setFocus();
        c.list()->setCurrentIndex(c->model().index(1, 0));
        QTest::keyClick(c.list(), Qt::Key_Up);
        const QString shown = entry->text();
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY(whole.startsWith(shown.chopped(1)));
        QVERIFY(entry->fontMetrics().horizontalAdvance(shown) <= entry->contentsRect().width());
        QCOMPARE(entry->toolTip(), whole);
        QCOMPARE(accessibleText(entry), whole);
        QCOMPARE(heard.names(entry, QAccessible::NameChanged).last(), whole);

        QTest::keyClick(c.list(), Qt::Key_Down);
        QCOMPARE(entry->text(), shortOne);
        QCOMPARE(entry->toolTip(), QString());
        QCOMPARE(accessibleText(entry), shortOne);
        QCOMPARE(heard.names(entry, QAccessible::NameChanged).last(), shortOne);

        QTest::keyClick(c.list(), Qt::Key_Up);
        c->resize(entry->fontMetrics().horizontalAdvance(whole) + 400, c->height());
        QTRY_COMPARE(entry->text(), whole);
        QCOMPARE(entry->toolTip(), QString());
    }

    // Where the help line tells of the right mouse button, it names the keyboard's ways to the
    // context menu too.
    // Opening a collection hides the list while it fills: the keyboard comes back to it
    // without passing "&Zentrale".
    void openingKeepsTheFocusOffTheButtons()
    {
        Window c;
        c.list()->setFocus();
        FocusLog log;
        c.open(family());
        QCOMPARE(c->model().rowCount(), 3);
        QVERIFY(!log.visited(c->centreButton()));
        QCOMPARE(QApplication::focusWidget(), c.list());
    }

    void helpLineNamesTheMenuKeys()
    {
        Window c;
        c.open(family());
        for (const char *text : {SamTabs::kHelpList, SamTabs::kHelpListClicked}) {
            const QString t = QString::fromUtf8(text);
            QVERIFY2(t.contains(QStringLiteral("Rechte Maustaste")) && t.contains(QStringLiteral("Menütaste")) &&
                         t.contains(QStringLiteral("Umschalt+F10")),
                     qPrintable(t));
        }
        c.list()->setFocus();
        QTest::keyClick(c.list(), Qt::Key_Down);
        QCOMPARE(c->helpLine()->text(), QString::fromUtf8(SamTabs::kHelpListClicked));
        // Each help text fits the line: it grows rather than cut one.
        QVERIFY(c->helpLine()->height() >= c->helpLine()->heightForWidth(c->helpLine()->width()));
    }

    // ---- Symbols --------------------------------------------------------------------

    void symbolsAreNamedByTheirMeaning()
    {
        Window c;
        c->tabs()->setCurrentIndex(1);
        EntryPage *p = c.page();
        QCOMPARE(accessibleText(p->Image1[0]), QStringLiteral("Liebe"));
        QCOMPARE(accessibleText(p->Image1[2]), QStringLiteral("Geburtstag"));
        QCOMPARE(accessibleText(p->Image1[2], QAccessible::Description), QStringLiteral("Symbol 3: Geburtstagstorte"));
        QCOMPARE(accessibleText(p->Image1[3]), QStringLiteral("Hochzeit"));
        QCOMPARE(accessibleText(p->Image2), QStringLiteral("gewähltes Symbol: Sonstiges"));
        AccessibilityEvents heard;
        QTest::mouseClick(p->Image1[2], Qt::LeftButton);
        QCOMPARE(c->editor().chosenSymbol(), 3);
        QCOMPARE(accessibleText(p->Image2), QStringLiteral("gewähltes Symbol: Geburtstag"));
        QVERIFY(
            heard.names(p->Image2, QAccessible::NameChanged).contains(QStringLiteral("gewähltes Symbol: Geburtstag")));
        // The last pictures of the chooser.
        p->HSSymbol->setValue(p->HSSymbol->maximum());
        QCOMPARE(accessibleText(p->Image1[5]), QStringLiteral("Sonstiges"));
        QCOMPARE(accessibleText(p->Image1[0]), QStringLiteral("Schreibende Hand"));
    }

    // The scroll bar shows that it has the keyboard, the picture the space bar would choose
    // is marked, and the scroll bar's name says which one that is.
    void chooserShowsFocusAndTheSymbolSpaceChooses()
    {
        Window c;
        c->tabs()->setCurrentIndex(1);
        EntryPage *p = c.page();
        const int unfocusedWidth = p->PNLSymbole->lineWidth();
        QVERIFY(!p->Image1[0]->property("spaceTarget").toBool());
        p->HSSymbol->setFocus(Qt::TabFocusReason);
        QVERIFY(p->HSSymbol->hasFocus());
        QVERIFY(p->PNLSymbole->lineWidth() > unfocusedWidth);
        QVERIFY(p->Image1[0]->property("spaceTarget").toBool());
        QVERIFY(!p->Image1[1]->property("spaceTarget").toBool());
        QCOMPARE(accessibleText(p->HSSymbol), QStringLiteral("Symbolauswahl: Liebe"));
        AccessibilityEvents heard;
        QTest::keyClick(p->HSSymbol, Qt::Key_Right);
        QCOMPARE(p->HSSymbol->value(), 2);
        QCOMPARE(accessibleText(p->HSSymbol), QStringLiteral("Symbolauswahl: Stern"));
        QVERIFY(heard.names(p->HSSymbol, QAccessible::NameChanged).contains(QStringLiteral("Symbolauswahl: Stern")));
        QTest::keyClick(p->HSSymbol, Qt::Key_Space);
        QCOMPARE(c->editor().chosenSymbol(), 2);
        QCOMPARE(accessibleText(p->Image2), QStringLiteral("gewähltes Symbol: Stern"));
        // Away from the scroll bar, the marks go.
        p->EG_REM->setFocus(Qt::BacktabFocusReason);
        QCOMPARE(p->PNLSymbole->lineWidth(), unfocusedWidth);
        QVERIFY(!p->Image1[0]->property("spaceTarget").toBool());
    }

    // ---- Focus after the editor's buttons -------------------------------------------

    // "Hinzufügen" and "Änderung annehmen" by Return, Insert in the list and Escape in the
    // editor: the keyboard goes straight to its target, never through "&Zentrale" on the way.
    void editorButtonsHandTheFocusStraightOn()
    {
        Window c;
        c.open(family());
        c->tabs()->setCurrentIndex(1);
        EntryPage *p = c.page();
        for (auto [field, text] : {std::pair{p->EG_Name, "Dora"}, std::pair{p->EG_Tag, "05"},
                                   std::pair{p->EG_Monat, "06"}, std::pair{p->EG_Jahr, "1980"}}) {
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(field, QString::fromLatin1(text));
        }
        p->EG_REM->setFocus(Qt::TabFocusReason);
        QVERIFY(p->Neu_sichern->isEnabled());
        p->Neu_sichern->setFocus(Qt::TabFocusReason);
        {
            FocusLog log;
            QTest::keyClick(p->Neu_sichern, Qt::Key_Return);
            QCOMPARE(c->model().rowCount(), 4);
            QCOMPARE(QApplication::focusWidget(), p->EG_Name);
            QVERIFY(!log.visited(c->centreButton()));
        }

        // Änderung annehmen: from the list's entry to the editor and back to the list.
        c->tabs()->setCurrentIndex(0);
        c.list()->setFocus();
        c.list()->setCurrentIndex(c->model().index(1, 0));
        c->menuAction(QStringLiteral("puEdit"))->trigger();
        QCOMPARE(c->tabs()->currentIndex(), 1);
        p->EG_REM->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(p->EG_REM, QStringLiteral("Onkel Bernd"));
        QVERIFY(p->Edit_sichern->isEnabled());
        p->Edit_sichern->setFocus(Qt::TabFocusReason);
        {
            FocusLog log;
            QTest::keyClick(p->Edit_sichern, Qt::Key_Return);
            QCOMPARE(c->model().row(1).remark, QStringLiteral("Onkel Bernd"));
            QCOMPARE(c->tabs()->currentIndex(), 0);
            QCOMPARE(QApplication::focusWidget(), c.list());
            QVERIFY(!log.visited(c->centreButton()));
        }

        // Insert in the list goes to the editor, Escape in a field back to the list, the same way.
        {
            FocusLog log;
            QTest::keyClick(c.list(), Qt::Key_Insert);
            QCOMPARE(QApplication::focusWidget(), p->EG_Name);
            QVERIFY(!log.visited(c->centreButton()));
        }
        {
            FocusLog log;
            QTest::keyClick(p->EG_Name, Qt::Key_Escape);
            QCOMPARE(c->tabs()->currentIndex(), 0);
            QCOMPARE(QApplication::focusWidget(), c.list());
            QVERIFY(!log.visited(c->centreButton()));
        }
    }

    // ---- Sorting --------------------------------------------------------------------

    // Escape after the first pass stops the sort as the click on the status bar does; the
    // rows keep the order of that pass. Without a sort, Escape changes nothing.
    void escapeStopsARunningSort()
    {
        Window c;
        c.open({line("C", "15.03.1950"), line("Z", "31.12.1900"), line("B", "10.02.1990"), line("A", "01.01.1990")});
        c.list()->setFocus();
        FocusLog log;
        bool running = false;
        QTimer::singleShot(0, c.w.get(), [&] {
            running = c->sorter().isRunning();
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : c.w.get(), Qt::Key_Escape);
        });
        c->sortToolbar()->actions().at(0)->trigger();
        QVERIFY(running);
        QCOMPARE(c->panelText(5), Sorter::abortedText());
        QCOMPARE(c.names(), (QStringList{"C", "B", "A", "Z"}));
        QVERIFY(!c->sortPanel()->isVisible());
        QVERIFY(c.list()->isVisible());
        QVERIFY(!c->sortAbortKey()->isEnabled());
        // The keyboard waited off the hidden list, not on "&Zentrale", and is back in the list.
        QVERIFY(!log.visited(c->centreButton()));
        QCOMPARE(QApplication::focusWidget(), c.list());
        c->sortToolbar()->actions().at(0)->trigger();
        QCOMPARE(c.names(), (QStringList{"A", "B", "C", "Z"}));
        QTest::keyClick(c.list(), Qt::Key_Escape);
        QCOMPARE(c.names(), (QStringList{"A", "B", "C", "Z"}));
        QVERIFY(c->panelText(5).startsWith(QStringLiteral("ZEIT:")));
    }

    // ---- Server menu ----------------------------------------------------------------

    // Alt+S opens the menu on its first item (the focus event names it), and one Return acts.
    void serverMenuOpensOnItsFirstItem()
    {
        Window c;
        AccessibilityEvents heard;
        QMenu *menu = c->serverMenu();
        QSignalSpy fetched(c->fetchContactsAction(), &QAction::triggered);
        QAction *active = nullptr;
        bool focusHeard = false;
        bool done = false;
        // The fetch asks to set up a server first: not now.
        c.dialogs->answer(MsgResult::No);
        QTimer::singleShot(0, menu, [&] {
            QTRY_VERIFY(menu->isVisible() && menu->activeAction());
            active = menu->activeAction();
            for (const HeardEvent &e : heard.events())
                if (e.object == menu && e.type == QAccessible::Focus && e.name == active->text().remove(u'&'))
                    focusHeard = true;
            QTest::keyClick(menu, Qt::Key_Return);
            done = true;
        });
        QTimer::singleShot(15000, menu, &QMenu::close); // never left open by a failure
        QTest::keyClick(c.w.get(), Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(done);
        QCOMPARE(active, c->fetchContactsAction());
        QVERIFY(focusHeard);
        QCOMPARE(fetched.count(), 1);
        QTRY_VERIFY(!menu->isVisible());
    }

    // ---- Search window --------------------------------------------------------------

    void searchSaysWhatItFound()
    {
        Window c;
        c.open(family());
        c->toolButton(10)->click();
        QPointer<SearchWindow> search = c->findChild<SearchWindow *>();
        QVERIFY(search);
        search->dimBox()->setChecked(false);
        AccessibilityEvents heard;
        search->searchText()->setText(QStringLiteral("mü"));
        QTest::keyClick(search->searchText(), Qt::Key_Return);
        QCOMPARE(search->hitLine()->text(), QStringLiteral("2 Treffer, erster: Müller, Anna"));
        QCOMPARE(accessibleText(search->hitLine(), QAccessible::Description), QStringLiteral("Suchergebnis"));
        QCOMPARE(heard.names(search->hitLine(), QAccessible::NameChanged),
                 QStringList{QStringLiteral("2 Treffer, erster: Müller, Anna")});
        // The same search again is said again.
        QTest::keyClick(search->searchText(), Qt::Key_Return);
        QCOMPARE(heard.names(search->hitLine(), QAccessible::NameChanged).size(), 2);
        search->searchText()->setText(QStringLiteral("Weiß"));
        QTest::keyClick(search->searchText(), Qt::Key_Return);
        QCOMPARE(search->hitLine()->text(), QStringLiteral("Treffer: Weiß, Carla"));
        // Nothing found: the box says so, the line is emptied.
        search->searchText()->setText(QStringLiteral("Xaver"));
        QTest::keyClick(search->searchText(), Qt::Key_Return);
        QCOMPARE(c.dialogs->messages().size(), 1);
        QCOMPARE(search->hitLine()->text(), QString());
    }

    // Return on the focused "&Abbrechen" closes the window, as Space does.
    void returnOnCancelClosesTheSearch()
    {
        Window c;
        c.open(family());
        c->toolButton(10)->click();
        QPointer<SearchWindow> search = c->findChild<SearchWindow *>();
        QVERIFY(search);
        search->searchText()->setText(QStringLiteral("Müller"));
        search->cancelButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(search->cancelButton(), Qt::Key_Return);
        QVERIFY(!search || !search->isVisible());
        QVERIFY(!c->model().row(0).dimmed); // no search ran
        QTRY_VERIFY(!c->toolButton(10)->isDown());
    }

    // ---- Export wizard --------------------------------------------------------------

    // Each new page takes the keyboard at its first control (its focus event is heard); a
    // page without one says its text through the button the keyboard is on.
    void wizardPageChangeIsHeard()
    {
        CollectionModel model;
        ExportWizard wizard(model, nullptr);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowActive(&wizard));
        AccessibilityEvents heard;
        QTest::mouseClick(wizard.Option1(1), Qt::LeftButton); // database
        // An Alt letter clicks its button a moment later, as a click shows.
        QTest::keyClick(&wizard, Qt::Key_W, Qt::AltModifier);
        QTRY_COMPARE(wizard.page().page, 1);
        QCOMPARE(QApplication::focusWidget(), wizard.Text1());
        QVERIFY(heard.focused().contains(wizard.Text1()));
        {
            FocusLog log;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // Return still goes on
            QCOMPARE(wizard.page().page, 2);
            QCOMPARE(QApplication::focusWidget(), wizard.chkElement(7));
            // Straight there, not by the buttons below the page.
            for (QWidget *button : {wizard.cmdZurueck(), wizard.cmdWeiter(), wizard.cmdEnde()})
                QVERIFY(!log.visited(button));
        }
        heard.clear();
        wizard.cmdWeiter()->setFocus();
        heard.clear();
        QTest::keyClick(wizard.cmdWeiter(), Qt::Key_Return);
        QCOMPARE(wizard.page().page, 3);
        QCOMPARE(QApplication::focusWidget(), wizard.cmdWeiter());
        QVERIFY(heard.focused().contains(wizard.cmdWeiter()));
        QVERIFY2(accessibleText(wizard.cmdWeiter(), QAccessible::Description).contains(QStringLiteral("Fertig !")),
                 qPrintable(accessibleText(wizard.cmdWeiter(), QAccessible::Description)));
        QTest::keyClick(wizard.cmdWeiter(), Qt::Key_Return);
        QCOMPARE(wizard.page().page, WizardPage::kSave);
        QCOMPARE(QApplication::focusWidget(), wizard.SSCommand1());
        QCOMPARE(accessibleText(wizard.cmdWeiter(), QAccessible::Description), QString());
        QTest::keyClick(wizard.SSCommand1(), Qt::Key_Z, Qt::AltModifier);
        QTRY_COMPARE(wizard.page().page, 3);
    }

    // On "Welche Felder…" each Alt letter acts on its own box: B for "&Bemerkung", U for the
    // picture number (once B as well).
    void wizardFieldLettersAct_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("box");
        QTest::newRow("Alt+B: Bemerkung") << int(Qt::Key_B) << 5;
        QTest::newRow("Alt+U: Nummer für eine Bildzuordnung") << int(Qt::Key_U) << 0;
        QTest::newRow("Alt+N: Name") << int(Qt::Key_N) << 7;
        QTest::newRow("Alt+T: Tierkreis") << int(Qt::Key_T) << 6;
    }
    void wizardFieldLettersAct()
    {
        QFETCH(int, key);
        QFETCH(int, box);
        CollectionModel model;
        ExportWizard wizard(model, nullptr);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowActive(&wizard));
        QTest::mouseClick(wizard.Option1(1), Qt::LeftButton);
        QTest::mouseClick(wizard.cmdWeiter(), Qt::LeftButton);
        QTest::mouseClick(wizard.cmdWeiter(), Qt::LeftButton);
        QCOMPARE(wizard.page().page, 2);
        const bool before = wizard.chkElement(box)->isChecked();
        QTest::keyClick(&wizard, Qt::Key(key), Qt::AltModifier);
        QTRY_COMPARE(wizard.chkElement(box)->isChecked(), !before);
        for (int other : {7, 4, 5, 6, 0})
            if (other != box)
                QCOMPARE(wizard.chkElement(other)->isChecked(), other == 7 || other == 4 || other == 5);
    }

    // "&Sichern" says that the file was written, in a line that stays in view and is heard.
    void wizardSaveSaysSo()
    {
        QTemporaryDir dir;
        CollectionModel model;
        model.appendRows({CollectorRow{}});
        ScopedDialogs dialogs;
        ExportWizard wizard(model, nullptr);
        wizard.setOpener([](const QString &) {});
        wizard.show();
        QVERIFY(QTest::qWaitForWindowActive(&wizard));
        while (wizard.page().page != WizardPage::kSave)
            QTest::mouseClick(wizard.cmdWeiter(), Qt::LeftButton);
        AccessibilityEvents heard;
        const QString path = dir.filePath(QStringLiteral("liste.txt"));
        dialogs->answerText(path);
        QTest::keyClick(wizard.SSCommand1(), Qt::Key_Return);
        QVERIFY(QFile::exists(path));
        const QString said = QStringLiteral("Export gesichert: liste.txt");
        QCOMPARE(wizard.savedLine()->text(), said);
        QVERIFY(wizard.savedLine()->isVisible());
        QCOMPARE(heard.names(wizard.savedLine(), QAccessible::NameChanged), QStringList{said});
        QCOMPARE(accessibleText(wizard.savedLine(), QAccessible::Description), QStringLiteral("Exportstatus"));
        // Back on the first page, the keyboard on its chosen form.
        QCOMPARE(wizard.page().page, 0);
        QCOMPARE(QApplication::focusWidget(), wizard.Option1(2));
        QVERIFY(heard.focused().contains(wizard.Option1(2)));
        // A cancelled save says nothing of a success.
        while (wizard.page().page != WizardPage::kSave)
            QTest::mouseClick(wizard.cmdWeiter(), Qt::LeftButton);
        dialogs->answerCancel();
        QTest::keyClick(wizard.SSCommand1(), Qt::Key_Return);
        QCOMPARE(wizard.savedLine()->text(), QString());
    }
};

QTEST_MAIN(CollectorAnnounceTest)
#include "test_collector_announce.moc"
