#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace qav {

// Every section and key of the settings store, spelled once. Keys compare without
// regard to case, so `sound` and `Sound` (or `Startqav` and `StartQAV`) are one value.
namespace section {
inline constexpr auto Browser = "Browser";
inline constexpr auto Ausgabe = "Ausgabe";
inline constexpr auto Sammler = "Sammler";
inline constexpr auto Server = "Server";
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
// How the controller reports a hit: "0" the output window, "1" a desktop notification, "2" both.
inline constexpr auto Treffermeldung = "Treffermeldung";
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
// Server (the address-book and calendar server; never the password)
inline constexpr auto Adresse = "Adresse";
inline constexpr auto Benutzer = "Benutzer";
inline constexpr auto Adressbuch = "Adressbuch";
inline constexpr auto Kalender = "Kalender";
// A certificate the user accepted: one key per server, this word, then the server's
// scheme, host and port, separated by blanks ("Zertifikat https dav.example.org 443").
inline constexpr auto Zertifikat = "Zertifikat";
} // namespace key

// One reader's view of a stored value: where it lives and the default that reader uses.
// Readers of one key may differ in their defaults (the idle test is on for the control
// centre while it was never written, off for the controller); each such reader has its own
// entry below, so every default is spelled once.
struct Setting {
    const char *section;
    const char *key;
    const char *fallback;
};

