#pragma once

// A CollectorDisplay that records what the collector's file commands show, for tests of
// the logic without a window.

#include "collectordisplay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QStringList>

#include <functional>

namespace qav::test {

class RecordingDisplay final : public CollectorDisplay {
public:
    void setButtonEnabled(Button button, bool enabled) override { enabledState[button] = enabled; }
    void setButtonDown(Button button, bool down) override { downState[button] = down; }
    void setStatusText(const QString &text) override { statusTexts.append(text); }
    void ShowBusy() override
    {
        busy = true;
        ++busyCount;
    }
    void ShowReady() override { busy = false; }
    void setFilling(bool on) override
    {
        filling = on;
        if (on)
            ++fillCount;
    }
    void setSortBarShown(bool shown) override { sortBar = shown; }
    void setContextMenuEnabled(bool enabled) override { contextMenu = enabled; }
    void setEntryItemsEnabled(bool enabled) override { entryItems = enabled; }
    void clearEntryLabels() override { ++labelsCleared; }
    void processEvents() override
    {
        if (sinceEvents.isValid())
            longestGapMs = std::max(longestGapMs, sinceEvents.elapsed());
        sinceEvents.start();
        ++eventRuns;
        if (onProcessEvents)
            onProcessEvents();
        QCoreApplication::processEvents();
    }
    void beep() override { ++beeps; }
    QWidget *dialogParent() override { return nullptr; }

    // -1 when never set.
    int enabled(Button b) const { return enabledState.contains(b) ? int(enabledState.value(b)) : -1; }
    int down(Button b) const { return downState.contains(b) ? int(downState.value(b)) : -1; }
    QString status() const { return statusTexts.isEmpty() ? QString() : statusTexts.constLast(); }

    QHash<Button, bool> enabledState;
    QHash<Button, bool> downState;
    QStringList statusTexts;
    bool busy = false;
    int busyCount = 0;
    bool filling = false;
    int fillCount = 0;
    bool sortBar = false;
    bool contextMenu = false;
    bool entryItems = false;
    int labelsCleared = 0;
    int eventRuns = 0;
    int beeps = 0;
    qint64 longestGapMs = 0;
    QElapsedTimer sinceEvents;
    std::function<void()> onProcessEvents;
};

} // namespace qav::test
