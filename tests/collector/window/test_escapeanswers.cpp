// Escape and the title bar's close in the collector's questions: they answer what keeps the
// user's work. The quit warning by the real key on the real Qt box, and every question that
// could discard something by the scripted Escape.

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "collection/entryeditor.h"
#include "core/settings.h"
#include "exchange/exportwriters.h"
#include "filescase.h"
#include "recordingdisplay.h"
#include "testsupport.h"
#include "widgets/qtdialogs.h"
#include "window/samtabs.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qav;
using namespace qav::test;

namespace {

const QString kWarningTitle = QStringLiteral("Sammlungen - Warnung !");

QList<QByteArray> three()
{
    return {line("Anna", "01.02.1960", "Wassermann", 3, "Tante"), line("Bernd", "24.12.3333", "Steinbock", 12),
            line("Carla", "05.03.1980", "Fische", 56, "Kollegin")};
}

// Leaves the next real message box as a user does: Escape, or the close button of its
// title bar (a close event). Keeps what the box showed.
class BoxLeaver : public QObject {
public:
    // Starts polling every 10 ms as soon as it is built, so it has to exist before the call that
    // opens the modal box; that call blocks in the box's own event loop, and the timer fires
    // inside that loop.
    explicit BoxLeaver(bool byKey) : m_byKey(byKey)
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxLeaver::look);
        m_timer.start(10);
    }
    QString title;
    QString text;
    QString iconName;
    bool defaultIsYes = false;

private:
    // Acts only on a QMessageBox that is the active modal widget and differs from the one already
    // handled, so each box is recorded and left once even though the timer keeps firing while it
    // closes.
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == m_box)
            return;
        m_box = box;
        title = box->windowTitle();
        text = box->text();
        // Reads the icon label by a Qt-internal object name; if no such child is found, iconName
        // stays empty and boxPictureIsNamed fails its comparison.
        if (auto *picture = box->findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label")))
            iconName = picture->accessibleName();
        defaultIsYes = box->defaultButton() == box->button(QMessageBox::Yes);
        // Deferred by a zero timer so the box finishes showing before it is left; with the box as
        // context the call is dropped if the box is gone by then, and byKey is captured by value.
        QTimer::singleShot(0, box, [box, byKey = m_byKey] {
            if (byKey)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
    }
    bool m_byKey;
    QTimer m_timer;
    // QPointer turns null when the box is deleted, so a later box is never mistaken for the
    // handled one.
    QPointer<QMessageBox> m_box;
};

// A shown SamTabs with one unsaved row, so any way of leaving it raises the quit warning.
struct Window {
    FixedClock clock{QDate(2024, 5, 17)};
    ScopedDialogs dialogs;
    std::unique_ptr<SamTabs> w;

    Window()
    {
        w = std::make_unique<SamTabs>(clock, QString());
        w->show();
        // A window that never becomes exposed only logs a warning; the test still runs.
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("window not shown");
        // One row plus the modified flag; the quit tests later require rowCount 1 and isModified
        // to be unchanged.
        w->model().appendRow({"Anna", "01.02.1960", "Wassermann", "", 1, false});
        w->model().setModified(true);
    }
    SamTabs *operator->() { return w.get(); }
    // Leaves the window as `cause` does; true when the window stayed.
    bool leave(SamTabs::CloseCause cause)
    {
        // For System the result of sessionEnding is returned as it is; the other two causes report
        // whether the window is still visible.
        switch (cause) {
        case SamTabs::CloseCause::CloseBox: w->close(); break;
        case SamTabs::CloseCause::OwnButton: w->exitButton()->click(); break;
        case SamTabs::CloseCause::System: return w->sessionEnding();
        }
        return w->isVisible();
    }
};

// An editor on ten rows, the fifth and seventh dimmed.
struct Editing {
    CollectionModel model;
    QuietCollector collector;
    QuietEditor display;
    FixedClock clock{QDate(2024, 7, 9)};
    // Members are initialized in declaration order, so model, collector, display and clock already
    // exist when the editor is built from them.
    EntryEditor editor{model, collector, display, clock};

    Editing()
    {
        // Builds E0 to E9. For example, i=4 gives "E4", "01.01.1954", "R4", the number 5, and
        // dimmed true; i=6 is the other dimmed row.
        for (int i = 0; i < 10; ++i)
            model.appendRow({QStringLiteral("E%1").arg(i), QStringLiteral("01.01.19%1").arg(50 + i),
                             QStringLiteral("Steinbock"), QStringLiteral("R%1").arg(i), i + 1, i == 4 || i == 6});
        model.setEntryCount(10);
        // Cleared after filling, so the editor tests can show that a refused question left the
        // model unmodified.
        model.setModified(false);
    }
};

} // namespace

class EscapeAnswersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test, so the Standardsammlung value written by the "standard" row does not
    // reach later rows.
    void init() { clearSettings(); }

    void quitWarningKeepsTheCollection_data()
    {
        QTest::addColumn<int>("cause");
        QTest::addColumn<bool>("byKey");
        // Three causes times two ways of leaving gives six rows.
        for (bool byKey : {true, false}) {
            const char *how = byKey ? "Escape" : "title bar close";
            QTest::addRow("close box, %s", how) << int(SamTabs::CloseCause::CloseBox) << byKey;
            QTest::addRow("Beenden, %s", how) << int(SamTabs::CloseCause::OwnButton) << byKey;
            QTest::addRow("session end, %s", how) << int(SamTabs::CloseCause::System) << byKey;
        }
    }
    // The real box of the Qt dialogs, left by the real key or its close button: the window
    // stays open with its changes, as "Yes" (stay) would leave it.
    void quitWarningKeepsTheCollection()
    {
        QFETCH(int, cause);
        QFETCH(bool, byKey);
        Window c;
        QtDialogs qt;
        setDialogs(&qt);
        BoxLeaver leaver(byKey);
        const bool stayed = c.leave(SamTabs::CloseCause(cause));
        setDialogs(&*c.dialogs);
        QCOMPARE(leaver.title, kWarningTitle);
        QVERIFY(leaver.defaultIsYes);
        QVERIFY(stayed);
        QVERIFY(c->isVisible());
        QVERIFY(c->model().isModified());
        QCOMPARE(c->model().rowCount(), 1);
        // After a refused session end, a later close must ask again. The scripted Yes keeps the
        // window open, and exactly one scripted message is recorded, because the real box went
        // through QtDialogs.
        if (SamTabs::CloseCause(cause) == SamTabs::CloseCause::System) {
            // The session did not end: closing the window later asks again.
            c.dialogs->answer(MsgResult::Yes);
            c->close();
            QCOMPARE(c.dialogs->messages().size(), 1);
            QVERIFY(c->isVisible());
        }
    }

    // The picture of a real box is named after what it stands for.
    void boxPictureIsNamed()
    {
        Window c;
        QtDialogs qt;
        setDialogs(&qt);
        BoxLeaver leaver(true);
        c->close();
        setDialogs(&*c.dialogs);
        QCOMPARE(leaver.iconName, QStringLiteral("Warnung"));
    }

    void quitWarningByTheScriptedEscape_data()
    {
        QTest::addColumn<int>("cause");
        QTest::newRow("close box") << int(SamTabs::CloseCause::CloseBox);
        QTest::newRow("Beenden") << int(SamTabs::CloseCause::OwnButton);
        QTest::newRow("session end") << int(SamTabs::CloseCause::System);
    }
    void quitWarningByTheScriptedEscape()
    {
        QFETCH(int, cause);
        Window c;
        // Escape is queued before leaving; the record must show that the box was escaped, that
        // Escape maps to Yes, and that the resulting answer is "Yes" (stay).
        c.dialogs->answerEscape();
        QVERIFY(c.leave(SamTabs::CloseCause(cause)));
        const QList<DialogRecord> boxes = c.dialogs->messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, kWarningTitle);
        QVERIFY(boxes[0].escaped);
        QCOMPARE(boxes[0].escapeButton, MsgResult::Yes);
        QCOMPARE(boxes[0].answer, QStringLiteral("Yes"));
        QVERIFY(c->isVisible());
        QVERIFY(c->model().isModified());
    }

    // Every other question whose one answer discards something: Escape gives the other.
    void discardingQuestionsKeepTheWork_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("escape");
        const QString loss = QStringLiteral("QAV 2.0:   Gefahr von Datenverlust !");
        const QString editing = QStringLiteral("QAV 2.0 - Sammlungen");
        // Yes/No questions expect Escape to mean No; the two reading errors expect Cancel.
        QTest::newRow("open over changes") << "open" << loss << int(MsgResult::No);
        QTest::newRow("new over changes") << "new" << loss << int(MsgResult::No);
        QTest::newRow("standard over changes") << "standard" << loss << int(MsgResult::No);
        QTest::newRow("save as over a file") << "saveAs"
                                             << "QAV 2.0 - Datei vorhanden" << int(MsgResult::No);
        QTest::newRow("unexpected file type")
            << "fileType"
            << "QAV2.0-Sammler: unerwarteter Dateityp ausgewählt" << int(MsgResult::Cancel);
        QTest::newRow("bad date while reading")
            << "badDate"
            << "QAV20-Sammler: Fehler in Ihrer Sammlung !" << int(MsgResult::Cancel);
        QTest::newRow("delete entry") << "delete" << editing << int(MsgResult::No);
        QTest::newRow("delete dimmed") << "deleteDimmed" << editing << int(MsgResult::No);
        QTest::newRow("change all dimmed") << "multiChange"
                                           << "Mehrfachänderung bestätigen" << int(MsgResult::No);
        QTest::newRow("export over a file") << "export"
                                            << "Sammlungen" << int(MsgResult::No);
    }
    void discardingQuestionsKeepTheWork()
    {
        QFETCH(QString, question);
        QFETCH(QString, title);
        QFETCH(int, escape);
        // This local instance serves the editor and export cases; the file cases build a Case and
        // read c.dialogs and c.boxes() instead.
        ScopedDialogs dialogs;
        // A failing QCOMPARE inside the lambda returns only from the lambda, but QTest still
        // records the test as failed.
        const auto asked = [&](const QList<DialogRecord> &boxes) {
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].title, title);
            QVERIFY(boxes[0].escaped);
            QCOMPARE(int(boxes[0].escapeButton), escape);
        };
        if (question == QLatin1String("delete") || question == QLatin1String("deleteDimmed") ||
            question == QLatin1String("multiChange")) {
            Editing e;
            const QList<CollectorRow> before = e.model.rows();
            bool done = true;
            dialogs->answerEscape();
            if (question == QLatin1String("delete")) {
                done = e.editor.DeleteEntry({2, {2}}, DeleteBy::Key);
            } else if (question == QLatin1String("deleteDimmed")) {
                // Index 4 is the fifth row, which the Editing constructor dimmed.
                done = e.editor.DeleteDimmed({4, {4}});
            } else {
                // The multi-change must start successfully; otherwise there is no change for
                // ApplyMultiChange to confirm.
                QVERIFY(e.editor.StartMultiChange(MultiField::Remark));
                e.editor.fieldChanged(EditorField::Remark, QStringLiteral("neu"));
                done = e.editor.ApplyMultiChange();
            }
            // A refused edit returns false, leaves every row equal to the snapshot, and does not
            // set the modified flag.
            QVERIFY(!done);
            QCOMPARE(e.model.rows(), before);
            QVERIFY(!e.model.isModified());
            asked(dialogs->messages());
            return;
        }
        if (question == QLatin1String("export")) {
            // The directory and Liste.txt are removed when dir goes out of scope.
            QTemporaryDir dir;
            const QString path = dir.filePath("Liste.txt");
            QVERIFY(writeFile(path, "Brief"));
            dialogs->answerEscape();
            QCOMPARE(WriteExportFile(nullptr, path, "neu"), ExportOutcome::Cancelled);
            // Cancelling the overwrite must keep the old content "Brief" byte for byte.
            QCOMPARE(readBytes(path), QByteArray("Brief"));
            asked(dialogs->messages());
            return;
        }
        // Clears the installed dialogs before Case is built; from here on the answers are scripted
        // through c.dialogs.
        setDialogs(nullptr);
        Case c;
        const QString p = c.write("Familie.qav", three());
        if (question == QLatin1String("saveAs")) {
            const QString other = c.write("Andere.qav", {line("Dora", "01.01.2001")});
            const QByteArray kept = readBytes(other);
            c.openChanged(p);
            // The path answers the file question, and Escape then answers the overwrite question
            // that follows.
            c.dialogs->answerText(other);
            c.dialogs->answerEscape();
            QCOMPARE(c.files.SaveAs(), CollectionFiles::Outcome::Cancelled);
            QCOMPARE(readBytes(other), kept);
            QVERIFY(c.model.isModified());
        } else if (question == QLatin1String("fileType") || question == QLatin1String("badDate")) {
            // fileType offers a plain text file under a .txt name. badDate offers a .qav file
            // whose second row has 31.02, a date that cannot exist.
            const QString odd = question == QLatin1String("fileType")
                                    ? c.writeRaw("Brief.txt", "\"Anna\",\"01.02.1960\",\"Wassermann\",3,\"\"\r\n")
                                    : c.write("Falsch.qav", {line("Anna", "01.02.1960"), line("Bernd", "31.02.1970"),
                                                             line("Carla", "05.03.1980")});
            c.dialogs->answerText(odd);
            c.dialogs->answerEscape();
            QVERIFY(c.files.Open() != CollectionFiles::Outcome::Done);
            // Nothing of the file was taken as a whole collection.
            QVERIFY(c.model.rowCount() < 3);
        } else {
            // Stores the path as the standard collection, so OpenStandard has a file to reach and
            // must first ask about the changes.
            if (question == QLatin1String("standard"))
                QVERIFY(writeText(setting::collector::Standardsammlung, p));
            c.openChanged(p);
            // The snapshot is taken after the changed file is open, so it is the unsaved state
            // that must survive.
            const QList<CollectorRow> before = c.model.rows();
            c.dialogs->answerEscape();
            // Starting at Done means a branch that never assigns the outcome fails the Cancelled
            // check.
            CollectionFiles::Outcome outcome = CollectionFiles::Outcome::Done;
            if (question == QLatin1String("open"))
                outcome = c.files.Open();
            else if (question == QLatin1String("new"))
                outcome = c.files.New();
            else
                outcome = c.files.OpenStandard();
            QCOMPARE(outcome, CollectionFiles::Outcome::Cancelled);
            QCOMPARE(c.model.rows(), before);
            QVERIFY(c.model.isModified());
        }
        // Every file case must have shown exactly one box, with the expected title and escape
        // answer.
        asked(c.boxes());
    }
};

QTEST_MAIN(EscapeAnswersTest)
#include "test_escapeanswers.moc"
