#include "core/filereplace.h"

#include "core/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qav {

namespace {

// The file a chain of links at `path` ends in (which need not exist yet).
QString linkTarget(const QString &path)
{
    QFileInfo info(path);
    int depth = 64;
    while (--depth > 0 && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.filePath() : path;
}

// The suite's temporary files: short, so a target whose name is near the system's limit of
// 255 bytes still has room beside it, and hidden, as work in progress is.
constexpr char kTemporaryPrefix[] = ".qav-";
constexpr int kTemporaryLetters = 6;

QByteArray folderOf(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : target.left(slash);
}

bool isTemporaryName(const char *name)
{
    if (std::strncmp(name, kTemporaryPrefix, sizeof kTemporaryPrefix - 1) != 0)
        return false;
    const char *rest = name + sizeof kTemporaryPrefix - 1;
    int letters = 0;
    for (; rest[letters] != '\0'; ++letters)
        if (!std::isalnum(static_cast<unsigned char>(rest[letters])))
            return false;
    return letters == kTemporaryLetters;
}

// Whether the file open at `fd` is still the one at `name` (a cleaner may have removed it).
bool stillAt(int fd, const QByteArray &name)
{
    struct stat open {};
    struct stat there {};
    return ::fstat(fd, &open) == 0 && ::lstat(name.constData(), &there) == 0 && open.st_dev == there.st_dev &&
           open.st_ino == there.st_ino;
}

// A new, empty file of only the owner's permissions in the folder of `target`, locked for
// as long as it is open, so a save of another process can tell it from one a killed save
// left; -1 with errno set.
int createBeside(const QString &target, QByteArray &created)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QByteArray folder = folderOf(QFile::encodeName(target));
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = folder + '/' + kTemporaryPrefix;
        for (int i = 0; i < kTemporaryLetters; ++i)
            name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
        int fd = -1;
        do {
            // O_EXCL: whatever stands at the name, a planted link included, is never opened.
            fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            if (errno != EEXIST)
                return -1;
            continue;
        }
        // A cleaner that came between the creation and the lock took it for a left-over:
        // another name then.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillAt(fd, name)) {
            ::close(fd);
            continue;
        }
        created = name;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Removes the suite's temporary files in `folder` that a killed save left: ours (owner,
// mode 0600 as created, the suite's name), and no longer locked by a live save.
void removeLeftovers(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const uid_t me = ::geteuid();
    while (const dirent *entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        const QByteArray name = folder + '/' + entry->d_name;
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me ||
            (st.st_mode & 07777) != 0600)
            continue;
        const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillAt(fd, name))
            ::unlink(name.constData());
        ::close(fd);
    }
    ::closedir(dir);
}

// The rename is on the disk only once its folder is.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

int replaceFile(const QString &path, const QByteArray &bytes, AtLink links, const QString &like)
{
    const QString target = links == AtLink::Follow ? linkTarget(path) : path;
    const QByteArray targetName = QFile::encodeName(target);
    struct stat old;
    const bool exists = ::lstat(targetName.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return err::PathFileAccess;
    // A file its owner protected against writing is not replaced behind their back.
    if (exists && links == AtLink::Follow && ::access(targetName.constData(), W_OK) != 0)
        return systemErrorCode(errno);

    struct stat model;
    const QString modelPath = !like.isEmpty() ? like : (exists && S_ISREG(old.st_mode) ? target : QString());
    const bool haveModel =
        !modelPath.isEmpty() && ::stat(QFile::encodeName(modelPath).constData(), &model) == 0 && S_ISREG(model.st_mode);

    removeLeftovers(folderOf(targetName));
    QByteArray temporary;
    const int fd = createBeside(target, temporary);
    if (fd < 0)
        return systemErrorCode(errno);
    auto fail = [&](int errnum) {
        ::close(fd);
        ::unlink(temporary.constData());
        return systemErrorCode(errnum ? errnum : EIO);
    };
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        return fail(errno);
    // The file was written with the owner's permissions only; it is opened to others, as
    // far as the old file was, once its content is complete. The group first: a change of
    // group may clear mode bits. Another user's group is kept where the system allows it.
    if (haveModel) {
        struct stat now;
        if (::fstat(fd, &now) == 0 && now.st_gid != model.st_gid && ::fchown(fd, uid_t(-1), model.st_gid) != 0) {
            // A group the user is not in: the file stays in the user's own group.
        }
    }
    if (::fchmod(fd, haveModel ? (model.st_mode & 0777) : newFileMode()) != 0)
        return fail(errno);
    // Renamed while still open and locked: until it stands at the target's name, no other
    // save takes it for a left-over.
    if (::rename(temporary.constData(), targetName.constData()) != 0)
        return fail(errno);
    if (::close(fd) != 0)
        return systemErrorCode(errno ? errno : EIO);
    syncFolder(folderOf(targetName));
    return 0;
}

int checkReplaceable(const QString &path, AtLink links)
{
    const QString target = links == AtLink::Follow ? linkTarget(path) : path;
    const QByteArray targetName = QFile::encodeName(target);
    struct stat old;
    const bool exists = ::lstat(targetName.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return err::PathFileAccess;
    if (exists && S_ISREG(old.st_mode) && ::access(targetName.constData(), W_OK) != 0)
        return systemErrorCode(errno);
    QByteArray temporary;
    const int fd = createBeside(target, temporary);
    if (fd < 0)
        return systemErrorCode(errno);
    ::unlink(temporary.constData());
    ::close(fd);
    return 0;
}

} // namespace qav
