#include "collection/collectionfiles.h"
#include "collection/collectionundo.h"
#include "exchange/vcardimport.h"

#include "core/clock.h"
#include "core/collectionfile.h"
#include "core/companions.h"
#include "core/cp1252.h"
#include "core/dates.h"
#include "core/entrydate.h"
#include "core/errors.h"
#include "core/filereplace.h"
#include "core/regularfile.h"
#include "core/settings.h"
#include "widgets/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace qav {

namespace {

using Button = CollectorDisplay::Button;

const QString kReady = QStringLiteral("Bereit.");
const QString kMissingZodiac = QStringLiteral("[Funktion fehlt]");

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// The full path of a file the user named: a bare name lies in the current folder. The
// folder is taken now, so a later change of the current folder never moves the target.
QString fullPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    return QFileInfo(path).absoluteFilePath();
}

// Marks the file commands as running for as long as it lives; nesting keeps the outer mark.
class BusyScope {
public:
    explicit BusyScope(bool &busy) : m_busy(busy), m_was(busy) { m_busy = true; }
    ~BusyScope() { m_busy = m_was; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_busy;
    bool m_was;
};

// The detail line of a read or write error box.
QString errorDetail(int code, const QString &path, bool writing)
{
    switch (code) {
    case err::FileAlreadyOpen:
        return writing ? QStringLiteral("Datei ist geöffnet!") : QStringLiteral("Datei ist bereits geöffnet!");
    case err::DeviceUnavailable:
        return boxText({QStringLiteral(" Gerät nicht aktiv oder existiert nicht !"),
                        QStringLiteral("Überprüfen Sie ggf. Netzwerkverbindung.")});
    case err::FileNotFound:
        return boxText({QStringLiteral("Die Datei ist nicht im Ordner vorhanden."), path,
                        QStringLiteral("überprüfen Sie das Verzeichnis und den Namen.")});
    default: return defaultDetail(code);
    }
}

// Copies the old file to its backup name. The old backup is replaced only once the copy
// is complete, and the collection itself is never moved: a failure leaves both as they were.
// Whatever stands at the backup name is replaced, never written through: anyone who may
// write to the folder can plant a link there. The copy keeps the collection's mode and,
// where allowed, its group, so a private collection never gets a backup others can read.
int copyFile(const QString &from, const QString &to)
{
    QFile source;
    if (const int code = openRegularFile(source, from))
        return code;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return fileErrorCode(from, source.error()) ?: err::DeviceIo;
    source.close();
    return replaceFile(to, bytes, AtLink::Replace, from);
}

} // namespace

int CollectionFiles::writeErrorCode(const QString &path, int code)
{
    if (code != err::FileNotFound && code != err::PermissionDenied)
        return code;
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir())
        return err::PathNotFound;
    if (!folder.isWritable())
        return err::PermissionDenied;
    return code == err::FileNotFound ? err::DeviceIo : code;
}

CollectionFiles::CollectionFiles(CollectionModel &model, CollectorDisplay &display, const Clock &clock)
    : m_model(model), m_display(display), m_clock(clock)
{
}

// ---- Names ---------------------------------------------------------------------------

QString CollectionFiles::backupName(const QString &path)
{
    return backupPathFor(path);
}

QString CollectionFiles::FileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString CollectionFiles::savedNameFor(const QString &path)
{
    const QString kind = fileKind(path);
    if (kind == QLatin1String("DAT") || kind == QLatin1String("VCF"))
        return path.left(path.size() - 3) + QStringLiteral("QAV");
    if (kind == QLatin1String("QVB"))
        return path.left(path.size() - 4) + QStringLiteral("-(QVB).QAV");
    return path;
}

// ---- Questions -----------------------------------------------------------------------

bool CollectionFiles::continueDespiteChanges(DataLossText text)
{
    const QString question =
        text == DataLossText::Standard
            ? boxText({QStringLiteral("Wenn Sie jetzt die Standardsammlung öffnen, gehen Ihre Änderungen verloren !"),
                       QStringLiteral("(Nutzen Sie 'Hinzufügen' um zwei Sammlungen zusammenzuführen.)"),
                       QStringLiteral("           Dennoch fortfahren ?")})
            : boxText(
                  {QStringLiteral("ACHTUNG !  Wenn Sie fortfahren, gehen alle Veränderungen Ihrer Sammlung verloren !"),
                   QStringLiteral("Möchten Sie dennoch fortfahren ?")});
    return dialogs().message(m_display.dialogParent(), QStringLiteral("QAV 2.0:   Gefahr von Datenverlust !"), question,
                             MsgIcon::Exclamation, MsgButtons::YesNo, MsgResult::No) == MsgResult::Yes;
}

