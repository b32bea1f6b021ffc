#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace qav {

// The five programs of the suite: file names in the install folder and the captions of
// their main windows, by which a running copy is found.
enum class Program { Tray, Controller, Output, Collector, Centre };

struct ProgramInfo {
    Program program;
    const char *fileName;
    const char *caption;
    // The name of its installed desktop entry without ".desktop" (the build target's name
    // after "qavimor-"); a Wayland desktop finds the window's icon and name through it.
    const char *desktopEntry;
};
const ProgramInfo &programInfo(Program p);
QString programFileName(Program p);
QString programCaption(Program p);

inline constexpr auto kTipsFileName = "QAV20tui.txt";

// The folder that holds the running program's file, without a trailing "/".
QString InstallFolder();
// `installFolder` (empty: InstallFolder()) + "/" + the program's file name.
QString programPath(Program p, const QString &installFolder = QString());

// True when the companion's file in the install folder (empty: InstallFolder()) is a
// regular file that can be run.
bool companionInstalled(Program program, const QString &installFolder = QString());

// The one way a program starts a companion: the companion's file in the install folder
// (empty: InstallFolder()), never one found on PATH, after the test that it is a regular
// file that can be run. `argument` arrives as one whole argument: blanks, quotes and
// "$(...)" unchanged, and no shell ever sees them; an empty one is not passed at all. The
// companion runs in `workingDirectory`, or in the caller's current directory when that is
// empty; the caller's own current directory never changes. Returns at once; false when
// the companion is missing or could not be started.
bool startCompanion(Program program, const QString &argument = QString(), const QString &workingDirectory = QString(),
                    const QString &installFolder = QString());

// True when a plain file of that name exists (a bare name: in the current directory).
bool fileTest(const QString &name);

// A program's command line, taken before Qt sees it: the application is built from the
// program's name alone (qtArgc, qtArgv), so no argument is ever read as one of Qt's own
// options (-style, -stylesheet, -platform, ...). It must outlive that application.
class ProgramArguments {
public:
    ProgramArguments(int argc, char **argv);
    // The arguments after the program's name.
    const QStringList &arguments() const { return m_arguments; }
    int &qtArgc() { return m_qtArgc; }
    char **qtArgv() { return m_qtArgv; }

private:
    QStringList m_arguments;
    int m_qtArgc = 1;
    char *m_qtArgv[2] = {nullptr, nullptr};
};

// Brings the running program whose main window has `caption` to the front; with
// `restore` a minimised window is restored too. False (quickly) when none runs; a copy
// that is still building its window answers once it is shown, and is waited for. The
// launch token a Wayland desktop hands to a program it starts (XDG_ACTIVATION_TOKEN) goes
// along, once: it is what lets the running program take the focus there.
bool ActivateWindow(const QString &caption, bool restore = false);

// One request to an activation server: "raise" or "restore", optionally followed by one
// blank and a launch token (1..kMaxActivationToken printable ASCII characters, no blank).
struct ActivationRequest {
    bool restore = false;
    QByteArray token;
};
inline constexpr qsizetype kMaxActivationToken = 200;
std::optional<ActivationRequest> parseActivationRequest(const QByteArray &line);
// True when a live program owns the window `caption`.
bool isProgramRunning(const QString &caption);

// Lets other programs find and raise this program's window by its caption. It accepts
// only connections of the same user, reads at most a short line from each, closes one
// that stays idle for kIdleTimeoutMs, keeps at most kMaxConnections open (the oldest
// goes first), and acts only on "raise" and "restore" (see parseActivationRequest). While
// activationRequested is emitted, a token that came along is in XDG_ACTIVATION_TOKEN,
// where bringToFront and Qt's Wayland plugin look for it when the window asks to be
// activated; it is removed again afterwards, so no companion started later inherits a
// used token. Once listening it stays so: when
// the server stops (an accept that failed) or its socket file goes away, it listens
// again as soon as the caption is free.
class ActivationServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kIdleTimeoutMs = 2000;
    static constexpr int kMaxConnections = 8;
    static constexpr int kWatchIntervalMs = 1000;

    explicit ActivationServer(QObject *parent = nullptr);
    ~ActivationServer() override;
    // False when another live copy already owns the caption (stale owners are cleared).
    // Without a safe folder for the socket it is true, but nobody can reach this program
    // until the folder can be had.
    bool listen(const QString &caption);
    bool isListening() const;
    QString caption() const { return m_caption; }
    // Where the socket of `caption` lies; empty when there is no safe folder.
    static QString socketPath(const QString &caption);
    // $XDG_RUNTIME_DIR when it is a folder of mode 0700 owned by the user (no symbolic
    // link); else a folder of that kind below the user's cache folder, made when missing;
    // empty when neither can be had.
    static QString socketFolder();

Q_SIGNALS:
    void activationRequested(bool restore);

private:
    enum class Listen { Listening, OtherOwner, Unavailable };
    Listen tryListen();
    void keepListening();
    void onNewConnection();
    void drop(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
    QString m_caption;
    QString m_path;
    quint64 m_inode = 0; // of the socket file while this server owns it
    QTimer *m_watch = nullptr;
    QList<QLocalSocket *> m_open; // oldest first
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
