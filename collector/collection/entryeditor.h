#pragma once

#include "collection/fieldrules.h"

#include <QList>
#include <QString>

class QWidget;

namespace qav {

class Clock;
class CollectionModel;
class CollectorDisplay;

// The editor's three modes.
enum class EditorMode {
    NewEntry,    // "Hinzufügen" and its picture shown, every field enabled
    Edit,        // "Änderung annehmen" and its picture shown
    MultiChange, // "aktives Feld auf Auswahl anwenden" shown, only the field to apply enabled
};

// The field a multi-change gives to every dimmed entry.
enum class MultiField { Name, Remark, Symbol };

// How an entry is deleted: by the context menu or by the Delete key in the list.
enum class DeleteBy { Menu, Key };

// What the editor tab shows of the editor's state.
struct EditorState {
    EditorMode mode = EditorMode::NewEntry;
    bool newEnabled = false;                               // "Hinzufügen"
    bool editEnabled = false;                              // "Änderung annehmen"
    bool fieldEnabled[5] = {true, true, true, true, true}; // by EditorField
    bool chooserEnabled = true;                            // the six symbol pictures, their scroll bar and Image2

    // "Hinzufügen" and its picture; "Änderung annehmen" and its picture; cmdKollektiv.
    bool newVisible() const { return mode == EditorMode::NewEntry; }
    bool editVisible() const { return mode == EditorMode::Edit; }
    bool kollektivVisible() const { return mode == EditorMode::MultiChange; }
    bool isEnabled(EditorField f) const { return fieldEnabled[int(f)]; }
    bool operator==(const EditorState &) const = default;
};

// The list as the entry commands find it: the entry last clicked (the row Eintragnummer
// shows, -1 when it is empty) and the highlighted rows.
struct ListSelection {
    int current = -1;
    QList<int> highlighted;
};

// What the window shows of the entry editor; the window implements it, tests record it.
// The list, the entry count, the collection name and the save button are views of the
// model; the tool bar, the context menu, the sort bar and the status panel go through the
// CollectorDisplay.
class EditorDisplay {
public:
    virtual ~EditorDisplay() = default;
    // Buttons, their pictures, the fields and the symbol chooser, as a whole.
    virtual void showEditorState(const EditorState &state) = 0;
    // A field's text as the editor sets it (filling for an edit, a leaving rule).
    virtual void setFieldText(EditorField field, const QString &text) = 0;
    virtual void setFocus(EditorFocus target) = 0;
    // 0: the list, 1: the editor. The editor tab's caption is always "Eintrag".
    virtual void showTab(int tab) = 0;
    virtual void setHelpText(const QString &text) = 0;
    // Image2: the symbol of the entry.
    virtual void showEntrySymbol(int symbol) = 0;
    // The six pictures show the symbols first..first + 5; `framed` is the framed one (1..6) or 0.
    virtual void showSymbolChooser(int first, int framed) = 0;
};

// Help line texts of the editor tab (mouse over or focus).
namespace editorhelp {
QString focus(EditorField field);
QString hover(EditorField field);
QString symbolPictureHover();
QString entrySymbolHover(); // Image2
QString scrollBarFocus();
QString kollektivFocus();
QString quoteRefused();
} // namespace editorhelp

// The entry editor and the list's entry commands: adding, editing, deleting, dimming,
// deleting and changing the dimmed entries, renaming in place. Acts on the model and marks
// it modified on each change; asks and reports through qav::dialogs().
class EntryEditor {
public:
    static constexpr int kDefaultSymbol = 56;
    static constexpr int kChooserLast = 51; // the scroll bar runs 1..51

    EntryEditor(CollectionModel &model, CollectorDisplay &collector, EditorDisplay &display, const Clock &clock);

    const EditorState &state() const { return m_state; }
    EditorMode mode() const { return m_state.mode; }
    // ChosenSymbol: the symbol last picked, 0 while none was; kept across entries.
    int chosenSymbol() const { return m_chosenSymbol; }
    QString fieldText(EditorField field) const { return m_fields[int(field)]; }
    // The row an edit applies to (-1 outside edit mode).
    int editedRow() const { return m_editRow; }
    int chooserFirst() const { return m_chooserFirst; }
    // The symbol Image2 shows for the entry in the editor.
    int entrySymbol() const { return m_entrySymbol; }

    // Field events, forwarded by the window.
    // Focus arrives: the help line, the name's "Hinzufügen" disabled, an empty year takes
    // this year. Returns the text the field shows, all of it selected.
    QString fieldEntered(EditorField field);
    // A key before the field handles it (see fieldKey); the editor follows the buttons and
    // the focus rules. The window applies `field` for Replace, swallows Refuse, Replace and
    // MoveOn, moves the focus for MoveOn and Replace with a target, and lets Pass and
    // Accept reach the field.
    KeyResult keyPressed(EditorField field, const FieldText &before, const EditorKey &key);
    // The text changed (typing, pasting). A double quote cannot be stored: it is taken out
    // and the field is set again. Returns the text the field holds.
    QString fieldChanged(EditorField field, const QString &text);
    // Focus leaves: the leaving rule. Returns true when the focus must stay in the field.
    bool fieldLeft(EditorField field);
    // Sets a field without the change rules (a window filling itself).
    void setFieldText(EditorField field, const QString &text);

    // Symbol chooser.
    void scrollSymbols(int first); // the scroll bar moved: symbols first..first + 5, no frame
    void pickSymbol(int picture);  // picture 1..6 clicked
    void spaceOnScrollBar();       // the space bar on the scroll bar picks picture 1

    // Commands of the editor and the list.
    bool AddEntry();                           // "Hinzufügen"
    bool EditEntry(const ListSelection &list); // "&bearbeiten", double click
    bool ApplyEdit();                          // "Änderung annehmen"
    void NewEntry();                           // "&hinzufügen", Insert
    void CancelEdit();                         // tab 1 left for tab 0
    bool DeleteEntry(const ListSelection &list, DeleteBy by);
    bool ToggleDim(const ListSelection &list); // menu item, Shift + right click
    void DimAll();
    void DimNone();
    void InvertDim();
    bool DeleteDimmed(const ListSelection &list);
    bool StartMultiChange(MultiField field);
    bool ApplyMultiChange(); // cmdKollektiv
    // A rename in place ended without being cancelled.
    bool RenameEntry(int row, const QString &name);
    // A right click on the list: true when the menu may open; else the box was shown.
    bool ContextMenuRequested();
    // "Maus-Info".
    void ShowMouseInfo();

private:
    void setState(const EditorState &state);
    void setNewEnabled(bool enabled);
    void setEditEnabled(bool enabled);
    void backToNewEntry();
    void markModified();
    void listEmptied();
    bool dateValid() const;
    // The symbol the next new entry gets.
    int nextSymbol() const;
    // An empty name is refused (the focus goes back to it).
    bool nameRefused();
    bool reportBadDate();
    int dimmedCount() const;
    QWidget *parent() const;
    QString &text(EditorField f) { return m_fields[int(f)]; }

    CollectionModel &m_model;
    CollectorDisplay &m_collector;
    EditorDisplay &m_display;
    const Clock &m_clock;
    EditorState m_state;
    QString m_fields[5];
    int m_chosenSymbol = 0;
    bool m_pickedInEdit = false;
    int m_editRow = -1;
    int m_entrySymbol = kDefaultSymbol;
    int m_chooserFirst = 1;
};

} // namespace qav