bool CollectionFiles::fileTypeAccepted(const QString &path)
{
    const QString kind = fileKind(path);
    if (kind == QLatin1String("QAV") || kind == QLatin1String("QVB") || kind == QLatin1String("DAT") ||
        kind == QLatin1String("VCF"))
        return true;
    m_display.beep();
    const QString text =
        boxText({QStringLiteral("Sie möchten eine Datei auswerten, die keine gültige Kennung aufweisen kann."),
                 QStringLiteral("Wahrscheinlich beinhaltet die Datei keine Jahrestage."),
                 QStringLiteral("Nur wenn Sie sicher sind, daß es sich um eine korrekte Sammlung handelt,"),
                 QStringLiteral("fahren Sie fort. Wenn nicht kann es zu schweren Fehlern kommen."), QString(),
                 QStringLiteral("Wenn Sie wollen können Sie jetzt noch abbrechen.")});
    return dialogs().message(m_display.dialogParent(),
                             QStringLiteral("QAV2.0-Sammler: unerwarteter Dateityp ausgewählt"), text,
                             MsgIcon::Exclamation, MsgButtons::OkCancel, MsgResult::Cancel) == MsgResult::Ok;
}

FileDialogOptions CollectionFiles::readDialogOptions(const QString &title, bool forAdd)
{
    FileDialogOptions o;
    o.title = title;
    o.filters = {{QStringLiteral("QAV-Sammlungen (*.QAV)"), QStringLiteral("*.QAV")},
                 forAdd ? FileFilter{QStringLiteral("QAV-Sicherheitskopien (*.qvb)"), QStringLiteral("*.qvb")}
                        : FileFilter{QStringLiteral("QAV-Sicherheitskopien (*.QVB)"), QStringLiteral("*.QVB")},
                 {QStringLiteral("Qavimor vor V2.0 (*.dat)"), QStringLiteral("*.dat")},
                 {QStringLiteral("Kontakte (*.vcf)"), QStringLiteral("*.vcf")},
                 // "*.*" would hide every name without a dot.
                 {QStringLiteral("Alle Dateien"), QStringLiteral("*")},
                 {QStringLiteral("Text-Dateien (*.txt)"), QStringLiteral("*.txt")}};
    o.filterIndex = 0;
    o.fileMustExist = true;
    o.pathMustExist = true;
    return o;
}

FileDialogOptions CollectionFiles::saveDialogOptions(const QString &fileName)
{
    FileDialogOptions o;
    o.title = QStringLiteral("Sammlung speichern unter..");
    o.filters = {{QStringLiteral("QAV-Sammlungen (*.qav)"), QStringLiteral("*.QAV")}};
    o.filterIndex = 0;
    o.fileName = fileName;
    // A name typed without an ending would be found by no filter of the open dialog.
    o.defaultSuffix = QStringLiteral("qav");
    return o;
}

QString CollectionFiles::withCollectionEnding(const QString &path)
{
    if (FileNameOf(path).contains(QLatin1Char('.')))
        return path;
    return path + QLatin1String(kCollectionExtension);
}

// Where the file dialogs open: the open collection's folder, else the folder last chosen in
// one of them, else the standard collection's, else the home folder; never the current
// folder, which is wherever the program happened to be started.
QString CollectionFiles::dialogFolder() const
{
    const auto folderOf = [](const QString &file) {
        const QFileInfo info(file);
        return !file.isEmpty() && info.isAbsolute() && QFileInfo(info.absolutePath()).isDir() ? info.absolutePath()
                                                                                              : QString();
    };
    if (const QString open = folderOf(m_model.currentPath()); !open.isEmpty())
        return open;
    if (!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir())
        return m_lastFolder;
    if (const QString standard = folderOf(readText(setting::collector::Standardsammlung)); !standard.isEmpty())
        return standard;
    return QDir::homePath();
}

std::optional<QString> CollectionFiles::chooseFileToRead(const QString &title, bool forAdd)
{
    FileDialogOptions options = readDialogOptions(title, forAdd);
    options.folder = dialogFolder();
    std::optional<QString> chosen = dialogs().openFile(m_display.dialogParent(), options);
    if (chosen && chosen->isEmpty())
        chosen.reset();
    if (chosen)
        m_lastFolder = QFileInfo(fullPath(*chosen)).absolutePath();
    return chosen;
}

void CollectionFiles::endCancelled(Button button)
{
    m_display.ShowReady();
    m_display.setStatusText(kReady);
    m_display.setButtonEnabled(button, true);
    m_display.setButtonDown(button, false);
}

// ---- The six commands ----------------------------------------------------------------

