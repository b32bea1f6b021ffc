// The collector's main window, its three tool bars: the main one with the views, the list's
// look, export, search and the file commands; the sort bar; the output button's bar, and the
// server button's bar in the tabs' corner.

#include "widgets/toolbarpictures.h"
#include "window/samtabs.h"

#include <QAction>
#include <QActionGroup>
#include <QToolBar>
#include <QToolButton>

namespace qav {

namespace {

struct ToolDef {
    int number;
    const char *key;
    const char *tip;
    int picture;
};

// The main tool bar: positions 5, 8, 11 and 16 are separators.
constexpr ToolDef kTools[] = {
    {1, "bericht", "Bericht", 1},
    {2, "senk", "Senkrecht", 2},
    {3, "flach", "Fläche", 3},
    {4, "horiz", "Horizontal", 4},
    {6, "schrift", "Schrift ändern", 5},
    {7, "farbe", "Hintergrundfarbe ändern", 6},
    {9, "wizard", "Export..", 17},
    {10, "suche", "", 18},
    {12, "open", "Sammlung öffnen", 7},
    {13, "", "Sammlung hinzufügen", 19},
    {14, "save as", "Sammlung speichern unter..", 20},
    {15, "save", "Sammlung speichern", 21},
    {17, "", "Neue Sammlung erstellen", 22},
    {18, "", "Standardsammlung öffnen", 8},
};

constexpr const char *kSortTips[] = {
    "sortiert aufsteigend nach Tag+Monat (Jahrestag)",
    "sortiert absteigend nach Tag+Monat (Jahrestag)",
    "sortiert nach Alter, aufsteigend",
    "sortiert nach Alter, absteigend",
};

} // namespace

void SamTabs::buildToolbars()
{
    tbrButtons = new QToolBar(m_listPage);
    tbrButtons->setObjectName(QStringLiteral("tbrButtons"));
    m_viewGroup = new QActionGroup(this);
    m_viewGroup->setExclusive(true);
    int next = 1;
    for (const ToolDef &t : kTools) {
        for (; next < t.number; ++next)
            tbrButtons->addSeparator();
        const QString tip = QString::fromUtf8(t.tip);
        // A picture-only button is named by its tool tip.
        QAction *a = tbrButtons->addAction(toolbarPicture(t.picture), tip);
        a->setObjectName(QStringLiteral("tbrButtons_%1").arg(t.number));
        a->setProperty("key", QString::fromUtf8(t.key));
        a->setToolTip(tip);
        m_tools[size_t(t.number)] = a;
        if (t.number <= 4) {
            a->setCheckable(true);
            m_viewGroup->addAction(a);
        }
        const int number = t.number;
        connect(a, &QAction::triggered, this, [this, number] { toolbarClicked(number); });
        next = t.number + 1;
    }
    m_tools[1]->setChecked(true);
    // The search button has no tool tip: its key names it.
    toolButton(10)->setAccessibleName(QStringLiteral("Suche"));
    // Disabling a button releases it: the search button is held down again (eventFilter).
    toolButton(10)->installEventFilter(this);

    Toolbar1 = new QToolBar(m_listPage);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    for (int i = 0; i < 4; ++i) {
        QAction *a = Toolbar1->addAction(toolbarPicture(24 + i), QString::fromUtf8(kSortTips[i]));
        a->setObjectName(QStringLiteral("Toolbar1_%1").arg(i + 1));
    }
    Toolbar1->hide();

    Toolbar2 = new QToolBar(m_listPage);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    QAction *output = Toolbar2->addAction(toolbarPicture(23), QStringLiteral("neue Ausgabe starten.."));
    output->setObjectName(QStringLiteral("Toolbar2_1"));
    connect(output, &QAction::triggered, this, &SamTabs::startOutput);
    // The server commands in a bar of their own in the tabs' corner: reached from either
    // tab, and the row of tool bars keeps its designed room.
    m_serverBar = new QToolBar(stbSelect);
    m_serverBar->setObjectName(QStringLiteral("tbrServer"));
    m_serverBar->addWidget(m_serverButton);
    // Shown only while a fetch runs.
    m_serverBar->addAction(m_stopServer);
    m_stopServer->setVisible(false);
    stbSelect->setCornerWidget(m_serverBar, Qt::TopRightCorner);

    for (QToolBar *t : {tbrButtons, Toolbar1, m_serverBar, Toolbar2}) {
        // Close together, so the three fit in one row at the window's designed width.
        t->setStyleSheet(QStringLiteral("QToolBar { spacing: 0px; padding: 0px 1px; }"));
        t->setIconSize(QSize(16, 16));
        t->setMovable(false);
        t->setFloatable(false);
        t->installEventFilter(this);
        // The keyboard reaches every button too.
        for (QAction *a : t->actions())
            if (auto *w = qobject_cast<QToolButton *>(t->widgetForAction(a)))
                w->setFocusPolicy(Qt::TabFocus);
    }
}

QAction *SamTabs::toolAction(int number) const
{
    return number >= 1 && number <= 18 ? m_tools[size_t(number)] : nullptr;
}

QToolButton *SamTabs::toolButton(int number) const
{
    QAction *a = toolAction(number);
    return a ? qobject_cast<QToolButton *>(tbrButtons->widgetForAction(a)) : nullptr;
}

QToolButton *SamTabs::outputButton() const
{
    return qobject_cast<QToolButton *>(Toolbar2->widgetForAction(Toolbar2->actions().first()));
}

} // namespace qav
