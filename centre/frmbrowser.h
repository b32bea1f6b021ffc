#pragma once

// The control centre's window: seven tabs of settings, the info line, the launch buttons and
// the status bar. It shows a CentreSettings and hands the user's edits back; the sound
// slots, the server account and the commands hold the logic.

#include "centrecommands.h"
#include "centredisplay.h"
#include "centresettings.h"
#include "core/clock.h"
#include "dav/secretstore.h"
#include "serveraccount.h"
#include "soundslots.h"

#include <QHash>
#include <QMainWindow>

#include <array>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QToolButton;

namespace qav {

class StatusIndicators;

class frmBrowser : public QMainWindow, public CentreDisplay {
    Q_OBJECT
public:
    enum Tab { Ablauf = 0, Ausgabe, Kontrolle, Klang, Einstellungen, Informationen, Server };
    static constexpr auto kNotSavedTitle = "QAV20-Zentrale: Einstellungen nicht gesichert";
    // F1: the window's keys.
    static constexpr auto kKeyHelpText =
        "Strg+Tab / Strg+Umschalt+Tab: nächster / voriger Reiter\n"
        "Tab / Umschalt+Tab: nächstes / voriges Element, Leertaste: drücken / ankreuzen\n"
        "Alt+A: Ausgabe starten, Alt+G: Sammler starten\n"
        "\n"
        "Ablauf: Alt+S Standardsammlung, Alt+E versäumte Einträge, Alt+T Start der Ausgabe\n"
        "    (Alt+N minimiert, Alt+X maximiert, Alt+F als Fenster, Alt+Z wie zuletzt)\n"
        "Ausgabe: Alt+B Bemerkung, Alt+T Tierkreis, Alt+W Wochentag, Alt+Z Zeitraum, Alt+S Symbole\n"
        "Kontrolle: Alt+D Datumkontrolle, Alt+M Mehrfachkontrolle, Alt+L Leerlauf-Prüfung,\n"
        "    Alt+S Statushinweise, Alt+R / Alt+H / Alt+I bei einem Treffer, Alt+B beim Anmelden\n"
        "Klang: Alt+U akustische Hinweise; Alt+D Datei, Alt+K Kein Klang, Alt+T Testen\n"
        "    wirken im Klang, in dem die Tastatur steht (zuerst im ersten)\n"
        "Einstellungen: Tab zu \"Sichern\" oder \"Lesen\", dann Leertaste\n"
        "Server: Alt+D Adresse, Alt+U Benutzername, Alt+O Kennwort, Alt+V Verbinden,\n"
        "    Alt+C oder Esc Abbrechen, Alt+B Adressbuch, Alt+L Kalender\n"
        "\n"
        "Alt+F4: beenden (sichert die Einstellungen)\n"
        "F1: diese Hilfe";

    // `installFolder`: where the companions and the tips file lie (empty: InstallFolder()).
    explicit frmBrowser(const Clock &clock, const QString &installFolder = QString(), QWidget *parent = nullptr);
    ~frmBrowser() override;

    // The start-up after the running-copy test: the clock panel, the position, the
    // settings, the start sound, the tab "Informationen" and the ready state.
    void start();

    // Every sound of the window (the start sound and "&Testen"); tests listen instead.
    void setPlayer(const SoundSlots::Player &player);

    void loadSettings();
    // False when the store could not be written; `report` shows the box then.
    bool saveSettings(bool report = true);

    // The controls as the user sees them.
    CentreSettings values() const;
    void showValues(const CentreSettings &values);

    SoundSlots &soundSlots() { return *m_slots; }
    ServerAccountSetup &serverAccount() { return *m_server; }
    CentreCommands &commands() { return m_commands; }
    QString statusText() const;
    QString infoText() const;
    bool isBusy() const;
    QTabWidget *tabs() const { return stbSelect; }