namespace setting {

// The control centre reads and writes every key of section Browser.
namespace centre {
inline constexpr Setting Standardsammlung{section::Browser, key::Standardsammlung, "Jahrestage.qav"};
inline constexpr Setting Basisvorschau{section::Browser, key::Basisvorschau, "7"};
inline constexpr Setting Sound{section::Browser, key::Sound, "1"};
inline constexpr Setting Sound0{section::Browser, key::Sound0, ""};
inline constexpr Setting Sound1{section::Browser, key::Sound1, ""};
inline constexpr Setting Sound2{section::Browser, key::Sound2, ""};
inline constexpr Setting VersaeumtePruefen{section::Browser, key::VersaeumtePruefen, "1"};
inline constexpr Setting StartQAV{section::Browser, key::StartQAV, "0"};
inline constexpr Setting Leerlauftest{section::Browser, key::Leerlauftest, "1"};
inline constexpr Setting LeerlauftestSA{section::Browser, key::LeerlauftestSA, "1"};
inline constexpr Setting Datumkontrolle{section::Browser, key::Datumkontrolle, "1"};
inline constexpr Setting MultiLLTest{section::Browser, key::MultiLLTest, "0"};
inline constexpr Setting MaxSam{section::Browser, key::MaxSam, "3"};
inline constexpr Setting Rem{section::Browser, key::Rem, "1"};
inline constexpr Setting Vergangenes{section::Browser, key::Vergangenes, "1"};
inline constexpr Setting Wochentag{section::Browser, key::Wochentag, "1"};
inline constexpr Setting Sternzeichen{section::Browser, key::Sternzeichen, "1"};
inline constexpr Setting NoBild{section::Browser, key::NoBild, "1"};
inline constexpr Setting ShowLLT{section::Browser, key::ShowLLT, "1"};
inline constexpr Setting Datumformat{section::Browser, key::Datumformat, "3"};
inline constexpr Setting Treffermeldung{section::Browser, key::Treffermeldung, "0"};
// Written by the control centre, read by the output (whose default this is).
inline constexpr Setting Datumformatierung{section::Browser, key::Datumformatierung, "dd.mm.yyyy"};
inline constexpr Setting Left{section::Browser, key::Left, "0"};
inline constexpr Setting Top{section::Browser, key::Top, "0"};
} // namespace centre

namespace controller {
inline constexpr Setting Standardsammlung{section::Browser, key::Standardsammlung, "Jahrestage.qav"};
inline constexpr Setting Basisvorschau{section::Browser, key::Basisvorschau, "7"};
inline constexpr Setting Sound{section::Browser, key::Sound, "1"};
inline constexpr Setting Sound0{section::Browser, key::Sound0, ""};
inline constexpr Setting Sound1{section::Browser, key::Sound1, ""};
inline constexpr Setting Sound2{section::Browser, key::Sound2, ""};
inline constexpr Setting VersaeumtePruefen{section::Browser, key::VersaeumtePruefen, "1"};
// Off while never written: the controller then starts the output without a check.
inline constexpr Setting Leerlauftest{section::Browser, key::Leerlauftest, "0"};
inline constexpr Setting LeerlauftestSA{section::Browser, key::LeerlauftestSA, "1"};
inline constexpr Setting ShowLLT{section::Browser, key::ShowLLT, "1"};
// The output window, as the controller always did.
inline constexpr Setting Treffermeldung{section::Browser, key::Treffermeldung, "0"};
// Default: today (readDate).
inline constexpr Setting Lastcall{section::Ausgabe, key::Lastcall, ""};
} // namespace controller

namespace output {
inline constexpr Setting Standardsammlung{section::Browser, key::Standardsammlung, "Jahrestage.qav"};
inline constexpr Setting Basisvorschau{section::Browser, key::Basisvorschau, "7"};
// When its window loads the output plays its sound only for a stored "1"; later reads
// take a missing key as on.
inline constexpr Setting SoundAtLoad{section::Browser, key::Sound, ""};
inline constexpr Setting Sound{section::Browser, key::Sound, "1"};
inline constexpr Setting Sound0{section::Browser, key::Sound0, ""};
inline constexpr Setting VersaeumtePruefen{section::Browser, key::VersaeumtePruefen, "1"};
inline constexpr Setting StartQAV{section::Browser, key::StartQAV, "0"};
inline constexpr Setting Leerlauftest{section::Browser, key::Leerlauftest, "true"};
inline constexpr Setting Rem{section::Browser, key::Rem, "true"};
inline constexpr Setting Vergangenes{section::Browser, key::Vergangenes, "true"};
inline constexpr Setting Wochentag{section::Browser, key::Wochentag, "true"};
inline constexpr Setting Sternzeichen{section::Browser, key::Sternzeichen, "true"};
inline constexpr Setting NoBild{section::Browser, key::NoBild, "1"};
inline constexpr Setting Datumformatierung{section::Browser, key::Datumformatierung, "dd.mm.yyyy"};
// Default: today (readDate).
inline constexpr Setting Lastcall{section::Ausgabe, key::Lastcall, ""};
inline constexpr Setting Left{section::Ausgabe, key::Left, "0"};
inline constexpr Setting Top{section::Ausgabe, key::Top, "0"};
inline constexpr Setting Breite{section::Ausgabe, key::Breite, "8100"};
inline constexpr Setting Hoch{section::Ausgabe, key::Hoch, "5895"};
inline constexpr Setting Windowstate{section::Ausgabe, key::Windowstate, "1"};
inline constexpr Setting Hintergrund{section::Ausgabe, key::Hintergrund, "16777215"};
inline constexpr Setting FontName{section::Ausgabe, key::FontName, "Courier New"};
inline constexpr Setting FontSize{section::Ausgabe, key::FontSize, "8"};
inline constexpr Setting FontFett{section::Ausgabe, key::FontFett, "0"};
inline constexpr Setting FontKursiv{section::Ausgabe, key::FontKursiv, "0"};
inline constexpr Setting FontFarbe{section::Ausgabe, key::FontFarbe, "000000"};
inline constexpr Setting Header1{section::Ausgabe, key::Header1, "100"};
inline constexpr Setting Header2{section::Ausgabe, key::Header2, "200"};
inline constexpr Setting Header3{section::Ausgabe, key::Header3, "300"};
inline constexpr Setting HeaderWoTag{section::Ausgabe, key::HeaderWoTag, "300"};
inline constexpr Setting Header4{section::Ausgabe, key::Header4, "300"};
inline constexpr Setting HeaderSZ{section::Ausgabe, key::HeaderSZ, "300"};
inline constexpr Setting HeaderREM{section::Ausgabe, key::HeaderREM, "300"};
inline constexpr Setting HeaderVergang1{section::Ausgabe, key::HeaderVergang1, "300"};
inline constexpr Setting HeaderVergang2{section::Ausgabe, key::HeaderVergang2, "300"};
inline constexpr Setting HeaderVergang3{section::Ausgabe, key::HeaderVergang3, "300"};
inline constexpr Setting KalLeft{section::Ausgabe, key::KalLeft, "0"};
inline constexpr Setting KalTop{section::Ausgabe, key::KalTop, "0"};
} // namespace output

namespace collector {
// No standard collection while never written.
inline constexpr Setting Standardsammlung{section::Browser, key::Standardsammlung, ""};
inline constexpr Setting Sound{section::Browser, key::Sound, "1"};
inline constexpr Setting Sound0{section::Browser, key::Sound0, ""};
// The calendar export's reminder days.
inline constexpr Setting Basisvorschau{section::Browser, key::Basisvorschau, "7"};
inline constexpr Setting Left{section::Sammler, key::Left, "0"};
inline constexpr Setting Top{section::Sammler, key::Top, "0"};
inline constexpr Setting Breite{section::Sammler, key::Breite, "7995"};
inline constexpr Setting Hoch{section::Sammler, key::Hoch, "5430"};
inline constexpr Setting Hintergrund{section::Sammler, key::Hintergrund, "16777215"};
inline constexpr Setting FontName{section::Sammler, key::FontName, "Courier New"};
inline constexpr Setting FontSize{section::Sammler, key::FontSize, "8"};
inline constexpr Setting FontFett{section::Sammler, key::FontFett, "0"};
inline constexpr Setting FontKursiv{section::Sammler, key::FontKursiv, "0"};
inline constexpr Setting FontFarbe{section::Sammler, key::FontFarbe, "000000"};
inline constexpr Setting Header1{section::Sammler, key::Header1, "2461,606"};
inline constexpr Setting Header2{section::Sammler, key::Header2, "946"};
// Defaults worked out from the list's width by the collector.
inline constexpr Setting Header3{section::Sammler, key::Header3, ""};
inline constexpr Setting Header4{section::Sammler, key::Header4, ""};
inline constexpr Setting ExportTOP{section::Sammler, key::ExportTOP, "0"};
inline constexpr Setting ExportLEFT{section::Sammler, key::ExportLEFT, "0"};
} // namespace collector

namespace tray {
inline constexpr Setting Standardsammlung{section::Browser, key::Standardsammlung, "Jahrestage.qav"};
inline constexpr Setting VersaeumtePruefen{section::Browser, key::VersaeumtePruefen, "1"};
inline constexpr Setting Datumkontrolle{section::Browser, key::Datumkontrolle, "1"};
inline constexpr Setting MultiLLTest{section::Browser, key::MultiLLTest, "0"};
inline constexpr Setting MaxSam{section::Browser, key::MaxSam, "3"};
// Default: today (readDate).
inline constexpr Setting Lastcall{section::Ausgabe, key::Lastcall, ""};
} // namespace tray

// The server account: written by the control centre, read by the collector.
namespace server {
inline constexpr Setting Adresse{section::Server, key::Adresse, ""};
inline constexpr Setting Benutzer{section::Server, key::Benutzer, ""};
inline constexpr Setting Adressbuch{section::Server, key::Adressbuch, ""};
inline constexpr Setting Kalender{section::Server, key::Kalender, ""};
} // namespace server

} // namespace setting

