#pragma once

#include "core/clock.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace qav {

// Starts one controller per collection ("*.qav") of the standard collection's folder, each
// with the bare file name as its argument and that folder as its working directory.
// "MaxSam" limits the number (above 25 counts as 25; 0 or below: every file). With
// `skipping` a file named exactly like "Standardsammlung" is left out, because the date
// watch has already started the controller for it. When "Standardsammlung" names no
// folder, the current directory is scanned (the date watch has made it the install
// folder). Failures are ignored. Returns the number of controllers started.
int StartMultipleControl(const QString &installFolder, bool skipping);

// "MaxSam" as the counter of one multiple control.
int multipleControlLimit(const QString &maxSam);

// The tray resident's date watch: a 1500 ms timer that notices a change of the calendar
// date and then starts the controller (and, with "MultiLLTest", the multiple control), or
// brings an open output to the front, which refreshes itself.
class DateWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 1500;

    DateWatch(const Clock &clock, QString installFolder, QObject *parent = nullptr);

    // Reads the start-up settings: the switch ("Datumkontrolle") and the last seen date
    // ("Lastcall" with look-back, else today). The timer first runs from here.
    void loadSettings();

    QDate lastSeenDate() const { return m_lastSeen; }
    void setLastSeenDate(const QDate &date) { m_lastSeen = date; }

    // The user's switch (the checked "Datumprüfung"); the timer runs while it is on,
    // except during a tick's own work.
    bool isOn() const { return m_on; }
    void setOn(bool on);
    void toggle() { setOn(!m_on); }
    bool isTimerActive() const { return m_timer.isActive(); }

    // One tick of the watch (the timer calls it; tests call it directly).
    void tick();

    // The system beep; tests count it instead.
    void setBeeper(std::function<void()> beep) { m_beep = std::move(beep); }
    QString installFolder() const { return m_installFolder; }

Q_SIGNALS:
    void switched(bool on);
    // The date change was handled: what was done, for the curious (tests, logs).
    void dateChangeHandled(const QDate &today);

private:
    const Clock &m_clock;
    QString m_installFolder;
    QTimer m_timer;
    QDate m_lastSeen;
    bool m_on = true;
    bool m_inTick = false;
    std::function<void()> m_beep;
};

} // namespace qav
