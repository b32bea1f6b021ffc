// The real collector program on a real X server: "Vom Adressbuch-Server holen" by the keyboard
// alone (Alt+S, the arrow, Return), the password typed into its box, the birthdays of a real
// Radicale in its list; the password in no file afterwards.

#include "annasbook.h"
#include "collection/collectionfiles.h"
#include "core/companions.h"
#include "dav/davaccount.h"
#include "realserver.h"
#include "server/serversession.h"
#include "testsupport.h"
#include "xdotool.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace qav;
using namespace qav::test;

namespace {

// Every file below `folder` that holds `bytes`.
QStringList filesHolding(const QString &folder, const QByteArray &bytes)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(bytes))
            out << f.fileName();
    }
    return out;
}

} // namespace

class ContactSyncProgramTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fetchedByTheKeyboard()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X server (the xvfb variant of this test runs it)");
        RealServer server(RealServer::Kind::Radicale);
        const QString why = startWithAnnasBook(server);
        QVERIFY2(why.isEmpty(), qPrintable(why));

        InstallDir install;
        install.addReal(Program::Collector);
        const QString script = install.filePath(QStringLiteral("answers.txt"));
        QVERIFY(writeFile(script, "text:" + server.password().toUtf8() + "\nOk\n"));
        QProcess collector;
        // No secret store on this bus-less desktop: the password is asked for.
        QProcessEnvironment env = environment({{QStringLiteral("QAV_DIALOG_SCRIPT"), script}});
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        collector.setProcessEnvironment(env);
        collector.setWorkingDirectory(install.path());
        boundMemory(collector);
        collector.start(install.filePath(programFileName(Program::Collector)), {});
        QVERIFY(collector.waitForStarted(5000));
        const QString window = collectorWindow(60000);
        QVERIFY2(!window.isEmpty(), "the collector's window did not show");
        QTest::qWait(500);
        xdotool({"windowfocus", "--sync", window});
        xdotool({"key", "--clearmodifiers", "alt+s"});
        QTest::qWait(500);
        // The menu opens on its first item: one Return fetches.
        xdotool({"key", "Return"});
        const QString log = script + QStringLiteral(".log");
        QTRY_COMPARE_WITH_TIMEOUT(readJsonLines(log).size(), 2, 60000);
        const QList<QJsonObject> boxes = readJsonLines(log);
        QCOMPARE(boxes[0].value("kind").toString(), QStringLiteral("password"));
        QCOMPARE(boxes[0].value("answer").toString(), QString::fromLatin1(ScriptedDialogs::kPasswordShown));
        QCOMPARE(boxes[1].value("title").toString(), QString::fromUtf8(CollectionFiles::kContactsTitle));
        QCOMPARE(boxes[1].value("text").toString(), QStringLiteral("Aus den Kontakten wurde 1 Jahrestag übernommen.\n"
                                                                   "Kein Kontakt wurde übersprungen."));
        collector.kill();
        collector.waitForFinished(3000);
        // Typed, used, and written nowhere: not in the settings, the log or any other file.
        const QByteArray password = server.password().toUtf8();
        QCOMPARE(filesHolding(QDir::homePath(), password), QStringList());
        QCOMPARE(filesHolding(qEnvironmentVariable("XDG_CONFIG_HOME"), password), QStringList());
        QCOMPARE(filesHolding(install.path(), password), QStringList{script});
    }
};

QTEST_MAIN(ContactSyncProgramTest)
#include "test_contactsync_program.moc"
