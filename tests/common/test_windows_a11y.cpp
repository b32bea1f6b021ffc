// What the keyboard and a screen reader get from every program's window: F1 shows the
// window's keys, every picture has a name, the controller's status window is a window whose
// changing lines are read as they change, and Escape in a real box answers the button that
// keeps the user's work.

#include "accessibilityevents.h"
#include "core/companions.h"
#include "frmbrowser.h"
#include "frminfo.h"
#include "frmstart.h"
#include "outputwindow.h"
#include "testsupport.h"
#include "widgets/keyhelp.h"
#include "widgets/qtdialogs.h"
#include "widgets/statusindicators.h"
#include "window/samtabs.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

using namespace qav;
using namespace qav::test;

namespace {

// Every picture label below `window` that a user sees: its object name and accessible name.
QList<std::pair<QString, QString>> pictures(QWidget *window)
{
    QList<std::pair<QString, QString>> out;
    // A picture is a label with no text and a pixmap; a label with both is left out.
    for (QLabel *l : window->findChildren<QLabel *>())
        if (l->text().isEmpty() && !l->pixmap().isNull())
            out.append({l->objectName(), accessibleText(l)});
    return out;
}

// The accessibility events raised while a test runs.
struct Events {
    // Static because installUpdateHandler takes a plain function. The QPointer becomes null if the
    // object is destroyed, so a dead object never matches in has().
    static inline QList<std::pair<QPointer<QObject>, QAccessible::Event>> seen;
    static void handler(QAccessibleEvent *e) { seen.append({e->object(), e->type()}); }
    Events()
    {
        // Cleared so each test starts with no events from earlier cases.
        seen.clear();
        QAccessible::installUpdateHandler(&Events::handler);
    }
    ~Events() { QAccessible::installUpdateHandler(nullptr); }
    bool has(QObject *o, QAccessible::Event type) const
    {
        for (const auto &[object, t] : seen)
            if (object == o && t == type)
                return true;
        return false;
    }
};

// A real box of the Qt dialogs, left by Escape or by its title bar's close.
MsgResult leaveRealBox(MsgButtons buttons, std::optional<MsgResult> escape, bool byKey)
{
    QPointer<QMessageBox> seen;
    QTimer look;
    // Polls every 10 ms because qt.message below blocks in the box's own event loop until the box
    // is answered.
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A box that was already handled is skipped, so its Escape or close is queued only once.
        if (!box || box == seen)
            return;
        seen = box;
        // Queued with the box as context: the call runs later from the event loop, not inside this
        // timer tick, and is dropped if the box is gone.
        QTimer::singleShot(0, box, [box, byKey] {
            if (byKey)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
    });
    look.start(10);
    QtDialogs qt;
    // No default button is named; escape is passed on to the real dialog code that is being
    // tested.
    return qt.message(nullptr, QStringLiteral("Frage"), QStringLiteral("Sicher ?"), MsgIcon::Question, buttons,
                      std::nullopt, escape);
}

} // namespace