CollectionFiles::Outcome CollectionFiles::Open()
{
    if (isBusy())
        return Outcome::Ignored;
    BusyScope busy(m_busy);
    m_display.setButtonDown(Button::Open, true);
    m_display.setButtonEnabled(Button::Open, false);
    m_display.ShowBusy();
    m_display.setStatusText(QStringLiteral(" öffnen einer Sammlung"));
    if (m_model.isModified() && !continueDespiteChanges(DataLossText::OpenOrNew)) {
        endCancelled(Button::Open);
        return Outcome::Cancelled;
    }
    m_display.setContextMenuEnabled(true);
    const std::optional<QString> chosen = chooseFileToRead(QStringLiteral("Sammlung öffnen.."), false);
    if (!chosen || !fileTypeAccepted(*chosen)) {
        endCancelled(Button::Open);
        return Outcome::Cancelled;
    }
    const QString path = *chosen;

    m_model.clear();
    m_model.setModified(false);
    m_model.setReadStoppedEarly(false);
    m_model.setEntryCount(0);
    m_display.setStatusText(QStringLiteral(" Einträge werden eingefügt.."));
    m_display.processEvents();
    const Outcome read = LoadCollection(path);
    sideFilesOpened(fullPath(path));

    // An old-format file or a backup is never written over: the collection is saved under
    // a name of its own.
    const QString saved = savedNameFor(path);
    m_model.setCurrentPath(fullPath(saved));
    if (!saved.isEmpty())
        m_model.setShownName(saved);

    for (Button b : {Button::Export, Button::Search, Button::Add, Button::SaveAs})
        m_display.setButtonEnabled(b, true);
    m_display.setButtonEnabled(Button::Open, true);
    m_display.setButtonDown(Button::Open, false);
    m_display.setEntryItemsEnabled(true);
    m_display.setSortBarShown(true);
    m_display.ShowReady();
    m_display.setStatusText(kReady);
    return read;
}

CollectionFiles::Outcome CollectionFiles::Add()
{
    if (isBusy())
        return Outcome::Ignored;
    BusyScope busy(m_busy);
    m_display.setButtonDown(Button::Add, true);
    const QString title = QStringLiteral("Hinzufügen zur Sammlung: ") + m_model.shownName();
    m_display.ShowBusy();
    m_display.setStatusText(QStringLiteral(" Hinzufügen einer Sammlung"));
    const std::optional<QString> chosen = chooseFileToRead(title, true);
    if (!chosen || !fileTypeAccepted(*chosen)) {
        endCancelled(Button::Add);
        return Outcome::Cancelled;
    }
    m_display.setStatusText(QStringLiteral(" Einträge werden hinzugefügt.."));
    m_display.processEvents();
    // However many rows it brings, the merge is one step.
    UndoStep step(m_model, fileKind(*chosen) == QLatin1String("VCF") ? steptext::importContacts(FileNameOf(*chosen))
                                                                     : steptext::merge(FileNameOf(*chosen)));
    // The open collection's own file was read whole: an added file that stops early does
    // not put it at risk.
    const bool stoppedBefore = m_model.readStoppedEarly();
    const Outcome read = LoadCollection(*chosen);
    m_model.setReadStoppedEarly(stoppedBefore);

    m_display.ShowReady();
    // The target of "Sammlung speichern" stays the open collection's full path.
    m_display.setButtonDown(Button::Add, false);
    m_model.setModified(true);
    m_display.setSortBarShown(true);
    return read;
}

CollectionFiles::Outcome CollectionFiles::OpenStandard()
{
    if (isBusy())
        return Outcome::Ignored;
    BusyScope busy(m_busy);
    m_display.ShowBusy();
    m_display.setStatusText(QStringLiteral(" Standardsammlung öffnen.."));
    m_standardPath = readText(setting::collector::Standardsammlung);
    if (m_standardPath.isEmpty() || !fileTest(m_standardPath)) {
        m_display.beep();
        dialogs().message(m_display.dialogParent(), QStringLiteral("QAV 2.0 - Zugriff auf Sammlung nicht möglich"),
                          boxText({QStringLiteral("Die Standardsammlung wurde nicht gefunden."),
                                   QStringLiteral("Bitte wählen Sie in der Zentrale eine Standardsammlung aus !"),
                                   QString(), QStringLiteral("Wählen Sie eine andere Sammlung aus !")}),
                          MsgIcon::Critical);
        m_display.ShowReady();
        m_display.setStatusText(kReady);
        return Outcome::Failed;
    }
    if (m_model.isModified() && !continueDespiteChanges(DataLossText::Standard)) {
        endCancelled(Button::Standard);
        return Outcome::Cancelled;
    }
    m_display.setButtonEnabled(Button::Standard, false);
    m_display.setButtonDown(Button::Standard, true);
    m_model.clear();
    m_model.setEntryCount(0);
    m_display.setStatusText(QStringLiteral(" öffnen der Standardsammlung.."));
    m_display.processEvents();
    m_model.setCurrentPath(fullPath(m_standardPath));
    m_model.setReadStoppedEarly(false);
    // Cleared before the reading, as by open: an old-format import marks the collection
    // modified, for it exists only in memory until it is saved.
    m_model.setModified(false);
    const Outcome read = LoadCollection(m_standardPath);
    sideFilesOpened(fullPath(m_standardPath));

    // A standard collection that is an old-format file or a backup is never written over
    // either: it is saved under a name of its own, as after open.
    const QString saved = savedNameFor(m_standardPath);
    m_model.setCurrentPath(fullPath(saved));
    m_display.ShowReady();
    m_display.setStatusText(kReady);
    m_model.setShownName(FileNameOf(saved));
    m_display.setButtonEnabled(Button::Standard, true);
    m_display.setButtonDown(Button::Standard, false);
    m_display.setButtonDown(Button::Open, false);
    for (Button b : {Button::Export, Button::Search, Button::Add, Button::SaveAs})
        m_display.setButtonEnabled(b, true);
    m_display.setEntryItemsEnabled(true);
    m_display.setSortBarShown(true);
    return read;
}

