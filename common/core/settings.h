#pragma once

#include <QDate>
#include <QString>

namespace qav {

// Every section and key of the settings store, spelled once. Keys compare without
// regard to case, so `sound` and `Sound` (or `Startqav` and `StartQAV`) are one value.
namespace section {
inline constexpr auto Browser = "Browser";
inline constexpr auto Ausgabe = "Ausgabe";
inline constexpr auto Sammler = "Sammler";
} // namespace section

namespace key {
// Browser (written by the control centre)
inline constexpr auto Standardsammlung = "Standardsammlung";
inline constexpr auto Basisvorschau = "Basisvorschau";
inline constexpr auto Sound = "Sound";
inline constexpr auto Sound0 = "Sound0";
inline constexpr auto Sound1 = "Sound1";
inline constexpr auto Sound2 = "Sound2";
inline constexpr auto VersaeumtePruefen = "versaeumte pruefen";
inline constexpr auto StartQAV = "StartQAV";
inline constexpr auto Leerlauftest = "Leerlauftest";
inline constexpr auto LeerlauftestSA = "LeerlauftestSA";
inline constexpr auto Datumkontrolle = "Datumkontrolle";
inline constexpr auto MultiLLTest = "MultiLLTest";
inline constexpr auto MaxSam = "MaxSam";
inline constexpr auto Rem = "Rem";
inline constexpr auto Vergangenes = "Vergangenes";
inline constexpr auto Wochentag = "Wochentag";
inline constexpr auto Sternzeichen = "Sternzeichen";
inline constexpr auto NoBild = "NoBild";
inline constexpr auto ShowLLT = "ShowLLT";
inline constexpr auto Datumformat = "Datumformat";
inline constexpr auto Datumformatierung = "Datumformatierung";
// Window places (Browser, Ausgabe, Sammler)
inline constexpr auto Left = "Left";
inline constexpr auto Top = "top";
inline constexpr auto Breite = "Breite";
inline constexpr auto Hoch = "Hoch";
// Ausgabe
inline constexpr auto Lastcall = "Lastcall";
inline constexpr auto Windowstate = "Windowstate";
inline constexpr auto Hintergrund = "Hintergrund";
inline constexpr auto FontName = "FontName";
inline constexpr auto FontSize = "FontSize";
inline constexpr auto FontFett = "FontFett";
inline constexpr auto FontKursiv = "FontKursiv";
inline constexpr auto FontFarbe = "FontFarbe";
inline constexpr auto Header1 = "Header1";
inline constexpr auto Header2 = "Header2";
inline constexpr auto Header3 = "Header3";
inline constexpr auto Header4 = "Header4";
inline constexpr auto HeaderWoTag = "HeaderWoTag";
inline constexpr auto HeaderSZ = "HeaderSZ";
inline constexpr auto HeaderREM = "HeaderREM";
inline constexpr auto HeaderVergang1 = "HeaderVergang1";
inline constexpr auto HeaderVergang2 = "HeaderVergang2";
inline constexpr auto HeaderVergang3 = "HeaderVergang3";
inline constexpr auto KalLeft = "KalLeft";
inline constexpr auto KalTop = "KalTop";
// Sammler
inline constexpr auto ExportTOP = "ExportTOP";
inline constexpr auto ExportLEFT = "ExportLEFT";
} // namespace key

// The per-user settings store shared by the five programs: an INI file at
// $XDG_CONFIG_HOME/QAV20/QAV20.ini. Every read sees the latest write of any program;
// every write is flushed at once under a lock file and replaces the file atomically,
// so programs writing different keys at the same time lose none.
class SettingsStore {
public:
    static SettingsStore &instance();

    // The stored value, or `fallback` when the key was never written. An empty value
    // is a value.
    QString read(const QString &section, const QString &key, const QString &fallback) const;
    bool contains(const QString &section, const QString &key) const;
    // Replaces the value (and every other spelling of the key). False when the file
    // could not be written.
    bool write(const QString &section, const QString &key, const QString &value);

    QString filePath() const;

private:
    SettingsStore() = default;
};

QString ReadSetting(const QString &section, const QString &key, const QString &fallback);
bool WriteSetting(const QString &section, const QString &key, const QString &value);

// Dates in the store are "dd.MM.yyyy"; readers also accept "yyyy-MM-dd".
QString settingDateText(const QDate &date);
QDate parseSettingDate(const QString &text);

} // namespace qav
