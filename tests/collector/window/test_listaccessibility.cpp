// The collector's list as a screen reader meets it, on the real window with the sample
// collection: in each of the four views the focus event after a key names the current
// entry (its name, its other columns in the description of a picture/list item), only the
// shown view is in the accessible tree and sends events, a dimmed row says so, a row's
// symbol is said by its meaning, Shift+F10 and the Menu key open the context menu, and a
// search that dims rows reaches the views as one change and says how many it dimmed.

#include "accessibilityevents.h"
#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "testsupport.h"
#include "window/samtabs.h"
#include "window/searchwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace qav;
using namespace qav::test;

Q_DECLARE_METATYPE(qav::SamTabs::View)

namespace {

// The shown window with the sample collection open (61 entries, in the file's order).
struct Sample {
    FixedClock clock{QDate(2024, 5, 17)};
    ScopedDialogs dialogs;
    std::unique_ptr<SamTabs> w;

    explicit Sample(SamTabs::View view = SamTabs::View::Report)
    {
        clearSettings();
        w = std::make_unique<SamTabs>(clock);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("window not active");
        w->files().OpenFromCommandLine(sourceDir() + QStringLiteral("/examples/Jahrestage.qav"));
        QApplication::processEvents();
        w->setView(view);
        list()->setFocus();
        QApplication::processEvents();
    }
    SamTabs *operator->() { return w.get(); }
    QAbstractItemView *list() const { return shownList(*w); }
    QAbstractItemView *hidden() const { return hiddenList(*w); }
    int rowOf(const QString &name) const
    {
        for (int r = 0; r < w->model().rowCount(); ++r)
            if (w->model().row(r).name == name)
                return r;
        return -1;
    }
    void makeCurrent(const QString &name)
    {
        list()->setCurrentIndex(w->model().index(rowOf(name), 0));
        QApplication::processEvents();
    }
    QString currentName() const { return w->model().row(list()->currentIndex().row()).name; }
    // The accessible interface of the current entry as the view exposes it.
    QAccessibleInterface *currentItem() const
    {
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list());
        return view ? view->focusChild() : nullptr;
    }
    // The view's item of `row` (its name cell in the report view).
    QAccessibleInterface *item(int row) const
    {
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list());
        return view && view->tableInterface() ? view->tableInterface()->cellAt(row, 0) : nullptr;
    }
};

void addViews()
{
    QTest::addColumn<SamTabs::View>("view");
    QTest::newRow("Bericht") << SamTabs::View::Report;
    QTest::newRow("Senkrecht") << SamTabs::View::SmallIcons;
    QTest::newRow("Fläche") << SamTabs::View::LargeIcons;
    QTest::newRow("Horizontal") << SamTabs::View::List;
}

} // namespace

class ListAccessibilityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keysAnnounceTheCurrentEntry_data();
    void keysAnnounceTheCurrentEntry();
    void keysAfterAClickOnAnotherColumn();
    void onlyTheShownViewIsExposed_data() { addViews(); }
    void onlyTheShownViewIsExposed();
    void dimmedRowsSaySo_data() { addViews(); }
    void dimmedRowsSaySo();
    void symbolIsSaidByItsMeaning_data() { addViews(); }
    void symbolIsSaidByItsMeaning();
    void contextMenuKeys_data();
    void contextMenuKeys();
    void searchDimsInOneChange();
};

void ListAccessibilityTest::keysAnnounceTheCurrentEntry_data()
{
    QTest::addColumn<SamTabs::View>("view");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected"); // empty: whichever entry the key makes current
    const QList<std::pair<const char *, SamTabs::View>> views = {{"Bericht", SamTabs::View::Report},
                                                                 {"Senkrecht", SamTabs::View::SmallIcons},
                                                                 {"Fläche", SamTabs::View::LargeIcons},
                                                                 {"Horizontal", SamTabs::View::List}};
    for (const auto &[name, view] : views) {
        QTest::addRow("%s, Down", name) << view << int(Qt::Key_Down)
                                        << (view == SamTabs::View::LargeIcons ? QString()
                                                                              : QStringLiteral("Einzug Lindenstraße"));
        QTest::addRow("%s, End", name) << view << int(Qt::Key_End) << QStringLiteral("Silvesterparty bei Kühns");
        QTest::addRow("%s, Right", name) << view << int(Qt::Key_Right) << QString();
    }
}

