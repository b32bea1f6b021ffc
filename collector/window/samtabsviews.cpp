// The collector's main window, its list views: the tabs with the report and picture views of the
// collection and their delegate, the entry line and the help line, the columns, and the
// window's settings (place, size, the list's font, colours and column widths).

#include "collection/collectionmodel.h"
#include "core/settings.h"
#include "widgets/spokenlabel.h"
#include "widgets/twips.h"
#include "widgets/viewaccessibility.h"
#include "widgets/windowsupport.h"
#include "window/collectorsettings.h"
#include "window/entrypage.h"
#include "window/samtabs.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>
#include <functional>

namespace qav {

namespace {

// Rows of the list: the symbol as the first column's picture, the date centred, and a
// dimmed entry greyed out in every view.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Renaming in place: the window decides whether it may start and takes the new name
    // (the entry commands keep the file's rules).
    std::function<bool(QLineEdit *)> startRename;
    std::function<void(int, const QString &)> finishRename;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (line && startRename && !startRename(line)) {
            delete editor;
            return nullptr;
        }
        return editor;
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (line && finishRename)
            finishRename(index.row(), line->text());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == CollectionModel::NameColumn) {
            option->icon = symbolPicture(index.data(CollectionModel::SymbolRole).toInt());
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
        if (index.column() == CollectionModel::DateColumn)
            option->displayAlignment = Qt::AlignCenter;
        if (index.data(CollectionModel::DimmedRole).toBool()) {
            option->state &= ~QStyle::State_Enabled;
            option->palette.setCurrentColorGroup(QPalette::Disabled);
            // The list's text colour is set for every colour group: the grey is a blend of
            // it with the background, so it shows whatever colours the user chose.
            const QColor text = option->palette.color(QPalette::Active, QPalette::Text);
            const QColor base = option->palette.color(QPalette::Active, QPalette::Base);
            const QColor grey((text.red() + 2 * base.red()) / 3, (text.green() + 2 * base.green()) / 3,
                              (text.blue() + 2 * base.blue()) / 3);
            option->palette.setColor(QPalette::Text, grey);
            option->palette.setColor(QPalette::HighlightedText, grey);
        }
    }
};

void paintBlack(QLabel *l, const char *name, const QColor &text)
{
    l->setObjectName(QLatin1String(name));
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, text);
    l->setPalette(p);
}

} // namespace

