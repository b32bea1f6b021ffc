// The control centre's real window, offscreen, against a temporary store: what it shows,
// what it writes when it closes, its number fields, keys, dependent boxes, sounds and
// info line.

#include "centrewindow.h"
#include "core/settings.h"
#include "fixedclock.h"
#include "frmbrowser.h"
#include "testsupport.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace qav;
using namespace qav::test;

namespace {

QString browser(const char *key, const QString &fallback = QStringLiteral("<none>"))
{
    return ReadSetting(QLatin1String(section::Browser), QLatin1String(key), fallback);
}

// A failed write is recorded as a failure of the running test. QVERIFY returns only from this
// helper, so the calling test goes on with its next step.
void setBrowser(const char *key, const QString &value)
{
    QVERIFY(WriteSetting(QLatin1String(section::Browser), QLatin1String(key), value));
}

// Shortcuts over the base's typed lookup get<T>(name). combo() is the date-format box "Combo1",
// and example() returns the text of the label that shows a date in that format.
struct Centre : CentreWindow {
    QCheckBox *check(const char *name) const { return get<QCheckBox>(QLatin1String(name)); }
    QLineEdit *field(const QString &name) const { return get<QLineEdit>(name); }
    QComboBox *combo() const { return get<QComboBox>(QStringLiteral("Combo1")); }
    QString example() const { return get<QLabel>(QStringLiteral("FormatBeispiel"))->text(); }
    // Switches tabs by index rather than by click; the index values are frmBrowser's tab constants
    // (Ablauf, Ausgabe, Kontrolle, ...), which windowAsDesigned checks against the tab captions.
    void showTab(int tab) const { window->tabs()->setCurrentIndex(tab); }
    // Closes the window as the title bar's button does; true when it went.
    bool close() const
    {
        // The window can refuse to close, as failedSaveOnClose shows, so the result comes from
        // visibility after the call and not from the call itself.
        window->close();
        return !window->isVisible();
    }
};

// A click on the box itself (a wide box takes clicks only on its indicator and caption).
void clickBox(QCheckBox *box)
{
    // Six pixels in from the left edge is where the indicator sits, at half the box's height; a
    // click in the middle of a wide box would miss the indicator and caption and toggle nothing.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Twelve boxes. In an empty store every one of them except chkMultiLL starts checked, as
// emptyStoreShownAndWrittenOnClose checks.
const char *const kBoxes[] = {"chkVersTest",    "chkRem",     "chkvergangZeit", "chkWotag", "chkSZ",      "chkNoBild",
                              "chkdatecontrol", "chkMultiLL", "chkLeerlauf",    "chkLLTSA", "chkShowLLT", "chkAkuHinw"};

} // namespace

// Each private slot is one test. init() runs before each of them and before each data row, so no
// test sees the keys another one wrote.
class TestCentreWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { clearSettings(); }

    void emptyStoreShownAndWrittenOnClose();
    void windowAsDesigned();
    void positionIsClamped();
    void windowStateSevenKept();
    void storedTextsShownWhole();
    void dateFormatOutOfListSkipped();
    void handEditedSwitchesKeepTheirMeaning();
    void numberFieldsOnLeave_data();
    void numberFieldsOnLeave();
    void closingLeavesTheFocusedField_data();
    void closingLeavesTheFocusedField();
    void enterMovesOn();
    void dependentBoxes();
    void dateExample();
    void emptiedDateFormatKeepsTheStored_data();
    void emptiedDateFormatKeepsTheStored();
    void startSound_data();
    void startSound();
    void soundSlotControls();
    void browseWritesItsKeyAtOnce();
    void saveAndReadButtons();
    void standardCollectionButton();
    void infoLine();
    void infoLineShowsEveryTextWhole();
    void readyWhenActivated();
    void accessibleNames();
    void changingLabelsExposeTheirText();
    void failedSaveOnClose();
    void focusChain();
    void hitReportChoice_data();
    void hitReportChoice();
    void hitReportKeys();
};

// With nothing stored, the window shows its defaults, writes nothing while open, and writes all 24
// keys of the list below when closed.
void TestCentreWindow::emptyStoreShownAndWrittenOnClose()
{
    Centre c;
    frmBrowser &w = c.start();
    QCOMPARE(w.windowTitle(), QStringLiteral("QAV 2.0 - Zentrale"));
    // The window opens on the Informationen tab, not on the first tab.
    QCOMPARE(w.tabs()->currentIndex(), int(frmBrowser::Informationen));
    QCOMPARE(c.field(QStringLiteral("txtstdVor"))->text(), QStringLiteral("Jahrestage.qav"));
    QCOMPARE(c.field(QStringLiteral("txtBasis"))->text(), QStringLiteral("7"));
    for (const char *name : kBoxes)
        QVERIFY2(c.check(name)->isChecked() == (QLatin1String(name) != QLatin1String("chkMultiLL")), name);
    // Both dependent boxes are shown because the boxes they hang on (chkdatecontrol and
    // chkLeerlauf) start checked; dependentBoxes hides them.
    QVERIFY(!c.check("chkMultiLL")->isHidden());
    QVERIFY(!c.check("chkLLTSA")->isHidden());
    QCOMPARE(c.field(QStringLiteral("txtAnzahlS"))->text(), QStringLiteral("3"));
    QCOMPARE(c.combo()->currentText(), QStringLiteral("d. mmm. yyyy"));
    // The default format is list entry 3, and closing writes both the index and its text
    // (Datumformat "3", Datumformatierung "d. mmm. yyyy").
    QCOMPARE(c.combo()->currentIndex(), 3);
    // SSOption5 is the default start option; closing writes it as StartQAV "0", the same value
    // focusChain gets after selecting SSOption5 with the arrow key.
    QVERIFY(c.get<QRadioButton>(QStringLiteral("SSOption5"))->isChecked());
    // With no Left or top stored, the window sits at the top left corner of its screen's available
    // area.
    QCOMPARE(w.pos(), w.screen()->availableGeometry().topLeft());
    // Three sound slots, numbered 0 to 2: each is empty, set to "no sound", and its test button is
    // disabled because there is nothing to play.
    for (int n = 0; n < 3; ++n) {
        QCOMPARE(c.field(QStringLiteral("sndDatei(%1)").arg(n))->text(), QString());
        QVERIFY(c.get<QRadioButton>(QStringLiteral("optKeinSound(%1)").arg(n))->isChecked());
        QVERIFY(!c.get<QPushButton>(QStringLiteral("cdmKlangTest(%1)").arg(n))->isEnabled());
    }
    QVERIFY(c.played.isEmpty());
    QVERIFY(!w.isBusy());
    // Showing the window alone creates no settings file; the first write happens on close.
    QVERIFY(!QFileInfo::exists(SettingsStore::instance().filePath())); // nothing written yet

    QVERIFY(c.close());
    const QList<std::pair<const char *, const char *>> expected = {{"Left", "0"},
                                                                   {"top", "0"},
                                                                   {"ShowLLT", "1"},
                                                                   {"Standardsammlung", "Jahrestage.qav"},
                                                                   {"Basisvorschau", "7"},
                                                                   {"Sound", "1"},
                                                                   {"versaeumte pruefen", "1"},
                                                                   {"StartQAV", "0"},
                                                                   {"NoBild", "1"},
                                                                   {"Leerlauftest", "1"},
                                                                   {"LeerlauftestSA", "1"},
                                                                   {"Datumkontrolle", "1"},
                                                                   {"MultiLLTest", "0"},
                                                                   {"MaxSam", "3"},
                                                                   {"Rem", "1"},
                                                                   {"Wochentag", "1"},
                                                                   {"Sternzeichen", "1"},
                                                                   {"Vergangenes", "1"},
                                                                   {"Datumformat", "3"},
                                                                   {"Datumformatierung", "d. mmm. yyyy"},
                                                                   {"Sound0", ""},
                                                                   {"Sound1", ""},
                                                                   {"Sound2", ""},
                                                                   {"Treffermeldung", "0"}};
    for (const auto &[key, value] : expected)
        QVERIFY2(browser(key) == QString::fromUtf8(value), key);
    // Closing leaves its own message in the info line.
    QCOMPARE(w.infoText(), QStringLiteral(" beende Kontrollcenter"));
}

