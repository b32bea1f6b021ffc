// The Debian package as `cpack -G DEB` makes it from this build: the five programs, qavimor,
// their libraries and the tips file in /usr/lib/qavimor, the link /usr/bin/qavimor that runs
// from where the package is unpacked, desktop entries and icons, the MIME type
// of collections; dependencies on the Qt 6 libraries; entries that pass the validator; and a
// collection that the desktop's MIME database names as ours and hands to the collector.
#include "core/companions.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qav::test;
using qav::Program;
using qav::programInfo;

namespace {

const QString kLib = QStringLiteral("./usr/lib/qavimor/");
// The MIME type that the collector's desktop entry must list, with a trailing ';', and that
// xdg-mime must report for each copied collection.
const QString kType = QStringLiteral("application/x-qavimor-collection");

// Returns an empty string when the program is not on the PATH; callers use that to skip a test or
// a step instead of failing.
QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// Each external command goes through run() with the same fixed arguments, 180000 and an empty
// string, and by default with the suite's environment().
RunResult runTool(const QString &program, const QStringList &args, const QProcessEnvironment &env = environment())
{
    return run(program, args, env, QString(), 180000);
}

// Joins stdout and stderr so a failure message shows both. Trimming lets a one-line answer, such
// as the type from xdg-mime, compare exactly without its newline.
QString textOf(const RunResult &r)
{
    return QString::fromUtf8(r.out + r.err).trimmed();
}

// Gives an empty array when the file cannot be opened. desktopEntries relies on that to catch a
// missing entry with isEmpty().
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first line that begins with "key=" wins, so "Exec" does not match an "ExecX=" line. Returns
// an empty string when the key is absent, which desktopEntries uses to require that MimeType or
// NoDisplay is not set.
QString entryValue(const QByteArray &entry, const QString &key)
{
    for (const QString &line : QString::fromUtf8(entry).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    return QString();
}

} // namespace

// initTestCase builds, lists and unpacks the package once and fills every member. Each other slot
// only reads those members, so they depend on initTestCase having run first.
class TestPackage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void files_data();
    void files();
    void nothingElse();
    void control();
    void desktopEntries_data();
    void desktopEntries();
    void collectionType_data();
    void collectionType();
    void commandLineProgram();

private:
    // Holds everything the test writes: the built package, the unpacked tree and the copied
    // collections.
    QTemporaryDir m_dir;
    QString m_deb;
    QString m_root;                  // the package's files, unpacked
    QMap<QString, QString> m_listed; // path -> mode, as dpkg-deb -c lists them
    QMap<QString, QString> m_links;  // path -> target of each symbolic link
    QString m_dataDir;               // the package's share folder with its caches made
};

