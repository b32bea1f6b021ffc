#pragma once

// Labels whose text changes while the window is open (a help line, a status panel, the
// current entry, a clock): a screen reader reads the text they show and hears every change.

class QLabel;
class QString;

namespace qav {

// `label` shows changing text. Its accessible name is the text it shows (Qt raises the
// name-change event with each new text), and `purpose` ("Hilfezeile", "Datum") becomes its
// description, so the reader still says what the line is for. A fixed accessible name set
// before is removed: it would hide the text.
void announceLabel(QLabel *label, const QString &purpose);

// Shows `text` in `label` and raises the name-change event even when the text is the one
// already shown (the same answer to a second search is news to the listener too).
void announceText(QLabel *label, const QString &text);

} // namespace qav
