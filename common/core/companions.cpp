#include "core/companions.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTimer>

#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

namespace qav {
namespace {

constexpr ProgramInfo kPrograms[] = {
    {Program::Tray, "QAV 20", "Qavimor 2.0", "qavimor-qav_tray"},
    {Program::Controller, "QAV20- Kontrolleur", "QAV 2.0 - Kontrolleur", "qavimor-qav_controller"},
    {Program::Output, "QAV20- Ausgabe", "QAV 2.0 - Ausgabe", "qavimor-qav_output"},
    {Program::Collector, "QAV20- Sammler", "QAV 2.0 - Sammlungen", "qavimor-qav_collector"},
    {Program::Centre, "QAV20- Zentrale", "QAV 2.0 - Zentrale", "qavimor-qav_centre"},
};

constexpr int kConnectTimeoutMs = 300;
// An owner answers from its event loop, which a copy still building its window (on a
// busy machine, seconds) has not reached yet. While it keeps the connection open it is
// alive and answers once its window is there; a dead one closes the connection at once.
constexpr int kAnswerTimeoutMs = 15000;
// "restore", a blank and the longest token.
constexpr qint64 kMaxRequest = 8 + kMaxActivationToken;
constexpr char kTokenVariable[] = "XDG_ACTIVATION_TOKEN";

} // namespace

const ProgramInfo &programInfo(Program p)
{
    return kPrograms[static_cast<int>(p)];
}

QString programFileName(Program p)
{
    return QString::fromUtf8(programInfo(p).fileName);
}

QString programCaption(Program p)
{
    return QString::fromUtf8(programInfo(p).caption);
}

QString InstallFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString programPath(Program p, const QString &installFolder)
{
    const QString folder = installFolder.isEmpty() ? InstallFolder() : installFolder;
    return folder.endsWith(QLatin1Char('/')) ? folder + programFileName(p)
                                             : folder + QLatin1Char('/') + programFileName(p);
}

bool companionInstalled(Program program, const QString &installFolder)
{
    const QFileInfo info(programPath(program, installFolder));
    return info.isFile() && info.isExecutable();
}

bool startCompanion(Program program, const QString &argument, const QString &workingDirectory,
                    const QString &installFolder)
{
    if (!companionInstalled(program, installFolder))
        return false;
    QStringList args;
    if (!argument.isEmpty())
        args << argument;
    return QProcess::startDetached(QDir::cleanPath(programPath(program, installFolder)), args, workingDirectory);
}

bool fileTest(const QString &name)
{
    return QFileInfo(name).isFile();
}

ProgramArguments::ProgramArguments(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        m_arguments << QString::fromLocal8Bit(argv[i]);
    static char fallbackName[] = "qavimor";
    m_qtArgv[0] = argc > 0 && argv[0] ? argv[0] : fallbackName;
}

namespace {

// A folder only this user can enter: a real folder (no symbolic link), owned by the user,
// mode exactly 0700. Another user who made or linked it first could read the sockets or
// pose as a running copy.
bool isPrivateFolder(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

} // namespace

QString ActivationServer::socketFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return runtime;
    // Not the shared temporary folder: there another user could take the name first.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || QDir::isRelativePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    const QString parent = cache + QStringLiteral("/QAV20");
    // One folder per machine: on a home shared between machines, a socket of one machine
    // would look stale to the other, which would remove it.
    QString host = QSysInfo::machineHostName();
    host.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString folder = parent + QStringLiteral("/run-") + host;
    if (!QDir().mkpath(parent))
        return QString();
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) == 0)
        ::chmod(native.constData(), 0700); // a restrictive umask must not leave it unusable
    return isPrivateFolder(folder) ? folder : QString();
}

