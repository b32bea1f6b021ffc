// Every picture of the suite is at hand in twice its size, drawn for it: the tool bar
// pictures, the symbols, the status and tray pictures and the program icon stay sharp on
// screens at 150 % and 200 %.
#include "widgets/statusindicators.h"
#include "widgets/toolbarpictures.h"

#include <QDirIterator>
#include <QLabel>
#include <QPixmap>
#include <QStatusBar>
#include <QTest>

using namespace qav;

namespace {
QImage plain(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// True when `large` is no more than `small` blown up the way Qt does it, smoothed and so
// blurred. (A picture of whole-pixel squares drawn at 200 % rightly equals the small one with
// each pixel doubled, so that is no sign of a copy.)
bool isUpscaled(const QImage &large, const QImage &small)
{
    QImage up = plain(small).scaled(large.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    up.setDevicePixelRatio(large.devicePixelRatio());
    return plain(large) == up;
}
} // namespace

class PicturesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filesComeInTwiceTheSize_data()
    {
        QTest::addColumn<QString>("path");
        int symbols = 0;
        QDirIterator it(QStringLiteral(":/qav"), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String("@2x")))
                continue;
            paths << path;
            symbols += path.contains(QLatin1String("/symbols/"));
        }
        paths.sort();
        QCOMPARE(symbols, 56);
        for (const QString &path : paths)
            QTest::newRow(qPrintable(path.mid(6))) << path;
    }
    void filesComeInTwiceTheSize()
    {
        QFETCH(QString, path);
        const QImage one(path);
        QVERIFY(!one.isNull());
        for (qreal ratio : {2.0, 1.5}) {
            const QPixmap pm = suitePicture(path).pixmap(one.size(), ratio);
            QCOMPARE(pm.devicePixelRatio(), ratio);
            QCOMPARE(pm.deviceIndependentSize().toSize(), one.size());
            QVERIFY2(!isUpscaled(pm.toImage(), one), "blown up from the small picture");
        }
        const QPixmap twice = suitePicture(path).pixmap(one.size(), 2.0);
        QCOMPARE(twice.size(), one.size() * 2);
        // The drawn large file itself, not a copy computed from the small one.
        QString file = path;
        file.insert(file.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
        QCOMPARE(plain(twice.toImage()), plain(QImage(file)));
    }

    void toolbarPicturesAreDrawnInDevicePixels_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<qreal>("ratio");
        for (int n = 1; n <= 27; ++n) {
            if (n >= 11 && n <= 13)
                continue; // no picture has these numbers
            for (qreal ratio : {1.5, 2.0})
                QTest::addRow("%d at %.1f", n, ratio) << n << ratio;
        }
    }
    void toolbarPicturesAreDrawnInDevicePixels()
    {
        QFETCH(int, number);
        QFETCH(qreal, ratio);
        const QIcon icon = toolbarPicture(number);
        const QImage one = icon.pixmap(QSize(24, 24), 1.0).toImage();
        const QPixmap large = icon.pixmap(QSize(24, 24), ratio);
        QCOMPARE(large.size(), QSize(qRound(24 * ratio), qRound(24 * ratio)));
        QCOMPARE(large.devicePixelRatio(), ratio);
        QVERIFY2(!isUpscaled(large.toImage(), one), "blown up from the 24-pixel picture");
        // A shrunk copy of the large one still shows the same picture (not something else).
        const QImage back = plain(large.toImage()).scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int differing = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                differing += qAbs(qAlpha(back.pixel(x, y)) - qAlpha(plain(one).pixel(x, y))) > 128;
        QVERIFY2(differing < 24, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
    }

    // The status pictures are handed to their labels in the application's device pixels.
    void statusPicturesFollowTheScreen()
    {
        StatusIndicators indicators;
        QStatusBar bar;
        indicators.addTo(&bar);
        const QLabel *ready = bar.findChild<QLabel *>(QStringLiteral("readyIndicator"));
        QVERIFY(ready);
        QCOMPARE(ready->pixmap().devicePixelRatio(), qApp->devicePixelRatio());
        QCOMPARE(ready->pixmap().deviceIndependentSize().toSize(), QSize(16, 16));
    }
};

int main(int argc, char **argv)
{
    // A screen at 200 %, as a user's desktop scaling sets it.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    PicturesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_pictures.moc"
