/*
 * Starts and queries an X desktop of Xvfb, openbox and optionally trayer, each held by a Child
 * whose destructor ends it. start checks every tool before starting anything, then starts the
 * three in order, each only once the previous one is seen ready, against one 60 s deadline shared
 * by all waits. xclient runs short X tools against the chosen display, and visibleWindow and
 * viewable build on it.
 */
#include "xdesktop.h"

#include "testsupport.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QTest>

namespace qav::test {

Child::~Child()
{
    // SIGTERM first, then SIGKILL when the process has not ended within 5 s; each wait is bounded
    // so a destructor cannot hang.
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

QString xclient(const QString &program, const QStringList &args, const QString &display)
{
    const RunResult r = run(program, args, environment({{QStringLiteral("DISPLAY"), display}}), QString(), 10000);
    // Only a finished run with exit code 0 gives output; a timeout or a failure gives an empty
    // string.
    return r.finished && r.exitCode == 0 ? QString::fromUtf8(r.out) : QString();
}

QString XDesktop::start(bool withTray)
{
    QStringList tools{QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("xprop"),
                      QStringLiteral("xdotool"), QStringLiteral("xwininfo")};
    if (withTray)
        tools << QStringLiteral("trayer");
    // The first missing tool is named before any process is started.
    for (const QString &tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool + QStringLiteral(" (not installed; scripts/setup.sh installs it)");

    // -displayfd: the server takes a free display and names it, so parallel tests never meet.
    xserver.process->setProgram(QStandardPaths::findExecutable(QStringLiteral("Xvfb")));
    xserver.process->setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                   QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(kWidth).arg(kHeight),
                                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    xserver.process->start();
    if (!xserver.process->waitForStarted(10000))
        return QStringLiteral("Xvfb");
    QDeadlineTimer ready(60000);
    QByteArray number;
    // Reads until the line ends, stopping early when Xvfb exits or the deadline passes; with
    // "-displayfd 1" the number arrives on standard output.
    while (!number.endsWith('\n') && !ready.hasExpired() && xserver.process->state() == QProcess::Running) {
        xserver.process->waitForReadyRead(200);
        number += xserver.process->readAllStandardOutput();
    }
    if (!number.endsWith('\n'))
        return QStringLiteral("Xvfb display");
    // A line "7\n" becomes the display ":7".
    display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    wm.process->setProcessEnvironment(environment({{QStringLiteral("DISPLAY"), display}}));
    wm.process->start(QStandardPaths::findExecutable(QStringLiteral("openbox")), {QStringLiteral("--sm-disable")});
    if (!wm.process->waitForStarted(10000))
        return QStringLiteral("openbox");
    // The window manager runs once it names itself on the root window.
    while (!xclient(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                    display)
                .contains(QLatin1String("window id")) &&
           !ready.hasExpired())
        QTest::qWait(100);
    // The deadline is shared with Xvfb's wait, so a slow server leaves openbox less time.
    if (ready.hasExpired())
        return QStringLiteral("openbox check");
    if (!withTray)
        return QString();
    tray.process->setProcessEnvironment(environment({{QStringLiteral("DISPLAY"), display}}));
    tray.process->start(QStandardPaths::findExecutable(QStringLiteral("trayer")), {});
    if (!tray.process->waitForStarted(10000))
        return QStringLiteral("trayer");
    // The tray is there once its panel window is.
    while (xclient(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("trayer")}, display)
               .trimmed()
               .isEmpty() &&
           !ready.hasExpired())
        QTest::qWait(100);
    // A fixed pause after the panel window appears, before the tray counts as ready.
    QTest::qWait(300);
    return ready.hasExpired() ? QStringLiteral("trayer window") : QString();
}

QList<std::pair<QString, QString>> XDesktop::env() const
{
    return {{QStringLiteral("DISPLAY"), display}, {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}};
}

QString XDesktop::visibleWindow(const QString &pattern) const
{
    // Only the first line of xdotool's output, the first matching window id, is kept.
    return xclient(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern},
                   display)
        .section(QLatin1Char('\n'), 0, 0)
        .trimmed();
}

bool XDesktop::viewable(const QString &window) const
{
    // xwininfo prints the map state; "IsViewable" appears for a mapped window whose ancestors are
    // mapped too.
    return xclient(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}, display)
        .contains(QLatin1String("IsViewable"));
}

} // namespace qav::test
