// The collector's main window on the real widgets: its settings and their clamps, the
// minimum size, the closing questions, the command line, and the file commands reached
// by clicking the real tool bar buttons and read from the real status panels.

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "core/collectionfile.h"
#include "core/settings.h"
#include "testsupport.h"
#include "widgets/twips.h"
#include "window/collectorsettings.h"
#include "window/entrypage.h"
#include "window/samtabs.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <sys/stat.h>
#include <unistd.h>

using namespace qav;
using namespace qav::test;

namespace {

// Every closing question must carry this title; closeWarnings compares each box's title with it,
// whichever way the window was closed.
const QString kWarningTitle = QStringLiteral("Sammlungen - Warnung !");

QString stored(const Setting &s)
{
    return ReadSetting(QLatin1String(s.section), QLatin1String(s.key), QStringLiteral("<none>"));
}

// Writes a setting before a window is built, so the window reads it at construction. QVERIFY
// inside a helper returns only from the helper: a failed write marks the test failed, but the
// calling test goes on.
void store(const Setting &s, const QString &value)
{
    QVERIFY(writeText(s, value));
}

// Converts design twips to pixels with the same conversion the expected sizes need. Each
// expectation can then be written in twips, as the settings store them.
int px(double twips)
{
    return twipsToPx(twips);
}

// One window with scripted dialogs, a fixed clock and a folder for collections.
struct Window {
    // The collections' folder. It is removed when the Window is destroyed.
    QTemporaryDir dir;
    // A fixed clock handed to the window, so nothing it shows depends on the day the test runs.
    FixedClock clock{QDate(2024, 5, 17)};
    // Scripted dialogs. A test queues answers (answerText, answer, answerCancel, answerFont,
    // answerColour) before the click that asks. Afterwards it reads what was shown through
    // messages() or records().
    ScopedDialogs dialogs;
    // Declared last, so it is destroyed first, while the scripted dialogs and the folder still
    // exist; members are destroyed in reverse order.
    std::unique_ptr<SamTabs> w;

    // With no argument the window starts untitled. An argument is the command-line file, which is
    // only opened by firstActivation (see bareNameArgument and missingArgument).
    explicit Window(const QString &argument = QString()) { w = std::make_unique<SamTabs>(clock, argument); }
    // Lets a test write c->member to reach the SamTabs itself, while c.member reaches the helpers
    // below.
    SamTabs *operator->() { return w.get(); }
    QString path(const QString &name) const { return dir.filePath(name); }
    // Writes the lines as a collection in the temporary folder. It only warns on failure and still
    // returns the path, so the test fails later at the open.
    QString write(const QString &name, const QList<QByteArray> &lines)
    {
        const QString p = path(name);
        if (!writeCollection(p, lines))
            qWarning("cannot write %s", qPrintable(p));
        return p;
    }
    // Insists that the button exists and is enabled before clicking. A disabled command then fails
    // the test instead of the click silently doing nothing.
    void click(int button)
    {
        QToolButton *b = w->toolButton(button);
        QVERIFY(b);
        QVERIFY(b->isEnabled());
        b->click();
    }
    // Status panel text by number. The tests read 1 as the file name, 2 as the entry count and 5
    // as the state text.
    QString panel(int n) const { return w->panelText(n); }
    // Only the message boxes. dialogs->records() also holds the file, font and colour dialogs,
    // with their kind and shown text.
    QList<DialogRecord> boxes() { return dialogs->messages(); }
};

// Three valid rows. Bernd's year 3333 reads back as "24.12.----" in the list and in the entry
// line, and Bernd has no remark, unlike Anna and Carla.
QList<QByteArray> three()
{
    return {line("Anna", "01.02.1960", "Wassermann", 3, "Tante"), line("Bernd", "24.12.3333", "Steinbock", 12),
            line("Carla", "05.03.1980", "Fische", 56, "Kollegin")};
}

// The exact bytes a saved collection must have: every line, the last one included, ends in CR LF.
QByteArray crlf(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out;
}

} // namespace

class SamTabsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Settings are cleared before each test, so values stored by one test never reach the next
    // window.
    void init() { clearSettings(); }

    // ---- Window settings --------------------------------------------------------

    void startUpState()
    {
        Window c;
        QCOMPARE(c->windowTitle(), QStringLiteral("QAV 2.0 - Sammlungen"));
        QCOMPARE(c->tabs()->count(), 2);
        QCOMPARE(c->tabs()->tabText(0), QStringLiteral("Sammlung"));
        QCOMPARE(c->tabs()->tabText(1), QStringLiteral("Eintrag"));
        QCOMPARE(c->tabs()->currentIndex(), 0);
        // A window built without an argument shows the untitled name and no entries.
        QCOMPARE(c.panel(1), QStringLiteral("unbenannt.QAV"));
        QCOMPARE(c.panel(2), QStringLiteral("0  Einträge"));
        QCOMPARE(c.panel(5), QStringLiteral("Bereit."));
        QVERIFY(!c->panel(6)->isEnabled()); // the first activation has not run
        // With nothing open these commands start disabled. bareNameArgument shows 9, 10, 13 and 14
        // enabled once a collection is read, while 15 waits for a change.
        for (int b : {9, 10, 13, 14, 15})
            QVERIFY2(!c->toolAction(b)->isEnabled(), qPrintable(QString::number(b)));
        for (int b : {1, 2, 3, 4, 6, 7, 12, 17, 18})
            QVERIFY2(c->toolAction(b)->isEnabled(), qPrintable(QString::number(b)));
        QVERIFY(!c->sortBarShown());
        QVERIFY(c->sortToolbar()->isHidden());
        // The window starts in the report view, which is the only view with column headers.
        QCOMPARE(c->view(), SamTabs::View::Report);
        // The keyboard starts in the list.
        QCOMPARE(c->focusWidget(), c->reportView());
        const QStringList headers{"Name", "Jahrestag", "Tierkreis", "Bemerkung"};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(c->reportView()->model()->headerData(i, Qt::Horizontal).toString(), headers[i]);
        // The date column's header is centred; the other headers are only checked for their text.
        QCOMPARE(c->reportView()->model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignCenter));
    }

    void toolTipsAndNames()
    {
        Window c;
        // Numbers from 1 to 18 missing here (5, 8, 11 and 16) are separators, which have no
        // action. Number 10, the search, has no tool tip.
        const QMap<int, QString> tips{{1, "Bericht"},
                                      {2, "Senkrecht"},
                                      {3, "Fläche"},
                                      {4, "Horizontal"},
                                      {6, "Schrift ändern"},
                                      {7, "Hintergrundfarbe ändern"},
                                      {9, "Export.."},
                                      {10, ""},
                                      {12, "Sammlung öffnen"},
                                      {13, "Sammlung hinzufügen"},
                                      {14, "Sammlung speichern unter.."},
                                      {15, "Sammlung speichern"},
                                      {17, "Neue Sammlung erstellen"},
                                      {18, "Standardsammlung öffnen"}};
        int buttons = 0;
        for (int n = 1; n <= 18; ++n) {
            QAction *a = c->toolAction(n);
            if (!tips.contains(n)) {
                QVERIFY2(!a, qPrintable(QString::number(n))); // a separator
                continue;
            }
            ++buttons;
            QCOMPARE(a->toolTip(), tips[n]);
            // Every button has an icon, including the search with its empty tool tip.
            QVERIFY(!c->toolButton(n)->icon().isNull());
            // Named by its tool tip, the search button by its key.
            QCOMPARE(c->toolButton(n)->accessibleName().isEmpty() ? c->toolButton(n)->text()
                                                                  : c->toolButton(n)->accessibleName(),
                     n == 10 ? QStringLiteral("Suche") : tips[n]);
        }
        // Fourteen buttons: the 18 places minus the four separators.
        QCOMPARE(buttons, 14);
        // The tool bar holds all 18 actions, separators included. So the action at index 4 is
        // place 5, the first separator.
        QCOMPARE(c->mainToolbar()->actions().size(), 18);
        QCOMPARE(c->mainToolbar()->actions().at(4)->isSeparator(), true);
        // The sort tool bar has four actions; only the first one's tool tip is checked.
        QCOMPARE(c->sortToolbar()->actions().size(), 4);
        QCOMPARE(c->sortToolbar()->actions().at(0)->toolTip(),
                 QStringLiteral("sortiert aufsteigend nach Tag+Monat (Jahrestag)"));
        QCOMPARE(c->outputToolbar()->actions().size(), 1);
        QCOMPARE(c->outputToolbar()->actions().at(0)->toolTip(), QStringLiteral("neue Ausgabe starten.."));
        // The ampersand gives each push button its Alt shortcut letter.
        QCOMPARE(c->exitButton()->text(), QStringLiteral("&Beenden"));
        QCOMPARE(c->centreButton()->text(), QStringLiteral("&Zentrale"));
        // Every field of the editor has a name a screen reader can say.
        for (QLineEdit *e : c->entryPage()->findChildren<QLineEdit *>())
            QVERIFY2(!e->accessibleName().isEmpty(), qPrintable(e->objectName()));
        QCOMPARE(c->entryPage()->EG_Name->text(), QStringLiteral("Name zum Jahrestag"));
        QCOMPARE(c->entryPage()->EG_REM->text(), QStringLiteral("Bemerkungen zum Jahrestag"));
    }

    void topAboveTheScreenAndNegativeLeft()
    {
        // Top is far beyond any screen height and Left is negative, while the stored height
        // differs from the design height.
        store(setting::collector::Top, QStringLiteral("999999"));
        store(setting::collector::Left, QStringLiteral("-300"));
        store(setting::collector::Hoch, QStringLiteral("7000"));
        Window c;
        const QRect screen = c->screen()->geometry();
        // The top is clamped with the design height, before the stored size is applied.
        QCOMPARE(c->frameGeometry().top(), screen.height() - px(5430));
        // A negative left edge is moved to the screen's left edge.
        QCOMPARE(c->frameGeometry().left(), 0);
        // The stored height is applied after the clamp. So with Hoch at 7000 the window can reach
        // below the screen even though its top was clamped with 5430.
        QCOMPARE(c->height(), px(7000));
    }

    void positionWithinTheScreenIsKept()
    {
        // Both values lie inside the screen and are kept, only converted from twips to pixels.
        store(setting::collector::Top, QStringLiteral("300"));
        store(setting::collector::Left, QStringLiteral("450"));
        Window c;
        QCOMPARE(c->frameGeometry().topLeft(), QPoint(px(450), px(300)));
    }

    void defaultColumnWidths()
    {
        Window c;
        QHeaderView *h = c->reportView()->header();
        // The name column's design width in twips.
        QCOMPARE(h->sectionSize(0), px(2461.606));
        // The date column: 946 twips, or a whole date in the list's font where that is wider.
        const int date = c->reportView()->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 12;
        QCOMPARE(h->sectionSize(1), std::max(px(946), date));
        // The list's width in twips: the window's width, plus 120, minus 400. For a window 7995
        // twips wide this gives 7715, so the Tierkreis column is 7715/6 − 65 ≈ 1220.8 twips and
        // the remark column is 7715/5 = 1543 twips.
        const double list = pxToTwips(c->width()) + 120 - 400;
        QCOMPARE(h->sectionSize(2), px(list / 6 - 65));
        QCOMPARE(h->sectionSize(3), px(list / 5));
    }

    void storedColumnWidths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        // Header1 is the stored width of the first column. The text is read as twips.
        QTest::newRow("whole number") << "1500" << px(1500);
        // A comma is taken as the decimal separator, so "1500,5" is 1500.5 twips.
        QTest::newRow("decimal comma") << "1500,5" << px(1500.5);
        // A width of zero or less is replaced by 500 twips.
        QTest::newRow("zero gives 500") << "0" << px(500);
        QTest::newRow("negative gives 500") << "-20" << px(500);
        // -1 marks the case computed in the test, because it depends on the window's width.
        QTest::newRow("no number keeps the design width") << "breit" << -1;
    }
    void storedColumnWidths()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        store(setting::collector::Header1, text);
        Window c;
        // For the 7715-twip list above, a third is about 2571.7 twips.
        if (width < 0) // a third of the list's width, as created
            width = px((pxToTwips(c->width()) + 120 - 400) / 3.0);
        QCOMPARE(c->reportView()->header()->sectionSize(0), width);
    }

    void sizes_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QSize>("expected");
        // The minimum, and the default, is 7995 by 5505 twips. A smaller stored size is raised to
        // it, a larger one is kept, and text that is not a number falls back to the default.
        QTest::newRow("no stored size") << ""
                                        << "" << QSize(px(7995), px(5505));
        QTest::newRow("too small") << "5000"
                                   << "3000" << QSize(px(7995), px(5505));
        QTest::newRow("larger") << "9000"
                                << "7000" << QSize(px(9000), px(7000));
        QTest::newRow("no numbers") << "weit"
                                    << "hoch" << QSize(px(7995), px(5505));
    }
    void sizes()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QSize, expected);
        if (!width.isEmpty()) {
            store(setting::collector::Breite, width);
            store(setting::collector::Hoch, height);
        }
        Window c;
        // The size is checked on the shown window, once it is exposed.
        c->show();
        QVERIFY(QTest::qWaitForWindowExposed(c.w.get()));
        QCOMPARE(c->size(), expected);
    }

    void resizeSnapsToTheMinimum()
    {
        Window c;
        c->show();
        QVERIFY(QTest::qWaitForWindowExposed(c.w.get()));
        // Each dimension snaps back on its own: 5000 by 3000 gives the full minimum, while 5000 by
        // 9000 keeps the height of 9000. QTRY waits, because the snap may come only after events
        // are processed.
        c->resize(px(5000), px(3000));
        QTRY_COMPARE(c->size(), QSize(px(7995), px(5505)));
        c->resize(px(5000), px(9000));
        QTRY_COMPARE(c->size(), QSize(px(7995), px(9000)));
        // The list follows the window: it ends where the design ends it, above the help line.
        QVERIFY(c->reportView()->mapTo(c.w.get(), QPoint(0, c->reportView()->height())).y() <=
                c->helpLine()->geometry().top());
        QVERIFY(c->helpLine()->geometry().bottom() < c->panel(5)->mapTo(c.w.get(), QPoint(0, 0)).y());
    }

    void settingsRoundTrip()
    {
        // "ja" is not "0", so it reads as bold.
        store(setting::collector::FontFett, QStringLiteral("ja"));
        store(setting::collector::FontName, QStringLiteral("Courier New"));
        store(setting::collector::FontSize, QStringLiteral("11"));
        store(setting::collector::Hintergrund, QStringLiteral("255"));
        store(setting::collector::FontFarbe, QStringLiteral("65280"));
        {
            Window c;
            QVERIFY(c->listFont().bold()); // any text but "0" is bold
            QVERIFY(!c->listFont().italic());
            QCOMPARE(c->listFont().pointSizeF(), 11.0);
            // The colour number carries red in its lowest byte. 255 is red, and 65280 (255 × 256)
            // is green, as the next line checks.
            QCOMPARE(c->listBackground(), QColor(255, 0, 0));
            QCOMPARE(c->listText(), QColor(0, 255, 0));
            // A zero-width date column, to show how a column of no width is saved.
            c->reportView()->header()->resizeSection(1, 0);
            // Saved explicitly inside the block; the window is destroyed before the stored values
            // are read.
            QVERIFY(c->SaveWindowSettings());
        }
        // The text "ja" is written back as "1", and italic, never stored, is written as "0".
        QCOMPARE(stored(setting::collector::FontFett), QStringLiteral("1"));
        QCOMPARE(stored(setting::collector::FontKursiv), QStringLiteral("0"));
        QCOMPARE(stored(setting::collector::Hintergrund), QStringLiteral("255"));
        QCOMPARE(stored(setting::collector::FontFarbe), QStringLiteral("65280"));
        QCOMPARE(stored(setting::collector::FontSize), QStringLiteral("11"));
        // A column of no width is stored (and shown) 500 twips wide.
        QCOMPARE(stored(setting::collector::Header2), QString::number(pxToTwips(px(500))));
        // The size is stored as twips derived from the pixel size, so the expected value takes the
        // same round trip through px and pxToTwips.
        QCOMPARE(stored(setting::collector::Breite), QString::number(pxToTwips(px(7995))));
        QCOMPARE(stored(setting::collector::Hoch), QString::number(pxToTwips(px(5505))));
    }

    void fontAndBackgroundDialogs()
    {
        Window c;
        QFont chosen(QStringLiteral("Courier New"));
        chosen.setPointSize(14);
        chosen.setItalic(true);
        // One scripted answer supplies both the font and its colour. The font command sets the
        // list's text colour from it.
        c.dialogs->answerFont(chosen, QColor(0, 0, 255));
        c.click(6);
        QCOMPARE(c->listFont().pointSize(), 14);
        QVERIFY(c->listFont().italic());
        QCOMPARE(c->listText(), QColor(0, 0, 255));
        // After the font command the state panel is empty rather than "Bereit.".
        QCOMPARE(c.panel(5), QString());
        QVERIFY(!c->toolButton(6)->isDown());
        // A cancelled colour dialog keeps the white default background.
        c.dialogs->answerCancel();
        c.click(7);
        QCOMPARE(c->listBackground(), QColor(Qt::white));
        c.dialogs->answerColour(QColor(10, 20, 30));
        c.click(7);
        QCOMPARE(c->listBackground(), QColor(10, 20, 30));
        // The chosen background reaches the list's palette, not only the stored value.
        QCOMPARE(c->reportView()->palette().color(QPalette::Base), QColor(10, 20, 30));
        // The first record is the font dialog; the two colour dialogs came after it.
        QCOMPARE(c.dialogs->records().at(0).kind, QStringLiteral("font"));
    }

    // ---- Closing ----------------------------------------------------------------

    void closeWarnings_data()
    {
        // Each way of closing has its own text and icon; only the system case uses the critical
        // icon.
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::newRow("close box") << int(SamTabs::CloseCause::CloseBox)
                                   << " Wenn Sie beenden, gehen alle Änderungen\nder Sammlung und auch der "
                                      "Einstellungen verloren !\n\nBeenden abbrechen ?"
                                   << int(MsgIcon::Exclamation);
        QTest::newRow("own button") << int(SamTabs::CloseCause::OwnButton)
                                    << " Sie haben Ihre Änderungen in der Sammlung nicht gesichert !\nBeenden "
                                       "abbrechen ?"
                                    << int(MsgIcon::Exclamation);
        QTest::newRow("system") << int(SamTabs::CloseCause::System)
                                << "Das System wird beendet, obwohl Sie Ihre Änderungen noch nicht gesichert haben "
                                   "!\nWollen Sie zum Programm zurück ?"
                                << int(MsgIcon::Critical);
    }
    void closeWarnings()
    {
        QFETCH(int, cause);
        QFETCH(QString, text);
        QFETCH(int, icon);
        // Both answers run against fresh settings and a fresh window.
        for (MsgResult answer : {MsgResult::Yes, MsgResult::No}) {
            clearSettings();
            Window c;
            c->show();
            QVERIFY(QTest::qWaitForWindowExposed(c.w.get()));
            // A row and the modified flag, so closing has something to warn about.
            c->model().appendRow({"Anna", "01.02.1960", "Wassermann", "", 1, false});
            c->model().setModified(true);
            // A width unlike the default shows that the settings are written whatever the answer.
            c->resize(px(9000), px(6000));
            c.dialogs->answer(answer);
            bool cancelled = false;
            // Three ways to close. Only sessionEnding reports whether the closing was cancelled.
            switch (SamTabs::CloseCause(cause)) {
            case SamTabs::CloseCause::CloseBox: c->close(); break;
            case SamTabs::CloseCause::OwnButton: c->exitButton()->click(); break;
            case SamTabs::CloseCause::System: cancelled = c->sessionEnding(); break;
            }
            const QList<DialogRecord> boxes = c.boxes();
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].title, kWarningTitle);
            QCOMPARE(boxes[0].text, text);
            QCOMPARE(int(boxes[0].icon), icon);
            QCOMPARE(boxes[0].buttons, MsgButtons::YesNo);
            // Yes keeps the window open; the settings are written in every case.
            QCOMPARE(stored(setting::collector::Breite), QString::number(pxToTwips(px(9000))));
            if (SamTabs::CloseCause(cause) == SamTabs::CloseCause::System) {
                // Yes means going back, so the session's end is cancelled.
                QCOMPARE(cancelled, answer == MsgResult::Yes);
                if (!cancelled) {
                    // The session closes the window without a second question.
                    c.dialogs->clear();
                    c->close();
                    QVERIFY(c.boxes().isEmpty());
                }
            }
            // Yes keeps the window shown in every case. With No it closes, and in the system case
            // it closes through the close that follows.
            QCOMPARE(c->isVisible(), answer == MsgResult::Yes);
        }
    }

    void closingWithoutChangesAsksNothing()
    {
        Window c;
        c->show();
        QVERIFY(QTest::qWaitForWindowExposed(c.w.get()));
        c->exitButton()->click();
        // Nothing changed, so no question is asked. The window closes and still writes the default
        // height.
        QVERIFY(c.boxes().isEmpty());
        QVERIFY(!c->isVisible());
        QCOMPARE(stored(setting::collector::Hoch), QString::number(pxToTwips(px(5505))));
    }

    // ---- Command line -------------------------------------------------------------

    void bareNameArgument()
    {
        // A bare file name is resolved against the current folder at the first activation. The
        // current folder is set only for that call and restored right after.
        QTemporaryDir dir;
        QVERIFY(writeCollection(dir.filePath("Familie.qav"), three()));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        Window c(QStringLiteral("Familie.qav"));
        // The first activation is called directly instead of through showing the window.
        c->firstActivation();
        QDir::setCurrent(before);
        QVERIFY(c->panel(6)->isEnabled());
        QCOMPARE(c.panel(1), QStringLiteral("Familie.qav"));
        QCOMPARE(c.panel(2), QStringLiteral("3  Einträge"));
        QCOMPARE(c.panel(5), QStringLiteral("Bereit."));
        QCOMPARE(c->reportView()->model()->rowCount(), 3);
        QVERIFY(c.boxes().isEmpty());
        QVERIFY(!c->sortToolbar()->isHidden());
        for (int b : {9, 10, 12, 13, 14})
            QVERIFY(c->toolAction(b)->isEnabled());
        // Nothing has changed since reading, so save stays disabled.
        QVERIFY(!c->toolAction(15)->isEnabled());
        QVERIFY(c->menuAction("puEdit")->isEnabled());
        // A later activation does not open it again.
        c->firstActivation();
        QCOMPARE(c.panel(2), QStringLiteral("3  Einträge"));
    }

    void datArgumentIsSavedAsQav()
    {
        QTemporaryDir dir;
        // The old format, with a blank line and a year of dashes.
        const QByteArray old = "Anna   01.02.1960\r\nBernd  24.12.----\r\n\r\nCarla  05.03.1980\r\n";
        QVERIFY(writeFile(dir.filePath("alt.dat"), old));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        Window c(QStringLiteral("alt.dat"));
        // Both answers are queued before the activation: the text is asked first (the remark that
        // ends up on every row), then the question on blank lines.
        c.dialogs->answerText(QStringLiteral("Import"));
        c.dialogs->answer(MsgResult::Yes); // remove the blanks
        c->firstActivation();
        // The name takes the .QAV extension in upper case, and the blank line does not count as an
        // entry.
        QCOMPARE(c.panel(1), QStringLiteral("alt.QAV"));
        QCOMPARE(c.panel(2), QStringLiteral("3  Einträge"));
        // An imported collection counts as modified, so save is enabled before any edit.
        QVERIFY(c->toolAction(15)->isEnabled()); // imported: modified
        c.click(15);
        QDir::setCurrent(before);
        QVERIFY(!c->toolAction(15)->isEnabled());
        // The .dat file is left as it was. The save writes a new .QAV beside it, with the dashed
        // year written as 3333 and "Import" as every row's remark.
        QCOMPARE(readBytes(dir.filePath("alt.dat")), old);
        QCOMPARE(readBytes(dir.filePath("alt.QAV")), crlf({line("Anna", "01.02.1960", "Wassermann", 56, "Import"),
                                                           line("Bernd", "24.12.3333", "Steinbock", 56, "Import"),
                                                           line("Carla", "05.03.1980", "Fische", 56, "Import")}));
    }

    void missingArgument()
    {
        QTemporaryDir dir;
        // A path in an existing folder whose file was never written.
        const QString p = dir.filePath("fehlt.qav");
        Window c(p);
        c->firstActivation();
        // Exactly one box reports the missing file. The window stays untitled, and the first
        // activation still counts as done (panel 6 enabled).
        QCOMPARE(c.boxes().size(), 1);
        QCOMPARE(c.boxes().at(0).title, QStringLiteral("QAV2.0-Sammler: Datei nicht vorhanden"));
        QCOMPARE(c.panel(1), QStringLiteral("unbenannt.QAV"));
        QVERIFY(c->panel(6)->isEnabled());
    }

    // The open, add and save-under dialogs start in the open collection's folder; without
    // one, in the folder last chosen, else the standard collection's, else the home folder,
    // never wherever the program was started.
    void fileDialogsStartInTheCollectionsFolder()
    {
        Window c;
        QTemporaryDir standardDir;
        QTemporaryDir otherDir;
        // Clears earlier records, cancels the next dialog and clicks, then returns the text the
        // last dialog showed, which these tests read as its start folder. "<no dialog>" makes a
        // click that showed nothing fail the comparison.
        auto folderShown = [&c](int button) {
            c.dialogs->clear();
            c.dialogs->answerCancel();
            c.click(button);
            const QList<DialogRecord> records = c.dialogs->records();
            return records.isEmpty() ? QStringLiteral("<no dialog>") : records.constLast().text;
        };
        QCOMPARE(folderShown(12), QDir::homePath());
        const QString standard = QDir(standardDir.path()).filePath(QStringLiteral("Standard.qav"));
        QVERIFY(writeCollection(standard, three()));
        // The standard collection is set after the window was built, so the start folder is looked
        // up again at each click.
        QVERIFY(writeText(setting::collector::Standardsammlung, standard));
        QCOMPARE(folderShown(12), standardDir.path());

        const QString opened = c.write("Familie.qav", three());
        c.dialogs->answerText(opened);
        c.click(12);
        QCOMPARE(c->model().currentPath(), opened);
        // Open, add and save-under all start in the open collection's folder.
        QCOMPARE(folderShown(12), c.dir.path());
        QCOMPARE(folderShown(13), c.dir.path());
        QCOMPARE(folderShown(14), c.dir.path());

        // A new collection has no folder: the one last chosen counts.
        c.dialogs->clear();
        // A new collection while the open one is unchanged; the cleared records keep earlier
        // answers from being used.
        c.click(17);
        QCOMPARE(c.panel(1), QStringLiteral("unbenannt.QAV"));
        QCOMPARE(folderShown(12), c.dir.path());
        // A collection opened from another folder makes that the last one chosen.
        const QString other = QDir(otherDir.path()).filePath(QStringLiteral("Freunde.qav"));
        QVERIFY(writeCollection(other, three()));
        c.dialogs->clear();
        c.dialogs->answerText(other);
        c.click(12);
        QCOMPARE(c->model().currentPath(), other);
        c.dialogs->clear();
        c.click(17);
        QCOMPARE(folderShown(12), otherDir.path());
    }

    // ---- List, views, help line, context menu ----------------------------------------

    void clickShowsTheEntry()
    {
        Window c;
        const QString p = c.write("Familie.qav", three());
        c.dialogs->answerText(p);
        // The collection is opened before the window is shown, so the rows exist when the click's
        // position is computed.
        c.click(12);
        c->show();
        QVERIFY(QTest::qWaitForWindowExposed(c.w.get()));
        QTreeView *list = c->reportView();
        const QRect second = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        // The fields are joined with "  ~  ". The year 3333 shows as dashes, and the empty remark
        // leaves the line ending in the separator.
        QCOMPARE(c->entryLine()->text(), QStringLiteral("Bernd  ~  24.12.----  ~  Steinbock  ~  "));
        // Entry numbers count from 1 with a leading space: row index 1 shows " 2".
        QCOMPARE(c->entryNumber()->text(), QStringLiteral(" 2"));
        QCOMPARE(c->helpLine()->text(),
                 QStringLiteral(" Rechte Maustaste, Menütaste oder Umschalt+F10 für Kontextmenü "));
        // The keyboard moves the entry as a click does.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(c->entryNumber()->text(), QStringLiteral(" 3"));
        QCOMPARE(c->entryLine()->text(), QStringLiteral("Carla  ~  05.03.1980  ~  Fische  ~  Kollegin"));
        // A new collection empties both.
        c.dialogs->answer(MsgResult::Yes);
        c.click(17);
        QCOMPARE(c->entryLine()->text(), QString());
        QCOMPARE(c->entryNumber()->text(), QString());
    }

    void fourViewsOnOneModel()
    {
        Window c;
        c.dialogs->answerText(c.write("Familie.qav", three()));
        c.click(12);
        c->show();
        QVERIFY(QTest::qWaitForWindowExposed(c.w.get()));
        struct Step {
            int button;
            SamTabs::View view;
            QListView::ViewMode mode;
        };
        // Report comes last, so the window ends in the view it started in.
        const Step steps[] = {{2, SamTabs::View::SmallIcons, QListView::ListMode},
                              {3, SamTabs::View::LargeIcons, QListView::IconMode},
                              {4, SamTabs::View::List, QListView::ListMode},
                              {1, SamTabs::View::Report, QListView::ListMode}};
        for (const Step &s : steps) {
            c.click(s.button);
            QCOMPARE(c->view(), s.view);
            QVERIFY(c->toolAction(s.button)->isChecked());
            const bool report = s.view == SamTabs::View::Report;
            // Only one of the two widgets is visible at a time; the three icon views are modes of
            // the same list view.
            QCOMPARE(c->reportView()->isVisible(), report);
            QCOMPARE(c->iconView()->isVisible(), !report);
            if (!report)
                QCOMPARE(c->iconView()->viewMode(), s.mode);
            // All views share the report view's model, so a switch never copies rows.
            QCOMPARE(c->iconView()->model(), c->reportView()->model());
        }
        // After the round of views the icon view uses 16 by 16 icons.
        QCOMPARE(c->iconView()->iconSize(), QSize(16, 16));
    }

    void dimmedRowsAreGreyed()
    {
        Window c;
        c.dialogs->answerText(c.write("Familie.qav", three()));
        c.click(12);
        c->show();
        QVERIFY(QTest::qWaitForWindowExposed(c.w.get()));
        // Only the second row is dimmed.
        c->model().setDimmed(1, true);
        QTreeView *list = c->reportView();
        // The delegate's option for each row: the dimmed one is drawn disabled.
        // initStyleOption is protected: reach it through a pointer to the base's member,
        // which still calls the window's delegate (it is virtual).
        struct Open : QStyledItemDelegate {
            // &Open::initStyleOption names the member declared in QStyledItemDelegate, so its type
            // is a pointer to a base-class member. Open may take it because the member is
            // protected in its base.
            static auto init() { return &Open::initStyleOption; }
        };
        // The cast relies on the list's delegate deriving from QStyledItemDelegate.
        auto *delegate = static_cast<QStyledItemDelegate *>(list->itemDelegate());
        QStyleOptionViewItem plain;
        plain.initFrom(list);
        // Both options start enabled, so only the delegate can clear the flag.
        plain.state |= QStyle::State_Enabled;
        QStyleOptionViewItem dimmed = plain;
        auto init = [&](QStyleOptionViewItem &o, int row) {
            (delegate->*Open::init())(&o, list->model()->index(row, 0));
        };
        init(plain, 0);
        init(dimmed, 1);
        QVERIFY(plain.state & QStyle::State_Enabled);
        QVERIFY(!(dimmed.state & QStyle::State_Enabled));
        QVERIFY(!plain.icon.isNull());
        // The first row's icon is picture number 3, the same number Anna's row carries in three().
        QCOMPARE(plain.icon.cacheKey(), symbolPicture(3).cacheKey());
    }

    void helpLine()
    {
        Window c;
        c->show();
        QVERIFY(QTest::qWaitForWindowExposed(c.w.get()));
        // No real pointer moves in a test, so an enter event is sent directly to each widget.
        auto enter = [](QWidget *w) {
            QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QCoreApplication::sendEvent(w, &e);
        };
        enter(c->mainToolbar());
        QCOMPARE(c->helpLine()->text(), QStringLiteral(" Mauszeiger kurz ruhen lassen für Quickinfo."));
        enter(c->sortToolbar());
        QCOMPARE(c->helpLine()->text(), QStringLiteral("  - ! - sehr Zeitintensiv, sichern Sie Ihre Sortierung"));
        enter(c->statusBar());
        QCOMPARE(c->helpLine()->text(),
                 QStringLiteral("Zeigt (v.l.n.r.): Dateiname, Einträge, Hinweise, Zeit und Datum"));
        enter(c->reportView()->viewport());
        // On an empty list the hint asks for entries. With a row present it points to the context
        // menu instead, without the trailing space the click's text has.
        QCOMPARE(c->helpLine()->text(), QStringLiteral("Sie müssen Jahrestage eingeben, oder Sammlung öffnen"));
        enter(c->exitButton());
        QCOMPARE(c->helpLine()->text(), QStringLiteral(" Sichert Einstellungen und beendet "));
        enter(c->centralWidget());
        QCOMPARE(c->helpLine()->text(), QString());
        c->model().appendRow({"Anna", "01.02.1960", "Wassermann", "", 1, false});
        enter(c->reportView()->viewport());
        QCOMPARE(c->helpLine()->text(),
                 QStringLiteral(" Rechte Maustaste, Menütaste oder Umschalt+F10 für Kontextmenü"));
        // Cleared first, so the wait below can only succeed on a text set by the focus change.
        c->helpLine()->clear();
        c->exitButton()->setFocus();
        QTRY_COMPARE(c->helpLine()->text(), QStringLiteral(" Sichert Einstellungen und beendet "));
    }

    void contextMenuAndMouseInfo()
    {
        Window c;
        QMenu *menu = c->contextMenu();
        QStringList captions;
        for (QAction *a : menu->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(captions,
                 (QStringList{"&bearbeiten", "&hinzufügen", "&löschen", "&Abblenden / Abbl. aufheben", "-",
                              "Aus&wahl..", "-", "&Rückgängig", "Wiederher&stellen", "-", "Maus-Info", "&Drucken…"}));
        QCOMPARE(menu->defaultAction(), c->menuAction("puEdit"));
        // With no entries, the commands on an entry are disabled while new stays enabled; opening
        // three entries enables them.
        for (const char *name : {"puEdit", "puKill", "puAbblenden", "abbl_mnu"})
            QVERIFY2(!c->menuAction(name)->isEnabled(), name);
        QVERIFY(c->menuAction("puNew")->isEnabled());
        // Maus-Info shows its text in an information box.
        c->menuAction("mnuMausInfo")->trigger();
        QCOMPARE(c.boxes().size(), 1);
        QCOMPARE(c.boxes()[0].title, QStringLiteral("Listenfeld im Sammler: Mausfunktionen"));
        QCOMPARE(c.boxes()[0].icon, MsgIcon::Information);
        QCOMPARE(c.boxes()[0].text, QStringLiteral("Funktionen der Maus im Listenfeld:\n\n"
                                                   "Links-Klick = aktueller Jahrestag\n"
                                                   "Links-Klick (langsam) = Namen ändern\n"
                                                   "Links-Doppelklick = Eintrag bearbeiten\n\n"
                                                   "Rechts-Doppelklick = Eintrag bearbeiten\n"
                                                   "Rechts-Klick = Menü anzeigen\n"
                                                   "Rechts-Klick + Shift = abblenden / abbl. aufheben"));
        c.dialogs->answerText(c.write("Familie.qav", three()));
        c.click(12);
        for (const char *name : {"puEdit", "puKill", "puAbblenden", "abbl_mnu"})
            QVERIFY2(c->menuAction(name)->isEnabled(), name);
    }

    // ---- Companions -----------------------------------------------------------------

    void missingCompanions()
    {
        QTemporaryDir empty;
        Window c;
        // An empty install folder, in which neither companion program exists.
        c->setInstallFolder(empty.path());
        c->outputButton()->click();
        c->centreButton()->click();
        const QList<DialogRecord> boxes = c.boxes();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].title, QStringLiteral("QAV 2.0 - Ausgabe-Programm nicht gefunden !"));
        QCOMPARE(boxes[0].text, QStringLiteral("Programm zur Ausgabe nicht gefunden !\n"
                                               "Das Programm muß sich im Verzeichnis des QAV 2.0 befinden"));
        QCOMPARE(boxes[0].icon, MsgIcon::Critical);
        QCOMPARE(boxes[1].title, QStringLiteral("QAV 2.0 - Programm nicht gefunden"));
        QCOMPARE(boxes[1].text, QStringLiteral("Die Zentrale wurde nicht gefunden.\n"
                                               "Dieses Programm muss sich im Installationsverz. befinden !\n\n"
                                               "Im Notfall den QAV 2.0 neu installieren."));
        // After the failure the output command is enabled again and its button is not left down.
        QVERIFY(c->outputToolbar()->actions().at(0)->isEnabled());
        QVERIFY(!c->outputButton()->isDown());
        // The help line becomes a single space, and panel 3 is shown, as after the failed save.
        QCOMPARE(c->helpLine()->text(), QStringLiteral(" "));
        QVERIFY(c->panel(3)->isVisibleTo(c.w.get()));
    }

    void companionsStart()
    {
        InstallDir install;
        install.addStandIn(Program::Output);
        install.addStandIn(Program::Centre);
        Window c;
        c->setInstallFolder(install.path());
        c->outputButton()->click();
        c->centreButton()->click();
        // Waits until both starts are recorded. Each companion starts with no arguments and
        // without a box.
        QVERIFY(install.waitForStarts(2));
        QVERIFY(c.boxes().isEmpty());
        for (const QJsonObject &start : install.standInStarts())
            QCOMPARE(start.value("args").toArray().size(), 0);
    }

    // ---- File commands through the real buttons -------------------------------------------

    void openYearRoundTrip()
    {
        Window c;
        const QString p = c.path("Jahr.qav");
        // One row with the year 3333, written with quotes and commas.
        QVERIFY(writeFile(p, "\"Heiligabend\",\"24.12.3333\",\"Steinbock\",5,\"\"\r\n"));
        c.dialogs->answerText(p);
        c.click(12);
        QCOMPARE(c.panel(1), p);
        QCOMPARE(c.panel(2), QStringLiteral("1  Einträge"));
        // The year 3333 is shown as dashes but is written back as 3333: the saved bytes equal the
        // written ones.
        QCOMPARE(c->model().row(0).date, QStringLiteral("24.12.----"));
        // A freshly read collection is unchanged, so save stays disabled until the flag is set.
        QVERIFY(!c->toolAction(15)->isEnabled());
        c->model().setModified(true);
        QVERIFY(c->toolAction(15)->isEnabled());
        c.click(15);
        QVERIFY(!c->toolAction(15)->isEnabled());
        QCOMPARE(readBytes(p), QByteArray("\"Heiligabend\",\"24.12.3333\",\"Steinbock\",5,\"\"\r\n"));
        QCOMPARE(c->model().row(0).date, QStringLiteral("24.12.----"));
        QCOMPARE(c.panel(5), QStringLiteral("Bereit."));
        QVERIFY(c.boxes().isEmpty());
    }

    void saveAfterAddGoesToTheFullPath()
    {
        Window c;
        QTemporaryDir elsewhere;
        const QString p = c.write("Familie.qav", three());
        const QString extra = c.write("Extra.qav", {line("Dora", "01.01.2001", "Steinbock", 7)});
        QVERIFY(writeText(setting::collector::Standardsammlung, p));
        // Opens the standard collection, which is shown by its file name alone.
        c.click(18);
        QCOMPARE(c.panel(1), QStringLiteral("Familie.qav"));
        const QString before = QDir::currentPath();
        // Another current folder, so a save resolved against it would land in this folder instead
        // of the collection's own path.
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        c.dialogs->answerText(extra);
        c.click(13);
        // The added collection's row is appended to the open three.
        QCOMPARE(c.panel(2), QStringLiteral("4  Einträge"));
        QVERIFY(c->toolAction(15)->isEnabled());
        c.click(15);
        QDir::setCurrent(before);
        QVERIFY(!QFile::exists(elsewhere.filePath("Familie.qav")));
        QCOMPARE(readCollection(p).entries.size(), 4);
        QCOMPARE(readCollection(p).entries.constLast().name, QStringLiteral("Dora"));
        QVERIFY(!c->toolAction(15)->isEnabled());
    }

    void cancelInTheBadDateBoxThenSave()
    {
        Window c;
        // The second row's date, 31.02, is not a valid date.
        const QString p =
            c.write("Halb.qav", {line("Anna", "01.02.1960"), line("Bernd", "31.02.1970"), line("Carla", "05.03.1980")});
        const QByteArray original = readBytes(p);
        c.dialogs->answerText(p);
        // The bad date box is answered with Cancel. Only the first row, read before it, is kept.
        c.dialogs->answer(MsgResult::Cancel);
        c.click(12);
        QCOMPARE(c.panel(2), QStringLiteral("1  Einträge"));
        c->model().setModified(true);
        c.dialogs->clear();
        c.dialogs->answerCancel();
        // After the cut-short read, save asks for a file name through the save-under dialog.
        // Cancelling it leaves the file as it was, with save still enabled.
        c.click(15);
        QCOMPARE(c.dialogs->records().size(), 1);
        QCOMPARE(c.dialogs->records()[0].kind, QStringLiteral("save"));
        QCOMPARE(c.dialogs->records()[0].title, QStringLiteral("Sammlung speichern unter.."));
        QCOMPARE(readBytes(p), original);
        QVERIFY(c->toolAction(15)->isEnabled());
        QVERIFY(c->toolAction(14)->isEnabled());
        QVERIFY(!c->toolButton(14)->isDown());
    }

    void saveIntoAReadOnlyFolder()
    {
        Window c;
        QVERIFY(QDir().mkpath(c.path("sammlung")));
        const QString folder = c.path("sammlung");
        const QString p = c.write("sammlung/Familie.qav", three());
        const QByteArray original = readBytes(p);
        c.dialogs->answerText(p);
        c.click(12);
        c->model().appendRow({"Dora", "01.01.2001", "Steinbock", "", 7, false});
        c->model().setModified(true);
        const QList<CollectorRow> rows = c->model().rows();
        c.dialogs->clear();
        // The folder becomes read-only for its owner, so the save cannot write the file or
        // anything beside it.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        // Root writes into any folder: then the click runs in a child process as another user.
        const bool asRoot = ::geteuid() == 0;
        if (asRoot)
            QCOMPARE(::chmod(QFile::encodeName(c.dir.path()).constData(), 0755), 0);
        auto clickAndCheck = [&]() -> int {
            // The child drops its group, then its user. Failing that it returns 100, which the
            // final comparison reports.
            if (asRoot && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                return 100;
            c->toolButton(15)->click();
            // One bit per failed expectation: 1 for the error box, 2 for the rows or the save
            // command, 4 for panel 3. A wrong box together with a hidden panel gives 5.
            int result = 0;
            if (c.boxes().size() != 1 || c.boxes()[0].title != QStringLiteral("QAV 2.0 - Fehler beim schreiben"))
                result |= 1;
            if (c->model().rows() != rows || !c->toolAction(15)->isEnabled())
                result |= 2;
            if (!c->panel(3)->isVisibleTo(c.w.get()))
                result |= 4;
            return result;
        };
        // Only as root is the click run in a child, so this process keeps its own user for the
        // cleanup and the final save.
        const int code = asRoot ? runInChild(clickAndCheck) : clickAndCheck();
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        QCOMPARE(code, 0);
        QCOMPARE(readBytes(p), original);
        // Hidden files are listed too, so no temporary file may be left beside the collection.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Familie.qav"});
        // The folder writable again, the same button saves.
        c.dialogs->clear();
        // With the folder writable again, the same button writes all four rows with no box.
        c.click(15);
        QVERIFY(c.boxes().isEmpty());
        QCOMPARE(readCollection(p).entries.size(), 4);
    }

    void noCommandWhileReading()
    {
        Window c;
        QList<QByteArray> many;
        // Three hundred rows, so the reading lasts long enough to let queued events run.
        for (int i = 0; i < 300; ++i)
            many << line(QStringLiteral("Eintrag %1").arg(i), "01.01.2000", "Steinbock", 1);
        const QString p = c.write("Viele.qav", many);
        QVERIFY(writeText(setting::collector::Standardsammlung, p));
        c->show();
        QVERIFY(QTest::qWaitForWindowExposed(c.w.get()));
        bool triedClose = false;
        bool stillOpen = false;
        bool triedSave = false;
        // While the reading lets events through, a close and another command are refused.
        QTimer::singleShot(0, c.w.get(), [&] {
            triedClose = true;
            c->close();
            stillOpen = c->isVisible();
            // Command 17, a new collection, tried while the reading runs. The full count
            // afterwards shows it was refused.
            c->toolbarClicked(17);
            triedSave = true;
        });
        c.click(18);
        // If the reading never let events through, the timer only ran after it, and there is
        // nothing to check.
        if (!triedClose)
            QSKIP("the reading ended before the window processed its events");
        QVERIFY(stillOpen);
        QVERIFY(triedSave);
        QCOMPARE(c.panel(2), QStringLiteral("300  Einträge"));
        QCOMPARE(c->model().rowCount(), 300);
    }
};

// A full application, since the widgets are shown and exposed.
QTEST_MAIN(SamTabsTest)
#include "test_samtabs.moc"
