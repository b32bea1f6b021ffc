#pragma once

// The address-book server of the tests that drive the fetch through the password store and
// the real program: a real Radicale with Anna's card (a birthday) in its book, saved as the
// account.

#include "dav/davaccount.h"
#include "realserver.h"

#include <QByteArray>
#include <QString>

namespace qav::test {

// Empty, or why the server is not ready.
inline QString startWithAnnasBook(RealServer &server)
{
    if (const QString why = server.start(); !why.isEmpty())
        return why;
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:a\r\nFN:Anna Berg\r\nN:Berg;Anna;;;\r\n"
                            "BDAY:1980-05-17\r\nEND:VCARD\r\n";
    if (server.putCard(QStringLiteral("anna.vcf"), card).status / 100 != 2)
        return QStringLiteral("Annas Karte nicht auf dem Server");
    if (!dav::SaveAccount({server.url(), server.user(), server.addressBookUrl(), QUrl()}))
        return QStringLiteral("Konto nicht gespeichert");
    return QString();
}

} // namespace qav::test