// The order matters. Skip checks come first, then cpack, the listing, the unpacking, and last the
// caches that are built inside the unpacked tree.
void TestPackage::initTestCase()
{
#ifdef QAV_PACKAGE_SKIP
    QSKIP("a sanitizer build is not packed");
#endif
    // A QSKIP in initTestCase skips every test of the class, because none can run without the
    // package.
    for (const char *needed : {"dpkg-deb", "dpkg-shlibdeps"})
        if (tool(needed).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(needed))));
    QVERIFY(m_dir.isValid());
    const QString out = m_dir.filePath(QStringLiteral("out"));
    // QAV_CPACK and QAV_BUILD_DIR are string macros given at compile time. -B sends the package
    // into "out" inside the temporary folder.
    const RunResult packed = runTool(QStringLiteral(QAV_CPACK),
                                     {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), out,
                                      QStringLiteral("--config"), QStringLiteral(QAV_BUILD_DIR "/CPackConfig.cmake")});
    QVERIFY2(packed.finished && packed.exitCode == 0, qPrintable(textOf(packed)));
    // There must be exactly one package, named for example "qavimor_2.0.7_amd64.deb": version
    // 2.0.x and an architecture in lower case.
    const QStringList debs = QDir(out).entryList({QStringLiteral("qavimor_*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^qavimor_2\\.0\\.\\d+_[a-z0-9]+\\.deb$")).match(debs[0]).hasMatch(),
             qPrintable(debs[0]));
    m_deb = QDir(out).filePath(debs[0]);

    const RunResult listed = runTool(tool("dpkg-deb"), {QStringLiteral("-c"), m_deb});
    QVERIFY2(listed.exitCode == 0, qPrintable(textOf(listed)));
    // "-rwxr-xr-x root/root 12345 2024-01-01 00:00 ./usr/lib/qavimor/QAV 20"
    static const QRegularExpression row(QStringLiteral("^(\\S+)\\s+\\S+\\s+\\d+\\s+\\S+\\s+\\S+\\s+(\\./.*)$"));
    // SkipEmptyParts drops the empty piece after the final newline. Every other line must match
    // the row pattern, or the test fails with that line.
    for (const QString &line : QString::fromUtf8(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = row.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        // The path group runs to the end of the line, so names with blanks such as "QAV 20" stay
        // whole.
        QString path = m.captured(2);
        // "lrwxrwxrwx ... ./usr/bin/qavimor -> ../lib/qavimor/qavimor"
        if (m.captured(1).startsWith(QLatin1Char('l'))) {
            // For a link the listing reads "path -> target". The target is stored in m_links, and
            // the key without the arrow is used for both maps.
            const qsizetype arrow = path.indexOf(QLatin1String(" -> "));
            QVERIFY2(arrow > 0, qPrintable(line));
            m_links.insert(path.left(arrow), path.mid(arrow + 4));
            path = path.left(arrow);
        }
        // Directories ('d'), links ('l') and regular files ('-') are all recorded here with their
        // mode string.
        m_listed.insert(path, m.captured(1));
    }

    // The tree is unpacked under "root", so a listed "./usr/..." path maps to m_root plus the path
    // without its leading dot.
    m_root = m_dir.filePath(QStringLiteral("root"));
    const RunResult unpacked = runTool(tool("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_root});
    QVERIFY2(unpacked.exitCode == 0, qPrintable(textOf(unpacked)));

    // The MIME and desktop caches the package's triggers make on a real system.
    m_dataDir = m_root + QStringLiteral("/usr/share");
    // Both cache tools are optional. Without them the caches are simply not built here, and
    // collectionType skips or stops early.
    if (!tool("update-mime-database").isEmpty()) {
        const RunResult mime = runTool(tool("update-mime-database"), {m_dataDir + QStringLiteral("/mime")});
        QVERIFY2(mime.exitCode == 0, qPrintable(textOf(mime)));
    }
    if (!tool("update-desktop-database").isEmpty()) {
        const RunResult apps = runTool(tool("update-desktop-database"), {m_dataDir + QStringLiteral("/applications")});
        QVERIFY2(apps.exitCode == 0, qPrintable(textOf(apps)));
    }
}

// Each row names one listed path and whether its owner-execute bit must be set. Only the six
// programs are executable.
void TestPackage::files_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    // Five programs have blanks or a hyphen in their names; "qavimor" is the command-line program
    // that /usr/bin links to.
    for (const char *program :
         {"QAV 20", "QAV20- Kontrolleur", "QAV20- Ausgabe", "QAV20- Sammler", "QAV20- Zentrale", "qavimor"})
        QTest::newRow(program) << kLib + QLatin1String(program) << true;
    QTest::newRow("core library") << kLib + QStringLiteral("libqavcore.so") << false;
    QTest::newRow("widgets library") << kLib + QStringLiteral("libqavwidgets.so") << false;
    QTest::newRow("tips file") << kLib + QStringLiteral("QAV20tui.txt") << false;
    // The entries the programs name as their application id (the desktop's way to their icon).
    for (Program p : {Program::Tray, Program::Controller, Program::Output, Program::Collector, Program::Centre})
        QTest::newRow(programInfo(p).desktopEntry)
            << QStringLiteral("./usr/share/applications/%1.desktop").arg(QLatin1String(programInfo(p).desktopEntry))
            << false;
    // One PNG named qavimor per hicolor size. This matches the Icon=qavimor that desktopEntries
    // checks.
    QTest::newRow("icon 32") << QStringLiteral("./usr/share/icons/hicolor/32x32/apps/qavimor.png") << false;
    QTest::newRow("icon 128") << QStringLiteral("./usr/share/icons/hicolor/128x128/apps/qavimor.png") << false;
    QTest::newRow("icon 64") << QStringLiteral("./usr/share/icons/hicolor/64x64/apps/qavimor.png") << false;
    QTest::newRow("mime type") << QStringLiteral("./usr/share/mime/packages/qavimor.xml") << false;
}

// Checks that the path is listed, is a regular file with the expected execute bit, and is not
// empty once unpacked.
void TestPackage::files()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    QVERIFY2(m_listed.contains(path), qPrintable(QStringList(m_listed.keys()).join(QLatin1Char('\n'))));
    const QString mode = m_listed.value(path);
    QVERIFY2(mode.startsWith(QLatin1Char('-')), qPrintable(mode)); // a regular file
    // Index 3 of the mode is the owner's execute bit. For example, "-rwxr-xr-x" has 'x' there and
    // "-rw-r--r--" has '-'.
    QCOMPARE(mode.at(3) == QLatin1Char('x'), executable);
    // path.mid(1) drops the leading '.', so "./usr/lib/..." becomes "/usr/lib/..." under m_root.
    QVERIFY(QFileInfo(m_root + path.mid(1)).size() > 0);
    // The tips file is the one of the build, unchanged.
    if (path.endsWith(QLatin1String("QAV20tui.txt")))
        QCOMPARE(fileBytes(m_root + path.mid(1)),
                 fileBytes(sourceDir() + QStringLiteral("/common/resources/QAV20tui.txt")));
}

