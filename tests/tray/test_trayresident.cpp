// The resident's window, menu, icon and clicks on the real widgets (offscreen, so without a
// system tray unless a test says otherwise), with scripted dialogs and stand-in companions.
#include "core/settings.h"
#include "menuanchor.h"
#include "testsupport.h"
#include "trayresident.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <csignal>

using namespace qav;
using namespace qav::test;

namespace {

// The day every Resident's FixedClock is set to. nothingRunsBeforeStart moves its clock one second
// past the end of this day to cross midnight.
const QDate kDay(2026, 12, 13);

// Renders the icon at 16 by 16 pixels in one fixed pixel format, so icons from different sources
// can be compared pixel by pixel. The tests use this to tell the active tray picture from the
// sleeping one.
QImage picture(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Builds a TrayResident on a temporary install folder and a fixed clock, and records beeps and URL
// opens instead of performing them. install and clock are declared before resident, so both exist
// before the resident's constructor receives them and outlive it on destruction.
struct Resident {
    InstallDir install;
    FixedClock clock{kDay};
    TrayResident resident{clock, install.path()};
    // Counts calls to the beeper. companionsFromTheMenu expects exactly one per missing-program
    // box and none for the controller.
    int beeps = 0;
    // URLs the resident handed to the opener, in call order. tipsFile compares this list to the
    // tips file's local URL.
    QList<QUrl> opened;
    // When cleared, the opener reports failure, as a desktop with no handler would.
    // tipsFileWithoutOpener uses this to reach the "nicht geöffnet" box.
    bool openerRegistered = true;
    // tray defaults to false, so a plain "Resident r;" starts as if there were no notification
    // area, and the info window is shown.
    explicit Resident(bool tray = false)
    {
        // Both hooks are installed before start(), so nothing done during start can reach a real
        // beep or a real opener.
        resident.setBeeper([this] { ++beeps; });
        resident.setUrlOpener([this](const QUrl &url) {
            if (!openerRegistered)
                return false;
            opened << url;
            return true;
        });
        // Called last, once the hooks are in place. nothingRunsBeforeStart builds a TrayResident
        // without this call to show that nothing ticks before start.
        resident.start(tray);
    }
    // Looks up a menu entry by its object name, for example "puControl" or "PUInfo".
    QAction *item(const char *name) const { return resident.action(QString::fromLatin1(name)); }
    frmInfo *window() const { return resident.window(); }
};

} // namespace

// Exercises TrayResident, its frmInfo window and MenuAnchor through real widgets. Settings are
// cleared before each test, so a value one test writes (such as Datumkontrolle 0) does not reach
// the next.
class TrayResidentTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { clearSettings(); }

    // The window a menu opens from where the panel gives none (Wayland): the menu becomes its
    // popup, and once the menu is closed (by a choice or Escape) the anchor goes and the menu
    // belongs to no window again.
    void menuAnchorGoesWithItsMenu_data()
    {
        // choose true closes the menu by picking its only entry; false closes it with Escape. Both
        // paths must end with the anchor hidden and the menu detached.
        QTest::addColumn<bool>("choose");
        QTest::newRow("choice") << true;
        QTest::newRow("escape") << false;
    }
    void menuAnchorGoesWithItsMenu()
    {
        QFETCH(bool, choose);
        QMenu menu;
        QAction *entry = menu.addAction(QStringLiteral("Informationen"));
        QSignalSpy chosen(entry, &QAction::triggered);
        MenuAnchor anchor;
        // needed() is false on the offscreen platform. popUp is still called here so the anchor's
        // behaviour can be checked directly.
        QVERIFY(!MenuAnchor::needed()); // offscreen
        anchor.popUp(&menu);
        QVERIFY(anchor.isVisible());
        QTRY_VERIFY(menu.isVisible());
        // The menu's window becomes transient for the anchor's window; this is what makes the menu
        // the anchor's popup.
        QCOMPARE(menu.windowHandle()->transientParent(), anchor.windowHandle());
        // The anchor may be at most one pixel each way. Its minimum and maximum sizes must also be
        // equal, so it has a fixed size.
        QVERIFY2(anchor.width() <= 1 && anchor.height() <= 1, "a tiling compositor floats a window of fixed size");
        QCOMPARE(anchor.minimumSize(), anchor.maximumSize());
        anchor.popUp(&menu); // a second call while it is open changes nothing
        QVERIFY(menu.isVisible());
        if (choose) {
            // Down then Return selects the menu's single entry, so triggered fires exactly once in
            // this row.
            QTest::keyClick(&menu, Qt::Key_Down);
            QTest::keyClick(&menu, Qt::Key_Return);
        } else {
            QTest::keyClick(&menu, Qt::Key_Escape);
        }
        // Polled, because the anchor may hide on an event after the menu has closed.
        QTRY_VERIFY(!anchor.isVisible());
        QVERIFY(!menu.isVisible());
        QCOMPARE(chosen.count(), choose ? 1 : 0);
        // Once the menu has closed, it is no longer transient for any window, so a later popup
        // starts unattached.
        QCOMPARE(menu.windowHandle()->transientParent(), nullptr);
    }

