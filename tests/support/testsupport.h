#pragma once

// Helpers shared by the tests: temporary collections and install folders, stand-in
// companion programs, and running the real executables.

#include "core/companions.h"
#include "fixedclock.h"
#include "widgets/scripteddialogs.h"

#include <QAbstractItemView>
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class QProcess;
class QWidget;

namespace qav::test {

// The folder with the built programs, and the stand-in executable.
QString binDir();
QString standInPath();
QString sourceDir();

// Writes bytes to a file (creating folders); false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);
// A file's bytes, or "<missing>" where it cannot be read.
QByteArray readBytes(const QString &path);
// Shows the window and waits until it is active; warns where it did not become so.
void showActive(QWidget *window);
// Of a window with a report view and an icon view: the one its view shows, and the other.
template <typename W> QAbstractItemView *shownList(const W &w)
{
    return w.view() == W::View::Report ? static_cast<QAbstractItemView *>(w.reportView())
                                       : static_cast<QAbstractItemView *>(w.iconView());
}
template <typename W> QAbstractItemView *hiddenList(const W &w)
{
    return w.view() == W::View::Report ? static_cast<QAbstractItemView *>(w.iconView())
                                       : static_cast<QAbstractItemView *>(w.reportView());
}
// A real wave file (8 kHz, 8 bit, mono) of `ms` milliseconds of silence.
QByteArray silentWave(int ms);
// One collection line as the writer forms it (text in Windows-1252), without CR LF.
QByteArray line(const QString &name, const QString &date, const QString &zodiac = QString(), int symbol = 1,
                const QString &remark = QString());
// Writes the lines, each followed by CR LF.
bool writeCollection(const QString &path, const QList<QByteArray> &lines);

// A temporary install folder. Programs are either copies of the real ones or the
// stand-in under the program's file name; the shared libraries are copied beside them.
class InstallDir {
public:
    InstallDir();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Copies the real program; returns its path.
    QString addReal(Program p);
    // Puts the stand-in there under the program's file name; returns its path.
    QString addStandIn(Program p);
    // The stand-in log of this folder.
    QString standInLog() const { return m_dir.filePath(QStringLiteral("standin.log")); }
    QList<QJsonObject> standInEvents() const;
    QList<QJsonObject> standInStarts() const;
    // Waits until at least `count` stand-in starts are logged.
    bool waitForStarts(int count, int timeoutMs = 5000) const;

private:
    void copyLibraries();
    QTemporaryDir m_dir;
    bool m_libsCopied = false;
};

// The JSON lines of a log file.
QList<QJsonObject> readJsonLines(const QString &path);

struct RunResult {
    int exitCode = -1;
    bool finished = false; // false: killed after the timeout
    QByteArray out;
    QByteArray err;
};
// Runs a program to its end (killed after timeoutMs) with extra environment variables.
RunResult run(const QString &program, const QStringList &args, const QProcessEnvironment &env,
              const QString &workingDirectory = QString(), int timeoutMs = 20000);
// The environment of this test with additions.
QProcessEnvironment environment(const QList<std::pair<QString, QString>> &extra = {});

// The library behind `faketime`, for starting a program with a faked clock directly (the
// `faketime` wrapper forks, so ending it would leave the program running); empty when
// it is not installed.
QString fakeTimeLibrary();
// LD_PRELOAD and FAKETIME for a clock that starts at `at` ("yyyy-MM-dd hh:mm:ss") and runs on.
QList<std::pair<QString, QString>> fakeTimeAt(const QString &at);
// A faked clock that starts a few seconds before midnight at the end of `day`: long
// enough for a program to start up before the date changes (longer in sanitizer builds,
// whose start-up is several times slower).
QList<std::pair<QString, QString>> fakeTimeBeforeMidnight(const QDate &day);

// Installs scripted dialogs for the duration of a test and restores the previous ones.
class ScopedDialogs {
public:
    ScopedDialogs();
    ~ScopedDialogs();
    ScriptedDialogs &operator*() { return m_dialogs; }
    ScriptedDialogs *operator->() { return &m_dialogs; }

private:
    ScriptedDialogs m_dialogs;
};

// Removes the settings file, so every reader sees its defaults.
void clearSettings();

// Runs `work` in a child process (fork) and returns its exit code; -1 when the child died
// of a signal, did not end within `timeoutMs`, or grew past a resident size no test
// needs (it is killed then). So a fault that would block or read without end fails its
// test instead of hanging it or exhausting the machine. The child ends with _exit.
int runInChild(const std::function<int()> &work, int timeoutMs = 10000);

// Bounds the memory of a program a test starts (before QProcess::start, after setting its
// environment): its address space, or in a sanitizer build, which reserves huge address
// ranges, the sanitizer's resident limit.
void boundMemory(QProcess &process);

} // namespace qav::test