QString ActivationServer::socketPath(const QString &caption)
{
    const QString dir = socketFolder();
    if (dir.isEmpty())
        return QString();
    const QByteArray hash = QCryptographicHash::hash(caption.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("%1/qav20-%2-%3").arg(dir).arg(::getuid()).arg(QString::fromLatin1(hash));
}

namespace {

// Connects to the owner of `caption`. A stale socket file (its owner died) refuses the
// connection, so a connection means a live owner.
bool connectTo(QLocalSocket &socket, const QString &caption)
{
    const QString path = ActivationServer::socketPath(caption);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    socket.connectToServer(path);
    return socket.waitForConnected(kConnectTimeoutMs);
}

// Sends one request to the owner of `caption`; true when a live owner answered.
bool request(const QString &caption, const QByteArray &what)
{
    QLocalSocket socket;
    if (!connectTo(socket, caption))
        return false;
    socket.write(what + '\n');
    if (!socket.waitForBytesWritten(kConnectTimeoutMs))
        return false;
    QDeadlineTimer deadline(kAnswerTimeoutMs);
    while (!socket.canReadLine()) {
        // Fails at once when the owner closes the connection.
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}

} // namespace

std::optional<ActivationRequest> parseActivationRequest(const QByteArray &line)
{
    const qsizetype blank = line.indexOf(' ');
    const QByteArray word = blank < 0 ? line : line.left(blank);
    if (word != "raise" && word != "restore")
        return std::nullopt;
    ActivationRequest request;
    request.restore = word == "restore";
    if (blank >= 0) {
        request.token = line.mid(blank + 1);
        if (request.token.isEmpty() || request.token.size() > kMaxActivationToken)
            return std::nullopt;
        for (const char c : request.token) {
            if (c <= ' ' || c > '~')
                return std::nullopt;
        }
    }
    return request;
}

bool ActivateWindow(const QString &caption, bool restore)
{
    QByteArray what = restore ? "restore" : "raise";
    // A token is good for one activation, and one that does not pass the server's own test
    // would only get the request refused.
    const QByteArray token = qgetenv(kTokenVariable);
    if (!token.isEmpty() && parseActivationRequest(what + ' ' + token)) {
        if (request(caption, what + ' ' + token)) {
            qunsetenv(kTokenVariable);
            return true;
        }
        return false;
    }
    return request(caption, what);
}

bool isProgramRunning(const QString &caption)
{
    QLocalSocket socket;
    return connectTo(socket, caption);
}

namespace {

// The inode of the socket file, so that a file removed or replaced by another is noticed.
quint64 inodeOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return 0;
    return quint64(st.st_ino);
}

} // namespace

ActivationServer::ActivationServer(QObject *parent) : QObject(parent) {}

ActivationServer::~ActivationServer()
{
    if (m_server)
        m_server->close();
}

bool ActivationServer::isListening() const
{
    return m_server && m_server->isListening();
}

bool ActivationServer::listen(const QString &caption)
{
    m_caption = caption;
    if (tryListen() == Listen::OtherOwner)
        return false;
    if (!m_watch) {
        m_watch = new QTimer(this);
        m_watch->setInterval(kWatchIntervalMs);
        connect(m_watch, &QTimer::timeout, this, &ActivationServer::keepListening);
    }
    m_watch->start();
    return true;
}

ActivationServer::Listen ActivationServer::tryListen()
{
    const QString path = socketPath(m_caption);
    if (path.isEmpty())
        return Listen::Unavailable;
    // Two copies starting at once must not both decide that they are the first.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(3000);
    if (!lock.tryLock(3000))
        return Listen::Unavailable;
    if (isProgramRunning(m_caption))
        return Listen::OtherOwner;
    // Stopped, or its file is gone: the socket it still holds can no longer be reached.
    // It goes now, under the lock, since closing it removes whatever file has its name.
    delete m_server;
    m_server = nullptr;
    QLocalServer::removeServer(path); // a stale socket of a copy that died
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        delete server;
        return Listen::Unavailable;
    }
    m_server = server;
    m_path = path;
    m_inode = inodeOf(path);
    connect(m_server, &QLocalServer::newConnection, this, &ActivationServer::onNewConnection);
    return Listen::Listening;
}

