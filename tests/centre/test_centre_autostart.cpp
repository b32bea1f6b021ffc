// "&Beim Anmelden starten" on the control centre's real window, offscreen: it shows whether
// the autostart entry exists, writes a valid entry for the resident of the install folder,
// removes it, and reports a write that fails without losing its footing.
#include "core/autostart.h"
#include "core/settings.h"
#include "fixedclock.h"
#include "frmbrowser.h"
#include "testsupport.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qav;
using namespace qav::test;

namespace {

QString entryPath()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/qavimor-tray.desktop");
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Centre {
    FixedClock clock{QDate(1997, 3, 5)};
    ScopedDialogs dialogs;
    QTemporaryDir install;
    std::unique_ptr<frmBrowser> window;

    // An install folder with a blank and a quote in its name, as a user may choose one.
    QString installFolder() const { return install.filePath(QStringLiteral("Mein \"QAV\" Ordner")); }

    // `resident`: the install folder holds a tray resident (the stand-in under its name).
    frmBrowser &start(bool resident = true)
    {
        QDir().mkpath(installFolder());
        if (resident && !QFile::copy(standInPath(), installFolder() + QStringLiteral("/QAV 20")))
            qWarning("no resident in the install folder");
        window = std::make_unique<frmBrowser>(clock, installFolder());
        window->setPlayer([](const QString &) {});
        window->start();
        window->tabs()->setCurrentIndex(frmBrowser::Kontrolle);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
        return *window;
    }
    QCheckBox *box() const { return window->findChild<QCheckBox *>(QStringLiteral("chkAutostart")); }
    // On the indicator: the box reaches wider than its text, and only its text and
    // indicator take a click.
    void click() const { QTest::mouseClick(box(), Qt::LeftButton, {}, QPoint(6, box()->height() / 2)); }
};

} // namespace

class TestCentreAutostart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // A folder a test put at the entry's name goes too.
        QDir(entryPath()).removeRecursively();
        QFile::remove(entryPath());
        clearSettings();
    }
    void showsStateAtStart_data();
    void showsStateAtStart();
    void onWritesValidEntryOffRemovesIt();
    void folderInTheWay();
    void noResidentSaysSo();
    void placedNamedAndExplained();
    void altLetterIsItsOwn();
};

void TestCentreAutostart::showsStateAtStart_data()
{
    QTest::addColumn<bool>("entry");
    QTest::newRow("no entry") << false;
    QTest::newRow("entry") << true;
}

void TestCentreAutostart::showsStateAtStart()
{
    QFETCH(bool, entry);
    if (entry)
        QVERIFY(writeFile(entryPath(), "[Desktop Entry]\nType=Application\nName=x\nExec=/x\n"));
    Centre c;
    c.start();
    QVERIFY(c.box());
    QCOMPARE(c.box()->isChecked(), entry);
    // Not a setting: closing writes no key for it, and the entry stays as it was.
    QVERIFY(c.window->close());
    QCOMPARE(QFileInfo::exists(entryPath()), entry);
    const QByteArray store = fileBytes(SettingsStore::instance().filePath());
    QVERIFY(!store.isEmpty());
    QVERIFY(!store.toLower().contains("autostart"));
    QVERIFY(!store.toLower().contains("anmeld"));
}

void TestCentreAutostart::onWritesValidEntryOffRemovesIt()
{
    Centre c;
    c.start();
    QVERIFY(!c.box()->isChecked());
    c.click();
    QVERIFY(c.box()->isChecked());
    QVERIFY(c.dialogs->messages().isEmpty());
    const QByteArray text = fileBytes(entryPath());
    QCOMPARE(text, Autostart::entryText(c.installFolder() + QStringLiteral("/QAV 20")).toUtf8());
    QVERIFY2(text.contains("\nExec=\"" + c.installFolder().toUtf8().replace("\"", "\\\\\"") + "/QAV 20\"\n"),
             text.constData());
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validator.isEmpty()) {
        const RunResult r = run(validator, {entryPath()}, environment(), QString(), 10000);
        QVERIFY2(r.finished && r.exitCode == 0 && (r.out + r.err).trimmed().isEmpty(), (r.out + r.err).constData());
    } else {
        qWarning("desktop-file-validate is not installed: the entry is not validated");
    }

    c.click();
    QVERIFY(!c.box()->isChecked());
    QVERIFY(!QFileInfo::exists(entryPath()));
    QVERIFY(c.dialogs->messages().isEmpty());
}

void TestCentreAutostart::folderInTheWay()
{
    QVERIFY(QDir().mkpath(entryPath()));
    Centre c;
    c.start();
    QVERIFY(!c.box()->isChecked());
    c.click();
    // The box follows the entry: there is none.
    QVERIFY(!c.box()->isChecked());
    QCOMPARE(c.dialogs->messages().size(), 1);
    const DialogRecord box = c.dialogs->messages().first();
    QCOMPARE(box.title, QStringLiteral("QAV20-Zentrale: Autostart"));
    QCOMPARE(box.icon, MsgIcon::Critical);
    QVERIFY2(box.text.contains(entryPath()) && box.text.contains(QStringLiteral("Ordner")), qPrintable(box.text));
    QVERIFY(QFileInfo(entryPath()).isDir());
    QVERIFY(!c.window->isBusy());
}

