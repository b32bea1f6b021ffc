#pragma once

// A CollectorDisplay for benchmarks that shows nothing and only lets events run; a
// benchmark that times those calls overrides processEvents().

#include "collection/collectordisplay.h"

#include <QCoreApplication>

namespace qav::bench {

class QuietDisplay : public CollectorDisplay {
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
    void processEvents() override { QCoreApplication::processEvents(); }
    void beep() override {}
    QWidget *dialogParent() override { return nullptr; }
};

} // namespace qav::bench