void TestCentreWindow::windowAsDesigned()
{
    Centre c;
    frmBrowser &w = c.start();
    // Equal minimum and maximum size mean the user cannot resize the window, and the window has no
    // maximise button.
    QCOMPARE(w.minimumSize(), w.maximumSize()); // fixed size
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    // Tab captions in index order; showTab and the frmBrowser constants rely on this order.
    const QStringList tabs = {"Ablauf", "Ausgabe", "Kontrolle", "Klang", "Einstellungen", "Informationen", "Server"};
    QCOMPARE(w.tabs()->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i)
        QCOMPARE(w.tabs()->tabText(i), tabs[i]);
    QCOMPARE(c.get<QGroupBox>(QStringLiteral("frmeStartQAV"))->title(),
             QStringLiteral("           S&tart der Ausgabe"));
    const QStringList slots = {"Start der Zentrale, des Sammlers, oder einer ungeprüften Ausgabe ",
                               "Start der Ausgabe, da Leerlauftest Treffer meldet ",
                               "Keine Ausgabe, da Leerlauftest ohne Treffer "};
    // The three sound frames, one for each slot index: slot 0 is the start of the centre, slot 1 a
    // hit of the idle test, slot 2 an idle test without a hit.
    for (int n = 0; n < 3; ++n)
        QCOMPARE(c.get<QGroupBox>(QStringLiteral("sndFrame(%1)").arg(n))->title(), slots[n]);
    // The options left to right in their order.
    c.showTab(frmBrowser::Ablauf);
    // Left-to-right order on screen is 4, 3, 5, 6, which is not numeric order; the arrow-key step
    // in focusChain goes from SSOption3 to SSOption5 because of it.
    const QStringList options = {"SSOption4", "SSOption3", "SSOption5", "SSOption6"};
    for (int i = 1; i < options.size(); ++i)
        QVERIFY(c.get<QRadioButton>(options[i - 1])->x() < c.get<QRadioButton>(options[i])->x());
    // Fifty formats, index 0 to 49; index 60 in dateFormatOutOfListSkipped falls past the end.
    QCOMPARE(c.combo()->count(), 50);
    QCOMPARE(c.combo()->itemText(49), QStringLiteral("dddd, dd.mm.yyyy"));
    // The standard collection path can be changed only through cmdDLGOpen, not by typing.
    QCOMPARE(c.field(QStringLiteral("txtstdVor"))->isReadOnly(), true);
    // Five panels: ready, busy, message, time (switched on at the start), date.
    QVERIFY(w.findChild<QLabel *>(QStringLiteral("readyIndicator"))->isVisible());
    QVERIFY(!w.findChild<QLabel *>(QStringLiteral("busyIndicator"))->isVisible());
    // The time and date panels show the fixed clock from the start, so their texts are known.
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("panel4"))->text(), QStringLiteral("12:00"));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("panel5"))->text(), QStringLiteral("05.03.1997"));
    // Each caption has the room of its whole text, on every tab.
    for (int tab = 0; tab < w.tabs()->count(); ++tab) {
        c.showTab(tab);
        // Lets the tab switch lay out its page, so the widths read below are those on screen.
        QCoreApplication::processEvents();
        for (QAbstractButton *b : w.findChildren<QAbstractButton *>()) {
            // Tool buttons are skipped; for every other visible button with text, the width must
            // reach the size hint, so no caption is cut.
            if (!b->isVisible() || b->text().isEmpty() || qobject_cast<QToolButton *>(b))
                continue;
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
        }
        for (QLabel *l : w.findChildren<QLabel *>()) {
            // Labels that wrap, and the Infobox, have no single-line width to compare against;
            // infoLineShowsEveryTextWhole checks the Infobox on its own.
            if (!l->isVisible() || l->text().isEmpty() || l->wordWrap() || l->objectName() == QLatin1String("Infobox"))
                continue;
            QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text()));
        }
    }
}

void TestCentreWindow::positionIsClamped()
{
    // Both stored values lie outside the screen: top 99999 is far below it and Left -500 is left
    // of it.
    setBrowser("top", "99999");
    setBrowser("Left", "-500");
    Centre c;
    frmBrowser &w = c.start();
    const QRect area = w.screen()->availableGeometry();
    // A top that is too large moves the window up until its frame's bottom edge touches the area's
    // bottom edge: y = bottom + 1 - frame height (QRect::bottom is the last pixel row, so the +1
    // is needed).
    QCOMPARE(w.pos().y(), area.bottom() + 1 - w.frameGeometry().height());
    // A negative Left is raised to the area's left edge.
    QCOMPARE(w.pos().x(), area.left());
}

void TestCentreWindow::windowStateSevenKept()
{
    // 7 names none of the four start options, so none is checked, and closing writes the 7 back
    // unchanged instead of a default.
    setBrowser("Startqav", "7");
    Centre c;
    c.start();
    for (const char *name : {"SSOption3", "SSOption4", "SSOption5", "SSOption6"})
        QVERIFY2(!c.get<QRadioButton>(QLatin1String(name))->isChecked(), name);
    QVERIFY(c.close());
    QCOMPARE(browser("StartQAV"), QStringLiteral("7"));
}

void TestCentreWindow::storedTextsShownWhole()
{
    // The field of the most collections takes two characters from the keyboard, but a longer
    // stored text is neither cut nor changed by a save.
    setBrowser("MaxSam", "100");
    Centre c;
    c.start();
    QCOMPARE(c.field(QStringLiteral("txtAnzahlS"))->text(), QStringLiteral("100"));
    QVERIFY(c.close());
    QCOMPARE(browser("MaxSam"), QStringLiteral("100"));
}

