#pragma once

// A running output window for one test: a collection in a temporary folder, the
// settings of the case, a fixed clock and scripted dialogs.

#include "accessibilityevents.h"
#include "core/settings.h"
#include "fixedclock.h"
#include "outputwindow.h"
#include "testsupport.h"

#include "outputmodel.h"
#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace qav::test {

inline void setBrowser(const char *key, const QString &value)
{
    WriteSetting(QLatin1String(section::Browser), QLatin1String(key), value);
}
inline void setAusgabe(const char *key, const QString &value)
{
    WriteSetting(QLatin1String(section::Ausgabe), QLatin1String(key), value);
}
inline QString ausgabe(const char *key, const QString &fallback = QStringLiteral("<none>"))
{
    return ReadSetting(QLatin1String(section::Ausgabe), QLatin1String(key), fallback);
}
inline QDate d(const char *text)
{
    return QDate::fromString(QLatin1String(text), QStringLiteral("dd.MM.yyyy"));
}

// The accessibility events raised while a test runs, as a screen reader's bridge gets them.
inline QList<std::pair<QObject *, QAccessible::Event>> &heard()
{
    static QList<std::pair<QObject *, QAccessible::Event>> events;
    return events;
}
inline void hear(QAccessibleEvent *event)
{
    heard().append({event->object(), event->type()});
}
inline qsizetype heardCount(QObject *object, QAccessible::Event type)
{
    return std::count(heard().cbegin(), heard().cend(), std::pair{object, type});
}
// Whether this run hears events at all (only with a bridge to an accessibility bus).
inline bool hearing()
{
    return QAccessible::isActive();
}

struct OutputCase {
    QTemporaryDir dir;
    std::unique_ptr<FixedClock> clock;
    std::unique_ptr<OutputWindow> window;
    ScopedDialogs dialogs;

    // A collection `name` in the temporary folder made the standard collection; the base
    // date is today unless `lastcall` is given (then the look-back starts there).
    OutputCase(const QDate &today, int days, const QList<QByteArray> &lines, const QDate &lastcall = QDate(),
               const QString &name = QStringLiteral("Jahrestage.qav"))
        : clock(std::make_unique<FixedClock>(today))
    {
        clearSettings();
        const QString path = dir.filePath(name);
        writeCollection(path, lines);
        setBrowser(key::Standardsammlung, path);
        setBrowser(key::Basisvorschau, QString::number(days));
        if (lastcall.isValid()) {
            setBrowser(key::VersaeumtePruefen, QStringLiteral("1"));
            setAusgabe(key::Lastcall, settingDateText(lastcall));
        } else {
            setBrowser(key::VersaeumtePruefen, QStringLiteral("0"));
        }
    }

    QString path() const { return dir.filePath(QStringLiteral("Jahrestage.qav")); }

    // Builds the window (after the test has written its own settings).
    OutputWindow &create(const QString &argument = QString())
    {
        window = std::make_unique<OutputWindow>(*clock, argument);
        return *window;
    }
    // Shows the window and waits for its first activation to have run.
    OutputWindow &start(const QString &argument = QString())
    {
        if (!window)
            create(argument);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("window not activated");
        if (!QTest::qWaitFor([this] { return window->firstActivationDone() || !dialogs->messages().isEmpty(); }, 5000))
            qWarning("first activation did not run");
        return *window;
    }

    OutputModel *model() const { return window->model(); }
    int rows() const { return model()->rowCount(); }
    QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }
    QStringList rowTexts(int row) const
    {
        QStringList t;
        for (int c = 0; c < model()->columnCount(); ++c)
            t << cell(row, c);
        return t;
    }
    // The row whose name is `name`, or -1.
    int rowOf(const QString &name) const
    {
        for (int r = 0; r < rows(); ++r)
            if (cell(r, 0) == name)
                return r;
        return -1;
    }
    QStringList names() const
    {
        QStringList n;
        for (int r = 0; r < rows(); ++r)
            n << cell(r, 0);
        return n;
    }
    QString summary() const { return window->summaryLabel()->text(); }
    QColor summaryColour() const { return window->summaryLabel()->palette().color(QPalette::WindowText); }
};

} // namespace qav::test
