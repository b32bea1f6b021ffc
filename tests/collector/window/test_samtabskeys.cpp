// The collector's main window by the keyboard alone and as it is laid out at its default
// size: Tab and Shift+Tab round the real window, the desktop's standard keys of the main
// commands, the tool bars side by side, the message panel and the help line showing their
// texts whole, and the help line cleared when the mouse leaves a control.

#include "collection/collectionmodel.h"
#include "collection/entryeditor.h"
#include "collectorwindow.h"
#include "testsupport.h"
#include "window/entrypage.h"
#include "window/samtabs.h"
#include "window/searchwindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

using namespace qav;
using namespace qav::test;

Q_DECLARE_METATYPE(QKeySequence::StandardKey)

namespace {

// The shown, active window at its default size with a collection of three entries open
// (so the sort tool bar is shown and the collection's buttons are enabled).
struct Window : CollectorWindow {
    QString path;

    Window()
    {
        path = open(
            {line("Anna", "01.02.1960", "Wassermann", 3), line("Bernd", "24.12.1970"), line("Carla", "05.03.1980")});
        QApplication::processEvents();
    }
    QWidget *focus() { return QApplication::focusWidget(); }
    // The controls Tab meets from `start` on, until it is back at `start` (or gives up).
    QList<QWidget *> round(QWidget *start, bool forward)
    {
        QList<QWidget *> seen;
        start->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(focus(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                            forward ? Qt::NoModifier : Qt::ShiftModifier);
            QApplication::processEvents();
            if (focus() == start)
                return seen;
            seen.append(focus());
        }
        seen.append(nullptr); // never came back
        return seen;
    }
    QStringList names(const QList<QWidget *> &widgets)
    {
        QStringList n;
        for (QWidget *x : widgets)
            n << (!x                               ? QStringLiteral("<none>")
                  : !x->objectName().isEmpty()     ? x->objectName()
                  : !x->accessibleName().isEmpty() ? x->accessibleName()
                  : !x->toolTip().isEmpty()        ? x->toolTip()
                                                   : QString::fromUtf8(x->metaObject()->className()));
        return n;
    }
};

void enter(QWidget *w)
{
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(w, &e);
}

void leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

// A label shows its text whole: no wider than the label in one line, or wrapped within
// its height.
bool showsWhole(const QLabel *label)
{
    const int width = label->contentsRect().width();
    if (label->fontMetrics().horizontalAdvance(label->text()) <= width)
        return true;
    return label->wordWrap() && label->heightForWidth(label->width()) <= label->height();
}

} // namespace

class SamTabsKeysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { clearSettings(); }

    // ---- Keyboard --------------------------------------------------------------------

    // Tab from the list goes through every enabled control of the collection's tab (the
    // tool bars' buttons one by one), the two buttons and the tabs, and back to the list;
    // Shift+Tab the same way backwards. The hidden icon view is passed over.
    void tabGoesRoundTheCollectionTab()
    {
        Window c;
        QCOMPARE(c.focus(), c->reportView());
        QList<QWidget *> expected{c->centreButton(), c->exitButton(), c->tabs()->tabBar(), c->serverButton(),
                                  c->reportView()};
        QList<QWidget *> tools;
        for (int n : {1, 2, 3, 4, 6, 7, 9, 10, 12, 13, 14, 17, 18}) // 15: nothing to save
            tools << c->toolButton(n);
        for (QAction *a : c->sortToolbar()->actions())
            tools << c->sortToolbar()->widgetForAction(a);
        tools << c->outputButton();
        expected = tools + expected;
        const QList<QWidget *> forward = c.round(c->reportView(), true);
        QCOMPARE(c.names(forward), c.names(expected.mid(0, expected.size() - 1)));

        QList<QWidget *> backward = expected.mid(0, expected.size() - 1);
        std::reverse(backward.begin(), backward.end());
        QCOMPARE(c.names(c.round(c->reportView(), false)), c.names(backward));

        // In another view the icon view takes the list's place.
        c->toolButton(3)->click();
        QVERIFY(c->iconView()->isVisible());
        const QList<QWidget *> inIcons = c.round(c->iconView(), true);
        QCOMPARE(inIcons.size(), expected.size() - 1);
        QVERIFY(!inIcons.contains(c->reportView()));
    }

    // On the editor tab, Tab goes through its fields, the symbol chooser and the buttons
    // that can be used, and round to the tabs; the arrow keys on the tabs change the tab.
    void tabGoesRoundTheEditorTab()
    {
        Window c;
        c->tabs()->tabBar()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(c->tabs()->tabBar(), Qt::Key_Right);
        QCOMPARE(c->tabs()->currentIndex(), 1);
        EntryPage *page = c->entryPage();
        QCOMPARE(c.focus(), page->EG_Name);
        // The server button in the tabs' corner is there on either tab.
        const QList<QWidget *> expected{page->EG_Tag,    page->EG_Monat,      page->EG_Jahr,
                                        page->EG_REM,    page->HSSymbol,      c->centreButton(),
                                        c->exitButton(), c->tabs()->tabBar(), c->serverButton()};
        QCOMPARE(c.names(c.round(page->EG_Name, true)), c.names(expected));
    }
    void shiftTabGoesRoundTheEditorTab()
    {
        Window c;
        c->tabs()->setCurrentIndex(1);
        EntryPage *page = c->entryPage();
        QCOMPARE(c.focus(), page->EG_Name);
        const QList<QWidget *> expected{c->serverButton(), c->tabs()->tabBar(), c->exitButton(),
                                        c->centreButton(), page->HSSymbol,      page->EG_REM,
                                        page->EG_Jahr,     page->EG_Monat,      page->EG_Tag};
        QCOMPARE(c.names(c.round(page->EG_Name, false)), c.names(expected));
    }

    // The desktop's keys for the main commands act as their buttons do; the buttons keep
    // their designed tool tips.
    void standardKeys_data()
    {
        QTest::addColumn<QKeySequence::StandardKey>("key");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("dialog"); // what the command shows, as the scripted dialogs record it
        QTest::newRow("open") << QKeySequence::Open << 12 << "Sammlung öffnen" << false << "open";
        QTest::newRow("save") << QKeySequence::Save << 15 << "Sammlung speichern" << true << "";
        QTest::newRow("save as") << QKeySequence::SaveAs << 14 << "Sammlung speichern unter.." << false << "save";
        QTest::newRow("new") << QKeySequence::New << 17 << "Neue Sammlung erstellen" << true << "message";
        QTest::newRow("find") << QKeySequence::Find << 10 << "" << false << "";
    }
    void standardKeys()
    {
        QFETCH(QKeySequence::StandardKey, key);
        QFETCH(int, button);
        QFETCH(QString, tip);
        QFETCH(bool, modified);
        QFETCH(QString, dialog);
        Window c;
        c->model().setModified(modified); // "save" has something to do, "new" asks first
        // The desktop's keys for the command (where its scheme has none for "save as", the
        // common one).
        QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
        if (bindings.isEmpty() && key == QKeySequence::SaveAs)
            bindings.append(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        QVERIFY(!bindings.isEmpty());
        QSignalSpy triggered(c->toolAction(button), &QAction::triggered);
        c->reportView()->setFocus();
        QTest::keySequence(c.focus(), bindings.first());
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(c->toolAction(button)->toolTip(), tip);
        QStringList kinds;
        for (const DialogRecord &r : c.dialogs->records())
            kinds << r.kind;
        if (dialog.isEmpty())
            QVERIFY2(kinds.isEmpty(), qPrintable(kinds.join(u',')));
        else
            QCOMPARE(kinds.value(0), dialog);
        if (key == QKeySequence::Save)
            QVERIFY(!c->model().isModified());
        if (key == QKeySequence::Find) {
            QVERIFY(c->toolButton(10)->isDown());
            QVERIFY(c->findChild<SearchWindow *>());
        }
        // From the editor tab as well.
        c->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(c.w.get()));
        c->tabs()->setCurrentIndex(1);
        c->model().setModified(modified);
        c.dialogs->clear();
        QTest::keySequence(c.focus(), bindings.first());
        QCOMPARE(triggered.size(), 2);
    }

    // ---- Layout at the default size --------------------------------------------------

    // The three tool bars stand side by side without covering each other, each as wide as
    // its buttons need.
    void toolbarsDoNotOverlap()
    {
        Window c;
        QVERIFY(c->sortToolbar()->isVisible());
        const QList<QToolBar *> bars{c->mainToolbar(), c->sortToolbar(), c->outputToolbar()};
        for (QToolBar *bar : bars) {
            QVERIFY2(bar->width() >= bar->sizeHint().width(), qPrintable(bar->objectName()));
            for (QAction *a : bar->actions()) {
                QWidget *b = bar->widgetForAction(a);
                if (b)
                    QVERIFY2(b->isVisible() && bar->rect().contains(b->geometry()), qPrintable(a->toolTip()));
            }
        }
        for (int i = 0; i < bars.size(); ++i)
            for (int j = i + 1; j < bars.size(); ++j)
                QVERIFY2(!bars[i]->geometry().intersects(bars[j]->geometry()),
                         qPrintable(bars[i]->objectName() + QStringLiteral(" / ") + bars[j]->objectName()));
        // In one row at the default size.
        QCOMPARE(c->outputToolbar()->y(), c->mainToolbar()->y());
        // All of them within the page, above the entry line.
        for (QToolBar *bar : bars) {
            QVERIFY(bar->parentWidget()->rect().contains(bar->geometry()));
            QVERIFY(bar->geometry().bottom() < c->entryLine()->geometry().top());
        }
    }

    // Panel 5 shows each of the window's messages whole; the name panel gives way.
    void messagePanelShowsItsTextWhole_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *t : {" öffnen einer Sammlung",
                              " öffnen der Standardsammlung..",
                              " Hinzufügen einer Sammlung",
                              " Einträge werden hinzugefügt..",
                              " speichern der Sammlung läuft..",
                              " Backupdatei erstellen..",
                              "Sammlung speichern als..",
                              "Sofortöffnung ausgeführt.",
                              " Hier Mausklick für Abbruch",
                              "Sortierung wurde abgebrochen",
                              "Bereit.",
                              " Einträge werden eingefügt..",
                              " Standardsammlung öffnen..",
                              " Ersetzen der Datei ?",
                              " FEHLER aufgetreten !",
                              " Export der Sammlung",
                              "Schrift wählen..",
                              "Hintergrund wählen..",
                              "Neue Sammlung",
                              " speichern.."})
            QTest::newRow(t) << QString::fromUtf8(t);
    }
    void messagePanelShowsItsTextWhole()
    {
        QFETCH(QString, text);
        Window c;
        c->setStatusText(text);
        QApplication::processEvents(); // the status bar lays its panels out
        QLabel *panel = c->panel(5);
        QCOMPARE(panel->text(), text);
        QVERIFY2(panel->fontMetrics().horizontalAdvance(text) <= panel->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 > %2")
                                .arg(panel->fontMetrics().horizontalAdvance(text))
                                .arg(panel->contentsRect().width())));
        // Every panel within the window.
        for (int i : {1, 2, 5, 6, 7}) {
            QWidget *p = c->panel(i);
            const QRect in(p->mapTo(c.w.get(), QPoint(0, 0)), p->size());
            QVERIFY2(c->rect().contains(in), qPrintable(QString::number(i)));
        }
        QVERIFY(c->panel(1)->width() > 0);
    }

    // Every designed help text shows whole, the long hints of the editor's date fields too;
    // when the mouse leaves a control, the line is cleared (the free area's text).
    void helpLineShowsWholeTextsAndClearsOnLeaving()
    {
        Window c;
        QLabel *help = c->helpLine();
        auto check = [&](QWidget *w, const QString &text) {
            enter(w);
            QCOMPARE(help->text(), text);
            QVERIFY2(showsWhole(help), qPrintable(text));
            leave(w);
            QCOMPARE(help->text(), QString());
        };
        check(c->mainToolbar(), QString::fromUtf8(SamTabs::kHelpToolbar));
        check(c->sortToolbar(), QString::fromUtf8(SamTabs::kHelpSortbar));
        check(c->statusBar(), QString::fromUtf8(SamTabs::kHelpStatusBar));
        check(c->exitButton(), QString::fromUtf8(SamTabs::kHelpExit));
        check(c->reportView()->viewport(), QString::fromUtf8(SamTabs::kHelpList));

        c->tabs()->setCurrentIndex(1);
        EntryPage *page = c->entryPage();
        for (int f = 0; f < 5; ++f)
            check(page->field(EditorField(f)), editorhelp::hover(EditorField(f)));
        check(page->Image2, editorhelp::entrySymbolHover());
        check(page->Image1[0], editorhelp::symbolPictureHover());
        page->HSSymbol->setFocus();
        QCOMPARE(help->text(), editorhelp::scrollBarFocus());
        QVERIFY(showsWhole(help));
        page->EG_Tag->setFocus();
        QCOMPARE(help->text(), editorhelp::focus(EditorField::Day));
        QVERIFY(showsWhole(help));

        // The taller line stays clear of the tabs above it and the status bar below.
        const QRect line(help->mapTo(c.w.get(), QPoint(0, 0)), help->size());
        const QWidget *tabs = c->tabs()->parentWidget();
        QVERIFY(QRect(tabs->mapTo(c.w.get(), QPoint(0, 0)), tabs->size()).bottom() < line.top());
        QVERIFY(line.bottom() < c->statusBar()->geometry().top());
        for (const QWidget *b : {static_cast<QWidget *>(c->exitButton()), static_cast<QWidget *>(c->centreButton())})
            QVERIFY(!line.intersects(b->geometry()));
    }
};

QTEST_MAIN(SamTabsKeysTest)
#include "test_samtabskeys.moc"
