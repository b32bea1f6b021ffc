// The collector's main window: its start, the display interface the file commands and the
// sorter talk to, the commands of its buttons, the context menu and the standard keys, its
// events and its closing. Its parts are built in files of their own: samtabsviews.cpp (the
// tabs, the list views, the window's settings), samtabstoolbars.cpp (the tool bars),
// samtabsserver.cpp (the server commands), samtabsstatus.cpp (the status bar),
// samtabslayout.cpp (placing the controls, the order of Tab) and samtabsediting.cpp (entry
// editing and sorting).

#include "window/samtabs.h"

#include "widgets/keyhelp.h"
#include "window/collectorkeys.h"

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "collection/collectionundo.h"
#include "collection/entryeditor.h"
#include "core/clock.h"
#include "core/companions.h"
#include "core/sound.h"
#include "server/addressbookfetch.h"
#include "server/calendarpublish.h"
#include "widgets/dialogs.h"
#include "widgets/spokenlabel.h"
#include "widgets/statusindicators.h"
#include "widgets/toolbarpictures.h"
#include "widgets/twips.h"
#include "widgets/viewaccessibility.h"
#include "widgets/windowsupport.h"
#include "window/entrypage.h"
#include "window/exportwizard.h"
#include "window/printdialog.h"
#include "window/searchwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSessionManager>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace qav {

namespace {

constexpr auto kTitle = "Sammlungen";

} // namespace

SamTabs::SamTabs(const Clock &clock, const QString &argument, QWidget *parent)
    : QMainWindow(parent), m_clock(clock), m_argument(argument), m_installFolder(InstallFolder())
{
    setObjectName(QStringLiteral("SamTabs"));
    setWindowTitle(programCaption(Program::Collector));
    setWindowIcon(suitePicture(QStringLiteral(":/qav/app.png")));
    m_model = new CollectionModel(this);
    m_history = std::make_unique<CollectionUndo>(*m_model);
    m_files = std::make_unique<CollectionFiles>(*m_model, *this, m_clock);
    buildControls();
    buildServerCommands();
    buildToolbars();
    buildStatusBar();
    buildContextMenu();
    buildEditing();
    buildStandardKeys();
    buildUndo();
    // Shift+F10 and the Menu key open the list's context menu in every view.
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(lvwJT), static_cast<QAbstractItemView *>(m_iconView)})
        enableContextMenuKeys(v);
    installKeyHelp(this, windowTitle() + QStringLiteral(": Tasten"), QString::fromUtf8(kCollectorKeys));

    // The design size: the place a stored top or left is clamped with.
    resize(twipsToPx(kCollectorMinWidthTwips, this), twipsToPx(5430, this));
    // Start-up: the time panel marks the first activation; the columns; the start sound.
    m_panels[6]->setEnabled(false);
    createColumns();
    const CollectorSettings loaded = CollectorSettings::load(listWidthTwips());
    if (loaded.playSound && !loaded.sound0.isEmpty())
        PlayWaveAsync(loaded.sound0);
    LoadWindowSettings();
    setMinimumSize(twipsToPx(kCollectorMinWidthTwips, this), twipsToPx(kCollectorMinHeightTwips, this));
    ShowReady();
    for (Button b : {Button::Export, Button::Search, Button::Add, Button::SaveAs})
        setButtonEnabled(b, false);

    // Panels 1 and 2 and the save button are views of the model.
    connect(m_model, &CollectionModel::shownNameChanged, this, &SamTabs::showShownName);
    connect(m_model, &CollectionModel::entryCountChanged, this, &SamTabs::showEntryCount);
    connect(m_model, &CollectionModel::modifiedChanged, m_tools[15], &QAction::setEnabled);
    showShownName(m_model->shownName());
    showEntryCount(m_model->entryCount());
    m_tools[15]->setEnabled(m_model->isModified());
    setStatusText(QStringLiteral("Bereit."));

    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (sessionEnding(manager.allowsInteraction()))
            manager.cancel();
    });
    m_clockTimer->start();
    updateClockPanels();
    layoutControls();
    layoutListPage();
    // The keyboard starts in the list: the arrows walk through the entries.
    lvwJT->setFocus();
}

SamTabs::~SamTabs()
{
    // The filters see the events of children being destroyed; they must not look at them.
    m_destroying = true;
    // The views go before the model they show.
    delete lvwJT;
    delete m_iconView;
}

// ---- Controls ----------------------------------------------------------------------

