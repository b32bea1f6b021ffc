// The collector's main window, its layout: the controls placed by the design's measures, the
// window's smallest size at the desktop's font, and the order of Tab.

#include "widgets/spokenlabel.h"
#include "widgets/twips.h"
#include "window/entrypage.h"
#include "window/samtabs.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace qav {

QList<QWidget *> SamTabs::focusChain() const
{
    // The tabs, the shown tab's controls (list and tool bars, or the editor), the two buttons.
    QList<QWidget *> all{stbSelect->tabBar()};
    if (stbSelect->currentIndex() == 0) {
        all.append(shownList());
        for (QToolBar *bar : {tbrButtons, Toolbar1, Toolbar2})
            for (QAction *a : bar->actions())
                if (QWidget *w = bar->widgetForAction(a))
                    all.append(w);
    } else {
        all.append(m_entryPage->focusOrder());
    }
    all.append({cmdbrowser, cmdexit});
    // The server commands in the tabs' corner, after the tabs.
    int at = 1;
    for (QAction *a : m_serverBar->actions())
        if (QWidget *w = m_serverBar->widgetForAction(a))
            all.insert(at++, w);
    QList<QWidget *> chain;
    for (QWidget *w : all)
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain.append(w);
    return chain;
}

bool SamTabs::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab go round the window in the order of focusChain(); the hidden
    // view and the hidden tab are passed over. Qt asks the window for every control inside.
    const QList<QWidget *> chain = focusChain();
    QWidget *at = QApplication::focusWidget();
    int i = -1;
    for (QWidget *w = at; w && i < 0 && w != this; w = w->parentWidget())
        i = int(chain.indexOf(w));
    if (chain.isEmpty() || i < 0)
        return QMainWindow::focusNextPrevChild(next);
    const int n = int(chain.size());
    QWidget *target = chain.at((i + (next ? 1 : n - 1)) % n);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void SamTabs::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (isMinimized())
        return;
    const int minWidth = std::max(twipsToPx(kCollectorMinWidthTwips, this), minimumWidth());
    const int minHeight = std::max(twipsToPx(kCollectorMinHeightTwips, this), minimumHeight());
    // Not every window system answers a resize from inside a resize with another resize
    // event, so the layout follows right away.
    if (width() < minWidth || height() < minHeight)
        resize(std::max(width(), minWidth), std::max(height(), minHeight));
    layoutControls();
    fitMinimumToFont();
}

void SamTabs::layoutControls()
{
    if (m_layingOut || !stbSelect)
        return;
    m_layingOut = true;
    auto px = [this](double twips) { return twipsToPx(twips, this); };
    // W is the outer width the design counts with, W' and H the inner width and height.
    const double inner = pxToTwips(width(), this);
    const double W = inner + 120;
    const double H = pxToTwips(height(), this);
    // The help line shows each of its texts whole: where one needs two lines it is taller,
    // above the status bar, and the tabs end above it.
    // The two buttons keep their designed width unless a larger font needs more for their
    // texts; the help line then leaves them the room.
    const auto buttonWidth = [px](QPushButton *b) {
        QStyleOptionButton o;
        o.initFrom(b);
        const int chrome = b->width() - b->style()->subElementRect(QStyle::SE_PushButtonContents, &o, b).width();
        const QString text = QString(b->text()).remove(QLatin1Char('&'));
        return std::max(px(900), b->fontMetrics().horizontalAdvance(text) + std::max(chrome, 8));
    };
    const int exitWidth = buttonWidth(cmdexit);
    const int browserWidth = buttonWidth(cmdbrowser);
    const int exitLeft = px(inner - 50) - exitWidth;
    const int browserLeft = exitLeft - px(100) - browserWidth;
    const int helpWidth = std::min(px(W - 2200), browserLeft - px(70) - px(60));
    const int helpHeight = std::max(px(300), helpLineHeight(helpWidth));
    // The status bar's place from the window's height: a resize from inside a resize comes
    // before the status bar has moved.
    const int statusTop = height() - (statusBar()->isHidden() ? 0 : statusBar()->height());
    const int helpTop = std::min(px(H - 690) - (helpHeight - px(300)), statusTop - helpHeight - 2);
    const int panelHeight = std::min(px(H - 800), helpTop - 2 - px(60));
    m_tabPanel->setGeometry(px(60), px(60), px(W - 200), panelHeight);
    stbSelect->setGeometry(px(40), px(40), px(W - 270), panelHeight - px(80));
    Infobox->setGeometry(px(60), helpTop, helpWidth, helpHeight);
    const int buttonHeight = std::max(px(330), cmdexit->sizeHint().height());
    const int buttonTop = helpTop + helpHeight / 2 - buttonHeight / 2;
    cmdexit->setGeometry(exitLeft, buttonTop, exitWidth, buttonHeight);
    cmdbrowser->setGeometry(browserLeft, buttonTop, browserWidth, buttonHeight);

    m_layingOut = false;
}

