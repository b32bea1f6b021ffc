#include "datewatch.h"

#include "core/companions.h"
#include "core/settings.h"
#include "widgets/dialogs.h"
#include "widgets/windowsupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace qav {

namespace {

constexpr int kMaxControllers = 25;

} // namespace

int multipleControlLimit(const QString &maxSam)
{
    const QString text = maxSam.trimmed();
    bool ok = false;
    int counter = text.toInt(&ok);
    if (!ok) {
        // A decimal number counts rounded; anything else is no number, and the usual
        // limit is safer than starting a controller for every file.
        const double value = text.toDouble(&ok);
        if (ok && std::isfinite(value) && std::fabs(value) < 1e9)
            counter = static_cast<int>(std::nearbyint(value));
        else
            counter = QString::fromLatin1(setting::tray::MaxSam.fallback).toInt();
    }
    return counter > kMaxControllers ? kMaxControllers : counter;
}

int StartMultipleControl(const QString &installFolder, bool skipping)
{
    int counter = multipleControlLimit(readText(setting::tray::MaxSam));
    const QString standard = readText(setting::tray::Standardsammlung);

    // The folder of the standard collection; a bare name has none, and then the install
    // folder is scanned (where the resident starts its companions). A relative folder lies
    // in the install folder too.
    const int slash = reverseSearch(standard, QStringLiteral("/"));
    const QString folder = QDir(installFolder).absoluteFilePath(slash > 0 ? standard.left(slash) : installFolder);
    // A folder that cannot be entered is not scanned: another folder's files are not the
    // user's further collections.
    const QFileInfo entered(folder);
    if (!entered.isDir() || !entered.isExecutable())
        return 0;
    const QString scanned = QDir::cleanPath(entered.absoluteFilePath());

    const QStringList names =
        QDir(scanned).entryList({QStringLiteral("*.qav")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    int started = 0;
    for (const QString &name : names) {
        if (skipping && name == standard)
            continue;
        QCoreApplication::processEvents();
        // The bare name, with the scanned folder as the controller's current directory.
        if (startCompanion(Program::Controller, name, scanned, installFolder))
            ++started;
        if (--counter == 0)
            break;
    }
    return started;
}

DateWatch::DateWatch(const Clock &clock, QString installFolder, QObject *parent)
    : QObject(parent), m_clock(clock), m_installFolder(std::move(installFolder)), m_lastSeen(clock.today()),
      m_beep([] { QApplication::beep(); })
{
    // The timer waits for loadSettings(): a copy of the resident that is refused as the second
    // one must never tick, not even while its box is open.
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &DateWatch::tick);
}

void DateWatch::loadSettings()
{
    const QDate today = m_clock.today();
    if (readSwitch(setting::tray::VersaeumtePruefen)) {
        // A "Lastcall" that is no date is taken as today rather than stopping the watch.
        const QDate last = readDate(setting::tray::Lastcall, today);
        m_lastSeen = last.isValid() ? last : today;
    } else {
        m_lastSeen = today;
    }
    setOn(readSwitch(setting::tray::Datumkontrolle));
}

void DateWatch::setOn(bool on)
{
    m_on = on;
    if (!on)
        m_timer.stop();
    else if (!m_inTick)
        m_timer.start();
    Q_EMIT switched(on);
}

void DateWatch::tick()
{
    if (m_inTick)
        return;
    const QDate today = m_clock.today();
    if (today == m_lastSeen)
        return;

    m_inTick = true;
    m_beep();
    m_timer.stop();

    // An open output watches the date itself: it only needs to come to the front. One
    // that cannot be brought there counts as none.
    if (!ActivateWindow(programCaption(Program::Output))) {
        // The controller runs in the install folder, where a bare "Standardsammlung" lies.
        if (!startCompanion(Program::Controller, QString(), m_installFolder, m_installFolder)) {
            m_beep();
            showNotFound(nullptr, Program::Controller);
        } else if (readSwitch(setting::tray::MultiLLTest)) {
            StartMultipleControl(m_installFolder, true);
        }
    }

    // Whatever happened, this day is seen and the watch goes on: the next change of date
    // is noticed again and no message repeats for the same day.
    m_lastSeen = today;
    if (m_on)
        m_timer.start();
    m_inTick = false;
    Q_EMIT dateChangeHandled(today);
}

} // namespace qav