CollectionFiles::Outcome CollectionFiles::New()
{
    if (isBusy())
        return Outcome::Ignored;
    if (m_model.rowCount() == 0 &&
        m_model.shownName().toUpper() == QString::fromLatin1(CollectionModel::kUnnamed).toUpper())
        return Outcome::Ignored;
    BusyScope busy(m_busy);
    m_display.ShowBusy();
    m_display.setStatusText(QStringLiteral("Neue Sammlung"));
    if (m_model.isModified() && !continueDespiteChanges(DataLossText::OpenOrNew)) {
        endCancelled(Button::New);
        return Outcome::Cancelled;
    }
    m_display.setSortBarShown(false);
    for (Button b : {Button::Export, Button::Search, Button::Add, Button::SaveAs})
        m_display.setButtonEnabled(b, false);
    m_display.setEntryItemsEnabled(false);
    m_display.clearEntryLabels();
    // Empty, unnamed, no changes (the save button disabled), the count at 0.
    m_model.reset();
    sideFilesCleared();
    m_display.ShowReady();
    m_display.setStatusText(kReady);
    return Outcome::Done;
}

CollectionFiles::Outcome CollectionFiles::Save()
{
    if (isBusy())
        return Outcome::Ignored;
    // A collection whose file was not read to its end is never written over that file:
    // its unread rest would be lost. The user names a new file instead.
    if (m_model.isUnnamed() || m_model.readStoppedEarly())
        return saveUnderNewName();
    BusyScope busy(m_busy);
    m_display.setButtonDown(Button::Save, true);
    const Outcome written = WriteCollection(m_model.currentPath());
    m_display.setButtonDown(Button::Save, false);
    if (written != Outcome::Done)
        return written;
    m_model.setModified(false);
    m_display.setStatusText(kReady);
    return Outcome::Done;
}

CollectionFiles::Outcome CollectionFiles::SaveAs()
{
    if (isBusy())
        return Outcome::Ignored;
    return saveUnderNewName();
}

CollectionFiles::Outcome CollectionFiles::saveUnderNewName()
{
    BusyScope busy(m_busy);
    m_display.ShowBusy();
    m_display.setButtonDown(Button::SaveAs, true);
    m_display.setButtonEnabled(Button::SaveAs, false);
    m_display.setStatusText(QStringLiteral("Sammlung speichern als.."));
    FileDialogOptions options = saveDialogOptions(m_model.currentPath());
    options.folder = dialogFolder();
    std::optional<QString> chosen = dialogs().saveFile(m_display.dialogParent(), options);
    if (!chosen || chosen->isEmpty()) {
        endCancelled(Button::SaveAs);
        return Outcome::Cancelled;
    }
    m_lastFolder = QFileInfo(fullPath(*chosen)).absolutePath();
    // A dialog that does not add the collection's ending itself (the desktop's own) gets it here.
    chosen = withCollectionEnding(*chosen);
    const QString path = fullPath(*chosen);
    if (fileTest(path)) {
        m_display.setStatusText(QStringLiteral(" Ersetzen der Datei ?"));
        const MsgResult replace = dialogs().message(
            m_display.dialogParent(), QStringLiteral("QAV 2.0 - Datei vorhanden"),
            boxText({QStringLiteral("Datei: ") + *chosen + QStringLiteral(" existiert bereits."),
                     QStringLiteral("Bestehende Datei überschreiben & vorher Sicherungskopie (qvb) erstellen ?")}),
            MsgIcon::Question, MsgButtons::YesNo, MsgResult::No);
        if (replace != MsgResult::Yes) {
            endCancelled(Button::SaveAs);
            return Outcome::Cancelled;
        }
    }
    // The backup is made only of a file that exists, so without the question there is none.
    if (WriteCollection(path) != Outcome::Done) {
        m_display.setButtonDown(Button::SaveAs, false);
        m_display.setButtonEnabled(Button::SaveAs, true);
        return Outcome::Failed;
    }
    m_model.setCurrentPath(path);
    m_display.setStatusText(kReady);
    m_display.setButtonDown(Button::SaveAs, false);
    m_display.setButtonEnabled(Button::SaveAs, true);
    m_model.setShownName(FileNameOf(*chosen));
    m_model.setModified(false);
    m_model.setReadStoppedEarly(false);
    m_display.ShowReady();
    return Outcome::Done;
}