// One value to write.
struct SettingChange {
    QString section;
    QString key;
    QString value;
};

// The per-user settings store shared by the five programs: an INI file at
// $XDG_CONFIG_HOME/QAV20/QAV20.ini in the dialect of QSettings (IniFormat). Section and
// key names compare without regard to case.
//
// Every read reads the file again (it is small), so it sees the latest write of any
// program. A write takes a lock file, reads the current file, and replaces it atomically
// with the new text; when the current file cannot be read, or the new one cannot be
// written completely, the write fails and the file stays as it was. A file that is no
// regular file (a folder, a FIFO, a device) is never opened for reading: reads give the
// defaults and writes fail. Safe to use from several threads.
class SettingsStore {
public:
    static SettingsStore &instance();

    // The stored value, or `fallback` when the key was never written (or the file cannot
    // be read). An empty value is a value.
    QString read(const QString &section, const QString &key, const QString &fallback) const;
    bool contains(const QString &section, const QString &key) const;
    // Replaces the value (and every other spelling of the key). False when the file
    // could not be written; nothing was changed then.
    bool write(const QString &section, const QString &key, const QString &value);
    // All values at once: one lock and one replacement of the file, all or nothing.
    bool write(const QList<SettingChange> &changes);

    QString filePath() const;

private:
    SettingsStore() = default;
};

