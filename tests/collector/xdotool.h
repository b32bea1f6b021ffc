#pragma once

// xdotool for the tests that drive the real program on a real X server.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

namespace qav::test {

// Its output, or nothing when it does not finish.
inline QString xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(10000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The collector's main window once it shows (the first, should there be more), waited for
// up to `timeoutMs`; empty when none shows.
inline QString collectorWindow(int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    QString window;
    while ((window = xdotool({"search", "--onlyvisible", "--name", "^QAV 2.0 - Sammlungen$"})).isEmpty() &&
           waited.elapsed() < timeoutMs)
        QTest::qWait(50);
    return window.section(QLatin1Char('\n'), 0, 0);
}

} // namespace qav::test
