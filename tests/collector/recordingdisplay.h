/*
 * Test displays for the collector's logic without a window. RecordingDisplay stores every call
 * from the file commands in public fields, which a test reads after driving a command, and it can
 * run a hook each time events are processed. QuietCollector and QuietEditor accept every call and
 * keep nothing, for tests whose checks look at the model or the files instead.
 */
#pragma once

// Displays for tests of the collector's logic without a window: one that records what the
// file commands show, and quiet ones for tests that look elsewhere.

#include "collection/collectordisplay.h"
#include "collection/entryeditor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QStringList>

#include <functional>

namespace qav::test {

// Buttons keep their latest state per button, status texts keep their whole history, and busy and
// fill phases are both shown as a current flag and counted.
class RecordingDisplay final : public CollectorDisplay {
public:
    void setButtonEnabled(Button button, bool enabled) override { enabledState[button] = enabled; }
    void setButtonDown(Button button, bool down) override { downState[button] = down; }
    void setStatusText(const QString &text) override { statusTexts.append(text); }
    // busyCount grows on every call, so a test can tell one busy phase from several even though
    // ShowReady clears the flag.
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
    // The first call only starts the timer; from the second call on, longestGapMs holds the widest
    // pause between two calls. The hook runs before Qt's own events, so it can change state that
    // those events then see.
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
    // No parent window, so boxes opened by the commands belong to no widget.
    QWidget *dialogParent() override { return nullptr; }

    // -1 when never set.
    int enabled(Button b) const { return enabledState.contains(b) ? int(enabledState.value(b)) : -1; }
    // Like enabled: 1 or 0 for the last state set, -1 for a button never touched.
    int down(Button b) const { return downState.contains(b) ? int(downState.value(b)) : -1; }
    // The last status text shown, or an empty string when none was set.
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

// Shows nothing and runs no events.
class QuietCollector final : public CollectorDisplay {
public:
    void setButtonEnabled(Button, bool) override {}
    void setButtonDown(Button, bool) override {}
    void setStatusText(const QString &) override {}
    void ShowBusy() override {}
    void ShowReady() override {}
    void setFilling(bool) override {}
    void setSortBarShown(bool) override {}
    void setContextMenuEnabled(bool) override {}
    void setEntryItemsEnabled(bool) override {}
    void clearEntryLabels() override {}
    void processEvents() override {}
    void beep() override {}
    QWidget *dialogParent() override { return nullptr; }
};

// An editor's display that shows nothing.
class QuietEditor final : public EditorDisplay {
public:
    void showEditorState(const EditorState &) override {}
    void setFieldText(EditorField, const QString &) override {}
    void setFocus(EditorFocus) override {}
    void showTab(int) override {}
    void setHelpText(const QString &) override {}
    void showEntrySymbol(int) override {}
    void showSymbolChooser(int, int) override {}
};

} // namespace qav::test
