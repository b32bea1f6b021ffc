// Undo and redo in the collector's real window: the desktop's keys bring a deleted entry back
// and take it again, the list's context menu names the steps, and a text field with the
// keyboard keeps its own undo.

#include "collection/collectionmodel.h"
#include "collection/collectionundo.h"
#include "collectorwindow.h"
#include "testsupport.h"
#include "window/entrypage.h"
#include "window/samtabs.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace qav;
using namespace qav::test;

namespace {

struct Window : CollectorWindow {
    Window()
    {
        open({line("Anna", "01.02.1960", "Wassermann", 3), line("Bernd", "24.12.1970"), line("Carla", "05.03.1980")});
        QApplication::processEvents();
    }
    QStringList names()
    {
        QStringList out;
        for (const CollectorRow &r : w->model().rows())
            out << r.name;
        return out;
    }
    void clickRow(int row)
    {
        QTreeView *l = list();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualRect(w->model().index(row, 0)).center());
        QApplication::processEvents();
    }
    void key(QWidget *to, Qt::Key k, Qt::KeyboardModifiers m = Qt::ControlModifier)
    {
        QTest::keyClick(to, k, m);
        QApplication::processEvents();
    }
};

} // namespace

class UndoWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { clearSettings(); }
    void keysTakeADeletionBackAndAgain();
    void contextMenuNamesTheSteps();
    void textFieldKeepsItsOwnUndo();
};

void UndoWindowTest::keysTakeADeletionBackAndAgain()
{
    Window w;
    w.clickRow(1);
    w.dialogs->answer(MsgResult::Yes);
    w.key(w.list(), Qt::Key_Delete, Qt::NoModifier);
    QCOMPARE(w.names(), (QStringList{"Anna", "Carla"}));
    QVERIFY(w->model().isModified());
    QVERIFY(w->toolAction(15)->isEnabled());
    w.key(w.list(), Qt::Key_Z);
    QCOMPARE(w.names(), (QStringList{"Anna", "Bernd", "Carla"}));
    QCOMPARE(w->model().entryCount(), 3);
    // Back at the state as opened: nothing to save.
    QVERIFY(!w->model().isModified());
    QVERIFY(!w->toolAction(15)->isEnabled());
    // The line above the list no longer names a row that moved.
    QVERIFY(w->entryLine()->wholeText().isEmpty());
    w.key(w.list(), Qt::Key_Y);
    QCOMPARE(w.names(), (QStringList{"Anna", "Carla"}));
    QVERIFY(w->model().isModified());
    w.key(w.list(), Qt::Key_Z);
    QCOMPARE(w.names().size(), 3);
    w.key(w.list(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.names(), (QStringList{"Anna", "Carla"}));
    // Nothing more to do again: the key does nothing.
    w.key(w.list(), Qt::Key_Y);
    QCOMPARE(w.names(), (QStringList{"Anna", "Carla"}));
}

void UndoWindowTest::contextMenuNamesTheSteps()
{
    Window w;
    QMenu *menu = w->contextMenu();
    QVERIFY(menu->actions().contains(w->undoAction()));
    QVERIFY(menu->actions().contains(w->redoAction()));
    QCOMPARE(w->undoAction()->text(), QStringLiteral("&Rückgängig"));
    QVERIFY(!w->undoAction()->isEnabled());
    QVERIFY(!w->redoAction()->isEnabled());
    // The menu shows the keys beside the items.
    QVERIFY(w->undoAction()->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Z)));
    QVERIFY(w->redoAction()->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    QVERIFY(w->redoAction()->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));

    // Two rows dimmed by the menu, then the selection deleted by it.
    w.clickRow(0);
    QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      w.list()->visualRect(w->model().index(2, 0)).center());
    w->menuAction(QStringLiteral("puAbblenden"))->trigger();
    QCOMPARE(w->undoAction()->text(), QStringLiteral("&Rückgängig: 2 Einträge abblenden"));
    QVERIFY(w->undoAction()->isEnabled());
    w.dialogs->answer(MsgResult::Yes);
    w->menuAction(QStringLiteral("ausw_kill"))->trigger();
    QCOMPARE(w.names(), (QStringList{"Bernd"}));
    QCOMPARE(w->undoAction()->text(), QStringLiteral("&Rückgängig: 2 Einträge löschen"));
    QVERIFY(!w->redoAction()->isEnabled());
    // The menu's item acts as the key does.
    w->undoAction()->trigger();
    QCOMPARE(w.names(), (QStringList{"Anna", "Bernd", "Carla"}));
    QCOMPARE(w->undoAction()->text(), QStringLiteral("&Rückgängig: 2 Einträge abblenden"));
    QCOMPARE(w->redoAction()->text(), QStringLiteral("Wiederher&stellen: 2 Einträge löschen"));
    QVERIFY(w->redoAction()->isEnabled());
    // A sort by a header is a step too, named by its column.
    QTest::mouseClick(w.list()->header()->viewport(), Qt::LeftButton, {},
                      QPoint(w.list()->header()->sectionViewportPosition(1) + 5, 5));
    QCOMPARE(w->undoAction()->text(), QStringLiteral("&Rückgängig: Nach Jahrestag absteigend sortieren"));
    QVERIFY(!w->redoAction()->isEnabled());
    QCOMPARE(w->redoAction()->text(), QStringLiteral("Wiederher&stellen"));
    // Opening another collection starts without steps.
    w.dialogs->answer(MsgResult::Yes);
    w.open({line("Dora", "01.01.2000")});
    QVERIFY(!w->undoAction()->isEnabled());
    QCOMPARE(w->undoAction()->text(), QStringLiteral("&Rückgängig"));
}

void UndoWindowTest::textFieldKeepsItsOwnUndo()
{
    Window w;
    w.clickRow(0);
    w.dialogs->answer(MsgResult::Yes);
    w.key(w.list(), Qt::Key_Delete, Qt::NoModifier);
    QCOMPARE(w.names().size(), 2);
    // In the editor's name field, typed text is taken back by the field, the collection's
    // deletion stays.
    w->tabs()->setCurrentIndex(1);
    QLineEdit *name = w.page()->EG_Name;
    name->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(name, QStringLiteral("Xaver"));
    const QString typed = name->text();
    QVERIFY(!typed.isEmpty());
    w.key(name, Qt::Key_Z);
    QVERIFY2(name->text() != typed, qPrintable(name->text()));
    QCOMPARE(w.names().size(), 2);
    QCOMPARE(w->tabs()->currentIndex(), 1);
    // Renaming in place: the editor line takes the keys too.
    w->tabs()->setCurrentIndex(0);
    QApplication::processEvents();
    w.list()->setCurrentIndex(w->model().index(0, 0));
    w.list()->edit(w->model().index(0, 0));
    QApplication::processEvents();
    auto *inPlace = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(inPlace);
    QTest::keyClicks(inPlace, QStringLiteral("yz"));
    w.key(inPlace, Qt::Key_Z);
    QCOMPARE(w.names().size(), 2);
    QTest::keyClick(inPlace, Qt::Key_Escape);
    QApplication::processEvents();
    // With the keyboard back on the list, the key is the collection's.
    w.list()->setFocus();
    w.key(w.list(), Qt::Key_Z);
    QCOMPARE(w.names().size(), 3);
}

QTEST_MAIN(UndoWindowTest)
#include "test_undowindow.moc"
