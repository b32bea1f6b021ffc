#pragma once

#include <QString>

namespace qav {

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
