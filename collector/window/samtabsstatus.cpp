// The collector's main window, its status bar: the collection's name, the entry count, the
// ready and busy indicators, the status text, time and date.

#include "core/clock.h"
#include "widgets/spokenlabel.h"
#include "widgets/statusindicators.h"
#include "widgets/toolbarpictures.h"
#include "window/samtabs.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace qav {

namespace {

// Panel 1: the collection's name, shortened in its middle to the room it gets; the tool
// tip holds it whole.
class NamePanel : public QLabel {
public:
    explicit NamePanel(QWidget *parent) : QLabel(parent)
    {
        // The Ignored horizontal policy keeps a long name from widening the row; the layout hands
        // out the width and elide() fits the text to it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setAccessibleDescription(QStringLiteral("Sammlung"));
    }
    QString name() const { return m_name; }
    // The whole name is kept, and the tool tip and accessible name carry it in full; only the
    // shown text is shortened.
    void setName(const QString &name)
    {
        m_name = name;
        setToolTip(name);
        setAccessibleName(name);
        elide();
    }

protected:
    // Each change of width shortens the name again from the whole name kept in m_name, so a panel
    // that grows shows more of it again.
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide()
    {
        // Four pixels are kept free beside the text, and the clamp keeps a panel narrower than
        // that from passing a negative width.
        setText(fontMetrics().elidedText(m_name, Qt::ElideMiddle, std::max(0, contentsRect().width() - 4)));
    }
    QString m_name;
};

} // namespace

void SamTabs::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("SB1"));
    bar->setSizeGripEnabled(false);
    bar->installEventFilter(this);
    auto *row = new QWidget(bar);
    row->setObjectName(QStringLiteral("SB1Panels"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 2, 0);
    layout->setSpacing(2);
    m_indicators = new StatusIndicators(this);
    // Names the label "panel" plus its number and gives it the sunken frame of a status panel.
    auto framed = [row](QLabel *l, int number) {
        l->setObjectName(QStringLiteral("panel%1").arg(number));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return l;
    };
    // Wraps a panel in one sunken box with a 14 by 14 picture on its left; the panel drops its own
    // frame so only the box shows one, and stretch 1 gives it the box's spare width.
    auto withPicture = [row](QLabel *panel, int picture) {
        auto *box = new QFrame(row);
        box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        auto *l = new QHBoxLayout(box);
        l->setContentsMargins(2, 0, 2, 0);
        l->setSpacing(3);
        auto *pic = new QLabel(box);
        pic->setPixmap(toolbarPicture(picture).pixmap(14, 14));
        l->addWidget(pic);
        l->addWidget(panel, 1);
        panel->setFrameStyle(QFrame::NoFrame);
        return box;
    };
    // The indexes 1 to 7 match the panel numbers that panel() and panelText() take.
    m_panels[1] = new NamePanel(row);
    m_panels[1]->setObjectName(QStringLiteral("panel1"));
    m_panels[2] = new QLabel(row);
    m_panels[2]->setObjectName(QStringLiteral("panel2"));
    m_panels[3] = m_indicators->readyPanel();
    m_panels[4] = m_indicators->busyPanel();
    m_panels[5] = framed(new QLabel(row), 5);
    m_panels[6] = framed(new QLabel(row), 6);
    m_panels[7] = framed(new QLabel(row), 7);
    m_panels[5]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_panels[6]->setAlignment(Qt::AlignCenter);
    m_panels[7]->setAlignment(Qt::AlignCenter);
    announceLabel(m_panels[2], QStringLiteral("Einträge"));
    announceLabel(m_panels[6], QStringLiteral("Zeit"));
    announceLabel(m_panels[7], QStringLiteral("Datum"));
    // Panel 5 may show its text shortened: its name is the whole text (setStatusText).
    m_panels[5]->setAccessibleDescription(QStringLiteral("Status"));
    // The name's box is kept so fitStatusPanels can count it at its least width rather than at its
    // full text.
    QWidget *name = withPicture(m_panels[1], 7);
    m_nameBox = name;
    row->installEventFilter(this);
    QWidget *count = withPicture(m_panels[2], 1);
    // Only the name box has stretch, so the row's spare width goes to it and the other panels keep
    // their hinted widths.
    layout->addWidget(name, 3);
    layout->addWidget(count, 0);
    layout->addWidget(m_panels[3]);
    layout->addWidget(m_panels[4]);
    layout->addWidget(m_panels[5], 0);
    layout->addWidget(m_panels[6]);
    layout->addWidget(m_panels[7]);
    bar->addWidget(row, 1);

    // The timer is only set up here; nothing in this method starts it.
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &SamTabs::updateClockPanels);
}

