/*
 * Plays WAV files through QSoundEffect, either blocking or in the background, after a header
 * probe. waveDurationMs opens only a regular file and walks its RIFF chunks to work out the
 * playing time. Both players return silently when that probe fails or no audio output exists.
 * PlayWaveSync runs a local event loop until playback stops, an error occurs or a timer runs out.
 * PlayWaveAsync replaces any earlier effect it started with a new one that deletes itself when
 * done.
 */
#include "core/sound.h"

#include "core/regularfile.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <QCoreApplication>
#include <QPointer>

namespace qav {
namespace {

constexpr int kMarginMs = 750;

// Reads a little-endian 32-bit value byte by byte, whatever the host byte order; bytes 10 27 00 00
// give 10000.
quint32 le32(const char *p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16 |
           quint32(quint8(p[3])) << 24;
}

bool haveAudioOutput()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

} // namespace

qint64 waveDurationMs(const QString &file)
{
    // Only a regular file: a FIFO would block the probe, a device never end it.
    QFile f;
    if (openRegularFile(f, file) != 0)
        return -1;
    const QByteArray head = f.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return -1;
    quint32 byteRate = 0;
    // Walk the chunks: "fmt " gives the byte rate, "data" the length.
    for (int guard = 0; guard < 64; ++guard) {
        const QByteArray chunk = f.read(8);
        if (chunk.size() < 8)
            return -1;
        const quint32 size = le32(chunk.constData() + 4);
        if (chunk.startsWith("fmt ")) {
            // Chunks are padded to an even length, so an odd size reads one byte more; the byte
            // rate lies at offset 8 of the fmt body.
            const QByteArray fmt = f.read(size + (size & 1));
            if (fmt.size() < 12)
                return -1;
            byteRate = le32(fmt.constData() + 8);
        } else if (chunk.startsWith("data")) {
            if (byteRate == 0)
                return -1;
            // A data size larger than the file (common in streamed files) counts what is there.
            const qint64 available = f.size() - f.pos();
            const qint64 bytes = qMin<qint64>(size, available);
            // A data size of 176400 at a byte rate of 176400 (44100 Hz, 4 bytes a frame) gives
            // 1000 ms.
            return bytes * 1000 / byteRate;
        } else if (!f.seek(f.pos() + size + (size & 1))) {
            return -1;
        }
    }
    return -1;
}

void PlayWaveSync(const QString &file)
{
    if (file.isEmpty())
        return;
    const qint64 duration = waveDurationMs(file);
    if (duration < 0 || !haveAudioOutput())
        return;
    QSoundEffect effect;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Playback starts once the source reports Ready; the check after setSource covers a source
    // that is Ready at once.
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, [&] {
        if (effect.status() == QSoundEffect::Error)
            loop.quit();
        else if (effect.status() == QSoundEffect::Ready && !effect.isPlaying())
            effect.play();
    });
    QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, [&] {
        if (!effect.isPlaying() && effect.status() == QSoundEffect::Ready)
            loop.quit();
    });
    effect.setSource(QUrl::fromLocalFile(file));
    if (effect.status() == QSoundEffect::Ready)
        effect.play();
    // A 1000 ms file waits at most 1750 ms; no wait exceeds ten minutes.
    limit.start(int(qMin<qint64>(duration + kMarginMs, 10 * 60 * 1000)));
    loop.exec();
    // Stops a sound the timer cut off before the stack objects go away.
    effect.stop();
}

void PlayWaveAsync(const QString &file)
{
    if (file.isEmpty() || waveDurationMs(file) < 0 || !haveAudioOutput())
        return;
    // One effect at a time; a new sound replaces the one still playing.
    static QPointer<QSoundEffect> current;
    // The pointer is null once the old effect deleted itself, and deleting null does nothing.
    delete current.data();
    // Parented to the application, so an effect still alive at shutdown is destroyed with it.
    auto *e = new QSoundEffect(QCoreApplication::instance());
    current = e;
    QObject::connect(e, &QSoundEffect::statusChanged, e, [e] {
        if (e->status() == QSoundEffect::Ready && !e->isPlaying())
            e->play();
        else if (e->status() == QSoundEffect::Error)
            e->deleteLater();
    });
    QObject::connect(e, &QSoundEffect::playingChanged, e, [e] {
        if (!e->isPlaying() && e->status() == QSoundEffect::Ready)
            e->deleteLater();
    });
    e->setSource(QUrl::fromLocalFile(file));
}

} // namespace qav
