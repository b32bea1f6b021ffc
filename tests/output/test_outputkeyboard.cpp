// The output window by keyboard alone and with a screen reader: the Tab round, the menu
// items for what only a button or a header click did, the Alt letters of the menu
// "Ansicht", the preview slider's keys and name, and the labels telling their changes.

#include "outputtesthelpers.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>

using namespace qav;
using namespace qav::test;

namespace {

QList<QByteArray> sample()
{
    return {line("Anna", "01.02.1960"), line("Bernd", "03.02.1970"), line("Carla", "05.02.1980")};
}

// The widget that has the keyboard focus after `key` went to the one that had it.
QWidget *press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return nullptr;
    QTest::keyClick(focus, key, modifiers);
    return QApplication::focusWidget();
}

// Opens the menu "Ansicht" by its Alt letter and presses `keys` in the menus that open.
void viewMenuKeys(OutputWindow &w, const QList<Qt::Key> &keys)
{
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_A, Qt::AltModifier);
    for (Qt::Key key : keys) {
        QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY2(menu, "no menu open");
        QTest::keyClick(menu, key);
    }
    // Whatever stayed open closes, as Escape would.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

} // namespace

class OutputKeyboardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QAccessible::installUpdateHandler(hear);
        // Events are raised only where a bridge to an accessibility bus is on; the run with
        // such a bus must hear them.
        if (qEnvironmentVariableIsSet("QAV_TEST_A11Y"))
            QTRY_VERIFY(QAccessible::isActive());
    }
    void cleanupTestCase() { QAccessible::installUpdateHandler(nullptr); }
    void init() { heard().clear(); }

    // The slider is named after what it sets, and counts as its number reads: Up, Right
    // and Page Up raise the days although the smallest value is at the top.
    void sliderKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("Up") << int(Qt::Key_Up) << 8;
        QTest::newRow("Right") << int(Qt::Key_Right) << 8;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 14;
        QTest::newRow("Down") << int(Qt::Key_Down) << 6;
        QTest::newRow("Left") << int(Qt::Key_Left) << 6;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0;
        QTest::newRow("Home") << int(Qt::Key_Home) << -28;
        QTest::newRow("End") << int(Qt::Key_End) << 28;
    }
    void sliderKeys()
    {
        QFETCH(int, key);
        QFETCH(int, expected);
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        QCOMPARE(accessibleText(w.slider()), QStringLiteral("Vorschautage"));
        w.slider()->setFocus();
        heard().clear();
        QTest::keyClick(w.slider(), Qt::Key(key));
        QCOMPARE(w.slider()->value(), expected);
        QCOMPARE(w.daysLabel()->text(), QString::number(expected));
        // The slider says its new value, the days label its new text.
        QAccessibleInterface *slider = QAccessible::queryAccessibleInterface(w.slider());
        QCOMPARE(slider->valueInterface()->currentValue().toInt(), expected);
        if (hearing())
            QVERIFY(heardCount(w.slider(), QAccessible::ValueChanged) >= 1);
        QCOMPARE(accessibleText(w.daysLabel()), QString::number(expected));
        if (hearing())
            QCOMPARE(heardCount(w.daysLabel(), QAccessible::NameChanged), 1);
    }

    // Tab goes round the whole window, in both directions: the slider, every button of
    // the three tool bars from left to right, the list shown. Slider and buttons have names.
    void tabRound_data()
    {
        QTest::addColumn<int>("view");
        QTest::newRow("report") << int(OutputWindow::View::Report);
        QTest::newRow("pictures") << int(OutputWindow::View::LargeIcons);
    }
    void tabRound()
    {
        QFETCH(int, view);
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        w.setView(OutputWindow::View(view));
        QList<QWidget *> round{w.slider()};
        for (int b : {1, 2, 3, 4, 6, 7, 9, 11, 12, 14, 16})
            round << w.toolbarButton(b);
        round << w.symbolButton() << w.calendarButton();
        round << (w.view() == OutputWindow::View::Report ? static_cast<QWidget *>(w.reportView()) : w.iconView());
        for (QWidget *stop : round)
            QVERIFY(stop);
        for (QWidget *stop : round.mid(0, round.size() - 1))
            QVERIFY2(!accessibleText(stop).isEmpty(), qPrintable(stop->objectName()));

        w.slider()->setFocus();
        QCOMPARE(QApplication::focusWidget(), w.slider());
        for (int i = 1; i <= round.size(); ++i)
            QCOMPARE(press(Qt::Key_Tab), round[i % round.size()]);
        for (int i = round.size() - 1; i >= 0; --i)
            QCOMPARE(press(Qt::Key_Backtab), round[i]);
        // A tool button reached by Tab acts on Space and on Return.
        w.toolbarButton(1)->setFocus();
        QCOMPARE(press(Qt::Key_Tab), w.toolbarButton(2));
        QTest::keyClick(w.toolbarButton(2), Qt::Key_Space);
        QCOMPARE(w.view(), OutputWindow::View::SmallIcons);
        QCOMPARE(press(Qt::Key_Tab), w.toolbarButton(3));
        QTest::keyClick(w.toolbarButton(3), Qt::Key_Return);
        QCOMPARE(w.view(), OutputWindow::View::LargeIcons);
    }

    // The symbol button's command is a menu item too, Alt+A then Y; both are spent after it.
    void symbolsByMenu()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        QAction *item = w.menuAction(QStringLiteral("mnuSymbole"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("S&ymbole anzeigen (einmalig je Start)"));
        QVERIFY(item->isEnabled());
        QVERIFY(c.model()->index(0, 0).data(Qt::DecorationRole).isNull());
        w.reportView()->setFocus();
        viewMenuKeys(w, {Qt::Key_Y});
        QVERIFY(!c.model()->index(0, 0).data(Qt::DecorationRole).isNull());
        QVERIFY(!w.symbolButton()->isEnabled());
        QVERIFY(!item->isEnabled());
    }

    // Symbols shown from the start: the menu item is spent as the button is.
    void symbolsShownFromTheStart()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        setBrowser(key::NoBild, QStringLiteral("0"));
        OutputWindow &w = c.start();
        QVERIFY(!w.symbolButton()->isEnabled());
        QVERIFY(!w.menuAction(QStringLiteral("mnuSymbole"))->isEnabled());
    }

    // Each column sorts by keyboard from "Ansicht" / "Sortieren nach", as a click on its
    // header does: the direction turns with every sort.
    void sortByMenu()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        QMenu *sortMenu = w.menuBar()->findChild<QMenu *>(QStringLiteral("mnuSortieren"));
        QVERIFY(sortMenu);
        QStringList captions;
        for (QAction *a : sortMenu->actions())
            captions << a->text();
        QCOMPARE(captions, (QStringList{"&Jahrestag", "&Datum", "Dif. &Tage (bis zum Jahrestag)", "&Wochentag",
                                        "&Alter", "T&ierkreis", "&Bemerkung", "Dif. Tage (seit dem &Ereignis)",
                                        "Dif. Wo&chen", "Dif. &Monate"}));
        QCOMPARE(captions.size(), c.model()->columnCount());

        w.reportView()->setFocus();
        viewMenuKeys(w, {Qt::Key_O, Qt::Key_J});
        QCOMPARE(w.sortColumn(), 0);
        QCOMPARE(c.names(), (QStringList{"Carla", "Bernd", "Anna"}));
        viewMenuKeys(w, {Qt::Key_O, Qt::Key_J});
        QCOMPARE(c.names(), (QStringList{"Anna", "Bernd", "Carla"}));
        // The age column, the oldest first after the next turn.
        viewMenuKeys(w, {Qt::Key_O, Qt::Key_A});
        QCOMPARE(w.sortColumn(), 4);
        QCOMPARE(w.sortOrder(), Qt::DescendingOrder);
        QCOMPARE(c.names(), (QStringList{"Anna", "Bernd", "Carla"}));

        // The same as a click on the header.
        QHeaderView *header = w.reportView()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QCOMPARE(w.sortColumn(), 0);
        QCOMPARE(c.names(), (QStringList{"Anna", "Bernd", "Carla"}));
    }

    // Each Alt letter of "Ansicht" acts at once: F for "Fläche", G for "Hintergrundfarbe".
    void viewMenuLetters()
    {
        OutputCase c(d("30.01.2001"), 7, sample());
        OutputWindow &w = c.start();
        QCOMPARE(w.menuAction(QStringLiteral("mnuflaeche"))->text(), QStringLiteral("&Fläche"));
        QCOMPARE(w.menuAction(QStringLiteral("mnucolor"))->text(), QStringLiteral("Hinter&grundfarbe"));
        w.reportView()->setFocus();
        viewMenuKeys(w, {Qt::Key_F});
        QCOMPARE(w.view(), OutputWindow::View::LargeIcons);
        c.dialogs->answerColour(QColor(1, 2, 3));
        viewMenuKeys(w, {Qt::Key_G});
        QCOMPARE(c.dialogs->records().size(), 1);
        QCOMPARE(c.dialogs->records().first().kind, QStringLiteral("colour"));
        QCOMPARE(w.reportView()->palette().color(QPalette::Base), QColor(1, 2, 3));
        // No two items of the menu share a letter.
        auto *viewMenu = qobject_cast<QMenu *>(w.menuAction(QStringLiteral("mnucolor"))->parent());
        QVERIFY(viewMenu);
        QStringList letters;
        for (QAction *a : viewMenu->actions()) {
            const QString text = a->text();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            if (amp >= 0)
                letters << text.mid(amp + 1, 1).toLower();
        }
        QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());
    }

    // The labels and panels that show changing text say it, and tell when it changes;
    // the path panel says the whole path where it shows it shortened.
    void labelsTellTheirChanges()
    {
        const QString longName = QString(120, QLatin1Char('x')) + QStringLiteral(".qav");
        OutputCase c(d("30.01.2001"), 7, sample(), QDate(), longName);
        OutputWindow &w = c.start();
        const QString path = c.dir.filePath(longName);
        QLabel *pathPanel = w.panel(1);
        QVERIFY(pathPanel->text() != path); // shortened in the window
        QCOMPARE(accessibleText(pathPanel), path);

        heard().clear();
        const QString other = c.dir.filePath(QStringLiteral("Familie.qav"));
        QVERIFY(writeCollection(other, {line("Emil", "02.02.1990")}));
        c.dialogs->answerText(other);
        w.menuAction(QStringLiteral("mnuOpen"))->trigger();
        QCOMPARE(accessibleText(pathPanel), other);
        if (hearing())
            QVERIFY(heardCount(pathPanel, QAccessible::NameChanged) >= 1);
        QCOMPARE(accessibleText(w.panel(5)), QStringLiteral("Bereit."));
        if (hearing())
            QVERIFY(heardCount(w.panel(5), QAccessible::NameChanged) >= 1);
        QCOMPARE(accessibleText(w.panel(2)), w.panelText(2));
        if (hearing())
            QVERIFY(heardCount(w.panel(2), QAccessible::NameChanged) >= 1);
        QCOMPARE(accessibleText(w.summaryLabel()), c.summary());
        if (hearing())
            QVERIFY(heardCount(w.summaryLabel(), QAccessible::NameChanged) >= 1);

        heard().clear();
        c.clock->setDate(d("31.01.2001"));
        w.checkDate(); // the date watch shows the new day as the base date
        QCOMPARE(accessibleText(w.baseDateLabel()), QStringLiteral("31.01.2001"));
        if (hearing())
            QCOMPARE(heardCount(w.baseDateLabel(), QAccessible::NameChanged), 1);
        QCOMPARE(accessibleText(w.panel(6)), QStringLiteral("31.01.2001"));
        if (hearing())
            QCOMPARE(heardCount(w.panel(6), QAccessible::NameChanged), 1);
    }
};

QTEST_MAIN(OutputKeyboardTest)
#include "test_outputkeyboard.moc"
