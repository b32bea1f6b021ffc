#pragma once

#include "core/errors.h"
#include "core/filereplace.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace qav {

// Writes a side file of the collection at `collectionPath` anew, as the collection itself is
// written: a side file its owner protected against writing is refused, never replaced behind
// their back, and the new one gets the collection's mode (and group), so a private collection
// never gets a side file others can read. A link planted at its name is replaced, not followed.
inline int replaceSideFile(const QString &path, const QByteArray &bytes, const QString &collectionPath)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(name.constData(), W_OK) != 0)
        return systemErrorCode(errno);
    return replaceFile(path, bytes, AtLink::Replace, collectionPath);
}

// A file the collector keeps beside a collection (where its entries came from, where they
// went), never inside it: the collection file stays exactly as the other programs read it.
// The file commands tell each side file what happens to the collection.
class SideFile {
public:
    virtual ~SideFile() = default;
    // A collection was read from `path` (open, standard collection, command line): read the
    // side file beside it; none, or one that cannot be used, is forgotten, never an error.
    virtual void collectionOpened(const QString &path) = 0;
    // A new, empty collection.
    virtual void collectionCleared() = 0;
    // The collection was written to `path` (save, save under a new name): write the side
    // file beside it. 0, or the error code of the failed write.
    virtual int collectionSaved(const QString &path) = 0;
    // The side file's name for a collection at `path` (for the error box).
    virtual QString sideFileName(const QString &path) const = 0;
};

} // namespace qav
