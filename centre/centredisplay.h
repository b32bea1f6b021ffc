#pragma once

#include <QString>

class QWidget;

namespace qav {

// What the control centre's commands show: the status bar's indicator and message panel,
// the info line, and the window their boxes belong to. The window implements it; tests of
// the commands alone use the do-nothing base or a recorder.
class CentreDisplay {
public:
    virtual ~CentreDisplay() = default;
    virtual void ShowBusy() {}
    virtual void ShowReady() {}
    // Panel 3 of the status bar.
    virtual void setStatusText(const QString &) {}
    // The info line `Infobox`.
    virtual void setInfoText(const QString &) {}
    virtual QWidget *dialogParent() { return nullptr; }
    // Whether the controls hold changes not yet saved, and saving them (false when the
    // store could not be written; the failure has been reported then).
    virtual bool hasUnsavedChanges() { return false; }
    virtual bool saveChanges() { return true; }
};

} // namespace qav
