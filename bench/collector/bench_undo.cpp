// Undo and redo at 100 000 entries: how long a step takes to go back and to be done again, and
// how much memory the history keeps for it (the heap in use with the step on the history
// against the same rows without it), for a sort by a column header, the deletion of 10 000
// dimmed rows ("Auswahl löschen") and the merge of a collection of 100 000 entries.
//
// Run: bench_undo [entries]

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "collection/collectionundo.h"
#include "collection/entryeditor.h"
#include "collection/sorter.h"
#include "core/collectionfile.h"
#include "fixedclock.h"
#include "quietdisplay.h"
#include "widgets/scripteddialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <malloc.h>

using namespace qav;

namespace {

QList<CollectorRow> generate(int count, quint32 seed)
{
    QRandomGenerator rng(seed);
    QList<CollectorRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QDate date = QDate(1900, 1, 1).addDays(rng.bounded(45000));
        rows.append({QStringLiteral("Name %1 %2").arg(rng.bounded(1000000)).arg(i),
                     date.toString(QStringLiteral("dd.MM.yyyy")), QStringLiteral("Steinbock"),
                     QStringLiteral("Bemerkung %1").arg(i % 97), 1 + int(rng.bounded(56)), false});
    }
    return rows;
}

double heapMb()
{
    malloc_trim(0);
    // Small blocks from the heap and large ones mapped on their own.
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

double seconds(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e9;
}

struct Setup {
    ScriptedDialogs dialogs;
    FixedClock clock{QDate(2024, 7, 9)};
    bench::QuietDisplay display;
    class : public EditorDisplay {
    public:
        void showEditorState(const EditorState &) override {}
        void setFieldText(EditorField, const QString &) override {}
        void setFocus(EditorFocus) override {}
        void showTab(int) override {}
        void setHelpText(const QString &) override {}
        void showEntrySymbol(int) override {}
        void showSymbolChooser(int, int) override {}
    } editorDisplay;
    CollectionModel model;
    CollectionUndo history{model};
    EntryEditor editor{model, display, editorDisplay, clock};
    Sorter sorter{model};
    CollectionFiles files{model, display, clock};

    explicit Setup(int entries)
    {
        setDialogs(&dialogs);
        model.appendRows(generate(entries, 4711));
        model.setEntryCount(entries);
        history.historyBegins();
    }
    ~Setup() { setDialogs(nullptr); }

    // Takes the step, then back and again, and reports times and the memory kept.
    void measure(const char *what, const std::function<void()> &step)
    {
        const double stepS = seconds(step);
        const double withStep = heapMb();
        const double undoS = seconds([this] { history.undo(); });
        const double undoneHeld = heapMb();
        const double redoS = seconds([this] { history.redo(); });
        const double undo2S = seconds([this] { history.undo(); });
        const double redo2S = seconds([this] { history.redo(); });
        const double again = heapMb();
        history.stack().clear();
        const double without = heapMb();
        std::printf("%-36s step %6.3f s  undo %6.3f / %6.3f s  redo %6.3f / %6.3f s  kept done %6.2f MB"
                    "  (heap undone %6.1f MB, done %6.1f MB)\n",
                    what, stepS, undoS, undo2S, redoS, redo2S, again - without, undoneHeld, withStep);
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? std::max(1000, atoi(argv[1])) : 100000;
    std::printf("entries: %d\n", entries);
    {
        Setup s(entries);
        s.measure("sort by the name header", [&] { s.sorter.headerClicked(CollectionModel::NameColumn); });
    }
    {
        Setup s(entries);
        s.model.setDimmedWhere([](int r, const CollectorRow &) { return r % 10 == 3; });
        s.history.historyBegins();
        s.dialogs.answer(MsgResult::Yes);
        s.measure("delete 10% dimmed rows (scattered)", [&] { s.editor.DeleteDimmed({0, {0}}); });
    }
    {
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("andere.qav"));
        QByteArray bytes;
        for (const CollectorRow &r : generate(entries, 815))
            bytes += formatRecord({r.name, r.date, r.zodiac, qint16(r.symbol), r.remark}) + "\r\n";
        QFile f(other);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
        f.close();
        Setup s(entries);
        s.dialogs.answerText(other);
        s.measure("merge of a collection", [&] { s.files.Add(); });
        std::printf("rows after the merge: %lld\n", qint64(s.model.rowCount()));
    }
    return 0;
}
