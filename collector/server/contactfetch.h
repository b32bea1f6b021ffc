#pragma once

// Fetching what changed in an address book since the last fetch: sync-collection (RFC 6578)
// from the last token for the hrefs and ETags of the changes, else the listing of every
// card compared by ETag; then the changed cards themselves by addressbook-multiget, in
// batches, so a large book shows its progress and can be stopped between them. No windows.

#include "dav/davclient.h"
#include "server/contactsync.h"

#include <QObject>

#include <functional>

namespace qav {

class ServerSession;

class ContactFetch : public QObject {
    Q_OBJECT
public:
    // Cards asked for in one multiget.
    static constexpr int kBatch = 100;

    explicit ContactFetch(ServerSession &session, QObject *parent = nullptr);
    ~ContactFetch() override;

    // `progress(percent)` after each batch; `done(error, report)` once, at the end. Untrusted
    // certificates and redirects elsewhere are asked about through the session and the call
    // made again. Error Stopped when stop() ended it.
    void start(const QUrl &addressBook, const contacts::SyncState &last, std::function<void(int percent)> progress,
               std::function<void(const dav::Error &, const contacts::ServerReport &)> done);
    // Ends the fetch now: `done` reports Stopped before this returns.
    void stop();
    bool isRunning() const { return bool(m_done); }
    // Whether the book offers sync-collection (as discovery says); without it the listing by
    // ETags is used at once instead of after a refused REPORT. Offered unless said otherwise.
    void setSyncOffered(bool offered) { m_syncOffered = offered; }
    // Whether the last fetch used sync-collection (false: the listing by ETags).
    bool usedSync() const { return m_usedSync; }

private:
    void sync();
    void list();
    // Asks for the changed cards that are not yet fetched, one batch at a time.
    void fetchChanged(const QList<dav::Resource> &changed);
    void nextBatch();
    void finish(const dav::Error &error);
    // A call's error: true when it was handled (asked and made again, or the fetch ended).
    bool failed(const dav::Error &error, const std::function<void()> &again);

    ServerSession &m_session;
    QUrl m_book;
    contacts::SyncState m_last;
    std::function<void(int)> m_progress;
    std::function<void(const dav::Error &, const contacts::ServerReport &)> m_done;
    contacts::ServerReport m_report;
    QList<QUrl> m_toFetch;
    qsizetype m_fetched = 0;
    quint64 m_run = 0; // which start() a callback belongs to; a stopped run's answers are ignored
    bool m_usedSync = false;
    bool m_syncOffered = true;
};

} // namespace qav