    // Checks the order, object names, captions, separator status and visibility of all fourteen
    // entries. The first two, Abbruch and its separator, exist but are hidden.
    void menuItemsInOrder()
    {
        Resident r;
        struct Item {
            const char *name;
            const char *caption; // empty: separator
            bool visible;
        };
        // Entry i of this table is compared with entry i of menu()->actions(), so any reordering
        // in the resident fails at the first moved entry.
        const Item expected[] = {
            {"puesc", "Abbruch", false},
            {"puSepB", "", false},
            {"puEXIT", "Beenden", true},
            {"pusepexit", "", true},
            {"puCentral", "Zentrale", true},
            {"PuSammler", "Sammler", true},
            {"puAusgabe", "Ausgabe", true},
            {"pustarter", "Kontrolleur", true},
            {"puMulltikon", "Mehrfachkontrolle", true},
            {"pusepA", "", true},
            {"PUInfo", "Informationen", true},
            {"puTUI", "Tips und Informationen (Textdatei)", true},
            {"pusepC", "", true},
            {"puControl", "Datumprüfung", true},
        };
        const QList<QAction *> actions = r.resident.menu()->actions();
        // The sizes are compared first, so the loop below never reads past the end of expected.
        QCOMPARE(actions.size(), int(std::size(expected)));
        for (int i = 0; i < actions.size(); ++i) {
            QCOMPARE(actions[i]->objectName(), QString::fromLatin1(expected[i].name));
            const QString caption = QString::fromUtf8(expected[i].caption);
            QCOMPARE(actions[i]->isSeparator(), caption.isEmpty());
            if (!caption.isEmpty())
                QCOMPARE(actions[i]->text(), caption);
            QCOMPARE(actions[i]->isVisible(), expected[i].visible);
        }
        QCOMPARE(r.resident.menu()->title(), QStringLiteral("Menue"));
        // With settings cleared, the date check starts switched on. watchOffAtStart writes
        // Datumkontrolle 0 to get the opposite.
        QVERIFY(r.item("puControl")->isCheckable());
        QVERIFY(r.item("puControl")->isChecked());
    }

