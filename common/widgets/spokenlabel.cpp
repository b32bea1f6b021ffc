#include "spokenlabel.h"

#include <QAccessible>
#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace qav {

void announceLabel(QLabel *label, const QString &purpose)
{
    label->setAccessibleName(QString());
    label->setAccessibleDescription(purpose);
}

void announceText(QLabel *label, const QString &text)
{
    if (label->text() != text) {
        label->setText(text);
        return;
    }
    QAccessibleEvent event(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

CutLine::CutLine(QWidget *parent, const QString &purpose) : QLabel(parent)
{
    announceLabel(this, purpose);
    // The room decides what is shown, never the text: a long entry must not widen the line.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void CutLine::setWholeText(const QString &text)
{
    m_whole = text;
    // One change event, carrying the whole text: while a name is set, the label's own text
    // raises none; an emptied line names itself by its (empty) text again.
    if (text.isEmpty()) {
        cut();
        setAccessibleName(text);
    } else {
        setAccessibleName(text);
        cut();
    }
}

void CutLine::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    cut();
}

void CutLine::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        cut();
}

void CutLine::cut()
{
    const int room = std::max(0, contentsRect().width() - 2 * margin() - std::max(0, indent()));
    const QString shown = fontMetrics().elidedText(m_whole, Qt::ElideRight, room);
    setToolTip(shown == m_whole ? QString() : m_whole);
    if (shown != text())
        setText(shown);
}

} // namespace qav
