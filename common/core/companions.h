#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

class QLocalServer;

namespace qav {

// The five programs of the suite: file names in the install folder and the captions of
// their main windows, by which a running copy is found.
enum class Program { Tray, Controller, Output, Collector, Centre };

struct ProgramInfo {
    Program program;
    const char *fileName;
    const char *caption;
};
const ProgramInfo &programInfo(Program p);
QString programFileName(Program p);
QString programCaption(Program p);

inline constexpr auto kTipsFileName = "QAV20tui.txt";

// The folder that holds the running program's file, without a trailing "/".
QString InstallFolder();
// InstallFolder() + "/" + the program's file name.
QString programPath(Program p);

// Starts `program` (a bare name is taken from the current directory, else a path) with
// `argument` as one whole argument: blanks, quotes and "$(...)" arrive unchanged and
// no shell ever sees them. An empty argument is not passed at all. Returns at once;
// false when the program could not be started.
bool StartProgram(const QString &program, const QString &argument = QString(),
                  const QString &workingDirectory = QString());

// True when a plain file of that name exists (a bare name: in the current directory).
bool fileTest(const QString &name);
// Makes `folder` the current directory.
bool setCurrentFolder(const QString &folder);

// Brings the running program whose main window has `caption` to the front; with
// `restore` a minimised window is restored too. False (quickly) when none runs.
bool ActivateWindow(const QString &caption, bool restore = false);
// True when a live program owns the window `caption`.
bool isProgramRunning(const QString &caption);

// Lets other programs find and raise this program's window by its caption. listen()
// fails when another live copy already owns the caption (stale owners are cleared).
// It accepts only connections of the same user and acts only on "raise" and "restore".
class ActivationServer : public QObject {
    Q_OBJECT
public:
    explicit ActivationServer(QObject *parent = nullptr);
    ~ActivationServer() override;
    bool listen(const QString &caption);
    QString caption() const { return m_caption; }
    static QString socketPath(const QString &caption);

Q_SIGNALS:
    void activationRequested(bool restore);

private:
    void onNewConnection();
    QLocalServer *m_server = nullptr;
    QString m_caption;
};

// The last 1-based position of `part` in `text` at or before `start` (when `start` is a
// number), else from the end; 0 when there is none. `failed` is set when the start
// position cannot be used (the caller then reports "fehler").
int reverseSearch(const QString &text, const QString &part, const QVariant &start = QVariant(), bool *failed = nullptr);

// The tray resident's box for a companion that is missing from the install folder.
inline constexpr auto kNotFoundTitle = "QAV 2.0 - Programm nicht gefunden";
QString notFoundText(Program p);

inline constexpr auto kTipsMissingTitle = "QAV 2.0 - Tips&Infos-Datei nicht vorhanden";
QString tipsMissingText();
// The tips file is there, but the desktop has nothing to open it with.
inline constexpr auto kTipsNotOpenedTitle = "QAV 2.0 - Tips&Infos-Datei nicht geöffnet";
QString tipsNotOpenedText(const QString &path);

} // namespace qav
