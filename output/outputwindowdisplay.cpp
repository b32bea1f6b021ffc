// The output window's display: its status panels, the scan of the collection and the
// list that shows its result.

#include "outputwindow.h"

#include "outputmodel.h"
#include "outputwindowparts.h"
#include "widgets/dialogs.h"
#include "widgets/statusindicators.h"
#include "widgets/windowsupport.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace qav {

using outputwindowparts::kToolbar1Buttons;

namespace {

QColor sliderColour(int v)
{
    if (v < 0)
        return QColor(255, qBound(0, 232 - 2 * -v, 255), qBound(0, 60 + v, 255));
    if (v == 0)
        return QColor(Qt::white);
    return QColor(0, qBound(0, 255 - 2 * v, 255), 0);
}

} // namespace

QLabel *OutputWindow::panel(int number) const
{
    return number >= 1 && number <= 7 ? m_panels[number] : nullptr;
}

QString OutputWindow::panelText(int number) const
{
    if (number == 1)
        return m_pathPanel->path();
    const QLabel *l = panel(number);
    return l ? l->text() : QString();
}

QToolButton *OutputWindow::buttonFor(QAction *action) const
{
    for (QToolBar *t : {Toolbar1, tbBild, Toolbar2})
        if (auto *b = qobject_cast<QToolButton *>(t->widgetForAction(action)))
            return b;
    return nullptr;
}

QToolButton *OutputWindow::toolbarButton(int number) const
{
    if (number < 1 || number > kToolbar1Buttons || !m_tools[size_t(number)])
        return nullptr;
    return buttonFor(m_tools[size_t(number)]);
}

QToolButton *OutputWindow::calendarButton() const
{
    return buttonFor(m_calendarAction);
}

QToolButton *OutputWindow::symbolButton() const
{
    return buttonFor(m_symbolAction);
}

QAction *OutputWindow::menuAction(const QString &objectName) const
{
    return menuBar()->findChild<QAction *>(objectName);
}

bool OutputWindow::isBusy() const
{
    return m_indicators->isBusy();
}

void OutputWindow::ShowBusy()
{
    m_indicators->ShowBusy();
}

void OutputWindow::ShowReady()
{
    m_indicators->ShowReady();
}

void OutputWindow::setMessage(const QString &text)
{
    // A failed save stays in view until a later one succeeds: the idle texts do not cover it.
    const bool idle = text.isEmpty() || text == QLatin1String("Bereit.");
    m_panels[5]->setText(m_settingsUnsaved && idle ? QString::fromUtf8(kSettingsNotSaved) : text);
    fitStatusPanels();
}

void OutputWindow::noteSettingsSaved(bool saved)
{
    m_settingsUnsaved = !saved;
    if (!saved)
        setMessage(QString::fromUtf8(kSettingsNotSaved));
    else if (m_panels[5]->text() == QString::fromUtf8(kSettingsNotSaved))
        setMessage(QString());
}

void OutputWindow::fitStatusPanels()
{
    // A message panel keeps a little room even when empty, so it still reads as a panel.
    const int emptyMessage =
        m_panels[5]->fontMetrics().horizontalAdvance(QStringLiteral("Bereit.")) + 2 * m_panels[5]->frameWidth() + 8;
    for (int i : {2, 5, 6, 7}) {
        QLabel *panel = m_panels[i];
        // A label's size hint is never below its minimum: measure it free of the last one.
        panel->setMinimumWidth(0);
        panel->setFixedWidth(std::max(i == 5 ? emptyMessage : 0, panel->sizeHint().width()));
    }
    // When the panels need more than the window has (a large font, a long message beside
    // large counters), the window widens; it gives that room back when it is not needed.
    if (QLayout *layout = m_panels[1]->parentWidget()->layout())
        layout->activate();
    if (QLayout *layout = statusBar()->layout())
        layout->activate();
    if (isMinimized() || isMaximized() || isFullScreen())
        return;
    const int need = statusBar()->minimumSizeHint().width();
    int target = width();
    if (need > width())
        target = need;
    else if (m_statusGrowth > 0)
        target = std::max(need, width() - m_statusGrowth);
    if (target == width())
        return;
    m_statusGrowth = std::max(0, m_statusGrowth + target - width());
    m_statusWidth = target;
    resize(target, height());
}

