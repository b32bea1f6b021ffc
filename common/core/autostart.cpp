/*
 * Writes and removes the desktop-entry file that starts the tray resident at login.
 * desktopExecArgument builds the Exec value by quoting, escaping for Exec and then applying the
 * string-value escapes; entryText puts it into a fixed entry. enable writes through QSaveFile, so
 * the entry is replaced whole or left as it was, and disable removes the entry only when isEnabled
 * sees a regular file.
 */
#include "core/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qav {

namespace {

// The characters that make the format want an argument quoted.
bool isReserved(QChar c)
{
    // Any one of these in an argument makes desktopExecArgument quote the whole argument.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

// The value escapes of a string key, applied after the quoting.
QString escapeValue(const QString &text)
{
    // Works character by character, so the result is never shorter than the input; e.g. a\b
    // becomes a\\b.
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

QString writeError(const QString &path, const QString &reason)
{
    return QStringLiteral("Der Autostart-Eintrag\n%1\nkonnte nicht geschrieben werden:\n%2").arg(path, reason);
}

} // namespace

QString desktopExecArgument(const QString &argument)
{
    // An empty argument is also quoted, so it becomes "" and still stands as its own argument.
    bool quote = argument.isEmpty();
    for (const QChar c : argument)
        quote = quote || isReserved(c);
    QString arg;
    arg.reserve(argument.size() + 4);
    for (const QChar c : argument) {
        // % is doubled whether quoted or not; e.g. 50% becomes 50%% without quotes.
        if (c == QLatin1Char('%'))
            arg += QLatin1String("%%");
        else if (quote &&
                 (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')))
            arg += QLatin1Char('\\') + c;
        else
            arg += c;
    }
    if (quote)
        arg = QLatin1Char('"') + arg + QLatin1Char('"');
    // Runs last, so backslashes added by the quoting are doubled again; e.g. a$b becomes "a\$b"
    // and then "a\\$b".
    return escapeValue(arg);
}

Autostart::Autostart(const QString &residentPath, const QString &entryPath)
    : m_residentPath(residentPath), m_entryPath(entryPath.isEmpty() ? defaultEntryPath() : entryPath)
{
}

QString Autostart::defaultEntryPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as is an unset one.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart/") + QLatin1String(kEntryName);
}

QString Autostart::entryText(const QString &residentPath)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Qavimor 2.0\n"
                          "Comment=Erinnert an Jahrestage\n"
                          "Exec=%1\n"
                          "Icon=qavimor\n"
                          "Terminal=false\n")
        .arg(desktopExecArgument(residentPath));
}

bool Autostart::isEnabled() const
{
    return QFileInfo(m_entryPath).isFile();
}

bool Autostart::enable(QString *error)
{
    const QString folder = QFileInfo(m_entryPath).absolutePath();
    // mkpath also returns true when the folder already exists.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = writeError(m_entryPath, QStringLiteral("Der Ordner %1 lässt sich nicht anlegen.").arg(folder));
        return false;
    }
    // A folder at the entry's path would block the rename, so it is reported before anything is
    // written.
    if (QFileInfo(m_entryPath).isDir()) {
        if (error)
            *error = writeError(m_entryPath, QStringLiteral("An seiner Stelle liegt ein Ordner."));
        return false;
    }
    const QByteArray bytes = entryText(m_residentPath).toUtf8();
    // QSaveFile writes to a temporary file and replaces the entry only on commit().
    QSaveFile file(m_entryPath);
    // A flush that fails inside commit() would go unnoticed, so it is checked first.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        // Discarding the write leaves any earlier entry as it was.
        file.cancelWriting();
        if (error)
            *error = writeError(m_entryPath, reason);
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = writeError(m_entryPath, file.errorString());
        return false;
    }
    return true;
}

bool Autostart::disable(QString *error)
{
    // Only a regular file starts anything; a folder of that name is not touched.
    if (!isEnabled())
        return true;
    QFile file(m_entryPath);
    if (!file.remove()) {
        if (error)
            *error = QStringLiteral("Der Autostart-Eintrag\n%1\nkonnte nicht entfernt werden:\n%2")
                         .arg(m_entryPath, file.errorString());
        return false;
    }
    return true;
}

} // namespace qav
