/*
 * Tests the editor's field rules by feeding them inputs and comparing what they return. The rules
 * cover fieldKey for single key presses on the day, month, year, name and remark fields, and the
 * leave functions that tidy a field as the focus leaves it. They also cover unholdableHint and
 * withoutUnholdable for characters a collection cannot hold, and DateFromFields, which joins the
 * three date fields. Each data-driven test pairs a _data slot that builds named rows with a slot
 * of the same base name that fetches one row and compares; yearTyping chains fieldKey into
 * leaveYear to replay a whole typing session. Every rule that needs today's date gets the fixed
 * kToday, so expected values never drift.
 */
#include "collection/fieldrules.h"

#include <QTest>

using namespace qav;

// QTest::addColumn and QFETCH can only carry types known to the meta-type system, so these three
// enums must be declared here before any data row uses them.
Q_DECLARE_METATYPE(qav::EditorField)
Q_DECLARE_METATYPE(qav::KeyEffect)
Q_DECLARE_METATYPE(qav::EditorFocus)

namespace {

// The fixed "today" for every rule that falls back to or counts from the current date; rows such
// as "day empty: today's" (09) and "month empty: today's" (07) are worked out from it.
const QDate kToday(2024, 7, 9);

} // namespace

// Each private slot is a test case; a slot ending in _data is run by QtTest first and fills the
// table that the slot of the same base name then reads row by row.
class FieldRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One key on a field: what the key does, the text after it and where the focus goes.
    // `selected` means all of the text is selected (as on entering the field); otherwise
    // the insertion point stands at `cursor` (-1: at the end).
    void key_data()
    {
        // Columns in the order each row streams them: the field under test, its text and selection
        // or cursor before the key, the key as code plus text, then the expected effect, text and
        // focus target.
        QTest::addColumn<EditorField>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("selected");
        // Applied after the selection state is chosen, so a non-negative cursor overrides the end
        // position that atEnd sets.
        QTest::addColumn<int>("cursor");
        // Keys typed as characters use code 0 and carry the character in the text column;
        // navigation and control keys give a Qt key code, usually with the matching text.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<KeyEffect>("effect");
        QTest::addColumn<QString>("after");
        QTest::addColumn<EditorFocus>("moveTo");

        // One-letter aliases keep each row on about one line; they only stand for the enum values
        // named here.
        const auto D = EditorField::Day, M = EditorField::Month, Y = EditorField::Year, N = EditorField::Name,
                   R = EditorField::Remark;
        const auto S = EditorFocus::Stay;
        const int up = Qt::Key_Up, down = Qt::Key_Down, left = Qt::Key_Left, right = Qt::Key_Right,
                  enter = Qt::Key_Return, bs = Qt::Key_Backspace;

        // Day digits are accepted up to two characters; a third is refused and the text stays as
        // it was.
        QTest::newRow("day: digit into empty") << D << "" << false << -1 << 0 << "3" << KeyEffect::Accept << "3" << S;
        QTest::newRow("day: second digit") << D << "3" << false << -1 << 0 << "1" << KeyEffect::Accept << "31" << S;
        QTest::newRow("day: third digit refused")
            << D << "31" << false << -1 << 0 << "5" << KeyEffect::Refuse << "31" << S;
        // With everything selected, as when the field has just taken the focus, a digit replaces
        // the whole text rather than being refused as a third digit.
        QTest::newRow("day: digit replaces all")
            << D << "31" << true << -1 << 0 << "5" << KeyEffect::Accept << "5" << S;
        QTest::newRow("day: letter refused") << D << "1" << false << -1 << 0 << "a" << KeyEffect::Refuse << "1" << S;
        QTest::newRow("day: minus refused") << D << "" << false << -1 << 0 << "-" << KeyEffect::Refuse << "" << S;
        // Backspace with the cursor at the end removes the last character: "31" becomes "3".
        QTest::newRow("day: backspace") << D << "31" << false << -1 << bs << "\b" << KeyEffect::Accept << "3" << S;
        // Point, comma and Enter all close the day and ask for the focus to move to the month,
        // leaving the text untouched.
        QTest::newRow("day: point moves on")
            << D << "12" << false << -1 << 0 << "." << KeyEffect::MoveOn << "12" << EditorFocus::Month;
        QTest::newRow("day: comma moves on")
            << D << "12" << false << -1 << 0 << "," << KeyEffect::MoveOn << "12" << EditorFocus::Month;
        QTest::newRow("day: enter moves on")
            << D << "12" << false << -1 << enter << "\r" << KeyEffect::MoveOn << "12" << EditorFocus::Month;
        // Up and Right count forward and Down and Left count back, wrapping within 01..31: 31 up
        // gives 01, 01 down gives 31; results are always two digits, so 9 up gives 10 and an empty
        // field up gives 01.
        QTest::newRow("day: up from 31") << D << "31" << true << -1 << up << "" << KeyEffect::Replace << "01" << S;
        QTest::newRow("day: right from 31")
            << D << "31" << false << -1 << right << "" << KeyEffect::Replace << "01" << S;
        QTest::newRow("day: down from 01") << D << "01" << true << -1 << down << "" << KeyEffect::Replace << "31" << S;
        QTest::newRow("day: left from 1") << D << "1" << false << -1 << left << "" << KeyEffect::Replace << "31" << S;
        QTest::newRow("day: up from 9") << D << "9" << false << -1 << up << "" << KeyEffect::Replace << "10" << S;
        QTest::newRow("day: down from 15") << D << "15" << false << -1 << down << "" << KeyEffect::Replace << "14" << S;
        QTest::newRow("day: up from empty") << D << "" << false << -1 << up << "" << KeyEffect::Replace << "01" << S;
        // Tab is handed back to the widget (Pass) so normal focus traversal still works.
        QTest::newRow("day: tab passes") << D << "12" << false << -1 << int(Qt::Key_Tab) << "\t" << KeyEffect::Pass
                                         << "12" << S;

        // The month wraps within 01..12 the same way the day wraps within 01..31.
        QTest::newRow("month: up from 12") << M << "12" << true << -1 << up << "" << KeyEffect::Replace << "01" << S;
        QTest::newRow("month: down from 01")
            << M << "01" << true << -1 << down << "" << KeyEffect::Replace << "12" << S;
        QTest::newRow("month: right from 11")
            << M << "11" << true << -1 << right << "" << KeyEffect::Replace << "12" << S;
        // From the month, a point moves the focus on to the year, as a point moves from the day to
        // the month.
        QTest::newRow("month: point moves to the year")
            << M << "02" << false << -1 << 0 << "." << KeyEffect::MoveOn << "02" << EditorFocus::Year;
        QTest::newRow("month: third digit refused")
            << M << "12" << false << -1 << 0 << "1" << KeyEffect::Refuse << "12" << S;

        // A minus in the year, selected or empty, turns the field into the open year "----" and
        // sends the focus straight to the remark.
        QTest::newRow("year: minus gives the open year") << Y << "1965" << true << -1 << int(Qt::Key_Minus) << "-"
                                                         << KeyEffect::Replace << "----" << EditorFocus::Remark;
        QTest::newRow("year: minus in an empty field") << Y << "" << false << -1 << int(Qt::Key_Minus) << "-"
                                                       << KeyEffect::Replace << "----" << EditorFocus::Remark;
        QTest::newRow("year: fourth digit")
            << Y << "196" << false << -1 << 0 << "5" << KeyEffect::Accept << "1965" << S;
        QTest::newRow("year: fifth digit refused")
            << Y << "1965" << false << -1 << 0 << "1" << KeyEffect::Refuse << "1965" << S;
        QTest::newRow("year: digit replaces all")
            << Y << "2024" << true << -1 << 0 << "6" << KeyEffect::Accept << "6" << S;
        // Once the year is "----" further digits are refused; the test expects the text to stay
        // "----".
        QTest::newRow("year: digit on the open year refused")
            << Y << "----" << false << -1 << 0 << "1" << KeyEffect::Refuse << "----" << S;
        QTest::newRow("year: point refused") << Y << "19" << false << -1 << 0 << "." << KeyEffect::Refuse << "19" << S;
        QTest::newRow("year: enter moves to the remark")
            << Y << "1965" << false << -1 << enter << "\r" << KeyEffect::MoveOn << "1965" << EditorFocus::Remark;
        // The year counts over 0000..3300 and wraps at both ends: 3300 up gives 0000, 0000 down
        // gives 3300, and results are padded to four digits.
        QTest::newRow("year: up from 3300")
            << Y << "3300" << true << -1 << up << "" << KeyEffect::Replace << "0000" << S;
        QTest::newRow("year: down from 0000")
            << Y << "0000" << true << -1 << down << "" << KeyEffect::Replace << "3300" << S;
        QTest::newRow("year: up from 1999")
            << Y << "1999" << true << -1 << up << "" << KeyEffect::Replace << "2000" << S;
        // Left counts down like Down: "123" becomes "0122", padded to four digits.
        QTest::newRow("year: down from 123")
            << Y << "123" << false << -1 << left << "" << KeyEffect::Replace << "0122" << S;
        // Counting up from the open year gives a real year; the expected 2025 holds only with
        // kToday as passed here.
        QTest::newRow("year: up from the open year")
            << Y << "----" << true << -1 << up << "" << KeyEffect::Replace << "2025" << S;
        QTest::newRow("year: backspace") << Y << "1965" << false << -1 << bs << "\b" << KeyEffect::Accept << "196" << S;

        // Name and remark insert at the cursor: with "Hans" and cursor 2 the "x" lands between
        // "Ha" and "ns", giving "Haxns".
        QTest::newRow("name: letter") << N << "Ann" << false << -1 << 0 << "a" << KeyEffect::Accept << "Anna" << S;
        QTest::newRow("name: letter at the cursor")
            << N << "Hans" << false << 2 << 0 << "x" << KeyEffect::Accept << "Haxns" << S;
        QTest::newRow("name: umlaut") << N << "M" << false << -1 << 0 << "ü" << KeyEffect::Accept << "Mü" << S;
        // A double quote is refused in both name and remark; the key test expects a non-empty hint
        // for it.
        QTest::newRow("name: double quote refused")
            << N << "Max" << false << -1 << 0 << "\"" << KeyEffect::Refuse << "Max" << S;
        QTest::newRow("name: apostrophe") << N << "Max" << false << -1 << 0 << "'" << KeyEffect::Accept << "Max'" << S;
        // Enter in the name sends the focus to the day, and in the remark to the button.
        QTest::newRow("name: enter moves to the day")
            << N << "Max" << false << -1 << enter << "\r" << KeyEffect::MoveOn << "Max" << EditorFocus::Day;
        // Arrows and control characters such as the one Ctrl+C produces pass through to the widget
        // unchanged in the name field.
        QTest::newRow("name: arrow passes") << N << "Max" << false << -1 << left << "" << KeyEffect::Pass << "Max" << S;
        QTest::newRow("name: shortcut passes")
            << N << "Max" << false << -1 << int(Qt::Key_C) << "\x03" << KeyEffect::Pass << "Max" << S;
        QTest::newRow("remark: double quote refused")
            << R << "" << false << -1 << 0 << "\"" << KeyEffect::Refuse << "" << S;
        // Characters outside the collection's character set are refused and carry the
        // unholdableHint for that character, while ones inside it, such as the euro sign, are
        // accepted.
        QTest::newRow("name: a letter Windows-1252 does not hold refused")
            << N << "Max" << false << -1 << 0 << "Ł" << KeyEffect::Refuse << "Max" << S;
        QTest::newRow("remark: an emoji refused")
            << R << "x" << false << -1 << 0 << "🎂" << KeyEffect::Refuse << "x" << S;
        QTest::newRow("name: the euro sign Windows-1252 holds")
            << N << "5 " << false << -1 << 0 << "€" << KeyEffect::Accept << "5 €" << S;
        QTest::newRow("remark: enter moves to the button")
            << R << "x" << false << -1 << enter << "\r" << KeyEffect::MoveOn << "x" << EditorFocus::Button;
    }
    void key()
    {
        QFETCH(EditorField, field);
        QFETCH(QString, before);
        QFETCH(bool, selected);
        QFETCH(int, cursor);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(KeyEffect, effect);
        QFETCH(QString, after);
        QFETCH(EditorFocus, moveTo);
        // The field starts either fully selected or with the insertion point at the end; the
        // cursor column can then move the point.
        FieldText f = selected ? FieldText::selected(before) : FieldText::atEnd(before);
        if (cursor >= 0)
            f.cursor = cursor;
        // kToday is passed even for name and remark keys, since fieldKey takes it for every field.
        const KeyResult r = fieldKey(field, f, {key, text}, kToday);
        QCOMPARE(r.effect, effect);
        QCOMPARE(r.field.text, after);
        QCOMPARE(r.moveTo, moveTo);
        // The hint is checked three ways: a refused double quote needs some hint, any other
        // refused name or remark key must give exactly unholdableHint of its text, and everything
        // else, including refused date keys, must give no hint.
        if (effect == KeyEffect::Refuse && text == QLatin1String("\""))
            QVERIFY(!r.hint.isEmpty());
        else if (effect == KeyEffect::Refuse && (field == EditorField::Name || field == EditorField::Remark))
            QCOMPARE(r.hint, unholdableHint(text));
        else
            QVERIFY(r.hint.isEmpty());
    }

    // The hint for a character a collection cannot hold names it and its Latin form.
    void unholdableHints_data()
    {
        // Each row pairs an input text with the hint expected for it; an empty hint means every
        // character can be held.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        QTest::newRow("Polish") << "Łukasz"
                                << "Das Zeichen (Ł) ist nicht möglich, nehmen Sie L.";
        // Only the first character that cannot be held is named: in "Wróbel Łódź" the "ó" is held,
        // so the hint names "Ł".
        QTest::newRow("the first of several") << "Wróbel Łódź"
                                              << "Das Zeichen (Ł) ist nicht möglich, nehmen Sie L.";
        QTest::newRow("Chinese") << "李"
                                 << "Das Zeichen (李) ist nicht möglich, nehmen Sie li.";
        // When no Latin replacement exists the hint says the character is not possible in a
        // collection, without suggesting another.
        QTest::newRow("no Latin form") << "🎂"
                                       << "Das Zeichen (🎂) ist in einer Sammlung nicht möglich.";
        QTest::newRow("all held") << "Jörg Œ € ™"
                                  << "";
    }
    void unholdableHints()
    {
        QFETCH(QString, text);
        QFETCH(QString, hint);
        // withoutUnholdable must shorten the text exactly when unholdableHint reports something,
        // so the two functions agree on which characters cannot be held.
        QCOMPARE(unholdableHint(text), hint);
        QCOMPARE(withoutUnholdable(text).size() < text.size(), !hint.isEmpty());
    }

    // The year as the user types it: the field takes the focus with this year selected,
    // the keys are typed one by one through the rules, then the focus leaves.
    void yearTyping_data()
    {
        // The keys column is typed one character at a time; left and keepFocus are what leaveYear
        // returns afterwards.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("keepFocus");
        // Typing replaces the selected "2024", and leaveYear then widens short years: "65" becomes
        // 1965, "5" becomes 1905 and "123" becomes 0123.
        QTest::newRow("65") << "65"
                            << "1965" << false;
        QTest::newRow("5") << "5"
                           << "1905" << false;
        QTest::newRow("123") << "123"
                             << "0123" << false;
        // Years above 3300 are cut to 3300 on leaving.
        QTest::newRow("4000") << "4000"
                              << "3300" << false;
        QTest::newRow("3300") << "3300"
                              << "3300" << false;
        QTest::newRow("1999") << "1999"
                              << "1999" << false;
        QTest::newRow("minus") << "-"
                               << "----" << false;
        // After the minus gives "----" the digits that follow are refused, so the open year
        // survives.
        QTest::newRow("digits after the minus are refused") << "-12"
                                                            << "----" << false;
        // Years below 0100 are not accepted as dates: leaveYear keeps the focus on the field,
        // while 0100 is let go.
        QTest::newRow("0099 is no date") << "0099"
                                         << "0099" << true;
        QTest::newRow("0000 is no date") << "0000"
                                         << "0000" << true;
        QTest::newRow("0100") << "0100"
                              << "0100" << false;
        // Letters are refused key by key, so only the digits reach the field and "19a6x5" still
        // leaves 1965.
        QTest::newRow("letters refused") << "19a6x5"
                                         << "1965" << false;
        QTest::newRow("fifth digit refused") << "19654"
                                             << "1965" << false;
    }
    void yearTyping()
    {
        QFETCH(QString, keys);
        QFETCH(QString, left);
        QFETCH(bool, keepFocus);
        // The session begins as the field would on taking the focus: this year's text, fully
        // selected.
        FieldText f = FieldText::selected(QStringLiteral("2024"));
        for (QChar c : keys) {
            // A minus is sent with Qt::Key_Minus as in the key test; every other character goes as
            // text with key code 0.
            const KeyResult r =
                fieldKey(EditorField::Year, f, {c == u'-' ? int(Qt::Key_Minus) : 0, QString(c)}, kToday);
            // Only Accept and Replace change the field; Refuse and any other effect leave the text
            // as before, and focus moves are ignored here.
            if (r.effect == KeyEffect::Accept || r.effect == KeyEffect::Replace)
                f = r.field;
        }
        const LeaveResult r = qav::leaveYear(f.text, kToday);
        QCOMPARE(r.text, left);
        QCOMPARE(r.keepFocus, keepFocus);
    }

    void leaveYear_data()
    {
        // Rows give raw field text, including text no key sequence could produce, to test
        // leaveYear on its own.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("keepFocus");
        // An empty year becomes the year of kToday, and "----" is left as it is.
        QTest::newRow("empty: this year") << ""
                                          << "2024" << false;
        QTest::newRow("open year stays") << "----"
                                         << "----" << false;
        // When the first character is not a digit, the last four characters are kept: "x1987" and
        // "-1987" both give 1987.
        QTest::newRow("not a digit first: last four") << "x1987"
                                                      << "1987" << false;
        QTest::newRow("minus first: last four") << "-1987"
                                                << "1987" << false;
        // "-123" has fewer than four characters after the minus and falls back to this year rather
        // than keeping its tail.
        QTest::newRow("negative") << "-123"
                                  << "2024" << false;
        // Text with no number is prefixed with "19" but the focus is kept so the user must correct
        // it.
        QTest::newRow("no number") << "ab"
                                   << "19ab" << true;
        QTest::newRow("9999") << "9999"
                              << "3300" << false;
    }
    void leaveYear()
    {
        QFETCH(QString, text);
        QFETCH(QString, left);
        QFETCH(bool, keepFocus);
        const LeaveResult r = qav::leaveYear(text, kToday);
        QCOMPARE(r.text, left);
        QCOMPARE(r.keepFocus, keepFocus);
    }

    void leaveDayMonth_data()
    {
        // Day and month share one table; the field column picks leaveDay or leaveMonth for each
        // row.
        QTest::addColumn<EditorField>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("left");
        const auto D = EditorField::Day, M = EditorField::Month;
        // An empty day or month takes the value of kToday; single digits are padded to two and
        // zero becomes 01.
        QTest::newRow("day empty: today's") << D << ""
                                            << "09";
        QTest::newRow("day one digit") << D << "5"
                                       << "05";
        QTest::newRow("day zero") << D << "0"
                                  << "01";
        QTest::newRow("day 00") << D << "00"
                                << "01";
        QTest::newRow("day 31") << D << "31"
                                << "31";
        // An out-of-range day falls back to today's day, while an out-of-range month such as 13 or
        // 99 is clamped to 12.
        QTest::newRow("day 32: today's") << D << "32"
                                         << "09";
        // Only the first two characters count: "123" gives "12"; text without a number gives 01.
        QTest::newRow("day first two characters") << D << "123"
                                                  << "12";
        QTest::newRow("day no number") << D << "xy"
                                       << "01";
        QTest::newRow("month empty: today's") << M << ""
                                              << "07";
        QTest::newRow("month one digit") << M << "3"
                                         << "03";
        QTest::newRow("month 13") << M << "13"
                                  << "12";
        QTest::newRow("month 99") << M << "99"
                                  << "12";
        QTest::newRow("month zero") << M << "0"
                                    << "01";
        QTest::newRow("month 12") << M << "12"
                                  << "12";
    }
    void leaveDayMonth()
    {
        QFETCH(EditorField, field);
        QFETCH(QString, text);
        QFETCH(QString, left);
        // Both leave functions must never hold the focus, whatever the text.
        const LeaveResult r = field == EditorField::Day ? leaveDay(text, kToday) : leaveMonth(text, kToday);
        QCOMPARE(r.text, left);
        QVERIFY(!r.keepFocus);
    }

    void leaveName()
    {
        // An empty name keeps the focus in the field; any non-empty name lets it go.
        QVERIFY(qav::leaveName(QString()).keepFocus);
        QVERIFY(!qav::leaveName(QStringLiteral("A")).keepFocus);
    }

    void dateFromFields_data()
    {
        // Day, month and year are the raw field texts; valid, text and sign are what
        // DateFromFields is expected to return.
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("sign");
        // A valid date comes back as day.month.year with two-digit day and month and the year text
        // as given, including "----" for the open year.
        QTest::newRow("plain") << "15"
                               << "03"
                               << "1950" << true << "15.03.1950" << 2;
        QTest::newRow("open year") << "24"
                                   << "12"
                                   << "----" << true << "24.12.----" << 12;
        // With the open year, 29.02 is rejected and 28.02 accepted; with a real year, 29.02 is
        // valid only in a leap year, so 1964 passes and 1965 fails.
        QTest::newRow("29.02 of the open year") << "29"
                                                << "02"
                                                << "----" << false << "" << 0;
        QTest::newRow("28.02 of the open year") << "28"
                                                << "02"
                                                << "----" << true << "28.02.----" << 2;
        QTest::newRow("29.02 of a leap year") << "29"
                                              << "02"
                                              << "1964" << true << "29.02.1964" << 2;
        QTest::newRow("29.02 of a common year") << "29"
                                                << "02"
                                                << "1965" << false << "" << 0;
        // Days beyond the month's length are invalid, as 31 April shows.
        QTest::newRow("31 April") << "31"
                                  << "04"
                                  << "1990" << false << "" << 0;
        // 0123 is a valid year, but 0099 is not, matching the year field's refusal to leave below
        // 0100.
        QTest::newRow("year 0123") << "05"
                                   << "07"
                                   << "0123" << true << "05.07.0123" << 6;
        // One-digit day and month are padded in the result: "1" and "2" give "01.02.1990".
        QTest::newRow("one-digit day and month") << "1"
                                                 << "2"
                                                 << "1990" << true << "01.02.1990" << 1;
        QTest::newRow("year 0099") << "01"
                                   << "01"
                                   << "0099" << false << "" << 0;
        // Invalid input, an empty day among it, gives an empty text and a sign of 0.
        QTest::newRow("empty day") << ""
                                   << "01"
                                   << "1990" << false << "" << 0;
    }
    void dateFromFields()
    {
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, year);
        QFETCH(bool, valid);
        QFETCH(QString, text);
        QFETCH(int, sign);
        // Unlike the other rules, DateFromFields takes no date of today, so these rows do not
        // depend on kToday.
        const FieldDate d = DateFromFields(day, month, year);
        QCOMPARE(d.valid, valid);
        QCOMPARE(d.text, text);
        QCOMPARE(d.sign, sign);
    }
};

// Runs the tests without a GUI application object, since no widget is built; the moc include below
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(FieldRulesTest)
#include "test_fieldrules.moc"
