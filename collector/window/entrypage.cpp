/*
 * Builds the collector window's entry tab and passes its events to an EntryEditor; the page only
 * shows what the editor decides. The five line fields report keys, focus and the mouse through
 * FieldEdit to fieldKey, fieldEntered, fieldLeft and fieldHovered. The page then applies the text,
 * selection and focus that the editor returns. The editor answers through showEditorState,
 * setFieldText, setFocus, showSymbolChooser and showEntrySymbol. Until attach has been called,
 * fieldKey, fieldEntered and fieldLeft leave everything to the line edits.
 */
#include "window/entrypage.h"

#include "core/collectionfile.h"
#include "core/symbolnames.h"
#include "widgets/toolbarpictures.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qav {

QIcon symbolPicture(int symbol)
{
    // One icon per symbol number (slot 0 stays unused), loaded on first request. An icon that
    // stays null is tried again on the next call.
    static std::array<QIcon, kSymbolCount + 1> icons;
    // Numbers outside 1..kSymbolCount show the last symbol: 0 and kSymbolCount + 1 both give
    // picture kSymbolCount.
    const int s = symbol >= 1 && symbol <= kSymbolCount ? symbol : kSymbolCount;
    if (icons[size_t(s)].isNull())
        icons[size_t(s)] = suitePicture(QStringLiteral(":/qav/symbols/%1.png").arg(s, 2, 10, QLatin1Char('0')));
    return icons[size_t(s)];
}

namespace {

// An editor field: hands its keys, focus changes and the mouse's arrival to the page before
// it acts on them itself.
class FieldEdit final : public QLineEdit {
public:
    FieldEdit(EntryPage *page, EditorField field) : QLineEdit(page), m_page(page), m_field(field) {}

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The page decides first: when fieldKey returns true, the key is used up and the line edit
        // never sees it.
        if (!m_page->fieldKey(this, m_field, event))
            QLineEdit::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        // The base handler runs first, so the field already holds the focus when the page may
        // replace its text and select it.
        QLineEdit::focusInEvent(event);
        m_page->fieldEntered(this, m_field);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        // The reason lets the page ignore focus that goes to another window or to a popup.
        m_page->fieldLeft(this, m_field, event->reason());
    }
    void enterEvent(QEnterEvent *event) override
    {
        QLineEdit::enterEvent(event);
        m_page->fieldHovered(m_field);
    }
    void leaveEvent(QEvent *event) override
    {
        QLineEdit::leaveEvent(event);
        m_page->hoverLeft();
    }

private:
    EntryPage *m_page;
    EditorField m_field;
};

// A picture of the symbol chooser. The one the space bar on the scroll bar would choose is
// marked while the scroll bar has the keyboard (its "spaceTarget" property).
class ChooserPicture final : public QToolButton {
public:
    using QToolButton::QToolButton;
    void setSpaceTarget(bool on)
    {
        // An unchanged mark causes no repaint.
        if (property("spaceTarget").toBool() == on)
            return;
        setProperty("spaceTarget", on);
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QToolButton::paintEvent(event);
        if (!property("spaceTarget").toBool())
            return;
        QPainter p(this);
        // A 2-pixel dashed frame in the highlight colour, inset by 1 pixel so the pen stays inside
        // the button.
        p.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

// The chooser's frame shows where the keyboard is: the scroll bar itself draws no focus.
void showChooserFocus(QFrame *panel, bool focused)
{
    panel->setFrameStyle(focused ? QFrame::Box | QFrame::Plain : QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(focused ? 2 : 1);
    QPalette p = panel->palette();
    // When unfocused, the colour comes from the application palette, because the panel's own
    // palette still holds the highlight colour from its last focus.
    p.setColor(QPalette::WindowText, focused ? panel->palette().color(QPalette::Highlight)
                                             : QApplication::palette(panel).color(QPalette::WindowText));
    panel->setPalette(p);
}

QLineEdit *makeField(EntryPage *parent, EditorField f, const char *name, const QString &accessibleName,
                     int maxLength = 0)
{
    auto *e = new FieldEdit(parent, f);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(accessibleName);
    // Only the date fields pass a length. The name and remark fields keep the line edit's own
    // limit and take the width of the grid.
    if (maxLength > 0) {
        e->setMaxLength(maxLength);
        e->setAlignment(Qt::AlignCenter);
        // Room for the widest digits and no more: the three date fields sit in one row.
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(maxLength + 1, QLatin1Char('0'))) + 16);
    }
    return e;
}

QLabel *caption(QWidget *parent, const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setBuddy(buddy);
    return l;
}

QLabel *picture(QWidget *parent, const char *name, const QIcon &icon, const QString &accessibleName)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setPixmap(icon.pixmap(32, 32));
    // 36 by 36 pixels leaves 2 pixels around the 32-pixel picture.
    l->setFixedSize(36, 36);
    l->setAlignment(Qt::AlignCenter);
    l->setAccessibleName(accessibleName);
    return l;
}

} // namespace