void ActivationServer::keepListening()
{
    if (isListening() && inodeOf(m_path) == m_inode)
        return;
    tryListen();
}

void ActivationServer::drop(QLocalSocket *socket)
{
    if (!m_open.removeOne(socket))
        return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void ActivationServer::onNewConnection()
{
    QLocalServer *server = m_server;
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        // Owned here, not by the server, which is replaced when it has to listen again.
        socket->setParent(this);
        // A request is one short line; more is never read.
        socket->setReadBufferSize(kMaxRequest + 1);
        // A flood of connections must not use up the descriptors: the oldest goes.
        if (m_open.size() >= kMaxConnections)
            drop(m_open.first());
        m_open.append(socket);
        QTimer::singleShot(kIdleTimeoutMs, socket, [this, socket] { drop(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxRequest)
                    drop(socket);
                return;
            }
            const std::optional<ActivationRequest> request =
                parseActivationRequest(socket->readLine(kMaxRequest + 1).trimmed());
            const bool known = request.has_value();
            if (known) {
                socket->write("ok\n");
                socket->flush();
            }
            // Answered (or refused): the connection is done.
            m_open.removeOne(socket);
            socket->disconnect(this);
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromServer();
            if (!known)
                return;
            if (request->token.isEmpty()) {
                Q_EMIT activationRequested(request->restore);
                return;
            }
            qputenv(kTokenVariable, request->token);
            Q_EMIT activationRequested(request->restore);
            qunsetenv(kTokenVariable);
        });
    }
}

int reverseSearch(const QString &text, const QString &part, const QVariant &start, bool *failed)
{
    if (failed)
        *failed = false;
    if (text.size() < part.size())
        return 0;
    qint64 pos = text.size() - part.size() + 1;
    if (start.isValid() && !start.isNull()) {
        bool isNumber = false;
        const double value = start.toString().trimmed().toDouble(&isNumber);
        if (isNumber) {
            if (!std::isfinite(value) || std::fabs(value) > 2147483647.0) {
                if (failed)
                    *failed = true;
                return 0;
            }
            pos = static_cast<qint64>(std::nearbyint(value)); // rounds half to even
        }
    }
    for (; pos > 0; --pos) {
        // A piece that would run past the end is cut short there, as a substring is.
        const QStringView piece =
            pos - 1 >= text.size() ? QStringView()
                                   : QStringView(text).mid(pos - 1, qMin<qint64>(part.size(), text.size() - pos + 1));
        if (piece == part)
            return static_cast<int>(pos);
    }
    return 0;
}

QString notFoundText(Program p)
{
    QString own;
    switch (p) {
    case Program::Output: own = QStringLiteral("Die Ausgabe wurde nicht gefunden."); break;
    case Program::Centre: own = QStringLiteral("Die Zentrale wurde nicht gefunden."); break;
    case Program::Collector: own = QStringLiteral("Der 'Sammler' ist weder aktiv, noch wurde er gefunden."); break;
    case Program::Controller: own = QStringLiteral("Der Kontrolleur wurde nicht gefunden."); break;
    case Program::Tray: own = QStringLiteral("Der Qavimor 2.0 wurde nicht gefunden."); break;
    }
    return own + QStringLiteral("\nDieses Programm muss sich im Installationsverz. befinden !\n\n"
                                "Im Notfall den QAV 2.0 neu installieren.");
}

QString tipsMissingText()
{
    return QStringLiteral("Datei: %1 existiert nicht.\n\nInstallieren Sie bei Bedarf die Datei neu.")
        .arg(QLatin1String(kTipsFileName));
}

QString tipsNotOpenedText(const QString &path)
{
    return QStringLiteral("Datei: %1 konnte nicht geöffnet werden.\n\n"
                          "Richten Sie bei Bedarf einen Texteditor für Textdateien ein.")
        .arg(path);
}

} // namespace qav