void TestCentreWindow::dateFormatOutOfListSkipped()
{
    // 60 lies past the last list index 49. The other keys in the same store still load, as the
    // checks below show.
    setBrowser("Datumformat", "60");
    setBrowser("NoBild", "0");
    setBrowser("ShowLLT", "0");
    setBrowser("Sound1", "/x/treffer.wav");
    Centre c;
    c.start();
    QVERIFY(!c.check("chkNoBild")->isChecked());
    QVERIFY(!c.check("chkShowLLT")->isChecked());
    QCOMPARE(c.field(QStringLiteral("sndDatei(1)"))->text(), QStringLiteral("/x/treffer.wav"));
    // A stored path selects "file" for its slot even though nothing exists at that path.
    QVERIFY(c.get<QRadioButton>(QStringLiteral("optDatei(1)"))->isChecked());
    // The index selects nothing; the box shows the format the output uses (its default here)
    // instead of an empty one, whose save would take every date out of the output.
    QCOMPARE(c.combo()->currentText(), QStringLiteral("dd.mm.yyyy"));
    QVERIFY(c.close());
    QCOMPARE(browser("Datumformatierung"), QStringLiteral("dd.mm.yyyy"));
}

void TestCentreWindow::handEditedSwitchesKeepTheirMeaning()
{
    // The output takes "-1" and "1.0" as on: so does the box, and closing keeps them on.
    setBrowser("Rem", "-1");
    setBrowser("Sternzeichen", "1.0");
    // "abc" is no number and reads as off.
    setBrowser("Wochentag", "abc");
    Centre c;
    c.start();
    QVERIFY(c.check("chkRem")->isChecked());
    QVERIFY(c.check("chkSZ")->isChecked());
    QVERIFY(!c.check("chkWotag")->isChecked());
    QVERIFY(c.close());
    // switchIs compares meaning, not text, so closing may write these values as stored or in
    // another form that means the same.
    QVERIFY(switchIs(browser("Rem"), SwitchTest::IsTrue));
    QVERIFY(switchIs(browser("Sternzeichen"), SwitchTest::IsTrue));
    QVERIFY(!switchIs(browser("Wochentag"), SwitchTest::IsTrue));
}

void TestCentreWindow::numberFieldsOnLeave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved");
    // Basis is limited to -28..28: 30 becomes 28 and -40 becomes -28, both on screen and in the
    // store.
    QTest::newRow("basis 30") << "txtBasis"
                              << "30"
                              << "28"
                              << "28";
    QTest::newRow("basis -40") << "txtBasis"
                               << "-40"
                               << "-28"
                               << "-28";
    // Text that is no number stays on screen as typed, but the store gets the number its leading
    // digits give: "abc" gives 0, "12abc" gives 12, "2.7" gives 2.
    QTest::newRow("basis abc") << "txtBasis"
                               << "abc"
                               << "abc"
                               << "0";
    // An emptied field shows 0 once it is left.
    QTest::newRow("basis empty") << "txtBasis"
                                 << ""
                                 << "0"
                                 << "0";
    QTest::newRow("basis 12abc") << "txtBasis"
                                 << "12abc"
                                 << "12abc"
                                 << "12";
    QTest::newRow("basis 2.7") << "txtBasis"
                               << "2.7"
                               << "2.7"
                               << "2";
    // The count is limited to 0..25: 26 becomes 25 and -5 becomes 0.
    QTest::newRow("count 26") << "txtAnzahlS"
                              << "26"
                              << "25"
                              << "25";
    QTest::newRow("count -5") << "txtAnzahlS"
                              << "-5"
                              << "0"
                              << "0";
    QTest::newRow("count empty") << "txtAnzahlS"
                                 << ""
                                 << "0"
                                 << "0";
    // Unlike Basis, the count keeps text that is no number both on screen and in the store.
    QTest::newRow("count ab") << "txtAnzahlS"
                              << "ab"
                              << "ab"
                              << "ab";
    // Typing stops after two characters, so the third key of "123" is lost and 12 stays.
    QTest::newRow("count three typed") << "txtAnzahlS"
                                       << "123"
                                       << "12"
                                       << "12";
}

void TestCentreWindow::numberFieldsOnLeave()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    Centre c;
    frmBrowser &w = c.start();
    // Basis lives on the Ablauf tab and the count on the Kontrolle tab; the field's tab must be
    // current for it to take focus.
    c.showTab(name == QLatin1String("txtBasis") ? frmBrowser::Ablauf : frmBrowser::Kontrolle);
    QLineEdit *field = c.field(name);
    field->setFocus(Qt::MouseFocusReason);
    // Offscreen, focus can arrive through the event loop a little later, so the test waits for it
    // before typing.
    QVERIFY(QTest::qWaitFor([&] { return field->hasFocus(); }));
    // Select all and Delete empty the field first, so the typed text replaces the default instead
    // of being appended to it.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, typed);
    // Tab goes to the window, which moves focus to the next widget; losing focus runs the field's
    // checks, so `shown` holds after this key.
    QTest::keyClick(&w, Qt::Key_Tab);
    QVERIFY(!field->hasFocus());
    QCOMPARE(field->text(), shown);
    QVERIFY(c.close());
    QCOMPARE(browser(name == QLatin1String("txtBasis") ? "Basisvorschau" : "MaxSam"), saved);
}

void TestCentreWindow::closingLeavesTheFocusedField_data()
{
    // Same columns and rows as numberFieldsOnLeave, so both ways of leaving the field must give
    // the same results.
    numberFieldsOnLeave_data();
}

void TestCentreWindow::closingLeavesTheFocusedField()
{
    // The same rows as leaving the field by Tab: closing the window with the focus still in
    // the field runs the same checks.
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    Centre c;
    c.start();
    c.showTab(name == QLatin1String("txtBasis") ? frmBrowser::Ablauf : frmBrowser::Kontrolle);
    QLineEdit *field = c.field(name);
    field->setFocus(Qt::MouseFocusReason);
    QVERIFY(QTest::qWaitFor([&] { return field->hasFocus(); }));
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, typed);
    // No Tab is sent, so the checks run because of closing itself, and they must run before the
    // save, since the saved value is the corrected one.
    QVERIFY(c.close());
    QCOMPARE(field->text(), shown);
    QCOMPARE(browser(name == QLatin1String("txtBasis") ? "Basisvorschau" : "MaxSam"), saved);
}