CollectionFiles::Outcome CollectionFiles::OpenFromCommandLine(const QString &argument)
{
    if (argument.isEmpty())
        return Outcome::Ignored;
    if (isBusy())
        return Outcome::Ignored;
    BusyScope busy(m_busy);
    const QString path = argument;
    if (!fileTest(path)) {
        dialogs().message(m_display.dialogParent(), QStringLiteral("QAV2.0-Sammler: Datei nicht vorhanden"),
                          boxText({QStringLiteral("Datei: ") + path + QStringLiteral(" existiert nicht."),
                                   QStringLiteral("Kann Sammlung nicht öffnen")}),
                          MsgIcon::Critical);
        return Outcome::Failed;
    }
    m_display.setSortBarShown(true);
    m_model.clear();
    m_model.setEntryCount(0);
    m_model.setReadStoppedEarly(false);
    m_model.setCurrentPath(fullPath(path));
    m_display.setStatusText(QStringLiteral(" Einträge von ") + path);
    m_display.processEvents();
    const Outcome read = LoadCollection(path);
    sideFilesOpened(fullPath(path));

    const QString saved = savedNameFor(path);
    m_model.setCurrentPath(fullPath(saved));
    m_model.setShownName(saved);
    m_display.setButtonDown(Button::Open, false);
    for (Button b : {Button::Export, Button::Search, Button::Add, Button::SaveAs})
        m_display.setButtonEnabled(b, true);
    m_display.setStatusText(QStringLiteral("Sofortöffnung ausgeführt."));
    m_display.ShowReady();
    m_display.setEntryItemsEnabled(true);
    m_display.setButtonEnabled(Button::Open, true);
    m_display.setStatusText(kReady);
    return read;
}

// ---- Reading -------------------------------------------------------------------------

void CollectionFiles::keepResponsive(bool now)
{
    if (!now && m_sinceEvents.isValid() && m_sinceEvents.elapsed() < kEventIntervalMs)
        return;
    // The counter follows the reading; the rows wait and reach the list in one step (the
    // list is hidden meanwhile), or now, when a box is to show those read so far.
    if (now)
        flushPending();
    else
        countPending();
    m_display.processEvents();
    m_sinceEvents.start();
}

void CollectionFiles::countPending()
{
    m_model.setEntryCount(m_model.entryCount() + m_pending.size() - m_pendingCounted);
    m_pendingCounted = m_pending.size();
}

void CollectionFiles::flushPending()
{
    countPending();
    m_model.appendRows(m_pending);
    m_pending.clear();
    m_pendingCounted = 0;
}

CollectionFiles::Outcome CollectionFiles::LoadCollection(const QString &path)
{
    BusyScope busy(m_busy);
    m_display.setFilling(true);
    m_pending.clear();
    m_pendingCounted = 0;
    m_sinceEvents.start();
    bool stoppedEarly = false;
    const QString kind = fileKind(path);
    const Outcome result = kind == QLatin1String("DAT")   ? importOldFormat(path, stoppedEarly)
                           : kind == QLatin1String("VCF") ? importContacts(path, stoppedEarly)
                                                          : readRecords(path, stoppedEarly);
    flushPending();
    if (stoppedEarly)
        m_model.setReadStoppedEarly(true);
    m_display.setStatusText(kReady);
    m_display.setFilling(false);
    return result;
}

CollectionFiles::Outcome CollectionFiles::readRecords(const QString &path, bool &stoppedEarly)
{
    CollectionReader reader;
    if (!reader.open(path)) {
        stoppedEarly = true;
        showReadError(reader.error().code, path);
        return Outcome::Failed;
    }
    CollectionEntry entry;
    while (reader.next(entry)) {
        CollectorRow row;
        row.name = entry.name;
        const QString date = storedDateText(entry.date);
        std::optional<EntryDate> parsed = EntryDate::parse(date);
        if (!parsed) {
            keepResponsive(true); // the rows before the bad one are in the list behind the box
            const QString text = boxText({
                QStringLiteral("Jahrestag: ") + entry.name,
                QStringLiteral("     Datum: ") + date,
                QString(),
                QStringLiteral("Das Datum für diesen Jahrestag ist kein Datum !"),
                QString(),
                QStringLiteral("Wenn Sie den Fehler erkennen, merken Sie sich das Datum"),
                QStringLiteral("und korregieren Sie den Eintrag sofort nach der Öffnung."),
                QString(),
                QStringLiteral("Wählen Sie 'OK' wird das Datum auf 'heute' gesetzt!"),
                QStringLiteral("Der Jahrestag beginnt zusätzlich mit:  !Fehler:") + date + QStringLiteral("!"),
                QString(),
                QStringLiteral("Wählen Sie 'Abbrechen' wird das Öffnen hier abgebrochen. "),
                QStringLiteral("Achtung ! Wenn Sie abbrechen, müssen Sie einen neuen"),
                QStringLiteral("Dateinamen wählen um sich vor Datenverlust zu schützen!"),
            });
            const MsgResult answer =
                dialogs().message(m_display.dialogParent(), QStringLiteral("QAV20-Sammler: Fehler in Ihrer Sammlung !"),
                                  text, MsgIcon::Exclamation, MsgButtons::OkCancel);
            if (answer != MsgResult::Ok) {
                stoppedEarly = true;
                return Outcome::Failed;
            }
            row.name = QStringLiteral("!Fehler:") + date + QStringLiteral("!") + entry.name;
            const QDate today = m_clock.today();
            parsed = EntryDate(today.day(), today.month(), today.year());
        }
        row.zodiac = entry.zodiac;
        if (row.zodiac.isEmpty() || row.zodiac == kMissingZodiac)
            row.zodiac = ZodiacName(parsed->zodiacSign());
        row.date = parsed->shownText();
        row.symbol = shownSymbol(entry.symbol);
        row.remark = entry.remark;
        m_pending.append(std::move(row));
        keepResponsive();
    }
    if (reader.error()) {
        stoppedEarly = true;
        keepResponsive(true);
        // A bad record: the box says where it stands, so the user can mend the file.
        const QString start = reader.errorLineStart(kShownLineStart);
        showReadError(reader.error().code, path,
                      start.isEmpty() ? QString() : QStringLiteral("Zeile %1: %2").arg(reader.lineNumber()).arg(start));
        return Outcome::Failed;
    }
    return Outcome::Done;
}

