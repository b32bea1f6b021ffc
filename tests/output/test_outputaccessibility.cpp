// The output's list as a screen reader meets it, on the real window: in each view the
// focus event after a key names the current row's entry (a picture/list item its other
// columns in its description), only the shown view is in the accessible tree and sends
// events, the list has a name, its two "Dif. Tage" headers have distinct names, and a
// row's symbol is said by its meaning.

#include "accessibilityevents.h"
#include "outputtesthelpers.h"

#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>

using namespace qav;
using namespace qav::test;

// Checks what a screen reader gets from the output's list on the real window, with five due
// entries, in each of the four views. It covers the focus events and the focused item after a key
// press, which of the two lists is in the accessible tree, the spoken names of the report's column
// headers, and the symbol's description. DueWeek builds the window, switches it to the requested
// view and gives the shown list keyboard focus. Its list() and hidden() return the list in use and
// the other one, and item(row) takes a row's first cell through the list's accessible table
// interface.
Q_DECLARE_METATYPE(qav::OutputWindow::View)

namespace {

// Five entries due within the week of 17 May 2024, symbols shown.
struct DueWeek : OutputCase {
    // Base date 17 May 2024 with 7 days takes in all five dates, 17 to 23 May, which
    // keysAnnounceTheCurrentRow checks as five rows. The view is set only after start() has
    // brought up window. processEvents lets the switch and the focus take effect before a test
    // reads the accessible tree.
    explicit DueWeek(OutputWindow::View view = OutputWindow::View::Report)
        : OutputCase(QDate(2024, 5, 17), 7,
                     {line("Anna", "17.05.1960", "Stier", 3, "Tante"), line("Bernd", "18.05.1970", "Stier", 4),
                      line("Carla", "19.05.1980", "Stier", 21, "Umzug"), line("Dieter", "21.05.1990", "Stier", 8),
                      line("Erika", "23.05.1955", "Zwillinge", 53)})
    {
        setBrowser(key::NoBild, QStringLiteral("0"));
        start();
        window->setView(view);
        list()->setFocus();
        QApplication::processEvents();
    }
    QAbstractItemView *list() const { return shownList(*window); }
    QAbstractItemView *hidden() const { return hiddenList(*window); }
    QAccessibleInterface *item(int row) const
    {
        // Reaches the row's entry through the accessible table, the path a screen reader takes,
        // not through the model.
        return QAccessible::queryAccessibleInterface(list())->tableInterface()->cellAt(row, 0);
    }
};

} // namespace

// Each slot builds its own DueWeek and recorder, so no window or event state carries from one test
// to the next.
class OutputAccessibilityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keysAnnounceTheCurrentRow_data();
    void keysAnnounceTheCurrentRow();
    void onlyTheShownViewIsExposed_data();
    void onlyTheShownViewIsExposed();
    void headersHaveDistinctNames();
    void symbolIsSaidByItsMeaning();
};

// Each of the four views gets Down, End and Right, twelve rows in all; the key is carried as an
// int and cast back to Qt::Key in the test.
void OutputAccessibilityTest::keysAnnounceTheCurrentRow_data()
{
    QTest::addColumn<OutputWindow::View>("view");
    QTest::addColumn<int>("key");
    for (const auto &[name, view] :
         {std::pair{"Bericht", OutputWindow::View::Report}, std::pair{"Senkrecht", OutputWindow::View::SmallIcons},
          std::pair{"Fläche", OutputWindow::View::LargeIcons}, std::pair{"Horizontal", OutputWindow::View::List}}) {
        QTest::addRow("%s, Down", name) << view << int(Qt::Key_Down);
        QTest::addRow("%s, End", name) << view << int(Qt::Key_End);
        QTest::addRow("%s, Right", name) << view << int(Qt::Key_Right);
    }
}

void OutputAccessibilityTest::keysAnnounceTheCurrentRow()
{
    QFETCH(OutputWindow::View, view);
    QFETCH(int, key);
    DueWeek c(view);
    QCOMPARE(c.rows(), 5);
    // Starting on row 1 gives Down a row below (2) and End a farther one (4). A key that leaves
    // the row at 1 skips this data row instead of failing it.
    c.list()->setCurrentIndex(c.model()->index(1, 0));
    QApplication::processEvents();
    // The recorder is made after the current index is set, so the events it reads are those of the
    // key press.
    AccessibilityEvents heard;
    QTest::keyClick(c.list(), Qt::Key(key));
    QApplication::processEvents();
    const int row = c.list()->currentIndex().row();
    // End must reach the last of rows 0 to 4.
    if (key == Qt::Key_End)
        QCOMPARE(row, 4);
    if (row == 1)
        QSKIP("the key does not move in this view");
    const QString current = c.cell(row, 0);
    const QList<HeardEvent> focus = heard.of(QAccessible::Focus);
    QVERIFY(!focus.isEmpty());
    // Every focus event, not only the last, must come from the shown list, carry the new row's
    // entry as its name and have a non-empty rectangle.
    for (const HeardEvent &e : focus) {
        QCOMPARE(e.object.data(), static_cast<QObject *>(c.list()));
        QCOMPARE(e.name, current);
        QVERIFY(!e.rect.isEmpty());
    }
    // No event of any type may come from the list that is not shown.
    for (const HeardEvent &e : heard.events())
        QVERIFY2(e.object != c.hidden(), qPrintable(QStringLiteral("event %1 of the hidden view").arg(int(e.type))));
    QAccessibleInterface *item = QAccessible::queryAccessibleInterface(c.list())->focusChild();
    QVERIFY(item);
    QCOMPARE(item->text(QAccessible::Name), current);
    // The focused item's rectangle must be the row's visual rectangle moved from viewport to
    // screen coordinates.
    const QRect shown = c.list()->visualRect(c.list()->currentIndex());
    QCOMPARE(item->rect(), QRect(c.list()->viewport()->mapToGlobal(shown.topLeft()), shown.size()));
    // Off the report view the item must carry its other columns in its description: the date from
    // column 1 first, then the days to the anniversary from column 2.
    if (view != OutputWindow::View::Report) {
        const QString description = item->text(QAccessible::Description);
        QVERIFY2(description.startsWith(QStringLiteral("Datum: ") + c.cell(row, 1)), qPrintable(description));
        QVERIFY2(description.contains(QStringLiteral("Dif. Tage bis zum Jahrestag: ") + c.cell(row, 2)),
                 qPrintable(description));
    }
}

