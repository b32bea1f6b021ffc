#pragma once

#include <QDate>
#include <QString>

namespace qav {

// The five text fields of the entry editor.
enum class EditorField { Name, Day, Month, Year, Remark };

// Where the keyboard focus of the editor goes.
enum class EditorFocus {
    Stay, // where it is
    Name,
    Day,
    Month,
    Year,
    Remark,
    Button,    // the button of the editor's mode ("Hinzufügen", "Änderung annehmen")
    Kollektiv, // "aktives Feld auf Auswahl anwenden"
};

// A text field as a key finds it: its text, insertion point and selection.
struct FieldText {
    QString text;
    int cursor = 0; // insertion point, 0..text.length()
    int selectionStart = 0;
    int selectionLength = 0;

    bool allSelected() const { return !text.isEmpty() && selectionStart == 0 && selectionLength == text.length(); }
    // The text with all of it selected, as a field shows it when it takes the focus.
    static FieldText selected(const QString &text) { return {text, int(text.length()), 0, int(text.length())}; }
    // The text with the insertion point at its end.
    static FieldText atEnd(const QString &text) { return {text, int(text.length()), 0, 0}; }
    bool operator==(const FieldText &) const = default;
};

// A key as a field receives it: the Qt key code and the text it types (empty for keys
// that type nothing, such as the arrows).
struct EditorKey {
    int key = 0;
    QString text;
};

// What a key does to a field.
enum class KeyEffect {
    Pass,    // not a key the rules decide (Tab, Home, Delete, shortcuts): the field handles it
    Accept,  // typed as usual; `field` is the result
    Refuse,  // swallowed; the field stays as it was
    Replace, // the rule sets `field` itself (arrow steps, the year's "-"); the key goes no further
    MoveOn,  // the key only moves the focus to `moveTo`
};

struct KeyResult {
    KeyEffect effect = KeyEffect::Pass;
    FieldText field; // the field after the key
    EditorFocus moveTo = EditorFocus::Stay;
    QString hint; // a help line text that explains a refusal; empty for none
};

// The rule of `field` for one key.
//   Name, Remark: every visible character but the double quote and the characters that
//     Windows-1252 does not hold (which a collection file cannot hold), each refused with
//     its hint; Enter moves on (name: to the day, remark: to the mode's button).
//   Day, Month: digits (two at most unless all is selected), Backspace; Enter, "." and ","
//     move on; the arrows step the value round (31 -> 1, 12 -> 1 and back), two digits.
//   Year: digits (four at most unless all is selected), Backspace; "-" gives "----" and
//     moves to the remark; Enter moves to the remark; the arrows step the year from 0 to
//     3300 and round, four digits. An open or empty year steps from `today`'s year.
KeyResult fieldKey(EditorField field, const FieldText &before, const EditorKey &key, const QDate &today);

// What leaving a field makes of its text.
struct LeaveResult {
    QString text;
    bool keepFocus = false; // the text cannot stand: the focus stays in the field
};
// Name: an empty name keeps the focus.
LeaveResult leaveName(const QString &text);
// Day: empty gives today's day, the first two characters count, below 1 gives 01, above
// 31 today's day; always two digits.
LeaveResult leaveDay(const QString &text, const QDate &today);
// Month: empty gives today's month, the first two characters count, above 12 gives 12,
// below 1 gives 01; always two digits.
LeaveResult leaveMonth(const QString &text, const QDate &today);
// Year: "----" stays; a text not beginning with a digit keeps its last four characters;
// one digit gets "190" in front, two "19", three "0"; above 3300 gives 3300; negative or
// empty gives today's year; a year no date can have (below 100) keeps the focus.
LeaveResult leaveYear(const QString &text, const QDate &today);

// The date the editor's day, month and year fields form.
struct FieldDate {
    bool valid = false;
    QString text; // "dd.mm.yyyy", "dd.mm.----" for an open year
    int sign = 0; // SignNumber: 1..12
};
// Day.month.year, or day.month in the year 3333 for the open year "----" (so 29.02 with an
// open year is no date). Invalid for anything that is no date.
FieldDate DateFromFields(const QString &day, const QString &month, const QString &year);

// The help line's hint for a text holding a character a collection file cannot hold
// (Windows-1252 does not): the character and its Latin form to take instead; empty when
// the file can hold all of it.
QString unholdableHint(const QString &text);
// `text` without the characters a collection file cannot hold.
QString withoutUnholdable(const QString &text);

// The leading number of a text as the fields read it: leading blanks skipped, then an
// optional "-" and the digits; 0 when there are none.
int leadingNumber(const QString &text);

} // namespace qav