CollectionFiles::Outcome CollectionFiles::importOldFormat(const QString &path, bool &stoppedEarly)
{
    QFile file;
    if (const int code = openRegularFile(file, path)) {
        stoppedEarly = true;
        showReadError(code, path);
        return Outcome::Failed;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        stoppedEarly = true;
        showReadError(fileErrorCode(path, file.error()) ?: err::DeviceIo, path);
        return Outcome::Failed;
    }
    file.close();

    const QString title = QStringLiteral("QAV 2.0 - Import einer alten Sammlung");
    const QString prompt =
        boxText({QStringLiteral("Sie können nun für alle Jahrestage eine einheitliche Bemerkung eingeben."),
                 QStringLiteral("Wählen Sie \"Abbrechen\" um diese Felder leer zu lassen.")});
    // A double quote would end the field in the collection file: it becomes an apostrophe,
    // as the editor asks for and the contacts import does.
    const QString remark =
        dialogs()
            .input(m_display.dialogParent(), title, prompt, QStringLiteral("Import am: ") + dateText(m_clock.today()))
            .value_or(QString())
            .replace(QLatin1Char('"'), QLatin1Char('\''));
    const bool trim = dialogs().message(m_display.dialogParent(), title,
                                        QStringLiteral("Sollen die überflüssigen Leerzeichen entfernt werden ?"),
                                        MsgIcon::Question, MsgButtons::YesNo) == MsgResult::Yes;

    // Entries of this file: fewer than three, or a line without a date, and the file is
    // taken for no collection of the old program.
    qint64 imported = 0;
    bool badDate = false;
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype pos = 0;
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        const QString line = fromCp1252(data + pos, end - pos);
        pos = end;
        if (pos < size && data[pos] == '\r')
            ++pos;
        if (pos < size && data[pos] == '\n' && (pos == end || data[pos - 1] == '\r'))
            ++pos;
        if (line.isEmpty() || line == QLatin1String(" "))
            continue;
        CollectorRow row;
        row.symbol = kSymbolCount;
        row.name = line.left(std::max<qsizetype>(0, line.size() - 10)).replace(QLatin1Char('"'), QLatin1Char('\''));
        if (trim)
            row.name = row.name.trimmed();
        row.date = line.right(10);
        const std::optional<EntryDate> date = EntryDate::parse(row.date);
        if (!date) {
            // The line stays in the list as it was read, for the user to mend.
            m_pending.append(std::move(row));
            badDate = true;
            break;
        }
        row.date = date->shownText();
        row.zodiac = ZodiacName(date->zodiacSign());
        row.remark = remark;
        m_pending.append(std::move(row));
        ++imported;
        keepResponsive();
    }
    if (badDate || imported < 3) {
        stoppedEarly = true;
        keepResponsive(true);
        m_display.setFilling(false);
        dialogs().message(m_display.dialogParent(), QStringLiteral("Qavimor: Fehlerhafte Vorlage "),
                          boxText({QStringLiteral("Überprüfen Sie die Vorlage."),
                                   QStringLiteral("Zuwenig (mind. 3) oder Fehler in Daten vermutet."), QString(),
                                   QStringLiteral("Beheben Sie den Fehler und starten Sie den Qavimor erneut !")}),
                          MsgIcon::Critical);
        return Outcome::Failed;
    }
    // The collection exists only in memory until it is saved in the record format.
    m_model.setModified(true);
    return Outcome::Done;
}