// Values a window saves together, written by commit() in one go.
class SettingsBatch {
public:
    SettingsBatch &set(const QString &section, const QString &key, const QString &value);
    SettingsBatch &set(const Setting &setting, const QString &value);
    SettingsBatch &setNumber(const Setting &setting, qint64 value);
    SettingsBatch &setSwitch(const Setting &setting, bool on); // "1" or "0"
    SettingsBatch &setDate(const Setting &setting, const QDate &date);

    bool isEmpty() const { return m_changes.isEmpty(); }
    const QList<SettingChange> &changes() const { return m_changes; }
    // False when nothing could be written (the file is as it was).
    bool commit();

private:
    QList<SettingChange> m_changes;
};

QString ReadSetting(const QString &section, const QString &key, const QString &fallback);
bool WriteSetting(const QString &section, const QString &key, const QString &value);

// ---- Typed readers ---------------------------------------------------------------
// The stored text, as the programs take it.

// How a reader tests a switch. The control centre writes "1" and "0", on which all tests
// agree; texts edited by hand are taken as each reader always took them.
enum class SwitchTest {
    IsOne,   // exactly "1"
    IsTrue,  // a number other than 0, or the word "true" (any case)
    IsFalse, // the number 0, or the word "false" (any case)
    IsZero,  // the number 0; a decimal comma counts as a point; a text that is no number is not 0
};
bool switchIs(const QString &text, SwitchTest test);

// The stored text, or the reader's default.
QString readText(const Setting &setting);
bool isStored(const Setting &setting);
bool readSwitch(const Setting &setting, SwitchTest test = SwitchTest::IsOne);
// A decimal number (blanks around it ignored); the default's number when the key is
// missing or its text is no number.
double readNumber(const Setting &setting);
// A whole number; nothing when the stored text (or the default) is not one.
std::optional<int> readWholeNumber(const Setting &setting);
// The stored date; `fallback` when the key is missing; an invalid date when the stored
// text is no date.
QDate readDate(const Setting &setting, const QDate &fallback);

// One value written alone; false when it could not be written.
bool writeText(const Setting &setting, const QString &value);
bool writeDate(const Setting &setting, const QDate &date);

// How the controller reports a hit (Treffermeldung), and the stored text as it takes it:
// anything but the whole numbers 1 and 2 is the window.
enum class HitReport { Window = 0, Notification = 1, Both = 2 };
HitReport hitReportOf(const QString &text);

// Dates in the store are "dd.MM.yyyy"; readers also accept "yyyy-MM-dd".
QString settingDateText(const QDate &date);
QDate parseSettingDate(const QString &text);

} // namespace qav
