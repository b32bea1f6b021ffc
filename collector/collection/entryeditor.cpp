/*
 * Drives the collector's entry editor tab and the list's entry commands against a CollectionModel.
 * Window events for the five fields and the symbol chooser arrive through fieldEntered,
 * keyPressed, fieldChanged and fieldLeft, which keep m_fields and the EditorState in step. Every
 * change of the state reaches the EditorDisplay through setState. The commands read those fields,
 * ask through dialogs(), open an UndoStep and then change the rows, the entry count and the
 * modified flag, while the tool bar, context menu and sort bar are switched through the
 * CollectorDisplay. EditEntry and StartMultiChange leave NewEntry mode, and ApplyEdit,
 * ApplyMultiChange, NewEntry and CancelEdit return to it through backToNewEntry.
 */
#include "collection/entryeditor.h"
#include "collection/collectionundo.h"

#include "collection/collectionmodel.h"
#include "collection/collectordisplay.h"
#include "core/clock.h"
#include "core/dates.h"
#include "widgets/dialogs.h"

#include <algorithm>

namespace qav {

namespace {

// Title of the confirmation and information boxes; the invalid-date box in reportBadDate uses
// kProgramTitle instead.
const QString kCaption = QStringLiteral("QAV 2.0 - Sammlungen");
const QString kProgramTitle = QStringLiteral("Sammlungen");
// The one character a name or remark may not hold; fieldChanged and RenameEntry remove every
// occurrence and show quoteRefused.
const QChar kQuote = u'"';

// The tool bar buttons a change of the collection enables (save, 15, is the model's
// modified state).
void enableCollectionButtons(CollectorDisplay &d, bool enabled)
{
    using B = CollectorDisplay::Button;
    for (B b : {B::Export, B::Search, B::Add, B::SaveAs})
        d.setButtonEnabled(b, enabled);
}

} // namespace

namespace editorhelp {

// Help line for a field that takes the focus, with Name and Remark sharing one text and Day and
// Month sharing another.
QString focus(EditorField field)
{
    switch (field) {
    case EditorField::Name:
    case EditorField::Remark: return QStringLiteral("Alle sichtbaren Zeichen sind möglich. (CR oder Tab. = fertig)");
    case EditorField::Day:
    case EditorField::Month: return QStringLiteral("Zahlen,Cursortasten = ändern. CR,Komma,Punkt,Tab = weiter");
    case EditorField::Year: return QStringLiteral("Wenn Jahr unerwünscht/unbekannt: - (Minus)drücken.");
    }
    // Reached only for a value outside the enum's cases, and then returns an empty text.
    return {};
}

// Help line for the mouse over a field; its Day, Month and Year texts differ from the focus texts,
// and the Year one names the minus key.
QString hover(EditorField field)
{
    switch (field) {
    case EditorField::Name:
    case EditorField::Remark: return QStringLiteral("Alle sichtbaren Zeichen sind möglich. (CR oder Tab. = fertig)");
    case EditorField::Day:
    case EditorField::Month:
        return QStringLiteral("Zahlen, Cursortasten möglich. Return,Komma,Punkt oder Tabulator verläßt dieses Feld");
    case EditorField::Year:
        return QStringLiteral("Zahlen, Cursortasten oder Minus(-). CR oder Tab verläßt dieses Feld");
    }
    return {};
}

QString symbolPictureHover()
{
    return QStringLiteral("Wählen Sie ein Symbol per Mausklick");
}

QString entrySymbolHover()
{
    return QStringLiteral("Wählen Sie ein Symbol aus der Liste ");
}

QString scrollBarFocus()
{
    return QStringLiteral("Schieben mit Crsrtasten. Symbol mit Maus oder Leerzeichen wählen");
}

QString kollektivFocus()
{
    return QStringLiteral("Übernimmt Ihre Eingabe für die Auswahl");
}

QString quoteRefused()
{
    return QStringLiteral("Anführungszeichen (\") sind nicht möglich, nehmen Sie ' (Apostroph).");
}

} // namespace editorhelp

// Holds references only, so the model, both displays and the clock must outlive the editor.
EntryEditor::EntryEditor(CollectionModel &model, CollectorDisplay &collector, EditorDisplay &display,
                         const Clock &clock)
    : m_model(model), m_collector(collector), m_display(display), m_clock(clock)
{
}

QWidget *EntryEditor::parent() const
{
    // Every box and dialog of the editor is parented to the collector window.
    return m_collector.dialogParent();
}

// The only place m_state is assigned; an unchanged state is not sent again, so the setters can run
// on every key without redrawing the tab each time.
void EntryEditor::setState(const EditorState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    m_display.showEditorState(m_state);
}

// Copies the state, changes one flag and goes through setState, so the display hears only of real
// changes; setEditEnabled works the same way.
void EntryEditor::setNewEnabled(bool enabled)
{
    EditorState s = m_state;
    s.newEnabled = enabled;
    setState(s);
}

void EntryEditor::setEditEnabled(bool enabled)
{
    EditorState s = m_state;
    s.editEnabled = enabled;
    setState(s);
}

// Returns to NewEntry with all five fields and the chooser enabled, and forgets the edited row and
// any pick made during the edit; the field texts are left as they are.
void EntryEditor::backToNewEntry()
{
    // Image2 shows what the next new entry gets, not the entry just edited.
    if (m_state.mode != EditorMode::NewEntry && m_entrySymbol != nextSymbol()) {
        // In NewEntry mode Image2 already follows picks, so it is only reset when leaving Edit or
        // MultiChange: chosen 12 after editing an entry with symbol 30 shows 12 again.
        m_entrySymbol = nextSymbol();
        m_display.showEntrySymbol(m_entrySymbol);
    }
    EditorState s = m_state;
    s.mode = EditorMode::NewEntry;
    std::fill(std::begin(s.fieldEnabled), std::end(s.fieldEnabled), true);
    s.chooserEnabled = true;
    setState(s);
    // -1 makes ApplyEdit refuse and tells DeleteEntry and DeleteDimmed that no edit is in
    // progress.
    m_editRow = -1;
    m_pickedInEdit = false;
}

// Each content change ends here: the model's modified flag drives the save button, and the other
// collection buttons are enabled directly.
void EntryEditor::markModified()
{
    m_model.setModified(true);
    enableCollectionButtons(m_collector, true);
}

// Run when no rows remain, since the entry menu items, the clicked-entry labels and the sort bar
// no longer apply.
void EntryEditor::listEmptied()
{
    m_collector.setEntryItemsEnabled(false);
    m_collector.clearEntryLabels();
    m_collector.setSortBarShown(false);
}

// Builds the date from the three field texts as they stand.
bool EntryEditor::dateValid() const
{
    return DateFromFields(m_fields[int(EditorField::Day)], m_fields[int(EditorField::Month)],
                          m_fields[int(EditorField::Year)])
        .valid;
}

// 0 means nothing has been picked yet, so a new entry falls back to kDefaultSymbol.
int EntryEditor::nextSymbol() const
{
    return m_chosenSymbol == 0 ? kDefaultSymbol : m_chosenSymbol;
}

bool EntryEditor::nameRefused()
{
    // The rule of leaving the name field: an empty name keeps the focus there, whichever
    // way the entry is taken.
    if (!leaveName(text(EditorField::Name)).keepFocus)
        return false;
    m_display.setFocus(EditorFocus::Name);
    return true;
}

// Shows the critical box and sends the focus to the day when the fields do not make a valid date;
// returns true then, so callers stop.
bool EntryEditor::reportBadDate()
{
    if (dateValid())
        return false;
    dialogs().message(parent(), kProgramTitle, QStringLiteral("Kein gültiges Datum !"), MsgIcon::Critical);
    m_display.setFocus(EditorFocus::Day);
    return true;
}

// Scans every row; used for undo texts and to refuse a multi-change when nothing is dimmed.
int EntryEditor::dimmedCount() const
{
    return int(
        std::count_if(m_model.rows().cbegin(), m_model.rows().cend(), [](const CollectorRow &r) { return r.dimmed; }));
}

// --- fields ---------------------------------------------------------------------------

QString EntryEditor::fieldEntered(EditorField field)
{
    // Focus on the name disables Hinzufügen until the name is changed with a date typed or left
    // with a valid date.
    m_display.setHelpText(editorhelp::focus(field));
    if (field == EditorField::Name)
        setNewEnabled(false);
    if (field == EditorField::Year && text(field).isEmpty()) {
        // An empty year takes the clock's current year, zero-padded to four digits (987 becomes
        // 0987), and the field is set so it shows the text that is returned.
        text(field) = QString::number(m_clock.today().year()).rightJustified(4, u'0');
        m_display.setFieldText(field, text(field));
    }
    return text(field);
}

KeyResult EntryEditor::keyPressed(EditorField field, const FieldText &before, const EditorKey &key)
{
    // fieldKey decides the key's effect from the text before it and today; the editor only adds
    // its button and focus rules to that result.
    KeyResult r = fieldKey(field, before, key, m_clock.today());
    if (!r.hint.isEmpty())
        m_display.setHelpText(r.hint);
    if (field == EditorField::Day || field == EditorField::Month)
        setNewEnabled(true); // every key in day and month
    // Replace and Accept change the text, so they pass through fieldChanged like typed text, which
    // also updates the buttons.
    if (r.effect == KeyEffect::Replace || r.effect == KeyEffect::Accept)
        fieldChanged(field, r.field.text);

    // A move to the day goes to cmdKollektiv when the day is disabled, which only a multi-change
    // does; a move to the button goes to cmdKollektiv in a multi-change and stays put when the
    // current mode's button is disabled.
    switch (r.moveTo) {
    case EditorFocus::Day:
        if (!m_state.isEnabled(EditorField::Day))
            r.moveTo = EditorFocus::Kollektiv;
        break;
    case EditorFocus::Button:
        if (m_state.mode == EditorMode::MultiChange)
            r.moveTo = EditorFocus::Kollektiv;
        else if (!(m_state.mode == EditorMode::NewEntry ? m_state.newEnabled : m_state.editEnabled))
            r.moveTo = EditorFocus::Stay;
        break;
    default: break;
    }
    // Enter in the year: a name of two characters or more makes the entry ready to add,
    // a shorter one takes the user back to it.
    if (field == EditorField::Year && r.effect == KeyEffect::MoveOn) {
        const bool nameReady = text(EditorField::Name).size() >= 2;
        setNewEnabled(nameReady);
        if (!nameReady)
            r.moveTo = EditorFocus::Name;
    }
    return r;
}

QString EntryEditor::fieldChanged(EditorField field, const QString &newText)
{
    // Works on a copy so the field is only set again when something was taken out; the caller gets
    // the cleaned text back.
    QString t = newText;
    // Quotes go first with their own hint; an unholdable hint below replaces that help text.
    if ((field == EditorField::Name || field == EditorField::Remark) && t.contains(kQuote)) {
        t.remove(kQuote);
        m_display.setFieldText(field, t);
        m_display.setHelpText(editorhelp::quoteRefused());
    }
    // Pasted or composed text: what the collection file cannot hold is left out, as a key.
    if (field == EditorField::Name || field == EditorField::Remark) {
        if (const QString hint = unholdableHint(t); !hint.isEmpty()) {
            t = withoutUnholdable(t);
            m_display.setFieldText(field, t);
            m_display.setHelpText(hint);
        }
    }
    // The stored text is the cleaned one, whatever the field showed before.
    text(field) = t;
    switch (field) {
    // Hinzufügen needs at least two name characters and all three date fields non-empty: name "Al"
    // with an empty year leaves it disabled.
    case EditorField::Name: {
        setEditEnabled(true);
        const bool dateTyped = !text(EditorField::Day).isEmpty() && !text(EditorField::Month).isEmpty() &&
                               !text(EditorField::Year).isEmpty();
        setNewEnabled(t.size() > 1 && dateTyped);
        break;
    }
    // Any day or month change enables both buttons, as keyPressed does for Hinzufügen on every key
    // there; the date itself is only checked when an entry is taken.
    case EditorField::Day:
    case EditorField::Month: {
        EditorState s = m_state;
        s.newEnabled = true;
        s.editEnabled = true;
        setState(s);
        break;
    }
    case EditorField::Year:
    case EditorField::Remark: setEditEnabled(true); break;
    }
    return t;
}

// Runs the field's leaving rule with today's date; a text the rule changed is stored and shown.
// Remark has no rule and never keeps the focus.
bool EntryEditor::fieldLeft(EditorField field)
{
    LeaveResult r;
    const QDate today = m_clock.today();
    switch (field) {
    case EditorField::Name:
        r = leaveName(text(field));
        // Leaving a filled name with a valid date enables Hinzufügen even for a single character,
        // unlike fieldChanged.
        if (!text(field).isEmpty() && dateValid())
            setNewEnabled(true);
        break;
    case EditorField::Day: r = leaveDay(text(field), today); break;
    case EditorField::Month: r = leaveMonth(text(field), today); break;
    case EditorField::Year: r = leaveYear(text(field), today); break;
    case EditorField::Remark: return false;
    }
    if (r.text != text(field)) {
        text(field) = r.text;
        m_display.setFieldText(field, r.text);
    }
    return r.keepFocus;
}

// Stores only: no quote removal, no button changes and no display update, since the window already
// shows this text.
void EntryEditor::setFieldText(EditorField field, const QString &t)
{
    text(field) = t;
}

// --- symbols --------------------------------------------------------------------------

void EntryEditor::scrollSymbols(int first)
{
    // Clamped to 1..kChooserLast, so the six pictures show at most symbols 51..56; the chosen
    // symbol is kept and no picture is framed.
    m_chooserFirst = qBound(1, first, kChooserLast);
    m_display.showSymbolChooser(m_chooserFirst, 0);
}

void EntryEditor::pickSymbol(int picture)
{
    // Ignored outside 1..6 and while the chooser is disabled, which a multi-change on name or
    // remark does.
    if (picture < 1 || picture > 6 || !m_state.chooserEnabled)
        return;
    // Maps the picture onto the scrolled range: first 10 and picture 3 give symbol 12, which also
    // becomes Image2's symbol and the default for later entries.
    m_chosenSymbol = m_chooserFirst + picture - 1;
    m_entrySymbol = m_chosenSymbol;
    // Only a pick made in Edit mode replaces the edited entry's symbol in ApplyEdit.
    if (m_state.mode == EditorMode::Edit)
        m_pickedInEdit = true;
    m_display.showSymbolChooser(m_chooserFirst, picture);
    m_display.showEntrySymbol(m_chosenSymbol);
    setEditEnabled(true);
}

// Picks the first visible picture and enables Hinzufügen whatever the fields hold.
void EntryEditor::spaceOnScrollBar()
{
    if (!m_state.chooserEnabled)
        return;
    pickSymbol(1);
    setNewEnabled(true);
}

// --- entry commands -------------------------------------------------------------------

bool EntryEditor::AddEntry()
{
    // Only in NewEntry mode; the name rule runs before the date check, and either refusal moves
    // the focus.
    if (m_state.mode != EditorMode::NewEntry)
        return false;
    if (nameRefused() || reportBadDate())
        return false;
    // date.text, not the raw field texts, is stored, and its sign gives the zodiac name.
    const FieldDate date = DateFromFields(text(EditorField::Day), text(EditorField::Month), text(EditorField::Year));
    // The undo step is opened before any model change, so the modified flag, the new row and the
    // count all come after it.
    UndoStep step(m_model, steptext::addEntry());
    markModified();
    // The default is written into m_chosenSymbol itself, so later entries and Image2 keep it.
    if (m_chosenSymbol == 0)
        m_chosenSymbol = kDefaultSymbol;
    CollectorRow row;
    row.name = text(EditorField::Name);
    row.remark = text(EditorField::Remark);
    row.date = date.text;
    row.zodiac = ZodiacName(date.sign);
    row.symbol = m_chosenSymbol;
    m_model.appendRow(row);

    backToNewEntry();
    // The entry count is kept beside the rows and raised by one per added row.
    m_model.setEntryCount(m_model.entryCount() + 1);
    m_collector.setContextMenuEnabled(true);
    m_collector.setEntryItemsEnabled(true);
    // The keyboard goes to the name before the button it is on is disabled: a disabled
    // button would hand it on to the next control in the window first.
    m_display.setFocus(EditorFocus::Name);
    // The field texts stay; Hinzufügen stays off until fieldChanged or fieldLeft enables it again.
    setNewEnabled(false);
    m_collector.setSortBarShown(true);
    return true;
}

bool EntryEditor::EditEntry(const ListSelection &list)
{
    // An empty list gets an explanation box; a current index out of range is refused without one.
    if (m_model.rowCount() == 0) {
        dialogs().message(parent(), kCaption,
                          QStringLiteral("Bevor Sie Einträge bearbeiten können, müssen welche vorhanden sein.\n"
                                         "Erstellen Sie Einträge oder öffnen Sie eine Sammmlung."),
                          MsgIcon::Information);
        return false;
    }
    if (list.current < 0 || list.current >= m_model.rowCount())
        return false;
    // Clears any earlier edit's state before the fields are filled.
    backToNewEntry();
    const CollectorRow &row = m_model.row(list.current);
    // Splits the stored date by position: characters 0-1 as day, 3-4 as month, the last four as
    // year; the loop below relies on EditorField's values 0..4 following this order.
    const QString fill[5] = {row.name, row.date.left(2), row.date.mid(3, 2), row.date.right(4), row.remark};
    for (int f = 0; f < 5; ++f) {
        // Written straight into m_fields, bypassing fieldChanged, so filling triggers no quote
        // check and no button changes.
        m_fields[f] = fill[f];
        m_display.setFieldText(EditorField(f), fill[f]);
    }
    m_entrySymbol = row.symbol;
    m_display.showEntrySymbol(row.symbol);

    EditorState s = m_state;
    s.mode = EditorMode::Edit;
    // Änderung annehmen stays disabled until a field changes or a symbol is picked.
    s.editEnabled = false;
    setState(s);
    m_editRow = list.current;
    m_display.showTab(1);
    return true;
}

bool EntryEditor::ApplyEdit()
{
    // Refused outside Edit mode and when the remembered row no longer exists.
    if (m_state.mode != EditorMode::Edit || m_editRow < 0 || m_editRow >= m_model.rowCount())
        return false;
    // The fields' rules keep the date within range, but a day can still be missing from its
    // month (31.04): such a date is refused here as it is for a new entry.
    if (nameRefused() || reportBadDate())
        return false;
    const FieldDate date = DateFromFields(text(EditorField::Day), text(EditorField::Month), text(EditorField::Year));
    CollectorRow row = m_model.row(m_editRow);
    row.name = text(EditorField::Name);
    row.remark = text(EditorField::Remark);
    row.date = date.text;
    row.zodiac = ZodiacName(date.sign);
    // 0 is replaced by the row's own symbol, so the next new entry gets it through nextSymbol.
    if (m_chosenSymbol == 0)
        m_chosenSymbol = row.symbol;
    // The entry keeps the symbol it showed unless one was picked while editing it.
    if (m_pickedInEdit)
        row.symbol = m_chosenSymbol;
    UndoStep step(m_model, steptext::changeEntry());
    m_model.setRow(m_editRow, row);

    // The list takes the keyboard before the button it is on is hidden (see AddEntry).
    m_display.showTab(0);
    backToNewEntry();
    markModified();
    m_collector.setSortBarShown(true);
    return true;
}

void EntryEditor::NewEntry()
{
    backToNewEntry();
    m_display.showTab(1);
}

void EntryEditor::CancelEdit()
{
    backToNewEntry();
}

// Deletes only the clicked row, list.current; the highlighted rows only have to be non-empty.
bool EntryEditor::DeleteEntry(const ListSelection &list, DeleteBy by)
{
    const int n = m_model.rowCount();
    if (list.highlighted.isEmpty() || n == 0 || list.current < 0 || list.current >= n)
        return false;
    const QString text = QStringLiteral("Sind Sie sicher, daß Sie den Jahrestag\n\" ") +
                         m_model.row(list.current).name + QStringLiteral("\"\naus der Vorlage entfernen möchten ?");
    // No is the default: Delete then Return must not remove an entry unasked.
    if (dialogs().message(parent(), kCaption, text, MsgIcon::Question, MsgButtons::YesNo, MsgResult::No) !=
        MsgResult::Yes)
        return false;
    if (m_editRow >= 0)
        backToNewEntry(); // the rows move: an edit in progress would apply to another entry
    UndoStep step(m_model, steptext::deleteEntry());
    m_model.removeEntries(list.current, 1);
    // Clamped at 0 so the count never goes negative.
    m_model.setEntryCount(qMax<qint64>(0, m_model.entryCount() - 1));

    // Only the Delete key turns an emptied list into a new collection; from the menu the empty
    // collection stays modified.
    if (by == DeleteBy::Key && m_model.rowCount() == 0) {
        // The last entry gone by the key: the collection becomes a new one.
        const qint64 count = m_model.entryCount();
        m_model.reset();
        m_model.setEntryCount(count);
        // The collection buttons are disabled and markModified is not called on this path.
        enableCollectionButtons(m_collector, false);
        listEmptied();
        m_collector.setStatusText(QStringLiteral("Bereit."));
        return true;
    }
    markModified();
    if (m_model.rowCount() == 0)
        listEmptied();
    return true;
}

bool EntryEditor::ToggleDim(const ListSelection &list)
{
    if (list.highlighted.isEmpty() || m_model.rowCount() == 0)
        return false;
    // Sorted and de-duplicated so a row highlighted twice flips once; rows out of range are
    // skipped in the loop.
    QList<int> rows = list.highlighted;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    UndoStep step(m_model);
    qsizetype dimmed = 0, undimmed = 0;
    for (int r : rows) {
        if (r >= 0 && r < m_model.rowCount()) {
            (m_model.row(r).dimmed ? undimmed : dimmed) += 1;
            m_model.setDimmed(r, !m_model.row(r).dimmed);
        }
    }
    // The text is set after the loop, when the counts are known.
    step.setText(steptext::dimming(dimmed, undimmed));
    return true;
}

void EntryEditor::DimAll()
{
    UndoStep step(m_model);
    // The count setDimmedWhere returns becomes the step's dimmed number.
    step.setText(steptext::dimming(m_model.setDimmedWhere([](int, const CollectorRow &) { return true; }), 0));
}

void EntryEditor::DimNone()
{
    // The undimmed count is taken before the change, while those rows are still dimmed.
    UndoStep step(m_model, steptext::dimming(0, dimmedCount()));
    m_model.setDimmedWhere([](int, const CollectorRow &) { return false; });
}

void EntryEditor::InvertDim()
{
    // Counted before inverting: with 10 rows and 3 dimmed, the text reports 7 dimmed and 3
    // undimmed.
    const int before = dimmedCount();
    UndoStep step(m_model, steptext::dimming(m_model.rowCount() - before, before));
    m_model.setDimmedWhere([](int, const CollectorRow &row) { return !row.dimmed; });
}

bool EntryEditor::DeleteDimmed(const ListSelection &list)
{
    // An empty model disables the whole context menu and refuses.
    if (m_model.rowCount() == 0) {
        m_collector.setContextMenuEnabled(false);
        return false;
    }
    if (list.highlighted.isEmpty())
        return false;
    if (dialogs().message(parent(), kCaption,
                          QStringLiteral("ACHTUNG !! Alle abgeblendeten Jahrestage werde gelöscht !\n"
                                         "Sind Sie sicher, daß Sie die Auswahl entfernen möchten ?"),
                          MsgIcon::Question, MsgButtons::YesNo, MsgResult::No) != MsgResult::Yes)
        return false;
    // An open edit is dropped, since removing rows shifts the row m_editRow points at.
    if (m_editRow >= 0)
        backToNewEntry();
    UndoStep step(m_model);
    const qsizetype removed = m_model.removeRowsWhere([](const CollectorRow &row) { return row.dimmed; });
    step.setText(steptext::deleteEntries(removed));
    // The removed rows lower the count, clamped at 0.
    m_model.setEntryCount(qMax<qint64>(0, m_model.entryCount() - removed));
    markModified();
    if (m_model.rowCount() == 0)
        listEmptied();
    return true;
}

bool EntryEditor::StartMultiChange(MultiField field)
{
    // Needs at least one dimmed entry, since the change applies only to dimmed rows.
    if (dimmedCount() == 0)
        return false;
    EditorState s = m_state;
    s.mode = EditorMode::MultiChange;
    // Only the field to apply stays enabled; for Symbol both text fields are off and only the
    // chooser is on.
    std::fill(std::begin(s.fieldEnabled), std::end(s.fieldEnabled), false);
    s.fieldEnabled[int(EditorField::Name)] = field == MultiField::Name;
    s.fieldEnabled[int(EditorField::Remark)] = field == MultiField::Remark;
    s.chooserEnabled = field == MultiField::Symbol;
    setState(s);
    m_editRow = -1;
    m_display.showTab(1);
    return true;
}

bool EntryEditor::ApplyMultiChange()
{
    if (m_state.mode != EditorMode::MultiChange)
        return false;
    // The field is read back from the flags StartMultiChange set: name, else remark, else symbol.
    const MultiField field = m_state.isEnabled(EditorField::Name)     ? MultiField::Name
                             : m_state.isEnabled(EditorField::Remark) ? MultiField::Remark
                                                                      : MultiField::Symbol;
    // Only a name goes through the name rule; an empty remark is applied as it is.
    if (field == MultiField::Name && nameRefused())
        return false;
    const QString what = field == MultiField::Name     ? QStringLiteral("wird Ihre neue Bezeichnung")
                         : field == MultiField::Remark ? QStringLiteral("wird Ihre neue Bemerkung")
                                                       : QStringLiteral("wird Ihr neues Symbol");
    const QString question = QStringLiteral("Achtung ! Wenn Sie fortfahren, ") + what +
                             QStringLiteral("\nfür ALLE selektierten Jahrestage gültig !\n\nWollen Sie das wirklich ?");
    if (dialogs().message(parent(), QStringLiteral("Mehrfachänderung bestätigen"), question, MsgIcon::Exclamation,
                          MsgButtons::YesNo, MsgResult::No) != MsgResult::Yes)
        return false;
    // Nothing picked applies kDefaultSymbol, but unlike AddEntry m_chosenSymbol stays 0.
    const int symbol = m_chosenSymbol == 0 ? kDefaultSymbol : m_chosenSymbol;
    const QString fieldName = field == MultiField::Name     ? QStringLiteral("Name")
                              : field == MultiField::Remark ? QStringLiteral("Bemerkung")
                                                            : QStringLiteral("Symbol");
    // The count is taken before the loop, which leaves every dimmed flag as it is.
    UndoStep step(m_model, steptext::multiChange(fieldName, dimmedCount()));
    // Each dimmed row is copied, one member replaced and the whole row written back.
    for (int r = 0; r < m_model.rowCount(); ++r) {
        CollectorRow row = m_model.row(r);
        if (!row.dimmed)
            continue;
        switch (field) {
        case MultiField::Name: row.name = text(EditorField::Name); break;
        case MultiField::Remark: row.remark = text(EditorField::Remark); break;
        case MultiField::Symbol: row.symbol = symbol; break;
        }
        m_model.setRow(r, row);
    }
    m_display.showTab(0);
    backToNewEntry();
    markModified();
    m_collector.setSortBarShown(true);
    return true;
}

// The name gets the same quote and unholdable cleanup as fieldChanged, but no field shows the
// result, and only the modified flag is set, not the other collection buttons.
bool EntryEditor::RenameEntry(int row, const QString &name)
{
    if (row < 0 || row >= m_model.rowCount())
        return false;
    CollectorRow r = m_model.row(row);
    r.name = name;
    if (r.name.contains(kQuote)) {
        r.name.remove(kQuote);
        m_display.setHelpText(editorhelp::quoteRefused());
    }
    if (const QString hint = unholdableHint(r.name); !hint.isEmpty()) {
        r.name = withoutUnholdable(r.name);
        m_display.setHelpText(hint);
    }
    UndoStep step(m_model, steptext::renameEntry());
    m_model.setRow(row, r);
    m_model.setModified(true);
    return true;
}

bool EntryEditor::ContextMenuRequested()
{
    // The menu may open once the model shows a collection name; otherwise the box explains and the
    // menu stays closed.
    if (!m_model.shownName().isEmpty())
        return true;
    dialogs().message(parent(), kCaption,
                      QStringLiteral("Bevor Sie Einträge bearbeiten können, müssen welche vorhanden sein.\n"
                                     "Erstellen / öffnen Sie eine Vorlage."),
                      MsgIcon::Information);
    return false;
}

void EntryEditor::ShowMouseInfo()
{
    dialogs().message(parent(), QStringLiteral("Listenfeld im Sammler: Mausfunktionen"),
                      QStringLiteral("Funktionen der Maus im Listenfeld:\n\n"
                                     "Links-Klick = aktueller Jahrestag\n"
                                     "Links-Klick (langsam) = Namen ändern\n"
                                     "Links-Doppelklick = Eintrag bearbeiten\n\n"
                                     "Rechts-Doppelklick = Eintrag bearbeiten\n"
                                     "Rechts-Klick = Menü anzeigen\n"
                                     "Rechts-Klick + Shift = abblenden / abbl. aufheben"),
                      MsgIcon::Information);
}

} // namespace qav