CollectionFiles::Outcome CollectionFiles::importContacts(const QString &path, bool &stoppedEarly)
{
    QFile file;
    if (const int code = openRegularFile(file, path)) {
        stoppedEarly = true;
        showReadError(code, path);
        return Outcome::Failed;
    }
    // A file that cannot be read to its end adds nothing: the rows of its first cards go
    // again.
    const int firstRow = m_model.rowCount();
    const qint64 countBefore = m_model.entryCount();
    const auto takeNothing = [&] {
        m_pending.clear();
        m_pendingCounted = 0;
        m_model.removeEntries(firstRow, m_model.rowCount() - firstRow);
        m_model.setEntryCount(countBefore);
    };
    // Read a batch of lines at a time: the rows of the finished cards go into the list and
    // window events run, as in reading a collection; panel 5 shows how far the file is read.
    // The file is read as it goes, so its size does not matter.
    constexpr qsizetype kLinesPerBatch = 512;
    vcard::Reader reader(&file);
    qsizetype taken = 0;
    int shownPercent = -1;
    for (bool more = true; more;) {
        more = reader.read(kLinesPerBatch);
        for (vcard::Entry &e : reader.takeEntries()) {
            m_pending.append(
                {std::move(e.name), std::move(e.date), std::move(e.zodiac), std::move(e.remark), e.symbol, false});
            ++taken;
        }
        const int percent =
            reader.size() > 0 ? int(std::min<qint64>(reader.position() * 100 / reader.size(), 100)) : 100;
        if (more && percent != shownPercent) {
            shownPercent = percent;
            m_display.setStatusText(QStringLiteral(" Kontakte werden gelesen.. %1 %").arg(percent));
            keepResponsive(true);
        } else {
            keepResponsive();
        }
    }
    if (reader.readFailed()) {
        stoppedEarly = true;
        takeNothing();
        showReadError(fileErrorCode(path, file.error()) ?: err::DeviceIo, path);
        return Outcome::Failed;
    }
    const vcard::Result &contacts = reader.result();
    if (contacts.oversizedCard > 0 || !contacts.isVCard) {
        stoppedEarly = true;
        takeNothing();
        m_display.setFilling(false);
        const QString name =
            contacts.oversizedName.isEmpty() ? QStringLiteral("Kontakt ohne Namen") : contacts.oversizedName;
        const QString reason =
            contacts.oversizedCard > 0
                ? QStringLiteral("Der Kontakt „%1“ (der %2. der Datei) ist zu groß für eine Kontaktdatei "
                                 "(mehr als %3 Daten und Bezeichnungen):")
                      .arg(name)
                      .arg(contacts.oversizedCard)
                      .arg(vcard::kMaxCardItems)
                : QStringLiteral("Die Datei enthält keine Kontakte im vCard-Format:");
        dialogs().message(m_display.dialogParent(), QStringLiteral("QAV 2.0-Sammler: Fehler "),
                          boxText({reason, path, QString(), QStringLiteral("Es wurde nichts übernommen.")}),
                          MsgIcon::Critical);
        return Outcome::Failed;
    }
    keepResponsive(true);
    m_display.setFilling(false);
    dialogs().message(
        m_display.dialogParent(), QString::fromUtf8(kContactsTitle),
        boxText(contactsSummary(taken, contacts.skippedCards, contacts.changedNames, contacts.skippedDates,
                                contacts.unknownCharsetCards, contacts.unknownCharsets)),
        MsgIcon::Information);
    // The entries exist only in memory until they are saved as a collection.
    if (taken > 0)
        m_model.setModified(true);
    return Outcome::Done;
}

QStringList CollectionFiles::contactsSummary(qsizetype taken, int skippedCards, int changedNames, int skippedDates,
                                             int unknownCharsetCards, const QStringList &unknownCharsets)
{
    const QString takenLine = taken == 0 ? QStringLiteral("Aus den Kontakten wurde kein Jahrestag übernommen.")
                              : taken == 1
                                  ? QStringLiteral("Aus den Kontakten wurde 1 Jahrestag übernommen.")
                                  : QStringLiteral("Aus den Kontakten wurden %1 Jahrestage übernommen.").arg(taken);
    const QString skippedLine = skippedCards == 0 ? QStringLiteral("Kein Kontakt wurde übersprungen.")
                                : skippedCards == 1
                                    ? QStringLiteral("1 Kontakt ohne Datum wurde übersprungen.")
                                    : QStringLiteral("%1 Kontakte ohne Datum wurden übersprungen.").arg(skippedCards);
    QStringList summary{takenLine, skippedLine};
    // A year alone or a text beside a usable date of the same contact.
    if (skippedDates == 1)
        summary << QStringLiteral("1 unbrauchbares Datum wurde übersprungen.");
    else if (skippedDates > 1)
        summary << QStringLiteral("%1 unbrauchbare Daten wurden übersprungen.").arg(skippedDates);
    // The list shows the names as they will be saved; the box says how many contacts' names
    // were rewritten.
    if (changedNames == 1)
        summary << QStringLiteral("1 Name wurde in lateinische Schrift umgeschrieben.");
    else if (changedNames > 1)
        summary << QStringLiteral("%1 Namen wurden in lateinische Schrift umgeschrieben.").arg(changedNames);
    // A code page that is not known is named, never guessed.
    const QString charsets = unknownCharsets.join(QStringLiteral(", "));
    if (unknownCharsetCards == 1)
        summary << QStringLiteral("Bei 1 Kontakt wurde ein Text in unbekanntem Zeichensatz (%1) nicht gelesen.")
                       .arg(charsets);
    else if (unknownCharsetCards > 1)
        summary << QStringLiteral("Bei %1 Kontakten wurden Texte in unbekanntem Zeichensatz (%2) nicht gelesen.")
                       .arg(unknownCharsetCards)
                       .arg(charsets);
    return summary;
}

