#pragma once

#include <QString>

class QWidget;

namespace qav {

// What the controller's steps show. The status window implements it; the check itself
// also runs against the do-nothing base (benchmarks, tests of the decision alone).
class StatusDisplay {
public:
    // The labels whose text or weight the steps change.
    enum class Item { Befehl, Lese, Basisvorschau, Tage, Yester, Leer, Info };

    virtual ~StatusDisplay() = default;
    // Visible, or invisible and minimised.
    virtual void setShown(bool) {}
    virtual void setItemVisible(Item, bool) {}
    virtual void setBold(Item, bool) {}
    virtual void setText(Item, const QString &) {}
    // The "no" marks: 0 beside the idle test, 1 beside the look-back.
    virtual void setNoMarkVisible(int, bool) {}
    // Moves the eye to a top position in twips (its left stays).
    virtual void moveEye(int) {}
    // Lets the window system show the changes made so far.
    virtual void repaint() {}
    // Called once per record read: keeps the window responsive during a long check.
    virtual void keepResponsive() {}
    // The window message boxes belong to; nullptr when none is shown.
    virtual QWidget *dialogParent() { return nullptr; }
    virtual void closeWindow() {}
};

} // namespace qav
