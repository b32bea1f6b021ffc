// Times the real controller (offscreen, window hidden, idle test on, no hit) on a
// collection of 100 000 entries, and remind(1) on the same birthdays as REM lines with
// the same seven-day window, alternating the two in one run. Prints both figures.
#include "besideremind.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using namespace bench;

// Builds a temporary home holding a generated collection, a matching remind file, an empty dialog
// script and a config, then runs the controller and remind one after the other in each repetition.
// It stops at the first unclean run of either and prints median and minimum times.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The first argument sets the number of runs and is raised to at least 1, so "0" or a
    // non-number gives one run; without an argument there are five.
    const int repetitions = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const QString remind = QStandardPaths::findExecutable(QStringLiteral("remind"));
    // Exit code 2 keeps a missing remind apart from a failed run, which exits with 1.
    if (remind.isEmpty()) {
        std::fprintf(stderr, "remind is not installed (apt-get install remind)\n");
        return 2;
    }

    QTemporaryDir dir;
    const QString collection = dir.filePath(QStringLiteral("jahrestage.qav"));
    const QString reminders = dir.filePath(QStringLiteral("jahrestage.rem"));
    const QString script = dir.filePath(QStringLiteral("dialogs.txt"));

    // Birthdays spread over the year but never within the window: the run reads all
    // entries and finds no hit (the case that happens on most days).
    const QDate today = QDate::currentDate();
    QByteArray qav, rem;
    qav.reserve(kEntries * 48);
    rem.reserve(kEntries * 40);
    for (int i = 0; i < kEntries; ++i) {
        // The offset runs from kDays + 3 to kDays + 342 days, since i % 340 ranges over 0 to 339;
        // entry 0 falls kDays + 3 days after today.
        QDate d = today.addDays(kDays + 3 + i % 340);
        // The birth years 1920 + i % 90 are mostly not leap years, so a 29 February would be no
        // valid date in the stored year and is moved to 1 March.
        if (d.month() == 2 && d.day() == 29)
            d = d.addDays(1);
        const int year = 1920 + i % 90;
        const QByteArray name = "Person " + QByteArray::number(i);
        // The date is written as dd.MM.yyyy with zero padding; day 3 of July in year 1925 gives
        // "03.07.1925".
        qav += "\"" + name + "\",\"" + QByteArray::number(d.day()).rightJustified(2, '0') + "." +
               QByteArray::number(d.month()).rightJustified(2, '0') + "." + QByteArray::number(year) +
               "\",\"\",1,\"\"\r\n";
        // The REM line carries the unpadded day, the month name from kMonths and "+kDays", so
        // remind warns over the same number of days as the controller's window.
        rem += "REM " + QByteArray::number(d.day()) + " " + kMonths[d.month() - 1] + " +" + QByteArray::number(kDays) +
               " MSG " + name + "\n";
    }
    writeAll(collection, qav);
    writeAll(reminders, rem);
    writeAll(script, QByteArray());
    // The file lies below the folder that XDG_CONFIG_HOME points to further down, and
    // Basisvorschau takes kDays, so both programs look ahead equally far.
    writeAll(dir.filePath(QStringLiteral("config/QAV20/QAV20.ini")),
             "[Browser]\nShowLLT=0\nLeerlauftest=1\nversaeumte pruefen=0\nBasisvorschau=" + QByteArray::number(kDays) +
                 "\nsound=0\nStandardsammlung=" + collection.toUtf8() + "\n");
    QDir().mkpath(dir.filePath(QStringLiteral("runtime")));
    // The runtime folder is made owner-only, as XDG_RUNTIME_DIR is required to be.
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    // Offscreen lets the controller run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QAV_DIALOG_SCRIPT"), script);

    QList<qint64> controllerMs, remindMs;
    for (int i = 0; i < repetitions; ++i) {
        // Running both programs within one repetition exposes them to the same load on the
        // machine.
        const Timing c = timeRun(QStringLiteral(QAV_CONTROLLER_PATH), {}, env);
        const Timing r = timeRun(remind, {QStringLiteral("-q"), reminders}, env);
        // A negative time, a nonzero exit code or a log file beside the dialog script each count
        // as an unclean end.
        if (c.ms < 0 || c.exitCode != 0 || QFile::exists(script + QStringLiteral(".log"))) {
            std::fprintf(stderr, "the controller did not end cleanly (exit %d)\n", c.exitCode);
            return 1;
        }
        // Output naming a person would be a hit, which the generated dates rule out.
        if (r.ms < 0 || r.out.contains("Person")) {
            std::fprintf(stderr, "remind did not run as expected\n");
            return 1;
        }
        controllerMs << c.ms;
        remindMs << r.ms;
    }

    const qint64 cm = median(controllerMs), rm = median(remindMs);
    std::printf("%d entries, window %d days, no hit, %d runs each (median, min):\n", kEntries, kDays, repetitions);
    std::printf("  QAV20- Kontrolleur: %lld ms (min %lld ms)\n", cm,
                *std::min_element(controllerMs.begin(), controllerMs.end()));
    std::printf("  remind            : %lld ms (min %lld ms)\n", rm,
                *std::min_element(remindMs.begin(), remindMs.end()));
    // The goal compares the medians only; the minimums are just printed.
    std::printf("  goal (controller <= remind): %s\n", cm <= rm ? "met" : "NOT met");
    return 0;
}
