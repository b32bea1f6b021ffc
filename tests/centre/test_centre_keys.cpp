// The control centre by the keyboard: each Alt letter of a tab acts, the sound slots' letters
// act in the slot that has the keyboard, Alt+V on the tab "Server" stops nowhere else, and
// "&Ausgabe" asks before the output starts with settings the user has not saved.

#include "centresettings.h"
#include "centrewindow.h"
#include "core/settings.h"
#include "frmbrowser.h"
#include "serveraccount.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace qav;
using namespace qav::test;

namespace {

struct Centre : CentreWindow {
    explicit Centre(const QString &installFolder = QString()) { start(installFolder); }
    QStringList titles() const
    {
        QStringList out;
        for (const DialogRecord &r : const_cast<Centre *>(this)->dialogs->messages())
            out << r.title;
        return out;
    }
};

// A discovery that answers when the test says so.
class HeldProbe final : public ServerProbe {
public:
    void discover(const Request &, Done done) override { m_pending = std::move(done); }
    void stop() override { answer(dav::ErrorKind::Stopped); }
    bool waiting() const { return bool(m_pending); }
    void answer(dav::ErrorKind kind)
    {
        dav::Error error;
        error.kind = kind;
        Done done = std::move(m_pending);
        m_pending = nullptr;
        if (done)
            done(error, {});
    }

private:
    Done m_pending;
};

} // namespace

class CentreKeysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { clearSettings(); }

    // Letters shared within a tab (with the buttons below the tabs) only moved the focus
    // among their controls; now each one acts at the first press.
    void altLettersAct_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("key");
        // The control (or frame) that takes the keyboard; a push button is pressed and leaves it.
        QTest::addColumn<QString>("focusIn");
        QTest::addColumn<QString>("toggled"); // a check box the key ticks or clears
        QTest::addColumn<QString>("box");     // the title of the box the key's command shows
        const QString noCollector = QStringLiteral("QAV 2.0 - Sammler-Programm nicht vorhanden");
        const QString noOutput = QStringLiteral("QAV 2.0 -Programm zur Ausgabe nicht vorhanden");
        const auto row = [](const char *name, int tab, Qt::Key key, const char *focusIn, const char *toggled,
                            const QString &box) {
            QTest::newRow(name) << tab << int(key) << QString::fromLatin1(focusIn) << QString::fromLatin1(toggled)
                                << box;
        };
        row("Ablauf: Alt+S Standardsammlung", frmBrowser::Ablauf, Qt::Key_S, "txtstdVor", "", {});
        row("Ablauf: Alt+T Start der Ausgabe", frmBrowser::Ablauf, Qt::Key_T, "frmeStartQAV", "", {});
        row("Ablauf: Alt+G Sammlung", frmBrowser::Ablauf, Qt::Key_G, "", "", noCollector);
        row("Ausgabe: Alt+S Symbole", frmBrowser::Ausgabe, Qt::Key_S, "chkNoBild", "chkNoBild", {});
        row("Ausgabe: Alt+G Sammlung", frmBrowser::Ausgabe, Qt::Key_G, "", "", noCollector);
        row("Kontrolle: Alt+S Statushinweise", frmBrowser::Kontrolle, Qt::Key_S, "chkShowLLT", "chkShowLLT", {});
        row("Kontrolle: Alt+G Sammlung", frmBrowser::Kontrolle, Qt::Key_G, "", "", noCollector);
        row("Klang: Alt+U akustische Hinweise", frmBrowser::Klang, Qt::Key_U, "chkAkuHinw", "chkAkuHinw", {});
        row("Klang: Alt+A Ausgabe", frmBrowser::Klang, Qt::Key_A, "", "", noOutput);
    }
    void altLettersAct()
    {
        QFETCH(int, tab);
        QFETCH(int, key);
        QFETCH(QString, focusIn);
        QFETCH(QString, toggled);
        QFETCH(QString, box);
        QTemporaryDir emptyInstall; // no companions: the launch buttons show their boxes
        Centre c(emptyInstall.path());
        c.window->tabs()->setCurrentIndex(tab);
        c.window->tabs()->tabBar()->setFocus(Qt::TabFocusReason);
        QCheckBox *check = toggled.isEmpty() ? nullptr : c.get<QCheckBox>(toggled);
        const Qt::CheckState before = check ? check->checkState() : Qt::Unchecked;
        QTest::keyClick(c.window.get(), Qt::Key(key), Qt::AltModifier);
        if (!focusIn.isEmpty()) {
            QWidget *target = c.get<QWidget>(focusIn);
            QTRY_VERIFY2(target == QApplication::focusWidget() || target->isAncestorOf(QApplication::focusWidget()),
                         qPrintable(QApplication::focusWidget()->objectName()));
        }
        if (check)
            QTRY_VERIFY(check->checkState() != before);
        if (!box.isEmpty())
            QTRY_COMPARE(c.titles(), QStringList{box});
        else
            QVERIFY(c.titles().isEmpty());
    }

    // The three slots keep "&Datei", "&Kein Klang" and "&Testen": the keys act in the slot
    // that has the keyboard.
    void soundSlotLettersActInTheirSlot()
    {
        Centre c;
        c.window->tabs()->setCurrentIndex(frmBrowser::Klang);
        for (int n = 0; n < 3; ++n) {
            QLineEdit *field = c.get<QLineEdit>(QStringLiteral("sndDatei(%1)").arg(n));
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(field, QStringLiteral("/klang/%1.wav").arg(n));
        }
        const auto option = [&](const char *name, int n) {
            return c.get<QRadioButton>(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(n));
        };
        // The keyboard in the second slot: Alt+K there, the others keep their files.
        c.get<QLineEdit>(QStringLiteral("sndDatei(1)"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(c.window.get(), Qt::Key_K, Qt::AltModifier);
        QTRY_VERIFY(option("optKeinSound", 1)->isChecked());
        QVERIFY(c.get<QLineEdit>(QStringLiteral("sndDatei(1)"))->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), option("optKeinSound", 1));
        for (int n : {0, 2})
            QVERIFY(option("optDatei", n)->isChecked());
        // Alt+D then acts in the same slot.
        QTest::keyClick(c.window.get(), Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY(option("optDatei", 1)->isChecked());
        QCOMPARE(QApplication::focusWidget(), option("optDatei", 1));
        // In the third slot Alt+T plays the third file only.
        c.get<QLineEdit>(QStringLiteral("sndDatei(2)"))->setFocus(Qt::TabFocusReason);
        c.dialogs->clear();
        c.played.clear();
        QTest::keyClick(c.window.get(), Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(c.played, QStringList{QStringLiteral("/klang/2.wav")});
    }

    // Alt+V in a field of the tab "Server": the keyboard goes to "Abbrechen" while the search
    // runs and to "Verbinden" as it ends, and never to a control on the way.
    void altVStopsOnlyAtItsButtons()
    {
        Centre c;
        auto probe = std::make_unique<HeldProbe>();
        HeldProbe *held = probe.get();
        c.window->serverAccount().setProbe(std::move(probe));
        c.window->tabs()->setCurrentIndex(frmBrowser::Server);
        const QList<std::pair<const char *, QString>> typed = {
            {"txtAdresse", QStringLiteral("https://dav.example.org/")},
            {"txtBenutzer", QStringLiteral("anna")},
            {"txtKennwort", QStringLiteral("geheim")}};
        for (const auto &[name, text] : typed) {
            QLineEdit *f = c.get<QLineEdit>(QLatin1String(name));
            f->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(f, text);
        }
        QStringList stops;
        connect(qApp, &QApplication::focusChanged, this,
                [&stops](QWidget *, QWidget *now) { stops << (now ? now->objectName() : QStringLiteral("<none>")); });
        QTest::keyClick(c.window.get(), Qt::Key_V, Qt::AltModifier);
        QTRY_VERIFY(held->waiting());
        held->answer(dav::ErrorKind::Network);
        QTRY_VERIFY(!c.window->serverAccount().isBusy());
        disconnect(qApp, &QApplication::focusChanged, this, nullptr);
        QCOMPARE(stops, (QStringList{"cmdAbbrechen", "cmdVerbinden"}));
    }

    // "&Ausgabe" with changes not yet saved: Yes saves and starts, No starts with the saved
    // settings, Cancel and Escape start nothing; without changes it asks nothing.
    void outputAsksAboutUnsavedChanges_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("started");
        QTest::newRow("no changes") << false << "" << false << true;
        QTest::newRow("Yes: save first") << true << "Yes" << true << true;
        QTest::newRow("No: start as saved") << true << "No" << false << true;
        QTest::newRow("Cancel") << true << "Cancel" << false << false;
        QTest::newRow("Escape") << true << "Escape" << false << false;
    }
    void outputAsksAboutUnsavedChanges()
    {
        QFETCH(bool, changed);
        QFETCH(QString, answer);
        QFETCH(bool, saved);
        QFETCH(bool, started);
        InstallDir install;
        install.addStandIn(Program::Output);
        QFile::remove(install.standInLog());
        Centre c(install.path());
        QLineEdit *days = c.get<QLineEdit>(QStringLiteral("txtBasis"));
        const QString before = readText(setting::centre::Basisvorschau);
        if (changed) {
            c.window->tabs()->setCurrentIndex(frmBrowser::Ablauf);
            days->setFocus(Qt::TabFocusReason);
            days->selectAll();
            QTest::keyClicks(days, QStringLiteral("12"));
        }
        c.dialogs->clear();
        if (answer == QLatin1String("Escape"))
            c.dialogs->answerEscape();
        else if (!answer.isEmpty())
            c.dialogs->answer(answer == QLatin1String("Yes")  ? MsgResult::Yes
                              : answer == QLatin1String("No") ? MsgResult::No
                                                              : MsgResult::Cancel);
        c.get<QPushButton>(QStringLiteral("SSCommand4"))->click();
        const QList<DialogRecord> boxes = c.dialogs->messages();
        if (!changed) {
            QVERIFY(boxes.isEmpty());
        } else {
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].title, QStringLiteral("QAV20-Zentrale: Ausgabe starten"));
            QCOMPARE(boxes[0].text, QString::fromUtf8(CentreCommands::kUnsavedText));
            QCOMPARE(boxes[0].icon, MsgIcon::Question);
            QCOMPARE(boxes[0].buttons, MsgButtons::YesNoCancel);
            QCOMPARE(boxes[0].defaultButton, MsgResult::Yes);
            QCOMPARE(boxes[0].escapeButton, MsgResult::Cancel);
        }
        QCOMPARE(readText(setting::centre::Basisvorschau), saved ? QStringLiteral("12") : before);
        if (started) {
            QVERIFY(install.waitForStarts(1));
        } else {
            QTest::qWait(200);
            QVERIFY(install.standInStarts().isEmpty());
        }
        // After a save the next start asks nothing.
        if (saved) {
            c.dialogs->clear();
            c.get<QPushButton>(QStringLiteral("SSCommand4"))->click();
            QVERIFY(c.dialogs->messages().isEmpty());
        }
    }

    // Closing with settings that cannot be saved asks; Escape keeps the window and the changes.
    void closeWithUnsavableSettingsKeepsTheWindowOnEscape()
    {
        Centre c;
        QLineEdit *days = c.get<QLineEdit>(QStringLiteral("txtBasis"));
        c.window->tabs()->setCurrentIndex(frmBrowser::Ablauf);
        days->setFocus(Qt::TabFocusReason);
        days->selectAll();
        QTest::keyClicks(days, QStringLiteral("12"));
        // The settings file cannot be replaced: a folder stands at its name.
        const QString file = SettingsStore::instance().filePath();
        QFile::remove(file);
        QVERIFY(QDir().mkpath(file));
        c.dialogs->clear();
        c.dialogs->answerEscape();
        c.window->close();
        QDir(file).removeRecursively();
        const QList<DialogRecord> boxes = c.dialogs->messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString::fromUtf8(frmBrowser::kNotSavedTitle));
        QCOMPARE(boxes[0].escapeButton, MsgResult::No);
        QVERIFY(c.window->isVisible());
        QCOMPARE(days->text(), QStringLiteral("12"));
    }

    void f1ShowsTheKeys()
    {
        Centre c;
        c.dialogs->clear();
        QTest::keyClick(c.window.get(), Qt::Key_F1);
        QCOMPARE(c.dialogs->messages().size(), 1);
        QCOMPARE(c.dialogs->messages()[0].title, QStringLiteral("QAV 2.0 - Zentrale: Tasten"));
        QCOMPARE(c.dialogs->messages()[0].text, QString::fromUtf8(frmBrowser::kKeyHelpText));
    }
};

QTEST_MAIN(CentreKeysTest)
#include "test_centre_keys.moc"
