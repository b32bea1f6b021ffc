// Time and peak memory of the collector's contacts import of large address books: 10 000
// cards with a 75 KB photo each (about 1 GB, as a phone or macOS export embeds them) and
// 1 000 000 cards without photos. Each case runs in a process of its own, so the peak
// resident size (getrusage) is that case's; the file is written into a temporary folder
// card by card and removed afterwards. With little free space the photo case is scaled down
// (the output says so).
//
// Run: bench_contacts_large [photos|plain] [cards]   (without arguments: both cases)
// Goal: 1 000 000 cards under 10 s, memory under 500 MB.

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "exchange/vcardimport.h"
#include "fixedclock.h"
#include "quietdisplay.h"
#include "widgets/scripteddialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

#include <sys/resource.h>

using namespace qav;

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// The process's CPU time in ms (user and system): on a shared machine the time that says
// what the import costs, beside the elapsed time.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// One card; with a photo of `photo` (base64, folded at 74 characters as 3.0 writes it).
QByteArray cardText(int i, const QByteArray &photo)
{
    QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kontakt " + QByteArray::number(i) + "\r\nN:Kontakt;" +
                      QByteArray::number(i) + ";;;\r\n";
    if (!photo.isEmpty()) {
        card += "PHOTO;ENCODING=b;TYPE=JPEG:";
        for (qsizetype at = 0; at < photo.size(); at += 74)
            card += (at == 0 ? QByteArray() : QByteArray("\r\n ")) + photo.mid(at, 74);
        card += "\r\n";
    }
    card += "BDAY:" + QByteArray::number(1930 + i % 80) + "-0" + QByteArray::number(1 + i % 9) + "-1" +
            QByteArray::number(i % 10) + "\r\nTEL;TYPE=CELL:+49 170 " + QByteArray::number(1000000 + i) +
            "\r\nEND:VCARD\r\n";
    return card;
}

int runCase(const QString &which, int cards)
{
    const bool photos = which == QLatin1String("photos");
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QByteArray photo = photos ? QByteArray(75 * 1024, '\x5A').toBase64() : QByteArray();
    const qint64 estimate = qint64(cardText(0, photo).size()) * cards;
    const qint64 free = QStorageInfo(dir.path()).bytesAvailable();
    if (estimate * 2 > free) {
        const int scaled = int(double(cards) * double(free) / double(estimate * 2));
        std::printf("only %.0f MB free in %s: %d cards instead of %d\n", free / 1e6, qPrintable(dir.path()), scaled,
                    cards);
        cards = scaled;
    }
    const QString path = dir.filePath(QStringLiteral("Adressbuch.vcf"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        for (int i = 0; i < cards; ++i) {
            const QByteArray text = cardText(i, photo);
            if (f.write(text) != text.size())
                return 1;
        }
        if (!f.flush())
            return 1;
    }
    const qint64 size = QFile(path).size();
    const double before = peakMegabytes();

    // The reader alone (entries taken and dropped as they come), then the import into a
    // collection that holds every row.
    QElapsedTimer t;
    t.start();
    double cpu = cpuMs();
    qint64 entries = 0;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        vcard::Reader reader(&f);
        while (reader.read(512))
            entries += reader.takeEntries().size();
        entries += reader.takeEntries().size();
    }
    const double readerMs = t.nsecsElapsed() / 1e6;
    const double readerCpu = cpuMs() - cpu;
    const double readerPeak = peakMegabytes();

    FixedClock clock(QDate(2026, 5, 17));
    ScriptedDialogs scripted;
    setDialogs(&scripted);
    scripted.answerText(path);
    CollectionModel model;
    bench::QuietDisplay display;
    CollectionFiles files(model, display, clock);
    t.restart();
    cpu = cpuMs();
    const CollectionFiles::Outcome outcome = files.Open();
    const double importMs = t.nsecsElapsed() / 1e6;
    const double importCpu = cpuMs() - cpu;
    setDialogs(nullptr);
    if (outcome != CollectionFiles::Outcome::Done || model.rowCount() != cards || entries != cards) {
        std::fprintf(stderr, "%s: %d rows, %lld entries of %d cards\n", qPrintable(which), model.rowCount(),
                     static_cast<long long>(entries), cards);
        return 1;
    }
    std::printf("%-7s %8d cards, %7.1f MB file\n"
                "  reader alone:               %8.1f ms elapsed, %8.1f ms CPU, peak %6.1f MB (%6.1f MB before)\n"
                "  import into the collection: %8.1f ms elapsed, %8.1f ms CPU, peak %6.1f MB\n",
                qPrintable(which), cards, size / 1e6, readerMs, readerCpu, readerPeak, before, importMs, importCpu,
                peakMegabytes());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1)
        return runCase(args.at(1), args.size() > 2 ? args.at(2).toInt()
                                                   : (args.at(1) == QLatin1String("photos") ? 10'000 : 1'000'000));
    std::printf("contacts import of large address books (goal: 1 000 000 cards < 10 s, < 500 MB)\n");
    std::fflush(stdout);
    for (const QString &which : {QStringLiteral("photos"), QStringLiteral("plain")}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), {which});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return 1;
    }
    return 0;
}