class WindowsA11yTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Turned on once for all cases, so accessible interfaces and name events exist for the
    // widgets.
    void initTestCase() { QAccessible::setActive(true); }
    void init() { clearSettings(); }

    void f1ShowsTheWindowsKeys_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("collector") << "collector";
        QTest::newRow("output") << "output";
        QTest::newRow("centre") << "centre";
        QTest::newRow("tray info window") << "tray";
    }
    void f1ShowsTheWindowsKeys()
    {
        QFETCH(QString, program);
        // A fixed date, so windows that depend on the day look the same on every run.
        FixedClock clock(QDate(2024, 5, 17));
        ScopedDialogs dialogs;
        std::unique_ptr<QWidget> window;
        QString caption;
        if (program == QLatin1String("collector")) {
            window = std::make_unique<SamTabs>(clock, QString());
            caption = programCaption(Program::Collector);
        } else if (program == QLatin1String("output")) {
            window = std::make_unique<OutputWindow>(clock);
            caption = programCaption(Program::Output);
        } else if (program == QLatin1String("centre")) {
            auto centre = std::make_unique<frmBrowser>(clock);
            // A player that plays nothing, so starting the centre makes no sound.
            centre->setPlayer([](const QString &) {});
            centre->start();
            window = std::move(centre);
            caption = programCaption(Program::Centre);
        } else {
            window = std::make_unique<frmInfo>();
            caption = programCaption(Program::Tray);
        }
        showActive(window.get());
        // Dialogs that appeared while the window opened are dropped, so only what F1 brings up is
        // counted.
        dialogs->clear();
        QTest::keyClick(window.get(), Qt::Key_F1);
        QList<DialogRecord> help;
        // Only boxes titled with the program's caption followed by ': Tasten' count, and one F1
        // must give exactly one.
        for (const DialogRecord &r : dialogs->messages())
            if (r.title == caption + QStringLiteral(": Tasten"))
                help << r;
        QCOMPARE(help.size(), 1);
        QCOMPARE(help[0].icon, MsgIcon::Information);
        QCOMPARE(help[0].buttons, MsgButtons::Ok);
        QVERIFY(help[0].text.contains(QStringLiteral("F1: diese Hilfe")));
        // The collector's help must also list its context-menu keys, given as UTF-8.
        if (program == QLatin1String("collector"))
            QVERIFY(help[0].text.contains(QString::fromUtf8(kContextMenuKeys)));
    }

    // Every picture of the centre, the controller's status window, the tray info window and
    // a status bar is named after what it shows.
    void picturesAreNamed_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("centre") << "centre";
        QTest::newRow("controller status window") << "controller";
        QTest::newRow("tray info window") << "tray";
        QTest::newRow("status bar") << "status";
    }
    void picturesAreNamed()
    {
        QFETCH(QString, window);
        FixedClock clock(QDate(2024, 5, 17));
        ScopedDialogs dialogs;
        std::unique_ptr<QWidget> w;
        StatusIndicators indicators;
        if (window == QLatin1String("centre")) {
            w = std::make_unique<frmBrowser>(clock);
        } else if (window == QLatin1String("controller")) {
            w = std::make_unique<frmSTART>();
        } else if (window == QLatin1String("tray")) {
            w = std::make_unique<frmInfo>();
        } else {
            // The status case has no window of its own: both panels are parented to a bare widget
            // so pictures() finds them as children.
            w = std::make_unique<QWidget>();
            indicators.readyPanel()->setParent(w.get());
            indicators.busyPanel()->setParent(w.get());
        }
        const QList<std::pair<QString, QString>> found = pictures(w.get());
        // An empty list would make the name loop pass without checking anything, so at least one
        // picture is required.
        QVERIFY(!found.isEmpty());
        for (const auto &[object, name] : found)
            QVERIFY2(!name.isEmpty(), qPrintable(object));
        if (window == QLatin1String("status")) {
            QCOMPARE(accessibleText(indicators.readyPanel()), QStringLiteral("Bereit"));
            QCOMPARE(accessibleText(indicators.busyPanel()), QStringLiteral("Beschäftigt"));
        } else if (window == QLatin1String("controller")) {
            auto *status = static_cast<frmSTART *>(w.get());
            QCOMPARE(accessibleText(status->eye()), QStringLiteral("Auge: laufender Schritt"));
            QCOMPARE(accessibleText(status->noMark(0)), QStringLiteral("Leerlauftest abgeschaltet"));
            QCOMPARE(accessibleText(status->noMark(1)), QStringLiteral("Rückblick abgeschaltet"));
        } else if (window == QLatin1String("tray")) {
            auto *info = static_cast<frmInfo *>(w.get());
            const QStringList programs = {"Kontrolleur", "Zentrale", "Ausgabe", "Sammler", "QAV 20"};
            // imgnotiz counts from 1, so pictures 1 to 5 match programs[0] to programs[4].
            for (int i = 1; i <= 5; ++i)
                QCOMPARE(accessibleText(info->imgnotiz(i)), programs[i - 1]);
        }
    }

    // The controller's status window is a window with its caption, and each of its lines
    // that changes is read as it changes.
    void controllerStatusWindow()
    {
        Events events;
        frmSTART window;
        window.setShown(true);
        // The window must be on screen before its accessible interface is queried.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(&window);
        QVERIFY(i);
        QCOMPARE(i->role(), QAccessible::Window);
        QCOMPARE(i->text(QAccessible::Name), programCaption(Program::Controller));
        for (StatusDisplay::Item item :
             {StatusDisplay::Item::Lese, StatusDisplay::Item::Tage, StatusDisplay::Item::Info}) {
            QLabel *label = window.label(item);
            // Cleared for each line, so an event from an earlier line cannot pass the check for
            // this one.
            Events::seen.clear();
            window.setText(item, QStringLiteral("Ausgabe wird gestartet.. "));
            // The accessible name follows the new text straight away.
            QCOMPARE(accessibleText(label), QStringLiteral("Ausgabe wird gestartet.. "));
            // Events reach the handler only where the platform has an accessibility bridge
            // (not offscreen).
            if (QAccessible::isActive())
                QVERIFY2(events.has(label, QAccessible::NameChanged), qPrintable(label->objectName()));
        }
    }

    // Escape and the title bar's close on the real box answer its escape button; without
    // one, Cancel, else No.
    void realBoxEscape_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("escape"); // -1: none named
        QTest::addColumn<int>("expected");
        QTest::newRow("Yes/No") << int(MsgButtons::YesNo) << -1 << int(MsgResult::No);
        QTest::newRow("Yes/No, Yes keeps the work")
            << int(MsgButtons::YesNo) << int(MsgResult::Yes) << int(MsgResult::Yes);
        QTest::newRow("Yes/No/Cancel") << int(MsgButtons::YesNoCancel) << -1 << int(MsgResult::Cancel);
        QTest::newRow("OK/Cancel") << int(MsgButtons::OkCancel) << -1 << int(MsgResult::Cancel);
        QTest::newRow("OK") << int(MsgButtons::Ok) << -1 << int(MsgResult::Ok);
        // An escape button the box does not have is ignored, and the rule for none named applies:
        // No for Yes/No.
        QTest::newRow("a button not in the box")
            << int(MsgButtons::YesNo) << int(MsgResult::Cancel) << int(MsgResult::No);
    }
    void realBoxEscape()
    {
        QFETCH(int, buttons);
        QFETCH(int, escape);
        QFETCH(int, expected);
        const std::optional<MsgResult> named = escape < 0 ? std::nullopt : std::optional(MsgResult(escape));
        // escapeAnswer gives the rule directly; the loop then checks that the real box agrees,
        // both for Escape and for closing from the title bar.
        QCOMPARE(int(escapeAnswer(MsgButtons(buttons), named)), expected);
        for (bool byKey : {true, false})
            QCOMPARE(int(leaveRealBox(MsgButtons(buttons), named, byKey)), expected);
    }

    // A script answers "Escape" or "Close"; the log says which button that was.
    void scriptedEscapeIsLogged()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath("answers");
        // The three answers go to the three dialogs in order; the last, Escape, cancels the input.
        QVERIFY(writeFile(script, "Escape\nClose\nEscape\n"));
        qputenv("QAV_DIALOG_SCRIPT", script.toUtf8());
        std::unique_ptr<ScriptedDialogs> d(ScriptedDialogs::fromEnvironment());
        qunsetenv("QAV_DIALOG_SCRIPT");
        QVERIFY(d);
        // Escape with Yes named as the escape button gives Yes, and the log marks it as escaped.
        QCOMPARE(d->message(nullptr, "Warnung", "Beenden abbrechen ?", MsgIcon::Exclamation, MsgButtons::YesNo,
                            std::nullopt, MsgResult::Yes),
                 MsgResult::Yes);
        // Close with no escape button named gives No, by the Yes/No rule.
        QCOMPARE(
            d->message(nullptr, "Frage", "Sicher ?", MsgIcon::Question, MsgButtons::YesNo, std::nullopt, std::nullopt),
            MsgResult::No);
        QCOMPARE(d->input(nullptr, "Name", "Neuer Name:", {}), std::nullopt);
        const QList<QJsonObject> log = readJsonLines(script + ".log");
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[0].value("escape").toString(), QString("Yes"));
        QVERIFY(log[0].value("escaped").toBool());
        QCOMPARE(log[0].value("answer").toString(), QString("Yes"));
        // The log gives the escape button that was worked out, No here, even though the call named
        // none.
        QCOMPARE(log[1].value("escape").toString(), QString("No"));
        QCOMPARE(log[1].value("answer").toString(), QString("No"));
        QCOMPARE(log[2].value("answer").toString(), QString("cancel"));
    }

    // The font dialog in German, as the programs show it: each Alt letter once, and every
    // list, field and box named.
    void fontDialogLettersAndNames()
    {
        QTranslator german;
        // The dialog needs Qt's own German strings; without them the case is skipped, not failed.
        if (!german.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QSKIP("no German Qt translations installed");
        QCoreApplication::installTranslator(&german);
        QStringList letters;
        QStringList unnamed;
        bool strikeOutByKey = false;
        // Runs from a zero timer because qt.font below blocks in the modal dialog; the lambda does
        // its checks inside that dialog's event loop.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (!QTest::qWaitForWindowActive(dialog))
                qWarning("font dialog not active");
            for (QWidget *w : dialog->findChildren<QWidget *>()) {
                if (!w->isVisible())
                    continue;
                QString text;
                // A label counts only with a buddy, since only then does its Alt letter move the
                // focus; buttons count by their own text.
                if (auto *l = qobject_cast<QLabel *>(w); l && l->buddy())
                    text = l->text();
                else if (auto *b = qobject_cast<QAbstractButton *>(w))
                    text = b->text();
                // The letter after the first ampersand, in lower case, so A and a count as the
                // same letter.
                if (const qsizetype at = text.indexOf(QLatin1Char('&')); at >= 0 && at + 1 < text.size())
                    letters << text.mid(at + 1, 1).toLower();
                // Lists, line fields and combo boxes must have an accessible name; the class of
                // each one without a name is collected.
                if ((qobject_cast<QListView *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)) &&
                    accessibleText(w).isEmpty())
                    unnamed << QString::fromLatin1(w->metaObject()->className());
            }
            // "Durchgestrichen" took Alt+G from "Größe": its own key now ticks it.
            for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
                if (box->text().remove(QLatin1Char('&')) != QStringLiteral("Durchgestrichen"))
                    continue;
                // Presses Alt with the box's own mnemonic letter, then waits so the shortcut can
                // tick it.
                const QChar key = box->text().at(box->text().indexOf(QLatin1Char('&')) + 1).toUpper();
                QTest::keyClick(dialog, Qt::Key(key.unicode()), Qt::AltModifier);
                QTest::qWait(300);
                strikeOutByKey = box->isChecked();
            }
            // Rejecting the dialog ends it, so qt.font returns.
            dialog->reject();
        });
        QtDialogs qt;
        QColor colour(Qt::black);
        qt.font(nullptr, QFont(), &colour);
        // Removed before the checks, so a failed QVERIFY does not leave the German translator
        // installed for later cases.
        QCoreApplication::removeTranslator(&german);
        QVERIFY(!letters.isEmpty());
        for (const QString &l : std::as_const(letters))
            QVERIFY2(letters.count(l) == 1, qPrintable(letters.join(QLatin1Char(','))));
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char(','))));
        QVERIFY(strikeOutByKey);
    }

    // The key help on a window of its own: F1 wherever the keyboard is in it.
    void keyHelpOnAnyWindow()
    {
        ScopedDialogs dialogs;
        QWidget window;
        // The child takes the focus, so F1 goes to the label, not to the window itself.
        auto *inner = new QLabel(QStringLiteral("x"), &window);
        inner->setFocusPolicy(Qt::StrongFocus);
        installKeyHelp(&window, QStringLiteral("Fenster: Tasten"), QStringLiteral("A\nB"));
        showActive(&window);
        inner->setFocus();
        QTest::keyClick(inner, Qt::Key_F1);
        QCOMPARE(dialogs->messages().size(), 1);
        QCOMPARE(dialogs->messages()[0].title, QStringLiteral("Fenster: Tasten"));
        QCOMPARE(dialogs->messages()[0].text, QStringLiteral("A\nB"));
    }
};

QTEST_MAIN(WindowsA11yTest)
#include "test_windows_a11y.moc"
