#pragma once

// The state and the logic of one output run, without a window: the collection in use, the
// base date, the preview days, the columns, and the scan with its guard. A scan lets
// events through while it reads, so commands can arrive in the middle of one; the session
// refuses every change and every second scan until it has ended, and the window shows
// only what the session holds. Nothing here knows a widget.

#include "core/clock.h"
#include "scan.h"

#include <QDate>
#include <QString>

#include <functional>

namespace qav {

class OutputSession {
public:
    explicit OutputSession(const Clock &clock);

    // The values of the load: the collection named in the settings, the base date, the
    // preview days and the columns. Refused (false) while a scan runs.
    bool start(const QString &collection, const QDate &baseDate, int previewDays, const ScanSettings &columns);

    const Clock &clock() const { return m_clock; }
    // The collection in use: the one whose rows the list shows (or will show at the first scan).
    QString collection() const { return m_collection; }
    QDate baseDate() const { return m_baseDate; }
    int previewDays() const { return m_previewDays; }
    // Column switches and the symbol state; the date format is read by each scan.
    const ScanSettings &columns() const { return m_columns; }
    bool isScanning() const { return m_scanning; }
    // A scan failed beyond repair: the program ends, nothing is scanned or saved any more.
    bool hasEnded() const { return m_ended; }

    // Changes refused (false, nothing changes) while a scan runs or after the end.
    bool setCollection(const QString &path);
    bool setBaseDate(const QDate &date);
    bool setPreviewDays(int days);
    // Symbols stay on for the rest of the run once shown.
    bool showSymbols();

    enum class Status {
        Ran,     // the scan ran; `result` says what it met
        Refused, // another scan runs (or the program is ending): nothing happened
        NoPath,  // no collection to scan: nothing happened
    };
    struct Scan {
        Status status = Status::NoPath;
        QString path; // the file scanned; emptied when it was of a foreign type
        QDate base;
        int days = 0;
        ScanResult result;
        bool lastcallWritten = false;
        bool ran() const { return status == Status::Ran; }
    };
    // What the owner does while a scan runs: `reading` when the file is about to be read
    // (the list is emptied then), `finished` with the outcome. Both run while the session
    // still counts as scanning, so nothing can change under them.
    struct Handlers {
        std::function<void()> reading;
        std::function<void(const Scan &)> finished;
    };

    // Scans the collection in use.
    Scan rescan(const Handlers &handlers = {});
    // Scans `path` and makes it the collection in use when it was read (or emptied when it
    // was of a foreign type). A file that is missing or of the old format leaves the
    // collection in use, and so the list, as they were.
    Scan scanAndUse(const QString &path, const Handlers &handlers = {});

    // Called now and then while a scan reads; the window lets its events through here.
    void setEventHook(std::function<void()> hook) { m_eventHook = std::move(hook); }
    const std::function<void()> &eventHook() const { return m_eventHook; }

private:
    Scan scan(const QString &path, bool use, const Handlers &handlers);
    // Records the day of this output run; false when the store could not be written.
    bool writeLastcall();
    bool canChange() const { return !m_scanning && !m_ended; }

    const Clock &m_clock;
    QString m_collection;
    QDate m_baseDate;
    int m_previewDays = 7;
    ScanSettings m_columns;
    bool m_scanning = false;
    bool m_ended = false;
    std::function<void()> m_eventHook;
};

} // namespace qav
