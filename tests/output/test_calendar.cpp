/*
 * Exercises the calendar window through real mouse clicks, key presses and accessibility queries,
 * each test building a fresh `Setup` of a fixed clock, a shown owner widget and a calendar
 * parented to it. Positions in the month view come from `designedCentre`, which repeats the cell
 * arithmetic the view's hit test uses, and year-spinner arrows are located through the style, so
 * clicks land where the widget draws them. Accessibility events flow through `hear` into the
 * shared `heard()` list, which `init` clears before every test together with the settings that
 * hold the stored window place.
 */
#include "calendarwindow.h"
#include "core/settings.h"
#include "fixedclock.h"
#include "outputtesthelpers.h"
#include "testsupport.h"
#include "widgets/twips.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace qav;
using namespace qav::test;

namespace {

// Where the design puts a day of a month on a picture of `size`: the centre of its cell,
// from the column width and row height the hit test divides by.
QPoint designedCentre(const QDate &month, int day, const QSize &size)
{
    // Worked for March 2026 (1st on a Sunday, so offset 7) and day 20: index = 6 + 19 = 25,
    // weekRow 3, column 4, the Friday cell.
    const int days = month.daysInMonth();
    const int offset = QDate(month.year(), month.month(), 1).dayOfWeek(); // Monday = 1
    // Counts the week rows plus one row for the weekday captions: the last day's index is offset +
    // days - 2. Jan 2012 gives (7 + 31 - 2) / 7 + 2 = 7, Feb 2010 gives (1 + 28 - 2) / 7 + 2 = 5,
    // the values `pressEveryDay_data` expects.
    const int rows = (offset + days - 2) / 7 + 2;
    // Integer division, so up to six pixels at the right stay outside every column.
    // `pressesThatChangeNothing` relies on that gap and uses the same `(width - 7) / 7`.
    const int colWidth = (size.width() - 2 * 2 - 3) / 7;
    const int rowHeight = (size.height() - 2 - 2 * 2 - 30) / rows;
    const int index = offset - 1 + day - 1;
    const int weekRow = index / 7;
    const int column = index % 7;
    // `weekRow + 1` skips the weekday caption row. Halving the width and height aims at the middle
    // of the cell, away from its borders.
    return QPoint(3 + column * colWidth + colWidth / 2, 30 + 2 + (weekRow + 1) * rowHeight + rowHeight / 2);
}

// Presses an arrow of the year spinner: +1 the right one, -1 the left one.
void pressSpinner(QScrollBar *bar, int direction)
{
    // The arrow rectangles depend on the style and the bar's range and position, so the option
    // copies the bar's state before the style is asked where the arrows lie.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = Qt::Horizontal;
    opt.state |= QStyle::State_Horizontal;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.subControls = QStyle::SC_All;
    const QRect r = bar->style()->subControlRect(
        QStyle::CC_ScrollBar, &opt, direction > 0 ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine, bar);
    // On an empty rectangle QVERIFY records the failure and returns from this helper before
    // anything is clicked.
    QVERIFY(!r.isEmpty());
    QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
}

// An owner window standing in for the output window, and the calendar over it.
struct Setup {
    // The owner gets a fixed frame so the centring and stored-place checks compare against a known
    // position. A valid `base` is passed as the calendar's base date, otherwise today.
    explicit Setup(const QDate &today, const QDate &base = QDate()) : clock(today)
    {
        owner.setGeometry(200, 150, 540, 393);
        owner.show();
        calendar = std::make_unique<CalendarWindow>(base.isValid() ? base : today, clock, &owner);
    }
    // May be called again after the calendar has closed, as `reopeningStartsAtToday` does, so it
    // shows and waits each time.
    bool open()
    {
        calendar->show();
        if (!QTest::qWaitForWindowExposed(calendar.get()))
            return false;
        // On X without a window manager the window becomes active a moment after it is
        // shown; the keyboard checks need it active.
        calendar->activateWindow();
        return QTest::qWaitForWindowActive(calendar.get());
    }
    // The month view, which gets the key presses and clicks of most tests.
    QWidget *view() const { return calendar->monthView(); }
    // Declared before `owner` and `calendar`, so it is destroyed after the calendar that was given
    // it.
    FixedClock clock;
    QWidget owner;
    // Declared last, so it is destroyed first, while its parent `owner` still exists. The owner's
    // own teardown then finds no child left to delete.
    std::unique_ptr<CalendarWindow> calendar;
};

} // namespace

