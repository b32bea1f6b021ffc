#pragma once

#include <QString>

class QFile;

namespace qav {

// Opens a file the user named (a collection, a wave file) for reading, but only when it
// is a regular file after following links. A FIFO, a device or a folder is never read:
// it could block for ever or never end. Returns 0, or the error code: 53 for anything
// that is no regular file, as for a missing one; otherwise the code of the failed open.
int openRegularFile(QFile &file, const QString &path);

} // namespace qav
