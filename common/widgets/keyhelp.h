#pragma once

#include <QString>

class QAction;
class QWidget;

namespace qav {

// F1 anywhere in `window` shows a short box with the window's keys: `text`, lines separated
// by "\n", under `title`. The box goes through dialogs(), so tests read it as any other.
// Returns the action that holds the key (it belongs to the window).
QAction *installKeyHelp(QWidget *window, const QString &title, const QString &text);

// The line every key help ends with where a list has a context menu.
inline constexpr auto kContextMenuKeys = "Umschalt+F10 / Menütaste: Kontextmenü";

} // namespace qav
