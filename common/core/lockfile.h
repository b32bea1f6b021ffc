#pragma once

// A lock file shared by programs that replace one file, taken with short fixed retries.
//
// QLockFile is not used: it waits with a growing back-off (a queue of writers then waits
// seconds for a lock held for milliseconds), and it cannot take over the lock of a program
// that was stopped while holding it, because the stopped program still holds its kernel
// lock on the lock file. Here a lock whose owner is gone, or that is older than the stale
// time, is moved aside and removed; the owner of a lock that was taken over notices it
// (isHeld) before it replaces the file.

#include <QByteArray>
#include <QString>

#include <chrono>

#include <sys/types.h>

namespace qav {

class LockFile {
public:
    explicit LockFile(const QString &path);
    ~LockFile();
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    // A lock older than this is taken over; a write holds it for milliseconds.
    void setStaleTime(std::chrono::milliseconds stale) { m_stale = stale; }
    void setRetryInterval(std::chrono::milliseconds retry) { m_retry = retry; }

    // Tries every retry interval until `wait` has passed. False also when the lock file
    // cannot be created at all (a folder without write permission, a full disk).
    bool lock(std::chrono::milliseconds wait);
    // True while the lock file is still the one this object created.
    bool isHeld() const;
    void unlock();

private:
    enum class Attempt { Locked, Busy, Failed };
    Attempt tryOnce();
    // Removes the lock file when it is stale; true when it is gone (try again at once).
    bool takeOverStale();

    QByteArray m_path;
    std::chrono::milliseconds m_stale{2000};
    std::chrono::milliseconds m_retry{5};
    int m_fd = -1;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
};

} // namespace qav