EntryPage::EntryPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EntryPage"));
    EG_Name = makeField(this, EditorField::Name, "EG_Name", QStringLiteral("Name / Beschreibung"));
    // The design texts of the name and remark fields become the editor's starting values in
    // attach.
    EG_Name->setText(QStringLiteral("Name zum Jahrestag"));
    EG_Tag = makeField(this, EditorField::Day, "EG_Tag", QStringLiteral("Tag"), 2);
    EG_Monat = makeField(this, EditorField::Month, "EG_Monat", QStringLiteral("Monat"), 2);
    EG_Jahr = makeField(this, EditorField::Year, "EG_Jahr", QStringLiteral("Jahr"), 4);
    EG_REM = makeField(this, EditorField::Remark, "EG_REM", QStringLiteral("Notiz"));
    EG_REM->setText(QStringLiteral("Bemerkungen zum Jahrestag"));

    Image2 = picture(this, "Image2", symbolPicture(kSymbolCount), QString());
    Image2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Replaces the placeholder picture with that of m_entrySymbol and gives it its accessible
    // names.
    showEntrySymbol(m_entrySymbol);

    PNLSymbole = new QFrame(this);
    PNLSymbole->setObjectName(QStringLiteral("PNLSymbole"));
    PNLSymbole->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *chooser = new QVBoxLayout(PNLSymbole);
    chooser->setContentsMargins(4, 4, 4, 4);
    chooser->setSpacing(2);
    auto *pictures = new QHBoxLayout;
    pictures->setSpacing(2);
    for (int i = 0; i < kChooserPictures; ++i) {
        auto *b = new ChooserPicture(PNLSymbole);
        b->setObjectName(QStringLiteral("Image1_%1").arg(i + 1));
        b->setAutoRaise(true);
        b->setCheckable(true); // the picked picture is shown framed
        b->setIconSize(QSize(32, 32));
        b->setFixedSize(38, 38);
        // The pictures never take the keyboard, so Tab passes from the remark field straight to
        // the scroll bar.
        b->setFocusPolicy(Qt::NoFocus); // the scroll bar and the space key choose by keyboard
        Image1[size_t(i)] = b;
        pictures->addWidget(b);
    }
    chooser->addLayout(pictures);
    HSSymbol = new QScrollBar(Qt::Horizontal, PNLSymbole);
    HSSymbol->setObjectName(QStringLiteral("HSSymbol"));
    // With value v, the pictures show symbols v to v + kChooserPictures - 1. The maximum keeps the
    // last picture at kSymbolCount.
    HSSymbol->setRange(1, kSymbolCount - kChooserPictures + 1);
    // Paging moves by one full row of pictures.
    HSSymbol->setPageStep(kChooserPictures);
    HSSymbol->setFocusPolicy(Qt::StrongFocus);
    // A scroll bar inverts its keys by default; Right must show the next symbols.
    HSSymbol->setInvertedControls(false);
    chooser->addWidget(HSSymbol);
    PNLSymbole->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(HSSymbol, &QScrollBar::valueChanged, this, &EntryPage::showChooserSymbols);
    // The range clamps the starting value to 1. This call fills the pictures for it, because
    // setting the range emitted no signal to the connection.
    showChooserSymbols(HSSymbol->value());

    // Return on a button presses it: an entry goes in by the keyboard alone.
    Neu_sichern = new QPushButton(QStringLiteral("Hinzufügen"), this);
    Neu_sichern->setObjectName(QStringLiteral("Neu_sichern"));
    ImgNeu = picture(this, "ImgNeu", toolbarPicture(22), QStringLiteral("neuer Eintrag"));
    Edit_sichern = new QPushButton(QStringLiteral("Änderung annehmen"), this);
    Edit_sichern->setObjectName(QStringLiteral("Edit_sichern"));
    Img_Edit = picture(this, "Img_Edit", toolbarPicture(20), QStringLiteral("Eintrag ändern"));
    cmdKollektiv = new QPushButton(QStringLiteral("aktives Feld auf Auswahl anwenden"), this);
    cmdKollektiv->setObjectName(QStringLiteral("cmdKollektiv"));
    for (QPushButton *b : {Neu_sichern, Edit_sichern, cmdKollektiv})
        b->setAutoDefault(true);
    // The editor starts in its mode for a new entry.
    Edit_sichern->hide();
    Img_Edit->hide();
    cmdKollektiv->hide();

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 10, 12, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    // Column 0 holds the name, date and remark. The symbol caption and chooser sit beside the date
    // in columns 1 and 2, and column 2 takes the spare width.
    grid->addWidget(caption(this, QStringLiteral("Name / Beschreibung"), EG_Name), 0, 0, 1, 3);
    grid->addWidget(EG_Name, 1, 0, 1, 3);
    grid->addWidget(caption(this, QStringLiteral("Jahrestag / Datum"), EG_Tag), 2, 0);
    auto *date = new QHBoxLayout;
    date->setSpacing(2);
    auto dot = [this] { return new QLabel(QStringLiteral("."), this); };
    date->addWidget(EG_Tag);
    date->addWidget(dot());
    date->addWidget(EG_Monat);
    date->addWidget(dot());
    date->addWidget(EG_Jahr);
    date->addStretch(1);
    grid->addLayout(date, 3, 0);
    grid->addWidget(caption(this, QStringLiteral("Notiz"), EG_REM), 4, 0, 1, 3);
    grid->addWidget(EG_REM, 5, 0, 1, 3);
    grid->addWidget(caption(this, QStringLiteral("Symbol"), HSSymbol), 2, 1, 1, 2);
    auto *symbols = new QHBoxLayout;
    symbols->addWidget(Image2, 0, Qt::AlignTop);
    symbols->addWidget(PNLSymbole);
    symbols->addStretch(1);
    grid->addLayout(symbols, 3, 1, 1, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ImgNeu);
    buttons->addWidget(Neu_sichern);
    buttons->addWidget(Img_Edit);
    buttons->addWidget(Edit_sichern);
    buttons->addWidget(cmdKollektiv);
    buttons->addStretch(1);
    grid->addLayout(buttons, 6, 0, 1, 3);
    auto *hint = new QLabel(QStringLiteral("Eingabe abbrechen durch Reiterwechsel,  Button bestätigt."), this);
    hint->setObjectName(QStringLiteral("lblHinweis"));
    hint->setWordWrap(true);
    grid->addWidget(hint, 7, 0, 1, 3);
    // The empty row 8 takes the spare height, so the controls stay at the top.
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(2, 1);

    // The same sequence that focusOrder() returns.
    setTabOrder(EG_Name, EG_Tag);
    setTabOrder(EG_Tag, EG_Monat);
    setTabOrder(EG_Monat, EG_Jahr);
    setTabOrder(EG_Jahr, EG_REM);
    setTabOrder(EG_REM, HSSymbol);
    setTabOrder(HSSymbol, Neu_sichern);
    setTabOrder(Neu_sichern, Edit_sichern);
    setTabOrder(Edit_sichern, cmdKollektiv);
}

