#pragma once

// The values of the control centre's controls as plain data, and the two moves between
// them and section Browser of the settings store.

#include "core/settings.h"
#include "dav/davaccount.h"

#include <QHash>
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
    // How the controller reports a hit ("0" window, "1" notification, "2" both), as
    // stored; any other text shows the window option and is kept as it is.
    QString hitReport = QStringLiteral("0"); // frmeTreffer
    // The text of Combo1; the stored index is the position of that text in the list of
    // date formats (-1 when it is none of them).
    QString dateFormat;
    std::array<QString, kSoundSlots> soundFiles; // sndDatei(0..2)
    // The server account of the tab "Server" (section Server; the password is never part of it).
    dav::DavAccount server;
    // The window's position in twips.
    int leftTwips = 0;
    int topTwips = 0;
    // Each check box's stored text as loaded, by key, with the state the box showed for
    // it. While a box still shows that state a save writes that text back, so a text edited
    // by hand keeps its meaning for every program that reads it, also where those programs
    // take it differently.
    QHash<QString, std::pair<int, QString>> loadedSwitches;

    int dateFormatIndex() const;
};

// Reads every key of the control centre into `values`, step by step. A check box shows a
// stored switch as the program that acts on it reads it (the output its columns, the
// controller its idle test, ...), "2" greyed; a key never written shows the control
// centre's own default. A date format index outside the list is skipped: the format stays
// as it was, and the next step runs. The position is not part of it.
void LoadSettings(CentreSettings &values);

// Every key of the control centre with the value to write, in the order the control centre
// always wrote them (the date format only when the box names one, see SaveSettings).
SettingsBatch settingsBatch(const CentreSettings &values);

// Writes every key in one batch, in the order the control centre always wrote them;
// false when the store could not be written (it is unchanged then). A date format box
// left empty (or blank) writes neither `Datumformat` nor `Datumformatierung`: the stored
// format stays.
bool SaveSettings(const CentreSettings &values);

// Whether a save of `a` would write what a save of `b` writes, the window's position aside:
// the output reads only what was saved, so a difference is a change it does not see yet.
bool sameSavedValues(const CentreSettings &a, const CentreSettings &b);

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
