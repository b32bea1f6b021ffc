/*
 * Carries out the control centre's commands that start the output or the collector, open the tips
 * file, choose the standard collection and switch the autostart entry. Each command brackets its
 * work with the display's busy and ready indicators and reports problems in message boxes from
 * dialogs(). The display is held by reference and has to outlive the commands. The install folder
 * is fixed at construction and decides where the companions, the tips file and the tray program
 * are looked for.
 */
#include "centrecommands.h"

#include "centredisplay.h"
#include "core/companions.h"

#include <QDesktopServices>
#include <QDir>

namespace qav {

// m_autostart is built from m_installFolder, which is valid here because the header declares
// m_installFolder before m_autostart, and members are initialised in that order.
CentreCommands::CentreCommands(CentreDisplay &display, const QString &installFolder)
    : m_display(display), m_installFolder(installFolder.isEmpty() ? InstallFolder() : installFolder),
      m_lastCollection(QStringLiteral("Jahrestage.QAV")), m_autostart(programPath(Program::Tray, m_installFolder)),
      m_openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
}

FileDialogOptions CentreCommands::standardCollectionOptions() const
{
    FileDialogOptions o;
    o.title = QStringLiteral("Standardsammlung wählen");
    o.fileName = m_lastCollection;
    o.filters = {{QStringLiteral("QAV-Vorlagen"), QStringLiteral("*.QAV")},
                 {QStringLiteral("Alle Dateien"), QStringLiteral("*")}};
    // Index 0 preselects the *.QAV filter; the second filter shows all files.
    o.filterIndex = 0;
    o.fileMustExist = true;
    o.pathMustExist = true;
    return o;
}

std::optional<QString> CentreCommands::chooseStandardCollection()
{
    const FileDialogOptions options = standardCollectionOptions();
    // The indicators are reset right after the dialog returns, whatever the answer was.
    m_display.ShowBusy();
    m_display.setStatusText(QStringLiteral(" Auswahl der Standardsammlung"));
    const std::optional<QString> chosen = dialogs().openFile(m_display.dialogParent(), options);
    m_display.ShowReady();
    m_display.setStatusText(QStringLiteral("Bereit."));
    // A cancelled or empty choice leaves m_lastCollection as it was.
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    // The raw choice is kept as the next dialog's file name; the returned path is made absolute
    // against the current folder and cleaned, so "../x/a.QAV" chosen from /home/u/b gives
    // /home/u/x/a.QAV.
    m_lastCollection = *chosen;
    return QDir::cleanPath(QDir::current().absoluteFilePath(*chosen));
}

void CentreCommands::startOutput()
{
    m_display.ShowBusy();
    // A missing output program shows a box and starts nothing; otherwise the unsaved-changes
    // question may still hold the start back.
    if (!companionInstalled(Program::Output, m_installFolder)) {
        dialogs().message(m_display.dialogParent(), QString::fromUtf8(kOutputMissingTitle),
                          QString::fromUtf8(kOutputMissingText), MsgIcon::Critical, MsgButtons::Ok);
    } else if (outputMaySeeTheSettings()) {
        m_display.setInfoText(QStringLiteral(" starte Ausgabe.. Moment .."));
        // Whether it comes up is not checked: the output reports its own troubles.
        startCompanion(Program::Output, QString(), m_installFolder, m_installFolder);
    }
    m_display.ShowReady();
}

bool CentreCommands::outputMaySeeTheSettings()
{
    if (!m_display.hasUnsavedChanges())
        return true;
    // Saving is the default; Escape starts nothing and loses nothing.
    const MsgResult answer =
        dialogs().message(m_display.dialogParent(), QString::fromUtf8(kUnsavedTitle), QString::fromUtf8(kUnsavedText),
                          MsgIcon::Question, MsgButtons::YesNoCancel, MsgResult::Yes, MsgResult::Cancel);
    // A failed save yields false, so the output never starts after Yes unless the settings were
    // stored.
    if (answer == MsgResult::Yes)
        return m_display.saveChanges();
    return answer == MsgResult::No;
}

void CentreCommands::startCollector()
{
    m_display.ShowBusy();
    if (companionInstalled(Program::Collector, m_installFolder)) {
        m_display.setInfoText(QStringLiteral(" starte Sammler.. Moment .."));
        startCompanion(Program::Collector, QString(), m_installFolder, m_installFolder);
    } else {
        dialogs().message(m_display.dialogParent(), QString::fromUtf8(kCollectorMissingTitle),
                          QString::fromUtf8(kCollectorMissingText), MsgIcon::Critical, MsgButtons::Ok);
    }
    m_display.ShowReady();
}

void CentreCommands::openTips()
{
    m_display.ShowBusy();
    m_display.setStatusText(QStringLiteral("Infos und Tips gefordert."));
    const QString path = QDir(m_installFolder).absoluteFilePath(QString::fromLatin1(kTipsFileName));
    if (fileTest(path)) {
        // Without an editor for text files the desktop opens nothing and says nothing.
        if (!m_openUrl(QUrl::fromLocalFile(path)))
            dialogs().message(m_display.dialogParent(), QString::fromUtf8(kTipsNotOpenedTitle), tipsNotOpenedText(path),
                              MsgIcon::Critical, MsgButtons::Ok);
    } else {
        dialogs().message(m_display.dialogParent(), QString::fromUtf8(kTipsMissingTitle), tipsMissingText(),
                          MsgIcon::Critical, MsgButtons::Ok);
    }
    // The status line returns to "Bereit." after both branches.
    m_display.ShowReady();
    m_display.setStatusText(QStringLiteral("Bereit."));
}

bool CentreCommands::setAutostart(bool on)
{
    m_display.ShowBusy();
    QString error;
    // Only switching on needs the tray program; switching off goes ahead without it.
    if (on && !companionInstalled(Program::Tray, m_installFolder))
        dialogs().message(m_display.dialogParent(), QString::fromUtf8(kAutostartTitle),
                          QString::fromUtf8(kResidentMissingText) +
                              QStringLiteral("\nProgrammordner: %1\n\nInstallieren Sie bei Bedarf das Programm neu.")
                                  .arg(QDir::toNativeSeparators(m_installFolder)),
                          MsgIcon::Critical, MsgButtons::Ok);
    else if (!(on ? m_autostart.enable(&error) : m_autostart.disable(&error)))
        dialogs().message(m_display.dialogParent(), QString::fromUtf8(kAutostartTitle), error, MsgIcon::Critical,
                          MsgButtons::Ok);
    m_display.ShowReady();
    // The state read back can differ from `on`: after a failed enable it stays false if no entry
    // existed before.
    return m_autostart.isEnabled();
}

} // namespace qav