// No test program, stand-in or benchmark travels with the suite, nor anything outside /usr.
void TestPackage::nothingElse()
{
    // Every entry must lie under ./usr. Only regular files face the further checks; directories
    // and links are passed by the continue.
    for (auto it = m_listed.cbegin(); it != m_listed.cend(); ++it) {
        const QString &path = it.key();
        QVERIFY2(path == QLatin1String("./") || path.startsWith(QLatin1String("./usr/")), qPrintable(path));
        if (!it.value().startsWith(QLatin1Char('-')))
            continue;
        // Regular files may live only in the install folder or under share. The name check that
        // follows is case-insensitive, so "Test" or "BENCH" anywhere in a path also fails.
        QVERIFY2(path.startsWith(kLib) || path.startsWith(QLatin1String("./usr/share/")), qPrintable(path));
        for (const char *stranger : {"test", "standin", "bench"})
            QVERIFY2(!path.contains(QLatin1String(stranger), Qt::CaseInsensitive), qPrintable(path));
    }
    // Guards against the loop passing vacuously on an empty listing.
    QCOMPARE(m_listed.size() > 0, true);
}

void TestPackage::control()
{
    // Each call runs dpkg-deb -f again and returns only stdout, trimmed; a missing field gives an
    // empty string.
    auto field = [this](const char *name) {
        const RunResult r = runTool(tool("dpkg-deb"), {QStringLiteral("-f"), m_deb, QLatin1String(name)});
        return QString::fromUtf8(r.out).trimmed();
    };
    QCOMPARE(field("Package"), QStringLiteral("qavimor"));
    QVERIFY2(field("Version").startsWith(QLatin1String("2.0.")), qPrintable(field("Version")));
    QVERIFY(field("Maintainer").contains(QLatin1Char('@')));
    QVERIFY(!field("Description").isEmpty());
    const QString depends = field("Depends");
    // Names of packages, each possibly with a version: "libqt6core6 (>= 6.4.0), libc6 (...)".
    QStringList names;
    // Only the first word of each comma-separated item is kept. "libqt6core6 (>= 6.4.0)" becomes
    // "libqt6core6", and for "a | b" only "a" is kept.
    for (const QString &d : depends.split(QLatin1Char(','), Qt::SkipEmptyParts))
        names << d.trimmed().section(QLatin1Char(' '), 0, 0);
    for (const char *lib :
         {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6network6", "libqt6multimedia6", "libc6", "libstdc++6"})
        QVERIFY2(names.contains(QLatin1String(lib)), qPrintable(depends));
    // The suite's own libraries come with it and are no dependency.
    for (const QString &name : names)
        QVERIFY2(!name.contains(QLatin1String("qav")), qPrintable(depends));
    // In a Wayland session the programs run natively when Qt's Wayland plugin is there.
    const QString recommends = field("Recommends");
    QStringList recommended;
    // Recommends is parsed the same way as Depends, so version bounds after the name do not
    // matter.
    for (const QString &r : recommends.split(QLatin1Char(','), Qt::SkipEmptyParts))
        recommended << r.trimmed().section(QLatin1Char(' '), 0, 0);
    QVERIFY2(recommended.contains(QLatin1String("qt6-wayland")), qPrintable(recommends));
}

// Each row gives an entry's file suffix, its program, an optional Exec field code, the expected
// MimeType and whether NoDisplay=true is set. Only the collector takes "%f" and a type; only the
// controller is hidden.
void TestPackage::desktopEntries_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("tray") << "qav_tray"
                          << "QAV 20" << QString() << QString() << false;
    QTest::newRow("controller") << "qav_controller"
                                << "QAV20- Kontrolleur" << QString() << QString() << true;
    QTest::newRow("output") << "qav_output"
                            << "QAV20- Ausgabe" << QString() << QString() << false;
    QTest::newRow("collector") << "qav_collector"
                               << "QAV20- Sammler"
                               << "%f" << kType + QLatin1Char(';') << false;
    QTest::newRow("centre") << "qav_centre"
                            << "QAV20- Zentrale" << QString() << QString() << false;
}

void TestPackage::desktopEntries()
{
    QFETCH(QString, target);
    QFETCH(QString, program);
    QFETCH(QString, field);
    QFETCH(QString, mimeType);
    QFETCH(bool, hidden);
    // The entry file is "qavimor-" plus the target, for example "qavimor-qav_collector.desktop"
    // under the unpacked applications folder.
    const QString path = m_dataDir + QStringLiteral("/applications/qavimor-%1.desktop").arg(target);
    const QByteArray entry = fileBytes(path);
    QVERIFY(!entry.isEmpty());
    // The validator must exit 0 and print nothing, so warnings fail the test as well as errors.
    if (!tool("desktop-file-validate").isEmpty()) {
        const RunResult r = runTool(tool("desktop-file-validate"), {path});
        QVERIFY2(r.exitCode == 0 && textOf(r).isEmpty(), qPrintable(textOf(r)));
    } else {
        qWarning("desktop-file-validate is not installed: the entries are not validated");
    }
    // The program path is quoted because the names contain blanks. For example, the collector
    // gives "\"/usr/lib/qavimor/QAV20- Sammler\" %f".
    QString exec = QStringLiteral("\"/usr/lib/qavimor/%1\"").arg(program);
    if (!field.isEmpty())
        exec += QLatin1Char(' ') + field;
    QCOMPARE(entryValue(entry, QStringLiteral("Exec")), exec);
    QCOMPARE(entryValue(entry, QStringLiteral("MimeType")), mimeType);
    // A visible entry must have no NoDisplay line at all; an explicit "false" would not equal the
    // empty string expected.
    QCOMPARE(entryValue(entry, QStringLiteral("NoDisplay")), hidden ? QStringLiteral("true") : QString());
    QCOMPARE(entryValue(entry, QStringLiteral("Icon")), QStringLiteral("qavimor"));
}

void TestPackage::collectionType_data()
{
    QTest::addColumn<QString>("name");
    // The three names vary the case of the extension and add a blank to the base name; the
    // contents are always the example collection.
    QTest::newRow("sample") << QStringLiteral("Jahrestage.qav");
    QTest::newRow("upper case") << QStringLiteral("ALT.QAV");
    QTest::newRow("blank in name") << QStringLiteral("Meine Familie.qav");
}

// As a file manager asks: which type, and which program opens it.
void TestPackage::collectionType()
{
    QFETCH(QString, name);
    const QString xdgMime = tool("xdg-mime");
    if (xdgMime.isEmpty() || tool("update-mime-database").isEmpty())
        QSKIP("xdg-mime or update-mime-database is not installed");
    const QString file = m_dir.filePath(name);
    QVERIFY(QFile::copy(sourceDir() + QStringLiteral("/examples/Jahrestage.qav"), file));
    // Both XDG data variables point at the unpacked share folder, so xdg-mime's lookups use the
    // caches built in initTestCase.
    QProcessEnvironment env =
        environment({{QStringLiteral("XDG_DATA_HOME"), m_dataDir}, {QStringLiteral("XDG_DATA_DIRS"), m_dataDir}});
    // The generic desktop: xdg-mime asks the shared MIME database, not a desktop's own tool.
    for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        env.remove(QLatin1String(name));
    const RunResult type = runTool(xdgMime, {QStringLiteral("query"), QStringLiteral("filetype"), file}, env);
    // Types the copy under the row's name; the expected answer is the package's collection type
    // for every row.
    QCOMPARE(textOf(type), kType);
    // The default-opener query needs the desktop cache, which initTestCase builds only when
    // update-desktop-database exists.
    if (tool("update-desktop-database").isEmpty())
        return;
    const RunResult opener = runTool(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), kType}, env);
    QCOMPARE(textOf(opener), QStringLiteral("qavimor-qav_collector.desktop"));
}

