#include "core/settings.h"

#include "core/dates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

#include <mutex>

namespace qav {
namespace {

struct Entry {
    QString section;
    QString key;
    QString value;
};

// Values keep every character; only the three that would break a line are escaped.
QString escapeValue(const QString &v)
{
    QString out;
    out.reserve(v.size());
    for (QChar c : v) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += c;
    }
    return out;
}

QString unescapeValue(QStringView v)
{
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] == QLatin1Char('\\') && i + 1 < v.size()) {
            const QChar n = v[++i];
            out += n == QLatin1Char('n') ? QChar('\n') : n == QLatin1Char('r') ? QChar('\r') : n;
        } else {
            out += v[i];
        }
    }
    return out;
}

QList<Entry> parse(const QByteArray &bytes)
{
    QList<Entry> entries;
    QString section;
    const QString text = QString::fromUtf8(bytes);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            section = line.mid(1, close < 0 ? -1 : close - 1).toString();
            continue;
        }
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        entries.append({section, line.left(eq).trimmed().toString(), unescapeValue(line.mid(eq + 1))});
    }
    return entries;
}

QByteArray serialize(const QList<Entry> &entries)
{
    // Sections in the order they first appear, keys in their order within them.
    QStringList sections;
    for (const Entry &e : entries)
        if (!sections.contains(e.section, Qt::CaseInsensitive))
            sections.append(e.section);
    QString out;
    for (const QString &s : sections) {
        out += QLatin1Char('[') + s + QLatin1String("]\n");
        for (const Entry &e : entries)
            if (e.section.compare(s, Qt::CaseInsensitive) == 0)
                out += e.key + QLatin1Char('=') + escapeValue(e.value) + QLatin1Char('\n');
        out += QLatin1Char('\n');
    }
    return out.toUtf8();
}

const Entry *find(const QList<Entry> &entries, const QString &section, const QString &key)
{
    // The last spelling wins, as a later line of the file would.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const Entry &e = entries[i];
        if (e.key.compare(key, Qt::CaseInsensitive) == 0 && e.section.compare(section, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

// A parsed copy of the file, valid while the file's identity and time stamp are unchanged.
// The writer replaces the file atomically, so a new write always shows as a new inode.
struct Cache {
    std::mutex mutex;
    bool valid = false;
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    off_t size = 0;
    QList<Entry> entries;
};

Cache &cache()
{
    static Cache c;
    return c;
}

QList<Entry> loadFile(const QString &path)
{
    Cache &c = cache();
    std::lock_guard lock(c.mutex);
    struct stat st {};
    const QByteArray local = QFile::encodeName(path);
    if (::stat(local.constData(), &st) != 0) {
        c.valid = false;
        return {};
    }
    if (c.valid && c.dev == st.st_dev && c.ino == st.st_ino && c.size == st.st_size &&
        c.mtime.tv_sec == st.st_mtim.tv_sec && c.mtime.tv_nsec == st.st_mtim.tv_nsec)
        return c.entries;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        c.valid = false;
        return {};
    }
    c.entries = parse(f.readAll());
    c.valid = true;
    c.dev = st.st_dev;
    c.ino = st.st_ino;
    c.size = st.st_size;
    c.mtime = st.st_mtim;
    return c.entries;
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
    const QList<Entry> entries = loadFile(filePath());
    const Entry *e = find(entries, section, key);
    return e ? e->value : fallback;
}

bool SettingsStore::contains(const QString &section, const QString &key) const
{
    return find(loadFile(filePath()), section, key) != nullptr;
}

bool SettingsStore::write(const QString &section, const QString &key, const QString &value)
{
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(5000);
    if (!lock.tryLock(10000))
        return false;
    QList<Entry> entries;
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            entries = parse(f.readAll());
    }
    QString sectionName = section;
    QList<qsizetype> matches;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        if (e.section.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        sectionName = e.section;
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            matches.append(i);
    }
    if (matches.isEmpty()) {
        entries.append({sectionName, key, value});
    } else {
        entries[matches.first()].key = key;
        entries[matches.first()].value = value;
        for (qsizetype i = matches.size() - 1; i > 0; --i) // every other spelling goes
            entries.removeAt(matches[i]);
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(serialize(entries));
    return out.commit();
}

QString ReadSetting(const QString &section, const QString &key, const QString &fallback)
{
    return SettingsStore::instance().read(section, key, fallback);
}

bool WriteSetting(const QString &section, const QString &key, const QString &value)
{
    return SettingsStore::instance().write(section, key, value);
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

} // namespace qav
