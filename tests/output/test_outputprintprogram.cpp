// The real output program prints its list to a real CUPS queue: a cupsd of the test's own
// (its own configuration and spool folders, a port on the loopback) with a cups-pdf queue
// that writes into the test's folder; the program reaches it through CUPS_SERVER. Ctrl+P is
// pressed on a desktop of the test's own; the scripted print dialog chooses the queue.

#include "core/companions.h"
#include "core/settings.h"
#include "pdftools.h"
#include "testsupport.h"
#include "xdesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qav;
using namespace qav::test;

namespace {

// Printer description that lpadmin gives the queue; start() skips the test when it or the backend
// is missing.
constexpr auto kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
constexpr auto kBackend = "/usr/lib/cups/backend/cups-pdf";
// cups-pdf reads the configuration of queue URI "cups-pdf:/NAME" from here only.
constexpr auto kCupsPdfConfig = "/etc/cups/cups-pdf-%1.conf";

// Listening on port 0 lets the system pick a free loopback port. The probe closes it when it goes
// out of scope, leaving the port for cupsd. Returns 0 when listening fails.
int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Empty string on success. Failure means the program is still running after 15 s or exits
// non-zero, and the message then carries its stderr. An empty environment leaves the parent's in
// place.
QString run(const QString &program, const QStringList &args, const QProcessEnvironment &env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(15000) || p.exitCode() != 0)
        return QStringLiteral("failed: ") + program + QLatin1Char(' ') + QString::fromUtf8(p.readAllStandardError());
    return QString();
}

// A cupsd of the test's own with one cups-pdf queue writing into `out`.
struct Cups {
    // Holds the configuration, spool, log and out folders; it and everything in it go away with
    // the Cups object.
    QTemporaryDir dir;
    Child daemon;
    QString server;
    // The process id makes the queue name, and with it the per-queue file in /etc/cups, distinct
    // between runs on one machine.
    QString queue = QStringLiteral("qavtest%1").arg(::getpid());
    QString configFile = QString::fromLatin1(kCupsPdfConfig).arg(queue);
    // Initialised from `dir`, which is declared earlier and so is constructed first; `configFile`
    // likewise depends on `queue` being declared above it.
    QString out = dir.filePath(QStringLiteral("out"));

    // The cups-pdf configuration lies outside the temporary folder, so it is removed by hand.
    // cupsd gets up to 5 s to end on terminate.
    ~Cups()
    {
        if (daemon.process->state() != QProcess::NotRunning) {
            daemon.process->terminate();
            daemon.process->waitForFinished(5000);
        }
        QFile::remove(configFile);
    }