void SamTabs::buildControls()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralArea"));
    central->setMouseTracking(true);
    setCentralWidget(central);

    m_tabPanel = new QFrame(central);
    m_tabPanel->setObjectName(QStringLiteral("pnlTabs"));
    m_tabPanel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    stbSelect = new QTabWidget(m_tabPanel);
    stbSelect->setObjectName(QStringLiteral("stbSelect"));
    m_listPage = new QWidget;
    m_listPage->setObjectName(QStringLiteral("tabSammlung"));
    m_listPage->installEventFilter(this);
    m_entryPage = new EntryPage;
    // The page's buttons change with the editor's mode: the window may need more room.
    m_entryPage->installEventFilter(this);
    stbSelect->addTab(m_listPage, QStringLiteral("Sammlung"));
    stbSelect->addTab(m_entryPage, QStringLiteral("Eintrag"));
    connect(stbSelect, &QTabWidget::currentChanged, this, [this](int index) {
        // Back on the list: it is laid out anew (the window may have changed meanwhile).
        if (index == 0)
            layoutListPage();
    });

    // The changing lines say what they show; what they are is their description. The
    // entry line is cut with "…" where the entry is longer than the line.
    lblJT = new CutLine(m_listPage, QStringLiteral("aktueller Jahrestag"));
    paintBlack(lblJT, "lblJT", QColor(0, 255, 0));
    QFont bold = lblJT->font();
    bold.setBold(true);
    lblJT->setFont(bold);
    lblJT->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SSPanel1 = buildSortPanel(m_listPage);
    Eintragnummer = new QLabel(m_listPage);
    Eintragnummer->setObjectName(QStringLiteral("Eintragnummer"));
    Eintragnummer->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Eintragnummer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    announceLabel(Eintragnummer, QStringLiteral("Eintragnummer"));
    Eintragnummer->setToolTip(QStringLiteral("Eintragnummer"));

    // One delegate for each view: a view answers only for the editors it opened.
    auto makeDelegate = [this] {
        auto *delegate = new EntryDelegate(this);
        delegate->startRename = [this](QLineEdit *editor) { return startRename(editor); };
        delegate->finishRename = [this](int row, const QString &name) { finishRename(row, name); };
        return delegate;
    };
    lvwJT = newRowReportView(m_listPage);
    lvwJT->setObjectName(QStringLiteral("lvwJT"));
    lvwJT->setAccessibleName(QStringLiteral("Sammlung"));
    lvwJT->setModel(m_model);
    lvwJT->setItemDelegate(makeDelegate());
    lvwJT->setRootIsDecorated(false);
    lvwJT->setItemsExpandable(false);
    lvwJT->setUniformRowHeights(true);
    lvwJT->setAllColumnsShowFocus(true);
    lvwJT->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwJT->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwJT->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwJT->setIconSize(QSize(16, 16));
    lvwJT->header()->setStretchLastSection(false);
    lvwJT->header()->setMinimumSectionSize(1);
    lvwJT->header()->setSectionsMovable(false);

    m_iconView = new QListView(m_listPage);
    m_iconView->setObjectName(QStringLiteral("lvwJTSymbole"));
    m_iconView->setAccessibleName(QStringLiteral("Sammlung"));
    m_iconView->setModel(m_model);
    m_iconView->setModelColumn(CollectionModel::NameColumn);
    m_iconView->setItemDelegate(makeDelegate());
    m_iconView->setSelectionModel(lvwJT->selectionModel());
    m_iconView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // An entry is highlighted whole, as in the report view: the commands on highlighted
    // rows (Abblenden, Delete) act on it in every view.
    m_iconView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_iconView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_iconView->setUniformItemSizes(true);
    m_iconView->hide();
    // A screen reader hears only the view shown, and each entry by its name.
    exposeItemView(lvwJT);
    exposeItemView(m_iconView);
    for (QAbstractItemView *v :
         {static_cast<QAbstractItemView *>(lvwJT), static_cast<QAbstractItemView *>(m_iconView)}) {
        connect(v, &QAbstractItemView::clicked, this, &SamTabs::entryClicked);
        // The keyboard moves the current entry as a click does.
        connect(v->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, v](const QModelIndex &current) {
                    if (!current.isValid())
                        return;
                    // The entry shown above the list is also highlighted, so the keys that act on
                    // highlighted rows (Delete) act on it.
                    if (!v->selectionModel()->hasSelection())
                        v->selectionModel()->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
                    entryClicked(current);
                });
        v->viewport()->setMouseTracking(true);
        v->viewport()->installEventFilter(this);
    }

    Infobox = new QLabel(central);
    Infobox->setObjectName(QStringLiteral("Infobox"));
    Infobox->setAutoFillBackground(true);
    Infobox->setFrameStyle(QFrame::Box | QFrame::Plain);
    Infobox->setAlignment(Qt::AlignCenter);
    // A text wider than the line wraps; the line is as tall as the longest text needs.
    Infobox->setWordWrap(true);
    announceLabel(Infobox, QStringLiteral("Hilfezeile"));
    {
        QPalette p = Infobox->palette();
        p.setColor(QPalette::Window, Qt::black);
        p.setColor(QPalette::WindowText, Qt::yellow);
        Infobox->setPalette(p);
    }

    cmdbrowser = new QPushButton(QStringLiteral("&Zentrale"), central);
    cmdbrowser->setObjectName(QStringLiteral("cmdbrowser"));
    connect(cmdbrowser, &QPushButton::clicked, this, &SamTabs::controlCentre);
    cmdexit = new QPushButton(QStringLiteral("&Beenden"), central);
    cmdexit->setObjectName(QStringLiteral("cmdexit"));
    connect(cmdexit, &QPushButton::clicked, this, &SamTabs::exitClicked);
    for (QWidget *w : {static_cast<QWidget *>(central), static_cast<QWidget *>(cmdexit)})
        w->installEventFilter(this);

    // The order of Tab: focusChain().
}