void TestCentreAutostart::noResidentSaysSo()
{
    Centre c;
    c.start(false);
    c.click();
    // No entry for a program that is not there: the box says so and stays clear.
    QVERIFY(!c.box()->isChecked());
    QVERIFY(!QFileInfo::exists(entryPath()));
    QCOMPARE(c.dialogs->messages().size(), 1);
    const DialogRecord box = c.dialogs->messages().first();
    QCOMPARE(box.title, QStringLiteral("QAV20-Zentrale: Autostart"));
    QCOMPARE(box.icon, MsgIcon::Critical);
    QCOMPARE(box.buttons, MsgButtons::Ok);
    QCOMPARE(box.text.section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Das Programm \"QAV 20\" wurde im Programmordner nicht gefunden."));
    QVERIFY2(box.text.contains(c.installFolder()), qPrintable(box.text));
    QVERIFY(!c.window->isBusy());

    // An entry written while the resident was there can still be taken away.
    QVERIFY(writeFile(entryPath(), Autostart::entryText(c.installFolder() + QStringLiteral("/QAV 20")).toUtf8()));
    Centre again;
    again.start(false);
    QVERIFY(again.box()->isChecked());
    again.click();
    QVERIFY(!again.box()->isChecked());
    QVERIFY(!QFileInfo::exists(entryPath()));
    QVERIFY(again.dialogs->messages().isEmpty());
}

void TestCentreAutostart::placedNamedAndExplained()
{
    Centre c;
    frmBrowser &w = c.start();
    QCheckBox *box = c.box();
    QCOMPARE(box->text(), QStringLiteral("&Beim Anmelden starten"));
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(box);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Beim Anmelden starten"));
    // On its tab, whole, below the other boxes and clear of them.
    QWidget *page = w.tabs()->widget(frmBrowser::Kontrolle);
    QVERIFY(box->isVisibleTo(page));
    const QRect at(box->mapTo(page, QPoint(0, 0)), box->size());
    QVERIFY(page->rect().contains(at));
    QVERIFY(box->width() >= box->sizeHint().width());
    for (QWidget *other : page->findChildren<QWidget *>()) {
        if (other == box || !other->isVisibleTo(page) || other->parentWidget() != page)
            continue;
        const QRect r(other->mapTo(page, QPoint(0, 0)), other->size());
        QVERIFY2(!r.intersects(at), qPrintable(other->objectName()));
    }
    QVERIFY(at.top() > c.window->findChild<QCheckBox *>(QStringLiteral("chkShowLLT"))->mapTo(page, QPoint(0, 0)).y());

    QTest::mouseMove(box, box->rect().center());
    QCoreApplication::processEvents();
    QCOMPARE(w.infoText(), QStringLiteral("Häkchen = QAV 20 startet bei jeder Anmeldung am Desktop (Autostart)"));
}

namespace {

// The Alt letter of a caption ("&&" is a plain ampersand), lower case; null when it has none.
QChar altLetter(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) != QLatin1Char('&'))
            return caption.at(i + 1).toLower();
        ++i;
    }
    return QChar();
}

} // namespace

void TestCentreAutostart::altLetterIsItsOwn()
{
    Centre c;
    frmBrowser &w = c.start();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Every Alt letter the user sees together with the box: its tab's and the window's.
    QStringList captions;
    for (QWidget *widget : w.findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget == c.box())
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            captions << button->text();
        else if (auto *label = qobject_cast<QLabel *>(widget); label && label->buddy())
            captions << label->text();
        else if (auto *frame = qobject_cast<QGroupBox *>(widget))
            captions << frame->title();
    }
    for (int i = 0; i < w.tabs()->count(); ++i)
        captions << w.tabs()->tabText(i);
    QVERIFY(captions.contains(QStringLiteral("&Ausgabe")));
    const QChar own = altLetter(c.box()->text());
    QVERIFY(!own.isNull());
    for (const QString &caption : captions)
        QVERIFY2(altLetter(caption) != own, qPrintable(caption));

    // Alt and the letter tick the box, and again clear it.
    QTest::keyClick(&w, own.toLatin1(), Qt::AltModifier);
    QVERIFY(QTest::qWaitFor([&] { return c.box()->isChecked(); }));
    QVERIFY(QFileInfo(entryPath()).isFile());
    QTest::keyClick(&w, own.toLatin1(), Qt::AltModifier);
    QVERIFY(QTest::qWaitFor([&] { return !c.box()->isChecked(); }));
    QVERIFY(!QFileInfo::exists(entryPath()));
}

QTEST_MAIN(TestCentreAutostart)
#include "test_centre_autostart.moc"
