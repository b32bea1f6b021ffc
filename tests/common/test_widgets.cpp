/*
 * Tests for the widget helpers, each slot on its own. Scripted dialogs take queued answers and
 * keep a record of every request; when built from QAV_DIALOG_SCRIPT they also write a JSON log
 * beside the script. The status indicators swap two panels, twips convert through the logical DPI,
 * colour numbers and error codes map to fixed values, and a window made activatable answers a
 * raise request over a local socket. Each test unsets the script variable right after
 * fromEnvironment, so the file is only needed while the dialogs are built.
 */
#include "core/errors.h"
#include "testsupport.h"
#include "widgets/scripteddialogs.h"
#include "widgets/statusindicators.h"
#include "widgets/twips.h"
#include "widgets/windowsupport.h"

#include <QFile>
#include <QLabel>
#include <QLocalSocket>
#include <QMainWindow>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace qav;

class WidgetsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scriptedDialogsRecordAndAnswer()
    {
        test::ScopedDialogs d;
        // Two queued answers: the next message gets No and the next text input gets Familie.
        d->answer(MsgResult::No);
        d->answerText("Familie");
        QCOMPARE(dialogs().message(nullptr, "Titel", "Zeile 1\nZeile 2", MsgIcon::Question, MsgButtons::YesNo,
                                   MsgResult::No),
                 MsgResult::No);
        QCOMPARE(dialogs().input(nullptr, "Name", "Neuer Name:", "x"), std::optional<QString>("Familie"));
        // An empty queue: the default button, and every other dialog is cancelled.
        QCOMPARE(dialogs().message(nullptr, "T", "t", MsgIcon::Critical), MsgResult::Ok);
        QCOMPARE(dialogs().message(nullptr, "T", "t", MsgIcon::Question, MsgButtons::YesNo), MsgResult::Yes);
        QCOMPARE(dialogs().openFile(nullptr, {}), std::nullopt);
        QCOMPARE(dialogs().colour(nullptr, Qt::red), std::nullopt);

        // records() keeps every dialog in call order, so first() is the Yes/No question with its
        // explicit No default.
        const DialogRecord first = d->records().first();
        QCOMPARE(first.title, QString("Titel"));
        QCOMPARE(first.text, QString("Zeile 1\nZeile 2"));
        QCOMPARE(first.icon, MsgIcon::Question);
        QCOMPARE(first.buttons, MsgButtons::YesNo);
        QCOMPARE(first.defaultButton, MsgResult::No);
        // messages() counts only message boxes, three here; the input, openFile and colour calls
        // are not among them.
        QCOMPARE(d->messages().size(), 3);
    }

    void scriptFromTheEnvironmentIsLogged()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath("answers");
        // One answer per line: No for the question, a text answer whose path keeps its space, and
        // cancel for the input.
        QVERIFY(test::writeFile(script, "No\ntext:/tmp/a b.qav\ncancel\n"));
        qputenv("QAV_DIALOG_SCRIPT", script.toUtf8());
        std::unique_ptr<ScriptedDialogs> d(ScriptedDialogs::fromEnvironment());
        // Unset at once so that no later case picks up this script.
        qunsetenv("QAV_DIALOG_SCRIPT");
        QVERIFY(d);
        QCOMPARE(d->message(nullptr, "Frage", "Sicher?", MsgIcon::Question, MsgButtons::YesNo, std::nullopt),
                 MsgResult::No);
        QCOMPARE(d->openFile(nullptr, {"Öffnen", {}, {}, {}, 0, true, true}), std::optional<QString>("/tmp/a b.qav"));
        QCOMPARE(d->input(nullptr, "T", "p", {}), std::nullopt);
        // The log sits next to the script with .log appended and holds one JSON object per dialog,
        // in call order.
        const QList<QJsonObject> log = test::readJsonLines(script + ".log");
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[0].value("title").toString(), QString("Frage"));
        QCOMPARE(log[0].value("icon").toString(), QString("Question"));
        QCOMPARE(log[0].value("answer").toString(), QString("No"));
        QCOMPARE(log[1].value("kind").toString(), QString("open"));
        QCOMPARE(log[2].value("answer").toString(), QString("cancel"));
    }

    // A password is answered like any text, and neither the record nor the log holds it.
    void passwordIsLoggedAsStars()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath("answers");
        QVERIFY(test::writeFile(script, "text:Geheim-123\ncancel\n"));
        qputenv("QAV_DIALOG_SCRIPT", script.toUtf8());
        std::unique_ptr<ScriptedDialogs> d(ScriptedDialogs::fromEnvironment());
        qunsetenv("QAV_DIALOG_SCRIPT");
        QVERIFY(d);
        QCOMPARE(d->password(nullptr, "Kennwort", "Kennwort für anna"), std::optional<QString>("Geheim-123"));
        QCOMPARE(d->password(nullptr, "Kennwort", "Kennwort für anna"), std::nullopt);
        QCOMPARE(d->records().at(0).kind, QString("password"));
        // Geheim-123 has ten characters but is recorded as eight stars, so the record does not
        // show its length.
        QCOMPARE(d->records().at(0).answer, QString("********"));
        QFile log(script + ".log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        // Checked on the raw bytes, so no fragment of the password appears anywhere in the file.
        QVERIFY(!logged.contains("Geheim"));
        QVERIFY(logged.contains("\"answer\":\"********\""));
        QVERIFY(logged.contains("\"answer\":\"cancel\""));
        // Dialogs that know no password box cancel rather than show one in clear.
        struct Plain : Dialogs {
            MsgResult message(QWidget *, const QString &, const QString &, MsgIcon, MsgButtons,
                              std::optional<MsgResult>, std::optional<MsgResult>) override
            {
                return MsgResult::Ok;
            }
            std::optional<QString> input(QWidget *, const QString &, const QString &, const QString &) override
            {
                return QString("sichtbar");
            }
            std::optional<QString> openFile(QWidget *, const FileDialogOptions &) override { return {}; }
            std::optional<QString> saveFile(QWidget *, const FileDialogOptions &) override { return {}; }
            std::optional<QFont> font(QWidget *, const QFont &, QColor *) override { return {}; }
            std::optional<QColor> colour(QWidget *, const QColor &) override { return {}; }
        } plain;
        QCOMPARE(plain.password(nullptr, "Kennwort", "p"), std::nullopt);
    }

    void statusIndicatorsShowOneAtATime()
    {
        QMainWindow w;
        StatusIndicators s;
        // The panels only become visible once the window that holds the status bar is shown.
        s.addTo(w.statusBar());
        w.show();
        QVERIFY(s.readyPanel()->isVisible());
        QVERIFY(!s.busyPanel()->isVisible());
        s.ShowBusy();
        QVERIFY(!s.readyPanel()->isVisible());
        QVERIFY(s.busyPanel()->isVisible());
        QVERIFY(!s.busyPanel()->pixmap().isNull());
        s.ShowReady();
        QVERIFY(s.readyPanel()->isVisible());
        QVERIFY(!s.busyPanel()->isVisible());
    }

    void twipsFollowTheLogicalDpi()
    {
        // 1440 twips make an inch, so at 96 DPI a pixel is 15 twips; only that case checks exact
        // pixel values.
        const double perPx = twipsPerPixel();
        QVERIFY(perPx > 0);
        QCOMPARE(twipsToPx(1440 * 2), qRound(2 * 1440 / perPx));
        // Pixels are rounded first, so the round trip gives a whole number of pixels in twips; at
        // 15, 3120 goes to 208 px and back to 3120.
        QCOMPARE(pxToTwips(twipsToPx(3120)), qRound(qRound(3120 / perPx) * perPx));
        if (qFuzzyCompare(perPx, 15.0)) {
            QCOMPARE(twipsToPx(3120), 208);
            // Each field is converted on its own: 3165/15 = 211, 2655/15 = 177, 3120/15 = 208,
            // 3375/15 = 225.
            QCOMPARE(twipsRect(3165, 2655, 3120, 3375), QRect(211, 177, 208, 225));
        }
    }

    void colourNumbers()
    {
        // Red is in the lowest byte and blue in the third, so 0x0000FF is red and 0x800000 is dark
        // blue.
        QCOMPARE(colourFromNumber(16777215), QColor(Qt::white));
        QCOMPARE(colourFromNumber(0x0000FF), QColor(255, 0, 0));
        QCOMPARE(colourFromNumber(0x800000), QColor(0, 0, 128));
        // Going back, cyan puts 0xFF in the green and blue bytes, which gives 0x00FFFF00.
        QCOMPARE(colourNumber(QColor(0, 255, 255)), qint64(0x00FFFF00));
    }

    void errorDetails()
    {
        QCOMPARE(defaultDetail(53), QString(" 53  -  Datei nicht gefunden"));
        QCOMPARE(defaultDetail(13), QString(" 13  -  Typen unverträglich"));
        QVERIFY(defaultDetail(32755).startsWith(" 32755  -  "));
        QTemporaryDir dir;
        // The code depends on what exists at the path: a missing file in an existing folder gives
        // 53, a missing folder 76, and a folder opened as a file 75.
        QCOMPARE(fileErrorCode(dir.filePath("fehlt.qav"), QFileDevice::OpenError), 53);
        QCOMPARE(fileErrorCode(dir.filePath("weg/fehlt.qav"), QFileDevice::OpenError), 76);
        QCOMPARE(fileErrorCode(dir.path(), QFileDevice::OpenError), 75);
        QCOMPARE(fileErrorCode(dir.filePath("x"), QFileDevice::ResourceError), 61);
    }

    void activationRaisesTheWindow()
    {
        QMainWindow w;
        w.setWindowTitle("QAV test window");
        QVERIFY(makeActivatable(&w, w.windowTitle()));
        QVERIFY(!makeActivatable(&w, w.windowTitle())); // a second owner is refused
        QVERIFY(!w.isVisible());
        // A request from another process is answered by this event loop.
        // A socket of this process is answered as long as the event loop runs while it waits.
        QLocalSocket socket;
        // The socket path comes from the title alone, so a client only needs the caption.
        socket.connectToServer(ActivationServer::socketPath(w.windowTitle()));
        QVERIFY(socket.waitForConnected(1000));
        socket.write("raise\n");
        QTRY_VERIFY(w.isVisible());
        // The reply may already be buffered, so canReadLine is checked before each short wait for
        // more data.
        QTRY_VERIFY(socket.canReadLine() || socket.waitForReadyRead(10));
        QCOMPARE(socket.readLine(), QByteArray("ok\n"));
    }
};

QTEST_MAIN(WidgetsTest)
#include "test_widgets.moc"