void ListAccessibilityTest::keysAnnounceTheCurrentEntry()
{
    QFETCH(SamTabs::View, view);
    QFETCH(int, key);
    QFETCH(QString, expected);
    Sample s(view);
    s.makeCurrent(QStringLiteral("Jürgen Weiß"));
    AccessibilityEvents heard;
    QTest::keyClick(s.list(), Qt::Key(key));
    QApplication::processEvents();
    if (key == Qt::Key_Right && s.list()->currentIndex().row() == s.rowOf(QStringLiteral("Jürgen Weiß")))
        QSKIP("Right does not move in this view");
    const QString current = s.currentName();
    if (!expected.isEmpty())
        QCOMPARE(current, expected);

    // Every focus event names the current entry and comes from the shown view.
    const QList<HeardEvent> focus = heard.of(QAccessible::Focus);
    QVERIFY(!focus.isEmpty());
    for (const HeardEvent &e : focus) {
        QCOMPARE(e.object.data(), static_cast<QObject *>(s.list()));
        QCOMPARE(e.name, current);
        QVERIFY(e.role == QAccessible::TreeItem || e.role == QAccessible::ListItem);
        QVERIFY(!e.rect.isEmpty());
    }
    // The hidden view is silent.
    for (const HeardEvent &e : heard.events())
        QVERIFY2(e.object != s.hidden(), qPrintable(QStringLiteral("event %1 of the hidden view").arg(int(e.type))));

    // The current entry as the view exposes it: its name, and in a picture/list view its
    // other columns as the description.
    QAccessibleInterface *item = s.currentItem();
    QVERIFY(item);
    QCOMPARE(item->text(QAccessible::Name), current);
    QVERIFY(item->state().focused);
    // Where the entry is on the screen, not at the corner of the view.
    const QRect shown = s.list()->visualRect(s.list()->currentIndex());
    QCOMPARE(item->rect(), QRect(s.list()->viewport()->mapToGlobal(shown.topLeft()), shown.size()));
    if (view != SamTabs::View::Report) {
        const CollectorRow &row = s->model().row(s.list()->currentIndex().row());
        const QString description = item->text(QAccessible::Description);
        QVERIFY2(description.startsWith(QStringLiteral("Jahrestag: ") + row.date), qPrintable(description));
        QVERIFY2(description.contains(QStringLiteral("Tierkreis: ") + row.zodiac), qPrintable(description));
    }
}

void ListAccessibilityTest::keysAfterAClickOnAnotherColumn()
{
    // A click on the zodiac of "Jürgen Weiß" makes the row current; Down names the next
    // entry, not its zodiac.
    Sample s;
    QTreeView *report = s->reportView();
    const QRect zodiac =
        report->visualRect(s->model().index(s.rowOf(QStringLiteral("Jürgen Weiß")), CollectionModel::ZodiacColumn));
    QTest::mouseClick(report->viewport(), Qt::LeftButton, Qt::NoModifier, zodiac.center());
    QApplication::processEvents();
    AccessibilityEvents heard;
    QTest::keyClick(report, Qt::Key_Down);
    QApplication::processEvents();
    const QList<HeardEvent> focus = heard.of(QAccessible::Focus);
    QVERIFY(!focus.isEmpty());
    for (const HeardEvent &e : focus)
        QCOMPARE(e.name, QStringLiteral("Einzug Lindenstraße"));
}

void ListAccessibilityTest::onlyTheShownViewIsExposed()
{
    QFETCH(SamTabs::View, view);
    Sample s(view);
    AccessibilityEvents heard;
    QAccessibleInterface *page = QAccessible::queryAccessibleInterface(s.list()->parentWidget());
    QVERIFY(page);
    QList<QObject *> children;
    for (int i = 0; i < page->childCount(); ++i)
        children << page->child(i)->object();
    QVERIFY(children.contains(s.list()));
    QVERIFY(!children.contains(s.hidden()));
    QVERIFY(QAccessible::queryAccessibleInterface(s.list())->isValid());
    QVERIFY(!QAccessible::queryAccessibleInterface(s.hidden())->isValid());
    // The shown view has one entry per row (plus the header row of the report view).
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(s.list());
    QCOMPARE(list->tableInterface()->rowCount(), 61);
    QCOMPARE(list->tableInterface()->columnCount(), view == SamTabs::View::Report ? 4 : 1);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Sammlung"));
}

void ListAccessibilityTest::dimmedRowsSaySo()
{
    QFETCH(SamTabs::View, view);
    Sample s(view);
    AccessibilityEvents heard;
    const int row = s.rowOf(QStringLiteral("Einzug Lindenstraße"));
    QVERIFY(!s.item(row)->text(QAccessible::Description).contains(QStringLiteral("abgeblendet")));
    // "Abblenden" from the context menu on the current entry.
    s.makeCurrent(QStringLiteral("Einzug Lindenstraße"));
    s->menuAction(QStringLiteral("puAbblenden"))->trigger();
    QApplication::processEvents();
    QVERIFY(s->model().row(row).dimmed);
    QVERIFY2(s.item(row)->text(QAccessible::Description).contains(QStringLiteral("abgeblendet")),
             qPrintable(s.item(row)->text(QAccessible::Description)));
    QVERIFY(!s.item(row + 1)->text(QAccessible::Description).contains(QStringLiteral("abgeblendet")));
    if (view == SamTabs::View::Report) {
        // Every cell of the row says so.
        QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(s.list())->tableInterface();
        for (int c = 0; c < 4; ++c)
            QVERIFY(table->cellAt(row, c)->text(QAccessible::Description).contains(QStringLiteral("abgeblendet")));
    }
}