void TestCentreWindow::enterMovesOn()
{
    Centre c;
    c.start();
    c.showTab(frmBrowser::Ablauf);
    QLineEdit *basis = c.field(QStringLiteral("txtBasis"));
    basis->setFocus(Qt::MouseFocusReason);
    QVERIFY(QTest::qWaitFor([&] { return basis->hasFocus(); }));
    // Focus alone puts the allowed range into the info line.
    QCOMPARE(c.window->infoText(), QStringLiteral(" Werte zwischen -28 und +28 zulässig !"));
    basis->selectAll();
    // selectAll makes "99" replace the 7 shown; Return then clamps it to 28 and moves on as Tab
    // would, to chkVersTest, the next widget in the Ablauf focus chain.
    QTest::keyClicks(basis, QStringLiteral("99"));
    QTest::keyClick(basis, Qt::Key_Return);
    QVERIFY(c.check("chkVersTest")->hasFocus());
    QCOMPARE(basis->text(), QStringLiteral("28"));

    c.showTab(frmBrowser::Kontrolle);
    QLineEdit *count = c.field(QStringLiteral("txtAnzahlS"));
    count->setFocus(Qt::MouseFocusReason);
    QVERIFY(QTest::qWaitFor([&] { return count->hasFocus(); }));
    QCOMPARE(c.window->infoText(), QStringLiteral("Die erste bis 25 Stck. zulässig. (Ressourchen!)"));
    // Key_Enter (keypad) moves on like Key_Return, here to chkLeerlauf, the widget that follows
    // txtAnzahlS in the Kontrolle chain.
    QTest::keyClick(count, Qt::Key_Enter);
    QVERIFY(c.check("chkLeerlauf")->hasFocus());
}

void TestCentreWindow::dependentBoxes()
{
    Centre c;
    c.start();
    c.showTab(frmBrowser::Kontrolle);
    // chkLLTSA is shown only while chkLeerlauf is checked, and chkMultiLL only while
    // chkdatecontrol is checked.
    QVERIFY(c.check("chkLLTSA")->isVisible());
    clickBox(c.check("chkLeerlauf"));
    QVERIFY(!c.check("chkLeerlauf")->isChecked());
    QVERIFY(!c.check("chkLLTSA")->isVisible());
    QVERIFY(c.check("chkMultiLL")->isVisible());
    clickBox(c.check("chkdatecontrol"));
    QVERIFY(!c.check("chkMultiLL")->isVisible());
    QVERIFY(c.close());
    QCOMPARE(browser("Leerlauftest"), QStringLiteral("0"));
    // A box hidden by its parent keeps its value: LeerlauftestSA is still written as 1.
    // MultiLLTest was unchecked by default, so it writes 0.
    QCOMPARE(browser("LeerlauftestSA"), QStringLiteral("1"));
    QCOMPARE(browser("Datumkontrolle"), QStringLiteral("0"));
    QCOMPARE(browser("MultiLLTest"), QStringLiteral("0"));

    // Loaded hidden: the box keeps its stored state.
    setBrowser("Leerlauftest", "0");
    setBrowser("LeerlauftestSA", "0");
    Centre again;
    again.start();
    again.showTab(frmBrowser::Kontrolle);
    QVERIFY(again.check("chkLLTSA")->isHidden());
    QVERIFY(!again.check("chkLLTSA")->isChecked());
    clickBox(again.check("chkLeerlauf"));
    // Checking the parent box again shows the hidden box, still unchecked.
    QVERIFY(again.check("chkLLTSA")->isVisible());
}

void TestCentreWindow::dateExample()
{
    Centre c;
    c.start();
    c.showTab(frmBrowser::Ausgabe);
    // The example is the fixed clock's day in the selected format; the three-letter month gets the
    // German short name with a dot.
    QCOMPARE(c.example(), QStringLiteral("5. Mär. 1997"));
    c.combo()->setCurrentIndex(c.combo()->findText(QStringLiteral("dd.mm.yyyy")));
    QCOMPARE(c.example(), QStringLiteral("05.03.1997"));
    // A format of the user's own shows as it is typed.
    c.combo()->setFocus();
    c.combo()->lineEdit()->selectAll();
    // keyClicks replaces the selected text one key at a time, and the example follows the text as
    // typed, not only when a list entry is chosen.
    QTest::keyClicks(c.combo(), QStringLiteral("yyyy-mm-dd"));
    QCOMPARE(c.example(), QStringLiteral("1997-03-05"));
    QTest::keyClick(c.combo(), Qt::Key_Return);
    // Return in an editable box would normally add the text as an item; the list stays at 50.
    QCOMPARE(c.combo()->count(), 50); // nothing added to the list
    QVERIFY(c.close());
    QCOMPARE(browser("Datumformatierung"), QStringLiteral("yyyy-mm-dd"));
    // Index -1 in Datumformat marks a format of the user's own, with its text in
    // Datumformatierung.
    QCOMPARE(browser("Datumformat"), QStringLiteral("-1"));
}

void TestCentreWindow::emptiedDateFormatKeepsTheStored_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("format");
    // One row is stored as a list entry (index 23 with its text), the other as an own format
    // (index -1).
    QTest::newRow("list entry") << "23"
                                << "dd.mm.yyyy";
    QTest::newRow("own format") << "-1"
                                << "yyyy-mm-dd";
}

