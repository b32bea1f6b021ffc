#pragma once

#include <QString>

namespace qav {

// Plays a wave file and returns when it has ended or failed: never longer than the
// file's own length plus a short margin. A missing or unplayable file, or a machine
// without an audio device, gives silence and returns at once.
void PlayWaveSync(const QString &file);
// Starts playing a wave file and returns at once; silence on any failure.
void PlayWaveAsync(const QString &file);

// Length of a RIFF/WAVE file in milliseconds; -1 when the file is no readable wave file
// (also when it is no regular file: a FIFO or a device is not read).
qint64 waveDurationMs(const QString &file);

} // namespace qav
