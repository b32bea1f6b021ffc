/*
 * Checks how a QLabel is made readable for a screen reader and how symbol numbers are named. After
 * announceLabel, the label's accessible name follows its shown text, and the role text passed in
 * becomes its description. test::AccessibilityEvents records the NameChanged events a screen
 * reader would hear. The data rows fix symbolName and symbolDescription, including numbers out of
 * range that read as symbol 56.
 */
#include "accessibilityevents.h"
#include "core/symbolnames.h"
#include "widgets/spokenlabel.h"

#include <QLabel>
#include <QTest>

using namespace qav;

class TestSpokenLabel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labelSaysWhatItShows();
    void sameTextIsSaidAgain();
    void symbolNames_data();
    void symbolNames();
};

void TestSpokenLabel::labelSaysWhatItShows()
{
    test::AccessibilityEvents heard;
    QLabel label(QStringLiteral("Bereit."));
    label.setAccessibleName(QStringLiteral("Hilfezeile"));
    label.show();
    announceLabel(&label, QStringLiteral("Hilfezeile"));
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&label);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Bereit."));
    QCOMPARE(a->text(QAccessible::Description), QStringLiteral("Hilfezeile"));
    // Drops the events from the setup, so only the following setText is counted.
    heard.clear();
    label.setText(QStringLiteral("Zahlen, Cursortasten möglich."));
    QCOMPARE(heard.names(&label, QAccessible::NameChanged),
             QStringList{QStringLiteral("Zahlen, Cursortasten möglich.")});
    // Emptied, the line still says what it is.
    label.clear();
    // An emptied label has an empty name but keeps its role as the description.
    QCOMPARE(a->text(QAccessible::Name), QString());
    QCOMPARE(a->text(QAccessible::Description), QStringLiteral("Hilfezeile"));
}

void TestSpokenLabel::sameTextIsSaidAgain()
{
    test::AccessibilityEvents heard;
    QLabel label;
    label.show();
    announceLabel(&label, QStringLiteral("Suchergebnis"));
    // Only the two announceText calls below are heard; each gives its own NameChanged event, even
    // with the same text.
    heard.clear();
    announceText(&label, QStringLiteral("1 Treffer: Anna"));
    announceText(&label, QStringLiteral("1 Treffer: Anna"));
    QCOMPARE(label.text(), QStringLiteral("1 Treffer: Anna"));
    QCOMPARE(heard.names(&label, QAccessible::NameChanged),
             (QStringList{QStringLiteral("1 Treffer: Anna"), QStringLiteral("1 Treffer: Anna")}));
}

void TestSpokenLabel::symbolNames_data()
{
    QTest::addColumn<int>("symbol");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    // The description adds the pictured object after the number only for some symbols, such as 3,
    // 4, 7 and 56; others give just "Symbol N".
    QTest::newRow("cake: its meaning") << 3 << "Geburtstag"
                                       << "Symbol 3: Geburtstagstorte";
    QTest::newRow("rings") << 4 << "Hochzeit"
                           << "Symbol 4: Eheringe";
    QTest::newRow("anchor: its picture") << 13 << "Anker"
                                         << "Symbol 13";
    QTest::newRow("card suit apart from the cross") << 44 << "Kreuz (Kartenspiel)"
                                                    << "Symbol 44";
    QTest::newRow("cross") << 7 << "Todestag"
                           << "Symbol 7: Kreuz";
    QTest::newRow("last of the chooser's first picture") << 51 << "Schreibende Hand"
                                                         << "Symbol 51";
    QTest::newRow("default") << 56 << "Sonstiges"
                             << "Symbol 56: Fragezeichen";
    // 0 and 57, both out of range, are named and described like 56.
    QTest::newRow("0 reads as 56") << 0 << "Sonstiges"
                                   << "Symbol 56: Fragezeichen";
    QTest::newRow("57 reads as 56") << 57 << "Sonstiges"
                                    << "Symbol 56: Fragezeichen";
}

void TestSpokenLabel::symbolNames()
{
    QFETCH(int, symbol);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QCOMPARE(symbolName(symbol), name);
    QCOMPARE(symbolDescription(symbol), description);
}

// Uses QTEST_MAIN, not the GUI-less form, because the tests create and show widgets.
QTEST_MAIN(TestSpokenLabel)
#include "test_spokenlabel.moc"