void TestCentreWindow::emptiedDateFormatKeepsTheStored()
{
    QFETCH(QString, index);
    QFETCH(QString, format);
    setBrowser("Datumformat", index);
    setBrowser("Datumformatierung", format);
    Centre c;
    c.start();
    c.showTab(frmBrowser::Ausgabe);
    QCOMPARE(c.combo()->currentText(), format);
    c.combo()->setFocus(Qt::MouseFocusReason);
    QVERIFY(QTest::qWaitFor([&] { return c.combo()->hasFocus(); }));
    // Ctrl+A selects the box's whole text and Backspace removes it, so the box is empty when it is
    // closed.
    QTest::keyClick(c.combo(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(c.combo(), Qt::Key_Backspace);
    QCOMPARE(c.combo()->currentText(), QString());
    QVERIFY(c.close());
    // Closing with an empty box writes back the index and format that were stored, not an empty
    // format.
    QCOMPARE(browser("Datumformat"), index);
    QCOMPARE(browser("Datumformatierung"), format);
}

void TestCentreWindow::startSound_data()
{
    QTest::addColumn<QString>("sound");
    QTest::addColumn<bool>("plays");
    QTest::newRow("on") << "1" << true;
    QTest::newRow("off") << "0" << false;
    QTest::newRow("missing key") << QString() << true;
    QTest::newRow("not exactly 1") << " 1" << false;
}

void TestCentreWindow::startSound()
{
    QFETCH(QString, sound);
    QFETCH(bool, plays);
    // The directory and the wave file in it are removed when dir goes out of scope at the end of
    // the test.
    QTemporaryDir dir;
    const QString wave = dir.filePath(QStringLiteral("start.wav"));
    QVERIFY(writeFile(wave, silentWave(50)));
    // A null sound leaves the key out of the store entirely, which differs from storing an empty
    // text.
    if (!sound.isNull())
        setBrowser("Sound", sound);
    // Slot 0 holds the sound for the start of the centre, so start() plays it or not depending on
    // the switch.
    setBrowser("Sound0", wave);
    Centre c;
    c.start();
    QCOMPARE(c.played, plays ? QStringList{wave} : QStringList());
    // "&Testen" plays whatever the switch says.
    c.showTab(frmBrowser::Klang);
    c.played.clear();
    // The test button plays its slot's file even where the switch kept start() silent.
    QTest::mouseClick(c.get<QPushButton>(QStringLiteral("cdmKlangTest(0)")), Qt::LeftButton);
    QCOMPARE(c.played, QStringList{wave});
    // Playing an existing file raises no dialog.
    QVERIFY(c.dialogs->records().isEmpty());
}

void TestCentreWindow::soundSlotControls()
{
    setBrowser("Sound2", "/x/fehlt.wav");
    Centre c;
    c.start();
    c.showTab(frmBrowser::Klang);
    // A stored missing file: nothing reported at the start.
    QVERIFY(c.dialogs->records().isEmpty());
    QLineEdit *field = c.field(QStringLiteral("sndDatei(1)"));
    auto *test = c.get<QPushButton>(QStringLiteral("cdmKlangTest(1)"));
    // Typing into the slot selects "file" and enables the test button. Erasing the text again
    // leaves both that way, and a test with an empty path plays nothing.
    QTest::keyClicks(field, QStringLiteral("a"));
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(field->text(), QString());
    QVERIFY(c.get<QRadioButton>(QStringLiteral("optDatei(1)"))->isChecked());
    QVERIFY(test->isEnabled());
    QTest::mouseClick(test, Qt::LeftButton);
    QVERIFY(c.played.isEmpty());

    auto *none = c.get<QRadioButton>(QStringLiteral("optKeinSound(2)"));
    // Choosing "no sound" empties the slot's path and disables its test button.
    QTest::mouseClick(none, Qt::LeftButton);
    QCOMPARE(c.field(QStringLiteral("sndDatei(2)"))->text(), QString());
    QVERIFY(none->isChecked());
    QVERIFY(!c.get<QPushButton>(QStringLiteral("cdmKlangTest(2)"))->isEnabled());
    // The slot controls change only the window; the store changes when the window closes and
    // writes empty paths for both slots.
    QCOMPARE(browser("Sound2"), QStringLiteral("/x/fehlt.wav")); // until the save
    QVERIFY(c.close());
    QCOMPARE(browser("Sound1"), QString());
    QCOMPARE(browser("Sound2"), QString());
}

void TestCentreWindow::browseWritesItsKeyAtOnce()
{
    Centre c;
    c.start();
    c.showTab(frmBrowser::Klang);
    c.field(QStringLiteral("sndDatei(0)"))->setText(QStringLiteral("ungesichert"));
    // The file chooser returns this path at once when opened.
    c.dialogs->answerText(QStringLiteral("/klang/ende.wav"));
    QTest::mouseClick(c.get<QToolButton>(QStringLiteral("cmdWavOpen(2)")), Qt::LeftButton);
    QCOMPARE(c.field(QStringLiteral("sndDatei(2)"))->text(), QStringLiteral("/klang/ende.wav"));
    QVERIFY(c.get<QRadioButton>(QStringLiteral("optDatei(2)"))->isChecked());
    QVERIFY(c.get<QPushButton>(QStringLiteral("cdmKlangTest(2)"))->isEnabled());
    // Browsing writes its own slot's key immediately; the edit to slot 0 stays unsaved and its key
    // is still missing.
    QCOMPARE(browser("Sound2"), QStringLiteral("/klang/ende.wav"));
    QCOMPARE(browser("Sound0"), QStringLiteral("<none>"));
    // After the chooser closes, the status panel is back to "Bereit.".
    QCOMPARE(c.window->statusText(), QStringLiteral("Bereit."));
}

void TestCentreWindow::saveAndReadButtons()
{
    Centre c;
    c.start();
    c.showTab(frmBrowser::Einstellungen);
    // setText and setChecked act on widgets of tabs that are not shown; only the toolbar buttons
    // need the Einstellungen tab.
    c.field(QStringLiteral("txtBasis"))->setText(QStringLiteral("14"));
    c.check("chkRem")->setChecked(false);
    auto *save = c.get<QToolButton>(QStringLiteral("tbrSichern_1"));
    auto *read = c.get<QToolButton>(QStringLiteral("tbrLesen_1"));
    QCOMPARE(save->text(), QStringLiteral("Sichern der Einstellungen "));
    QCOMPARE(read->text(), QStringLiteral(" Lesen  der Einstellungen "));
    QCOMPARE(save->toolTip(), QStringLiteral("sichert Ihre Einstellungen sofort, ohne zu beenden"));
    QCOMPARE(read->toolTip(), QStringLiteral("Stellt die  alten, gesicherten Werte wieder her"));
    // Saving writes the edited values while the window stays open.
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(browser("Basisvorschau"), QStringLiteral("14"));
    QCOMPARE(browser("Rem"), QStringLiteral("0"));
    QVERIFY(c.window->isVisible());

    c.field(QStringLiteral("txtBasis"))->setText(QStringLiteral("-3"));
    c.check("chkRem")->setChecked(true);
    // Reading replaces the edits in the window with the stored values 14 and unchecked, and leaves
    // the window not busy.
    QTest::mouseClick(read, Qt::LeftButton);
    QCOMPARE(c.field(QStringLiteral("txtBasis"))->text(), QStringLiteral("14"));
    QVERIFY(!c.check("chkRem")->isChecked());
    QVERIFY(!c.window->isBusy());
}

void TestCentreWindow::standardCollectionButton()
{
    Centre c;
    c.start();
    c.showTab(frmBrowser::Ablauf);
    QString statusWhileOpen;
    bool busyWhileOpen = false;
    // onShow runs while the chooser is open, so it captures the status text and the busy flag at
    // that moment.
    c.dialogs->onShow = [&](const DialogRecord &) {
        statusWhileOpen = c.window->statusText();
        busyWhileOpen = c.window->isBusy();
    };
    // A cancelled chooser leaves the field's path unchanged.
    c.dialogs->answerCancel();
    QTest::mouseClick(c.get<QToolButton>(QStringLiteral("cmdDLGOpen")), Qt::LeftButton);
    QCOMPARE(statusWhileOpen, QStringLiteral(" Auswahl der Standardsammlung"));
    QVERIFY(busyWhileOpen);
    QCOMPARE(c.field(QStringLiteral("txtstdVor"))->text(), QStringLiteral("Jahrestage.qav"));
    c.dialogs->answerText(QStringLiteral("/home/u/Freunde.qav"));
    QTest::mouseClick(c.get<QToolButton>(QStringLiteral("cmdDLGOpen")), Qt::LeftButton);
    QCOMPARE(c.field(QStringLiteral("txtstdVor"))->text(), QStringLiteral("/home/u/Freunde.qav"));
    QCOMPARE(c.window->statusText(), QStringLiteral("Bereit."));
    QVERIFY(!c.window->isBusy());
    // A chosen collection fills the field only; unlike a sound path, it reaches the store when the
    // window closes.
    QCOMPARE(browser("Standardsammlung"), QStringLiteral("<none>"));
    QVERIFY(c.close());
    QCOMPARE(browser("Standardsammlung"), QStringLiteral("/home/u/Freunde.qav"));
}

void TestCentreWindow::infoLine()
{
    Centre c;
    frmBrowser &w = c.start();
    // Moves the mouse to a widget, to its centre unless a point is given; processEvents delivers
    // the enter event before the info text is read.
    auto hover = [&](QWidget *widget, QPoint at = QPoint()) {
        QTest::mouseMove(widget, at.isNull() ? widget->rect().center() : at);
        QCoreApplication::processEvents();
        return w.infoText();
    };
    QCOMPARE(hover(c.get<QPushButton>(QStringLiteral("SSCommand4"))), QStringLiteral(" Öffnet die Ausgabe"));
    QCOMPARE(hover(c.get<QPushButton>(QStringLiteral("cmdSammlung"))), QStringLiteral(" Öffnet die Sammlung"));
    QCOMPARE(hover(c.get<QLabel>(QStringLiteral("Infobox"))),
             QStringLiteral(" Ich zeige aktuelle Quickinfos zum Objekt "));
    // The bare background between the tabs and the bottom row clears it.
    QWidget *background = w.centralWidget();
    const QRect tabs = w.tabs()->geometry();
    // A point two pixels below the tab widget lies on the central widget's bare background, and
    // hovering there empties the info line.
    QCOMPARE(hover(background, QPoint(tabs.center().x(), tabs.bottom() + 2)), QString());

    c.showTab(frmBrowser::Ausgabe);
    QCOMPARE(hover(c.check("chkRem")), QStringLiteral("Bemerkungen / Notizen mit ausgeben"));
    QCOMPARE(hover(c.get<QLabel>(QStringLiteral("FormatBeispiel"))),
             QStringLiteral("So zeigt sich jedes Datum in der Ausgabe."));
    c.showTab(frmBrowser::Kontrolle);
    QCOMPARE(hover(c.field(QStringLiteral("txtAnzahlS"))),
             QStringLiteral("Werte bis 5 ok, bis 25 zulässig. (Ressourchen!)"));
    c.showTab(frmBrowser::Klang);
    QCOMPARE(hover(c.get<QToolButton>(QStringLiteral("cmdWavOpen(1)"))),
             QStringLiteral("Öffnet Dialog zur Dateiauswahl"));
    QCOMPARE(hover(c.check("chkAkuHinw")), QStringLiteral(" ein Häkchen zeigt an, daß Signale ertönen sollen"));
    c.showTab(frmBrowser::Ablauf);
    // Focus alone, without hovering, puts an option's text in the info line.
    c.get<QRadioButton>(QStringLiteral("SSOption6"))->setFocus(Qt::MouseFocusReason);
    QCOMPARE(w.infoText(), QStringLiteral(" startet die Ausgabe wie diese beendet wurde"));
    c.showTab(frmBrowser::Informationen);
    // A click on the info picture shows how to save and close.
    QTest::mouseClick(c.get<QLabel>(QStringLiteral("picInfo")), Qt::LeftButton);
    QCOMPARE(w.infoText(), QStringLiteral("Zum beenden und sichern Ihrer Einstellungen: [X] aus Titelzeile"));
}

void TestCentreWindow::infoLineShowsEveryTextWhole()
{
    Centre c;
    frmBrowser &w = c.start();
    // Every text the window puts into the info line: those of the mouse over each control,
    // those of the focus, and those of its commands.
    QSet<QString> texts = {QStringLiteral(" starte Ausgabe.. Moment .."), QStringLiteral(" starte Sammler.. Moment .."),
                           QStringLiteral(" Sichert Einstellungen .."), QStringLiteral(" beende Kontrollcenter"),
                           QStringLiteral("Zum beenden und sichern Ihrer Einstellungen: [X] aus Titelzeile")};
    for (int tab = 0; tab < w.tabs()->count(); ++tab) {
        c.showTab(tab);
        // Each visible widget gets an enter event, and those that take Tab focus are also focused;
        // clearing the line before each step means an empty result is kept as "no text" and
        // removed later.
        for (QWidget *widget : w.findChildren<QWidget *>()) {
            if (!widget->isVisible())
                continue;
            w.setInfoText(QString());
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(widget, &enter);
            texts << w.infoText();
            if (widget->focusPolicy() & Qt::TabFocus) {
                w.setInfoText(QString());
                widget->setFocus(Qt::OtherFocusReason);
                texts << w.infoText();
            }
        }
    }
    texts.remove(QString());
    QVERIFY(texts.contains(QStringLiteral("Häkchen = Prüft auch die ersten .. Sammlungen gemäß Mehrfachkontrolle")));
    QVERIFY(texts.contains(QStringLiteral(" Werte zwischen -28 und +28 zulässig !")));
    // At least 35 different texts must be collected, so the check below does not pass on a short
    // set.
    QVERIFY2(texts.size() >= 35, qPrintable(QString::number(texts.size())));

    auto *line = c.get<QLabel>(QStringLiteral("Infobox"));
    const QSize size = line->size();
    // contentsRect already leaves out the frame; the margin is taken off on each of the four sides
    // to give the room the text may use.
    const QRect room = line->contentsRect().adjusted(line->margin(), line->margin(), -line->margin(), -line->margin());
    for (const QString &text : std::as_const(texts)) {
        w.setInfoText(text);
        QCoreApplication::processEvents();
        QCOMPARE(line->size(), size); // the window keeps its size
        // Each text is measured wrapped into that room; any part outside it would be cut.
        const QRect used = line->fontMetrics().boundingRect(room, int(line->alignment()) | Qt::TextWordWrap, text);
        QVERIFY2(room.contains(used), qPrintable(text));
        // Where the label wraps, the height it needs at its current width must fit the height it
        // has.
        QVERIFY2(!line->wordWrap() || line->heightForWidth(line->width()) <= line->height(), qPrintable(text));
    }
}

void TestCentreWindow::readyWhenActivated()
{
    Centre c;
    frmBrowser &w = c.start();
    // Any status text is replaced by "Bereit." when the window is activated.
    w.setStatusText(QStringLiteral("anders"));
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&w, &activate);
    QCOMPARE(w.statusText(), QStringLiteral("Bereit."));
}

void TestCentreWindow::accessibleNames()
{
    Centre c;
    frmBrowser &w = c.start();
    auto nameOf = [](QWidget *widget) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
        return a ? a->text(QAccessible::Name) : QString();
    };
    for (QWidget *widget : w.findChildren<QWidget *>()) {
        // Only buttons, line edits and combo boxes must have a name a screen reader can say.
        if (!qobject_cast<QAbstractButton *>(widget) && !qobject_cast<QLineEdit *>(widget) &&
            !qobject_cast<QComboBox *>(widget))
            continue;
        if (qobject_cast<QLineEdit *>(widget) && qobject_cast<QComboBox *>(widget->parentWidget()))
            continue; // the combo box's own editor
        if (widget->objectName().startsWith(QLatin1String("qt_")))
            continue; // Qt's own parts (tab scroll buttons, toolbar extension)
        QVERIFY2(!nameOf(widget).trimmed().isEmpty(), qPrintable(widget->objectName()));
    }
    // Text fields are named by their labels.
    QCOMPARE(nameOf(c.field(QStringLiteral("txtstdVor"))), QStringLiteral("Standardsammlung"));
    QCOMPARE(nameOf(c.field(QStringLiteral("txtBasis"))), QStringLiteral("Tage als Basisvorschau"));
    QCOMPARE(nameOf(c.field(QStringLiteral("txtAnzahlS"))),
             QStringLiteral("Sammlungen als Maximum für die Mehrfachkontrolle "));
    QVERIFY(nameOf(c.field(QStringLiteral("sndDatei(2)"))).contains(QLatin1String("Keine Ausgabe")));
    QCOMPARE(nameOf(c.get<QToolButton>(QStringLiteral("cmdWavOpen(0)"))),
             QStringLiteral("Öffnet Dialog zur Dateiauswahl"));
}

