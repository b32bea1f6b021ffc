#pragma once

#include "core/clock.h"

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollBar;

namespace qav {

// The rules of the month view, free of any window: how a selection moves and where the
// days lie on a picture of a given size (all sizes in pixels).
namespace calendar {

// Header band height, bevel and margin of the month view.
inline constexpr int kBandHeight = 30;
inline constexpr int kBevel = 2;
inline constexpr int kMargin = 2;

// Day `day` of `month` in `year`; a day beyond the month's end counts on into the next
// month (31 March with April gives 1 May).
QDate dayInMonth(int year, int month, int day);
// The month buttons: day and year kept, month replaced.
QDate withMonth(const QDate &selected, int month);
// The year spinner: year moved by `step` (29 February counts on to 1 March).
QDate withYearStep(const QDate &selected, int step);
// Whether the view can show a date (the years a date text of the suite can hold).
bool isShowable(const QDate &date);

// The moves of the selection by the keyboard.
enum class Move {
    PreviousDay,
    NextDay,
    PreviousWeek,
    NextWeek,
    PreviousMonth,
    NextMonth,
    PreviousYear,
    NextYear,
    FirstOfMonth,
    LastOfMonth
};
// The move a key stands for in the month view: the arrows by day and week, Page Up and Page
// Down by month, with Ctrl or Shift by year, Home and End to the month's first and last day.
std::optional<Move> moveForKey(int key, Qt::KeyboardModifiers modifiers);
// The day a move leads to. A month move keeps the day where the month has it and else
// takes its last day, so that no month is skipped; a year move counts as the year spinner.
QDate moved(const QDate &selected, Move move);

// Where the days of one month lie on a picture of `pictureSize`.
struct MonthLayout {
    QSize picture;
    int days = 0;      // last day of the month
    int offset = 1;    // 1-based column of the 1st, Monday = 1
    int rows = 0;      // weekday row plus four to six week rows
    int colWidth = 0;  // whole pixels
    int rowHeight = 0; // whole pixels

    int weekRows() const { return rows - 1; }
    // Cell of the weekday row (row 0) or a week row (1..weekRows) and a column 0..6.
    QRect cell(int row, int column) const;
    // Cell of a day 1..days.
    QRect dayCell(int day) const;
    // The day whose cell lies at `pos`, by the hit-test formulas; nullopt outside the
    // day area, on the weekday row, on an empty cell or right of the seventh column.
    std::optional<int> dayAt(const QPoint &pos) const;
    // The area with the weekday row and the day cells, below the header band.
    QRect dayArea() const;
    QRect headerBand() const;
};
MonthLayout monthLayout(const QDate &month, const QSize &pictureSize);

// The classic palette colours the calendar uses (0 black, 1 dark blue, 7 light grey,
// 11 light cyan, 14 yellow).
QColor paletteColour(int number);

// The header text of a selected day: "ddd, d.mm.'yy", e.g. "Mi, 5.03.'97".
QString headerText(const QDate &date);
// The selected day as a screen reader says it: "Montag, 14. Dezember 2026".
QString spokenDate(const QDate &date);
// The seven weekday captions, Monday first ("Mo" .. "So").
std::array<QString, 7> weekdayCaptions();

} // namespace calendar

// The month view: a picture the calendar draws itself, with the year spinner in its
// header band. It holds the selected day and takes the keyboard focus for the arrows.
class CalendarMonthView : public QWidget {
    Q_OBJECT
public:
    CalendarMonthView(const Clock &clock, QWidget *parent = nullptr);

    QDate selectedDate() const { return m_selected; }
    // Selects `date` (ignored when it cannot be shown) and redraws.
    void setSelectedDate(const QDate &date);
    calendar::MonthLayout layout() const;
    QScrollBar *yearSpinner() const { return m_spinner; }
    // The header band's text, a label of its own so that it can be read.
    QLabel *headerLabel() const { return m_header; }

Q_SIGNALS:
    void selectedDateChanged(const QDate &date);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onSpinner(int value);
    void placeSpinner();

    const Clock &m_clock;
    QDate m_selected;
    QScrollBar *m_spinner = nullptr;
    QLabel *m_header = nullptr;
};

// The calendar window: choose the base date of the output. Opens with today selected,
// wherever the base date lies. OK asks the owner's check (if any) and closes only when
// it agrees; every way of closing stores the window's place and emits closed().
class CalendarWindow : public QDialog {
    Q_OBJECT
public:
    CalendarWindow(QDate baseDate, const qav::Clock &clock, QWidget *parent = nullptr);
    ~CalendarWindow() override;

    // The date chosen by OK; invalid while open and after cancelling.
    QDate selectedDate() const { return m_chosen; }
    // The base date the window was opened for (the selection starts at today regardless).
    QDate baseDate() const { return m_baseDate; }
    // The day currently selected in the month view.
    QDate currentDate() const;
    void setCurrentDate(const QDate &date);

    // Run on OK with the selected day before the window closes: the output writes it as
    // its base date and checks its collection; returning false keeps the window open.
    using OkHandler = std::function<bool(const QDate &)>;
    void setOkHandler(OkHandler handler) { m_okHandler = std::move(handler); }

    CalendarMonthView *monthView() const { return m_view; }
    QScrollBar *yearSpinner() const;
    QPushButton *monthButton(int month) const; // 1..12
    QPushButton *todayButton() const { return m_today; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Where the window opens for the stored place (twips, "KalLeft"/"KalTop") over
    // `owner` (a frame rectangle in pixels; empty: the screen), for a window of `ownSize`.
    static QPoint openingPosition(double storedLeftTwips, double storedTopTwips, const QRect &owner,
                                  const QSize &ownSize, const QRect &screen, double twipsPerPx);

    void done(int result) override;
    // False when the place could not be stored at the last closing.
    bool placeSaved() const { return m_placeSaved; }

Q_SIGNALS:
    // The window has closed, whichever way (OK, Abbrechen, Esc, the close box, or the
    // owner closing it): the owner releases its calendar button.
    void closed();
    // OK went through: the chosen date.
    void dateChosen(const QDate &date);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void takeDate();
    void place();
    void storePlace();

    const Clock &m_clock;
    QDate m_baseDate;
    QDate m_chosen;
    OkHandler m_okHandler;
    bool m_open = false;
    bool m_placeSaved = true;
    CalendarMonthView *m_view = nullptr;
    std::array<QPushButton *, 12> m_months{};
    QPushButton *m_today = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

// The check the output makes on OK: whether the collection in use (`path`, the text of
// its status panel 1) exists; if not, beeps and shows the "Sammlung wurde nicht
// gefunden" box and returns false.
bool collectionReachable(QWidget *parent, const QString &path);

} // namespace qav