QList<QWidget *> EntryPage::focusOrder() const
{
    // Hidden buttons are included: the list does not depend on the editor's mode.
    return {EG_Name, EG_Tag, EG_Monat, EG_Jahr, EG_REM, HSSymbol, Neu_sichern, Edit_sichern, cmdKollektiv};
}

int EntryPage::firstShownSymbol() const
{
    return HSSymbol->value();
}

QLineEdit *EntryPage::field(EditorField f) const
{
    switch (f) {
    case EditorField::Name: return EG_Name;
    case EditorField::Day: return EG_Tag;
    case EditorField::Month: return EG_Monat;
    case EditorField::Year: return EG_Jahr;
    case EditorField::Remark: return EG_REM;
    }
    // Reached only for a value that is none of the five fields.
    return nullptr;
}

void EntryPage::attach(EntryEditor *editor)
{
    // Each call adds its connections and event filters again, so one page is attached once.
    m_editor = editor;
    // The editor starts with what the fields show (the design texts).
    for (int f = 0; f < 5; ++f)
        m_editor->setFieldText(EditorField(f), field(EditorField(f))->text());
    for (int f = 0; f < 5; ++f) {
        QLineEdit *edit = field(EditorField(f));
        // textEdited fires only for the user's typing, not for setText. Writing back the text the
        // editor kept therefore starts no loop.
        connect(edit, &QLineEdit::textEdited, this, [this, edit, f](const QString &text) {
            const QString kept = m_editor->fieldChanged(EditorField(f), text);
            if (kept != edit->text())
                edit->setText(kept);
        });
    }
    connect(HSSymbol, &QScrollBar::valueChanged, this, [this](int first) { m_editor->scrollSymbols(first); });
    for (int i = 0; i < kChooserPictures; ++i) {
        QToolButton *b = Image1[size_t(i)];
        // The editor frames the picked picture (a click would otherwise toggle it off).
        connect(b, &QToolButton::clicked, this, [this, i] { m_editor->pickSymbol(i + 1); });
        // The filter gives the pictures, Image2, the scroll bar and cmdKollektiv their hover help,
        // focus frame and Space key.
        b->installEventFilter(this);
    }
    Image2->installEventFilter(this);
    HSSymbol->installEventFilter(this);
    cmdKollektiv->installEventFilter(this);
    // The buttons and enabled fields match the editor's mode before the first change.
    showEditorState(m_editor->state());
}

