/*
 * Maps file and system failures onto the program's own error codes (err::) and gives each code a
 * German description. fileErrorCode first looks at the Qt error kind and then inspects the path;
 * systemErrorCode maps errno values. defaultDetail puts a code and its text into one line.
 */
#include "core/errors.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace qav {

QString errorDescription(int code)
{
    switch (code) {
    case err::Overflow: return QStringLiteral("Überlauf");
    case err::SubscriptRange: return QStringLiteral("Index außerhalb des gültigen Bereichs");
    case err::TypeMismatch: return QStringLiteral("Typen unverträglich");
    case err::FileNotFound: return QStringLiteral("Datei nicht gefunden");
    case err::FileAlreadyOpen: return QStringLiteral("Datei bereits geöffnet");
    case err::DeviceIo: return QStringLiteral("Fehler beim Lesen/Schreiben auf dem Gerät");
    case err::DiskFull: return QStringLiteral("Datenträger voll");
    case err::ReadPastEnd: return QStringLiteral("Einlesen hinter Dateiende");
    case err::DeviceUnavailable: return QStringLiteral("Gerät nicht verfügbar");
    case err::PermissionDenied: return QStringLiteral("Zugriff verweigert");
    case err::PathFileAccess: return QStringLiteral("Fehler beim Zugriff auf Pfad/Datei");
    case err::PathNotFound: return QStringLiteral("Pfad nicht gefunden");
    case err::DialogCancelled: return QStringLiteral("Abbruch des Dialogs");
    // Every code without a text of its own, including unknown numbers, gets the generic
    // application-defined message.
    default: return QStringLiteral("Anwendungs- oder objektdefinierter Fehler");
    }
}

QString defaultDetail(int code)
{
    // The result starts with a blank, then the number, then two blanks, a dash and two blanks
    // before the description.
    return QStringLiteral(" %1  -  %2").arg(code).arg(errorDescription(code));
}

int fileErrorCode(const QString &path, QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::NoError: return 0;
    case QFileDevice::ResourceError: return err::DiskFull;
    case QFileDevice::ReadError:
    case QFileDevice::WriteError: return err::DeviceIo;
    default: break;
    }
    // Other error kinds, such as open or permission errors, are told apart by looking at the path
    // itself.
    const QFileInfo info(path);
    // The order matters here: a missing folder is reported before a missing file, and a directory
    // in place of the file before permissions.
    if (!info.absoluteDir().exists())
        return err::PathNotFound;
    if (!info.exists())
        return err::FileNotFound;
    if (info.isDir())
        return err::PathFileAccess;
    if (error == QFileDevice::PermissionsError || !info.isReadable())
        return err::PermissionDenied;
    return err::DeviceIo;
}

int systemErrorCode(int errnum)
{
    switch (errnum) {
    case 0: return 0;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return err::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return err::PermissionDenied;
    case EISDIR:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return err::PathFileAccess;
    // A missing name maps to PathNotFound here, not FileNotFound, because errno does not say
    // whether the file or a folder on the path is missing.
    case ENOENT: return err::PathNotFound;
    default: return err::DeviceIo;
    }
}

} // namespace qav
