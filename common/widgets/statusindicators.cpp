/*
 * Builds two fixed-size picture labels, one for ready and one for busy, and switches between them:
 * ShowBusy and ShowReady hide one, show the other and record the state in m_isBusy. The labels
 * have no parent until addTo or the caller places them in a layout or status bar.
 */
#include "widgets/statusindicators.h"
#include "widgets/toolbarpictures.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>

namespace qav {

StatusIndicators::StatusIndicators(QObject *parent) : QObject(parent), m_ready(new QLabel), m_busy(new QLabel)
{
    m_ready->setPixmap(suitePicture(QStringLiteral(":/qav/ready.png")).pixmap(16, 16));
    m_busy->setPixmap(suitePicture(QStringLiteral(":/qav/busy.png")).pixmap(16, 16));
    m_ready->setObjectName(QStringLiteral("readyIndicator"));
    m_busy->setObjectName(QStringLiteral("busyIndicator"));
    m_ready->setToolTip(QStringLiteral("Bereit"));
    m_busy->setToolTip(QStringLiteral("Beschäftigt"));
    // A picture label has no text a screen reader could read: it hears what the tip says.
    m_ready->setAccessibleName(m_ready->toolTip());
    m_busy->setAccessibleName(m_busy->toolTip());
    for (QLabel *l : {m_ready, m_busy}) {
        // The fixed, equal size keeps neighbouring status bar widgets in place when one picture
        // replaces the other.
        l->setFixedSize(22, 18);
        l->setAlignment(Qt::AlignCenter);
    }
    // Busy starts hidden, matching m_isBusy's initial false.
    m_busy->setVisible(false);
}

void StatusIndicators::addTo(QStatusBar *bar)
{
    bar->addWidget(m_ready);
    bar->addWidget(m_busy);
    // Applies the busy panel's visibility again after adding, so a ShowBusy call made before addTo
    // still shows the right picture.
    m_busy->setVisible(m_isBusy);
}

void StatusIndicators::ShowBusy()
{
    m_isBusy = true;
    m_ready->setVisible(false);
    m_busy->setVisible(true);
}

void StatusIndicators::ShowReady()
{
    m_isBusy = false;
    m_busy->setVisible(false);
    m_ready->setVisible(true);
}

} // namespace qav
