#pragma once

// A lock file shared by programs that replace one file, taken with short fixed retries.
//
// QLockFile is not used: it waits with a growing back-off (a queue of writers then waits
// seconds for a lock held for milliseconds), and it cannot take over the lock of a program
// that was stopped while holding it, because the stopped program still holds its kernel
// lock on the lock file. Here a lock whose owner has ended, or that stays in place for the
// stale time, is moved aside and removed; the owner of a lock that was taken over notices
// it (isHeld) before it replaces the file.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <ctime>

#include <sys/types.h>

namespace qav {

class LockFile {
public:
    explicit LockFile(const QString &path);
    ~LockFile();
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    // A lock seen in place this long is taken over; a write holds it for milliseconds.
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
    // The other program's lock file while waiting, and since when it has been in place.
    struct Seen {
        dev_t dev = 0;
        ino_t ino = 0;
        timespec mtime{};
        std::chrono::steady_clock::time_point since;
    } m_seen;
};

} // namespace qav
