#include "spokenlabel.h"

#include <QAccessible>
#include <QLabel>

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

} // namespace qav
