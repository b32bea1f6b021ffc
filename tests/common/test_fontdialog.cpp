// The suite's font dialog on the real Qt widgets, driven by keys and clicks as a user drives
// it. A dialog that a step fails to close is closed by a guard, so no test ever waits on it.
#include "widgets/qtdialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace qav;

namespace {

// What a step saw of the dialog.
struct Seen {
    bool driven = false;
    bool closedAtOnce = false;
    QString family; // the family the chooser showed at the start
};

// The key or click a user gives the open dialog.
using Step = std::function<void(QDialog *outer, QFontDialog *chooser)>;

std::optional<QFont> runDialog(const QFont &initial, const Step &step, Seen &seen, QColor *colour = nullptr)
{
    QTimer::singleShot(0, [&] {
        auto *outer = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QFontDialog *chooser = outer ? outer->findChild<QFontDialog *>() : nullptr;
        if (!outer || !chooser)
            return;
        // The user types once the dialog has the keyboard.
        if (!QTest::qWaitForWindowActive(outer))
            return;
        seen.driven = true;
        seen.family = chooser->currentFont().family();
        step(outer, chooser);
        QCoreApplication::processEvents();
        seen.closedAtOnce = !outer->isVisible();
    });
    // The guard: whatever a step left open is cancelled.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        while (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    guard.start(3000);
    QtDialogs dialogs;
    return dialogs.font(nullptr, initial, colour);
}

// The widget that has the keyboard in the dialog, as the user types into it.
QWidget *keyTarget(QDialog *outer)
{
    QWidget *focus = QApplication::focusWidget();
    return focus && outer->isAncestorOf(focus) ? focus : outer;
}

QLineEdit *sizeField(QFontDialog *chooser, int size)
{
    for (QLineEdit *edit : chooser->findChildren<QLineEdit *>())
        if (edit->text() == QString::number(size))
            return edit;
    return nullptr;
}

QListView *familyList(QFontDialog *chooser, const QString &family)
{
    for (QListView *list : chooser->findChildren<QListView *>())
        if (list->currentIndex().data().toString() == family)
            return list;
    return nullptr;
}

QString installedFamily()
{
    const QStringList families = QFontDatabase::families();
    for (const char *name : {"DejaVu Sans", "DejaVu Sans Mono", "Nimbus Sans"})
        if (families.contains(QLatin1String(name)))
            return QString::fromLatin1(name);
    return families.value(0);
}

} // namespace

class FontDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Return accepts the whole dialog with the font it started on, wherever the keyboard is.
    void returnAcceptsTheWholeDialog_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("where the dialog puts the keyboard") << "start";
        QTest::newRow("family list") << "family";
        QTest::newRow("size field") << "size";
        QTest::newRow("no control") << "none";
    }
    void returnAcceptsTheWholeDialog()
    {
        QFETCH(QString, where);
        const QString family = installedFamily();
        if (family.isEmpty())
            QSKIP("no font installed");
        QFont initial(family);
        initial.setPointSize(11);
        initial.setBold(true);
        Seen seen;
        const auto font = runDialog(
            initial,
            [&](QDialog *outer, QFontDialog *chooser) {
                QWidget *target = keyTarget(outer);
                if (where == QLatin1String("size")) {
                    QLineEdit *size = sizeField(chooser, 11);
                    QVERIFY(size);
                    size->setFocus();
                    target = size;
                } else if (where == QLatin1String("family")) {
                    QListView *list = familyList(chooser, family);
                    QVERIFY(list);
                    list->setFocus();
                    target = list;
                } else if (where == QLatin1String("none")) {
                    target = outer;
                }
                QTest::keyClick(target, Qt::Key_Return);
            },
            seen);
        QVERIFY(seen.driven);
        QVERIFY(seen.closedAtOnce);
        QVERIFY(font);
        QCOMPARE(font->family(), family);
        QCOMPARE(font->pointSize(), 11);
        QVERIFY(font->bold());
        QVERIFY(!font->italic());
    }

    // One Escape cancels the whole dialog; the colour stays as it was.
    void escapeCancelsTheWholeDialog()
    {
        Seen seen;
        QColor colour(Qt::darkRed);
        const auto font = runDialog(
            QFont(installedFamily(), 10),
            [](QDialog *outer, QFontDialog *) { QTest::keyClick(keyTarget(outer), Qt::Key_Escape); }, seen, &colour);
        QVERIFY(seen.driven);
        QVERIFY(seen.closedAtOnce);
        QVERIFY(!font);
        QCOMPARE(colour, QColor(Qt::darkRed));
    }

    // The dialog starts on the font the text is really shown in, so OK without a change keeps
    // it: a family that is not installed comes back as the one shown in its place, and a size
    // between whole points keeps its fraction.
    void okWithoutAChangeKeepsTheShownFont_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::newRow("list default, not installed") << "Courier New" << 8.0 << false << false;
        QTest::newRow("unknown family") << "Qavimor Keine Schrift" << 10.0 << false << false;
        QTest::newRow("installed, fractional size") << installedFamily() << 8.25 << false << false;
        QTest::newRow("installed, bold") << installedFamily() << 12.0 << true << false;
        QTest::newRow("not installed, bold italic") << "Courier New" << 9.0 << true << true;
    }
    void okWithoutAChangeKeepsTheShownFont()
    {
        QFETCH(QString, family);
        QFETCH(double, points);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFont initial(family);
        initial.setPointSizeF(points);
        initial.setBold(bold);
        initial.setItalic(italic);
        const QString shown = QFontInfo(initial).family();
        Seen seen;
        const auto font = runDialog(
            initial,
            [](QDialog *outer, QFontDialog *) {
                QDialogButtonBox *buttons = nullptr;
                for (QDialogButtonBox *b : outer->findChildren<QDialogButtonBox *>())
                    if (b->isVisible())
                        buttons = b;
                QVERIFY(buttons);
                QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            },
            seen);
        QVERIFY(seen.driven);
        QCOMPARE(seen.family, shown);
        QVERIFY(font);
        QCOMPARE(font->family(), shown);
        QCOMPARE(QFontInfo(*font).family(), shown);
        QCOMPARE(font->pointSizeF(), points);
        QCOMPARE(font->bold(), bold);
        QCOMPARE(font->italic(), italic);
    }
};

QTEST_MAIN(FontDialogTest)
#include "test_fontdialog.moc"
