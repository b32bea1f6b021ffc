// A larger desktop font on every window of the five programs: no text of a button, check
// box, option button or label is cut, and no two visible controls side by side overlap.

#include "everywindow.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace qav;
using namespace qav::test;

namespace {

// The room a control gives its text.
int textRoom(QWidget *w)
{
    if (auto *b = qobject_cast<QPushButton *>(w)) {
        QStyleOptionButton o;
        o.initFrom(b);
        o.text = b->text();
        return b->style()->subElementRect(QStyle::SE_PushButtonContents, &o, b).width();
    }
    if (auto *b = qobject_cast<QCheckBox *>(w)) {
        QStyleOptionButton o;
        o.initFrom(b);
        o.text = b->text();
        return b->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, b).width();
    }
    if (auto *b = qobject_cast<QRadioButton *>(w)) {
        QStyleOptionButton o;
        o.initFrom(b);
        o.text = b->text();
        return b->style()->subElementRect(QStyle::SE_RadioButtonContents, &o, b).width();
    }
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->contentsRect().width() - 2 * l->margin() - std::max(0, l->indent());
    return w->width();
}

bool isControl(const QWidget *w)
{
    if (qobject_cast<const QToolButton *>(w))
        return !qobject_cast<const QToolBar *>(w->parentWidget()); // a tool bar's pictures lie in their bar
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QAbstractItemView *>(w) ||
           qobject_cast<const QGroupBox *>(w) || (qobject_cast<const QLabel *>(w) && !shownText(w).isEmpty());
}

// Where a control draws: a label only where its text stands (transparent labels of the
// design may touch by a pixel), any other control its whole rectangle.
QRect drawnArea(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w)) {
        const QRect room = l->contentsRect();
        const QSize size = l->wordWrap() ? QSize(room.width(), std::min(room.height(), l->heightForWidth(l->width())))
                                         : l->fontMetrics().size(0, shownText(l));
        const QRect text = QStyle::alignedRect(l->layoutDirection(), l->alignment(), size, room);
        return text.translated(l->pos());
    }
    return w->geometry();
}

// What is wrong in the window as it is shown now: cut texts and overlapping siblings.
QStringList faults(QWidget *window)
{
    QStringList out;
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (!w->isVisibleTo(window) || qobject_cast<QToolButton *>(w))
            continue;
        const QString text = shownText(w);
        if (text.trimmed().isEmpty())
            continue;
        auto *label = qobject_cast<QLabel *>(w);
        if (label && label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height() + 1)
                out << QStringLiteral("%1 \"%2\" needs %3 px height, has %4")
                           .arg(w->objectName(), text.left(30))
                           .arg(needed)
                           .arg(label->height());
            continue;
        }
        // A line that cuts its own text with "…" and keeps it whole elsewhere is not cut.
        if (text.endsWith(QChar(0x2026)))
            continue;
        int widest = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
        if (widest > textRoom(w))
            out << QStringLiteral("%1 \"%2\" needs %3 px, has %4")
                       .arg(w->objectName(), text.left(30))
                       .arg(widest)
                       .arg(textRoom(w));
    }
    for (QWidget *w : all) {
        if (!isControl(w) || !w->isVisibleTo(window))
            continue;
        for (QObject *o : w->parentWidget()->children()) {
            auto *other = qobject_cast<QWidget *>(o);
            if (!other || other <= w || !isControl(other) || !other->isVisibleTo(window))
                continue;
            if (drawnArea(w).intersects(drawnArea(other)))
                out << QStringLiteral("%1 overlaps %2").arg(w->objectName(), other->objectName());
        }
    }
    return out;
}

} // namespace

class LargerFontsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_designed = QApplication::font(); }
    void init() { clearSettings(); }
    void cleanup() { QApplication::setFont(m_designed); }

    void nothingCutNothingOverlaps_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("window");
        const auto windows = everyWindow();
        for (double points : {0.0, 11.0, 13.0})
            for (int i = 0; i < windows.size(); ++i)
                QTest::addRow("%s, %s",
                              points == 0    ? "designed font"
                              : points == 11 ? "11 pt"
                                             : "13 pt",
                              windows.at(i).first)
                    << points << i;
    }

    // Every page of every window: each stacked page (tabs, wizard pages) in turn.
    void nothingCutNothingOverlaps()
    {
        QFETCH(double, points);
        QFETCH(int, window);
        if (points > 0) {
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setPointSizeF(points);
            QApplication::setFont(f);
        }
        FixedClock clock(QDate(2024, 5, 17));
        ScopedDialogs dialogs;
        SomeWindow made = everyWindow().at(window).second(clock);
        made.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(made.window));
        QStringList found = faults(made.window);
        for (QStackedWidget *stack : made.window->findChildren<QStackedWidget *>()) {
            for (int i = 0; i < stack->count(); ++i) {
                stack->setCurrentIndex(i);
                QCoreApplication::processEvents();
                for (const QString &f : faults(made.window))
                    if (!found.contains(f))
                        found << f;
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1String("\n"))));
    }

private:
    QFont m_designed;
};

QTEST_MAIN(LargerFontsTest)
#include "test_larger_fonts.moc"
