#pragma once

// "Vom Adressbuch-Server holen": the collector's command that brings the birthdays and
// anniversaries of the chosen address book into the open collection. Logic against the
// dialogs, the display and the model; the window only starts and stops it.

#include "collection/sidefile.h"
#include "server/contactfetch.h"
#include "server/contactsync.h"

#include <QObject>

namespace qav {

class CollectionFiles;
class CollectionModel;
class CollectorDisplay;
class ServerSession;

// The last fetch of the open collection, kept in its side file "<collection>.adressbuch".
class AddressBookLink final : public SideFile {
public:
    const contacts::SyncState &state() const { return m_state; }
    void setState(const contacts::SyncState &state) { m_state = state; }
    // The side file beside the opened collection was there but could not be used (the
    // collection's path then; empty when it was fine or absent). Said once, by the next fetch.
    QString unusableSideFile() const { return m_unusable; }
    // It was written with another content of the collection (a save ended between the two).
    bool staleSideFile() const { return m_stale; }
    void forgetUnusable()
    {
        m_unusable.clear();
        m_stale = false;
    }
    // The collection's path, when it has one (a fetch that changed only the state writes it).
    QString collectionPath() const { return m_path; }

    void collectionOpened(const QString &path) override;
    void collectionCleared() override;
    int collectionSaved(const QString &path) override;
    QString sideFileName(const QString &path) const override;

private:
    contacts::SyncState m_state;
    QString m_unusable;
    QString m_path;
    bool m_stale = false;
};

class AddressBookFetch : public QObject {
    Q_OBJECT
public:
    AddressBookFetch(CollectionModel &model, CollectorDisplay &display, CollectionFiles &files, ServerSession &session,
                     AddressBookLink &link, QObject *parent = nullptr);
    ~AddressBookFetch() override;

    // The command. Runs asynchronously: the window stays usable, its file commands wait.
    // Nothing is added until every changed card is in: a stop or an error adds nothing.
    void run();
    // Ends a running fetch at once, also while it still waits for the password; nothing of
    // it is added.
    void stop();
    bool isRunning() const { return m_running; }
    ContactFetch &fetch() { return m_fetch; }

    static constexpr auto kTitle = "QAV 2.0 - Vom Adressbuch-Server holen";
    static constexpr auto kErrorTitle = "QAV 2.0 - Adressbuch-Server";
    static constexpr auto kConnecting = " Verbindung zum Adressbuch-Server..";
    static constexpr auto kFetching = " Adressbuch wird geholt..";
    static constexpr auto kStopped = " Holen abgebrochen, nichts übernommen.";
    // The lines the summary box adds to those of a contacts file.
    static QStringList serverSummary(const contacts::Plan &plan, int overwritten);

Q_SIGNALS:
    void runningChanged(bool running);
    // The command has ended (after its last box).
    void finished();

private:
    void fetched(const dav::Error &error, const contacts::ServerReport &report);
    void end(const QString &statusText);
    QList<bool> askAboutUserChanges(const contacts::Plan &plan);
    bool askToRemove(const contacts::Plan &plan);

    CollectionModel &m_model;
    CollectorDisplay &m_display;
    CollectionFiles &m_files;
    ServerSession &m_session;
    AddressBookLink &m_link;
    ContactFetch m_fetch;
    bool m_running = false;
    bool m_preparing = false; // waiting for the account and password (the secret store may take long)
    quint64 m_run = 0;        // which run a late answer of the secret store belongs to
};

} // namespace qav
