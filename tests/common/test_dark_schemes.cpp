// Dark colour schemes on every window of the five programs: each text reads on the
// background it stands on, fixed by the design or taken from the scheme, and the line
// pictures keep a visible outline.

#include "everywindow.h"
#include "widgets/toolbarpictures.h"
#include "widgets/windowsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qav;
using namespace qav::test;

namespace {

// A scheme as qt6ct stores it: the colours of the active group in the order of
// QPalette::ColorRole. "darker" is one of qt6ct's own schemes.
QPalette qt6ctScheme(const char *colours)
{
    QPalette p;
    const QStringList list = QString::fromLatin1(colours).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int role = 0; role < list.size() && role < QPalette::NColorRoles; ++role) {
        if (role == QPalette::NoRole)
            continue;
        p.setColor(QPalette::ColorRole(role), QColor(list.at(role).trimmed()));
    }
    return p;
}

QPalette darker()
{
    return qt6ctScheme("#ffffffff, #ff424245, #ff979797, #ff5e5c5b, #ff302f2e, #ff4a4947, #ffffffff, #ffffffff, "
                       "#ffffffff, #ff3d3d3d, #ff222020, #ffe7e4e0, #ff12608a, #fff9f9f9, #ff0986d3, #ffa70b06, "
                       "#ff5c5b5a, #ffffffff, #ff3f3f36, #ffffffff, #80ffffff");
}

// The colours GTK's Adwaita:dark gives a Qt program through the gtk3 platform theme.
QPalette adwaitaDark()
{
    QPalette p(QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xec));
    p.setColor(QPalette::Text, QColor(0xee, 0xee, 0xec));
    p.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xec));
    p.setColor(QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
    p.setColor(QPalette::AlternateBase, QColor(0x36, 0x36, 0x36));
    p.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

// What a control's text is drawn on: its own background where it fills it (a push button
// its button face), else that of the nearest parent that fills its own, the window at last.
QColor backgroundOf(const QWidget *w)
{
    if (qobject_cast<const QPushButton *>(w))
        return w->palette().color(QPalette::Active, QPalette::Button);
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (p->autoFillBackground() || p->isWindow())
            return p->palette().color(QPalette::Active, p->backgroundRole());
    return w->palette().color(QPalette::Active, QPalette::Window);
}

QColor textColourOf(const QWidget *w)
{
    return w->palette().color(QPalette::Active,
                              qobject_cast<const QPushButton *>(w) ? QPalette::ButtonText : w->foregroundRole());
}

struct SchemeCase {
    const char *name;
    QPalette palette;
};

QList<SchemeCase> schemes()
{
    return {{"qt6ct darker", darker()}, {"Adwaita:dark", adwaitaDark()}};
}

// Of a picture drawn over `background`: the share of its rim (opaque pixels beside a
// transparent one) that stands out from the background as a graphic must (3:1).
double visibleRim(const QPixmap &picture, const QColor &background)
{
    const QImage img = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    QImage shown(img.size(), QImage::Format_ARGB32);
    shown.fill(background);
    QPainter(&shown).drawImage(0, 0, img);
    int rim = 0;
    int visible = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(img.pixel(x, y)) < 128)
                continue;
            bool besideEmpty = false;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx;
                const int ny = y + dy;
                besideEmpty = besideEmpty || (img.valid(nx, ny) && qAlpha(img.pixel(nx, ny)) < 128);
            }
            if (!besideEmpty)
                continue;
            ++rim;
            if (contrastRatio(shown.pixelColor(x, y), background) >= 3.0)
                ++visible;
        }
    return rim == 0 ? 1.0 : double(visible) / rim;
}

} // namespace

class DarkSchemesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { clearSettings(); }
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void textsReadOnTheirBackground_data()
    {
        QTest::addColumn<QPalette>("scheme");
        QTest::addColumn<int>("window");
        const auto windows = everyWindow();
        for (const SchemeCase &s : schemes())
            for (int i = 0; i < windows.size(); ++i)
                QTest::addRow("%s, %s", s.name, windows.at(i).first) << s.palette << i;
    }

    // Every label, check box, option button, group title and button of every window, on
    // each of its pages: its text against what it stands on, at least 4.5:1.
    void textsReadOnTheirBackground()
    {
        QFETCH(QPalette, scheme);
        QFETCH(int, window);
        QApplication::setPalette(scheme);
        FixedClock clock(QDate(2024, 5, 17));
        ScopedDialogs dialogs;
        SomeWindow made = everyWindow().at(window).second(clock);
        QStringList unreadable;
        for (QWidget *w : made.window->findChildren<QWidget *>()) {
            const bool textControl = qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w);
            if (!textControl || w->isHidden() || !w->isEnabled())
                continue;
            QString text = shownText(w);
            if (auto *g = qobject_cast<QGroupBox *>(w))
                text = g->title();
            if (text.trimmed().isEmpty())
                continue;
            const double ratio = contrastRatio(textColourOf(w), backgroundOf(w));
            if (ratio < 4.5)
                unreadable << QStringLiteral("%1 \"%2\" %3 on %4: %5")
                                  .arg(w->objectName(), text.left(30), textColourOf(w).name(), backgroundOf(w).name())
                                  .arg(ratio, 0, 'f', 2);
        }
        for (QGroupBox *g : made.window->findChildren<QGroupBox *>()) {
            if (g->isHidden() || g->title().isEmpty())
                continue;
            const double ratio = contrastRatio(g->palette().color(QPalette::WindowText), backgroundOf(g));
            if (ratio < 4.5)
                unreadable << QStringLiteral("%1 \"%2\": %3").arg(g->objectName(), g->title()).arg(ratio, 0, 'f', 2);
        }
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QLatin1String("\n"))));
    }

    void picturesKeepAnOutline_data()
    {
        QTest::addColumn<QPalette>("scheme");
        QTest::addColumn<QString>("picture");
        for (const SchemeCase &s : schemes()) {
            // The output's list views and font, the collector's "Einträge" (the report
            // picture), and the rest of the tool bars.
            for (int n : {1, 2, 3, 4, 5, 9, 14, 15, 17, 18, 21, 22, 23, 24, 26, 28})
                QTest::addRow("%s, tool bar %d", s.name, n) << s.palette << QString::number(n);
            QTest::addRow("%s, eye", s.name) << s.palette << QStringLiteral(":/qav/eye.png");
        }
    }

    // Drawn on the scheme's window colour, at least nine tenths of each picture's rim
    // stand out from it.
    void picturesKeepAnOutline()
    {
        QFETCH(QPalette, scheme);
        QFETCH(QString, picture);
        QApplication::setPalette(scheme);
        bool number = false;
        const int n = picture.toInt(&number);
        const QIcon icon = number ? toolbarPicture(n) : suitePicture(picture);
        for (int size : {14, 24, 32}) {
            const double share = visibleRim(icon.pixmap(size, size), scheme.color(QPalette::Window));
            QVERIFY2(share >= 0.9, qPrintable(QStringLiteral("%1 px: %2").arg(size).arg(share)));
        }
    }
};

QTEST_MAIN(DarkSchemesTest)
#include "test_dark_schemes.moc"
