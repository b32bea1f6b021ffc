#include "core/settings.h"

#include "core/regularfile.h"

#include "core/dates.h"
#include "core/inidialect.h"
#include "core/lockfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <chrono>
#include <mutex>
#include <optional>

#include <unistd.h>

namespace qav {
namespace {

using namespace std::chrono_literals;

// A write holds the lock for one read, one write (with its sync to disk) and one rename of
// a small file: milliseconds. Writers queue behind it with short fixed retries, so a long
// wait means very many writers at once; a lock older than the stale time belongs to a
// program that was stopped or hangs and is taken over.
constexpr auto kLockWait = 10000ms;
constexpr auto kLockRetry = 5ms;
constexpr auto kStaleLock = 2000ms;

struct FileContent {
    enum State { Missing, Read, Unusable } state = Missing;
    QByteArray bytes;
};

// Reads only a regular file (after following links): a FIFO or a device is never read,
// and the open itself does not wait for one. A file that is there but cannot be read is
// unusable, so a write never takes it for an empty store.
FileContent readFile(const QString &path)
{
    FileContent result;
    if (!QFileInfo::exists(path))
        return result; // Missing
    QFile file;
    if (openRegularFile(file, path) != 0) {
        result.state = FileContent::Unusable;
        return result;
    }
    result.bytes = file.readAll();
    result.state = file.error() == QFileDevice::NoError ? FileContent::Read : FileContent::Unusable;
    if (result.state != FileContent::Read)
        result.bytes.clear();
    return result;
}

// The entries of the file text last parsed: a read parses again only when the bytes
// differ, and it always compares the bytes it has just read, so nothing stale is served.
struct ParseCache {
    std::mutex mutex;
    bool valid = false;
    QByteArray bytes;
    QList<ini::Entry> entries;
};

QList<ini::Entry> currentEntries(const QString &path)
{
    const FileContent file = readFile(path);
    if (file.state != FileContent::Read)
        return {};
    static ParseCache cache;
    std::lock_guard lock(cache.mutex);
    if (!cache.valid || cache.bytes != file.bytes) {
        cache.entries = ini::parse(file.bytes);
        cache.bytes = file.bytes;
        cache.valid = true;
    }
    return cache.entries;
}

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

const ini::Entry *find(const QList<ini::Entry> &entries, const QString &section, const QString &key)
{
    // The last spelling wins, as a later line of the file would.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const ini::Entry &e = entries[i];
        if (same(e.key, key) && same(e.section, section))
            return &e;
    }
    return nullptr;
}

void apply(QList<ini::Entry> &entries, const SettingChange &change)
{
    QString sectionName = change.section;
    qsizetype first = -1;
    for (qsizetype i = 0; i < entries.size();) {
        ini::Entry &e = entries[i];
        if (!same(e.section, change.section)) {
            ++i;
            continue;
        }
        sectionName = e.section; // the section keeps its spelling
        if (!same(e.key, change.key)) {
            ++i;
        } else if (first < 0) {
            first = i++;
            e.key = change.key;
            e.value = change.value;
        } else {
            entries.removeAt(i); // every other spelling goes
        }
    }
    if (first < 0)
        entries.append({sectionName, change.key, change.value});
}

std::optional<QString> stored(const QString &section, const QString &key)
{
    const QList<ini::Entry> entries = currentEntries(SettingsStore::instance().filePath());
    const ini::Entry *e = find(entries, section, key);
    return e ? std::optional<QString>(e->value) : std::nullopt;
}

// Threads of this program take turns; other programs are kept out by the lock file.
std::mutex &writeMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

SettingsStore &SettingsStore::instance()
{
    static SettingsStore store;
    return store;
}

QString SettingsStore::filePath() const
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/QAV20/QAV20.ini");
}

QString SettingsStore::read(const QString &section, const QString &key, const QString &fallback) const
{
    return stored(section, key).value_or(fallback);
}

bool SettingsStore::contains(const QString &section, const QString &key) const
{
    return stored(section, key).has_value();
}

bool SettingsStore::write(const QString &section, const QString &key, const QString &value)
{
    return write(QList<SettingChange>{{section, key, value}});
}