void OutputWindow::setCounters(const QString &text)
{
    m_panels[2]->setText(text);
    fitStatusPanels();
}

void OutputWindow::showCollection()
{
    m_pathPanel->setPath(m_session.collection());
}

void OutputWindow::showBaseDate()
{
    lblKalenderDatum->setText(settingDateText(m_session.baseDate()));
    layoutControls(); // the label takes the width of its text
}

void OutputWindow::showDays()
{
    const int days = m_session.previewDays();
    lblDays->setText(QString::number(days));
    if (Slider1->value() != days) {
        const QSignalBlocker quiet(Slider1);
        Slider1->setValue(days);
    }
}

void OutputWindow::updateClockPanels()
{
    const QDateTime now = m_clock.now();
    const QString date = settingDateText(now.date());
    const QString time = now.time().toString(QStringLiteral("HH:mm"));
    if (date == m_panels[6]->text() && time == m_panels[7]->text())
        return;
    m_panels[6]->setText(date);
    m_panels[7]->setText(time);
    fitStatusPanels();
}

void OutputWindow::onSliderValue(int value)
{
    if (m_loading)
        return;
    // A value the session does not take (a scan runs) goes back at once.
    if (!m_session.setPreviewDays(value)) {
        showDays();
        return;
    }
    showDays();
    setLabelColour(lblDays, sliderColour(value));
    // While the user drags, the scan waits for the release.
    if (!Slider1->isSliderDown())
        Rescan();
}

void OutputWindow::Rescan()
{
    // The slider keeps the keyboard focus: a running scan refuses the next one instead of
    // a disabled slider.
    if (m_session.isScanning() || m_session.hasEnded())
        return;
    ShowBusy();
    m_session.rescan(scanHandlers());
    if (m_session.hasEnded())
        return;
    ShowReady();
}

void OutputWindow::showNotice(const ScanNotice &n)
{
    if (n.beep)
        QApplication::beep();
    dialogs().message(this, n.title, n.text, n.icon, MsgButtons::Ok);
}

void OutputWindow::setCopyEnabled(bool enabled)
{
    QAction *copy = menuAction(QStringLiteral("mnucopy"));
    tool(Tool::Copy)->setEnabled(enabled);
    copy->setEnabled(enabled);
    if (enabled) {
        // A standard-collection button left pressed by a missing collection comes back.
        tool(Tool::Standard)->setEnabled(true);
        tool(Tool::Standard)->setChecked(false);
        menuAction(QStringLiteral("mnuStdsammlung"))->setEnabled(true);
    }
}

bool OutputWindow::refusedDuringScan()
{
    if (!m_session.isScanning())
        return false;
    QApplication::beep();
    return true;
}

void OutputWindow::ScanCollection(QString &path)
{
    const OutputSession::Scan scan = m_session.scanAndUse(path, scanHandlers());
    if (scan.ran())
        path = scan.path;
}

OutputSession::Handlers OutputWindow::scanHandlers()
{
    OutputSession::Handlers h;
    h.reading = [this] {
        ShowBusy();
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_model->removeAllRows();
    };
    h.finished = [this](const OutputSession::Scan &scan) { showScan(scan); };
    return h;
}

