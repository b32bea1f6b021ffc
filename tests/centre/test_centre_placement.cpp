// The real control centre under a real X server with a window manager (Xvfb and openbox):
// a stored position at the screen's end keeps the whole window, frame and title bar
// included, on the screen. Without a window manager there is no frame to allow for, so
// the offscreen tests cannot show this.

#include "core/settings.h"
#include "testsupport.h"
#include "xdesktop.h"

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
    XDesktop desktop;
    QCOMPARE(desktop.start(), QString());
    const QString display = desktop.display;

    // Far beyond the bottom right: the window belongs in the corner, frame and all.
    QVERIFY(WriteSetting(QLatin1String(section::Browser), QLatin1String(key::Top), QStringLiteral("99999")));
    QVERIFY(WriteSetting(QLatin1String(section::Browser), QLatin1String(key::Left), QStringLiteral("99999")));
    Child centre;
    centre.process->setProcessEnvironment(environment(desktop.env()));
    centre.process->setProgram(binDir() + QStringLiteral("/QAV20- Zentrale"));
    centre.process->start();
    QVERIFY(centre.process->waitForStarted(10000));

    QString window;
    QRect frame;
    QString seen;
    const QRect screen(0, 0, XDesktop::kWidth, XDesktop::kHeight);
    QDeadlineTimer ready(60000);
    // The frame is drawn after the window appears, and the window may be placed again then:
    // wait until it has come to rest in the corner (or the time is up).
    while (!ready.hasExpired() && centre.process->state() == QProcess::Running) {
        if (window.isEmpty())
            window = desktop.visibleWindow(QStringLiteral("^QAV 2\\.0 - Zentrale$"));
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
