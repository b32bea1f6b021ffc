#pragma once

#include "core/companions.h"
#include "core/dates.h"
#include "notifier.h"
#include "statusdisplay.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace qav {

class Clock;
struct Setting;

// One run of the controller: takes the command line, walks the status window through
// its steps and either starts the output at once (idle test off) or checks one
// collection for a due entry and reports a hit: it starts the output, sends a desktop
// notification whose action starts it, or both (setting Treffermeldung). It reads
// settings and files but never writes any.
class Controller {
public:
    // Starts a companion with one argument (empty = none); false when it could not start.
    using Starter = std::function<bool(Program program, const QString &argument)>;
    // Plays a wave file to its end.
    using Player = std::function<void(const QString &file)>;
    // Builds what a box, a sound or a start needs (the program's application), when that is
    // first needed: a hidden run that finds nothing builds none.
    using GuiHook = std::function<void()>;

    // Brings a running companion to the front; false when none answers.
    using Raiser = std::function<bool(Program program)>;

    enum class Outcome {
        None,          // nothing was started (no hit, answer No, nothing to check)
        OutputStarted, // the output was started
        Failed         // an error box was shown; the program ends at once
    };

    Controller(const Clock &clock, StatusDisplay &display);

    void setStarter(Starter starter) { m_start = std::move(starter); }
    void setPlayer(Player player) { m_play = std::move(player); }
    void setGuiHook(GuiHook hook) { m_needGui = std::move(hook); }
    void setRaiser(Raiser raiser) { m_raise = std::move(raiser); }
    // The desktop's notification service; without one every hit opens the output window.
    void setNotifier(Notifier *notifier) { m_notifier = notifier; }

    // The whole run for the argument text; returns the program's exit code.
    int run(const QString &argument);

    // The steps of a run, in the order run() takes them.
    void RunForCommandLine();
    void RunForStandardCollection();
    void CheckCollection(const QString &path);

    QString commandFolder() const { return m_commandFolder; }
    QString collectionPath() const { return m_collectionPath; }
    Outcome outcome() const { return m_outcome; }

    // The program's command line taken whole: a starter that split it at blanks gets its
    // parts joined again with single blanks.
    static QString argumentText(const QStringList &arguments);

    // Where an entry lies for reference date `ref` and window `days`; nullopt when its
    // date text is no date.
    static std::optional<Occurrence> entryOccurrence(const QString &dateText, const QDate &ref, int days);

    // The detail line(s) an error box shows for `code` (the file concerned in `path`).
    static QString errorDetail(int code, const QString &path);

    // The notification of a hit: the number of due entries within `days` (the preview
    // days as set) from `ref` in its summary, worded for the days the check covered as
    // seen on `today`, the first names in its body.
    static Notification hitNotification(int count, const QStringList &names, const QDate &ref, int days,
                                        const QDate &today);
    static constexpr int kNamesShown = 5;
    // How long a notification's action is awaited at most; a notification the user never
    // closes is taken back then and counts as not seen.
    static constexpr std::chrono::hours kActionWait{12};
    // The icon the package installs; the notification names the output's desktop entry
    // (from the program table), so the desktop groups it with the output its action opens.
    static constexpr auto kIconName = "qavimor";
    // The suite's name, as the sender of the notification.
    static constexpr auto kAppName = "Qavimor 2.0";

    static constexpr auto kErrorTitle = "QAV2.0-Kontrolleur: Fehler aufgetreten";

private:
    using Item = StatusDisplay::Item;
    enum class Run { CommandLine, Standard };

    void runSteps(Run run);
    void startWithoutCheck(const QString &argument);
    bool startOutput(const QString &argument);
    Notifier::Delivery notifyHit(const QString &path, const QDate &ref, int days);
    // What the notification's action does: start the output, bring the one this run
    // started to the front (or start it again when it was closed), or nothing, when the
    // start of this run already answered it.
    enum class AfterAction { StartOutput, RaiseOutput, Nothing };
    void awaitAction(AfterAction afterAction, bool openWhenNotSeen);
    void playSound(const Setting &sound);
    void fail(int code, const QString &path = QString());
    void needGui();

    const Clock &m_clock;
    StatusDisplay &m_display;
    Starter m_start;
    Player m_play;
    GuiHook m_needGui;
    Raiser m_raise;
    Notifier *m_notifier = nullptr;
    QString m_commandFolder;
    QString m_collectionPath;
    QString m_previewText; // what the status window shows as preview days
    Outcome m_outcome = Outcome::None;
};

} // namespace qav