// The test slots run in declaration order, each followed by its `_data` rows. Every test builds
// its own `Setup`, so no window carries over.
class CalendarTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // From here on every accessibility update in the process is appended to `heard()`.
        QAccessible::installUpdateHandler(hear);
        // Events are raised only where a bridge to an accessibility bus is on; the run with
        // such a bus must hear them.
        if (qEnvironmentVariableIsSet("QAV_TEST_A11Y"))
            QTRY_VERIFY(QAccessible::isActive());
    }
    // Removes the handler so no event reaches `hear` after the tests are done.
    void cleanupTestCase() { QAccessible::installUpdateHandler(nullptr); }
    void init()
    {
        // Clearing the settings stops a place stored by one test (`KalLeft`, `KalTop`) from moving
        // the calendar in the next.
        test::clearSettings();
        heard().clear();
    }

    void opensWithTodaySelected()
    {
        // The base date lies in the past; the calendar still starts at today.
        Setup s(QDate(1997, 3, 5), QDate(1997, 2, 20));
        QVERIFY(s.open());
        QCOMPARE(s.calendar->currentDate(), QDate(1997, 3, 5));
        QCOMPARE(s.calendar->baseDate(), QDate(1997, 2, 20));
        QCOMPARE(s.calendar->selectedDate(), QDate());
        // The header text is built from the current date, not from the base date.
        QCOMPARE(calendar::headerText(s.calendar->currentDate()), QString("Mi, 5.03.'97"));
        const auto captions = calendar::weekdayCaptions();
        QCOMPARE(QStringList(captions.begin(), captions.end()),
                 QStringList({"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"}));
        QCOMPARE(s.calendar->windowTitle(), QString("QAV20 - Kalender"));
        // As the default button, OK is what Enter triggers in `closing`.
        QVERIFY(s.calendar->okButton()->isDefault());
        QVERIFY(s.view()->hasFocus());
    }

    void monthButtons_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("month");
        QTest::addColumn<QDate>("expected");
        // The day is kept and overflow rolls on: 31 February 2001 is three days past the 28th, so
        // 3 March. In 2000 it is two days past the 29th, so 2 March. Page Down clamps instead, see
        // `moveKeys_data`.
        QTest::newRow("31 Jan + Feb") << QDate(2001, 1, 31) << 2 << QDate(2001, 3, 3);
        QTest::newRow("31 Jan + Feb, leap year") << QDate(2000, 1, 31) << 2 << QDate(2000, 3, 2);
        QTest::newRow("31 Mar + Apr") << QDate(2026, 3, 31) << 4 << QDate(2026, 5, 1);
        QTest::newRow("15 Jun + Dez") << QDate(2026, 6, 15) << 12 << QDate(2026, 12, 15);
        QTest::newRow("15 Jun + Jan") << QDate(2026, 6, 15) << 1 << QDate(2026, 1, 15);
    }
    void monthButtons()
    {
        QFETCH(QDate, start);
        QFETCH(int, month);
        QFETCH(QDate, expected);
        Setup s(start);
        QVERIFY(s.open());
        static const QStringList captions = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                             "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
        QPushButton *button = s.calendar->monthButton(month);
        QCOMPARE(button->text(), captions[month - 1]);
        // Focus is moved away first, so the check after the click shows the month button hands
        // focus back to the view.
        s.calendar->todayButton()->setFocus();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(s.calendar->currentDate(), expected);
        QVERIFY(s.view()->hasFocus());
    }

    void monthButtonGrid()
    {
        // Four columns of three: Jan, Feb, Mrz down the first column, Okt, Nov, Dez the last.
        Setup s(QDate(2026, 6, 15));
        // Top-left corners only; the checks compare positions, not sizes.
        const auto at = [&](int m) { return s.calendar->monthButton(m)->geometry().topLeft(); };
        QCOMPARE(at(1).x(), at(3).x());
        QVERIFY(at(1).y() < at(2).y() && at(2).y() < at(3).y());
        QCOMPARE(at(1).y(), at(4).y());
        QVERIFY(at(1).x() < at(4).x() && at(4).x() < at(7).x() && at(7).x() < at(10).x());
        QCOMPARE(at(12).y(), at(3).y());
    }

    void yearSpinner_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QDate>("expected");
        // 29 February 2001 does not exist and rolls over to 1 March, the same overflow as the
        // month buttons. Down gives 1 March 1999.
        QTest::newRow("29 Feb 2000 up") << QDate(2000, 2, 29) << 1 << QDate(2001, 3, 1);
        QTest::newRow("29 Feb 2000 down") << QDate(2000, 2, 29) << -1 << QDate(1999, 3, 1);
        // Each step works on the day it finds, so four steps from 29 February end on 1 March.
        QTest::newRow("29 Feb 2000 up four") << QDate(2000, 2, 29) << 4 << QDate(2004, 3, 1);
        QTest::newRow("5 Mar 1997 up") << QDate(1997, 3, 5) << 1 << QDate(1998, 3, 5);
    }
    void yearSpinner()
    {
        QFETCH(QDate, start);
        QFETCH(int, direction);
        QFETCH(QDate, expected);
        Setup s(start);
        QVERIFY(s.open());
        QScrollBar *spinner = s.calendar->yearSpinner();
        // The bar only has the values -1, 0 and 1. After every press it must be back at 0, so a
        // second press in the same direction can move it again.
        QCOMPARE(spinner->minimum(), -1);
        QCOMPARE(spinner->maximum(), 1);
        // It sits in the header band, right of the date.
        QVERIFY(spinner->isVisible());
        // The spinner's bottom edge must lie above `calendar::kBandHeight`, inside the header
        // band.
        QVERIFY(spinner->geometry().bottom() < calendar::kBandHeight);
        // Focus starts on Cancel so the final check shows the spinner returns focus to the month
        // view.
        s.calendar->cancelButton()->setFocus();
        for (int i = 0; i < std::abs(direction); ++i) {
            pressSpinner(spinner, direction > 0 ? 1 : -1);
            QCOMPARE(spinner->value(), 0);
        }
        QCOMPARE(s.calendar->currentDate(), expected);
        QVERIFY(s.view()->hasFocus());
    }

    void arrows_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("1 Mar left") << QDate(2001, 3, 1) << int(Qt::Key_Left) << QDate(2001, 2, 28);
        QTest::newRow("1 Mar left, leap year") << QDate(2000, 3, 1) << int(Qt::Key_Left) << QDate(2000, 2, 29);
        QTest::newRow("1 Jan left") << QDate(2026, 1, 1) << int(Qt::Key_Left) << QDate(2025, 12, 31);
        QTest::newRow("31 Dec right") << QDate(2026, 12, 31) << int(Qt::Key_Right) << QDate(2027, 1, 1);
        // Up and Down move by a week: 3 March 2026 minus seven days is 24 February, and 28
        // December plus seven days is 4 January 2027.
        QTest::newRow("3 Mar up") << QDate(2026, 3, 3) << int(Qt::Key_Up) << QDate(2026, 2, 24);
        QTest::newRow("28 Dec down") << QDate(2026, 12, 28) << int(Qt::Key_Down) << QDate(2027, 1, 4);
        // A date text of the suite holds years 100 to 9999: the view stops there.
        QTest::newRow("31 Dec 9999 right") << QDate(9999, 12, 31) << int(Qt::Key_Right) << QDate(9999, 12, 31);
        QTest::newRow("1 Jan 100 up") << QDate(100, 1, 1) << int(Qt::Key_Up) << QDate(100, 1, 1);
    }
    void arrows()
    {
        QFETCH(QDate, start);
        QFETCH(int, key);
        QFETCH(QDate, expected);
        Setup s(start);
        QVERIFY(s.open());
        QTest::keyClick(s.view(), Qt::Key(key));
        QCOMPARE(s.calendar->currentDate(), expected);
        // An arrow key must not close the calendar, even when it moves into another month or year.
        QVERIFY(s.calendar->isVisible());
    }

    // The keys beyond the arrows: Page Up and Down by month (never skipping one), with Ctrl
    // or Shift by year (as the year spinner counts), Home and End to the month's ends. Each
    // move is heard: the view's name is the new day, the header says it as it shows it.
    void moveKeys_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<QString>("spoken");
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        const QDate dec14(2026, 12, 14);
        QTest::newRow("Right") << dec14 << int(Qt::Key_Right) << none << QDate(2026, 12, 15)
                               << "Dienstag, 15. Dezember 2026";
        QTest::newRow("Up") << dec14 << int(Qt::Key_Up) << none << QDate(2026, 12, 7) << "Montag, 7. Dezember 2026";
        QTest::newRow("Page Down") << dec14 << int(Qt::Key_PageDown) << none << QDate(2027, 1, 14)
                                   << "Donnerstag, 14. Januar 2027";
        QTest::newRow("Page Up") << dec14 << int(Qt::Key_PageUp) << none << QDate(2026, 11, 14)
                                 << "Samstag, 14. November 2026";
        // Page Down clamps to the last day of the next month (31 January to 28 February), where
        // the month buttons roll over into March.
        QTest::newRow("Page Down from 31 Jan")
            << QDate(2026, 1, 31) << int(Qt::Key_PageDown) << none << QDate(2026, 2, 28) << "Samstag, 28. Februar 2026";
        QTest::newRow("Page Down from 31 Jan, leap year") << QDate(2024, 1, 31) << int(Qt::Key_PageDown) << none
                                                          << QDate(2024, 2, 29) << "Donnerstag, 29. Februar 2024";
        QTest::newRow("Page Up from 31 Mar")
            << QDate(2026, 3, 31) << int(Qt::Key_PageUp) << none << QDate(2026, 2, 28) << "Samstag, 28. Februar 2026";
        QTest::newRow("Ctrl+Page Down") << dec14 << int(Qt::Key_PageDown) << ctrl << QDate(2027, 12, 14)
                                        << "Dienstag, 14. Dezember 2027";
        QTest::newRow("Ctrl+Page Up") << dec14 << int(Qt::Key_PageUp) << ctrl << QDate(2025, 12, 14)
                                      << "Sonntag, 14. Dezember 2025";
        QTest::newRow("Shift+Page Down") << dec14 << int(Qt::Key_PageDown) << shift << QDate(2027, 12, 14)
                                         << "Dienstag, 14. Dezember 2027";
        QTest::newRow("Shift+Page Up") << dec14 << int(Qt::Key_PageUp) << shift << QDate(2025, 12, 14)
                                       << "Sonntag, 14. Dezember 2025";
        // With Ctrl the step is a year and overflows like the spinner: 29 February 2000 becomes 1
        // March 2001.
        QTest::newRow("Ctrl+Page Down from 29 Feb")
            << QDate(2000, 2, 29) << int(Qt::Key_PageDown) << ctrl << QDate(2001, 3, 1) << "Donnerstag, 1. März 2001";
        QTest::newRow("Home") << dec14 << int(Qt::Key_Home) << none << QDate(2026, 12, 1)
                              << "Dienstag, 1. Dezember 2026";
        QTest::newRow("End") << QDate(2026, 2, 14) << int(Qt::Key_End) << none << QDate(2026, 2, 28)
                             << "Samstag, 28. Februar 2026";
        // At the ends of the years a date text holds nothing moves, and nothing is heard.
        QTest::newRow("Page Down in Dec 9999") << QDate(9999, 12, 14) << int(Qt::Key_PageDown) << none
                                               << QDate(9999, 12, 14) << "Dienstag, 14. Dezember 9999";
        // The spoken year is padded to four digits.
        QTest::newRow("Ctrl+Page Up in 100")
            << QDate(100, 6, 14) << int(Qt::Key_PageUp) << ctrl << QDate(100, 6, 14) << "Montag, 14. Juni 0100";
        QTest::newRow("Home on the 1st") << QDate(2026, 12, 1) << int(Qt::Key_Home) << none << QDate(2026, 12, 1)
                                         << "Dienstag, 1. Dezember 2026";
    }
    void moveKeys()
    {
        QFETCH(QDate, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QDate, expected);
        QFETCH(QString, spoken);
        Setup s(start);
        QVERIFY(s.open());
        auto *header = s.view()->findChild<QLabel *>();
        QVERIFY(header);
        // Cleared after `open()` so only events raised by this one key press are counted.
        heard().clear();
        QTest::keyClick(s.view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(s.calendar->currentDate(), expected);
        QVERIFY(s.calendar->isVisible());
        // Both the name and the value of the view must say the new day in full words.
        QCOMPARE(accessibleText(s.view()), spoken);
        QCOMPARE(accessibleText(s.view(), QAccessible::Value), spoken);
        QCOMPARE(header->text(), calendar::headerText(expected));
        QCOMPARE(accessibleText(header), calendar::headerText(expected));
        // One name change for each real move, none when the date stays, as at the year limits or
        // Home on the 1st.
        const int moves = expected != start ? 1 : 0;
        // Without an active bridge no event reaches `hear`, so the counts are checked only when
        // `hearing()` is true.
        if (hearing())
            QCOMPARE(heardCount(s.view(), QAccessible::NameChanged), moves);
        if (hearing())
            QCOMPARE(heardCount(header, QAccessible::NameChanged), moves);
    }

    // What a screen reader finds in the calendar: the selected day said in words, the keys
    // in the description, the header band as a text of its own; every way of choosing a
    // day is heard.
    void spokenSelection()
    {
        Setup s(QDate(2026, 12, 14));
        QVERIFY(s.open());
        QCOMPARE(accessibleText(s.view()), QStringLiteral("Montag, 14. Dezember 2026"));
        QVERIFY(accessibleText(s.view(), QAccessible::Description).contains(QLatin1String("Bild auf und ab Monat")));
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(s.view());
        QVERIFY(view->state().focusable);
        // The focused state may be reported a moment after the focus itself moves, so QTRY_VERIFY
        // polls for it.
        QTRY_VERIFY(view->state().focused);
        auto *header = s.view()->findChild<QLabel *>();
        QVERIFY(header);
        // The header is short (weekday abbreviation and two-digit year), while the view's name is
        // long.
        QCOMPARE(accessibleText(header), QStringLiteral("Mo, 14.12.'26"));
        // The header is one of the view's children, left of the year spinner in the band.
        bool headerIsChild = false;
        // Searches the view's accessible children for the header label.
        for (int i = 0; i < view->childCount(); ++i)
            headerIsChild = headerIsChild || view->child(i)->object() == header;
        QVERIFY(headerIsChild);
        QVERIFY(header->isVisible());
        QVERIFY(header->geometry().right() < s.calendar->yearSpinner()->x());
        QVERIFY(header->geometry().bottom() < calendar::kBandHeight);

        heard().clear();
        // First way: March's button keeps the day, 14 December becomes 14 March.
        QTest::mouseClick(s.calendar->monthButton(3), Qt::LeftButton);
        QCOMPARE(accessibleText(s.view()), QStringLiteral("Samstag, 14. März 2026"));
        // Second way: the view now shows March 2026, so the cell is computed from 1 March. Day 20
        // lands on the Friday cell.
        QTest::mouseClick(s.view(), Qt::LeftButton, {}, designedCentre(QDate(2026, 3, 1), 20, s.view()->size()));
        QCOMPARE(accessibleText(s.view()), QStringLiteral("Freitag, 20. März 2026"));
        // Third way: Today goes back to 14 December. Each of the three changes raises one
        // NameChanged on the view and one on the header.
        QTest::mouseClick(s.calendar->todayButton(), Qt::LeftButton);
        QCOMPARE(accessibleText(header), QStringLiteral("Mo, 14.12.'26"));
        if (hearing())
            QCOMPARE(heardCount(s.view(), QAccessible::NameChanged), 3);
        if (hearing())
            QCOMPARE(heardCount(header, QAccessible::NameChanged), 3);
    }

    // The year spinner has a name and is reached by Tab from the month view; its arrows
    // step the year, and the focus goes back to the view, which says the new day.
    void yearSpinnerByKeyboard()
    {
        Setup s(QDate(2026, 12, 14));
        QVERIFY(s.open());
        QScrollBar *spinner = s.calendar->yearSpinner();
        QCOMPARE(accessibleText(spinner), QStringLiteral("Jahr"));
        QVERIFY(s.view()->hasFocus());
        QTest::keyClick(s.view(), Qt::Key_Tab);
        // Tab must move from the month view straight to the spinner.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(spinner));
        QVERIFY(QAccessible::queryAccessibleInterface(spinner)->state().focused);
        heard().clear();
        QTest::keyClick(spinner, Qt::Key_Right);
        // The Right arrow on the spinner steps the year forward, 14 December 2026 to 14 December
        // 2027, and focus returns to the view.
        QCOMPARE(s.calendar->currentDate(), QDate(2027, 12, 14));
        QVERIFY(s.view()->hasFocus());
        if (hearing())
            QCOMPARE(heardCount(s.view(), QAccessible::NameChanged), 1);
        // Focus went back to the view after the step, so Tab is needed again before the spinner
        // takes Left.
        QTest::keyClick(s.view(), Qt::Key_Tab);
        QTest::keyClick(spinner, Qt::Key_Left);
        QCOMPARE(s.calendar->currentDate(), QDate(2026, 12, 14));
        // Backwards from the spinner lies the view again.
        QTest::keyClick(s.view(), Qt::Key_Tab);
        QTest::keyClick(spinner, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), s.view());
    }

    void todayButton()
    {
        Setup s(QDate(2026, 12, 13));
        QVERIFY(s.open());
        // Down from 13 December gives 20 December, and March's button keeps the 20th.
        QTest::keyClick(s.view(), Qt::Key_Down);
        QTest::mouseClick(s.calendar->monthButton(3), Qt::LeftButton);
        QCOMPARE(s.calendar->currentDate(), QDate(2026, 3, 20));
        // The ampersand marks H as the button's mnemonic.
        QCOMPARE(s.calendar->todayButton()->text(), QString("&Heute"));
        QTest::mouseClick(s.calendar->todayButton(), Qt::LeftButton);
        QCOMPARE(s.calendar->currentDate(), QDate(2026, 12, 13));
    }

    // The hit test: a press at the centre of each day's cell selects that day.
    void pressEveryDay_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("rows");
        // The expected count includes the weekday caption row: six week rows plus one. Feb 2000
        // starts on a Tuesday, giving (2 + 29 - 2) / 7 + 2 = 6.
        QTest::newRow("Jan 2012: 1st a Sunday, 31 days, six week rows") << QDate(2012, 1, 15) << 7;
        QTest::newRow("Feb 2010: 1st a Monday, 28 days, four week rows") << QDate(2010, 2, 15) << 5;
        QTest::newRow("Feb 2000: leap year") << QDate(2000, 2, 15) << 6;
        QTest::newRow("Mar 1997") << QDate(1997, 3, 5) << 7;
        QTest::newRow("Dec 2026") << QDate(2026, 12, 13) << 6;
    }
    void pressEveryDay()
    {
        QFETCH(QDate, start);
        QFETCH(int, rows);
        Setup s(start);
        QVERIFY(s.open());
        // The view's own layout must agree with `designedCentre`'s row count, or the computed
        // centres would miss their cells.
        QCOMPARE(s.calendar->monthView()->layout().rows, rows);
        // Every day is pressed in turn, including the start day itself.
        for (int day = 1; day <= start.daysInMonth(); ++day) {
            QTest::mouseClick(s.view(), Qt::LeftButton, {}, designedCentre(start, day, s.view()->size()));
            QCOMPARE(s.calendar->currentDate(), QDate(start.year(), start.month(), day));
        }
    }

    void pressesThatChangeNothing_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("where");
        QTest::newRow("empty cell before the 1st") << QDate(2012, 1, 15) << "before";
        QTest::newRow("empty cell after the last day") << QDate(2012, 1, 15) << "after";
        QTest::newRow("below the fourth week row") << QDate(2010, 2, 15) << "below";
        QTest::newRow("header band") << QDate(2012, 1, 15) << "band";
        QTest::newRow("weekday row") << QDate(2012, 1, 15) << "weekdays";
        QTest::newRow("right of the Sunday column") << QDate(2012, 1, 15) << "right";
        QTest::newRow("the selected day itself") << QDate(2012, 1, 15) << "selected";
    }
    void pressesThatChangeNothing()
    {
        QFETCH(QDate, start);
        QFETCH(QString, where);
        Setup s(start);
        QVERIFY(s.open());
        const QSize size = s.view()->size();
        const QPoint first = designedCentre(start, 1, size);
        const QPoint last = designedCentre(start, start.daysInMonth(), size);
        // The same column width as `designedCentre`. The row height is read from the view's layout
        // instead of being computed again.
        const int colWidth = (size.width() - 7) / 7;
        const int rowHeight = s.calendar->monthView()->layout().rowHeight;
        QPoint at;
        // 1 January 2012 is a Sunday, the last column, so one column to the left is the empty
        // Saturday cell.
        if (where == "before")
            at = first - QPoint(colWidth, 0); // the Saturday before Sunday the 1st
        else if (where == "after")
            at = last + QPoint(colWidth, 0);
        else if (where == "below")
            at = designedCentre(start, 1, size) + QPoint(0, 4 * rowHeight); // Feb 2010: 1st on a Monday
        else if (where == "band")
            at = QPoint(40, 15);
        else if (where == "weekdays")
            at = QPoint(first.x(), first.y() - rowHeight);
        else if (where == "right")
            at = QPoint(size.width() - 4, designedCentre(start, 8, size).y()); // Sunday the 8th's row
        else
            at = designedCentre(start, start.day(), size);
        // The spy shows that no press here raises a selection change, not even the press on the
        // day already selected.
        QSignalSpy changed(s.calendar->monthView(), &CalendarMonthView::selectedDateChanged);
        QTest::mouseClick(s.view(), Qt::LeftButton, {}, at);
        QCOMPARE(s.calendar->currentDate(), start);
        QCOMPARE(changed.count(), 0);
    }

    void firstOpeningCentredOverOwner()
    {
        Setup s(QDate(2026, 12, 13));
        QVERIFY(s.open());
        // The owner's frame was fixed in `Setup`. One pixel of slack allows for halving odd sizes.
        const QPoint delta = s.calendar->frameGeometry().center() - s.owner.frameGeometry().center();
        QVERIFY2(std::abs(delta.x()) <= 1 && std::abs(delta.y()) <= 1,
                 qPrintable(QString("off by %1,%2").arg(delta.x()).arg(delta.y())));
    }

    void storedPlace_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        QTest::addColumn<bool>("centredX");
        QTest::addColumn<bool>("centredY");
        // The values are twips, turned into pixels through `twipsToPx`. Each axis is decided
        // alone: a usable value places that edge, anything else centres the calendar over the
        // owner on that axis.
        QTest::newRow("stored place") << "1500"
                                      << "3000" << false << false;
        // A stored 0 counts as no place: the x axis is centred.
        QTest::newRow("top only stored") << "0"
                                         << "3000" << true << false;
        QTest::newRow("top below the screen") << "1500"
                                              << "9999999" << false << true;
        QTest::newRow("left negative") << "-150"
                                       << "3000" << true << false;
        // Text that is not a number and an empty value both centre the calendar on their axis.
        QTest::newRow("no numbers") << "x"
                                    << "" << true << true;
    }
    void storedPlace()
    {
        QFETCH(QString, left);
        QFETCH(QString, top);
        QFETCH(bool, centredX);
        QFETCH(bool, centredY);
        WriteSetting(section::Ausgabe, key::KalLeft, left);
        WriteSetting(section::Ausgabe, key::KalTop, top);
        Setup s(QDate(2026, 12, 13));
        QVERIFY(s.open());
        const QRect frame = s.calendar->frameGeometry();
        const QPoint ownerCentre = s.owner.frameGeometry().center();
        if (centredX)
            QVERIFY(std::abs(frame.center().x() - ownerCentre.x()) <= 1);
        else
            QCOMPARE(frame.x(), twipsToPx(left.toDouble(), s.calendar.get()));
        if (centredY)
            QVERIFY(std::abs(frame.center().y() - ownerCentre.y()) <= 1);
        else
            QCOMPARE(frame.y(), twipsToPx(top.toDouble(), s.calendar.get()));
    }

    // Every way of closing stores the place and tells the owner once.
    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("OK") << "ok" << true;
        QTest::newRow("Enter") << "enter" << true;
        QTest::newRow("Abbrechen") << "cancel" << false;
        QTest::newRow("Esc") << "esc" << false;
        QTest::newRow("close box") << "close" << false;
    }
    void closing()
    {
        QFETCH(QString, how);
        QFETCH(bool, accepted);
        Setup s(QDate(2026, 12, 13));
        QVERIFY(s.open());
        QSignalSpy closed(s.calendar.get(), &CalendarWindow::closed);
        QSignalSpy chosen(s.calendar.get(), &CalendarWindow::dateChosen);
        // Moved before closing, so the stored place can be compared with known pixels: 90 and 60
        // converted to twips.
        s.calendar->move(90, 60);
        // Right makes 14 December the date an accepted close must report.
        QTest::keyClick(s.view(), Qt::Key_Right);
        if (how == "ok")
            QTest::mouseClick(s.calendar->okButton(), Qt::LeftButton);
        else if (how == "enter")
            QTest::keyClick(s.view(), Qt::Key_Return);
        else if (how == "cancel")
            QTest::mouseClick(s.calendar->cancelButton(), Qt::LeftButton);
        else if (how == "esc")
            QTest::keyClick(s.view(), Qt::Key_Escape);
        else
            s.calendar->close();
        QVERIFY(!s.calendar->isVisible());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(chosen.count(), accepted ? 1 : 0);
        // A rejected close leaves the selected date empty, as it was before opening.
        QCOMPARE(s.calendar->selectedDate(), accepted ? QDate(2026, 12, 14) : QDate());
        QCOMPARE(ReadSetting(section::Ausgabe, key::KalLeft, "?"), QString::number(pxToTwips(90, s.calendar.get())));
        QCOMPARE(ReadSetting(section::Ausgabe, key::KalTop, "?"), QString::number(pxToTwips(60, s.calendar.get())));

        // The next opening uses the stored place and starts again at today.
        CalendarWindow again(QDate(2026, 12, 13), s.clock, &s.owner);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        // The stored twips turn back into exactly 90 and 60 pixels.
        QCOMPARE(again.frameGeometry().topLeft(), QPoint(90, 60));
        QCOMPARE(again.currentDate(), QDate(2026, 12, 13));
    }

    void reopeningStartsAtToday()
    {
        Setup s(QDate(2026, 12, 13));
        QVERIFY(s.open());
        // Up moves 13 December to 6 December, which OK then takes as the selected date.
        QTest::keyClick(s.view(), Qt::Key_Up);
        QTest::mouseClick(s.calendar->okButton(), Qt::LeftButton);
        QCOMPARE(s.calendar->selectedDate(), QDate(2026, 12, 6));
        // Opening the same calendar again resets both the current date and the selection.
        QVERIFY(s.open());
        QCOMPARE(s.calendar->currentDate(), QDate(2026, 12, 13));
        QCOMPARE(s.calendar->selectedDate(), QDate());
    }

    // The output's OK path: the date goes into its label first, then a missing collection
    // keeps the calendar open with the box; with the collection there it closes.
    void okWithMissingCollection()
    {
        test::ScopedDialogs boxes;
        QTemporaryDir dir;
        const QString path = dir.filePath("Familie.qav");
        Setup s(QDate(2026, 12, 13));
        QLabel baseDate("13.12.2026", &s.owner);
        // The handler writes the label before checking the collection, so the label changes even
        // when the check fails and the calendar stays open.
        s.calendar->setOkHandler([&](const QDate &date) {
            baseDate.setText(date.toString("dd.MM.yyyy"));
            // At this point nothing has been written to `path` yet, so the first OK finds no
            // collection.
            return collectionReachable(&s.owner, path);
        });
        QVERIFY(s.open());
        QSignalSpy closed(s.calendar.get(), &CalendarWindow::closed);
        QTest::keyClick(s.view(), Qt::Key_Left);
        QTest::mouseClick(s.calendar->okButton(), Qt::LeftButton);

        QVERIFY(s.calendar->isVisible());
        QCOMPARE(closed.count(), 0);
        // Left moved 13 December to 12 December, and that date reached the label although the
        // calendar did not close.
        QCOMPARE(baseDate.text(), QString("12.12.2026"));
        QCOMPARE(boxes->messages().size(), 1);
        const DialogRecord box = boxes->messages().first();
        QCOMPARE(box.title, QString("QAV 2.0 - Zugriff auf Sammlung nicht möglich"));
        QCOMPARE(box.text, QString("Die Sammlung wurde nicht gefunden.\n"
                                   "Die Ausgabe kann nicht erfolgen, da die Sammlung nicht durchsucht werden kann.\n"
                                   "\n"
                                   "Wählen Sie eine andere Sammlung aus !"));
        QCOMPARE(box.icon, MsgIcon::Critical);
        QCOMPARE(box.buttons, MsgButtons::Ok);

        // The collection now exists, so the next OK closes the calendar.
        QVERIFY(test::writeCollection(path, {test::line("Anna", "01.02.1960")}));
        QTest::keyClick(s.view(), Qt::Key_Left);
        QTest::mouseClick(s.calendar->okButton(), Qt::LeftButton);
        QVERIFY(!s.calendar->isVisible());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(baseDate.text(), QString("11.12.2026"));
        QCOMPARE(s.calendar->selectedDate(), QDate(2026, 12, 11));
        // Still one box: the successful OK raised none.
        QCOMPARE(boxes->messages().size(), 1);
    }

    // Opened without waiting, as F2 does, by an owner that lets it delete itself.
    void openedWithoutWaiting()
    {
        Setup s(QDate(2026, 12, 13));
        // QPointer turns null once the window is deleted, which is what the last checks wait for.
        QPointer<CalendarWindow> f2 = new CalendarWindow(QDate(2026, 12, 13), s.clock, &s.owner);
        f2->setAttribute(Qt::WA_DeleteOnClose);
        bool released = false;
        // The owner's slot runs as soon as `closed` is emitted, before the deletion.
        QObject::connect(f2, &CalendarWindow::closed, &s.owner, [&] { released = true; });
        f2->show();
        QVERIFY(QTest::qWaitForWindowExposed(f2));
        QVERIFY(!f2->isModal());
        QTest::keyClick(f2->monthView(), Qt::Key_Escape);
        QVERIFY(released);
        // Deletion on close is deferred to the event loop, so QTRY_VERIFY polls until it has
        // happened.
        QTRY_VERIFY(f2.isNull());
        // The owner sits at y 150 and the calendar was centred over it, so the stored top is
        // positive.
        QVERIFY(ReadSetting(section::Ausgabe, key::KalTop, "").toInt() > 0);
    }

    // Opened modally, as the calendar command does, the result tells whether a date was taken.
    void modalOpening()
    {
        Setup s(QDate(2026, 12, 13));
        // `exec()` blocks in its own event loop. The zero-delay timer runs inside that loop and
        // presses February and OK, 13 December becoming 13 February.
        QTimer::singleShot(0, s.calendar.get(), [&] {
            QTest::mouseClick(s.calendar->monthButton(2), Qt::LeftButton);
            QTest::mouseClick(s.calendar->okButton(), Qt::LeftButton);
        });
        QCOMPARE(s.calendar->exec(), int(QDialog::Accepted));
        QCOMPARE(s.calendar->selectedDate(), QDate(2026, 2, 13));

        // The same calendar is run modally again. Escape rejects it and clears the selected date.
        QTimer::singleShot(0, s.calendar.get(), [&] { QTest::keyClick(s.view(), Qt::Key_Escape); });
        QCOMPARE(s.calendar->exec(), int(QDialog::Rejected));
        QCOMPARE(s.calendar->selectedDate(), QDate());
    }
};

// QTEST_MAIN supplies `main`, creates the application and runs every slot. The moc include below
// is needed because the Q_OBJECT class lives in this source file.
QTEST_MAIN(CalendarTest)
#include "test_calendar.moc"