bool SettingsStore::write(const QList<SettingChange> &changes)
{
    if (changes.isEmpty())
        return true;
    const QString path = filePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    std::lock_guard inProcess(writeMutex());
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms)
            return false;
        LockFile lock(path + QStringLiteral(".lock"));
        lock.setStaleTime(kStaleLock);
        lock.setRetryInterval(kLockRetry);
        if (!lock.lock(left))
            return false;

        // A file that exists but cannot be read is not an empty store: writing would
        // lose every other key.
        const FileContent current = readFile(path);
        if (current.state == FileContent::Unusable)
            return false;
        QList<ini::Entry> entries =
            current.state == FileContent::Read ? ini::parse(current.bytes) : QList<ini::Entry>();
        for (const SettingChange &c : changes)
            apply(entries, c);
        const QByteArray text = ini::serialize(entries);

        // QSaveFile::commit() does not report a failed flush of its buffer (a full disk
        // then leaves a cut-off file), so every write and the flush are checked first. The
        // sync to disk comes before the check of the lock, so that only the rename follows it.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        if (out.write(text) != text.size() || !out.flush() || ::fsync(out.handle()) != 0) {
            out.cancelWriting();
            return false;
        }
        if (!lock.isHeld()) {
            // Stopped longer than the stale time, this program lost its lock to another
            // one, whose value the text above may lack: start again.
            out.cancelWriting();
            continue;
        }
        return out.commit();
    }
}

SettingsBatch &SettingsBatch::set(const QString &section, const QString &key, const QString &value)
{
    m_changes.append({section, key, value});
    return *this;
}

SettingsBatch &SettingsBatch::set(const Setting &s, const QString &value)
{
    return set(QLatin1String(s.section), QLatin1String(s.key), value);
}

SettingsBatch &SettingsBatch::setNumber(const Setting &s, qint64 value)
{
    return set(s, QString::number(value));
}

SettingsBatch &SettingsBatch::setSwitch(const Setting &s, bool on)
{
    return set(s, on ? QStringLiteral("1") : QStringLiteral("0"));
}

SettingsBatch &SettingsBatch::setDate(const Setting &s, const QDate &date)
{
    return set(s, settingDateText(date));
}

bool SettingsBatch::commit()
{
    return SettingsStore::instance().write(m_changes);
}

QString ReadSetting(const QString &section, const QString &key, const QString &fallback)
{
    return SettingsStore::instance().read(section, key, fallback);
}

bool WriteSetting(const QString &section, const QString &key, const QString &value)
{
    return SettingsStore::instance().write(section, key, value);
}

bool switchIs(const QString &text, SwitchTest test)
{
    const QString t = text.trimmed();
    bool ok = false;
    const double value = t.toDouble(&ok);
    switch (test) {
    case SwitchTest::IsOne: return text == QLatin1String("1");
    case SwitchTest::IsTrue: return ok ? value != 0 : t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    case SwitchTest::IsFalse: return ok ? value == 0 : t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
    case SwitchTest::IsZero:
        if (!ok) {
            const double decimalComma = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            return ok && decimalComma == 0;
        }
        return value == 0;
    }
    return false;
}

QString readText(const Setting &s)
{
    return ReadSetting(QLatin1String(s.section), QLatin1String(s.key), QString::fromUtf8(s.fallback));
}

bool isStored(const Setting &s)
{
    return SettingsStore::instance().contains(QLatin1String(s.section), QLatin1String(s.key));
}

bool readSwitch(const Setting &s, SwitchTest test)
{
    return switchIs(readText(s), test);
}

double readNumber(const Setting &s)
{
    bool ok = false;
    const double value = readText(s).trimmed().toDouble(&ok);
    return ok ? value : QString::fromUtf8(s.fallback).toDouble();
}

std::optional<int> readWholeNumber(const Setting &s)
{
    bool ok = false;
    const int value = readText(s).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QDate readDate(const Setting &s, const QDate &fallback)
{
    const std::optional<QString> text = stored(QLatin1String(s.section), QLatin1String(s.key));
    return text ? parseSettingDate(*text) : fallback;
}

bool writeText(const Setting &s, const QString &value)
{
    return SettingsBatch().set(s, value).commit();
}

bool writeDate(const Setting &s, const QDate &date)
{
    return SettingsBatch().setDate(s, date).commit();
}

QString settingDateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QDate parseSettingDate(const QString &text)
{
    const QString t = text.trimmed();
    const QDate iso = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (iso.isValid())
        return iso;
    return parseDayMonthYear(t);
}

HitReport hitReportOf(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok && (value == int(HitReport::Notification) || value == int(HitReport::Both)))
        return HitReport(value);
    return HitReport::Window;
}

} // namespace qav
