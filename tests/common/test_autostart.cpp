// The tray resident's autostart entry without a window: the Exec quoting of the
// desktop-entry format, the entry's text as a validator reads it, writing and removing it,
// and the faults a write must survive (a folder in the way, a full disk, a folder without
// write permission).
#include "core/autostart.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace qav;

namespace {

// Reads a whole file; a missing or unreadable file gives an empty array, so a byte comparison
// against expected text fails instead of aborting the test.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns what follows "Exec=" on the first line starting with it, or an empty string when no such
// line exists; lines split on '\n' only.
QString execValue(const QString &entryText)
{
    for (const QString &line : entryText.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    return QString();
}

// How a launcher reads an Exec value back: the value escapes first, then the quoting, then
// the doubled percent sign. Written from the format's rules, not from the writer.
QStringList parseExec(const QString &value)
{
    // First pass undoes the value escapes: "\s" becomes a space, "\t" a tab, "\\\\" one backslash.
    // Any other escaped character replaces the whole result with the single marker "<bad value
    // escape>", so the QCOMPARE in execQuoting shows it.
    QString unescaped;
    for (int i = 0; i < value.size(); ++i) {
        // A backslash as the very last character has nothing to escape and is kept literally by
        // the else branch.
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value[++i];
            unescaped += n == QLatin1Char('n')   ? QChar(u'\n')
                         : n == QLatin1Char('t') ? QChar(u'\t')
                         : n == QLatin1Char('r') ? QChar(u'\r')
                         : n == QLatin1Char('s') ? QChar(u' ')
                                                 : n;
            if (n != QLatin1Char('\\') && n != QLatin1Char('n') && n != QLatin1Char('t') && n != QLatin1Char('r') &&
                n != QLatin1Char('s'))
                return {QStringLiteral("<bad value escape>")};
        } else {
            unescaped += value[i];
        }
    }
    // Second pass splits on unquoted spaces; `any` records that an argument has begun, so "" gives
    // one empty argument while a run of spaces gives none. Inside quotes a backslash takes the
    // next character literally.
    QStringList args;
    QString arg;
    bool inQuotes = false, any = false;
    for (int i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (inQuotes) {
            if (c == QLatin1Char('"'))
                inQuotes = false;
            else if (c == QLatin1Char('\\') && i + 1 < unescaped.size())
                arg += unescaped[++i];
            else
                arg += c;
        } else if (c == QLatin1Char('"')) {
            inQuotes = any = true;
        } else if (c == QLatin1Char(' ')) {
            if (any)
                args << arg;
            arg.clear();
            any = false;
        } else {
            arg += c;
            any = true;
        }
    }
    // An unclosed quote makes the result the single marker "<open quote>".
    if (inQuotes)
        return {QStringLiteral("<open quote>")};
    if (any)
        args << arg;
    // Percent undoubling runs last, after the quoting, so "/opt/100%%f/tray" reads back as
    // "/opt/100%f/tray".
    for (QString &a : args)
        a.replace(QLatin1String("%%"), QLatin1String("%"));
    return args;
}

// desktop-file-validate's complaints about the entry; empty when it has none.
QString validatorComplaints(const QString &path)
{
    // Without desktop-file-validate on the PATH this returns empty, so execQuoting's validator
    // check passes without validating.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        return QString();
    const test::RunResult r = test::run(validator, {path}, test::environment(), QString(), 10000);
    // A run that did not finish or exited nonzero always yields a non-empty string, because the
    // exit code is appended even when the tool printed nothing.
    if (!r.finished || r.exitCode != 0)
        return QString::fromUtf8(r.out + r.err).trimmed() + QStringLiteral(" (exit %1)").arg(r.exitCode);
    return QString::fromUtf8(r.out + r.err).trimmed();
}

// Root writes into every folder; without this capability the folder's mode counts for it too.
void dropFileAccessOverride()
{
    // Only an effective uid of 0 drops anything; other users are already bound by the folder's
    // mode.
    if (::geteuid() != 0)
        return;
    // Version 3 capability sets span two 32-bit words, hence data[2]; pid 0 addresses the calling
    // thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    // Each capability lives in word cap/32, bit cap%32 of the effective set; CAP_DAC_READ_SEARCH
    // is cleared alongside CAP_DAC_OVERRIDE.
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        data[cap / 32].effective &= ~(1u << (cap % 32));
    ::syscall(SYS_capset, &header, data);
}

} // namespace

class AutostartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void execQuoting_data();
    void execQuoting();
    void entryFollowsConfigHome();
    void enableAndDisable();
    void folderInTheWay();
    void fullDiskLeavesNoEntry();
    void folderWithoutWritePermission();
};

void AutostartTest::execQuoting_data()
{
    QTest::addColumn<QString>("resident");
    QTest::addColumn<QString>("exec");
    QTest::newRow("installed") << QStringLiteral("/usr/lib/qavimor/QAV 20")
                               << QStringLiteral("\"/usr/lib/qavimor/QAV 20\"");
    QTest::newRow("nothing reserved") << QStringLiteral("/opt/qav/tray") << QStringLiteral("/opt/qav/tray");
    // Two escape layers in one row: the stored characters "\\\"" first lose a backslash to the
    // value pass, then the quote pass turns "\"" into a literal quote, giving /opt/Mein "Q"
    // Ordner/QAV 20.
    QTest::newRow("blank and quote") << QStringLiteral("/opt/Mein \"Q\" Ordner/QAV 20")
                                     << QStringLiteral("\"/opt/Mein \\\\\"Q\\\\\" Ordner/QAV 20\"");
    QTest::newRow("dollar") << QStringLiteral("/opt/a$HOME/QAV 20") << QStringLiteral("\"/opt/a\\\\$HOME/QAV 20\"");
    QTest::newRow("backtick") << QStringLiteral("/opt/`id`/QAV 20") << QStringLiteral("\"/opt/\\\\`id\\\\`/QAV 20\"");
    // The stored value holds four backslashes; the value pass halves them to two and the quote
    // pass to one, matching the single backslash in the path.
    QTest::newRow("backslash") << QStringLiteral("/opt/a\\b/QAV 20") << QStringLiteral("\"/opt/a\\\\\\\\b/QAV 20\"");
    QTest::newRow("percent, quoted") << QStringLiteral("/opt/100%/QAV 20") << QStringLiteral("\"/opt/100%%/QAV 20\"");
    QTest::newRow("percent alone") << QStringLiteral("/opt/100%f/tray") << QStringLiteral("/opt/100%%f/tray");
    QTest::newRow("single quote") << QStringLiteral("/opt/it's/tray") << QStringLiteral("\"/opt/it's/tray\"");
    QTest::newRow("semicolon") << QStringLiteral("/opt/a;b/tray") << QStringLiteral("\"/opt/a;b/tray\"");
    // The resident holds a real tab; the entry stores backslash-t, which the value pass turns back
    // into a tab.
    QTest::newRow("tab") << QStringLiteral("/opt/a\tb/tray") << QStringLiteral("\"/opt/a\\tb/tray\"");
    QTest::newRow("umlaut") << QStringLiteral("/home/jürgen/QAV 20") << QStringLiteral("\"/home/jürgen/QAV 20\"");
}

// The Exec line as written, as a launcher reads it back, and as the validator sees it.
void AutostartTest::execQuoting()
{
    QFETCH(QString, resident);
    QFETCH(QString, exec);
    // The table's Exec value, its parse back to the single resident path and, after enable, the
    // file's exact bytes are all checked against this one text.
    const QString text = Autostart::entryText(resident);
    QCOMPARE(execValue(text), exec);
    QCOMPARE(parseExec(execValue(text)), QStringList{resident});

    QTemporaryDir dir;
    // The temporary folder starts empty, so enable must create the "autostart" subfolder before
    // writing.
    Autostart autostart(resident, dir.filePath(QStringLiteral("autostart/qavimor-tray.desktop")));
    QString error;
    QVERIFY2(autostart.enable(&error), qPrintable(error));
    QCOMPARE(QString::fromUtf8(fileBytes(autostart.entryPath())), text);
    QCOMPARE(validatorComplaints(autostart.entryPath()), QString());
}

void AutostartTest::entryFollowsConfigHome()
{
    QTemporaryDir dir;
    // qputenv changes the process environment for later test functions too; the last step unsets
    // it again.
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    QCOMPARE(Autostart::defaultEntryPath(), dir.filePath(QStringLiteral("autostart/qavimor-tray.desktop")));
    // A relative value is no base folder: the format says to ignore it.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    // A relative value falls back to $HOME/.config, the same path as when the variable is unset.
    QCOMPARE(Autostart::defaultEntryPath(),
             QDir::homePath() + QStringLiteral("/.config/autostart/qavimor-tray.desktop"));
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(Autostart::defaultEntryPath(),
             QDir::homePath() + QStringLiteral("/.config/autostart/qavimor-tray.desktop"));
}