void SamTabs::createColumns()
{
    // The widths at creation follow the list's width; the stored ones replace them.
    const double w = listWidthTwips();
    const double widths[] = {w / 3, w / 7, w / 6 - 65, w / 5};
    for (int i = 0; i < 4; ++i)
        lvwJT->header()->resizeSection(i, std::max(1, twipsToPx(widths[i], this)));
}

double SamTabs::listWidthTwips() const
{
    // W - 400, W being the window's outer width (the design's border is 120 twips wide).
    return pxToTwips(width(), this) + 120 - 400;
}

QFont SamTabs::listFont() const
{
    return lvwJT->font();
}

void SamTabs::LoadWindowSettings()
{
    ShowBusy();
    const CollectorSettings s = CollectorSettings::load(listWidthTwips());
    // The place is clamped with the window's size as it is now (the design size at start).
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
    QPoint at = pos();
    if (s.topTwips)
        at.setY(int(clampedPlace(twipsToPx(*s.topTwips, this), screen.height(), frameGeometry().height())));
    if (s.leftTwips)
        at.setX(int(clampedPlace(twipsToPx(*s.leftTwips, this), screen.width(), frameGeometry().width())));
    move(at);
    QSize size = this->size();
    if (s.widthTwips && *s.widthTwips > 0)
        size.setWidth(twipsToPx(*s.widthTwips, this));
    if (s.heightTwips && *s.heightTwips > 0)
        size.setHeight(twipsToPx(*s.heightTwips, this));
    resize(size);
    m_listBackground = s.background ? colourFromNumber(*s.background) : QColor(Qt::white);
    m_listText = s.fontColour ? colourFromNumber(*s.fontColour) : QColor(Qt::black);
    const QFont font = s.font(lvwJT->font());
    lvwJT->setFont(font);
    m_iconView->setFont(font);
    applyListLook();
    for (int i = 0; i < 4; ++i)
        if (const std::optional<double> w = s.columnTwips[size_t(i)])
            lvwJT->header()->resizeSection(i, std::max(1, twipsToPx(*w, this)));
    // Never sized by the user, the date column takes at least the room of a whole date in
    // the list's font (fonts here are wider than the design's).
    if (!isStored(setting::collector::Header2)) {
        const int dateWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("00.00.0000")) + 12;
        lvwJT->header()->resizeSection(CollectionModel::DateColumn,
                                       std::max(lvwJT->header()->sectionSize(CollectionModel::DateColumn), dateWidth));
    }
    ShowReady();
}

bool SamTabs::SaveWindowSettings()
{
    ShowBusy();
    CollectorWindowValues v;
    const QRect normal = isMinimized() || isMaximized() ? normalGeometry() : geometry();
    const QPoint at = isMinimized() || isMaximized() ? normal.topLeft() : frameGeometry().topLeft();
    v.leftTwips = pxToTwips(at.x(), this);
    v.topTwips = pxToTwips(at.y(), this);
    v.widthTwips = pxToTwips(normal.width(), this);
    v.heightTwips = pxToTwips(normal.height(), this);
    v.background = colourNumber(m_listBackground);
    v.fontColour = colourNumber(m_listText);
    v.font = lvwJT->font();
    for (int i = 0; i < 4; ++i) {
        // A column too narrow to see is given a width the user can take hold of again.
        if (lvwJT->header()->sectionSize(i) < 1)
            lvwJT->header()->resizeSection(i, twipsToPx(kCollectorNarrowColumnTwips, this));
        v.columnTwips[size_t(i)] = pxToTwips(lvwJT->header()->sectionSize(i), this);
    }
    const bool saved = SaveCollectorSettings(v);
    if (!saved)
        setStatusText(QString::fromUtf8(kSettingsNotSaved));
    ShowReady();
    return saved;
}

void SamTabs::applyListLook()
{
    for (QAbstractItemView *v :
         {static_cast<QAbstractItemView *>(lvwJT), static_cast<QAbstractItemView *>(m_iconView)}) {
        QPalette p = v->palette();
        p.setColor(QPalette::Base, m_listBackground);
        p.setColor(QPalette::Text, m_listText);
        v->setPalette(p);
    }
}

} // namespace qav
