#include "core/regularfile.h"

#include "core/errors.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qav {

int openRegularFile(QFile &file, const QString &path)
{
    if (path.isEmpty())
        return err::FileNotFound;
    // Opened without blocking, so a FIFO without a writer does not wait for one; the kind
    // of file is then taken from the open descriptor, so it cannot change in between.
    const QByteArray local = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(local.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const bool denied = errno == EACCES || errno == EPERM;
        return fileErrorCode(path, denied ? QFileDevice::PermissionsError : QFileDevice::OpenError);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return err::FileNotFound;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return err::DeviceIo;
    }
    return 0;
}

} // namespace qav