void AutostartTest::enableAndDisable()
{
    QTemporaryDir dir;
    const QString entry = dir.filePath(QStringLiteral("config/autostart/qavimor-tray.desktop"));
    Autostart autostart(QStringLiteral("/usr/lib/qavimor/QAV 20"), entry);
    QVERIFY(!autostart.isEnabled());
    QVERIFY(autostart.disable()); // nothing to remove is no fault

    QString error;
    QVERIFY2(autostart.enable(&error), qPrintable(error)); // the folder is made
    QVERIFY(autostart.isEnabled());
    const QByteArray text = fileBytes(entry);
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    QVERIFY(text.contains("\nType=Application\n"));
    QVERIFY(text.contains("\nName=Qavimor 2.0\n"));
    QVERIFY(autostart.enable(&error)); // again: the same entry
    QCOMPARE(fileBytes(entry), text);
    // The listing, hidden files included, holds only the entry's own name, so enable leaves no
    // temporary or backup file beside it.
    QCOMPARE(QDir(QFileInfo(entry).path()).entryList(QDir::Files | QDir::Hidden), QStringList{entry.section('/', -1)});

    QVERIFY(autostart.disable(&error));
    QVERIFY(!autostart.isEnabled());
    QVERIFY(!QFileInfo::exists(entry));
}

void AutostartTest::folderInTheWay()
{
    QTemporaryDir dir;
    const QString entry = dir.filePath(QStringLiteral("autostart/qavimor-tray.desktop"));
    // The entry's own path becomes a directory with a subfolder in it.
    QVERIFY(QDir().mkpath(entry + QStringLiteral("/inside")));
    Autostart autostart(QStringLiteral("/usr/lib/qavimor/QAV 20"), entry);
    QVERIFY(!autostart.isEnabled()); // a folder starts nothing
    QString error;
    QVERIFY(!autostart.enable(&error));
    // The error must name both the path and the word "Ordner".
    QVERIFY2(error.contains(entry) && error.contains(QStringLiteral("Ordner")), qPrintable(error));
    QVERIFY(!autostart.isEnabled());
    // Removing leaves the folder and what is in it alone.
    QVERIFY(autostart.disable(&error));
    QVERIFY(QFileInfo(entry + QStringLiteral("/inside")).isDir());
}

void AutostartTest::fullDiskLeavesNoEntry()
{
    QTemporaryDir dir;
    const QString entry = dir.filePath(QStringLiteral("autostart/qavimor-tray.desktop"));
    QVERIFY(QDir().mkpath(QFileInfo(entry).path()));
    const int rc = test::runInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{20, 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QString error;
        const bool written = Autostart(QStringLiteral("/usr/lib/qavimor/QAV 20"), entry).enable(&error);
        // Only a failed enable whose error names the path gives 0.
        return !written && error.contains(entry) ? 0 : 1;
    });
    QCOMPARE(rc, 0);
    // No file may remain, hidden ones included, so a partial entry or leftover temporary file
    // fails here.
    QCOMPARE(QDir(QFileInfo(entry).path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void AutostartTest::folderWithoutWritePermission()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("autostart"));
    const QString entry = folder + QStringLiteral("/qavimor-tray.desktop");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(test::writeFile(entry, "[Desktop Entry]\nType=Application\nName=Alt\nExec=/old\n"));
    // The owner keeps read and search but loses write, so no file in the folder can be created or
    // deleted while the old entry stays readable.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const int rc = test::runInChild([&] {
        // Root would ignore the folder's mode, so the capabilities are dropped first. Return
        // codes: 1 when enable or disable succeeded or an error lacks the path, 2 when the old
        // entry no longer counts as enabled.
        dropFileAccessOverride();
        Autostart autostart(QStringLiteral("/usr/lib/qavimor/QAV 20"), entry);
        QString writeError, removeError;
        const bool written = autostart.enable(&writeError);
        const bool removed = autostart.disable(&removeError);
        if (written || removed || !writeError.contains(entry) || !removeError.contains(entry))
            return 1;
        return autostart.isEnabled() ? 0 : 2;
    });
    // Write permission comes back before the QCOMPARE calls, since a failing QCOMPARE returns at
    // once and the temporary folder's cleanup must delete the entry.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(rc, 0);
    // The old entry must survive byte for byte.
    QCOMPARE(fileBytes(entry), QByteArray("[Desktop Entry]\nType=Application\nName=Alt\nExec=/old\n"));
}

// QTEST_GUILESS_MAIN creates only a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(AutostartTest)
#include "test_autostart.moc"
