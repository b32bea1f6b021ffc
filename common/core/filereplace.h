#pragma once

#include <QByteArray>
#include <QString>

namespace qav {

// What a file write does with a symbolic link at the name it writes.
enum class AtLink {
    Follow,  // the file behind the link is rewritten (a collection the user keeps behind a link)
    Replace, // the link itself is replaced and nothing behind it is touched (a backup, whose
             // name anyone who can write to the folder may have planted a link at)
};

// Writes `bytes` to a file created anew beside the target (never through anything that
// already stands at its name) and then renames it onto the target in one step, so a
// failure at any point leaves the old file as it was and no half-written file behind.
// The new file has a short name of its own in the target's folder (".qav-" and six letters),
// so a target with a long name can be replaced too; such files that a killed write left in
// that folder (the suite's own, no longer being written) are removed first, and the folder
// is synced after the rename, so the new file is there after a power cut as well.
// Before the rename the new file gets the mode and, where the system allows it, the group
// of `like` (the file it stands in for; by default the file it replaces), else the mode of
// any new file. An existing target that may not be written is refused, as is a folder at
// the target's name. Returns 0 or the error code of the system's cause (systemErrorCode).
int replaceFile(const QString &path, const QByteArray &bytes, AtLink links, const QString &like = QString());

// Whether replaceFile could write `path` now: a file may be created in its folder, and a file
// at its name may be written. 0 or the error code of the cause; nothing is left behind.
int checkReplaceable(const QString &path, AtLink links);

// Called first in every program's main: a write beyond a file-size limit (ulimit -f) then
// fails with an error that the write reports, as on a full disk, instead of ending the
// program by the signal SIGXFSZ with its unsaved changes.
void ignoreFileSizeSignal();

} // namespace qav