void TestCentreWindow::changingLabelsExposeTheirText()
{
    Centre c;
    frmBrowser &w = c.start();
    // Returns a label's accessible name, the text a screen reader says for it.
    auto nameOf = [&](const char *label) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(c.get<QLabel>(QLatin1String(label)));
        return a ? a->text(QAccessible::Name) : QString();
    };
    // Each label as its text changes, as the user sees it change.
    c.showTab(frmBrowser::Ausgabe);
    // Hovering chkSZ changes the Infobox text, and its accessible name follows.
    QTest::mouseMove(c.check("chkSZ"), c.check("chkSZ")->rect().center());
    QCoreApplication::processEvents();
    QCOMPARE(nameOf("Infobox"), QStringLiteral("Sternzeichen mit ausgeben ?"));
    w.setStatusText(QStringLiteral(" Auswahl der Standardsammlung"));
    QCOMPARE(nameOf("panel3"), QStringLiteral(" Auswahl der Standardsammlung"));
    c.combo()->setCurrentIndex(c.combo()->findText(QStringLiteral("dd.mm.yyyy")));
    QCOMPARE(nameOf("FormatBeispiel"), QStringLiteral("05.03.1997"));
    // Moves the fixed clock forward by a day and a minute.
    c.clock.set(QDateTime(QDate(1997, 3, 6), QTime(0, 1)));
    // The clock panels follow once a second.
    QTRY_COMPARE(nameOf("panel4"), QStringLiteral("00:01"));
    QCOMPARE(nameOf("panel5"), QStringLiteral("06.03.1997"));
    // What each shows is still said, as its description.
    for (const auto &[label, description] :
         {std::pair{"Infobox", "Quickinfo"}, std::pair{"panel3", "Status"}, std::pair{"panel4", "Uhrzeit"},
          std::pair{"panel5", "Datum"}, std::pair{"FormatBeispiel", "Demo"}}) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(c.get<QLabel>(QLatin1String(label)));
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Description), QString::fromLatin1(description));
    }
}