QWidget *EntryPage::firstFocus() const
{
    // Focus starts at the name without an editor or outside MultiChange. In MultiChange it starts
    // at the first enabled field, or at the scroll bar when no field is enabled.
    if (!m_editor || m_editor->mode() != EditorMode::MultiChange)
        return EG_Name;
    for (int f = 0; f < 5; ++f)
        if (m_editor->state().isEnabled(EditorField(f)))
            return field(EditorField(f));
    return HSSymbol;
}

// ---- EditorDisplay ---------------------------------------------------------------------

void EntryPage::showEditorState(const EditorState &state)
{
    ImgNeu->setVisible(state.newVisible());
    Neu_sichern->setVisible(state.newVisible());
    Neu_sichern->setEnabled(state.newEnabled);
    Img_Edit->setVisible(state.editVisible());
    Edit_sichern->setVisible(state.editVisible());
    Edit_sichern->setEnabled(state.editEnabled);
    cmdKollektiv->setVisible(state.kollektivVisible());
    for (int f = 0; f < 5; ++f)
        field(EditorField(f))->setEnabled(state.isEnabled(EditorField(f)));
    PNLSymbole->setEnabled(state.chooserEnabled);
    Image2->setEnabled(state.chooserEnabled);
}

void EntryPage::setFieldText(EditorField f, const QString &text)
{
    QLineEdit *edit = field(f);
    // Unchanged text is not set again, which keeps the cursor and selection. A changed text in the
    // focused field is selected in full, so typing replaces it.
    if (edit->text() == text)
        return;
    const bool selectAll = edit->hasFocus();
    edit->setText(text);
    if (selectAll)
        edit->selectAll();
}

