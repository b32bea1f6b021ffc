/*
 * Holds one output run's state (collection, base date, preview days and columns) and runs scans
 * under a guard. Every setter and scan first asks canChange, which fails while a scan runs or
 * after a failed scan has ended the session. scan checks the file first and reads it only when it
 * is neither missing nor of the old format. It then sets the collection in use by outcome and
 * reports through the handlers.
 */
#include "outputsession.h"

#include "core/settings.h"
#include "outputsettings.h"

#include <QScopeGuard>

namespace qav {

OutputSession::OutputSession(const Clock &clock) : m_clock(clock), m_baseDate(clock.today()) {}

bool OutputSession::start(const QString &collection, const QDate &baseDate, int previewDays,
                          const ScanSettings &columns)
{
    if (!canChange())
        return false;
    m_collection = collection;
    m_baseDate = baseDate;
    m_previewDays = previewDays;
    m_columns = columns;
    return true;
}

bool OutputSession::setCollection(const QString &path)
{
    if (!canChange())
        return false;
    m_collection = path;
    return true;
}

bool OutputSession::setBaseDate(const QDate &date)
{
    // An invalid date is refused like a change during a scan: false, and the base date stays.
    if (!canChange() || !date.isValid())
        return false;
    m_baseDate = date;
    return true;
}

bool OutputSession::setPreviewDays(int days)
{
    if (!canChange())
        return false;
    m_previewDays = days;
    return true;
}

bool OutputSession::showSymbols()
{
    if (!canChange())
        return false;
    m_columns.symbolsShown = true;
    return true;
}

OutputSession::Scan OutputSession::rescan(const Handlers &handlers)
{
    return scan(m_collection, false, handlers);
}

OutputSession::Scan OutputSession::scanAndUse(const QString &path, const Handlers &handlers)
{
    return scan(path, true, handlers);
}

OutputSession::Scan OutputSession::scan(const QString &path, bool use, const Handlers &handlers)
{
    using O = ScanResult::Outcome;
    Scan s;
    if (!canChange()) {
        s.status = Status::Refused;
        return s;
    }
    if (path.isEmpty())
        return s;
    m_scanning = true;
    // The guard clears the flag on every return, after finished has run, so the handlers still see
    // the session as scanning.
    const auto done = qScopeGuard([this] { m_scanning = false; });
    s.status = Status::Ran;
    s.path = path;
    s.base = m_baseDate;
    s.days = m_previewDays;
    const O before = ScanCollection::check(path);
    if (before == O::NotFound || before == O::Version1) {
        // Nothing is read: the list keeps the rows of the collection in use.
        s.result.outcome = before;
    } else {
        if (handlers.reading)
            handlers.reading();
        ScanSettings settings = m_columns;
        // A copy, so the date format read for this scan never lands in m_columns.
        settings.dateFormat = readDateFormat();
        s.result = ScanCollection(m_clock).run(path, s.base, s.days, settings, m_eventHook);
    }
    switch (s.result.outcome) {
    case O::ForeignType:
        s.path.clear();
        if (use)
            m_collection.clear();
        break;
    // Failed ends the session for good: canChange stays false from now on.
    case O::Failed: m_ended = true; break;
    case O::Completed:
        if (use)
            m_collection = path;
        // Only a completed read records the day; the flag tells the owner whether the store took
        // it.
        s.lastcallWritten = writeLastcall();
        break;
    case O::NoPath:
    case O::NotFound:
    case O::Version1: break;
    }
    if (handlers.finished)
        handlers.finished(s);
    return s;
}

bool OutputSession::writeLastcall()
{
    return writeDate(setting::output::Lastcall, m_clock.today());
}

} // namespace qav