QLabel *SamTabs::panel(int number) const
{
    return number >= 1 && number <= 7 ? m_panels[size_t(number)] : nullptr;
}

QString SamTabs::panelText(int number) const
{
    // Panels 1 and 5 may show a shortened text, so the whole text is returned from where it is
    // kept.
    if (number == 1)
        return static_cast<NamePanel *>(m_panels[1])->name();
    if (number == 5)
        return m_statusText;
    const QLabel *l = panel(number);
    return l ? l->text() : QString();
}

void SamTabs::fitStatusPanels()
{
    QLabel *panel = m_panels[5];
    QWidget *row = panel->parentWidget();
    auto *layout = row ? row->layout() : nullptr;
    if (!layout)
        return;
    const QFontMetrics fm = panel->fontMetrics();
    // The frame on both sides, the margins on both sides and six pixels more are added to the
    // text's width.
    const int chrome = 2 * panel->frameWidth() + 2 * panel->margin() + 6;
    // Even empty it keeps the room of "Bereit.", so it still reads as a panel.
    const int least = fm.horizontalAdvance(QStringLiteral("Bereit.")) + chrome;
    const int need = std::max(least, fm.horizontalAdvance(m_statusText) + chrome);
    // What the row has left beside the other panels and the least of the name panel.
    int others = 0;
    int shown = 0;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *w = layout->itemAt(i)->widget();
        if (!w || w == panel || w->isHidden())
            continue;
        ++shown;
        // The name box counts at its minimum plus one ellipsis and four pixels, the least it takes
        // once its name is shortened; every other shown widget counts at its size hint.
        others += w == m_nameBox ? m_nameBox->minimumSizeHint().width() + fm.horizontalAdvance(QChar(0x2026)) + 4
                                 : w->sizeHint().width();
    }
    const QMargins margins = layout->contentsMargins();
    // Example: a row 600 wide, margins 0 and 2, six other shown widgets at spacing 2 taking 400
    // gives room 600 - 2 - 12 - 400 = 186; with need 250 the panel gets 186, and if room fell
    // below least it would still get least.
    const int room = row->width() - margins.left() - margins.right() - layout->spacing() * shown - others;
    const int width = std::max(least, std::min(need, room));
    panel->setFixedWidth(width);
    // Only a text longer than the window can show (a long path) is shortened, in its middle.
    panel->setText(width >= need ? m_statusText
                                 : fm.elidedText(m_statusText, Qt::ElideMiddle, std::max(0, width - chrome)));
}

void SamTabs::showShownName(const QString &name)
{
    static_cast<NamePanel *>(m_panels[1])->setName(name);
}

void SamTabs::showEntryCount(qint64 count)
{
    m_panels[2]->setText(QString::number(count) + QStringLiteral("  Einträge"));
}

void SamTabs::updateClockPanels()
{
    // The time comes from m_clock rather than from the system clock directly.
    const QDateTime now = m_clock.now();
    m_panels[6]->setText(now.time().toString(QStringLiteral("hh:mm")));
    m_panels[7]->setText(now.date().toString(QStringLiteral("dd.MM.yyyy")));
}

} // namespace qav
