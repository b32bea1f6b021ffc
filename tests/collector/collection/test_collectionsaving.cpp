// Saving a collection when things around it are not as they should be: links planted at
// the backup name, private modes and groups, a full disk, files and folders that may not
// be written, standard collections that must not be written over, the save dialogs of the
// real Qt implementation, and the box of a record that stops the reading.

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "core/collectionfile.h"
#include "core/filereplace.h"
#include "core/settings.h"
#include "exchange/exportwriters.h"
#include "filescase.h"
#include "recordingdisplay.h"
#include "server/addressbookfetch.h"
#include "server/calendarpublish.h"
#include "testsupport.h"
#include "widgets/qtdialogs.h"
#include "window/samtabs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qav;
using namespace qav::test;
using Outcome = CollectionFiles::Outcome;

namespace {

const QString kWriteErrorTitle = QStringLiteral("QAV 2.0 - Fehler beim schreiben");
const QString kReplaceTitle = QStringLiteral("QAV 2.0 - Datei vorhanden");
// The user a test running as root acts as, for whom file permissions hold.
constexpr uid_t kNobody = 65534;

QByteArray crlf(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out;
}

QList<QByteArray> three()
{
    return {line("Anna", "01.02.1960", "Wassermann", 3, "Tante"), line("Bernd", "24.12.3333", "Steinbock", 12),
            line("Carla", "05.03.1980", "Fische", 56, "Kollegin, Büro")};
}

QByteArray local(const QString &path)
{
    return QFile::encodeName(path);
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    if (::lstat(local(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

// Every file and folder below `root` (and `root`) handed to the user nobody.
void giveToNobody(const QString &root)
{
    if (::lchown(local(root).constData(), kNobody, kNobody) != 0)
        qWarning("cannot hand over %s", qPrintable(root));
    QDir dir(root);
    for (const QFileInfo &info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (info.isDir() && !info.isSymLink())
            giveToNobody(info.filePath());
        else if (::lchown(local(info.filePath()).constData(), kNobody, kNobody) != 0)
            qWarning("cannot hand over %s", qPrintable(info.filePath()));
    }
}

// Runs `work` in a child process and hands back the text it returns. When the test runs
// as root, the child acts as the user nobody: root may write anywhere.
QString inChild(const std::function<QString()> &work, bool asOtherUser = false)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return QStringLiteral("<no pipe>");
    const int code = runInChild([&] {
        ::close(fds[0]);
        if (asOtherUser && ::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            return 100;
        const QByteArray text = work().toUtf8();
        const char *p = text.constData();
        qsizetype left = text.size();
        while (left > 0) {
            const ssize_t n = ::write(fds[1], p, size_t(left));
            if (n <= 0)
                return 101;
            p += n;
            left -= n;
        }
        ::close(fds[1]);
        return 0;
    });
    ::close(fds[1]);
    QByteArray out;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    ::close(fds[0]);
    if (code != 0)
        return QStringLiteral("<child ended with %1>").arg(code);
    return QString::fromUtf8(out);
}

// Answers the real Qt dialogs of one command: the file dialog gets `typed` in its name
// field and is accepted; should it come back after a box (Qt's own question), it is
// cancelled. Every message box is recorded and answered No.
class DialogRobot : public QObject {
public:
    explicit DialogRobot(QString typed) : m_typed(std::move(typed))
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogRobot::look);
        m_timer.start(20);
    }
    QStringList boxTitles;
    QStringList boxTexts;
    QFileDialog::Options fileDialogOptions;
    QString fileDialogSuffix;
    int fileDialogs = 0;

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (box == m_box)
                return;
            m_box = box;
            boxTitles << box->windowTitle();
            boxTexts << box->text();
            QTimer::singleShot(0, box, [box] {
                if (QAbstractButton *no = box->button(QMessageBox::No))
                    no->click();
                else
                    box->reject();
            });
        } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            if (dialog != m_dialog) {
                m_dialog = dialog;
                ++fileDialogs;
                fileDialogOptions = dialog->options();
                fileDialogSuffix = dialog->defaultSuffix();
                if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(m_typed);
                m_boxesAtAccept = int(boxTitles.size());
                QTimer::singleShot(0, dialog, &QDialog::accept);
            } else if (boxTitles.size() > m_boxesAtAccept && !m_rejected) {
                m_rejected = true;
                QTimer::singleShot(0, dialog, &QDialog::reject);
            }
        }
    }
    QString m_typed;
    QTimer m_timer;
    QPointer<QMessageBox> m_box;
    QPointer<QFileDialog> m_dialog;
    int m_boxesAtAccept = 0;
    bool m_rejected = false;
};

