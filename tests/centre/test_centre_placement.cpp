// The real control centre under a real X server with a window manager (Xvfb and openbox):
// a stored position at the screen's end keeps the whole window, frame and title bar
// included, on the screen. Without a window manager there is no frame to allow for, so
// the offscreen tests cannot show this.

#include "core/settings.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace qav;
using namespace qav::test;

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// A process of the test that is ended (and waited for) when the test ends, however it ends.
struct Child {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    ~Child()
    {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }
};

// The output of a short X client run on `display`.
QString xclient(const QString &program, const QStringList &args, const QString &display)
{
    const RunResult r = run(program, args, environment({{QStringLiteral("DISPLAY"), display}}), QString(), 10000);
    return r.finished && r.exitCode == 0 ? QString::fromUtf8(r.out) : QString();
}

int field(const QString &text, const QString &name)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QRegularExpression::escape(name) + QStringLiteral(":\\s*(-?\\d+)")).match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The window's outer rectangle (the frame the window manager drew around it); empty while
// the window is not shown or its frame is not known yet.
QRect frameOf(const QString &window, const QString &display, QString *seen)
{
    const QString info = xclient(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}, display);
    const QString extents = xclient(QStringLiteral("xprop"),
                                    {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")}, display);
    *seen = info.simplified() + QLatin1Char(' ') + extents.simplified();
    if (!info.contains(QLatin1String("IsViewable")))
        return QRect();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)")).match(extents);
    if (!m.hasMatch())
        return QRect();
    const int left = m.captured(1).toInt(), right = m.captured(2).toInt();
    const int top = m.captured(3).toInt(), bottom = m.captured(4).toInt();
    if (left + right + top + bottom == 0)
        return QRect();
    const QRect client(field(info, QStringLiteral("Absolute upper-left X")),
                       field(info, QStringLiteral("Absolute upper-left Y")), field(info, QStringLiteral("Width")),
                       field(info, QStringLiteral("Height")));
    return client.adjusted(-left, -top, right, bottom);
}

} // namespace

class TestCentrePlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedPositionAtTheEndKeepsTheFrameOnScreen();
};

void TestCentrePlacement::storedPositionAtTheEndKeepsTheFrameOnScreen()
{
    for (const char *tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/setup.sh installs it)").arg(tool)));

    // An X server on a display no one else uses: it names the free one it took.
    Child xserver;
    xserver.process->setProgram(QStandardPaths::findExecutable(QStringLiteral("Xvfb")));
    xserver.process->setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                   QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight),
                                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    xserver.process->start();
    QVERIFY(xserver.process->waitForStarted(10000));
    QDeadlineTimer ready(60000);
    QByteArray number;
    while (!number.endsWith('\n') && !ready.hasExpired() && xserver.process->state() == QProcess::Running) {
        xserver.process->waitForReadyRead(200);
        number += xserver.process->readAllStandardOutput();
    }
    QVERIFY2(number.trimmed().toInt() > 0 || number.trimmed() == "0", number.constData());
    const QString display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    Child wm;
    wm.process->setProcessEnvironment(environment({{QStringLiteral("DISPLAY"), display}}));
    wm.process->setProgram(QStandardPaths::findExecutable(QStringLiteral("openbox")));
    wm.process->setArguments({QStringLiteral("--sm-disable")});
    wm.process->start();
    QVERIFY(wm.process->waitForStarted(10000));
    // The window manager runs once it names itself on the root window.
    while (!xclient(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                    display)
                .contains(QLatin1String("window id")) &&
           !ready.hasExpired())
        QTest::qWait(100);
    QVERIFY2(!ready.hasExpired(), "openbox did not start");

    // Far beyond the bottom right: the window belongs in the corner, frame and all.
    QVERIFY(WriteSetting(QLatin1String(section::Browser), QLatin1String(key::Top), QStringLiteral("99999")));
    QVERIFY(WriteSetting(QLatin1String(section::Browser), QLatin1String(key::Left), QStringLiteral("99999")));
    Child centre;
    centre.process->setProcessEnvironment(environment(
        {{QStringLiteral("DISPLAY"), display}, {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}}));
    centre.process->setProgram(binDir() + QStringLiteral("/QAV20- Zentrale"));
    centre.process->start();
    QVERIFY(centre.process->waitForStarted(10000));

    QString window;
    QRect frame;
    QString seen;
    const QRect screen(0, 0, kScreenWidth, kScreenHeight);
    // The frame is drawn after the window appears, and the window may be placed again then:
    // wait until it has come to rest in the corner (or the time is up).
    while (!ready.hasExpired() && centre.process->state() == QProcess::Running) {
        if (window.isEmpty())
            window = xclient(QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                              QStringLiteral("^QAV 2\\.0 - Zentrale$")},
                             display)
                         .section(QLatin1Char('\n'), 0, 0)
                         .trimmed();
        if (!window.isEmpty()) {
            frame = frameOf(window, display, &seen);
            if (!frame.isEmpty() && frame.bottomRight() == screen.bottomRight())
                break;
        }
        QTest::qWait(100);
    }
    QVERIFY2(centre.process->state() == QProcess::Running, centre.process->readAllStandardError().constData());
    QVERIFY2(!window.isEmpty(), "the window was not shown");
    const QString where = QStringLiteral("frame %1,%2 %3x%4; %5")
                              .arg(frame.x())
                              .arg(frame.y())
                              .arg(frame.width())
                              .arg(frame.height())
                              .arg(seen);
    QVERIFY2(!frame.isEmpty(), qPrintable(where));
    QVERIFY2(screen.contains(frame), qPrintable(where));
    QVERIFY2(frame.bottomRight() == screen.bottomRight(), qPrintable(where));
    // The frame really is there: the window is more than its client area.
    QVERIFY2(frame.height() > frame.width() / 4, qPrintable(where));
}

QTEST_MAIN(TestCentrePlacement)
#include "test_centre_placement.moc"