QWidget *EntryPage::focusTarget(EditorFocus target) const
{
    switch (target) {
    case EditorFocus::Stay: return nullptr;
    case EditorFocus::Name: return EG_Name;
    case EditorFocus::Day: return EG_Tag;
    case EditorFocus::Month: return EG_Monat;
    case EditorFocus::Year: return EG_Jahr;
    case EditorFocus::Remark: return EG_REM;
    case EditorFocus::Button:
        // The confirming button follows the mode: Edit_sichern when editing, cmdKollektiv for a
        // change to a selection, otherwise Neu_sichern.
        return m_editor && m_editor->mode() == EditorMode::Edit          ? Edit_sichern
               : m_editor && m_editor->mode() == EditorMode::MultiChange ? cmdKollektiv
                                                                         : Neu_sichern;
    case EditorFocus::Kollektiv: return cmdKollektiv;
    }
    return nullptr;
}

void EntryPage::setFocus(EditorFocus target)
{
    QWidget *w = focusTarget(target);
    // Stay, or a disabled target, leaves the focus where it is.
    if (!w || !w->isEnabled())
        return;
    if (w->hasFocus()) {
        // Already there (the name after "Hinzufügen" clicked by the mouse): entered again.
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->selectAll();
        return;
    }
    // The move counts as a Tab move for the control that receives it.
    w->setFocus(Qt::TabFocusReason);
}

void EntryPage::showTab(int tab)
{
    // The keyboard is taken off the page that goes first: hidden with the focus inside, a
    // page hands it to the window's next control (the "&Zentrale" button) on the way to
    // the other tab, which then takes it at its own control.
    QWidget *f = QApplication::focusWidget();
    // Focus is cleared when going to tab 1 while it lies outside this page, or to tab 0 while it
    // lies inside. Focus that is already on the target's side stays.
    if (f && parentWidget() && parentWidget()->isAncestorOf(f) && (tab == 1) != isAncestorOf(f))
        f->clearFocus();
    Q_EMIT tabRequested(tab);
}

void EntryPage::setHelpText(const QString &text)
{
    // The text is passed on unchanged; the window decides where it appears.
    Q_EMIT helpRequested(text);
}

void EntryPage::showEntrySymbol(int symbol)
{
    m_entrySymbol = symbol;
    Image2->setPixmap(symbolPicture(symbol).pixmap(32, 32));
    // Which symbol is chosen, by its meaning.
    Image2->setAccessibleName(QStringLiteral("gewähltes Symbol: ") + symbolName(symbol));
    Image2->setAccessibleDescription(symbolDescription(symbol));
}

void EntryPage::showSymbolChooser(int first, int framed)
{
    // Blocking the signals keeps the editor's own value from coming back through scrollSymbols.
    // The pictures are therefore refreshed by hand.
    if (HSSymbol->value() != first) {
        const QSignalBlocker block(HSSymbol);
        HSSymbol->setValue(first);
        showChooserSymbols(first);
    }
    // framed counts 1..kChooserPictures from the first picture shown; 0 or any other value
    // unchecks them all.
    for (int i = 0; i < kChooserPictures; ++i)
        Image1[size_t(i)]->setChecked(i + 1 == framed);
}

// ---- Field events ----------------------------------------------------------------------

bool EntryPage::fieldKey(QLineEdit *edit, EditorField f, QKeyEvent *event)
{
    if (!m_editor)
        return false;
    // Shortcuts (undo, copy, paste) work as in every field; what they type is checked as
    // any change is.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    FieldText before;
    before.text = edit->text();
    before.cursor = edit->cursorPosition();
    // Without a selection, the start is the cursor and the length is 0, so the editor always gets
    // a start.
    before.selectionStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    before.selectionLength = int(edit->selectedText().length());
    const KeyResult r = m_editor->keyPressed(f, before, {event->key(), event->text()});
    // Pass and Accept leave the key to the line edit, and Refuse drops it. Replace sets the
    // editor's text with its selection or cursor and then moves the focus. MoveOn only moves the
    // focus.
    switch (r.effect) {
    case KeyEffect::Pass:
    case KeyEffect::Accept: return false;
    case KeyEffect::Refuse: return true;
    case KeyEffect::Replace:
        edit->setText(r.field.text);
        if (r.field.selectionLength > 0)
            edit->setSelection(r.field.selectionStart, r.field.selectionLength);
        else
            edit->setCursorPosition(r.field.cursor);
        setFocus(r.moveTo);
        return true;
    case KeyEffect::MoveOn: setFocus(r.moveTo); return true;
    }
    return false;
}