void TestCentreWindow::failedSaveOnClose()
{
    Centre c;
    c.start();
    c.field(QStringLiteral("txtAnzahlS"))->setText(QStringLiteral("9"));
    // The store's file cannot be replaced: a folder stands in its place.
    const QString path = SettingsStore::instance().filePath();
    // A directory at the file's path makes writing the settings file fail.
    QVERIFY(QDir().mkpath(path));
    // The No answer to the message keeps the window open.
    c.dialogs->answer(MsgResult::No);
    QVERIFY(!c.close()); // kept open: nothing is lost
    // Exactly one Yes/No message, with No as its default and the failing path in its text.
    QCOMPARE(c.dialogs->messages().size(), 1);
    const DialogRecord box = c.dialogs->messages().first();
    QCOMPARE(box.title, QStringLiteral("QAV20-Zentrale: Einstellungen nicht gesichert"));
    QCOMPARE(box.buttons, MsgButtons::YesNo);
    QCOMPARE(box.defaultButton, MsgResult::No);
    QVERIFY(box.text.contains(path));

    // The button says so too, and the window stays as it was.
    c.showTab(frmBrowser::Einstellungen);
    // Saving by the button fails the same way but shows an Ok-only message and leaves the edited 9
    // in the field.
    QTest::mouseClick(c.get<QToolButton>(QStringLiteral("tbrSichern_1")), Qt::LeftButton);
    QCOMPARE(c.dialogs->messages().size(), 2);
    QCOMPARE(c.dialogs->messages().last().buttons, MsgButtons::Ok);
    QCOMPARE(c.field(QStringLiteral("txtAnzahlS"))->text(), QStringLiteral("9"));

    // Once the directory is gone, closing succeeds and writes the value typed before the failures.
    QVERIFY(QDir(path).removeRecursively());
    QVERIFY(c.close());
    QCOMPARE(browser("MaxSam"), QStringLiteral("9"));
}

void TestCentreWindow::focusChain()
{
    // Startqav 2 checks SSOption3, the only start option in the Ablauf chain. Sound1 selects
    // "file" in slot 1 and enables its test button; the disabled test buttons of slots 0 and 2 are
    // not in the Klang chain.
    setBrowser("Startqav", "2");
    setBrowser("Sound1", "/k/treffer.wav");
    Centre c;
    frmBrowser &w = c.start();
    // Every chain ends with the two buttons below the tabs and then the tab bar itself, which
    // stops the walk.
    const QStringList bottom = {"SSCommand4", "cmdSammlung", "qt_tabwidget_tabbar"};
    const QList<QStringList> chains = {
        {"txtstdVor", "cmdDLGOpen", "txtBasis", "chkVersTest", "SSOption3"},
        {"Combo1", "chkRem", "chkSZ", "chkWotag", "chkvergangZeit", "chkNoBild"},
        {"chkdatecontrol", "chkMultiLL", "txtAnzahlS", "chkLeerlauf", "chkLLTSA", "chkShowLLT", "optTrefferFenster",
         "chkAutostart"},
        {"chkAkuHinw", "optKeinSound(0)", "sndDatei(0)", "cmdWavOpen(0)", "optDatei(1)", "sndDatei(1)", "cmdWavOpen(1)",
         "cdmKlangTest(1)", "optKeinSound(2)", "sndDatei(2)", "cmdWavOpen(2)"},
        {"tbrSichern_1", "tbrLesen_1"},
        {"tbrInfo_1"},
    };
    // Six chains for the first six tabs; the Server tab is not walked.
    for (int tab = 0; tab < chains.size(); ++tab) {
        c.showTab(tab);
        w.tabs()->tabBar()->setFocus(Qt::TabFocusReason);
        QStringList chain;
        // The 30-step cap ends the loop if Tab never returns to the tab bar, and the compare below
        // then fails.
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            chain << QApplication::focusWidget()->objectName();
            if (QApplication::focusWidget() == w.tabs()->tabBar())
                break;
        }
        QCOMPARE(chain, chains[tab] + bottom);
    }
    // The arrow keys move between the options and select them.
    c.showTab(frmBrowser::Ablauf);
    auto *maximised = c.get<QRadioButton>(QStringLiteral("SSOption3"));
    maximised->setFocus(Qt::TabFocusReason);
    QCOMPARE(w.infoText(), QStringLiteral(" startet die Ausgabe maximiert"));
    // Right arrow goes from SSOption3 to SSOption5, its neighbour on screen, and selects it;
    // closing writes SSOption5 as "0".
    QTest::keyClick(maximised, Qt::Key_Right);
    QVERIFY(c.get<QRadioButton>(QStringLiteral("SSOption5"))->isChecked());
    QCOMPARE(w.infoText(), QStringLiteral(" startet die Ausgabe als Fenster"));
    QVERIFY(c.close());
    QCOMPARE(browser("StartQAV"), QStringLiteral("0"));
}