// The due list is on the PATH as a relative link into the install folder, and runs from
// there without widgets or a display.
void TestPackage::commandLineProgram()
{
    const QString link = QStringLiteral("./usr/bin/qavimor");
    QVERIFY2(m_links.contains(link), qPrintable(QStringList(m_links.keys()).join(QLatin1Char('\n'))));
    // The target is relative and points from usr/bin into usr/lib/qavimor. An absolute target
    // would instead resolve outside the unpacked tree.
    QCOMPARE(m_links.value(link), QStringLiteral("../lib/qavimor/qavimor"));
    const QFileInfo installed(m_root + link.mid(1));
    QVERIFY(installed.isSymLink());
    // Resolving the link inside m_root must land on the unpacked qavimor binary itself.
    QCOMPARE(installed.canonicalFilePath(),
             QFileInfo(m_root + kLib.mid(1) + QStringLiteral("qavimor")).canonicalFilePath());

    // With no display variables, no platform override and no LD_LIBRARY_PATH, the run cannot lean
    // on a display or on a library path from the caller's environment.
    QProcessEnvironment env = environment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    const RunResult version = runTool(installed.filePath(), {QStringLiteral("--version")}, env);
    QVERIFY2(version.finished && version.exitCode == 0, qPrintable(textOf(version)));
    // The version output is compared byte for byte, including the single trailing newline.
    QCOMPARE(version.out, QByteArray("qavimor (Qavimor 2.0) 2.0.0\n"));
    // Lists 28 days ahead in the example collection as JSON; the test only checks that the output
    // starts as an array.
    const RunResult due = runTool(installed.filePath(),
                                  {QStringLiteral("--json"), QStringLiteral("--tage"), QStringLiteral("28"),
                                   sourceDir() + QStringLiteral("/examples/Jahrestage.qav")},
                                  env);
    QVERIFY2(due.finished && due.exitCode == 0, qPrintable(textOf(due)));
    QVERIFY2(due.out.startsWith('['), due.out.constData());

    // What it loads: Qt Core, no graphics, no widgets.
    if (tool("objdump").isEmpty())
        return;
    // objdump -p prints the binary's dynamic section, including the libraries it declares as
    // needed.
    const RunResult needed = runTool(tool("objdump"), {QStringLiteral("-p"), installed.canonicalFilePath()});
    QVERIFY(needed.exitCode == 0);
    QVERIFY2(needed.out.contains("libQt6Core.so"), needed.out.constData());
    for (const char *library : {"libQt6Gui", "libQt6Widgets", "libqavwidgets"})
        QVERIFY2(!needed.out.contains(library), needed.out.constData());
}

QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