void OutputWindow::showScan(const OutputSession::Scan &scan)
{
    using O = ScanResult::Outcome;
    const ScanResult &result = scan.result;
    const bool read = result.outcome == O::ForeignType || result.outcome == O::Failed || result.outcome == O::Completed;
    if (read)
        QApplication::restoreOverrideCursor();
    if (result.outcome == O::Completed) {
        m_model->replaceRows(result.rows);
        fitColumns();
    }
    for (const ScanNotice &n : scanNotices(result))
        showNotice(n);
    showCollection();
    switch (result.outcome) {
    case O::NoPath:
    case O::NotFound:
    case O::Version1: return; // nothing read: the list stays as it was
    case O::ForeignType:
        ShowReady();
        Q_EMIT scanFinished();
        if (m_closePending)
            QTimer::singleShot(0, this, &QWidget::close);
        return;
    case O::Failed:
        ShowReady();
        // The program ends here, without saving anything.
        Timer1->stop();
        Q_EMIT scanFinished();
        Q_EMIT fatalError();
        return;
    case O::Completed: break;
    }
    noteSettingsSaved(scan.lastcallWritten);
    if (result.shown > 0) {
        setCounters(countersText(result.shown, result.read));
        m_sortColumn = 2;
        m_model->sort(m_sortColumn, m_sortOrder);
    } else {
        setCounters(countersText(0, result.read));
    }
    setLabelColour(lblJT, summaryColour(result.shown, scan.days));
    lblJT->setText(summaryCaption(result.shown, scan.days));
    ShowReady();
    setCopyEnabled(m_model->rowCount() > 0);
    Q_EMIT scanFinished();
    if (m_closePending)
        QTimer::singleShot(0, this, &QWidget::close);
}

void OutputWindow::fitColumns()
{
    QHeaderView *header = lvwAusgabe->header();
    const QScopedValueRollback<bool> fitting(m_fitting, true);
    const QFontMetrics metrics(lvwAusgabe->font());
    QList<int> columns;
    for (int column = 0; column < m_model->columnCount(); ++column)
        if (!m_sizedColumns.contains(column))
            columns.append(column);
    const QList<OutputModel::Widest> widest = m_model->widestTexts(columns, metrics);
    for (int i = 0; i < columns.size(); ++i) {
        int width = header->sectionSizeHint(columns[i]);
        if (widest[i].row >= 0) {
            // The cell's own margins and picture, as the list draws it, around the widest text.
            const QModelIndex index = m_model->index(widest[i].row, columns[i]);
            const int around = lvwAusgabe->sizeHintForIndex(index).width() -
                               metrics.horizontalAdvance(m_model->text(widest[i].row, columns[i]));
            width = std::max(width, widest[i].width + around);
        }
        header->resizeSection(columns[i], width);
    }
}

void OutputWindow::onRowClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int row = index.row();
    auto cell = [&](int column) { return m_model->text(row, column); };
    const QString date = cell(1);
    // The columns by position, whichever are switched on: with the standard set the
    // fifth holds the age ("Jahre" + "stage" reads "Jahrestage"), the sixth the sign.
    if (!m_model->row(row).date.hasYear()) {
        lblJT->setText(cell(0) + QStringLiteral("  ~  *") + date + QStringLiteral("  ~  ") + cell(5));
    } else {
        setLabelColour(lblJT, lblDays->palette().color(QPalette::WindowText));
        lblJT->setText(cell(0) + QStringLiteral("  ~  *") + date + QStringLiteral("  ~  ") + cell(4) +
                       QStringLiteral("stage") + QStringLiteral("  ~  ") + cell(5));
    }
}

void OutputWindow::onHeaderClicked(int section)
{
    m_sortColumn = section;
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_model->sort(m_sortColumn, m_sortOrder);
}

void OutputWindow::setView(View view)
{
    m_view = view;
    const int index = int(view);
    m_viewMenuGroup->actions().at(index)->setChecked(true);
    m_tools[size_t(index) + 1]->setChecked(true);
    if (view == View::Report) {
        m_iconView->hide();
        lvwAusgabe->show();
        return;
    }
    arrangePictureView(m_iconView,
                       view == View::SmallIcons   ? PictureView::SmallIcons
                       : view == View::LargeIcons ? PictureView::LargeIcons
                                                  : PictureView::List,
                       QSize(120, 78));
    lvwAusgabe->hide();
    m_iconView->show();
}

void OutputWindow::checkDate()
{
    updateClockPanels();
    const QDate today = m_clock.today();
    // While a scan runs the new day waits for the next tick.
    if (today == m_loadDate || m_session.isScanning() || m_session.hasEnded())
        return;
    QApplication::beep();
    bringToFront(this, true);
    showNormal();
    m_session.setBaseDate(today);
    showBaseDate();
    Rescan();
    m_loadDate = today;
}

} // namespace qav