    // Positions are given in twips and converted for this window by twipsRect. This keeps the
    // expected layout independent of the pixel scale.
    void infoWindowContents()
    {
        Resident r;
        frmInfo *w = r.window();
        QCOMPARE(w->objectName(), QStringLiteral("frmInfo"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Qavimor 2.0"));
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(w->cmdOK()->text(), QStringLiteral("&OK"));
        // The OK button's rectangle in twips: left 4305, top 525, width 850, height 330.
        QCOMPARE(w->cmdOK()->geometry(), twipsRect(4305, 525, 850, 330, w));

        // Note 5 describes the resident itself. It comes first in this table, but its label sits
        // highest on the window, at top 2265 in noteTops.
        const std::pair<int, const char *> notes[] = {
            {5,
             "Dieses Programm. Steuerzentrale in der Taskleiste. Datum-Qavimor auf Wunsch. - Gehört in den Autostart."},
            {1, "Kontrolleur. Sorgt dafür, daß eine Ausgabe nur erfolgt, wenn Informativ. Auf Wunsch auch unsichtbar."},
            {2, "Zentrale. Hier nehmen Sie alle Einstellungen zum QAV20 vor. Dieses Programm erklärt sich selbst."},
            {3, "Ausgabe. Und alles mir zu Liebe !  Ich zeige Ihnen was wann Sache ist. Wenn der Kontrolleur will - "
                "oder Sie !"},
            {4, "Sammler.  Hier geben Sie Ihre Geburtstage, etc. ein ! Erstellt, verwaltet und exportiert Ihre "
                "Jahrestage."},
        };
        // Indexed by note number; slot 0 is unused so noteTops[i] lines up with lblNotiz(i). Notes
        // 1 to 4 are 735 twips apart: 2790, 3525, 4260, 4995.
        const int noteTops[] = {0, 2790, 3525, 4260, 4995, 2265};
        for (const auto &[i, text] : notes) {
            QCOMPARE(w->lblNotiz(i)->text(), QString::fromUtf8(text));
            // Every note starts at left 1110 and is 450 twips high. Note 5 is 4050 wide; the
            // others are 3945.
            QCOMPARE(w->lblNotiz(i)->geometry(), twipsRect(1110, noteTops[i], i == 5 ? 4050 : 3945, 450, w));
            QVERIFY(w->lblNotiz(i)->wordWrap());
        }
        const std::pair<int, const char *> shortNotes[] = {
            {0, "Als Alternative können Sie mich in den Autostart setzen"},
            {1, "Hier gibt es auch wichtige Tips und Informationen"},
            {2, "überprüft konsequent die Aktualität, wenn aktiv"},
            {3, "Ich erstelle Ihnen auch Ihre Geburtstagslisten, u.m."},
        };
        // Tops for lblshortNote(0) to lblshortNote(3). Each lies 450 twips below note i+1 (3240 =
        // 2790 + 450) and 735 twips below the previous short note.
        const int shortTops[] = {3240, 3975, 4710, 5445};
        for (const auto &[i, text] : shortNotes) {
            QLabel *l = w->lblshortNote(i);
            QCOMPARE(l->text(), QString::fromUtf8(text));
            // Short notes are 225 twips high. Number 0 is 4050 wide, the rest 3900. All are grey,
            // Arial and horizontally centred.
            QCOMPARE(l->geometry(), twipsRect(1110, shortTops[i], i == 0 ? 4050 : 3900, 225, w));
            QCOMPARE(l->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
            QCOMPARE(l->font().family(), QStringLiteral("Arial"));
        }
        // Pictures are indexed 1 to 5 like the notes, with slot 0 unused. Each is 480 twips square
        // at left 315. For example, picture 1 sits at 2835, 45 twips below note 1 at 2790.
        const int pictureTops[] = {0, 2835, 3570, 4305, 5040, 2140};
        for (int i = 1; i <= 5; ++i) {
            QCOMPARE(w->imgnotiz(i)->geometry(), twipsRect(315, pictureTops[i], 480, 480, w));
            QVERIFY(!w->imgnotiz(i)->pixmap().isNull());
        }
        QList<std::tuple<int, int, bool>> lines;
        // The separators come from a static table rather than from child widgets. Only the line by
        // note 5, at y 2700, is dashed.
        for (const frmInfo::Separator &s : frmInfo::separators())
            lines << std::make_tuple(s.index, s.y, s.dashed);
        QCOMPARE(lines, (QList<std::tuple<int, int, bool>>{
                            {1, 3435, false}, {2, 4170, false}, {3, 4905, false}, {5, 2700, true}}));
    }

    // Without a tray the window is shown at start, with the menu offered on it.
    void withoutTrayTheWindowOffersTheMenu()
    {
        // Started without a tray, the window must be visible straight after start() and show its
        // menu button.
        Resident r(false);
        QVERIFY(r.window()->isVisible());
        // At start the window has the info height, not the taller height used after a double
        // click.
        QCOMPARE(r.window()->heightTwips(), frmInfo::kInfoHeightTwips);
        QVERIFY(r.window()->menuButton()->isVisible());
        // A click on the menu button pops up the resident's menu. In this case PUInfo is the
        // default entry.
        QTest::mouseClick(r.window()->menuButton(), Qt::LeftButton);
        QTRY_VERIFY(r.resident.menu()->isVisible());
        QCOMPARE(r.resident.menu()->defaultAction(), r.item("PUInfo"));
        // Closed so the keyboard check below starts from a hidden menu.
        r.resident.menu()->hide();
        // The keyboard reaches it by its own letter, which no other control of the window has.
        QCOMPARE(r.window()->menuButton()->text(), QStringLiteral("&Menue"));
        QCOMPARE(r.window()->menuButton()->shortcut(), QKeySequence(QStringLiteral("Alt+M")));
        // Alt+M only reaches a button in the active window, so the test activates the window and
        // waits for that before sending the key.
        r.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(r.window()));
        QTest::keyClick(r.window(), Qt::Key_M, Qt::AltModifier);
        QTRY_VERIFY(r.resident.menu()->isVisible());
        r.resident.menu()->hide();
        // Every other button is checked for the same shortcut. On failure, the message names the
        // clashing button by its text.
        for (const QAbstractButton *b : r.window()->findChildren<QAbstractButton *>())
            if (b != r.window()->menuButton())
                QVERIFY2(b->shortcut() != QKeySequence(QStringLiteral("Alt+M")), qPrintable(b->text()));
        // OK keeps the window reachable (minimised) instead of hiding it for good.
        QTest::mouseClick(r.window()->cmdOK(), Qt::LeftButton);
        // The check accepts either minimised or still visible. What it rules out is the window
        // being hidden for good.
        QVERIFY(r.window()->isMinimized() || r.window()->isVisible());
    }

    // Only a desktop without a notification area is told so, in one line of the window.
    void noTrayLine_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::newRow("no notification area") << false;
        QTest::newRow("notification area") << true;
    }
    void noTrayLine()
    {
        QFETCH(bool, tray);
        // tray decides whether lblNoTray may become visible once the window is shown.
        Resident r(tray);
        // Shown explicitly, because with a tray the window is hidden after start.
        r.window()->show(); // as "Informationen" shows it
        QCOMPARE(r.window()->lblNoTray()->isVisible(), !tray);
        QCOMPARE(r.window()->lblNoTray()->text(),
                 QStringLiteral("Diese Arbeitsfläche zeigt keinen Infobereich; das Menü erreichen Sie hier."));
        // The accessible name repeats the text, so assistive tools read the same sentence.
        QCOMPARE(r.window()->lblNoTray()->accessibleName(), r.window()->lblNoTray()->text());
    }

    // A second start: without a notification area it asks the running copy for its window
    // and says nothing; with one (or when no copy answers) the box says it runs.
    void secondStart_data()
    {
        // tray and answers are inputs. asked is whether the running copy must be queried, and
        // activated is the expected result.
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("activated");
        // Without a tray and with an answer: the copy is asked and the call returns true, so the
        // second start says nothing.
        QTest::newRow("no notification area") << false << true << true << true;
        // Without a tray but with no answer: the copy is still asked, yet the result is false, so
        // the box is shown.
        QTest::newRow("no notification area, no answer") << false << false << true << false;
        // With a tray the running copy is never asked, and the box is shown.
        QTest::newRow("notification area") << true << true << false << false;
    }
    void secondStart()
    {
        QFETCH(bool, tray);
        QFETCH(bool, answers);
        QFETCH(bool, asked);
        QFETCH(bool, activated);
        bool wasAsked = false;
        // The callback stands in for asking the running copy. It records that it was called and
        // returns the row's answer.
        QCOMPARE(TrayResident::secondStartActivates(tray,
                                                    [&] {
                                                        wasAsked = true;
                                                        return answers;
                                                    }),
                 activated);
        // With a tray the callback must not run at all, so no query is made.
        QCOMPARE(wasAsked, asked);
    }

    // The running copy asked for its window: without a notification area the info window
    // closed with OK comes back whole.
    void activationBringsTheInfoWindowBack()
    {
        Resident r(false);
        // These steps leave the window minimised by OK, grown to the double-click height, and
        // hidden: every state that activation has to undo.
        QTest::mouseClick(r.window()->cmdOK(), Qt::LeftButton);
        r.window()->setHeightTwips(frmInfo::kDoubleClickHeightTwips);
        r.window()->hide();
        // activate(false) is what a second start without a tray triggers in this copy.
        r.resident.activate(false);
        QTRY_VERIFY(r.window()->isVisible());
        QVERIFY(!r.window()->isMinimized());
        // Activation restores the info height rather than keeping the double-click height, and
        // shows OK again.
        QCOMPARE(r.window()->heightTwips(), frmInfo::kInfoHeightTwips);
        QVERIFY(r.window()->cmdOK()->isVisible());
    }

    void withTrayTheWindowIsHidden()
    {
        // With a tray, start() leaves the window and its menu button hidden.
        Resident r(true);
        QVERIFY(!r.window()->isVisible());
        QVERIFY(!r.window()->menuButton()->isVisible());
        // With cleared settings the watch is on, so the tip and icon both show the active state.
        QCOMPARE(r.resident.iconTip(), QStringLiteral("Qavimor 2.0 - aktiv"));
        QCOMPARE(picture(r.resident.trayIcon()->icon()), picture(QIcon(QStringLiteral(":/qav/tray_active.png"))));
    }

    void infoWindowHeightsAndHiding_data()
    {
        // how is "menu" (opened through Informationen) or "double" (a tray click followed by a
        // double click). hide names the way the window is closed.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("hide");
        // Opened from the menu, the window is 6060 twips high.
        QTest::newRow("Informationen, OK") << "menu" << 6060 << "ok";
        QTest::newRow("Informationen, Escape") << "menu" << 6060 << "escape";
        // Opened by a double click on the icon, the window is 6210 twips high, and a double click
        // on its background hides it.
        QTest::newRow("double click, background") << "double" << 6210 << "background";
    }
    void infoWindowHeightsAndHiding()
    {
        QFETCH(QString, how);
        QFETCH(int, height);
        QFETCH(QString, hide);
        Resident r(true);
        frmInfo *w = r.window();
        if (how == QLatin1String("menu")) {
            r.item("PUInfo")->trigger();
        } else {
            // A single Trigger arrives before DoubleClick, as in a real double click. The
            // DoubleClick must then keep the pending menu from appearing, which the check after
            // the wait confirms.
            r.resident.onTrayActivated(QSystemTrayIcon::Trigger);
            r.resident.onTrayActivated(QSystemTrayIcon::DoubleClick);
        }
        QVERIFY(w->isVisible());
        QVERIFY(w->cmdOK()->isVisible());
        QCOMPARE(w->heightTwips(), height);
        // heightTwips includes the frame, but the widget's height does not. So 6060 twips become
        // twipsToPx(6060 - kFrameHeightTwips) pixels.
        QCOMPARE(w->height(), twipsToPx(height - frmInfo::kFrameHeightTwips, w));
        // Saved so the test can check that hiding leaves the width unchanged.
        const int width = w->width();
        if (hide == QLatin1String("ok"))
            QTest::mouseClick(w->cmdOK(), Qt::LeftButton);
        else if (hide == QLatin1String("escape"))
            QTest::keyClick(w, Qt::Key_Escape);
        else
            QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!w->isVisible());
        QCOMPARE(w->width(), width);
        // A left double click never shows the menu.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QVERIFY(!r.resident.menu()->isVisible());
    }

