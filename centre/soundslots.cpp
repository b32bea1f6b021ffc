/*
 * Keeps the state of the sound slots and reacts to the window's controls. Each slot holds a file
 * name, whether "&Datei" is selected and whether "&Testen" is enabled. load, edited, chooseNone,
 * chooseFile and browse each rewrite one slot and then emit changed with its index, so the window
 * redraws only that slot. browse runs the file dialog between the display's busy and ready states
 * and writes the chosen name straight into the slot's setting. test hands the name to the player,
 * which is PlayWaveAsync unless setPlayer replaced it.
 */
#include "soundslots.h"

#include "centredisplay.h"
#include "core/companions.h"
#include "core/settings.h"
#include "core/sound.h"

namespace qav {

// The default player plays through PlayWaveAsync without waiting; setPlayer can swap in another
// function, for example one that plays nothing.
SoundSlots::SoundSlots(CentreDisplay &display, QObject *parent)
    : QObject(parent), m_display(display), m_play([](const QString &file) { PlayWaveAsync(file); })
{
}

QString SoundSlots::caption(int slot)
{
    // Any index other than 0 and 1, negative ones included, gets the last caption, so caption
    // always returns a text.
    switch (slot) {
    case 0: return QStringLiteral("Start der Zentrale, des Sammlers, oder einer ungeprüften Ausgabe ");
    case 1: return QStringLiteral("Start der Ausgabe, da Leerlauftest Treffer meldet ");
    default: return QStringLiteral("Keine Ausgabe, da Leerlauftest ohne Treffer ");
    }
}

const Setting &SoundSlots::setting(int slot)
{
    // Uses the same mapping as caption (0, 1, anything else), so a slot's frame caption and its
    // settings key stay paired.
    switch (slot) {
    case 0: return setting::centre::Sound0;
    case 1: return setting::centre::Sound1;
    default: return setting::centre::Sound2;
    }
}

void SoundSlots::load(int n, const QString &file)
{
    // The index is not checked; callers must pass 0 to kCount-1.
    Slot &s = m_slots[size_t(n)];
    s.file = file;
    // An empty stored name means no sound: the file choice and the test button both follow whether
    // the name is non-empty.
    s.fileChosen = !file.isEmpty();
    s.testEnabled = s.fileChosen;
    Q_EMIT changed(n);
}

void SoundSlots::edited(int n, const QString &text)
{
    Slot &s = m_slots[size_t(n)];
    s.file = text;
    // Unlike load, an edit keeps "&Datei" selected and testing enabled even when the text is now
    // empty; test then returns early on the empty name.
    s.fileChosen = true;
    s.testEnabled = true;
    Q_EMIT changed(n);
}

void SoundSlots::chooseNone(int n)
{
    Slot &s = m_slots[size_t(n)];
    s.file.clear();
    s.fileChosen = false;
    s.testEnabled = false;
    Q_EMIT changed(n);
}

void SoundSlots::chooseFile(int n)
{
    m_display.setInfoText(QStringLiteral("Sounddatei für Klang auswählen"));
    // Only the radio choice changes; the slot's name and its test flag stay as they were.
    m_slots[size_t(n)].fileChosen = true;
    Q_EMIT changed(n);
}

FileDialogOptions SoundSlots::browseOptions(int n) const
{
    FileDialogOptions o;
    o.title = QStringLiteral("Klangdatei für: ") + caption(n);
    // The dialog opens on the file last picked in any slot, not on this slot's own name.
    o.fileName = m_lastChosen;
    o.filters = {{QStringLiteral("Wave-Dateien (*.wav)"), QStringLiteral("*.wav")},
                 {QStringLiteral("Alle Dateien (*.*)"), QStringLiteral("*")}};
    o.filterIndex = 0;
    o.fileMustExist = true;
    o.pathMustExist = true;
    return o;
}

bool SoundSlots::browse(int n)
{
    const FileDialogOptions options = browseOptions(n);
    m_display.ShowBusy();
    m_display.setStatusText(QStringLiteral(" Auswahl der Klangdatei für ") + caption(n));
    const std::optional<QString> chosen = dialogs().openFile(m_display.dialogParent(), options);
    // Ready state and status text are restored before the result is looked at, so a cancelled
    // dialog also leaves the display ready.
    m_display.ShowReady();
    m_display.setStatusText(QStringLiteral("Bereit."));
    // A cancel or an empty name leaves the slot and m_lastChosen untouched.
    if (!chosen || chosen->isEmpty())
        return false;
    m_lastChosen = *chosen;
    Slot &s = m_slots[size_t(n)];
    s.file = *chosen;
    s.fileChosen = true;
    s.testEnabled = true;
    Q_EMIT changed(n);
    // The other programs use the new file at once, before the control centre is closed.
    if (!writeText(setting(n), *chosen))
        dialogs().message(m_display.dialogParent(), QString::fromUtf8(kNotStoredTitle),
                          QStringLiteral("Die Klangdatei konnte nicht in den Einstellungen gespeichert werden.\n"
                                         "Datei: %1\n\n"
                                         "Sie wird mit den übrigen Einstellungen beim Beenden erneut gesichert.")
                              .arg(SettingsStore::instance().filePath()),
                          MsgIcon::Critical, MsgButtons::Ok);
    return true;
}

void SoundSlots::test(int n)
{
    const QString file = m_slots[size_t(n)].file;
    // A slot without a name neither shows the box nor plays.
    if (file.isEmpty())
        return;
    if (!fileTest(file))
        dialogs().message(m_display.dialogParent(), QString::fromUtf8(kMissingTitle), QString::fromUtf8(kMissingText),
                          MsgIcon::Critical, MsgButtons::Ok);
    // After the box this plays nothing: the file is missing.
    m_play(file);
}

} // namespace qav