void CollectionFiles::showReadError(int code, const QString &path, const QString &where)
{
    m_display.setFilling(false);
    QString detail = errorDetail(code, path, false);
    if (!where.isEmpty())
        detail += QLatin1Char('\n') + where;
    if (code == err::FileNotFound)
        dialogs().message(m_display.dialogParent(), QStringLiteral(" QAV 2.0-Sammler: Datei nicht vorhanden!"), detail,
                          MsgIcon::Critical);
    dialogs().message(
        m_display.dialogParent(), QStringLiteral("QAV 2.0-Sammler: Fehler "),
        boxText({detail, QString(), QStringLiteral("Beheben Sie den Fehler und starten Sie das Programm erneut ! "),
                 QStringLiteral("Wenn Sie den Fehler nicht beheben können, wenden Sie sich an den Autor !")}),
        MsgIcon::Critical);
}

// ---- Writing -------------------------------------------------------------------------

int CollectionFiles::makeBackup(const QString &path)
{
    m_display.setStatusText(QStringLiteral(" Backupdatei erstellen.."));
    if (path.isEmpty())
        return 0;
    const QString backup = backupName(path);
    // A collection saved under its own backup name keeps its old state in the file that
    // is replaced in one step; a copy onto itself would gain nothing.
    if (!fileTest(path) || QFileInfo(backup).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return 0;
    return copyFile(path, backup);
}

CollectionFiles::Outcome CollectionFiles::WriteCollection(const QString &path)
{
    BusyScope busy(m_busy);
    int code = makeBackup(path);
    // The box names the file that could not be written: the backup, else the collection.
    const QString failed = code != 0 ? backupName(path) : path;
    if (code == 0) {
        m_display.setStatusText(QStringLiteral(" speichern.."));
        m_display.processEvents();
        m_display.setStatusText(QStringLiteral(" speichern der Sammlung läuft.."));
        // The records are formed from a copy of the list ("----" becomes "3333" there only),
        // with window events in between; the file is then replaced in one step.
        const QList<CollectionEntry> entries = m_model.toEntries();
        QByteArray bytes;
        bytes.reserve(entries.size() * 64);
        m_sinceEvents.start();
        for (const CollectionEntry &entry : entries) {
            bytes += formatRecord(entry);
            bytes += "\r\n";
            if (m_sinceEvents.elapsed() >= kEventIntervalMs) {
                m_display.processEvents();
                m_sinceEvents.start();
            }
        }
        m_display.processEvents();
        // A folder of that name is no file to replace.
        code = QFileInfo(path).isDir() ? err::PathFileAccess : writeCollectionBytes(path, bytes);
        m_display.processEvents();
    }
    if (code != 0) {
        showWriteError(writeErrorCode(failed, code), failed);
        return Outcome::Failed;
    }
    // The collection is saved; a side file that cannot be written is reported, and the
    // collection counts as saved all the same (its entries are whole in its file).
    for (SideFile *side : m_sideFiles)
        if (const int sideCode = side->collectionSaved(path)) {
            const QString sidePath = side->sideFileName(path);
            showWriteError(writeErrorCode(sidePath, sideCode), sidePath);
        }
    return Outcome::Done;
}

void CollectionFiles::sideFilesOpened(const QString &path)
{
    // No step leads back from an opened collection.
    if (CollectionUndo *history = CollectionUndo::of(m_model))
        history->historyBegins();
    for (SideFile *side : m_sideFiles)
        side->collectionOpened(path);
}

void CollectionFiles::sideFilesCleared()
{
    if (CollectionUndo *history = CollectionUndo::of(m_model))
        history->historyBegins();
    for (SideFile *side : m_sideFiles)
        side->collectionCleared();
}

void CollectionFiles::showWriteError(int code, const QString &path)
{
    m_display.ShowBusy();
    m_display.setStatusText(QStringLiteral(" FEHLER aufgetreten !"));
    // The file is named: a save writes the collection, its backup and its side files.
    QStringList text{errorDetail(code, path, true)};
    if (code != err::FileNotFound)
        text << QStringLiteral("Datei: ") + path;
    text << QString() << QStringLiteral("Beheben Sie den Fehler und versuchen Sie es erneut !");
    dialogs().message(m_display.dialogParent(), QStringLiteral("QAV 2.0 - Fehler beim schreiben"), boxText(text),
                      MsgIcon::Critical);
    m_display.ShowReady();
}

} // namespace qav