    void singleClicksShowTheMenuWithTheirDefault_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("defaultItem");
        // A left single click shows the menu with PUInfo as its default entry.
        QTest::newRow("left") << int(QSystemTrayIcon::Trigger) << "PUInfo";
        // A right single click shows the menu with puControl as its default entry.
        QTest::newRow("right") << int(QSystemTrayIcon::Context) << "puControl";
    }
    void singleClicksShowTheMenuWithTheirDefault()
    {
        QFETCH(int, reason);
        QFETCH(QString, defaultItem);
        Resident r(true);
        r.resident.onTrayActivated(QSystemTrayIcon::ActivationReason(reason));
        // The menu waits for the double-click interval before appearing, so it is still hidden
        // right after the call. QTRY then waits for it to show.
        QVERIFY(!r.resident.menu()->isVisible()); // not before the double-click interval
        QTRY_VERIFY(r.resident.menu()->isVisible());
        QCOMPARE(r.resident.menu()->defaultAction(), r.resident.action(defaultItem));
        QVERIFY(!r.window()->isVisible());
        r.resident.menu()->hide();
    }

    // Twice switched is as before: timer, tip, icon and check mark.
    void switchingTheWatchTwice_data()
    {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("menu item") << true;
        QTest::newRow("right double click") << false;
    }
    void switchingTheWatchTwice()
    {
        QFETCH(bool, byMenu);
        Resident r(true);
        // Both pictures are rendered once. They are checked to differ, otherwise the icon
        // comparisons below would prove nothing.
        const QImage active = picture(QIcon(QStringLiteral(":/qav/tray_active.png")));
        const QImage asleep = picture(QIcon(QStringLiteral(":/qav/tray_inactive.png")));
        QVERIFY(active != asleep);
        // A toggle is either the puControl entry or two Context activations in a row, which count
        // as a right double click rather than a menu request.
        auto toggle = [&] {
            if (byMenu) {
                r.item("puControl")->trigger();
            } else {
                r.resident.onTrayActivated(QSystemTrayIcon::Context);
                r.resident.onTrayActivated(QSystemTrayIcon::Context);
            }
        };
        // The first toggle switches the watch off: the timer stops, the check mark clears, the tip
        // reads "schläft" and the sleeping icon shows.
        toggle();
        QVERIFY(!r.resident.watch().isOn());
        QVERIFY(!r.resident.watch().isTimerActive());
        QVERIFY(!r.item("puControl")->isChecked());
        QCOMPARE(r.resident.iconTip(), QStringLiteral("Qavimor 2.0 - schläft"));
        QCOMPARE(picture(r.resident.trayIcon()->icon()), asleep);
        // The second toggle restores all four to their starting state.
        toggle();
        QVERIFY(r.resident.watch().isOn());
        QVERIFY(r.resident.watch().isTimerActive());
        QVERIFY(r.item("puControl")->isChecked());
        QCOMPARE(r.resident.iconTip(), QStringLiteral("Qavimor 2.0 - aktiv"));
        QCOMPARE(picture(r.resident.trayIcon()->icon()), active);
        // The test waits past the double-click interval, so any single-click menu still pending
        // would have had time to appear.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QVERIFY(!r.resident.menu()->isVisible());
    }

    void watchOffAtStart()
    {
        // Written before the Resident is built, so that start() reads the watch as switched off.
        WriteSetting(section::Browser, key::Datumkontrolle, QStringLiteral("0"));
        Resident r(true);
        QCOMPARE(r.resident.iconTip(), QStringLiteral("Qavimor 2.0 - schläft"));
        QVERIFY(!r.item("puControl")->isChecked());
        QVERIFY(!r.resident.watch().isTimerActive());
        QCOMPARE(picture(r.resident.trayIcon()->icon()), picture(QIcon(QStringLiteral(":/qav/tray_inactive.png"))));
    }

    void exitQuestion_data()
    {
        // Covers a tray with Yes and with No, and no tray with No.
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("yes");
        QTest::newRow("tray, yes") << true << true;
        QTest::newRow("tray, no") << true << false;
        QTest::newRow("no tray, no") << false << false;
    }
    void exitQuestion()
    {
        QFETCH(bool, tray);
        QFETCH(bool, yes);
        // Records each message box and answers it with the value set through answer().
        ScopedDialogs dialogs;
        Resident r(tray);
        QSignalSpy exit(&r.resident, &TrayResident::exitRequested);
        int heightWhileAsked = 0;
        bool okWhileAsked = true;
        bool shownWhileAsked = false;
        // Runs while the question box is up, capturing the window's state at that moment. The test
        // then expects 2460 twips, OK hidden, and the window shown.
        dialogs->onShow = [&](const DialogRecord &) {
            heightWhileAsked = r.window()->heightTwips();
            okWhileAsked = r.window()->cmdOK()->isVisible();
            shownWhileAsked = r.window()->isVisible();
        };
        // The answer is set before the trigger, because the box is answered as soon as it opens.
        dialogs->answer(yes ? MsgResult::Yes : MsgResult::No);
        r.item("puEXIT")->trigger();
        QCOMPARE(dialogs->messages().size(), 1);
        const DialogRecord box = dialogs->messages().first();
        QCOMPARE(box.title, QStringLiteral("Qavimor 2.0"));
        QCOMPARE(box.text,
                 QStringLiteral("Wollen Sie den QAV 2.0 wirklich beenden\nund somit aus der Taskleiste entfernen ?"));
        QCOMPARE(box.icon, MsgIcon::Question);
        QCOMPARE(box.buttons, MsgButtons::YesNo);
        QCOMPARE(heightWhileAsked, 2460);
        QVERIFY(!okWhileAsked);
        QVERIFY(shownWhileAsked);
        // exitRequested is emitted once on Yes and never on No.
        QCOMPARE(exit.size(), yes ? 1 : 0);
        if (!yes) {
            // Hidden again where the tray can bring it back, else the full window.
            QCOMPARE(r.window()->isVisible(), !tray);
            // After No, the date watch's timer is still running.
            QVERIFY(r.resident.watch().isTimerActive());
        }
    }

    void companionsFromTheMenu_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("program");
        // An empty ownLine marks the controller, which shows no box and gives no beep when it is
        // missing.
        QTest::addColumn<QString>("ownLine"); // empty: no box when missing
        QTest::newRow("Zentrale") << "puCentral" << int(Program::Centre) << "Die Zentrale wurde nicht gefunden.";
        QTest::newRow("Sammler") << "PuSammler" << int(Program::Collector)
                                 << "Der 'Sammler' ist weder aktiv, noch wurde er gefunden.";
        QTest::newRow("Ausgabe") << "puAusgabe" << int(Program::Output) << "Die Ausgabe wurde nicht gefunden.";
        // The controller row expects neither a box nor a beep when the program is missing.
        QTest::newRow("Kontrolleur") << "pustarter" << int(Program::Controller) << "";
    }
    void companionsFromTheMenu()
    {
        QFETCH(QString, item);
        QFETCH(int, program);
        QFETCH(QString, ownLine);
        ScopedDialogs dialogs;
        Resident r(true);
        // The test process's current folder is moved to an unrelated folder. This lets the test
        // tell a companion's working folder (the install folder) apart from the resident's own.
        QTemporaryDir elsewhere;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));

        // Missing: the box with its beep, or nothing for the controller.
        r.resident.action(item)->trigger();
        if (ownLine.isEmpty()) {
            QVERIFY(dialogs->records().isEmpty());
            QCOMPARE(r.beeps, 0);
        } else {
            QCOMPARE(dialogs->messages().size(), 1);
            const DialogRecord box = dialogs->messages().first();
            QCOMPARE(box.title, QStringLiteral("QAV 2.0 - Programm nicht gefunden"));
            // The box text is the program's own line, followed by a fixed hint to reinstall.
            QCOMPARE(box.text,
                     ownLine + QStringLiteral("\nDieses Programm muss sich im Installationsverz. befinden !\n\n"
                                              "Im Notfall den QAV 2.0 neu installieren."));
            QCOMPARE(box.icon, MsgIcon::Critical);
            QCOMPARE(box.buttons, MsgButtons::Ok);
            // Each missing-program box comes with exactly one beep.
            QCOMPARE(r.beeps, 1);
        }
        // The resident's own current folder stays where it was.
        QCOMPARE(QDir::current().canonicalPath(), QDir(elsewhere.path()).canonicalPath());

        // Present: started from the install folder, where it runs, without an argument.
        r.install.addStandIn(Program(program));
        r.resident.action(item)->trigger();
        QVERIFY(r.install.waitForStarts(1));
        const QJsonObject start = r.install.standInStarts().first();
        QCOMPARE(start.value(QLatin1String("program")).toString(), programFileName(Program(program)));
        QVERIFY(start.value(QLatin1String("args")).toArray().isEmpty());
        QCOMPARE(QDir(start.value(QLatin1String("cwd")).toString()).canonicalPath(),
                 QDir(r.install.path()).canonicalPath());
        // A successful start adds no box: the count stays at one for rows with ownLine and zero
        // for the controller.
        QCOMPARE(dialogs->messages().size(), ownLine.isEmpty() ? 0 : 1);
        QCOMPARE(QDir::current().canonicalPath(), QDir(elsewhere.path()).canonicalPath());
        // Returns the test process to its earlier current folder for the tests that follow.
        QDir::setCurrent(before);
    }

    void tipsFile()
    {
        ScopedDialogs dialogs;
        Resident r(true);
        // No tips file exists yet, so nothing is opened and a single box is shown.
        r.item("puTUI")->trigger();
        QVERIFY(r.opened.isEmpty());
        QCOMPARE(dialogs->messages().size(), 1);
        const DialogRecord box = dialogs->messages().first();
        QCOMPARE(box.title, QStringLiteral("QAV 2.0 - Tips&Infos-Datei nicht vorhanden"));
        QCOMPARE(box.text,
                 QStringLiteral("Datei: QAV20tui.txt existiert nicht.\n\nInstallieren Sie bei Bedarf die Datei neu."));
        QCOMPARE(box.icon, MsgIcon::Critical);

        // Once the file exists, the same entry passes its local URL to the opener and adds no
        // further box.
        QVERIFY(writeFile(r.install.filePath(QStringLiteral("QAV20tui.txt")), "Tips\r\n"));
        r.item("puTUI")->trigger();
        QCOMPARE(r.opened, QList<QUrl>{QUrl::fromLocalFile(r.install.filePath(QStringLiteral("QAV20tui.txt")))});
        QCOMPARE(dialogs->messages().size(), 1);
    }

    // The tips file is there, but the desktop has nothing to open it with: the user is told.
    void tipsFileWithoutOpener()
    {
        ScopedDialogs dialogs;
        Resident r(true);
        // The opener now reports failure, although the file exists.
        r.openerRegistered = false;
        const QString tips = r.install.filePath(QStringLiteral("QAV20tui.txt"));
        QVERIFY(writeFile(tips, "Tips\r\n"));
        r.item("puTUI")->trigger();
        QVERIFY(r.opened.isEmpty());
        QCOMPARE(dialogs->messages().size(), 1);
        const DialogRecord box = dialogs->messages().first();
        QCOMPARE(box.title, QStringLiteral("QAV 2.0 - Tips&Infos-Datei nicht geöffnet"));
        // The box names the file by its absolute path inside the install folder.
        QCOMPARE(box.text, QStringLiteral("Datei: %1 konnte nicht geöffnet werden.\n\n"
                                          "Richten Sie bei Bedarf einen Texteditor für Textdateien ein.")
                               .arg(QDir(r.install.path()).absoluteFilePath(QStringLiteral("QAV20tui.txt"))));
        QCOMPARE(box.icon, MsgIcon::Critical);
        QCOMPARE(box.buttons, MsgButtons::Ok);
        // A failed open leaves the date watch's timer running.
        QVERIFY(r.resident.watch().isTimerActive());
    }

    // Built but not started, as a copy refused as the second one stays: nothing ticks.
    void nothingRunsBeforeStart()
    {
        // A controller is present, so any tick after midnight would have something to start and
        // would leave a start record.
        InstallDir install;
        install.addStandIn(Program::Controller);
        // The clock is set one second before midnight. The resident is built, but start() is never
        // called.
        FixedClock clock{kDay, QTime(23, 59, 59)};
        TrayResident resident{clock, install.path()};
        resident.setBeeper([] {});
        QVERIFY(!resident.watch().isTimerActive());
        // The clock jumps past midnight, and the test waits one full watch interval plus 400 ms,
        // enough for a running watch to tick.
        clock.set(QDateTime(kDay.addDays(1), QTime(0, 0, 1)));
        QTest::qWait(DateWatch::kIntervalMs + 400);
        QVERIFY(install.standInStarts().isEmpty());
    }

    // A double click on a picture is one click: one controller, and the window stays. Until
    // that controller answers, further clicks start no other; then they bring it to the front.
    void pictureDoubleClick()
    {
        ScopedDialogs dialogs;
        Resident r(true);
        r.install.addStandIn(Program::Controller);
        // The started controller stays a while and answers activation, as a real one does.
        qputenv("QAV_STANDIN_SECONDS", "10");
        auto cleanup = qScopeGuard([&] {
            qunsetenv("QAV_STANDIN_SECONDS");
            QTest::qWait(300); // a start still on its way is ended too
            for (const QJsonObject &s : r.install.standInStarts())
                ::kill(pid_t(s.value(QLatin1String("pid")).toInteger()), SIGTERM);
        });
        r.item("PUInfo")->trigger();
        ClickablePicture *picture = r.window()->imgnotiz(2);
        // Press, release, double click, release is the event order of a real double click. It must
        // count as one click and start exactly one controller.
        QTest::mousePress(picture, Qt::LeftButton);
        QTest::mouseRelease(picture, Qt::LeftButton);
        QTest::mouseDClick(picture, Qt::LeftButton);
        QTest::mouseRelease(picture, Qt::LeftButton);
        QVERIFY(r.window()->isVisible());
        QVERIFY(r.install.waitForStarts(1));
        // Another click while the started controller has not yet answered must not start a second
        // one. After 300 ms there is still one start.
        QTest::mouseClick(picture, Qt::LeftButton);
        QTest::qWait(300);
        QCOMPARE(r.install.standInStarts().size(), 1);

        // Polls for the controller's caption, up to five seconds, before activation is expected to
        // work.
        QTRY_VERIFY_WITH_TIMEOUT(isProgramRunning(programCaption(Program::Controller)), 5000);
        auto activations = [&] {
            int n = 0;
            for (const QJsonObject &e : r.install.standInEvents())
                n += e.value(QLatin1String("event")).toString() == QLatin1String("activate");
            return n;
        };
        // The click above may already have found it listening (a slow start-up here): then it
        // was brought to the front, which is right too.
        const int before = activations();
        QVERIFY(before <= 1);
        QTest::mouseClick(picture, Qt::LeftButton);
        // This click brings the running controller to the front exactly once more and starts no
        // new copy.
        QTRY_COMPARE(activations(), before + 1);
        QCOMPARE(r.install.standInStarts().size(), 1);
        QVERIFY(r.window()->isVisible());
        QVERIFY(dialogs->records().isEmpty());
    }

    // A controller that never answers holds up the pictures only a few seconds.
    void pictureStartsAgainAfterTheWait()
    {
        Resident r(true);
        r.install.addStandIn(Program::Controller); // ends at once, answering nothing
        r.item("PUInfo")->trigger();
        QTest::mouseClick(r.window()->imgnotiz(1), Qt::LeftButton);
        QVERIFY(r.install.waitForStarts(1));
        // This click falls within the wait and is ignored, so there is still one start after
        // kPictureStartMs plus 200 ms.
        QTest::mouseClick(r.window()->imgnotiz(1), Qt::LeftButton);
        QTest::qWait(TrayResident::kPictureStartMs + 200);
        QCOMPARE(r.install.standInStarts().size(), 1);
        // Once the wait is over, a click starts the controller again, giving a second start.
        QTest::mouseClick(r.window()->imgnotiz(1), Qt::LeftButton);
        QVERIFY(r.install.waitForStarts(2));
    }

    // A picture starts the controller, or brings a running one to the front.
    void pictureClick()
    {
        ScopedDialogs dialogs;
        Resident r(true);
        r.item("PUInfo")->trigger();
        // No controller is installed, so a picture click does nothing: no start and no box.
        QTest::mouseClick(r.window()->imgnotiz(3), Qt::LeftButton);
        QTest::qWait(200);
        QVERIFY(r.install.standInStarts().isEmpty()); // missing: nothing, no box
        QVERIFY(dialogs->records().isEmpty());

        const QString controller = r.install.addStandIn(Program::Controller);
        QTest::mouseClick(r.window()->imgnotiz(1), Qt::LeftButton);
        QVERIFY(r.install.waitForStarts(1));
        QVERIFY(r.install.standInStarts().first().value(QLatin1String("args")).toArray().isEmpty());

        // A second controller, started by the test rather than the resident and kept alive for
        // twenty seconds, so that the next picture click finds it running.
        QProcess running;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QAV_STANDIN_SECONDS"), QStringLiteral("20"));
        running.setProcessEnvironment(env);
        running.start(controller, {});
        QVERIFY(running.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(isProgramRunning(programCaption(Program::Controller)), 5000);
        QTest::mouseClick(r.window()->imgnotiz(5), Qt::LeftButton);
        auto activations = [&] {
            int n = 0;
            for (const QJsonObject &e : r.install.standInEvents())
                n += e.value(QLatin1String("event")).toString() == QLatin1String("activate");
            return n;
        };
        // The click on picture 5 activates the running controller once instead of starting
        // another.
        QTRY_COMPARE(activations(), 1);
        QCOMPARE(r.install.standInStarts().size(), 2); // the earlier start and the running copy
        running.kill();
        // Waits for the killed controller, so the process does not outlive the test.
        running.waitForFinished();
    }

    // The menu's multiple control with a bare "Standardsammlung": the install folder is
    // scanned, nothing skipped, and the resident runs on.
    void menuMultipleControl()
    {
        ScopedDialogs dialogs;
        // Settings were cleared in init, so the multiple control reads only the two collections
        // written into the install folder.
        Resident r(true);
        r.install.addStandIn(Program::Controller);
        for (const char *name : {"Jahrestage.qav", "Familie.qav"})
            QVERIFY(writeCollection(r.install.filePath(QString::fromLatin1(name)),
                                    {line(QStringLiteral("Anna"), QStringLiteral("01.01.1990"))}));
        QSignalSpy exit(&r.resident, &TrayResident::exitRequested);
        r.item("puMulltikon")->trigger();
        // Expects one controller start per collection. Every start must carry an argument, because
        // first() is read from each.
        QVERIFY(r.install.waitForStarts(2));
        QStringList args;
        for (const QJsonObject &s : r.install.standInStarts())
            args << s.value(QLatin1String("args")).toArray().first().toString();
        args.sort();
        // The arguments are bare file names. They are sorted first, since the start order is not
        // checked.
        QCOMPARE(args, (QStringList{QStringLiteral("Familie.qav"), QStringLiteral("Jahrestage.qav")}));
        QCOMPARE(exit.size(), 0);
        QVERIFY(dialogs->records().isEmpty());
        // The resident runs on: no exit is requested, no box appears, and the watch's timer stays
        // active.
        QVERIFY(r.resident.watch().isTimerActive());
    }
};

// QTEST_MAIN creates a QApplication, which the widgets, menus and tray icon in these tests need.
QTEST_MAIN(TrayResidentTest)
#include "test_trayresident.moc"