void SamTabs::buildContextMenu()
{
    PopUpJT = new QMenu(this);
    PopUpJT->setObjectName(QStringLiteral("PopUpJT"));
    auto item = [](QMenu *menu, const char *name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    QAction *edit = item(PopUpJT, "puEdit", QStringLiteral("&bearbeiten"));
    PopUpJT->setDefaultAction(edit);
    item(PopUpJT, "puNew", QStringLiteral("&hinzufügen"));
    item(PopUpJT, "puKill", QStringLiteral("&löschen"));
    item(PopUpJT, "puAbblenden", QStringLiteral("&Abblenden / Abbl. aufheben"));
    PopUpJT->addSeparator();
    abbl_mnu = PopUpJT->addMenu(QStringLiteral("Aus&wahl.."));
    abbl_mnu->setObjectName(QStringLiteral("abbl_mnu"));
    abbl_mnu->menuAction()->setObjectName(QStringLiteral("abbl_mnu"));
    item(abbl_mnu, "abbl_alle", QStringLiteral("&alle auswählen"));
    item(abbl_mnu, "abbl_keinen", QStringLiteral("alle a&bwählen"));
    item(abbl_mnu, "ausw_invers", QStringLiteral("Auswahl &umkehren"));
    abbl_mnu->addSeparator();
    item(abbl_mnu, "ausw_kill", QStringLiteral("Auswahl &löschen"));
    abbl_mnu->addSeparator();
    item(abbl_mnu, "mnuSELEDITicon", QStringLiteral("bearbeiten Symbol.."));
    item(abbl_mnu, "mnuSELEDITrem", QStringLiteral("bearbeiten Bemerkung.."));
    item(abbl_mnu, "mnuSELEDITname", QStringLiteral("bearbeiten Name/Beschreibung.."));
    PopUpJT->addSeparator();
    QAction *info = item(PopUpJT, "mnuMausInfo", QStringLiteral("Maus-Info"));
    connect(info, &QAction::triggered, this, &SamTabs::showMouseInfo);
    QAction *print = item(PopUpJT, "puDrucken", QStringLiteral("&Drucken…"));
    connect(print, &QAction::triggered, this, &SamTabs::openPrint);
    // An empty list has no entry to act on.
    setEntryItemsEnabled(false);
}

void SamTabs::buildStandardKeys()
{
    // The desktop's keys for the main commands, besides their buttons. They live on the
    // window, so they work from either tab; each one acts as its button does, and only
    // while that button is enabled. The buttons keep their designed tool tips.
    const struct {
        QKeySequence::StandardKey key;
        int button;
        const char *name;
    } keys[] = {{QKeySequence::Open, 12, "keyOpen"},
                {QKeySequence::Save, 15, "keySave"},
                {QKeySequence::SaveAs, 14, "keySaveAs"},
                {QKeySequence::New, 17, "keyNew"},
                {QKeySequence::Find, 10, "keyFind"}};
    for (const auto &k : keys) {
        auto *a = new QAction(m_tools[size_t(k.button)]->toolTip(), this);
        a->setObjectName(QLatin1String(k.name));
        QList<QKeySequence> bindings = QKeySequence::keyBindings(k.key);
        // Not every desktop's scheme has a key for "save as"; the common one stands in.
        if (bindings.isEmpty() && k.key == QKeySequence::SaveAs)
            bindings.append(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        a->setShortcuts(bindings);
        a->setShortcutContext(Qt::WindowShortcut);
        const int button = k.button;
        connect(a, &QAction::triggered, this, [this, button] {
            QAction *tool = m_tools[size_t(button)];
            if (tool->isEnabled() && tbrButtons->isEnabled())
                tool->trigger();
        });
        addAction(a);
        m_standardKeys.append({k.key, a});
    }
    auto *print = new QAction(QStringLiteral("Drucken…"), this);
    print->setObjectName(QStringLiteral("keyPrint"));
    print->setShortcuts(QKeySequence::Print);
    print->setShortcutContext(Qt::WindowShortcut);
    connect(print, &QAction::triggered, this, &SamTabs::openPrint);
    addAction(print);
}

void SamTabs::openPrint()
{
    if (!editRefused() && tbrButtons->isEnabled())
        openPrintDialog(this, *m_model, shownList()->font(), m_clock.today().year());
}

QAction *SamTabs::standardKeyAction(QKeySequence::StandardKey key) const
{
    for (const auto &k : m_standardKeys)
        if (k.first == key)
            return k.second;
    return nullptr;
}

QAction *SamTabs::menuAction(const QString &objectName) const
{
    if (objectName == QLatin1String("abbl_mnu"))
        return abbl_mnu->menuAction();
    return PopUpJT->findChild<QAction *>(objectName);
}

// ---- Settings ----------------------------------------------------------------------

// ---- Display -----------------------------------------------------------------------

void SamTabs::setButtonEnabled(Button button, bool enabled)
{
    // The save button shows whether the collection has unsaved changes, nothing else.
    if (button == Button::Save)
        return;
    if (QAction *a = toolAction(int(button)))
        a->setEnabled(enabled);
}

void SamTabs::setButtonDown(Button button, bool down)
{
    if (QToolButton *b = toolButton(int(button)))
        b->setDown(down);
}

void SamTabs::setStatusText(const QString &text)
{
    updateServerCommands();
    m_statusText = text;
    m_panels[5]->setToolTip(text);
    m_panels[5]->setAccessibleName(text);
    fitStatusPanels();
}

void SamTabs::ShowBusy()
{
    m_indicators->ShowBusy();
}

void SamTabs::ShowReady()
{
    m_indicators->ShowReady();
}

void SamTabs::setFilling(bool filling)
{
    if (filling == m_filling)
        return;
    m_filling = filling;
    updateServerCommands();
    QAbstractItemView *shown = m_view == View::Report ? static_cast<QAbstractItemView *>(lvwJT) : m_iconView;
    // The keyboard goes back into the list it was in before the list was hidden.
    if (filling) {
        m_listHadFocus = shown->hasFocus();
        // Taken off the list before it hides, the keyboard does not pass to the next button
        // (a screen reader would say "Zentrale" at every opening).
        if (m_listHadFocus)
            shown->clearFocus();
    }
    shown->setVisible(!filling);
    if (!filling && m_listHadFocus && stbSelect->currentIndex() == 0)
        shown->setFocus(Qt::OtherFocusReason);
    if (filling)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void SamTabs::setSortBarShown(bool shown)
{
    m_sortBarShown = shown;
    Toolbar1->setVisible(shown);
}

void SamTabs::setContextMenuEnabled(bool enabled)
{
    m_contextMenuEnabled = enabled;
}

void SamTabs::setEntryItemsEnabled(bool enabled)
{
    for (const char *name : {"puEdit", "puKill", "puAbblenden", "abbl_mnu"})
        menuAction(QLatin1String(name))->setEnabled(enabled);
}

void SamTabs::clearEntryLabels()
{
    lblJT->setWholeText(QString());
    Eintragnummer->clear();
    m_clickedRow = -1;
}

void SamTabs::processEvents()
{
    QCoreApplication::processEvents();
}

void SamTabs::beep()
{
    QApplication::beep();
}

void SamTabs::setHelp(const QString &text)
{
    Infobox->setText(text);
    if (Infobox->heightForWidth(Infobox->width()) > Infobox->height())
        layoutControls();
}

QString SamTabs::dimmedStatusText(int count)
{
    return count == 1 ? QStringLiteral("1 Eintrag abgeblendet") : QStringLiteral("%1 Einträge abgeblendet").arg(count);
}

QStringList SamTabs::helpTexts()
{
    QStringList texts;
    for (const char *t :
         {kHelpToolbar, kHelpSortbar, kHelpStatusBar, kHelpExit, kHelpList, kHelpListClicked, kHelpListEmpty})
        texts << QString::fromUtf8(t);
    texts << QStringLiteral(" Sichert Einstellungen ..") << QStringLiteral(" beende Sammler")
          << QStringLiteral(" starte Ausgabe.. Moment ..") << Sorter::helpText();
    for (int f = 0; f < 5; ++f)
        texts << editorhelp::focus(EditorField(f)) << editorhelp::hover(EditorField(f));
    texts << editorhelp::symbolPictureHover() << editorhelp::entrySymbolHover() << editorhelp::scrollBarFocus()
          << editorhelp::kollektivFocus() << editorhelp::quoteRefused();
    return texts;
}

// ---- Commands ----------------------------------------------------------------------

bool SamTabs::refusedWhileBusy()
{
    if (!m_files->isBusy())
        return false;
    QApplication::beep();
    return true;
}

void SamTabs::toolbarClicked(int number)
{
    if (refusedWhileBusy()) {
        // A view button keeps showing the view in use.
        if (number <= 4)
            m_tools[size_t(int(m_view) == 3 ? 1 : int(m_view) == 1 ? 2 : int(m_view) == 0 ? 3 : 4)]->setChecked(true);
        return;
    }
    switch (number) {
    case 1: setView(View::Report); break;
    case 2: setView(View::SmallIcons); break;
    case 3: setView(View::LargeIcons); break;
    case 4: setView(View::List); break;
    case 6: chooseFont(); break;
    case 7: chooseBackground(); break;
    case 12: m_files->Open(); break;
    case 13: m_files->Add(); break;
    case 14: m_files->SaveAs(); break;
    case 15: m_files->Save(); break;
    case 17: m_files->New(); break;
    case 18: m_files->OpenStandard(); break;
    case 9: openExport(); break;
    case 10: openSearch(); break;
    default: break;
    }
    updateServerCommands();
}

void SamTabs::setView(View view)
{
    m_view = view;
    const int button = view == View::Report ? 1 : view == View::SmallIcons ? 2 : view == View::LargeIcons ? 3 : 4;
    m_tools[size_t(button)]->setChecked(true);
    if (view == View::Report) {
        m_iconView->hide();
        lvwJT->setVisible(!m_filling);
        return;
    }
    arrangePictureView(m_iconView,
                       view == View::SmallIcons   ? PictureView::SmallIcons
                       : view == View::LargeIcons ? PictureView::LargeIcons
                                                  : PictureView::List,
                       QSize(110, 74));
    const bool hadFocus = lvwJT->hasFocus();
    lvwJT->hide();
    m_iconView->setVisible(!m_filling);
    if (hadFocus)
        m_iconView->setFocus();
}

void SamTabs::chooseFont()
{
    QToolButton *button = toolButton(6);
    button->setDown(true);
    ShowBusy();
    setStatusText(QStringLiteral("Schrift wählen.."));
    QColor colour = m_listText;
    if (const std::optional<QFont> f = dialogs().font(this, lvwJT->font(), &colour)) {
        lvwJT->setFont(*f);
        m_iconView->setFont(*f);
        if (colour.isValid())
            m_listText = colour;
        applyListLook();
    }
    button->setDown(false);
    ShowReady();
    setStatusText(QString());
}

void SamTabs::chooseBackground()
{
    ShowBusy();
    setStatusText(QStringLiteral("Hintergrund wählen.."));
    QToolButton *button = toolButton(7);
    button->setDown(true);
    if (const std::optional<QColor> c = dialogs().colour(this, m_listBackground); c && c->isValid()) {
        m_listBackground = *c;
        applyListLook();
    }
    button->setDown(false);
    ShowReady();
    setStatusText(QString());
}

void SamTabs::startOutput()
{
    if (refusedWhileBusy())
        return;
    if (m_indicators->isBusy())
        ShowReady();
    else
        ShowBusy();
    QAction *action = Toolbar2->actions().first();
    QToolButton *button = outputButton();
    button->setDown(true);
    action->setEnabled(false);
    setHelp(QStringLiteral(" starte Ausgabe.. Moment .."));
    if (!companionInstalled(Program::Output, m_installFolder)) {
        dialogs().message(this, QStringLiteral("QAV 2.0 - Ausgabe-Programm nicht gefunden !"),
                          QStringLiteral("Programm zur Ausgabe nicht gefunden !\n"
                                         "Das Programm muß sich im Verzeichnis des QAV 2.0 befinden"),
                          MsgIcon::Critical, MsgButtons::Ok);
    } else {
        // Without an argument: the output shows the standard collection.
        startCompanion(Program::Output, QString(), m_installFolder, m_installFolder);
    }
    setHelp(QStringLiteral(" "));
    button->setDown(false);
    action->setEnabled(true);
    ShowReady();
}

void SamTabs::controlCentre()
{
    if (refusedWhileBusy())
        return;
    openCentre();
}

void SamTabs::openCentre()
{
    ShowBusy();
    if (ActivateWindow(programCaption(Program::Centre), true)) {
        ShowReady();
        return;
    }
    if (!companionInstalled(Program::Centre, m_installFolder)) {
        QApplication::beep();
        showNotFound(this, Program::Centre);
    } else {
        startCompanion(Program::Centre, QString(), m_installFolder, m_installFolder);
    }
    ShowReady();
}

void SamTabs::exitClicked()
{
    setHelp(QStringLiteral(" Sichert Einstellungen .."));
    SaveWindowSettings();
    setHelp(QStringLiteral(" beende Sammler"));
    m_closeCause = CloseCause::OwnButton;
    close();
    m_closeCause = CloseCause::CloseBox;
}

void SamTabs::showMouseInfo()
{
    dialogs().message(this, QStringLiteral("Listenfeld im Sammler: Mausfunktionen"),
                      QStringLiteral("Funktionen der Maus im Listenfeld:\n\n"
                                     "Links-Klick = aktueller Jahrestag\n"
                                     "Links-Klick (langsam) = Namen ändern\n"
                                     "Links-Doppelklick = Eintrag bearbeiten\n\n"
                                     "Rechts-Doppelklick = Eintrag bearbeiten\n"
                                     "Rechts-Klick = Menü anzeigen\n"
                                     "Rechts-Klick + Shift = abblenden / abbl. aufheben"),
                      MsgIcon::Information, MsgButtons::Ok);
}

void SamTabs::entryClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const CollectorRow &row = m_model->row(index.row());
    const QString sep = QStringLiteral("  ~  ");
    lblJT->setWholeText(row.name + sep + row.date + sep + row.zodiac + sep + row.remark);
    m_clickedRow = index.row();
    Eintragnummer->setText(QLatin1Char(' ') + QString::number(index.row() + 1));
    setHelp(QString::fromUtf8(kHelpListClicked));
}

void SamTabs::showListHelp()
{
    setHelp(QString::fromUtf8(m_model->rowCount() == 0 ? kHelpListEmpty : kHelpList));
}

// ---- Start, events, closing ----------------------------------------------------------

void SamTabs::firstActivation()
{
    if (m_firstActivationDone)
        return;
    m_firstActivationDone = true;
    if (!m_argument.isEmpty())
        m_files->OpenFromCommandLine(m_argument);
    // The server commands waited while the collection was read.
    updateServerCommands();
    m_panels[6]->setEnabled(true);
}

bool SamTabs::event(QEvent *e)
{
    const bool result = QMainWindow::event(e);
    if (e->type() == QEvent::FontChange)
        fitMinimumToFont();
    if (e->type() == QEvent::WindowActivate && !m_activated) {
        m_activated = true;
        // After the activation is complete, so the boxes of the reading have a window.
        QTimer::singleShot(0, this, &SamTabs::firstActivation);
    }
    // Without the focus (a desktop that refuses it to a window it did not start itself)
    // the collection of the command line is opened all the same.
    if (e->type() == QEvent::Show && !m_activated) {
        QTimer::singleShot(kActivationWaitMs, this, [this] {
            if (m_activated || !isVisible())
                return;
            m_activated = true;
            firstActivation();
        });
    }
    return result;
}

bool SamTabs::eventFilter(QObject *watched, QEvent *e)
{
    if (m_destroying)
        return false;
    if (editingEvent(watched, e))
        return true;
    if (e->type() == QEvent::EnabledChange && m_search && watched == toolButton(10)) {
        // The search window is open: its button stays down while the tool bar is disabled
        // and enabled again (a sort), which on its own would release it.
        auto *button = static_cast<QToolButton *>(watched);
        static_cast<QObject *>(button)->event(e);
        button->setDown(true);
        return true;
    }
    switch (e->type()) {
    case QEvent::Enter:
        if (watched == centralWidget())
            setHelp(QString());
        else if (watched == tbrButtons)
            setHelp(QString::fromUtf8(kHelpToolbar));
        else if (watched == Toolbar1)
            setHelp(QString::fromUtf8(kHelpSortbar));
        else if (watched == statusBar() && !SSPanel1->isVisible())
            setHelp(QString::fromUtf8(kHelpStatusBar));
        else if (watched == cmdexit)
            setHelp(QString::fromUtf8(kHelpExit));
        else if (watched == lvwJT->viewport() || watched == m_iconView->viewport())
            showListHelp();
        break;
    case QEvent::Leave:
        // Off a control the help line goes back to the free area's text (none); while a sort
        // runs it keeps telling how to stop it.
        if ((watched == tbrButtons || watched == Toolbar1 || watched == statusBar() || watched == cmdexit ||
             watched == lvwJT->viewport() || watched == m_iconView->viewport()) &&
            !(m_sorter && m_sorter->isRunning()))
            setHelp(QString());
        break;
    case QEvent::LayoutRequest:
        if (watched == m_entryPage)
            fitMinimumToFont();
        break;
    case QEvent::Resize:
        if (watched == m_listPage)
            layoutListPage();
        else if (m_nameBox && watched == m_nameBox->parentWidget())
            fitStatusPanels();
        break;
    case QEvent::FocusIn:
        if (watched == cmdexit)
            setHelp(QString::fromUtf8(kHelpExit));
        break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, e);
}

bool SamTabs::sessionEnding(bool mayAsk)
{
    // A fetch from the server is stopped (it has added nothing yet); a reading or writing
    // collection is never cut off by the session's end.
    // A publish keeps what it did in its side file at once, before the program ends.
    m_publish->stopNow();
    stopServerCall();
    if (m_files->isBusy())
        return true;
    bool cancel = false;
    if (m_model->isModified() && mayAsk) {
        const MsgResult answer = dialogs().message(
            this, QString::fromUtf8(kTitle) + QStringLiteral(" - Warnung !"),
            QStringLiteral("Das System wird beendet, obwohl Sie Ihre Änderungen noch nicht gesichert haben !\n"
                           "Wollen Sie zum Programm zurück ?"),
            MsgIcon::Critical, MsgButtons::YesNo, MsgResult::Yes, MsgResult::Yes); // Escape keeps the work
        cancel = answer == MsgResult::Yes;
    }
    SaveWindowSettings();
    // The window closes with the session without asking again.
    m_sessionEnded = !cancel;
    return cancel;
}

void SamTabs::closeEvent(QCloseEvent *event)
{
    // A publish keeps what it did in its side file at once, before the program ends.
    m_publish->stopNow();
    stopServerCall();
    if (m_files->isBusy() || m_sorter->isRunning()) {
        // A collection being read or written is finished first.
        QApplication::beep();
        event->ignore();
        return;
    }
    bool cancel = false;
    if (m_model->isModified() && !m_sessionEnded) {
        const QString title = QString::fromUtf8(kTitle) + QStringLiteral(" - Warnung !");
        const QString text = m_closeCause == CloseCause::OwnButton
                                 ? QStringLiteral(" Sie haben Ihre Änderungen in der Sammlung nicht gesichert !\n"
                                                  "Beenden abbrechen ?")
                                 : QStringLiteral(" Wenn Sie beenden, gehen alle Änderungen\n"
                                                  "der Sammlung und auch der Einstellungen verloren !\n\n"
                                                  "Beenden abbrechen ?");
        // Yes stays: Escape and the box's close button must not quit without saving.
        cancel = dialogs().message(this, title, text, MsgIcon::Exclamation, MsgButtons::YesNo, MsgResult::Yes,
                                   MsgResult::Yes) == MsgResult::Yes;
    }
    SaveWindowSettings();
    if (cancel) {
        event->ignore();
        return;
    }
    m_clockTimer->stop();
    if (m_search)
        m_search->close();
    if (m_export)
        m_export->reject();
    event->accept();
}

void SamTabs::openExport()
{
    setButtonDown(Button::Export, true);
    setStatusText(QStringLiteral(" Export der Sammlung"));
    ShowBusy();
    ExportWizard wizard(*m_model, this, m_clock);
    m_export = &wizard;
    wizard.exec();
    ShowReady();
    setButtonDown(Button::Export, false);
    setStatusText(QStringLiteral("Bereit."));
}

void SamTabs::openSearch()
{
    if (m_search) {
        // Already open: the button stays down.
        setButtonDown(Button::Search, true);
        return;
    }
    ShowBusy();
    setButtonDown(Button::Search, true);
    m_search = new SearchWindow(*m_model, this);
    connect(m_search, &SearchWindow::searchEnded, this, [this](const QList<int> &rows, int newlyDimmed) {
        // Every hit highlighted in one step and the last one scrolled into view, as the
        // search loop leaves the list; one change for the views and a screen reader.
        QAbstractItemView *list = m_view == View::Report ? static_cast<QAbstractItemView *>(lvwJT) : m_iconView;
        QItemSelection hits;
        for (int i = 0; i < rows.size();) {
            int last = i;
            while (last + 1 < rows.size() && rows.at(last + 1) == rows.at(last) + 1)
                ++last;
            hits.select(m_model->index(rows.at(i), 0), m_model->index(rows.at(last), CollectionModel::ColumnCount - 1));
            i = last + 1;
        }
        list->selectionModel()->select(hits, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (!rows.isEmpty())
            list->scrollTo(m_model->index(rows.constLast(), 0));
        if (newlyDimmed > 0)
            setStatusText(dimmedStatusText(newlyDimmed));
    });
    connect(m_search, &SearchWindow::closed, this, [this] {
        m_search.clear();
        setButtonDown(Button::Search, false);
    });
    m_search->show();
    ShowReady();
}

} // namespace qav