void SamTabs::fitMinimumToFont()
{
    // Measured where the window is laid out (its status bar placed), so from a resize.
    if (m_fitting || !m_entryPage || stbSelect->height() <= 0)
        return;
    m_fitting = true;
    const QSize designed(twipsToPx(kCollectorMinWidthTwips, this), twipsToPx(kCollectorMinHeightTwips, this));
    // The tabs grow with the window one to one; the page lies in them inside the tab bar and
    // the frame. Two rounds: a wider window may give the help line fewer lines.
    QSize minimum = designed;
    for (int round = 0; round < 2; ++round) {
        const QSize page = m_entryPage->minimumSizeHint();
        const QSize chrome = stbSelect->minimumSizeHint() - page;
        const int width =
            std::max(designed.width(), this->width() - stbSelect->width() + page.width() + chrome.width());
        // The page's height at the width it has in the narrowest window (its hint wraps).
        const int pageWidth = stbSelect->width() - (this->width() - width) - chrome.width();
        const int pageHeight = std::max(page.height(), m_entryPage->heightForWidth(pageWidth));
        const int height =
            std::max(designed.height(), this->height() - stbSelect->height() + pageHeight + chrome.height());
        minimum = minimum.expandedTo(QSize(width, height));
        if (minimum == minimumSize())
            break;
        setMinimumSize(minimum);
        resize(size().expandedTo(minimum));
        layoutControls();
    }
    m_fitting = false;
}

void SamTabs::layoutListPage()
{
    auto px = [this](double twips) { return twipsToPx(twips, this); };
    const double W = pxToTwips(width(), this) + 120;
    const double H = pxToTwips(height(), this);
    // Tab 0, in the page's own coordinates: the tool bars in one row, the entry line and
    // the list below them down to where the design ends the list.
    const QPoint origin = m_listPage->mapTo(this, QPoint(0, 0));
    const int pageWidth = m_listPage->width();
    int x = 4;
    const int barHeight = std::max({tbrButtons->sizeHint().height(), Toolbar1->sizeHint().height(), px(390)});
    tbrButtons->setGeometry(x, 2, tbrButtons->sizeHint().width(), barHeight);
    x += tbrButtons->sizeHint().width() + 2;
    Toolbar1->setGeometry(x, 2, Toolbar1->sizeHint().width(), barHeight);
    x += Toolbar1->sizeHint().width() + 4;
    // The output button at the right end of the row, never over the sort buttons: where the
    // row is too narrow for all three, it goes to the right end of a second row. The
    // entry's number at the right end of the entry line.
    const int outputWidth = Toolbar2->sizeHint().width();
    const bool oneRow = x + outputWidth + 4 <= pageWidth;
    const int outputTop = oneRow ? 2 : 2 + barHeight + 2;
    Toolbar2->setGeometry(pageWidth - outputWidth - 4, outputTop, outputWidth, barHeight);
    const int barsBottom = outputTop + barHeight;
    const int lineTop = std::max(px(750) - origin.y(), barsBottom + 4);
    const int lineHeight = std::max(px(300), lblJT->sizeHint().height());
    const int numberWidth = Eintragnummer->fontMetrics().horizontalAdvance(QStringLiteral(" 000000")) + 8;
    const int lineLeft = px(65) - origin.x() + 4;
    const int lineWidth = std::min(px(W - 425), pageWidth - lineLeft - 2) - numberWidth - 2;
    lblJT->setGeometry(lineLeft, lineTop, lineWidth, lineHeight);
    SSPanel1->setGeometry(lblJT->geometry());
    Eintragnummer->setGeometry(lineLeft + lineWidth + 2, lineTop, numberWidth, lineHeight);
    const int listTop = lineTop + lineHeight + 2;
    const int listBottom = px(1050 + H - 2020) - origin.y();
    const QRect list(px(60) - origin.x() + 4, listTop, px(W - 400), std::max(px(300), listBottom - listTop));
    lvwJT->setGeometry(list.intersected(QRect(0, 0, pageWidth - 2, list.bottom() + 1)));
    m_iconView->setGeometry(lvwJT->geometry());
}

int SamTabs::helpLineHeight(int width) const
{
    // The tallest of the designed texts and the one shown, wrapped at this width.
    QLabel probe;
    probe.setFont(Infobox->font());
    probe.setFrameStyle(Infobox->frameStyle());
    probe.setWordWrap(true);
    int tallest = 0;
    QStringList texts = helpTexts();
    texts << Infobox->text();
    for (const QString &t : std::as_const(texts)) {
        probe.setText(t);
        tallest = std::max(tallest, probe.heightForWidth(width));
    }
    return tallest;
}

} // namespace qav
