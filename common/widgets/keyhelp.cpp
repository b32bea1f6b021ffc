/*
 * Adds to a window an action whose keys show a fixed help text as an information box through
 * dialogs(), so the box goes wherever message boxes are routed.
 */
#include "widgets/keyhelp.h"

#include "widgets/dialogs.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace qav {

QAction *installKeyHelp(QWidget *window, const QString &title, const QString &text)
{
    auto *help = new QAction(QStringLiteral("Tastenhilfe"), window);
    help->setObjectName(QStringLiteral("keyHelp"));
    // F1 on every desktop, whatever its scheme binds to "help contents" besides.
    QList<QKeySequence> keys{QKeySequence(Qt::Key_F1)};
    // Keys the platform binds to help contents are added after F1 without duplicates.
    for (const QKeySequence &k : QKeySequence::keyBindings(QKeySequence::HelpContents))
        if (!keys.contains(k))
            keys.append(k);
    help->setShortcuts(keys);
    // The window context lets the keys act from any child widget of the window.
    help->setShortcutContext(Qt::WindowShortcut);
    // The title and text are captured by value; the window as context ends the connection when the
    // window goes.
    QObject::connect(help, &QAction::triggered, window, [window, title, text] {
        dialogs().message(window, title, text, MsgIcon::Information, MsgButtons::Ok);
    });
    window->addAction(help);
    return help;
}

} // namespace qav
