#pragma once

// The three sound slots of the tab "Klang": for each occasion a wave file, chosen, tried
// out and cleared. Holds each slot's state; the window shows it.

#include "centresettings.h"
#include "widgets/dialogs.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

namespace qav {

class CentreDisplay;
struct Setting;

class SoundSlots : public QObject {
    Q_OBJECT
public:
    static constexpr int kCount = CentreSettings::kSoundSlots;
    static constexpr auto kMissingTitle = "QAV20-Zentrale: Soundwiedergabe nicht möglich";
    static constexpr auto kMissingText = "Die Datei wurde nicht gefunden.\n"
                                         "Wenn Sie diesen Eintrag nicht verändern, wird dieser Fehler ignoriert.\n"
                                         "Sie sollten den Fehler beheben indem Sie eine neue Datei wählen.";
    static constexpr auto kNotStoredTitle = "QAV20-Zentrale: Klangdatei nicht gesichert";

    // A slot with a file: the field holds a name (or was edited), "&Datei" is selected and
    // "&Testen" enabled. Without: the field is empty, "&Kein Klang" selected, "&Testen" off.
    struct Slot {
        QString file;
        bool fileChosen = false; // "&Datei" (else "&Kein Klang")
        bool testEnabled = false;
    };

    // Plays a wave file without waiting for it.
    using Player = std::function<void(const QString &file)>;

    explicit SoundSlots(CentreDisplay &display, QObject *parent = nullptr);

    // The caption of slot n's frame, which names its occasion.
    static QString caption(int slot);
    static const Setting &setting(int slot);

    const Slot &slot(int n) const { return m_slots[size_t(n)]; }
    void setPlayer(Player player) { m_play = std::move(player); }

    // The stored name: a slot with a file when it is not empty, else one without.
    void load(int slot, const QString &file);
    // Any change the user makes to the field's text, also one that leaves it empty.
    void edited(int slot, const QString &text);
    // "&Kein Klang": the field is emptied; the key follows at the next save.
    void chooseNone(int slot);
    // "&Datei": only the info line; a name is yet to be typed or chosen.
    void chooseFile(int slot);
    // The browse button: the file dialog; a chosen file is stored at once. False when the
    // dialog was cancelled.
    bool browse(int slot);
    FileDialogOptions browseOptions(int slot) const;
    // "&Testen": the box when the named file is missing, then the sound.
    void test(int slot);

Q_SIGNALS:
    void changed(int slot);

private:
    CentreDisplay &m_display;
    std::array<Slot, kCount> m_slots;
    QString m_lastChosen;
    Player m_play;
};

} // namespace qav