    // CentreDisplay
    void ShowBusy() override;
    void ShowReady() override;
    void setStatusText(const QString &text) override;
    void setInfoText(const QString &text) override;
    QWidget *dialogParent() override { return this; }
    bool hasUnsavedChanges() override;
    bool saveChanges() override { return saveSettings(); }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildAblauf(QWidget *page);
    void buildAusgabe(QWidget *page);
    void buildKontrolle(QWidget *page);
    void buildKlang(QWidget *page);
    void buildEinstellungen(QWidget *page);
    void buildInformationen(QWidget *page);
    void buildServer(QWidget *page);
    void buildBottom(QWidget *central);
    void buildStatusBar();
    QCheckBox *addCheck(QWidget *page, const char *name, const QString &caption);
    // The info line's text for the mouse over `widget` (and its children without one).
    void hoverText(QWidget *widget, const QString &text);
    void focusText(QWidget *widget, const QString &text);
    void placeWindow();
    // The frame the window manager puts around the window; none while it is not known.
    QMargins frameMargins() const;
    void updateClockPanels();
    void updateDependentBoxes();
    void showDateExample();
    void showSlot(int slot);
    void setSlotKeys(int slot);
    void showServer();
    void chooseStandardCollection();
    void setOutputWindowState(int option);
    void showHitReport(const QString &stored);
    void leaveNumberField(QLineEdit *field);

    const Clock &m_clock;
    CentreCommands m_commands;
    SoundSlots *m_slots = nullptr;
    dav::KeychainStore m_keychain;
    ServerAccountSetup *m_server = nullptr;
    bool m_serverBusyShown = false;
    SoundSlots::Player m_play;
    QString m_outputWindowState;
    CentreSettings m_saved; // as last loaded or saved: what the other programs read
    QString m_hitReport;    // the stored text until an option is chosen
    // The switches' stored texts as loaded (CentreSettings::loadedSwitches).
    QHash<QString, std::pair<int, QString>> m_loadedSwitches;
    bool m_placedShown = false; // placed again as it is shown
    // A window manager adds its frame only after the window is shown: until its size is
    // known the window is placed once more.
    bool m_framePending = false;
    QHash<QWidget *, QString> m_hoverTexts;
    QHash<QWidget *, QString> m_focusTexts;
    StatusIndicators *m_indicators = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_date = nullptr;
    QTimer *m_clockTimer = nullptr;

    // Controls, named as the window's design names them.
    QTabWidget *stbSelect = nullptr;
    QLabel *Infobox = nullptr;
    QPushButton *SSCommand4 = nullptr;
    QPushButton *cmdSammlung = nullptr;
    QLineEdit *txtstdVor = nullptr;
    QToolButton *cmdDLGOpen = nullptr;
    QLineEdit *txtBasis = nullptr;
    QCheckBox *chkVersTest = nullptr;
    QGroupBox *frmeStartQAV = nullptr;
    QButtonGroup *m_stateOptions = nullptr;
    QComboBox *Combo1 = nullptr;
    QLabel *FormatBeispiel = nullptr;
    QCheckBox *chkRem = nullptr;
    QCheckBox *chkSZ = nullptr;
    QCheckBox *chkWotag = nullptr;
    QCheckBox *chkvergangZeit = nullptr;
    QCheckBox *chkNoBild = nullptr;
    QCheckBox *chkdatecontrol = nullptr;
    QCheckBox *chkMultiLL = nullptr;
    QLineEdit *txtAnzahlS = nullptr;
    QCheckBox *chkLeerlauf = nullptr;
    QCheckBox *chkLLTSA = nullptr;
    QCheckBox *chkShowLLT = nullptr;
    QGroupBox *frmeTreffer = nullptr;
    QButtonGroup *m_hitOptions = nullptr;
    QCheckBox *chkAutostart = nullptr;
    QCheckBox *chkAkuHinw = nullptr;
    std::array<QGroupBox *, SoundSlots::kCount> sndFrame{};
    std::array<QRadioButton *, SoundSlots::kCount> optDatei{};
    std::array<QRadioButton *, SoundSlots::kCount> optKeinSound{};
    std::array<QLineEdit *, SoundSlots::kCount> sndDatei{};
    std::array<QToolButton *, SoundSlots::kCount> cmdWavOpen{};
    std::array<QPushButton *, SoundSlots::kCount> cdmKlangTest{};
    QLineEdit *txtAdresse = nullptr;
    QLineEdit *txtBenutzer = nullptr;
    QLineEdit *txtKennwort = nullptr;
    QPushButton *cmdVerbinden = nullptr;
    QPushButton *cmdAbbrechen = nullptr;
    QProgressBar *prgServer = nullptr;
    QComboBox *cboAdressbuch = nullptr;
    QComboBox *cboKalender = nullptr;
};

} // namespace qav
