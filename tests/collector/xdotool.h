#pragma once

// xdotool for the tests that drive the real program on a real X server: its output, or
// nothing when it does not finish.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qav::test {

inline QString xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(10000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace qav::test
