#pragma once

// Every window of the five programs, made on the real classes for tests that look at all of
// them (colour schemes, desktop fonts): one table row per window.

#include "calendarwindow.h"
#include "frmbrowser.h"
#include "frminfo.h"
#include "frmstart.h"
#include "outputwindow.h"
#include "testsupport.h"
#include "window/exportwizard.h"
#include "window/samtabs.h"
#include "window/searchwindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

namespace qav::test {

// One window and what keeps it alive (a dialog's owner window).
struct SomeWindow {
    std::unique_ptr<QWidget> owner;
    QWidget *window = nullptr;
};

using WindowMaker = std::function<SomeWindow(const Clock &)>;

inline QList<std::pair<const char *, WindowMaker>> everyWindow()
{
    auto own = [](QWidget *w) { return SomeWindow{std::unique_ptr<QWidget>(w), w}; };
    return {
        {"QAV 20: Info", [own](const Clock &) { return own(new frmInfo); }},
        {"Kontrolleur", [own](const Clock &) { return own(new frmSTART); }},
        {"Ausgabe", [own](const Clock &clock) { return own(new OutputWindow(clock)); }},
        {"Kalender", [own](const Clock &clock) { return own(new CalendarWindow(clock.today(), clock)); }},
        {"Sammler", [own](const Clock &clock) { return own(new SamTabs(clock, QString())); }},
        {"Sammler: Suche",
         [](const Clock &clock) {
             auto *main = new SamTabs(clock, QString());
             return SomeWindow{std::unique_ptr<QWidget>(main), new SearchWindow(main->model(), main)};
         }},
        {"Sammler: Export",
         [](const Clock &clock) {
             auto *main = new SamTabs(clock, QString());
             return SomeWindow{std::unique_ptr<QWidget>(main), new ExportWizard(main->model(), main, clock)};
         }},
        {"Zentrale", [own](const Clock &clock) { return own(new frmBrowser(clock)); }},
    };
}

// The text a control shows (without its Alt letter's "&"), or nothing.
inline QString shownText(const QWidget *w)
{
    QString text;
    if (auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    else if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    if (text.contains(QLatin1Char('<')) && Qt::mightBeRichText(text))
        return {};
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text.at(i);
    }
    return plain;
}

} // namespace qav::test
