#pragma once

// The control centre's window for one test: started, shown and active, with scripted
// dialogs, a fixed clock and the sounds it would play recorded instead.

#include "frmbrowser.h"
#include "testsupport.h"

#include <QStringList>

#include <memory>

namespace qav::test {

struct CentreWindow {
    FixedClock clock{QDate(1997, 3, 5)};
    ScopedDialogs dialogs;
    QStringList played;
    std::unique_ptr<frmBrowser> window;

    frmBrowser &start(const QString &installFolder = QString())
    {
        window = std::make_unique<frmBrowser>(clock, installFolder);
        window->setPlayer([this](const QString &f) { played << f; });
        window->start();
        showActive(window.get());
        return *window;
    }
    template <typename T> T *get(const QString &name) const
    {
        T *w = window->findChild<T *>(name);
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }
};

} // namespace qav::test
