#pragma once

// The collector's way to the address-book and calendar server: the account from the
// settings, its password (the desktop's secret store, else asked for and kept in memory
// for the program's life), the certificate the user accepted, and a client ready to call.
// The questions a call can raise (a certificate the system does not trust, a redirect to
// another host) are asked here, each box through dialogs(); no window of its own.

#include "dav/davaccount.h"
#include "dav/davclient.h"
#include "dav/secretstore.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace qav {

class ServerSession : public QObject {
    Q_OBJECT
public:
    // `store`: where the password is looked for first; nullptr: the desktop's secret store
    // (KeychainStore). Tests hand in a MemoryStore. Not owned.
    explicit ServerSession(QWidget *dialogParent, dav::SecretStore *store = nullptr, QObject *parent = nullptr);
    ~ServerSession() override;

    // Opens the control centre, where the account is set up (the window's "Zentrale" command).
    void setOpenCentre(std::function<void()> open) { m_openCentre = std::move(open); }

    // Makes the client ready: reads the account and the accepted fingerprint anew, then the
    // password. `done(true)` once calls can be made; `done(false)` when there is no account
    // (the user was told, and offered the control centre) or no password was given.
    // Asynchronous: a secret store may take its time (it may ask to be unlocked).
    void prepare(std::function<void(bool ready)> done);

    dav::DavClient &client() { return *m_client; }
    // The account as prepare() last read it.
    const dav::DavAccount &account() const { return m_account; }

    // After a failed call: a certificate the system does not trust (its SHA-256 fingerprint
    // shown, default No; Yes remembers it for the server) or a redirect to another host
    // (default No) is put to the user. True when the user agreed and the client now takes
    // it: make the same call again. False for every other error and for No.
    bool askToRetry(const dav::Error &error);
    // The box for any other error: its text (dav::ErrorText), the address it concerns, and
    // that nothing was changed. A refused password is forgotten, so the next prepare() asks.
    void showError(const QString &title, const dav::Error &error);
    // A box saying what is missing and where to set it up (`lines`, e.g. the control
    // centre's tab "Server"), offering to open the centre.
    void askToSetUp(const QString &title, const QStringList &lines);

    // Ends every call that runs; each reports Stopped.
    void abort();

    // Box titles and texts.
    static constexpr auto kSetUpTitle = "QAV 2.0 - Server";
    static constexpr auto kPasswordTitle = "QAV 2.0 - Kennwort für den Server";
    static constexpr auto kCertificateTitle = "QAV 2.0 - Zertifikat nicht vertrauenswürdig";
    static constexpr auto kRedirectTitle = "QAV 2.0 - Umleitung zu einem anderen Server";
    static constexpr auto kNoAccountLine = "Es ist noch kein Adressbuch- und Kalender-Server eingerichtet.";
    static constexpr auto kSetUpInCentreLine = "Richten Sie ihn in der Zentrale auf der Registerkarte \"Server\" ein.";

    // The passwords typed in this program, for its whole life (never written anywhere).
    static dav::MemoryStore &typedPasswords();

private:
    void askForPassword(dav::SecretResult why, std::function<void(bool)> done);
    QString secretName() const;

    QPointer<QWidget> m_parent;
    dav::SecretStore *m_store = nullptr;
    std::unique_ptr<dav::SecretStore> m_ownStore;
    std::unique_ptr<dav::DavClient> m_client;
    dav::DavAccount m_account;
    std::function<void()> m_openCentre;
    bool m_passwordTyped = false;
};

} // namespace qav
