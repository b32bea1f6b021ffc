#pragma once

#include "collection/collectionmodel.h"
#include "collection/collectordisplay.h"
#include "collection/sidefile.h"
#include "widgets/dialogs.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qav {

// The text of a message box from its lines.
inline QString boxText(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

class Clock;

// The collector's file commands (open, add, standard collection, new, save, save under a
// new name) and the reading and writing behind them, step by step against the dialogs, a
// display and the model. Each command reports its own failures in boxes and returns what
// happened; the list, the model's state and the files on disk are never left half done.
class CollectionFiles {
public:
    enum class Outcome {
        Done,      // the command ran to its end
        Cancelled, // the user said no or cancelled a dialog; nothing changed
        Failed,    // an error box was shown
        Ignored    // nothing to do (new on an empty unnamed collection; another command runs)
    };

    CollectionFiles(CollectionModel &model, CollectorDisplay &display, const Clock &clock);

    // The six commands of the tool bar.
    Outcome Open();
    Outcome Add();
    Outcome OpenStandard();
    Outcome New();
    Outcome Save();
    Outcome SaveAs();

    // A collection named on the command line (the program's first activation).
    Outcome OpenFromCommandLine(const QString &argument);

    // Reads `path` into the list behind the rows already there: the record format, or the
    // line format before 2.0 for a name ending in "DAT", the birthdays and anniversaries of
    // contacts for one ending in "VCF". Reports its own failures.
    Outcome LoadCollection(const QString &path);
    // Backup copy, then the whole list written to `path`; a failure shows the write error
    // box and changes nothing (old file, list and modified state stay as they were).
    Outcome WriteCollection(const QString &path);

    // A file kept beside the collection, told of every open, new and save. Not owned.
    void addSideFile(SideFile *side) { m_sideFiles.append(side); }

    // True while a command runs (window events are processed meanwhile; a second command
    // is then ignored).
    bool isBusy() const { return m_busy || m_blocked; }
    // Marks the commands as busy from outside (a fetch from the server that is to end before
    // the collection is opened, cleared or saved).
    void setBlocked(bool blocked) { m_blocked = blocked; }
    // The standard collection as last read by OpenStandard().
    QString standardPath() const { return m_standardPath; }

    // The backup of `path`: its file name up to and including its last "." followed by
    // "qvb", or the file name followed by ".qvb"; always in the folder of `path`.
    static QString backupName(const QString &path);
    // The part of `path` after its last "/"; the whole path when it holds none.
    static QString FileNameOf(const QString &path);
    // The name a collection read from `path` is saved under: "X.dat" -> "X.QAV",
    // "X.qvb" -> "X-(QVB).QAV", "X.vcf" -> "X.QAV"; any other path unchanged.
    static QString savedNameFor(const QString &path);
    // The code a failed write of `path` reports. A file that is being written need not exist
    // yet: "not found" there means a folder that cannot be written to, or no folder at all.
    static int writeErrorCode(const QString &path, int code);
    // The file dialog of open and add.
    static FileDialogOptions readDialogOptions(const QString &title, bool forAdd);
    // The file dialog of save under a new name, proposing `fileName`.
    static FileDialogOptions saveDialogOptions(const QString &fileName);
    // A name chosen to save a collection under, with ".qav" added when its file name has
    // no ending.
    static QString withCollectionEnding(const QString &path);

    // The summary box of contacts read, from a file or from an address-book server: its
    // title and lines (entries taken, cards without a date, unusable dates beside usable ones,
    // contacts whose names were rewritten in Latin letters, texts in unknown code pages).
    static constexpr auto kContactsTitle = "QAV 2.0 - Import von Kontakten";
    static QStringList contactsSummary(qsizetype taken, int skippedCards, int changedNames, int skippedDates = 0,
                                       int unknownCharsetCards = 0, const QStringList &unknownCharsets = {});

    // How much of a bad record's line its error box shows.
    static constexpr int kShownLineStart = 40;
    // The longest time the reading and writing let pass without processing window events.
    static constexpr int kEventIntervalMs = 25;

private:
    enum class DataLossText { OpenOrNew, Standard };
    bool continueDespiteChanges(DataLossText text);
    bool fileTypeAccepted(const QString &path);
    std::optional<QString> chooseFileToRead(const QString &title, bool forAdd);
    QString dialogFolder() const;
    void endCancelled(CollectorDisplay::Button button);
    Outcome readRecords(const QString &path, bool &stoppedEarly);
    Outcome importOldFormat(const QString &path, bool &stoppedEarly);
    Outcome importContacts(const QString &path, bool &stoppedEarly);
    // `where` (the line of a bad record) follows the detail line.
    void showReadError(int code, const QString &path, const QString &where = QString());
    void showWriteError(int code, const QString &path);
    int makeBackup(const QString &path);
    Outcome saveUnderNewName();
    // Counts the rows read so far and lets window events run when enough time has passed;
    // with `now`, always, and the rows read so far go into the list first.
    void keepResponsive(bool now = false);
    void countPending();
    void flushPending();

    void sideFilesOpened(const QString &path);
    void sideFilesCleared();

    CollectionModel &m_model;
    CollectorDisplay &m_display;
    const Clock &m_clock;
    bool m_busy = false;
    bool m_blocked = false;
    QList<SideFile *> m_sideFiles;
    QString m_standardPath;
    QString m_lastFolder;           // of the file last chosen in a file dialog
    QList<CollectorRow> m_pending;  // rows read but not yet in the model
    qsizetype m_pendingCounted = 0; // of m_pending, those the entry counter holds
    QElapsedTimer m_sinceEvents;
};

} // namespace qav
