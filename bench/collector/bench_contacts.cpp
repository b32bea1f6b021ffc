// How long the collector takes to take in contacts (a ".vcf") with many dates, and how
// long it goes without letting window events run meanwhile: one card of 80 000 and one of
// 320 000 dates, and 80 000 cards of one birthday each. Through CollectionFiles::Open with
// scripted dialogs and a display that only measures.
//
// Run: bench_contacts [runs]

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "exchange/vcardimport.h"
#include "fixedclock.h"
#include "quietdisplay.h"
#include "widgets/scripteddialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace qav;

namespace {

// Records the longest stretch between two calls of processEvents(). The first call while `since`
// is not yet started only starts it, but main starts `since` before Open(), so the time up to the
// first call counts as a gap too.
class TimingDisplay final : public bench::QuietDisplay {
public:
    void processEvents() override
    {
        // Example: calls at 40 ms and 150 ms after the start give gaps of 40 and 110 ms, so
        // longestGapMs ends at 110.
        if (since.isValid())
            longestGapMs = std::max(longestGapMs, since.elapsed());
        since.start();
        QuietDisplay::processEvents();
    }

    QElapsedTimer since;
    qint64 longestGapMs = 0;
};

// One card with `dates` different anniversaries (each given twice, as ANNIVERSARY and
// X-ANNIVERSARY), or `dates` cards of one birthday each.
QByteArray contacts(int dates, bool oneCard)
{
    QByteArray bytes;
    // The size per date is only an estimate to spare regrowth: two anniversary lines for one card,
    // or a whole short card for each date.
    bytes.reserve(qsizetype(dates) * (oneCard ? 60 : 70));
    if (oneCard)
        bytes += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Viele Daten\r\n";
    for (int i = 0; i < dates; ++i) {
        // Dates count up one day at a time from 1 January 1000, so every date is different.
        // Example: i = 31 gives "10000201". Even 320 000 days keep the year at four digits.
        const QByteArray date = QDate(1000, 1, 1).addDays(i).toString(QStringLiteral("yyyyMMdd")).toLatin1();
        if (oneCard)
            bytes += "ANNIVERSARY:" + date + "\r\nX-ANNIVERSARY:" + date + "\r\n";
        else
            bytes += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kontakt " + QByteArray::number(i) + "\r\nBDAY:" + date +
                     "\r\nEND:VCARD\r\n";
    }
    if (oneCard)
        bytes += "END:VCARD\r\n";
    return bytes;
}

// Sorts a copy. For an even count this is the upper of the two middle values: {3, 1, 2, 4} sorts
// to 1 2 3 4, and index 2 gives 3. An empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument reads as 0 and is raised to 1. Without an argument there are 3 runs.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    QTemporaryDir dir;
    FixedClock clock(QDate(2024, 5, 17));
    std::printf("contacts import, %d runs (goal: linear in the dates; gap <= 100 ms)\n", runs);
    struct Case {
        const char *name;
        int dates;
        bool oneCard;
    };
    for (const Case &c : {Case{"one card, 80000 dates", 80000, true}, Case{"one card, 320000 dates", 320000, true},
                          Case{"80000 cards", 80000, false}}) {
        // Every case overwrites the same file.
        const QString path = dir.filePath(QStringLiteral("k.vcf"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(contacts(c.dates, c.oneCard)) < 0 || !f.flush()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        f.close();
        QList<double> times, parses;
        qint64 gap = 0;
        // Built again for the parse timing, which reads from memory and not from the file.
        const QByteArray bytes = contacts(c.dates, c.oneCard);
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer p;
            p.start();
            const vcard::Result parsed = vcard::parse(bytes);
            parses << p.nsecsElapsed() / 1e6;
            // The parse must give exactly one entry per date. In the one-card case, the
            // X-ANNIVERSARY copy of a date must not add a second entry.
            if (parsed.entries.size() != c.dates)
                return 1;
            // Dialogs, model and display are new for each run, so no rows carry over. answerText
            // supplies the path that Open() asks for.
            ScriptedDialogs scripted;
            setDialogs(&scripted);
            scripted.answerText(path);
            CollectionModel model;
            TimingDisplay display;
            CollectionFiles files(model, display, clock);
            QElapsedTimer t;
            t.start();
            display.since.start();
            const CollectionFiles::Outcome outcome = files.Open();
            times << t.nsecsElapsed() / 1e6;
            // since.elapsed() adds the stretch from the last processEvents() until Open()
            // returned.
            gap = std::max({gap, display.longestGapMs, display.since.elapsed()});
            // The global dialogs are cleared before `scripted` goes out of scope, on the error
            // path as well.
            setDialogs(nullptr);
            if (outcome != CollectionFiles::Outcome::Done || model.rowCount() != c.dates) {
                std::fprintf(stderr, "%s: read %d rows\n", c.name, model.rowCount());
                return 1;
            }
        }
        // The gap is the largest over all runs, while the times are reported as median and worst.
        std::printf("%-24s reading only: median %8.1f ms; import: median %8.1f ms, worst %8.1f ms, longest gap "
                    "between event runs %lld ms\n",
                    c.name, median(parses), median(times), *std::max_element(times.begin(), times.end()),
                    static_cast<long long>(gap));
    }
    return 0;
}
