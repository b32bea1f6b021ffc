// Times qavimor on a collection of 100 000 entries and remind(1) on the same birthdays as
// REM lines with the same seven-day window, alternating the two in one run, in two cases:
// no entry due (most days), and birthdays spread over the whole year (about one in fifty
// due, each printed). Prints both figures; the goal is qavimor under 0.7 times remind.
#include "besideremind.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using namespace bench;

// Both files for birthdays from `first` days after today on, spread over `spread` days.
void writeBirthdays(const QString &collection, const QString &reminders, int first, int spread)
{
    const QDate today = QDate::currentDate();
    QByteArray qav, rem;
    qav.reserve(kEntries * 48);
    rem.reserve(kEntries * 40);
    for (int i = 0; i < kEntries; ++i) {
        // Entry i falls first + i % spread days from today. For example, with first 10 and spread
        // 340, i = 345 is due in 15 days.
        QDate d = today.addDays(first + i % spread);
        // 29 February moves to 1 March, because the birth years 1920..2009 are mostly not leap
        // years.
        if (d.month() == 2 && d.day() == 29)
            d = d.addDays(1);
        const int year = 1920 + i % 90;
        const QByteArray name = "Person " + QByteArray::number(i);
        // One CRLF-ended line per entry: the quoted name, the date as dd.MM.yyyy, an empty field,
        // 1, and an empty field.
        qav += "\"" + name + "\",\"" + QByteArray::number(d.day()).rightJustified(2, '0') + "." +
               QByteArray::number(d.month()).rightJustified(2, '0') + "." + QByteArray::number(year) +
               "\",\"\",1,\"\"\r\n";
        // remind's +kDays warns the same number of days ahead as the window in the settings.
        rem += "REM " + QByteArray::number(d.day()) + " " + kMonths[d.month() - 1] + " +" + QByteArray::number(kDays) +
               " MSG " + name + "\n";
    }
    writeAll(collection, qav);
    writeAll(reminders, rem);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const QString remind = QStandardPaths::findExecutable(QStringLiteral("remind"));
    if (remind.isEmpty()) {
        std::fprintf(stderr, "remind is not installed (apt-get install remind)\n");
        return 2;
    }

    QTemporaryDir dir;
    const QString collection = dir.filePath(QStringLiteral("jahrestage.qav"));
    const QString reminders = dir.filePath(QStringLiteral("jahrestage.rem"));
    // The settings file holds kDays and the collection path. It lies in the folder that
    // XDG_CONFIG_HOME names below.
    writeAll(dir.filePath(QStringLiteral("config/QAV20/QAV20.ini")),
             "[Browser]\nBasisvorschau=" + QByteArray::number(kDays) + "\nStandardsammlung=" + collection.toUtf8() +
                 "\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    // Without DISPLAY or WAYLAND_DISPLAY, neither program is handed a display.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));

    struct Case {
        const char *title;
        int first, spread;
    };
    bool met = true;
    // The first case puts every birthday 10 to 349 days ahead, outside the seven-day window. The
    // second spreads them over 0 to 364 days.
    for (const Case &c : {Case{"no entry due", kDays + 3, 340}, Case{"spread over the year", 0, 365}}) {
        writeBirthdays(collection, reminders, c.first, c.spread);
        QList<qint64> ours, theirs;
        qsizetype due = -1;
        for (int i = 0; i < repetitions; ++i) {
            const Timing q = timeRun(QStringLiteral(QAV_CLI_PATH), {}, env);
            const Timing r = timeRun(remind, {QStringLiteral("-q"), reminders}, env);
            // ms < 0 means timeRun saw a start or finish timeout.
            if (q.ms < 0 || q.exitCode != 0 || r.ms < 0) {
                std::fprintf(stderr, "a run did not end cleanly (qavimor exit %d)\n", q.exitCode);
                return 1;
            }
            // Both list the same birthdays.
            const qsizetype qDue = q.out.count("Person "), rDue = r.out.count("Person ");
            if (qDue != rDue) {
                std::fprintf(stderr, "qavimor lists %lld entries, remind %lld\n", qlonglong(qDue), qlonglong(rDue));
                return 1;
            }
            due = qDue;
            ours << q.ms;
            theirs << r.ms;
        }
        // The two programs alternate within each repetition, so slow periods of the machine hit
        // both alike.
        const qint64 qm = median(ours), rm = median(theirs);
        std::printf("%d entries, window %d days, %s (%lld due), %d runs each (median, min):\n", kEntries, kDays,
                    c.title, qlonglong(due), repetitions);
        std::printf("  qavimor: %lld ms (min %lld ms)\n", qm, *std::min_element(ours.begin(), ours.end()));
        std::printf("  remind : %lld ms (min %lld ms)\n", rm, *std::min_element(theirs.begin(), theirs.end()));
        // The rm > 0 guard avoids dividing by zero when remind finishes in under a millisecond.
        std::printf("  ratio %.2f, goal (qavimor < 0.7 x remind): %s\n", rm > 0 ? double(qm) / double(rm) : 0.0,
                    qm < 0.7 * rm ? "met" : "NOT met");
        met = met && qm < 0.7 * rm;
    }
    // Exit code 3 means at least one case missed the 0.7 goal.
    return met ? 0 : 3;
}
