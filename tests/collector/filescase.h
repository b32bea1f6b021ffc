#pragma once

// Everything one file command of the collector needs, driven without a window: the model,
// a recording display, scripted dialogs, a fixed clock and a temporary folder.

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "recordingdisplay.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace qav::test {

struct Case {
    using Outcome = CollectionFiles::Outcome;

    QTemporaryDir dir;
    CollectionModel model;
    RecordingDisplay display;
    FixedClock clock{QDate(2024, 5, 17)};
    ScopedDialogs dialogs;
    CollectionFiles files{model, display, clock};

    QString path(const QString &name) const { return dir.filePath(name); }
    QString write(const QString &name, const QList<QByteArray> &lines)
    {
        const QString p = path(name);
        if (!test::writeCollection(p, lines))
            qWarning("cannot write %s", qPrintable(p));
        return p;
    }
    QString writeRaw(const QString &name, const QByteArray &bytes)
    {
        const QString p = path(name);
        if (!writeFile(p, bytes))
            qWarning("cannot write %s", qPrintable(p));
        return p;
    }
    // Opens `p` through the open command's file dialog.
    Outcome open(const QString &p)
    {
        dialogs->answerText(p);
        return files.Open();
    }
    // Opens `p` and changes it, so that a save has something new to write.
    void openChanged(const QString &p, int extraEntries = 1)
    {
        QCOMPARE(open(p), Outcome::Done);
        for (int i = 0; i < extraEntries; ++i)
            model.appendRow({QStringLiteral("Eintrag %1").arg(i), "01.01.2000", "Steinbock", "Bemerkung", 1, false});
        model.setModified(true);
        dialogs->clear();
    }
    QList<DialogRecord> boxes() const { return const_cast<Case *>(this)->dialogs->messages(); }
    QStringList titles() const
    {
        QStringList out;
        for (const DialogRecord &r : boxes())
            out << r.title;
        return out;
    }
    // What a save leaves in `folder`, temporary files, FIFOs and sockets included.
    QStringList filesIn(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
};

} // namespace qav::test
