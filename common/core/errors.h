#pragma once

#include <QFileDevice>
#include <QString>

namespace qav {

// Failures are identified by number, as the user has always seen them in message boxes.
namespace err {
constexpr int Overflow = 6;       // a number out of range
constexpr int SubscriptRange = 9; // an index out of range
constexpr int TypeMismatch = 13;  // not a date, not a number
constexpr int FileNotFound = 53;
constexpr int FileAlreadyOpen = 55;
constexpr int DiskFull = 61;
constexpr int ReadPastEnd = 62;
constexpr int DeviceUnavailable = 68;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int DeviceIo = 57;
constexpr int DialogCancelled = 32755;
} // namespace err

// The platform description of an error code (German, as the messages are).
QString errorDescription(int code);

// " <code>  -  <description>": the default detail of every error message.
QString defaultDetail(int code);

// Maps a failed open/read/write of `path` to the suite's error code: a missing file 53,
// a missing folder 76, no permission 70, a full disk 61, any other I/O failure 57.
int fileErrorCode(const QString &path, QFileDevice::FileError error);

// Maps the system's error number of a failed file operation to the suite's code: a full
// disk (also a quota or a file-size limit) 61, no permission or a read-only file system
// 70, a folder where a file belongs or a file where a folder belongs (or a name too long
// for the file system) 75, a missing folder
// 76, anything else 57.
int systemErrorCode(int errnum);

// An error with its code, as the operations of the suite report it.
struct Error {
    int code = 0;
    QString path; // the file concerned, when there is one
    explicit operator bool() const { return code != 0; }
};

} // namespace qav