// How the controller reports a hit: the option the stored text stands for, written back
// unchanged until another option is chosen.
void TestCentreWindow::hitReportChoice_data()
{
    // An empty stored text means the key is not written before the start; an empty click means no
    // option is clicked.
    QTest::addColumn<QString>("stored"); // empty: never written
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("click"); // empty: none
    QTest::addColumn<QString>("written");
    QTest::newRow("never written") << ""
                                   << "optTrefferFenster"
                                   << ""
                                   << "0";
    QTest::newRow("notification") << "1"
                                  << "optTrefferMeldung"
                                  << ""
                                  << "1";
    QTest::newRow("both") << "2"
                          << "optTrefferBeides"
                          << ""
                          << "2";
    // " 2" with a leading space shows as "both", but since no option is chosen it is written back
    // unchanged.
    QTest::newRow("edited by hand, kept") << " 2"
                                          << "optTrefferBeides"
                                          << ""
                                          << " 2";
    // "x" shows as the window option and is also written back unchanged.
    QTest::newRow("no number: window, kept") << "x"
                                             << "optTrefferFenster"
                                             << ""
                                             << "x";
    QTest::newRow("chosen: notification") << ""
                                          << "optTrefferFenster"
                                          << "optTrefferMeldung"
                                          << "1";
    QTest::newRow("chosen: both") << "1"
                                  << "optTrefferMeldung"
                                  << "optTrefferBeides"
                                  << "2";
    // Clicking the option that is already shown counts as a choice and replaces "x" with "0".
    QTest::newRow("chosen: window") << "x"
                                    << "optTrefferFenster"
                                    << "optTrefferFenster"
                                    << "0";
}

void TestCentreWindow::hitReportChoice()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, click);
    QFETCH(QString, written);
    if (!stored.isEmpty())
        setBrowser("Treffermeldung", stored);
    Centre c;
    frmBrowser &w = c.start();
    c.showTab(frmBrowser::Kontrolle);
    QCOMPARE(c.get<QGroupBox>(QStringLiteral("frmeTreffer"))->title(), QStringLiteral("Bei einem Treffer"));
    for (const char *name : {"optTrefferFenster", "optTrefferMeldung", "optTrefferBeides"})
        QCOMPARE(c.get<QRadioButton>(QLatin1String(name))->isChecked(), shown == QLatin1String(name));
    if (!click.isEmpty())
        QTest::mouseClick(c.get<QRadioButton>(click), Qt::LeftButton);
    QVERIFY(c.close());
    QCOMPARE(browser("Treffermeldung"), written);
    // The controller takes the written text as the option showed it.
    const QString last = click.isEmpty() ? shown : click;
    const HitReport expected = last == QLatin1String("optTrefferMeldung")  ? HitReport::Notification
                               : last == QLatin1String("optTrefferBeides") ? HitReport::Both
                                                                           : HitReport::Window;
    // hitReportOf reads the text as the controller does, so " 2" must come out as Both and "x" as
    // Window.
    QCOMPARE(hitReportOf(readText(setting::controller::Treffermeldung)), expected);
    Q_UNUSED(w);
}

// The keyboard: Alt letters no other caption of the window uses, the arrow keys between the
// options, the info line for each, and the names a screen reader says.
void TestCentreWindow::hitReportKeys()
{
    Centre c;
    frmBrowser &w = c.start();
    c.showTab(frmBrowser::Kontrolle);
    // Every caption of the window, on every tab.
    QHash<QChar, QStringList> letters;
    // Every widget of the window on every tab, including hidden ones, is searched for its caption.
    for (QWidget *widget : w.findChildren<QWidget *>()) {
        QString text;
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            text = button->text();
        else if (auto *box = qobject_cast<QGroupBox *>(widget))
            text = box->title();
        else if (auto *label = qobject_cast<QLabel *>(widget))
            text = label->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        // The letter after the first "&" is the Alt key; a doubled "&&" is a literal ampersand and
        // is skipped. Letters are lowercased, so H and h count as one letter.
        if (amp >= 0 && amp + 1 < text.size() && text.at(amp + 1) != QLatin1Char('&'))
            letters[text.at(amp + 1).toLower()] << widget->objectName();
    }
    // r, h and i, the keys of the three hit options, must each belong to exactly one caption, or
    // Alt would not reach these options.
    for (const QChar letter : {QLatin1Char('r'), QLatin1Char('h'), QLatin1Char('i')})
        QVERIFY2(letters.value(letter).size() == 1, qPrintable(letters.value(letter).join(QLatin1Char(','))));

    auto *window = c.get<QRadioButton>(QStringLiteral("optTrefferFenster"));
    auto *notify = c.get<QRadioButton>(QStringLiteral("optTrefferMeldung"));
    auto *both = c.get<QRadioButton>(QStringLiteral("optTrefferBeides"));
    QTest::keyClick(&w, Qt::Key_H, Qt::AltModifier);
    // Alt+H checks the notification option and moves focus to it.
    QTRY_VERIFY(notify->isChecked()); // a mnemonic clicks a moment later
    QCOMPARE(QApplication::focusWidget(), notify);
    QCOMPARE(w.infoText(),
             QStringLiteral(
                 " Eine Benachrichtigung der Arbeitsfläche meldet den Treffer; \"Anzeigen\" öffnet die Ausgabe."));
    // Right arrow moves to the "both" option and checks it, and the info line follows the focus.
    QTest::keyClick(notify, Qt::Key_Right);
    QVERIFY(both->isChecked());
    QCOMPARE(w.infoText(), QStringLiteral(" Öffnet die Ausgabe und sendet zugleich eine Benachrichtigung."));
    QTest::keyClick(&w, Qt::Key_R, Qt::AltModifier);
    QTRY_VERIFY(window->isChecked());
    QCOMPARE(w.infoText(), QStringLiteral(" Der Kontrolleur öffnet bei einem Treffer das Fenster der Ausgabe."));
    QTest::keyClick(&w, Qt::Key_I, Qt::AltModifier);
    QTRY_VERIFY(both->isChecked());

    auto nameOf = [](QWidget *widget) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
        return a ? a->text(QAccessible::Name) : QString();
    };
    QCOMPARE(nameOf(window), QStringLiteral("Treffer: Ausgabefenster öffnen"));
    QCOMPARE(nameOf(notify), QStringLiteral("Treffer: Benachrichtigung senden"));
    QCOMPARE(nameOf(both), QStringLiteral("Treffer: Ausgabefenster und Benachrichtigung"));
    QVERIFY(c.close());
    QCOMPARE(browser("Treffermeldung"), QStringLiteral("2"));
}

// Builds the application and runs each private slot; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestCentreWindow)
#include "test_centre_window.moc"
