// The real collector program on a real X server: "Vom Adressbuch-Server holen" by the keyboard
// alone (Alt+S, the arrow, Return), the password typed into its box, the birthdays of a real
// Radicale in its list; the password in no file afterwards. And the program killed
// (SIGKILL) in the middle of saving what it fetched.

#include "annasbook.h"
#include "collection/collectionfiles.h"
#include "core/collectionfile.h"
#include "core/companions.h"
#include "dav/davaccount.h"
#include "realserver.h"
#include "server/contactsync.h"
#include "server/serversession.h"
#include "testsupport.h"
#include "xdotool.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <functional>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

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

// The changes of one folder's entries as they happen (inotify), so a test can act at the
// moment a file appears or is renamed.
class FolderWatch {
public:
    explicit FolderWatch(const QString &folder)
    {
        m_fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~FolderWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    // Waits up to `timeoutMs` for an event `wanted` accepts (IN_CREATE or IN_MOVED_TO and the
    // entry's name); false when none came.
    bool waitFor(const std::function<bool(uint32_t, const QByteArray &)> &wanted, int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        alignas(inotify_event) char buffer[16 * 1024];
        while (true) {
            // Events read with an earlier one are kept for the next wait.
            while (!m_pending.isEmpty()) {
                const auto [mask, name] = m_pending.takeFirst();
                if (wanted(mask, name))
                    return true;
            }
            if (m_fd < 0 || waited.elapsed() >= timeoutMs)
                return false;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
                m_pending.append({e->mask, QByteArray(e->len ? e->name : "")});
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
    }

private:
    int m_fd = -1;
    QList<std::pair<uint32_t, QByteArray>> m_pending;
};

QByteArray birthdayCard(int person, const QDate &birthday)
{
    const QByteArray name = QStringLiteral("Person %1").arg(person, 3, 10, QLatin1Char('0')).toUtf8();
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:uid-" + QByteArray::number(person) + "\r\nFN:" + name + "\r\nN:" + name +
           ";;;;\r\nBDAY:" + birthday.toString(Qt::ISODate).toUtf8() + "\r\nEND:VCARD\r\n";
}

} // namespace

class ContactSyncProgramTest : public QObject {
    Q_OBJECT

    // Starts the real collector on `collection` with the dialog script `script` (the password;
    // every other box takes its default button) and fetches by the keyboard (Alt+S, Return);
    // returns when the fetch's summary box was shown.
    static void startFetch(QProcess &collector, const InstallDir &install, const QString &collection,
                           const QString &script, const QString &password)
    {
        QVERIFY(writeFile(script, "text:" + password.toUtf8() + "\n"));
        QProcessEnvironment env = environment({{QStringLiteral("QAV_DIALOG_SCRIPT"), script}});
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        collector.setProcessEnvironment(env);
        collector.setWorkingDirectory(install.path());
        boundMemory(collector);
        collector.start(install.filePath(programFileName(Program::Collector)), {collection});
        QVERIFY(collector.waitForStarted(5000));
        const QString window = collectorWindow(60000);
        QVERIFY2(!window.isEmpty(), "the collector's window did not show");
        QTest::qWait(2000); // the collection is read at the first activation
        xdotool({"windowfocus", "--sync", window});
        xdotool({"key", "--clearmodifiers", "alt+s"});
        QTest::qWait(500);
        xdotool({"key", "Return"});
        const auto summaryShown = [&script] {
            const QList<QJsonObject> boxes = readJsonLines(script + QStringLiteral(".log"));
            return !boxes.isEmpty() &&
                   boxes.last().value("title").toString() == QString::fromUtf8(CollectionFiles::kContactsTitle);
        };
        QTRY_VERIFY_WITH_TIMEOUT(summaryShown(), 60000);
    }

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

    // The real collector killed (SIGKILL) at several points of saving what it fetched: while
    // the backup or the collection's temporary file is written, right after the collection was replaced
    // (its address-book side file still the one of before), while the side file's temporary
    // file is written. Between the rounds other clients change birthdays. Afterwards a fetch
    // and a save leave exactly one row per card, with the card's date, and no temporary file.
    void killedDuringASave()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X server (the xvfb variant of this test runs it)");
        RealServer server(RealServer::Kind::Radicale);
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY(dav::SaveAccount({server.url(), server.user(), server.addressBookUrl(), QUrl()}));
        // A book of some size, so a save takes a moment: as another client left it, written
        // straight into the server's storage (through PUTs it would take long).
        constexpr int kCards = 1000;
        QHash<int, QDate> birthdays;
        const QString book =
            server.storageFolder() + QStringLiteral("/collection-root") + server.addressBookUrl().path();
        for (int i = 0; i < kCards; ++i) {
            birthdays[i] = QDate(1950 + i % 50, i % 12 + 1, i % 28 + 1);
            QVERIFY(writeFile(book + QStringLiteral("p%1.vcf").arg(i), birthdayCard(i, birthdays[i])));
        }
        const auto putBirthday = [&](int person, const QDate &day) {
            birthdays[person] = day;
            return server.putCard(QStringLiteral("p%1.vcf").arg(person), birthdayCard(person, day)).status / 100 == 2;
        };

