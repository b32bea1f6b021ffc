#pragma once

#include <QString>

class QWidget;

namespace qav {

// What the collector's file commands show while they run; the main window implements it,
// tests record it. The collection name (panel 1), the entry count (panel 2) and the save
// button's enabled state are views of the model and not set through here.
class CollectorDisplay {
public:
    // Tool bar buttons by their position in the main tool bar.
    enum class Button { Export = 9, Search = 10, Open = 12, Add = 13, SaveAs = 14, Save = 15, New = 17, Standard = 18 };

    virtual ~CollectorDisplay() = default;
    virtual void setButtonEnabled(Button button, bool enabled) = 0;
    virtual void setButtonDown(Button button, bool down) = 0;
    // Panel 5.
    virtual void setStatusText(const QString &text) = 0;
    virtual void ShowBusy() = 0;
    virtual void ShowReady() = 0;
    // The list is hidden and the pointer an hourglass while a collection is read into it.
    virtual void setFilling(bool filling) = 0;
    // The sort tool bar.
    virtual void setSortBarShown(bool shown) = 0;
    // The list's context menu as a whole, and its items that need entries (edit, delete,
    // dim, the selection submenu).
    virtual void setContextMenuEnabled(bool enabled) = 0;
    virtual void setEntryItemsEnabled(bool enabled) = 0;
    // Empties the clicked entry's line above the list and its number.
    virtual void clearEntryLabels() = 0;
    // Lets pending window events run (the window stays responsive during long work).
    virtual void processEvents() = 0;
    virtual void beep() = 0;
    // Parent of the message boxes and dialogs.
    virtual QWidget *dialogParent() = 0;
};

} // namespace qav
