#pragma once

// The control centre's commands that reach beyond its settings: the choice of the standard
// collection, and the buttons that start the output and the collector or open the tips file.

#include "core/autostart.h"
#include "widgets/dialogs.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace qav {

class CentreDisplay;

class CentreCommands {
public:
    static constexpr auto kOutputMissingTitle = "QAV 2.0 -Programm zur Ausgabe nicht vorhanden";
    static constexpr auto kOutputMissingText = "Programm zur Ausgabe nicht gefunden.\n"
                                               "Diese Anwendung muß sich ebenfalls im Installationspfad befinden.\n"
                                               "\n"
                                               "Installieren Sie bei Bedarf das Programm neu.";
    static constexpr auto kCollectorMissingTitle = "QAV 2.0 - Sammler-Programm nicht vorhanden";
    static constexpr auto kCollectorMissingText = "Programm #QAV20- Sammler# nicht gefunden.\n"
                                                  "Diese Anwendung muß sich ebenfalls im Installationspfad befinden.\n"
                                                  "\n"
                                                  "Installieren Sie bei Bedarf das Programm neu.";

    // "&Ausgabe" while the controls hold unsaved changes: the output reads only saved
    // settings. Yes saves and starts, No starts with the saved ones, Cancel (and Escape)
    // starts nothing.
    static constexpr auto kUnsavedTitle = "QAV20-Zentrale: Ausgabe starten";
    static constexpr auto kUnsavedText = "Ihre Änderungen der Einstellungen sind noch nicht gesichert.\n"
                                         "Die Ausgabe liest nur gesicherte Einstellungen.\n"
                                         "\n"
                                         "Einstellungen jetzt sichern und die Ausgabe starten ?\n"
                                         "(Nein: die Ausgabe startet mit den zuletzt gesicherten Einstellungen.)";

    // `installFolder`: where the companions and the tips file lie (empty: InstallFolder()).
    explicit CentreCommands(CentreDisplay &display, const QString &installFolder = QString());

    QString installFolder() const { return m_installFolder; }
    // The desktop's opener of files; tests replace it.
    void setUrlOpener(std::function<bool(const QUrl &)> open) { m_openUrl = std::move(open); }

    // The standard-collection dialog: the chosen file's full path, nothing when cancelled.
    std::optional<QString> chooseStandardCollection();
    FileDialogOptions standardCollectionOptions() const;

    // "&Ausgabe", "&Sammlung" and "Infos u. Tips". A companion runs in the install folder;
    // the control centre's own current folder stays as it is.
    void startOutput();
    void startCollector();
    void openTips();

    // "&Beim Anmelden starten": the tray resident of the install folder in the desktop's
    // autostart. The entry itself is the state.
    static constexpr auto kAutostartTitle = "QAV20-Zentrale: Autostart";
    // An entry for a resident that is not there would start nothing at the next login.
    static constexpr auto kResidentMissingText = "Das Programm \"QAV 20\" wurde im Programmordner nicht gefunden.";
    const Autostart &autostart() const { return m_autostart; }
    bool autostartEnabled() const { return m_autostart.isEnabled(); }
    // Writes or removes the entry; a failure shows a box, and so does switching it on while
    // the install folder holds no tray resident (no entry is written then). Returns whether
    // an entry exists afterwards, which is what the check box shows.
    bool setAutostart(bool on);

private:
    // Asks about unsaved changes before the output starts; false: start nothing.
    bool outputMaySeeTheSettings();

    CentreDisplay &m_display;
    QString m_installFolder;
    QString m_lastCollection;
    Autostart m_autostart;
    std::function<bool(const QUrl &)> m_openUrl;
};

} // namespace qav
