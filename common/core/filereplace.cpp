#include "core/filereplace.h"

#include "core/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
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

// A new, empty file of only the owner's permissions beside `target`; -1 with errno set.
int createBeside(const QString &target, QByteArray &created)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = QFile::encodeName(target) + '.';
        for (int i = 0; i < 6; ++i)
            name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
        int fd = -1;
        do {
            // O_EXCL: whatever stands at the name, a planted link included, is never opened.
            fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            created = name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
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
    if (::close(fd) != 0) {
        const int errnum = errno;
        ::unlink(temporary.constData());
        return systemErrorCode(errnum ? errnum : EIO);
    }
    if (::rename(temporary.constData(), targetName.constData()) != 0) {
        const int errnum = errno;
        ::unlink(temporary.constData());
        return systemErrorCode(errnum);
    }
    return 0;
}

} // namespace qav
