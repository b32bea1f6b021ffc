#pragma once
// What the tests of contacts files share: a collection with the collector's file commands
// and scripted dialogs, cards written line by line, and the rows as one line each.

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "fixedclock.h"
#include "recordingdisplay.h"
#include "testsupport.h"

#include <QTemporaryDir>

namespace qav::test {

inline const QString kInfoTitle = QStringLiteral("QAV 2.0 - Import von Kontakten");
inline const QString kErrorTitle = QStringLiteral("QAV 2.0-Sammler: Fehler ");

// The rows as "name|date|zodiac|symbol|remark".
inline QStringList shown(const CollectionModel &model)
{
    QStringList out;
    for (const CollectorRow &r : model.rows())
        out << QStringList{r.name, r.date, r.zodiac, QString::number(r.symbol), r.remark}.join(QLatin1Char('|'));
    return out;
}

// Card lines joined with CR LF.
inline QByteArray card(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out;
}

struct ContactFileCase {
    explicit ContactFileCase(QDate today = QDate(2024, 5, 17)) : clock(today) {}

    QTemporaryDir dir;
    CollectionModel model;
    RecordingDisplay display;
    FixedClock clock;
    ScopedDialogs dialogs;
    CollectionFiles files{model, display, clock};

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString p = dir.filePath(name);
        if (!writeFile(p, bytes))
            qWarning("cannot write %s", qPrintable(p));
        return p;
    }
    QList<DialogRecord> boxes() { return dialogs->messages(); }
    // Opens `path`; the one box it shows.
    DialogRecord open(const QString &path)
    {
        dialogs->answerText(path);
        const CollectionFiles::Outcome outcome = files.Open();
        const QList<DialogRecord> shownBoxes = dialogs->messages();
        if (shownBoxes.size() != 1) {
            qWarning("%lld boxes, outcome %d", qlonglong(shownBoxes.size()), int(outcome));
            return {};
        }
        return shownBoxes.at(0);
    }
};

} // namespace qav::test
