#pragma once

// The collector's window for one test: shown and active, with scripted dialogs, a fixed
// clock and a folder for collections.

#include "testsupport.h"
#include "window/samtabs.h"

#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include <memory>

namespace qav::test {

struct CollectorWindow {
    QTemporaryDir dir;
    FixedClock clock;
    ScopedDialogs dialogs;
    std::unique_ptr<SamTabs> w;

    explicit CollectorWindow(QDate today = QDate(2024, 5, 17), QTime now = QTime(12, 0)) : clock(today, now)
    {
        w = std::make_unique<SamTabs>(clock);
        showActive(w.get());
    }
    SamTabs *operator->() { return w.get(); }
    EntryPage *page() { return w->entryPage(); }
    QTreeView *list() { return w->reportView(); }
    QString write(const QString &name, const QList<QByteArray> &lines)
    {
        const QString p = dir.filePath(name);
        if (!writeCollection(p, lines))
            qWarning("cannot write %s", qPrintable(p));
        return p;
    }
    // Opens a collection by the tool bar's open button.
    QString open(const QList<QByteArray> &lines)
    {
        const QString p = write(QStringLiteral("Familie.qav"), lines);
        dialogs->answerText(p);
        w->toolButton(12)->click();
        dialogs->clear();
        return p;
    }
};

} // namespace qav::test
