#pragma once

// The values of the control centre's controls as plain data, and the two moves between
// them and section Browser of the settings store.

#include "core/settings.h"

#include <QString>

#include <array>
#include <optional>

namespace qav {

// A check box as stored: 0 clear, 1 checked, 2 greyed.
enum CheckValue : int { Unchecked = 0, Checked = 1, Greyed = 2 };

struct CentreSettings {
    static constexpr int kSoundSlots = 3;

    // What the controls show before the first load: each reader's default, no date format
    // and no option of the output's window state.
    QString standardCollection = QStringLiteral("Jahrestage.qav"); // txtstdVor
    QString previewDays = QStringLiteral("7");                     // txtBasis, as typed
    int sound = Checked;                                           // chkAkuHinw
    int lookBack = Checked;                                        // chkVersTest
    // The value behind the four options: "0" window, "1" minimised, "2" maximised, "3" as
    // last closed; any other stored text is kept as it is and no option shows it.
    QString outputWindowState;
    int idleTest = Checked;                       // chkLeerlauf
    int idleTestQuestion = Checked;               // chkLLTSA
    int dateControl = Checked;                    // chkdatecontrol
    int multipleControl = Unchecked;              // chkMultiLL
    QString maxCollections = QStringLiteral("3"); // txtAnzahlS, as typed
    int remark = Checked;                         // chkRem
    int elapsed = Checked;                        // chkvergangZeit
    int weekday = Checked;                        // chkWotag
    int zodiac = Checked;                         // chkSZ
    int symbolsHidden = Checked;                  // chkNoBild
    int controllerStatus = Checked;               // chkShowLLT
    // The text of Combo1; the stored index is the position of that text in the list of
    // date formats (-1 when it is none of them).
    QString dateFormat;
    std::array<QString, kSoundSlots> soundFiles; // sndDatei(0..2)
    // The window's position in twips.
    int leftTwips = 0;
    int topTwips = 0;

    int dateFormatIndex() const;
};

// Reads every key of the control centre into `values`, step by step. A step whose stored
// value cannot be used (a check box text other than 0, 1 or 2, a date format index outside
// the list) is skipped: its value stays as it was, and the next step runs. The position is
// not part of it.
void LoadSettings(CentreSettings &values);

// Every key of the control centre with the value to write, in the order the control centre
// always wrote them.
SettingsBatch settingsBatch(const CentreSettings &values);

// Writes every key in one batch, in the order the control centre always wrote them;
// false when the store could not be written (it is unchanged then).
bool SaveSettings(const CentreSettings &values);

// A stored check box text as its state; nothing when it is not 0, 1 or 2.
std::optional<int> checkValue(const QString &text);
// The option a window state text selects ("3", "2", "1", "0" by its numeric value), or
// nothing when it selects none.
std::optional<int> outputWindowOption(const QString &state);

// A stored window edge (twips) as the window's edge in pixels: below 0 it is 0, and where
// the window would reach past the screen's end it ends there. A text that is no number
// counts as 0.
int clampWindowEdge(const QString &storedTwips, int screenStart, int screenExtent, int windowExtent,
                    double twipsPerPixel);

} // namespace qav