    // Empty when it runs, else why not.
    QString start()
    {
        if (::geteuid() != 0)
            return QStringLiteral("a cupsd of the test's own runs its cups-pdf backend as root: not root");
        for (const char *file : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", kBackend, kPpd})
            if (!QFileInfo::exists(QLatin1String(file)))
                return QStringLiteral("%1 missing (cups, printer-driver-cups-pdf)").arg(QLatin1String(file));
        const QString root = dir.path();
        // The filters run as the user "lp": they must reach the folders.
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                        QFileDevice::ExeOther);
        // Every folder named in cups-files.conf below, plus "out" for cups-pdf, must exist before
        // cupsd starts.
        for (const char *sub : {"spool", "tmp", "cache", "state", "log", "out"})
            QDir(root).mkpath(QLatin1String(sub));
        // The filters' own temporary files, as in the system's spool folder.
        ::chmod(QFile::encodeName(QDir(root).filePath(QStringLiteral("tmp"))).constData(), 01777);
        const int port = freePort();
        if (port == 0)
            return QStringLiteral("no free port on the loopback");
        // This one address is cupsd's Listen line, the host given to lpstat and lpadmin, and the
        // CUPS_SERVER the program gets.
        server = QStringLiteral("127.0.0.1:%1").arg(port);
        // Everything is allowed without authentication, which lets lpadmin add the queue.
        // PreserveJobFiles keeps the spooled documents the test reads at the end.
        const QByteArray conf =
            "Listen " + server.toUtf8() +
            "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\nPreserveJobFiles Yes\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
        // Points every writable folder cupsd uses into the temporary folder, so the system's own
        // CUPS state is left as it is.
        QByteArray files = "ServerRoot " + root.toUtf8() + "\n";
        for (const auto &[key, sub] : {std::pair{"RequestRoot", "spool"}, std::pair{"TempDir", "tmp"},
                                       std::pair{"CacheDir", "cache"}, std::pair{"StateDir", "state"}})
            files += QByteArray(key) + ' ' + QDir(root).filePath(QLatin1String(sub)).toUtf8() + '\n';
        files += "ErrorLog " + root.toUtf8() + "/log/error_log\nAccessLog " + root.toUtf8() +
                 "/log/access_log\nPageLog " + root.toUtf8() +
                 "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nFileDevice No\n";
        if (!writeFile(dir.filePath(QStringLiteral("cupsd.conf")), conf) ||
            !writeFile(dir.filePath(QStringLiteral("cups-files.conf")), files))
            return QStringLiteral("cannot write the configuration");
        // cups-pdf writes its PDFs into `out`.
        if (!writeFile(configFile, "Out " + out.toUtf8() + "\nGrp root\n"))
            return QStringLiteral("cannot write %1").arg(configFile);
        daemon.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A test killed at its time-out takes its cupsd with it.
        daemon.process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // -f keeps cupsd in the foreground, so this QProcess is the daemon itself and terminate()
        // in the destructor reaches it.
        daemon.process->start(QStringLiteral("/usr/sbin/cupsd"),
                              {QStringLiteral("-f"), QStringLiteral("-c"), dir.filePath(QStringLiteral("cupsd.conf")),
                               QStringLiteral("-s"), dir.filePath(QStringLiteral("cups-files.conf"))});
        if (!daemon.process->waitForStarted(5000))
            return QStringLiteral("cupsd did not start");
        // lpstat -r is polled every 100 ms for up to 15 s until cupsd answers. If cupsd ends
        // meanwhile, the error log explains why.
        QElapsedTimer waited;
        waited.start();
        QString why;
        while (!(why = run(QStringLiteral("lpstat"), {QStringLiteral("-h"), server, QStringLiteral("-r")})).isEmpty() &&
               waited.elapsed() < 15000) {
            if (daemon.process->state() == QProcess::NotRunning)
                return QStringLiteral("cupsd ended: ") + readBytes(dir.filePath(QStringLiteral("log/error_log")));
            QTest::qWait(100);
        }
        if (!why.isEmpty())
            return QStringLiteral("cupsd does not answer: ") + why;
        // -E enables the queue. Its device URI "cups-pdf:/NAME" matches the configuration file
        // written above. The result is run()'s, so empty means the queue exists.
        return run(QStringLiteral("/usr/sbin/lpadmin"),
                   {QStringLiteral("-h"), server, QStringLiteral("-p"), queue, QStringLiteral("-E"),
                    QStringLiteral("-v"), QStringLiteral("cups-pdf:/") + queue, QStringLiteral("-P"),
                    QLatin1String(kPpd)});
    }
};

} // namespace

class TestOutputPrintProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printsToARealQueue()
    {
        Cups cups;
        // Each prerequisite that is missing skips the test with its reason instead of failing it.
        if (const QString why = cups.start(); !why.isEmpty())
            QSKIP(qPrintable(why));
        XDesktop desktop;
        if (const QString why = desktop.start(); !why.isEmpty())
            QSKIP(qPrintable(why));
        if (fakeTimeLibrary().isEmpty())
            QSKIP("faketime missing");

        QTemporaryDir dir;
        const QString collection = dir.filePath(QStringLiteral("Jahrestage.qav"));
        // With the faked date 14.12.2026, both anniversaries fall in the seven-day window: Bert on
        // that day, Anna two days later.
        QVERIFY(writeCollection(collection, {line(QStringLiteral("Anna Beispiel"), QStringLiteral("16.12.1990"),
                                                  QStringLiteral("Schütze"), 3, QStringLiteral("Schwester")),
                                             line(QStringLiteral("Bert Muster"), QStringLiteral("14.12.1970"),
                                                  QStringLiteral("Schütze"), 1, QStringLiteral("Kollege"))}));
        clearSettings();
        // The program loads this collection at start with a seven-day preview, which gives the
        // heading 14.12.2026 to 21.12.2026.
        WriteSetting(QLatin1String(section::Browser), QLatin1String(key::Standardsammlung), collection);
        WriteSetting(QLatin1String(section::Browser), QLatin1String(key::Basisvorschau), QStringLiteral("7"));
        WriteSetting(QLatin1String(section::Browser), QLatin1String(key::VersaeumtePruefen), QStringLiteral("0"));
        const QString script = dir.filePath(QStringLiteral("answers.txt"));
        // The scripted print dialog answers with the queue's name as its text, and that answer
        // appears in the log checked below.
        QVERIFY(writeFile(script, "text:" + cups.queue.toUtf8() + "\n"));

        QList<std::pair<QString, QString>> extra = desktop.env();
        extra.append({QStringLiteral("QAV_DIALOG_SCRIPT"), script});
        extra.append({QStringLiteral("CUPS_SERVER"), cups.server});
        // Fixes the program's clock at the base date the heading and row checks rely on.
        extra.append(fakeTimeAt(QStringLiteral("2026-12-14 10:00:00")));
        Child program;
        program.process->setProcessEnvironment(environment(extra));
        program.process->setWorkingDirectory(dir.path());
        program.process->start(QDir(binDir()).filePath(programFileName(Program::Output)), QStringList());
        QVERIFY(program.process->waitForStarted(10000));

        QString window;
        QVERIFY(QTest::qWaitFor(
            [&] {
                window = desktop.visibleWindow(
                    QLatin1Char('^') + QRegularExpression::escape(programCaption(Program::Output)) + QLatin1Char('$'));
                return !window.isEmpty();
            },
            20000));
        // The caption pattern is anchored at both ends, yet more than one window id may come back,
        // one per line; only the first is used.
        window = window.section(QLatin1Char('\n'), 0, 0);
        // Ctrl+P once the window has the keyboard (and has read its list).
        QTest::qWait(500);
        // --sync waits until the window is active, and --clearmodifiers keeps modifiers still held
        // from changing the key.
        xclient(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window},
                desktop.display);
        xclient(QStringLiteral("xdotool"),
                {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+p")}, desktop.display);

        // The dialog script logs each dialog it answers as a JSON line next to itself; the first
        // entry must be the print dialog.
        QVERIFY2(QTest::qWaitFor([&] { return !readJsonLines(script + QStringLiteral(".log")).isEmpty(); }, 15000),
                 "no print dialog");
        const QJsonObject box = readJsonLines(script + QStringLiteral(".log")).first();
        QCOMPARE(box.value(QStringLiteral("kind")).toString(), QStringLiteral("print"));
        QCOMPARE(box.value(QStringLiteral("text")).toString(), cups.queue);

        QString pdf;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         // Waits for any PDF in the output folder; the first one listed is taken.
                         const QStringList files = QDir(cups.out).entryList({QStringLiteral("*.pdf")}, QDir::Files);
                         if (files.isEmpty())
                             return false;
                         pdf = QDir(cups.out).filePath(files.first());
                         // cups-pdf writes the file in place: it is done when it ends in its trailer.
                         return readBytes(pdf).trimmed().endsWith("%%EOF");
                     },
                     30000),
                 qPrintable(QStringLiteral("nothing printed: ") +
                            readBytes(cups.dir.filePath(QStringLiteral("log/error_log")))));
        // The queue printed one page with something on it (cups-pdf turns the text into
        // drawings on its way through PostScript, so its file has no text to read).
        QCOMPARE(pdfInfo(pdf).value(QStringLiteral("Pages")), QStringLiteral("1"));
        // With no output name given, pdftoppm writes one grayscale picture at 30 dpi to stdout.
        QProcess render;
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("30"), pdf});
        QVERIFY(render.waitForFinished(20000));
        const QByteArray picture = render.readAllStandardOutput();
        // The first 20 bytes are skipped to pass the picture's header. Each remaining byte below
        // 128 counts as a dark pixel, so 200 of them mean the page is not blank.
        const qsizetype dark = std::count_if(picture.begin() + std::min<qsizetype>(picture.size(), 20), picture.end(),
                                             [](char c) { return uchar(c) < 128; });
        QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
        if (qEnvironmentVariableIsSet("QAV_PRINT_KEEP"))
            QFile::copy(pdf, qEnvironmentVariable("QAV_PRINT_KEEP") + QStringLiteral("/cups-output.pdf"));

        // What the program handed to the queue, as CUPS keeps it in its spool folder.
        const QStringList spooled =
            QDir(cups.dir.filePath(QStringLiteral("spool"))).entryList({QStringLiteral("d*")}, QDir::Files);
        // Spool files starting with "d" hold the documents of kept jobs; exactly one job must have
        // been sent.
        QCOMPARE(spooled.size(), 1);
        const QString document = cups.dir.filePath(QStringLiteral("spool/") + spooled.first());
        const QString heading = QStringLiteral("Jahrestage vom 14.12.2026 bis 21.12.2026");
        QCOMPARE(pdfInfo(document).value(QStringLiteral("Title")), heading);
        const QString text = pdfText(document);
        QVERIFY2(text.contains(heading), qPrintable(text));
        QVERIFY(lineWith(text, QStringLiteral("Bert Muster")).contains(QStringLiteral("14.12.1970")));
        // Bert's anniversary is on the base date and Anna's two days later, and the document lists
        // Bert first.
        QVERIFY2(text.indexOf(QStringLiteral("Bert Muster")) < text.indexOf(QStringLiteral("Anna Beispiel")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Seite 1 von 1")));
    }
};

QTEST_MAIN(TestOutputPrintProgram)
#include "test_outputprintprogram.moc"