        InstallDir install;
        install.addReal(Program::Collector);
        QVERIFY(QDir(install.path()).mkdir(QStringLiteral("daten")));
        const QString folder = install.filePath(QStringLiteral("daten"));
        const QString collection = folder + QStringLiteral("/Familie.qav");
        const QString side = contacts::sideFilePath(collection);
        const QByteArray collectionName = "Familie.qav";
        const QByteArray sideName = QFileInfo(side).fileName().toUtf8();
        QVERIFY(writeCollection(collection, {line("Zoe", "01.02.1960", "Wassermann", 3, "Tante")}));

        const auto temporary = [](uint32_t mask, const QByteArray &name) {
            return (mask & IN_CREATE) && name.startsWith(".qav-");
        };
        const auto renamedTo = [](const QByteArray &target) {
            return [target](uint32_t mask, const QByteArray &name) { return (mask & IN_MOVED_TO) && name == target; };
        };
        // A save copies the collection to its backup (".qvb"), then writes the collection, then
        // its side file, each through a temporary file and a rename.
        enum class Point { BackupBeingWritten, CollectionBeingWritten, CollectionReplaced, SideFileBeingWritten };
        QList<Point> points{Point::BackupBeingWritten, Point::CollectionReplaced, Point::CollectionBeingWritten,
                            Point::SideFileBeingWritten, Point::CollectionReplaced};
        int staleRounds = 0;
        for (int round = 0; round <= points.size(); ++round) {
            // On a busy machine a kill may come only after the whole save: the moment between
            // the two files is tried again, a few times at most.
            if (round == points.size() && staleRounds == 0 && points.size() < 9)
                points << Point::CollectionReplaced;
            // Other clients correct some birthdays and add a card before each fetch; one card
            // changes every time, so it changes again after a kill left the side file behind.
            for (int k = 0; k < 4; ++k) {
                const int person = k == 0 ? 5 : (round * 7 + k * 31) % kCards;
                QVERIFY(putBirthday(person, birthdays[person].addDays(round + 1)));
            }
            QVERIFY(putBirthday(kCards + round, QDate(1990, 1, round + 1)));

            const QByteArray collectionBefore = readBytes(collection);
            const QByteArray sideBefore = readBytes(side);
            const QString script = install.filePath(QStringLiteral("answers-%1.txt").arg(round));
            QProcess collector;
            startFetch(collector, install, collection, script, server.password());
            if (QTest::currentTestFailed())
                return;
            // The password, perhaps a question, the summary.
            const QList<QJsonObject> boxes = readJsonLines(script + QStringLiteral(".log"));
            QStringList shown;
            for (const QJsonObject &box : boxes.mid(1))
                shown << box.value("text").toString().replace(QLatin1Char('\n'), QLatin1Char(' ')) + " -> " +
                             box.value("answer").toString();
            const bool last = round == points.size();
            {
                FolderWatch watch(folder);
                xdotool({"key", "--clearmodifiers", "ctrl+s"});
                if (last) {
                    // The final save runs to its end.
                    QVERIFY2(watch.waitFor(renamedTo(sideName), 30000), "the save did not write the side file");
                } else {
                    switch (points[round]) {
                    case Point::BackupBeingWritten: QVERIFY(watch.waitFor(temporary, 30000)); break;
                    case Point::CollectionBeingWritten:
                        QVERIFY(watch.waitFor(renamedTo("Familie.qvb"), 30000));
                        QVERIFY(watch.waitFor(temporary, 30000));
                        break;
                    case Point::CollectionReplaced: QVERIFY(watch.waitFor(renamedTo(collectionName), 30000)); break;
                    case Point::SideFileBeingWritten:
                        QVERIFY(watch.waitFor(renamedTo(collectionName), 30000));
                        QVERIFY(watch.waitFor(temporary, 30000));
                        break;
                    }
                    ::kill(pid_t(collector.processId()), SIGKILL);
                }
            }
            if (last)
                collector.kill();
            QVERIFY(collector.waitForFinished(10000));
            const bool collectionNew = readBytes(collection) != collectionBefore;
            const bool sideNew = readBytes(side) != sideBefore;
            qInfo("round %d: boxes \"%s\"; collection %s, side file %s", round, qPrintable(shown.join(" | ")),
                  collectionNew ? "new" : "as before", sideNew ? "new" : "as before");
            if (collectionNew && !sideNew)
                ++staleRounds;
            // Whatever the moment, the collection is whole: read without a complaint.
            const ReadResult read = readCollection(collection);
            QVERIFY2(!read.error, qPrintable(QString::number(read.error.code)));
        }
        // The kills did hit the moment between the two files.
        QVERIFY2(staleRounds > 0, "no kill came between the collection and its side file");

        // One row per card, with the card's date; Zoe as before; no temporary file left.
        QHash<QString, QStringList> dates;
        for (const CollectionEntry &e : readCollection(collection).entries)
            dates[e.name] << e.date;
        QCOMPARE(dates.take(QStringLiteral("Zoe")), QStringList{QStringLiteral("01.02.1960")});
        QCOMPARE(dates.size(), birthdays.size());
        for (auto it = birthdays.constBegin(); it != birthdays.constEnd(); ++it) {
            const QString name = QStringLiteral("Person %1").arg(it.key(), 3, 10, QLatin1Char('0'));
            QCOMPARE(dates.value(name), QStringList{it.value().toString(QStringLiteral("dd.MM.yyyy"))});
        }
        QCOMPARE(QDir(folder).entryList({QStringLiteral(".qav-*")}, QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_MAIN(ContactSyncProgramTest)
#include "test_contactsync_program.moc"
