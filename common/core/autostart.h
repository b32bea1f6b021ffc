#pragma once

// The tray resident's place in the desktop's autostart: a freedesktop desktop entry in
// $XDG_CONFIG_HOME/autostart. The entry itself is the state; nothing else records it.

#include <QString>

namespace qav {

// One argument of an Exec line as the desktop-entry format wants it: quoted in double
// quotes when it holds a reserved character (blank, quote, `$`, ...), `"`, `` ` ``, `$`
// and `\` inside the quotes escaped with a backslash, `%` doubled; then the value escapes of
// every string (`\` as `\\`, line breaks and tabs as `\n`, `\r`, `\t`).
QString desktopExecArgument(const QString &argument);

class Autostart {
public:
    static constexpr auto kEntryName = "qavimor-tray.desktop";

    // `residentPath`: the tray resident to start at login (its full path).
    // `entryPath`: the autostart entry (empty: defaultEntryPath()).
    explicit Autostart(const QString &residentPath, const QString &entryPath = QString());

    // $XDG_CONFIG_HOME/autostart/qavimor-tray.desktop; ~/.config when XDG_CONFIG_HOME is
    // unset or not an absolute path.
    static QString defaultEntryPath();
    // The entry's text for a resident at `residentPath`.
    static QString entryText(const QString &residentPath);

    QString entryPath() const { return m_entryPath; }
    QString residentPath() const { return m_residentPath; }

    // True when the entry is a regular file (after following links).
    bool isEnabled() const;
    // Writes the entry (creating the folder), whole or not at all. False with `error` set
    // (the system's own words) when it could not.
    bool enable(QString *error = nullptr);
    // Removes the entry; true when there is none afterwards. A folder of that name is
    // never removed.
    bool disable(QString *error = nullptr);

private:
    QString m_residentPath;
    QString m_entryPath;
};

} // namespace qav
