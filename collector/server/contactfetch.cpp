/*
 * Fetches the cards of an address book that changed since the last fetch, with the hrefs that went
 * away and the token for the next fetch. start() resets the run and picks sync() or list(). Both
 * work out the removed hrefs against m_last.cards and pass the members they saw to fetchChanged(),
 * which queues only cards with an unknown or different ETag. nextBatch() then multigets the queue
 * kBatch at a time until finish() hands the report to `done`. start, stop and finish each raise
 * m_run, and every callback compares it with the run it captured, so answers of an ended run are
 * dropped.
 */
#include "server/contactfetch.h"
#include "server/serversession.h"

#include "dav/multistatus.h"

#include <QHash>
#include <QPointer>
#include <QSet>

namespace qav {

namespace {

// One form of a card's address, whichever answer named it.
QString hrefOf(const QUrl &url)
{
    return dav::normalizedUrl(url).toString();
}

} // namespace

ContactFetch::ContactFetch(ServerSession &session, QObject *parent) : QObject(parent), m_session(session) {}

ContactFetch::~ContactFetch()
{
    // A fetch still running is stopped here, so its `done` still hears Stopped once before the
    // object goes.
    if (isRunning())
        stop();
}

void ContactFetch::start(const QUrl &addressBook, const contacts::SyncState &last, std::function<void(int)> progress,
                         std::function<void(const dav::Error &, const contacts::ServerReport &)> done)
{
    // The new run number makes answers still on their way from an earlier run return at once.
    ++m_run;
    m_book = addressBook;
    // What was fetched from another book says nothing about this one.
    m_last = last.addressBook == addressBook ? last : contacts::SyncState{};
    m_progress = std::move(progress);
    m_done = std::move(done);
    m_report = contacts::ServerReport{addressBook, {}, {}, {}};
    m_toFetch.clear();
    m_fetched = 0;
    // Starts as what discovery offers; sync() sets it false when the server refuses the REPORT and
    // the listing takes over.
    m_usedSync = m_syncOffered;
    if (m_syncOffered)
        sync();
    else
        list();
}

void ContactFetch::stop()
{
    if (!isRunning())
        return;
    // Later answers of this run (the client reports Stopped for each) are ignored.
    ++m_run;
    m_session.abort();
    dav::Error stopped;
    stopped.kind = dav::ErrorKind::Stopped;
    // `done` is moved out and cleared before it is called, so isRunning() is already false inside
    // it and a start() from the callback begins a fresh run.
    auto done = std::move(m_done);
    m_done = nullptr;
    done(stopped, {});
}

bool ContactFetch::failed(const dav::Error &error, const std::function<void()> &again)
{
    if (!error)
        return false;
    // On a retry the same call is made again under the same run number; otherwise finish() ends
    // the fetch with this error.
    if (m_session.askToRetry(error))
        again();
    else
        finish(error);
    return true;
}

void ContactFetch::sync()
{
    const quint64 run = m_run;
    QPointer<ContactFetch> self(this);
    m_session.client().syncCollection(m_book, dav::CollectionKind::AddressBook, m_last.syncToken, false,
                                      [self, run](const dav::Error &error, const dav::SyncResult &result) {
                                          // Drops the answer when the object is gone, a later run
                                          // has begun, or the run has already finished.
                                          if (!self || self->m_run != run || !self->isRunning())
                                              return;
                                          // A server that does not offer sync-collection answers it as an error of its
                                          // own kind; the listing by ETags then does the same work.
                                          if (error.kind == dav::ErrorKind::Server ||
                                              error.kind == dav::ErrorKind::BadAnswer ||
                                              error.kind == dav::ErrorKind::NotDav) {
                                              self->m_usedSync = false;
                                              self->list();
                                              return;
                                          }
                                          if (self->failed(error, [self] { self->sync(); }))
                                              return;
                                          self->m_report.syncToken = result.token;
                                          QSet<QString> present;
                                          for (const dav::Resource &r : result.changed)
                                              present.insert(hrefOf(r.url));
                                          // A full listing (for example after the server rejected
                                          // the old token) names every card, so removal is judged
                                          // as in list().
                                          if (result.fullListing) {
                                              // Every card there is was named: those of the last fetch that were not
                                              // are gone.
                                              for (const contacts::SyncedCard &c : self->m_last.cards)
                                                  if (!present.contains(c.href))
                                                      self->m_report.removed.append(c.href);
                                          } else {
                                              // A href both in `changed` and in `removed` counts
                                              // as present: it was deleted and then written again,
                                              // so it is fetched, not removed.
                                              for (const QUrl &gone : result.removed)
                                                  if (!present.contains(hrefOf(gone)))
                                                      self->m_report.removed.append(hrefOf(gone));
                                          }
                                          self->fetchChanged(result.changed);
                                      });
}

void ContactFetch::list()
{
    const quint64 run = m_run;
    QPointer<ContactFetch> self(this);
    m_session.client().listMembers(m_book, [self, run](const dav::Error &error, const QList<dav::Resource> &members) {
        if (!self || self->m_run != run || !self->isRunning())
            return;
        if (self->failed(error, [self] { self->list(); }))
            return;
        // Without a token the next fetch lists again.
        self->m_report.syncToken.clear();
        QSet<QString> present;
        for (const dav::Resource &r : members)
            present.insert(hrefOf(r.url));
        for (const contacts::SyncedCard &c : self->m_last.cards)
            if (!present.contains(c.href))
                self->m_report.removed.append(c.href);
        self->fetchChanged(members);
    });
}

void ContactFetch::fetchChanged(const QList<dav::Resource> &changed)
{
    // Only a card whose ETag differs from the last fetch's is asked for again.
    QHash<QString, QString> etags;
    for (const contacts::SyncedCard &c : m_last.cards)
        etags.insert(c.href, c.etag);
    for (const dav::Resource &r : changed) {
        // An empty `known` is a card the last fetch did not have; it is always fetched, even when
        // the server gives no ETag.
        const QString known = etags.value(hrefOf(r.url));
        if (!known.isEmpty() && known == r.etag)
            continue;
        m_toFetch.append(r.url);
    }
    nextBatch();
}

void ContactFetch::nextBatch()
{
    const qsizetype total = m_toFetch.size();
    // With nothing to fetch (no changes at all) this finishes at once with no error and the report
    // as it stands.
    if (m_fetched >= total) {
        finish({});
        return;
    }
    // With 250 cards queued the batches are 0–99, 100–199 and 200–249, the last one shorter.
    const QList<QUrl> batch = m_toFetch.mid(m_fetched, kBatch);
    const quint64 run = m_run;
    QPointer<ContactFetch> self(this);
    m_session.client().multiget(m_book, dav::CollectionKind::AddressBook, batch,
                                [self, run, batch](const dav::Error &error, const QList<dav::Resource> &cards) {
                                    if (!self || self->m_run != run || !self->isRunning())
                                        return;
                                    if (self->failed(error, [self] { self->nextBatch(); }))
                                        return;
                                    // A card deleted in between is simply not among them.
                                    QSet<QString> arrived;
                                    for (const dav::Resource &c : cards) {
                                        self->m_report.changed.append({hrefOf(c.url), c.etag, c.data});
                                        arrived.insert(hrefOf(c.url));
                                    }
                                    // A card left out (or answered 404 once) keeps the fetch from moving
                                    // past it: the token of before stays, so the next fetch asks again.
                                    for (const QUrl &asked : batch)
                                        if (!arrived.contains(hrefOf(asked))) {
                                            ++self->m_report.missing;
                                            // The token of the last fetch replaces the new one, so
                                            // the next fetch starts from there and asks for the
                                            // card again.
                                            self->m_report.syncToken = self->m_last.syncToken;
                                        }
                                    self->m_fetched += batch.size();
                                    if (self->m_progress)
                                        self->m_progress(int(self->m_fetched * 100 / self->m_toFetch.size()));
                                    self->nextBatch();
                                });
}

void ContactFetch::finish(const dav::Error &error)
{
    auto done = std::move(m_done);
    m_done = nullptr;
    // Raising the run here makes any later answer of this run return without touching the report.
    ++m_run;
    if (done)
        done(error, error ? contacts::ServerReport{} : m_report);
}

} // namespace qav
