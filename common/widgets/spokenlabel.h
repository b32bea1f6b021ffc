#pragma once

// Labels whose text changes while the window is open (a help line, a status panel, the
// current entry, a clock): a screen reader reads the text they show and hears every change.

#include <QLabel>
#include <QString>

namespace qav {

// `label` shows changing text. Its accessible name is the text it shows (Qt raises the
// name-change event with each new text), and `purpose` ("Hilfezeile", "Datum") becomes its
// description, so the reader still says what the line is for. A fixed accessible name set
// before is removed: it would hide the text.
void announceLabel(QLabel *label, const QString &purpose);

// Shows `text` in `label` and raises the name-change event even when the text is the one
// already shown (the same answer to a second search is news to the listener too).
void announceText(QLabel *label, const QString &text);

// A changing line of one row whose text can be longer than its room: it shows the text cut
// at the end with "…", and keeps the whole text as its accessible name (a screen reader reads
// it all, and hears each change) and, where it is cut, as its tool tip.
class CutLine : public QLabel {
public:
    CutLine(QWidget *parent, const QString &purpose);
    void setWholeText(const QString &text);
    QString wholeText() const { return m_whole; }
    bool isCut() const { return text() != m_whole; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void cut();
    QString m_whole;
};

} // namespace qav
