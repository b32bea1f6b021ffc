#include "core/lockfile.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qav {

namespace {

QByteArray hostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return QByteArray(name);
}

// "<pid>\n<host>\n": lets another program see that the owner has ended.
QByteArray ownerText()
{
    return QByteArray::number(qint64(::getpid())) + '\n' + hostName() + '\n';
}

bool ownerGone(const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 2 || lines[1] != hostName())
        return false;
    bool ok = false;
    const qint64 pid = lines[0].toLongLong(&ok);
    if (!ok || pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Removes `path` only if it is still the file (dev, ino): it is first moved to a name of
// this program's own, so a lock that another program created meanwhile is not lost.
void removeIfSame(const QByteArray &path, dev_t dev, ino_t ino)
{
    static std::atomic<unsigned> counter{0};
    const QByteArray aside =
        path + ".stale." + QByteArray::number(qint64(::getpid())) + '.' + QByteArray::number(++counter);
    if (::rename(path.constData(), aside.constData()) != 0)
        return;
    struct stat moved {};
    if (::lstat(aside.constData(), &moved) != 0 || moved.st_dev != dev || moved.st_ino != ino) {
        // Someone else's lock: it goes back. When yet another one was created meanwhile,
        // it cannot, and its owner sees the loss through isHeld().
        const int back = ::link(aside.constData(), path.constData());
        Q_UNUSED(back);
    }
    ::unlink(aside.constData());
}

} // namespace

LockFile::LockFile(const QString &path) : m_path(QFile::encodeName(path)) {}

LockFile::~LockFile()
{
    unlock();
}

bool LockFile::lock(std::chrono::milliseconds wait)
{
    if (m_fd >= 0)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        switch (tryOnce()) {
        case Attempt::Locked: return true;
        case Attempt::Failed: return false;
        case Attempt::Busy: break;
        }
        if (takeOverStale())
            continue;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(m_retry);
    }
}

LockFile::Attempt LockFile::tryOnce()
{
    int fd = -1;
    do {
        fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == EEXIST ? Attempt::Busy : Attempt::Failed;
    const QByteArray owner = ownerText();
    struct stat st {};
    if (::write(fd, owner.constData(), size_t(owner.size())) != owner.size() || ::fstat(fd, &st) != 0) {
        // A full disk: this write would fail anyway.
        ::unlink(m_path.constData());
        ::close(fd);
        return Attempt::Failed;
    }
    m_fd = fd;
    m_dev = st.st_dev;
    m_ino = st.st_ino;
    return Attempt::Locked;
}

bool LockFile::takeOverStale()
{
    const int fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT; // released meanwhile
    struct stat st {};
    bool stale = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // The age counts from when this program first saw that lock, not from its time
        // stamp: on a shared folder the stamp comes from another machine's clock.
        const auto now = std::chrono::steady_clock::now();
        if (st.st_dev != m_seen.dev || st.st_ino != m_seen.ino || st.st_mtim.tv_sec != m_seen.mtime.tv_sec ||
            st.st_mtim.tv_nsec != m_seen.mtime.tv_nsec)
            m_seen = {st.st_dev, st.st_ino, st.st_mtim, now};
        char text[256];
        const ssize_t n = ::read(fd, text, sizeof text);
        stale = (n > 0 && ownerGone(QByteArray(text, int(n)))) || now - m_seen.since >= m_stale;
    }
    if (stale)
        removeIfSame(m_path, st.st_dev, st.st_ino);
    // The open descriptor keeps the inode number from being reused while it is compared.
    ::close(fd);
    return stale;
}

bool LockFile::isHeld() const
{
    if (m_fd < 0)
        return false;
    struct stat st {};
    return ::lstat(m_path.constData(), &st) == 0 && st.st_dev == m_dev && st.st_ino == m_ino;
}

void LockFile::unlock()
{
    if (m_fd < 0)
        return;
    if (isHeld())
        removeIfSame(m_path, m_dev, m_ino);
    ::close(m_fd);
    m_fd = -1;
}

} // namespace qav