void ListAccessibilityTest::symbolIsSaidByItsMeaning()
{
    QFETCH(SamTabs::View, view);
    Sample s(view);
    AccessibilityEvents heard;
    // Jürgen Weiß has the cake (3), Einzug Lindenstraße the house (21).
    QVERIFY2(s.item(s.rowOf(QStringLiteral("Jürgen Weiß")))
                 ->text(QAccessible::Description)
                 .contains(QStringLiteral("Symbol: Geburtstag")),
             qPrintable(s.item(1)->text(QAccessible::Description)));
    QVERIFY(s.item(s.rowOf(QStringLiteral("Einzug Lindenstraße")))
                ->text(QAccessible::Description)
                .contains(QStringLiteral("Symbol: Umzug")));
}

void ListAccessibilityTest::contextMenuKeys_data()
{
    QTest::addColumn<SamTabs::View>("view");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    for (const auto &[name, view] :
         {std::pair{"Bericht", SamTabs::View::Report}, std::pair{"Senkrecht", SamTabs::View::SmallIcons},
          std::pair{"Fläche", SamTabs::View::LargeIcons}, std::pair{"Horizontal", SamTabs::View::List}}) {
        QTest::addRow("%s, Shift+F10", name) << view << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::addRow("%s, Menu key", name) << view << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }
}

void ListAccessibilityTest::contextMenuKeys()
{
    QFETCH(SamTabs::View, view);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Sample s(view);
    s.makeCurrent(QStringLiteral("Tante Hildegard"));
    QMenu *menu = s->contextMenu();
    QVERIFY(!menu->isVisible());
    QTest::keyClick(s.list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(menu->isVisible());
    // At the current entry.
    const QRect entry = s.list()->visualRect(s.list()->currentIndex());
    const QPoint at = s.list()->viewport()->mapToGlobal(entry.center());
    QCOMPARE(menu->geometry().top(), at.y());
    menu->close();
    QTRY_VERIFY(!menu->isVisible());
}

void ListAccessibilityTest::searchDimsInOneChange()
{
    Sample s;
    AccessibilityEvents heard;
    s->toolButton(10)->click();
    auto *search = s->findChild<SearchWindow *>();
    QVERIFY(search);
    QTRY_VERIFY(search->isVisible());
    QSignalSpy changed(&s->model(), &CollectionModel::dataChanged);
    QSignalSpy selected(s.list()->selectionModel(), &QItemSelectionModel::selectionChanged);
    s.list()->clearSelection();
    changed.clear();
    selected.clear();
    search->searchText()->setText(QStringLiteral("Namenstag"));
    QVERIFY(search->dimBox()->isChecked());
    heard.clear();
    search->findButton()->click();
    QApplication::processEvents();
    QList<int> dimmed;
    for (int r = 0; r < s->model().rowCount(); ++r)
        if (s->model().row(r).dimmed)
            dimmed << r;
    QCOMPARE(dimmed.size(), 8);
    // One change of the model and one of the selection, however many rows it hit.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(s.list()->selectionModel()->selectedRows().size(), 8);
    QVERIFY(heard.of(QAccessible::SelectionAdd).size() <= 1);
    QVERIFY(heard.of(QAccessible::ValueChanged).size() <= 2);
    // Panel 5 says how many it dimmed, to the eye and to a screen reader, as it changes.
    QCOMPARE(s->panelText(5), QStringLiteral("8 Einträge abgeblendet"));
    QCOMPARE(QAccessible::queryAccessibleInterface(s->panel(5))->text(QAccessible::Name),
             QStringLiteral("8 Einträge abgeblendet"));
    bool announced = false;
    for (const HeardEvent &e : heard.of(QAccessible::NameChanged))
        announced = announced || (e.object == s->panel(5) && e.name == QStringLiteral("8 Einträge abgeblendet"));
    QVERIFY(announced);
    // A second search over the same rows dims nothing new and says nothing new.
    search->findButton()->click();
    QApplication::processEvents();
    QCOMPARE(s->panelText(5), QStringLiteral("8 Einträge abgeblendet"));
    QCOMPARE(SamTabs::dimmedStatusText(1), QStringLiteral("1 Eintrag abgeblendet"));
    search->cancelButton()->click();
}

QTEST_MAIN(ListAccessibilityTest)
#include "test_listaccessibility.moc"