void OutputAccessibilityTest::onlyTheShownViewIsExposed_data()
{
    QTest::addColumn<OutputWindow::View>("view");
    QTest::newRow("Bericht") << OutputWindow::View::Report;
    QTest::newRow("Senkrecht") << OutputWindow::View::SmallIcons;
    QTest::newRow("Fläche") << OutputWindow::View::LargeIcons;
    QTest::newRow("Horizontal") << OutputWindow::View::List;
}

void OutputAccessibilityTest::onlyTheShownViewIsExposed()
{
    QFETCH(OutputWindow::View, view);
    DueWeek c(view);
    AccessibilityEvents heard;
    // Both lists sit under one parent widget. Its accessible children must include the shown list
    // and leave out the hidden one, whose own interface must also be invalid.
    QAccessibleInterface *holder = QAccessible::queryAccessibleInterface(c.list()->parentWidget());
    QList<QObject *> children;
    for (int i = 0; i < holder->childCount(); ++i)
        children << holder->child(i)->object();
    QVERIFY(children.contains(c.list()));
    QVERIFY(!children.contains(c.hidden()));
    QVERIFY(!QAccessible::queryAccessibleInterface(c.hidden())->isValid());
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(c.list());
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Fällige Jahrestage"));
    // All five due entries must be reachable as table rows.
    QCOMPARE(list->tableInterface()->rowCount(), 5);
}

void OutputAccessibilityTest::headersHaveDistinctNames()
{
    DueWeek c;
    AccessibilityEvents heard;
    // DueWeek defaults to the report view. The table's children with indices below columnCount
    // must each be a column header, so the headers come first among its children.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(c.window->reportView());
    QStringList shown, said;
    for (int column = 0; column < c.model()->columnCount(); ++column) {
        shown << c.model()->headerData(column, Qt::Horizontal).toString();
        QAccessibleInterface *header = table->child(column);
        QVERIFY(header);
        QCOMPARE(header->role(), QAccessible::ColumnHeader);
        said << header->text(QAccessible::Name);
    }
    // The design's captions stay; a screen reader tells the two "Dif. Tage" apart.
    QCOMPARE(shown.count(QStringLiteral("Dif. Tage")), 2);
    QCOMPARE(said.count(QStringLiteral("Dif. Tage")), 0);
    // removeDuplicates returns how many entries it dropped, so 0 means every spoken header name
    // differs.
    QCOMPARE(said.removeDuplicates(), 0);
    QVERIFY(said.contains(QStringLiteral("Dif. Tage bis zum Jahrestag")));
    QVERIFY(said.contains(QStringLiteral("Dif. Tage seit dem Datum")));
    // A cell names its column header.
    QAccessibleTableCellInterface *cell = table->tableInterface()->cellAt(0, 2)->tableCellInterface();
    QCOMPARE(cell->columnHeaderCells().value(0)->text(QAccessible::Name),
             QStringLiteral("Dif. Tage bis zum Jahrestag"));
}

void OutputAccessibilityTest::symbolIsSaidByItsMeaning()
{
    // The check runs once in the report view and once in the large-icon view. Rows are found by
    // name, so no row order is assumed.
    for (OutputWindow::View view : {OutputWindow::View::Report, OutputWindow::View::LargeIcons}) {
        DueWeek c(view);
        AccessibilityEvents heard;
        // On failure QVERIFY2 prints Anna's whole description.
        QVERIFY2(c.item(c.rowOf(QStringLiteral("Anna")))
                     ->text(QAccessible::Description)
                     .contains(QStringLiteral("Symbol: Geburtstag")),
                 qPrintable(c.item(c.rowOf(QStringLiteral("Anna")))->text(QAccessible::Description)));
        QVERIFY(c.item(c.rowOf(QStringLiteral("Erika")))
                    ->text(QAccessible::Description)
                    .contains(QStringLiteral("Symbol: Feier")));
    }
}

QTEST_MAIN(OutputAccessibilityTest)
#include "test_outputaccessibility.moc"