void EntryPage::fieldEntered(QLineEdit *edit, EditorField f)
{
    if (!m_editor)
        return;
    // Entering a field shows the editor's text for it, all selected, so the first key replaces it.
    const QString text = m_editor->fieldEntered(f);
    if (edit->text() != text)
        edit->setText(text);
    edit->selectAll();
}

void EntryPage::fieldLeft(QLineEdit *edit, EditorField f, Qt::FocusReason reason)
{
    // Another window (a box, a menu) taking the keyboard is no leaving of the field.
    if (!m_editor || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    // true means the text is refused. The refocus waits for the event loop because the focus is
    // still moving to the next control. With edit as the timer's context, a destroyed field
    // cancels the refocus.
    if (m_editor->fieldLeft(f)) {
        // The text cannot stand: back into the field, unless the page went away meanwhile.
        QTimer::singleShot(0, edit, [edit] {
            if (edit->isVisible() && edit->isEnabled())
                edit->setFocus(Qt::OtherFocusReason);
        });
    }
}

void EntryPage::fieldHovered(EditorField f)
{
    // The editor's help text for the field under the mouse.
    Q_EMIT helpRequested(editorhelp::hover(f));
}

void EntryPage::hoverLeft()
{
    // The mouse left a control: its text no longer stands for what is under the mouse.
    Q_EMIT helpRequested(QString());
}

bool EntryPage::eventFilter(QObject *watched, QEvent *event)
{
    // Until attach these events are left alone; in every case the base filter decides as usual.
    if (m_editor) {
        switch (event->type()) {
        case QEvent::Enter:
            if (watched == Image2)
                Q_EMIT helpRequested(editorhelp::entrySymbolHover());
            else if (qobject_cast<QToolButton *>(watched))
                Q_EMIT helpRequested(editorhelp::symbolPictureHover());
            break;
        case QEvent::Leave:
            if (watched == Image2 || qobject_cast<QToolButton *>(watched))
                hoverLeft();
            break;
        case QEvent::FocusIn:
            if (watched == HSSymbol) {
                showChooserFocus(PNLSymbole, true);
                // The first picture shown is the one Space chooses, so only it gets the dashed
                // mark while the scroll bar has the keyboard.
                static_cast<ChooserPicture *>(Image1[0])->setSpaceTarget(true);
                Q_EMIT helpRequested(editorhelp::scrollBarFocus());
            } else if (watched == cmdKollektiv)
                Q_EMIT helpRequested(editorhelp::kollektivFocus());
            break;
        case QEvent::FocusOut:
            if (watched == HSSymbol) {
                showChooserFocus(PNLSymbole, false);
                static_cast<ChooserPicture *>(Image1[0])->setSpaceTarget(false);
            }
            break;
        case QEvent::KeyPress:
            // Space is taken before the scroll bar sees it and goes to the editor instead.
            if (watched == HSSymbol && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
                m_editor->spaceOnScrollBar();
                return true;
            }
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EntryPage::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves the editor for the list, which cancels what was being entered.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        showTab(0);
        return;
    }
    // Every key but a plain Escape goes on to the base handler.
    QWidget::keyPressEvent(event);
}

void EntryPage::showChooserSymbols(int first)
{
    for (int i = 0; i < kChooserPictures; ++i) {
        QToolButton *b = Image1[size_t(i)];
        // With first 5 the pictures show 5, 6, 7 and so on. The scroll bar's range keeps first + i
        // within kSymbolCount.
        const int symbol = first + i;
        b->setIcon(symbolPicture(symbol));
        // Each picture by what it stands for ("Geburtstag"), its number and picture beside.
        b->setAccessibleName(symbolName(symbol));
        b->setAccessibleDescription(symbolDescription(symbol));
        b->setToolTip(symbolName(symbol));
    }
    // The scroll bar says which symbol its space bar chooses: the first one shown.
    HSSymbol->setAccessibleName(QStringLiteral("Symbolauswahl: ") + symbolName(first));
    HSSymbol->setAccessibleDescription(QStringLiteral("Leertaste wählt ") + symbolDescription(first));
}

} // namespace qav