// Dialogs that only keep the options of the last file dialog and cancel it.
class OptionsRecorder final : public Dialogs {
public:
    FileDialogOptions last;
    MsgResult message(QWidget *, const QString &, const QString &, MsgIcon, MsgButtons, std::optional<MsgResult>,
                      std::optional<MsgResult>) override
    {
        return MsgResult::Cancel;
    }
    std::optional<QString> input(QWidget *, const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QString> openFile(QWidget *, const FileDialogOptions &o) override
    {
        last = o;
        return std::nullopt;
    }
    std::optional<QString> saveFile(QWidget *, const FileDialogOptions &o) override
    {
        last = o;
        return std::nullopt;
    }
    std::optional<QFont> font(QWidget *, const QFont &, QColor *) override { return std::nullopt; }
    std::optional<QColor> colour(QWidget *, const QColor &) override { return std::nullopt; }
};

} // namespace

class CollectionSavingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { clearSettings(); }

    // ---- The backup never writes through a link ----------------------------------

    // Someone who may write to the folder planted a link at the backup name: the save
    // replaces the link by the backup and leaves the file behind it (or the missing one)
    // as it was.
    void backupReplacesAPlantedLink_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("link to another file") << false;
        QTest::newRow("link to no file yet") << true;
    }
    void backupReplacesAPlantedLink()
    {
        QFETCH(bool, dangling);
        Case c;
        const QString p = c.write("Familie.qav", three());
        const QByteArray original = readBytes(p);
        const QString other = c.path("Brief.txt");
        if (!dangling)
            QVERIFY(writeFile(other, "Lieber Hans"));
        QVERIFY(QFile::link(other, c.path("Familie.qvb")));
        c.openChanged(p);

        QCOMPARE(c.files.Save(), Outcome::Done);
        if (dangling)
            QVERIFY(!QFileInfo::exists(other));
        else
            QCOMPARE(readBytes(other), QByteArray("Lieber Hans"));
        const QFileInfo backup(c.path("Familie.qvb"));
        QVERIFY(!backup.isSymLink());
        QVERIFY(backup.isFile());
        QCOMPARE(readBytes(backup.filePath()), original);
        QCOMPARE(int(readCollection(p).entries.size()), 4);
        QVERIFY(c.boxes().isEmpty());
    }

    // ---- Mode and group are kept ------------------------------------------------

    void modeAndGroupKept_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherGroup");
        QTest::newRow("private") << 0600 << false;
        QTest::newRow("for the group") << 0640 << true;
        QTest::newRow("for everyone to read") << 0644 << false;
    }
    void modeAndGroupKept()
    {
        QFETCH(int, mode);
        QFETCH(bool, otherGroup);
        Case c;
        const QString p = c.write("Familie.qav", three());
        QCOMPARE(::chmod(local(p).constData(), mode_t(mode)), 0);
        gid_t group = statOf(p).st_gid;
        if (otherGroup) {
            // Root may give the file any group; another user one of their further groups.
            gid_t groups[64];
            const int count = ::getgroups(64, groups);
            if (::geteuid() == 0)
                group = 100;
            else if (count > 0 && groups[0] != ::getegid())
                group = groups[0];
            else if (count > 1)
                group = groups[1];
            else
                QSKIP("the user is in no second group");
            QCOMPARE(::chown(local(p).constData(), uid_t(-1), group), 0);
            QCOMPARE(::chmod(local(p).constData(), mode_t(mode)), 0);
        }
        c.openChanged(p);
        QCOMPARE(c.files.Save(), Outcome::Done);
        for (const QString &name : {QStringLiteral("Familie.qav"), QStringLiteral("Familie.qvb")}) {
            const struct stat st = statOf(c.path(name));
            QCOMPARE(int(st.st_mode & 07777), mode);
            QCOMPARE(st.st_gid, group);
        }
        QCOMPARE(int(readCollection(p).entries.size()), 4);
    }

    // A group the saving user is not in cannot be kept: the save goes through all the
    // same, in the user's own group, and the mode stays.
    void groupNotAllowedStillSaves()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to hand the file to a group its owner is not in");
        Case c;
        QCOMPARE(::chmod(local(c.dir.path()).constData(), 0755), 0);
        const QString p = c.write("Familie.qav", three());
        giveToNobody(c.dir.path());
        QCOMPARE(::chown(local(p).constData(), kNobody, 100), 0);
        QCOMPARE(::chmod(local(p).constData(), 0640), 0);
        c.openChanged(p);
        const QString result = inChild(
            [&] {
                const Outcome o = c.files.Save();
                return QStringLiteral("%1 %2").arg(int(o)).arg(c.boxes().size());
            },
            true);
        QCOMPARE(result, QStringLiteral("%1 0").arg(int(Outcome::Done)));
        for (const QString &name : {QStringLiteral("Familie.qav"), QStringLiteral("Familie.qvb")}) {
            const struct stat st = statOf(c.path(name));
            QCOMPARE(int(st.st_mode & 07777), 0640);
            QCOMPARE(st.st_gid, gid_t(kNobody));
        }
        QCOMPARE(int(readCollection(p).entries.size()), 4);
    }

    // ---- The write-error box names the real cause -------------------------------

    void writeErrorNamesTheCause_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QStringList>("after"); // the files of the folder after the failed save
        QTest::addColumn<QString>("named");     // the file the box names
        const QString full = QStringLiteral(" 61  -  Datenträger voll");
        const QString denied = QStringLiteral(" 70  -  Zugriff verweigert");
        QTest::newRow("full disk") << "full" << full << QStringList{"Familie.qav", "Familie.qvb"}
                                   << "sammlung/Familie.qav";
        QTest::newRow("write-protected file")
            << "protected" << denied << QStringList{"Familie.qav", "Familie.qvb"} << "sammlung/Familie.qav";
        QTest::newRow("link into a read-only folder")
            << "link" << denied << QStringList{"Familie.qav", "Familie.qvb"} << "sammlung/Familie.qav";
        QTest::newRow("folder at the backup name")
            << "backup folder" << QStringLiteral(" 75  -  Fehler beim Zugriff auf Pfad/Datei")
            << QStringList{"Familie.qav"} << "sammlung/Familie.qvb";
        QTest::newRow("missing folder") << "missing folder" << QStringLiteral(" 76  -  Pfad nicht gefunden")
                                        << QStringList{"Familie.qav"} << "sammlung/fehlt/Familie.qav";
    }
    void writeErrorNamesTheCause()
    {
        QFETCH(QString, fault);
        QFETCH(QString, detail);
        QFETCH(QStringList, after);
        QFETCH(QString, named);
        Case c;
        QCOMPARE(::chmod(local(c.dir.path()).constData(), 0755), 0);
        const QString folder = c.path("sammlung");
        QVERIFY(QDir().mkpath(folder));
        QString p = c.write("sammlung/Familie.qav", three());
        const QByteArray original = readBytes(p);
        bool asOtherUser = false;
        if (fault == QLatin1String("link")) {
            // The collection is a link to a file the user may write, in a folder they may not.
            const QString target = c.write("schreibgeschuetzt/Familie.qav", three());
            QVERIFY(QFile::remove(p));
            QVERIFY(QFile::link(target, p));
            asOtherUser = true;
        } else if (fault == QLatin1String("protected")) {
            QCOMPARE(::chmod(local(p).constData(), 0444), 0);
            asOtherUser = true;
        } else if (fault == QLatin1String("backup folder")) {
            QVERIFY(QDir().mkpath(c.path("sammlung/Familie.qvb")));
        }
        // Enough entries that the new file outgrows the old one and a small size limit.
        c.openChanged(p, 200);
        const QList<CollectorRow> rows = c.model.rows();
        if (asOtherUser && ::geteuid() == 0)
            giveToNobody(c.dir.path());
        if (fault == QLatin1String("link"))
            QCOMPARE(::chmod(local(c.path("schreibgeschuetzt")).constData(), 0555), 0);

        const QString text = inChild(
            [&] {
                if (fault == QLatin1String("full")) {
                    // A file-size limit: the disk is full for this process.
                    const rlimit limit{4096, 4096};
                    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                        return QStringLiteral("<no limit>");
                    ignoreFileSizeSignal();
                }
                Outcome o = Outcome::Done;
                if (fault == QLatin1String("missing folder")) {
                    c.dialogs->answerText(c.path("sammlung/fehlt/Familie.qav"));
                    o = c.files.SaveAs();
                } else {
                    o = c.files.Save();
                }
                if (o != Outcome::Failed)
                    return QStringLiteral("<saved>");
                if (c.model.rows() != rows || !c.model.isModified())
                    return QStringLiteral("<list changed>");
                QStringList titles;
                for (const DialogRecord &r : c.boxes())
                    titles << r.title;
                if (titles != QStringList{kWriteErrorTitle})
                    return titles.join(QLatin1Char('|'));
                return c.boxes().at(0).text;
            },
            asOtherUser);
        QCOMPARE(text.section(QLatin1Char('\n'), 0, 0), detail);
        QCOMPARE(text.section(QLatin1Char('\n'), 1),
                 QStringLiteral("Datei: ") + c.path(named) +
                     QStringLiteral("\n\nBeheben Sie den Fehler und versuchen Sie es erneut !"));
        if (fault == QLatin1String("link"))
            QCOMPARE(::chmod(local(c.path("schreibgeschuetzt")).constData(), 0755), 0);
        QCOMPARE(readBytes(p), original);
        QCOMPARE(c.filesIn(folder), after);
    }

    // ---- Temporary files and side files ------------------------------------------------

    // A name near the file system's limit of 255 bytes: the temporary file has a short name
    // of its own, so the collection and its side file are saved; a side file whose own name
    // is too long is named in the box, and the collection counts as saved.
    void longNamesSaved_data()
    {
        QTest::addColumn<int>("length"); // bytes of the collection's file name
        QTest::addColumn<bool>("sideFileFits");
        QTest::newRow("240 bytes") << 240 << true;
        QTest::newRow("250 bytes") << 250 << false;
    }
    void longNamesSaved()
    {
        QFETCH(int, length);
        QFETCH(bool, sideFileFits);
        Case c;
        AddressBookLink link;
        c.files.addSideFile(&link);
        const QString p = c.write(QString(length - 4, QLatin1Char('a')) + QStringLiteral(".qav"), three());
        c.openChanged(p);
        contacts::SyncState state;
        state.addressBook = QUrl(QStringLiteral("http://127.0.0.1:5232/anna/kontakte/"));
        state.syncToken = QStringLiteral("t1");
        link.setState(state);
        QCOMPARE(c.files.Save(), Outcome::Done);
        QCOMPARE(int(readCollection(p).entries.size()), 4);
        QVERIFY(!c.model.isModified());
        const QString side = contacts::sideFilePath(p);
        if (sideFileFits) {
            QCOMPARE(c.titles(), QStringList{});
            QCOMPARE(contacts::readSideFile(p), std::optional<contacts::SyncState>(state));
        } else {
            QCOMPARE(c.titles(), QStringList{kWriteErrorTitle});
            QCOMPARE(c.boxes().at(0).text,
                     QStringLiteral(" 75  -  Fehler beim Zugriff auf Pfad/Datei\nDatei: ") + side +
                         QStringLiteral("\n\nBeheben Sie den Fehler und versuchen Sie es erneut !"));
        }
        for (const QString &name : c.filesIn(c.dir.path()))
            QVERIFY2(!name.startsWith(QLatin1String(".qav-")), qPrintable(name));
    }

    // Temporary files a killed save left are removed by the next save in their folder;
    // one a running save still writes (it holds its lock), and files that are not the
    // suite's (another name, another mode), stay.
    void staleTemporaryFilesRemoved()
    {
        Case c;
        const QString p = c.write("Familie.qav", three());
        const auto plant = [&](const char *name, mode_t mode) {
            const QString f = c.writeRaw(QString::fromLatin1(name), "halb geschrieben");
            QCOMPARE(::chmod(local(f).constData(), mode), 0);
        };
        plant(".qav-Ab12Cd", 0600); // left by a killed save
        plant(".qav-Zz99Yy", 0600); // being written
        plant(".qav-Xy34Zw", 0644); // not as the suite creates them
        plant(".qav-notiz", 0600);  // not the suite's name
        const int running = ::open(local(c.path(".qav-Zz99Yy")).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(running >= 0);
        QCOMPARE(::flock(running, LOCK_EX | LOCK_NB), 0);
        c.openChanged(p);
        QCOMPARE(c.files.Save(), Outcome::Done);
        ::close(running);
        QCOMPARE(c.filesIn(c.dir.path()),
                 (QStringList{".qav-Xy34Zw", ".qav-Zz99Yy", ".qav-notiz", "Familie.qav", "Familie.qvb"}));
    }

    // Side files are written as the collection is: one its owner protected against writing
    // is refused and named in the box, never replaced behind their back; a new one gets the
    // collection's mode.
    void sideFilesWrittenLikeTheCollection()
    {
        Case c;
        AddressBookLink link;
        PublishSideFile publish(c.model);
        c.files.addSideFile(&link);
        c.files.addSideFile(&publish);
        const QString p = c.write("Familie.qav", three());
        QCOMPARE(::chmod(local(p).constData(), 0600), 0);
        PublishState published;
        published.calendars[CalendarKey(QUrl(QStringLiteral("http://127.0.0.1:5232/anna/kalender/")))] = {};
        QCOMPARE(SavePublishState(PublishStatePath(p), published), 0);
        QCOMPARE(::chmod(local(PublishStatePath(p)).constData(), 0644), 0);
        c.openChanged(p);
        contacts::SyncState state;
        state.addressBook = QUrl(QStringLiteral("http://127.0.0.1:5232/anna/kontakte/"));
        link.setState(state);

        // Under the name of another private collection: both side files get its mode.
        const QString copy = c.write("Kopie.qav", three());
        QCOMPARE(::chmod(local(copy).constData(), 0600), 0);
        c.dialogs->answerText(copy);
        c.dialogs->answer(MsgResult::Yes);
        QCOMPARE(c.files.SaveAs(), Outcome::Done);
        QCOMPARE(c.titles(), QStringList{kReplaceTitle});
        for (const QString &side : {contacts::sideFilePath(copy), PublishStatePath(copy)})
            QCOMPARE(int(statOf(side).st_mode & 07777), 0600);

        // A side file made read-only: refused, named, left as it was.
        const QString side = contacts::sideFilePath(copy);
        const QByteArray before = readBytes(side);
        QCOMPARE(::chmod(local(side).constData(), 0444), 0);
        state.syncToken = QStringLiteral("t2");
        link.setState(state);
        c.model.setModified(true);
        if (::geteuid() == 0)
            giveToNobody(c.dir.path());
        const QString text = inChild(
            [&] {
                c.dialogs->clear();
                if (c.files.Save() != Outcome::Done)
                    return QStringLiteral("<not saved>");
                return c.titles().join(QLatin1Char('|')) + QLatin1Char('|') +
                       (c.boxes().isEmpty() ? QString() : c.boxes().at(0).text);
            },
            true);
        QCOMPARE(text, kWriteErrorTitle + QStringLiteral("| 70  -  Zugriff verweigert\nDatei: ") + side +
                           QStringLiteral("\n\nBeheben Sie den Fehler und versuchen Sie es erneut !"));
        QCOMPARE(readBytes(side), before);
        QCOMPARE(int(statOf(side).st_mode & 07777), 0444);
    }

    // ---- The standard collection ----------------------------------------------------

    // A standard collection that is a backup or an old-format file is read, but a save
    // goes to a name of its own, as after open; the file itself stays as it was.
    void standardBackupOrOldFormatNotWrittenOver_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("savedAs");
        QTest::newRow("backup") << "Jahrestage.qvb" << crlf(three()) << "Jahrestage-(QVB).QAV";
        QTest::newRow("old format") << "Alt.dat"
                                    << QByteArray("Anna   01.02.1960\r\nBernd  24.12.----\r\nCarla  05.03.1980\r\n")
                                    << "Alt.QAV";
    }
    void standardBackupOrOldFormatNotWrittenOver()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, savedAs);
        Case c;
        const QString standard = c.path(name);
        QVERIFY(writeFile(standard, content));
        QVERIFY(writeText(setting::collector::Standardsammlung, standard));
        c.dialogs->answerText(QStringLiteral("Import")); // the old format's common remark
        c.dialogs->answer(MsgResult::Yes);
        QCOMPARE(c.files.OpenStandard(), Outcome::Done);
        QCOMPARE(c.model.rowCount(), 3);
        QCOMPARE(c.model.currentPath(), c.path(savedAs));
        QCOMPARE(c.model.shownName(), savedAs);
        c.model.appendRow({"Dora", "09.09.1999", "Jungfrau", "", 5, false});
        c.model.setModified(true);
        c.dialogs->clear();
        QCOMPARE(c.files.Save(), Outcome::Done);
        QCOMPARE(readBytes(standard), content);
        QCOMPARE(int(readCollection(c.path(savedAs)).entries.size()), 4);
        QVERIFY(c.boxes().isEmpty());
    }

    // The same through the real window: the standard collection's button, then save.
    void standardBackupInTheWindow()
    {
        QTemporaryDir dir;
        FixedClock clock(QDate(2024, 5, 17));
        ScopedDialogs dialogs;
        const QString standard = dir.filePath(QStringLiteral("Jahrestage.qvb"));
        const QString other = dir.filePath(QStringLiteral("Weitere.qav"));
        QVERIFY(writeFile(standard, crlf(three())));
        QVERIFY(writeFile(other, crlf({line("Dora", "09.09.1999", "Jungfrau", 5)})));
        QVERIFY(writeText(setting::collector::Standardsammlung, standard));
        SamTabs w(clock);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.toolButton(18)->click();
        QCOMPARE(w.panelText(1), QStringLiteral("Jahrestage-(QVB).QAV"));
        QCOMPARE(w.panelText(2), QStringLiteral("3  Einträge"));
        dialogs->answerText(other);
        w.toolButton(13)->click(); // add: the collection is changed
        QVERIFY(w.toolButton(15)->isEnabled());
        w.toolButton(15)->click();
        QCOMPARE(readBytes(standard), crlf(three()));
        QCOMPARE(int(readCollection(dir.filePath(QStringLiteral("Jahrestage-(QVB).QAV"))).entries.size()), 4);
        QVERIFY(!w.toolButton(15)->isEnabled());
        QCOMPARE(w.panelText(5), QStringLiteral("Bereit."));
        QVERIFY(dialogs->messages().isEmpty());
    }

    // ---- The save dialog ----------------------------------------------------------

    // Save under a new name with the real Qt dialogs: a name that exists is asked about
    // once, in the designed box; a name typed without an ending gets ".qav".
    void saveAsAsksOnceAndAddsTheEnding_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("existing name") << "Ziel.qav";
        QTest::newRow("without an ending") << "Ziel";
    }
    void saveAsAsksOnceAndAddsTheEnding()
    {
        QFETCH(QString, typed);
        Case c;
        const QString target = c.write("Ziel.qav", {line("Alt", "01.01.2000")});
        const QByteArray old = readBytes(target);
        c.model.appendRow({"Neu", "02.02.2002", "Wassermann", "", 7, false});
        c.model.setModified(true);
        c.model.setCurrentPath(c.path("Familie.qav"));
        c.model.setShownName(QStringLiteral("Familie.qav"));
        QtDialogs real;
        setDialogs(&real);
        DialogRobot robot(typed);
        const Outcome outcome = c.files.SaveAs();
        setDialogs(&*c.dialogs);
        QCOMPARE(robot.fileDialogs, 1);
        QVERIFY(robot.fileDialogOptions.testFlag(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(robot.fileDialogSuffix, QStringLiteral("qav"));
        QCOMPARE(robot.boxTitles, QStringList{kReplaceTitle});
        QCOMPARE(robot.boxTexts.value(0).section(QLatin1Char('\n'), 0, 0), "Datei: " + target + " existiert bereits.");
        QCOMPARE(outcome, Outcome::Cancelled); // the robot answers No
        QCOMPARE(readBytes(target), old);
        QVERIFY(!QFileInfo::exists(c.path(QStringLiteral("Ziel"))));
    }

    // A dialog that does not add the ending (the desktop's own, or the scripted one):
    // the collector adds it, and saves under that name.
    void endingAddedToANameWithout_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no ending") << "Sammlung"
                                   << "Sammlung.qav";
        QTest::newRow("own ending") << "Sammlung.txt"
                                    << "Sammlung.txt";
        QTest::newRow("dot in the folder only") << "mein.ordner/Sammlung"
                                                << "mein.ordner/Sammlung.qav";
    }
    void endingAddedToANameWithout()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        Case c;
        QVERIFY(QDir().mkpath(c.path("mein.ordner")));
        c.model.appendRow({"Neu", "02.02.2002", "Wassermann", "", 7, false});
        c.model.setModified(true);
        c.dialogs->answerText(c.path(typed));
        QCOMPARE(c.files.SaveAs(), Outcome::Done);
        QCOMPARE(c.model.currentPath(), c.path(saved));
        QCOMPARE(c.model.shownName(), QFileInfo(saved).fileName());
        QCOMPARE(int(readCollection(c.path(saved)).entries.size()), 1);
        if (typed != saved)
            QVERIFY(!QFileInfo::exists(c.path(typed)));
    }

    // The "all files" filter of every file dialog of the collector shows names without a
    // dot; its caption stays as designed.
    void allFilesShowNamesWithoutADot_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QString>("caption");
        QTest::newRow("open") << 0 << "Alle Dateien";
        QTest::newRow("add") << 1 << "Alle Dateien";
        QTest::newRow("birthday list") << 2 << "Alle Dateien (*.*)";
        QTest::newRow("delimited") << 3 << "Alle Dateien (*.*)";
        QTest::newRow("old format") << 4 << "Alle Dateien (*.*)";
        QTest::newRow("calendar") << 5 << "Alle Dateien (*.*)";
    }
    void allFilesShowNamesWithoutADot()
    {
        QFETCH(int, dialog);
        QFETCH(QString, caption);
        FileDialogOptions o;
        if (dialog < 2) {
            o = CollectionFiles::readDialogOptions(QStringLiteral("t"), dialog == 1);
        } else {
            OptionsRecorder recorder;
            setDialogs(&recorder);
            const ExportKind kinds[] = {ExportKind::BirthdayList, ExportKind::Database, ExportKind::OldFormat,
                                        ExportKind::Calendar};
            ChooseExportFile(nullptr, kinds[dialog - 2], QStringLiteral("x"));
            setDialogs(nullptr);
            o = recorder.last;
        }
        QStringList patterns;
        for (const FileFilter &f : o.filters)
            if (f.description.startsWith(QLatin1String("Alle Dateien"))) {
                QCOMPARE(f.description, caption);
                patterns << f.patterns;
            }
        QCOMPARE(patterns.size(), 1);
        QVERIFY2(QDir::match(patterns.constFirst(), QStringLiteral("Sammlung")), qPrintable(patterns.constFirst()));
        QVERIFY(QDir::match(patterns.constFirst(), QStringLiteral("Sammlung.qav")));
    }

    // ---- A record that stops the reading -----------------------------------------

    // The read-error box of a bad record says where it stands: its line number (blank
    // lines counted) and the start of the line.
    void badRecordNamesItsLine_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("where");
        QTest::newRow("too few fields") << QByteArray("\"Anna Muster\",\"12.03.1960\",\"Fische\"")
                                        << " 62  -  Einlesen hinter Dateiende"
                                        << "Zeile 4: \"Anna Muster\",\"12.03.1960\",\"Fische\"";
        QTest::newRow("long line cut")
            << QByteArray("\"Jörg Müller-Lüdenscheidt\",\"12.03.1960\"").append(QByteArray(100, 'x'))
            << " 62  -  Einlesen hinter Dateiende"
            << QStringLiteral("Zeile 4: \"Jörg Müller-Lüdenscheidt\",\"12.03.1960\"x…");
        QTest::newRow("symbol no number")
            << QByteArray("\"Anna\",\"12.03.1960\",\"Fische\",zwölf,\"\"") << " 13  -  Typen unverträglich"
            << "Zeile 4: \"Anna\",\"12.03.1960\",\"Fische\",zwölf,\"\"";
    }
    void badRecordNamesItsLine()
    {
        QFETCH(QByteArray, bad);
        QFETCH(QString, detail);
        QFETCH(QString, where);
        Case c;
        const QList<QByteArray> lines = three();
        const QString p = c.path("Familie.qav");
        // Windows-1252, as the file is: the line's umlauts are single bytes.
        QByteArray bytes =
            lines[0] + "\r\n" + lines[1] + "\r\n\r\n" + QString::fromUtf8(bad).toLatin1() + "\r\n" + lines[2] + "\r\n";
        QVERIFY(writeFile(p, bytes));
        QCOMPARE(c.open(p), Outcome::Failed);
        QCOMPARE(c.model.rowCount(), 2); // what happens next stays: the rows before the bad one
        QCOMPARE(c.boxes().size(), 1);
        QCOMPARE(c.boxes().at(0).title, QStringLiteral("QAV 2.0-Sammler: Fehler "));
        QCOMPARE(c.boxes().at(0).text, detail + "\n" + where +
                                           "\n\nBeheben Sie den Fehler und starten Sie das Programm erneut ! \n"
                                           "Wenn Sie den Fehler nicht beheben können, wenden Sie sich an den Autor !");
    }
};

QTEST_MAIN(CollectionSavingTest)
#include "test_collectionsaving.moc"
