/*
 * Tests for searching a collection: the free functions SearchAll, Search and RunSearch on a
 * CollectionModel, then the SearchWindow driven by keys and clicks, and finally the window opened
 * from SamTabs' tool button 10. Fixture builds a model from given rows and a bare parent widget.
 * Its open() records each row the window reports through matchFound, and dimmedRows reads the
 * model's dimmed flags back, so each test compares what was signalled with what the model now
 * holds. ScopedDialogs keeps a record of the message boxes, which tells whether the no-match
 * message was shown. CentredOn is checked on its own with fixed rectangles.
 */
#include "collection/collectionmodel.h"
#include "collection/collectordisplay.h"
#include "collection/entryeditor.h"
#include "collection/search.h"
#include "fixedclock.h"
#include "recordingdisplay.h"
#include "testsupport.h"
#include "window/samtabs.h"
#include "window/searchwindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

using namespace qav;
using namespace qav::test;

// Registering the enums lets the data-driven test carry SearchArea and SearchOutcome in addColumn
// and QFETCH.
Q_DECLARE_METATYPE(qav::SearchArea)
Q_DECLARE_METATYPE(qav::SearchOutcome)

namespace {

// The exact text the no-match box must show; it is compared with the recorded box text, not just
// checked for being there.
const QString kNoMatch = QStringLiteral("Es konnte keine Übereinstimmung festgestellt werden");

// Fills only the four fields the searches look at; every other CollectorRow field keeps its
// default.
CollectorRow makeRow(const QString &name, const QString &date, const QString &zodiac, const QString &remark = {})
{
    CollectorRow r;
    r.name = name;
    r.date = date;
    r.zodiac = zodiac;
    r.remark = remark;
    return r;
}

// Index order matters to every expected list: 0 Müller with a comma, 1 Maier with an unknown year,
// 2 lowercase münzer, 3 Mueller spelt without the umlaut, 4 a name that contains Müller but does
// not start with it.
QList<CollectorRow> people()
{
    return {makeRow(QStringLiteral("Müller, Hans"), QStringLiteral("01.02.1960"), QStringLiteral("Wassermann")),
            makeRow(QStringLiteral("Maier"), QStringLiteral("24.12.----"), QStringLiteral("Steinbock"),
                    QStringLiteral("Nachbar")),
            makeRow(QStringLiteral("münzer"), QStringLiteral("05.03.1980"), QStringLiteral("Fische"),
                    QStringLiteral("Kollegin, Büro")),
            makeRow(QStringLiteral("Mueller"), QStringLiteral("17.05.1975"), QStringLiteral("Stier")),
            makeRow(QStringLiteral("Hochzeitstag Müller"), QStringLiteral("12.06.1990"), QStringLiteral("Zwillinge"),
                    QStringLiteral("müde"))};
}

// The main window as the search window sees it: the collection's rows are highlighted
// where the search says so.
struct Fixture {
    // Filled once in the constructor; the search window and the EntryEditor both work on this same
    // model.
    CollectionModel model;
    QWidget main;
    ScopedDialogs dialogs;
    // Rows in the order matchFound first reported them, each row once, even if it is reported
    // again.
    QList<int> highlighted;

    explicit Fixture(const QList<CollectorRow> &rows)
    {
        model.appendRows(rows);
        // A fixed frame, so the centring check compares against known coordinates.
        main.setGeometry(100, 80, 600, 400);
    }
    SearchWindow *open()
    {
        auto *w = new SearchWindow(model, &main);
        // The context object is main, so the lambda, which captures this, is disconnected when
        // main goes away.
        QObject::connect(w, &SearchWindow::matchFound, &main, [this](int row) {
            if (!highlighted.contains(row))
                highlighted.append(row);
        });
        return w;
    }
    // Walks the rows from 0 up, so the result is in ascending order and compares directly with the
    // expected found lists.
    QList<int> dimmedRows() const
    {
        QList<int> out;
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.row(r).dimmed)
                out << r;
        return out;
    }
};

} // namespace

class SearchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The search loop on the model: which rows it finds, and whether it tells the user
    // that none matched.
    void search_data()
    {
        QTest::addColumn<QList<CollectorRow>>("rows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<SearchArea>("area");
        QTest::addColumn<QList<int>>("found");
        QTest::addColumn<SearchOutcome>("outcome");

        const QList<CollectorRow> one{
            makeRow(QStringLiteral("Anna"), QStringLiteral("01.02.1960"), QStringLiteral("Wassermann"))};
        // One row whose name starts with "An" must give Found with index 0.
        QTest::newRow("one matching row") << one << "An" << SearchArea::Names << QList<int>{0} << SearchOutcome::Found;
        // An empty collection gives Nothing, not NoMatch, so no message box is expected for it.
        QTest::newRow("empty list") << QList<CollectorRow>{} << "An" << SearchArea::Names << QList<int>{}
                                    << SearchOutcome::Nothing;
        // Case is ignored; "Mueller" and a name with Müller inside are no prefix matches.
        QTest::newRow("Mü in names") << people() << "Mü" << SearchArea::Names << QList<int>{0, 2}
                                     << SearchOutcome::Found;
        // Rows exist but none matches, which is the only outcome that shows the message box.
        QTest::newRow("no row begins with it")
            << people() << "Zorro" << SearchArea::Names << QList<int>{} << SearchOutcome::NoMatch;
        // "Kol" appears only in row 2's remark, so searching the names area finds nothing.
        QTest::newRow("names area ignores remarks")
            << people() << "Kol" << SearchArea::Names << QList<int>{} << SearchOutcome::NoMatch;
        QTest::newRow("other: remark") << people() << "kol" << SearchArea::Other << QList<int>{2}
                                       << SearchOutcome::Found;
        // Upper-case "MÜ" finds row 4's remark "müde", so case is ignored for umlauts too. Row 0's
        // name is not searched in this area.
        QTest::newRow("other: remark with umlaut")
            << people() << "MÜ" << SearchArea::Other << QList<int>{4} << SearchOutcome::Found;
        QTest::newRow("other: date") << people() << "24.12" << SearchArea::Other << QList<int>{1}
                                     << SearchOutcome::Found;
        // Only rows 1 and 3 are expected, matched through their zodiacs Steinbock and Stier, in
        // lower case.
        QTest::newRow("other: zodiac") << people() << "st" << SearchArea::Other << QList<int>{1, 3}
                                       << SearchOutcome::Found;
        // "Maier" exists only as a name, so the Other area gives NoMatch.
        QTest::newRow("other ignores names")
            << people() << "Maier" << SearchArea::Other << QList<int>{} << SearchOutcome::NoMatch;
    }
    void search()
    {
        QFETCH(QList<CollectorRow>, rows);
        QFETCH(QString, text);
        QFETCH(SearchArea, area);
        QFETCH(QList<int>, found);
        QFETCH(SearchOutcome, outcome);
        Fixture f(rows);
        // SearchAll gives every hit in row order. Search from row 0 gives the first hit, or -1
        // when there is none.
        QCOMPARE(SearchAll(f.model, text, area), found);
        QCOMPARE(Search(f.model, text, area, 0), found.isEmpty() ? -1 : found.first());

        QList<int> handed;
        QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
        // With dimming on, RunSearch hands each hit to the callback in order and returns the
        // outcome that decides whether the message box is shown.
        QCOMPARE(RunSearch(f.model, text, area, true, nullptr, [&](int r) { handed << r; }), outcome);
        QCOMPARE(handed, found);
        QCOMPARE(f.dimmedRows(), found);
        // Exactly one dataChanged for all the dimmed rows together, and none when nothing was
        // found.
        QCOMPARE(changed.size(), found.isEmpty() ? 0 : 1); // all hits dimmed in one notice
        const QList<DialogRecord> boxes = f.dialogs->messages();
        // Only a NoMatch outcome shows a box. Found and Nothing show none.
        QCOMPARE(boxes.size(), outcome == SearchOutcome::NoMatch ? 1 : 0);
        if (!boxes.isEmpty()) {
            QCOMPARE(boxes.first().title, QStringLiteral("Sammlungen"));
            QCOMPARE(boxes.first().text, kNoMatch);
            QCOMPARE(boxes.first().buttons, MsgButtons::Ok);
        }
    }

    // The real window: "Mü" typed, Enter starts the search, both Müller and Münzer are
    // highlighted and dimmed, and "Auswahl &löschen" then deletes exactly them.
    void windowFindsDimsAndDeleteDimmedRemovesThem()
    {
        Fixture f(people());
        SearchWindow *w = f.open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("QAV 2.0 -  suchen"));
        QVERIFY(w->namesOption()->isChecked());
        QVERIFY(w->dimBox()->isChecked());
        QCOMPARE(w->areaLabel()->text(), QStringLiteral("Eintrag beginnt mit.."));
        // Without search text the find button is disabled, so the Return below starts nothing.
        QVERIFY(!w->findButton()->isEnabled());
        // Enter without a search text does nothing.
        QTest::keyClick(w->searchText(), Qt::Key_Return);
        QVERIFY(f.dialogs->records().isEmpty());
        QVERIFY(w->isVisible());

        QTest::keyClick(w->searchText(), 'M');
        // The umlaut is sent with its text, so the line edit gets the character "ü" and not only a
        // key code.
        QTest::sendKeyEvent(QTest::Click, w->searchText(), Qt::Key_Udiaeresis, QStringLiteral("ü"), Qt::NoModifier);
        QCOMPARE(w->searchText()->text(), QStringLiteral("Mü"));
        QVERIFY(w->findButton()->isEnabled());
        // Being the default button is what lets Return in the text field start the search.
        QVERIFY(w->findButton()->isDefault());
        QSignalSpy found(w, &SearchWindow::matchFound);
        QTest::keyClick(w->searchText(), Qt::Key_Return);
        // "Mü" matches rows 0 and 2 (münzer, ignoring case), and each is reported once.
        QCOMPARE(found.size(), 2);
        QCOMPARE(f.highlighted, (QList<int>{0, 2}));
        QCOMPARE(f.dimmedRows(), (QList<int>{0, 2}));
        QVERIFY(f.dialogs->records().isEmpty());
        QVERIFY(w->cancelButton()->isEnabled());
        QVERIFY(!f.model.isModified()); // dimming is no change of the collection

        QuietCollector collector;
        QuietEditor editorDisplay;
        FixedClock clock(QDate(2024, 5, 17));
        // An editor on the same model, with silent displays and a fixed clock, so that
        // DeleteDimmed acts on the rows the search dimmed.
        EntryEditor editor(f.model, collector, editorDisplay, clock);
        // The next message box the editor shows is answered Yes in advance.
        f.dialogs->answer(MsgResult::Yes);
        // The last highlighted row and the full list are handed over. The remaining names show
        // that exactly rows 0 and 2 were removed.
        QVERIFY(editor.DeleteDimmed({f.highlighted.last(), f.highlighted}));
        QStringList left;
        for (const CollectorRow &r : f.model.rows())
            left << r.name;
        QCOMPARE(left, (QStringList{"Maier", "Mueller", "Hochzeitstag Müller"}));
        w->close();
    }

    // Without "ab&blenden" the matches are highlighted only.
    void windowWithoutDimming()
    {
        Fixture f(people());
        SearchWindow *w = f.open();
        w->show();
        // Unticking the box before the click means the hits are only reported, not dimmed.
        w->dimBox()->setChecked(false);
        w->searchText()->setText(QStringLiteral("mü"));
        QTest::mouseClick(w->findButton(), Qt::LeftButton);
        QCOMPARE(f.highlighted, (QList<int>{0, 2}));
        QVERIFY(f.dimmedRows().isEmpty());
        w->close();
    }

    // No match: the message once, dimming unchanged; the window stays usable.
    void windowNoMatchShowsMessageOnce()
    {
        Fixture f(people());
        // Row 1 is dimmed beforehand so the test can show that a search with no match leaves
        // existing dimming as it was.
        f.model.setDimmed(1, true);
        SearchWindow *w = f.open();
        w->show();
        w->searchText()->setText(QStringLiteral("Zorro"));
        QTest::mouseClick(w->findButton(), Qt::LeftButton);
        QCOMPARE(f.dialogs->messages().size(), 1);
        QCOMPARE(f.dialogs->messages().first().text, kNoMatch);
        QVERIFY(f.highlighted.isEmpty());
        QCOMPARE(f.dimmedRows(), QList<int>{1});
        QVERIFY(w->cancelButton()->isEnabled());
        QVERIFY(w->isVisible());
        w->close();
    }

    // "alles an&dere" changes the label and finds a remark.
    void windowOtherColumnsFindARemark()
    {
        Fixture f(people());
        SearchWindow *w = f.open();
        w->show();
        // Choosing the other area also changes the label, and clicking the names option below
        // changes it back.
        QTest::mouseClick(w->otherOption(), Qt::LeftButton);
        QVERIFY(w->otherOption()->isChecked());
        QCOMPARE(w->areaLabel()->text(), QStringLiteral("genauer Text"));
        w->searchText()->setText(QStringLiteral("Nach"));
        QTest::mouseClick(w->findButton(), Qt::LeftButton);
        QCOMPARE(f.highlighted, QList<int>{1});
        QCOMPARE(f.dimmedRows(), QList<int>{1});
        QTest::mouseClick(w->namesOption(), Qt::LeftButton);
        QCOMPARE(w->areaLabel()->text(), QStringLiteral("Eintrag beginnt mit.."));
        w->close();
    }

    // An empty list: nothing searched, no message.
    void windowOnEmptyList()
    {
        Fixture f({});
        SearchWindow *w = f.open();
        w->show();
        w->searchText()->setText(QStringLiteral("A"));
        // find() is called directly, so its outcome can be checked without a button.
        QCOMPARE(w->find(), SearchOutcome::Nothing);
        QVERIFY(f.dialogs->records().isEmpty());
        w->close();
    }

    // Escape and "&Abbrechen" close the window and tell the main window once; the window
    // goes away with its text.
    void closing_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Escape") << true;
        QTest::newRow("Abbrechen") << false;
    }
    void closing()
    {
        QFETCH(bool, byEscape);
        Fixture f(people());
        // A QPointer, because the window is expected to delete itself after closing; QTRY_VERIFY
        // waits for that deferred deletion.
        QPointer<SearchWindow> w = f.open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QSignalSpy closed(w.data(), &SearchWindow::closed);
        if (byEscape)
            QTest::keyClick(w->searchText(), Qt::Key_Escape);
        else
            QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
        // Exactly one closed signal, whichever way the window was closed.
        QCOMPARE(closed.size(), 1);
        QTRY_VERIFY(w.isNull());
    }

    // A click on the label puts the focus into the text field; the window lies centred on
    // the main window.
    void labelFocusAndCentring()
    {
        Fixture f(people());
        f.main.show();
        SearchWindow *w = f.open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->dimBox()->setFocus();
        // Focus is first put on the check box, so the click on the label must be what moves it to
        // the text field.
        QTest::mouseClick(w->areaLabel(), Qt::LeftButton);
        QVERIFY(w->searchText()->hasFocus());
        // Both sides use frame geometries, so the window's frame is included when it is centred on
        // the main window.
        QCOMPARE(w->frameGeometry().topLeft(), CentredOn(f.main.frameGeometry(), w->frameGeometry().size()));
        w->close();
    }

    // The main window's button 10: opens the search once and stays down while it is open;
    // the matches are highlighted in the list; closing the window releases the button, and
    // closing the collector closes the search window.
    void fromTheMainWindow()
    {
        FixedClock clock(QDate(2024, 5, 17));
        ScopedDialogs dialogs;
        SamTabs main(clock);
        main.model().appendRows(people());
        main.setButtonEnabled(CollectorDisplay::Button::Search, true);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The click opens the search window and holds the button down while it stays open.
        QTest::mouseClick(main.toolButton(10), Qt::LeftButton);
        auto *search = main.findChild<SearchWindow *>();
        QVERIFY(search);
        QVERIFY(search->isVisible());
        QVERIFY(main.toolButton(10)->isDown());
        // A second press while the window is open must not create another one.
        main.toolbarClicked(10);
        QCOMPARE(main.findChildren<SearchWindow *>().size(), 1);

        search->searchText()->setText(QStringLiteral("mü"));
        QTest::keyClick(search->searchText(), Qt::Key_Return);
        QList<int> selected;
        // The selected rows come back in no set order, so they are sorted before the comparison.
        for (const QModelIndex &i : main.reportView()->selectionModel()->selectedRows())
            selected << i.row();
        std::sort(selected.begin(), selected.end());
        QCOMPARE(selected, (QList<int>{0, 2}));
        QVERIFY(main.model().row(0).dimmed && main.model().row(2).dimmed);

        QTest::keyClick(search->searchText(), Qt::Key_Escape);
        // Escape releases the button at once; the window itself is only deleted later.
        QVERIFY(!main.toolButton(10)->isDown());
        QTRY_VERIFY(main.findChildren<SearchWindow *>().isEmpty());

        main.toolbarClicked(10);
        QPointer<SearchWindow> again = main.findChild<SearchWindow *>();
        QVERIFY(again);
        // Closing the collector must also delete a search window that is still open.
        main.close();
        QTRY_VERIFY(again.isNull());
    }

    void centredOn_data()
    {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QSize>("own");
        QTest::addColumn<QPoint>("at");
        // x = 100 + (600 − 300) / 2 = 250 and y = 50 + (400 − 100) / 2 = 200.
        QTest::newRow("centred") << QRect(100, 50, 600, 400) << QSize(300, 100) << QPoint(250, 200);
        // Plain centring would give (−450, −250). The expected (0, 0) shows that negative
        // coordinates are raised to zero here.
        QTest::newRow("owner partly off the screen") << QRect(-500, -300, 400, 200) << QSize(300, 100) << QPoint(0, 0);
    }
    void centredOn()
    {
        QFETCH(QRect, owner);
        QFETCH(QSize, own);
        QFETCH(QPoint, at);
        QCOMPARE(CentredOn(owner, own), at);
    }
};

QTEST_MAIN(SearchTest)
#include "test_search.moc"
