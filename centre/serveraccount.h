#pragma once

// The tab "Server": the account of the address-book and calendar server, the search for
// its address books and calendars, and the password's way into the desktop's secret store.
// Holds the tab's state; the window shows it and forwards the user's edits.

#include "dav/davaccount.h"
#include "dav/davclient.h"
#include "dav/secretstore.h"

#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace qav {

class CentreDisplay;

// Runs the discovery of a server. The real one talks to the server through a DavClient;
// tests of the dialogue's steps may answer from a script instead.
class ServerProbe {
public:
    struct Request {
        QUrl server;
        QString user;
        QString password;
        QString fingerprint;          // the certificate the user accepted for this server
        QList<QUrl> redirectsAllowed; // hosts the user agreed to be sent to
        int timeoutMs = 0;
    };
    using Done = std::function<void(const dav::Error &, const dav::Discovery &)>;

    virtual ~ServerProbe() = default;
    virtual void discover(const Request &request, Done done) = 0;
    // Ends a discovery that runs; it reports Stopped.
    virtual void stop() = 0;
};

// The discovery through DavClient (RFC 6764 and the home sets).
class DavProbe final : public ServerProbe {
public:
    DavProbe();
    ~DavProbe() override;
    void discover(const Request &request, Done done) override;
    void stop() override;

private:
    std::unique_ptr<dav::DavClient> m_client;
};

class ServerAccountSetup : public QObject {
    Q_OBJECT
public:
    static constexpr auto kServerTitle = "QAV20-Zentrale: Server";
    static constexpr auto kFailedTitle = "QAV20-Zentrale: Verbindung zum Server fehlgeschlagen";
    static constexpr auto kCertificateTitle = "QAV20-Zentrale: Zertifikat des Servers";
    static constexpr auto kRedirectTitle = "QAV20-Zentrale: Weiterleitung";
    static constexpr auto kPlainTitle = "QAV20-Zentrale: Unverschlüsselte Verbindung";
    static constexpr auto kNoStoreTitle = "QAV20-Zentrale: Kennwort nicht gespeichert";
    static constexpr auto kNoStoreText = "Kein Schlüsselbund der Arbeitsfläche hat geantwortet, das Kennwort wurde "
                                         "daher nicht gespeichert.\n"
                                         "Es gilt nur, solange die Zentrale geöffnet ist; der Sammler fragt danach, "
                                         "wenn er es braucht.";
    static constexpr auto kBusyText = " Verbinde mit dem Server ..";
    static constexpr auto kStoppedText = " Verbindung abgebrochen.";
    static constexpr int kDefaultTimeoutMs = 30000;

    // `store`: where the password goes (the desktop's secret store in the program).
    ServerAccountSetup(CentreDisplay &display, dav::SecretStore &store, QObject *parent = nullptr);
    ~ServerAccountSetup() override;

    void setProbe(std::unique_ptr<ServerProbe> probe);
    // Another store for the password (tests keep it in memory); before the first load.
    void setStore(dav::SecretStore &store) { m_store = &store; }
    // How long the server may leave a request without any answer.
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // The stored account; its password is read from the store when the account names a
    // server and a user. The lists hold the stored choices until the next search.
    void load(const dav::DavAccount &account);
    // The account as the tab shows it (never with the password).
    dav::DavAccount account() const;

    QString serverText() const { return m_serverText; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    // The user's edits. A changed address or user empties the lists: what was found belongs
    // to the old account. Fields that name that account again (an address typed anew) bring
    // its lists and choice back; only a successful search replaces them, a failed one never.
    void setServerText(const QString &text);
    void setUser(const QString &user);
    void setPassword(const QString &password);

    const QList<dav::Collection> &addressBooks() const { return m_books; }
    const QList<dav::Collection> &calendars() const { return m_calendars; }
    int addressBookIndex() const { return m_bookIndex; }
    int calendarIndex() const { return m_calendarIndex; }
    void chooseAddressBook(int index);
    void chooseCalendar(int index);

    // "Verbinden": checks the fields, then searches the server's address books and
    // calendars; a certificate the system does not trust and a redirect to another host
    // are asked about, every other failure is shown with its text.
    void connectServer();
    // "Abbrechen".
    void stop();
    bool isBusy() const { return m_busy; }

    // The password into the store, when it differs from what the store holds (an emptied
    // field removes it). Where no store answers the box says so once, and the password is
    // kept in memory only.
    void savePassword();
    // Whether the store has yet to answer a write or removal.
    bool isStoring() const { return m_pendingWrites > 0; }
    // Runs the event loop until the store answered (or `timeoutMs` passed); false then.
    bool waitForStore(int timeoutMs);
    // Whether the last answer of the store was that there is none.
    bool storeMissing() const { return m_storeMissing; }

Q_SIGNALS:
    // Any change of what the tab shows: fields, lists, choices, busy state.
    void changed();

private:
    void run();
    void finished(const dav::Error &error, const dav::Discovery &found);
    bool askCertificate(const dav::Error &error);
    bool askRedirect(const dav::Error &error);
    void showFound(const dav::Discovery &found);
    void accountEdited();
    // The address and user as one text, so that "https://host" and "https://host/" are one account.
    QString accountKey() const;
    void storeAnswered();

    CentreDisplay &m_display;
    dav::SecretStore *m_store;
    std::unique_ptr<ServerProbe> m_probe;
    int m_timeoutMs = kDefaultTimeoutMs;

    QString m_serverText;
    QString m_user;
    QString m_password;
    bool m_passwordEdited = false;
    QList<dav::Collection> m_books;
    QList<dav::Collection> m_calendars;
    int m_bookIndex = -1;
    int m_calendarIndex = -1;
    // The account the lists belong to, and the lists with their choice while the fields name
    // another account.
    QString m_listsKey;
    QList<dav::Collection> m_keptBooks;
    QList<dav::Collection> m_keptCalendars;
    int m_keptBookIndex = -1;
    int m_keptCalendarIndex = -1;

    bool m_busy = false;
    QUrl m_server;           // the address of the search that runs
    QString m_fingerprint;   // accepted for it in this search
    QList<QUrl> m_redirects; // agreed to in this search

    // What the store holds as far as this tab knows: the name and password it last read
    // or wrote; unknown while it has not answered.
    quint64 m_loadGeneration = 0;
    bool m_storedKnown = false;
    QString m_storedName;
    QString m_storedPassword;
    int m_pendingWrites = 0;
    bool m_storeMissing = false;
    bool m_noStoreReported = false;
    QPointer<QEventLoop> m_waitLoop;
};

} // namespace qav
