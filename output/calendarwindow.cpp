/*
 * Provides the calendar dialog in which the output's base date is chosen. Free functions in
 * `calendar` work out date moves, the month grid for a given picture size, colours and texts,
 * without any window. CalendarMonthView asks layout() for that grid on every paint, mouse press
 * and key press, keeps the selected day, and turns its year spinner's clicks into year steps.
 * CalendarWindow wraps the view with month, Heute, OK and Abbrechen buttons. On its first show it
 * selects today and places itself from the twips stored in the settings; done() stores the place
 * again and emits closed(). collectionReachable tests a path with fileTest and, when the test
 * fails, beeps and shows a critical box.
 */
#include "calendarwindow.h"

#include "core/companions.h"
#include "core/dates.h"
#include "core/settings.h"
#include "widgets/dialogs.h"
#include "widgets/twips.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>

#include <cmath>

namespace qav {

namespace calendar {

namespace {

// Colour numbers of the month view's parts.
constexpr int kBandColour = 1;
constexpr int kAreaColour = 7;
constexpr int kHeaderTextColour = 14;
constexpr int kTextColour = 0;
// Saturday's 7 is also the area colour, so its shaded column looks like the rest of the area;
// Sunday and today share the header text's yellow 14.
constexpr int kSaturdayColour = 7;
constexpr int kSundayColour = 14;
constexpr int kTodayColour = 14;
constexpr int kSelectionColour = 11;

} // namespace

// Counts from the 1st so that an overlong day rolls forward instead of giving an invalid date:
// year 2023, month 2, day 30 is 1 February plus 29 days, 2 March. A month outside 1..12 makes the
// 1st invalid and gives an invalid QDate.
QDate dayInMonth(int year, int month, int day)
{
    const QDate first(year, month, 1);
    return first.isValid() ? first.addDays(day - 1) : QDate();
}

// 31 January with month 4 gives 1 April plus 30 days, 1 May.
QDate withMonth(const QDate &selected, int month)
{
    return dayInMonth(selected.year(), month, selected.day());
}

// 29 February 2024 with step 1 gives 1 February 2025 plus 28 days, 1 March 2025.
QDate withYearStep(const QDate &selected, int step)
{
    return dayInMonth(selected.year() + step, selected.month(), selected.day());
}

// Years 100 to 9999 inclusive; setSelectedDate ignores any other date, so a move past either end
// does nothing.
bool isShowable(const QDate &date)
{
    return date.isValid() && date.year() >= 100 && date.year() <= 9999;
}

std::optional<Move> moveForKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Either Ctrl or Shift is enough, and it changes only Page Up and Page Down.
    const bool byYear = modifiers & (Qt::ControlModifier | Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_Left: return Move::PreviousDay;
    case Qt::Key_Right: return Move::NextDay;
    case Qt::Key_Up: return Move::PreviousWeek;
    case Qt::Key_Down: return Move::NextWeek;
    case Qt::Key_PageUp: return byYear ? Move::PreviousYear : Move::PreviousMonth;
    case Qt::Key_PageDown: return byYear ? Move::NextYear : Move::NextMonth;
    case Qt::Key_Home: return Move::FirstOfMonth;
    case Qt::Key_End: return Move::LastOfMonth;
    default: return std::nullopt;
    }
}

// addMonths keeps the day, or takes the month's last day when the month is shorter (31 January
// plus one month gives the last day of February). The result may be unshowable; the view then
// keeps its selection.
QDate moved(const QDate &selected, Move move)
{
    switch (move) {
    case Move::PreviousDay: return selected.addDays(-1);
    case Move::NextDay: return selected.addDays(1);
    case Move::PreviousWeek: return selected.addDays(-7);
    case Move::NextWeek: return selected.addDays(7);
    case Move::PreviousMonth: return selected.addMonths(-1);
    case Move::NextMonth: return selected.addMonths(1);
    case Move::PreviousYear: return withYearStep(selected, -1);
    case Move::NextYear: return withYearStep(selected, 1);
    case Move::FirstOfMonth: return QDate(selected.year(), selected.month(), 1);
    case Move::LastOfMonth: return QDate(selected.year(), selected.month(), selected.daysInMonth());
    }
    // Reached only for a value outside the enum: the selection stays.
    return selected;
}

// Columns start 3 pixels in, and row 0 starts kBandHeight + kMargin = 32 pixels down. With
// colWidth 30 and rowHeight 20, cell(1, 2) is (63, 52, 30, 20).
QRect MonthLayout::cell(int row, int column) const
{
    return QRect(3 + column * colWidth, kBandHeight + kMargin + row * rowHeight, colWidth, rowHeight);
}

QRect MonthLayout::dayCell(int day) const
{
    // Zero-based place of the day, counting from the first week row's Monday. With the 1st on a
    // Wednesday (offset 3), day 10 gives index 11: row 2, column 4 (Friday).
    const int index = offset - 1 + day - 1;
    return cell(index / 7 + 1, index % 7);
}

std::optional<int> MonthLayout::dayAt(const QPoint &pos) const
{
    const int x = pos.x();
    const int y = pos.y();
    // Only presses below the weekday row and inside the day area count.
    if (!(y > kBandHeight + rowHeight - 1 && y < picture.height() - 3 && x > 3 && x < picture.width() - 3))
        return std::nullopt;
    // A picture too small to give a whole column or row would divide by zero.
    if (rowHeight <= 0 || colWidth <= 0)
        return std::nullopt;
    // Row counted from the weekday row, less one, so week row 1 gives 0. With rowHeight 20, y = 75
    // gives (43 / 20) - 1 = 1.
    const int weekRow = (y - kBandHeight - kMargin) / rowHeight - 1;
    const int column = (x - 3) / colWidth;
    // The strip right of the seventh column would otherwise count as the first cell of
    // the next week.
    if (column > 6)
        return std::nullopt;
    // The inverse of dayCell: with offset 3, weekRow 1 and column 2, the day is 7 + 2 + 2 - 3 = 8.
    // Cells before the 1st or after the last day fall outside 1..days.
    const int day = weekRow * 7 + column + 2 - offset;
    if (day < 1 || day > days)
        return std::nullopt;
    return day;
}

QRect MonthLayout::dayArea() const
{
    // Starts just below the header band and runs to the picture's bottom and right edges.
    return QRect(0, kBandHeight, picture.width(), picture.height() - kBandHeight);
}

QRect MonthLayout::headerBand() const
{
    return QRect(0, 0, picture.width(), kBandHeight);
}

// Only the year and month of `month` matter; its day is ignored.
MonthLayout monthLayout(const QDate &month, const QSize &pictureSize)
{
    MonthLayout l;
    l.picture = pictureSize;
    l.days = month.daysInMonth();
    // Qt counts Monday as 1, which is the column of the 1st with Monday first.
    l.offset = QDate(month.year(), month.month(), 1).dayOfWeek();
    // The weekday row plus the week rows down to the last day. A 31-day month starting on Sunday
    // (offset 7) gives 36 / 7 + 2 = 7 rows (six week rows); 28 days starting on Monday gives 27 /
    // 7 + 2 = 5 rows.
    l.rows = (l.offset + l.days - 2) / 7 + 2;
    // Whole pixels: the remainder is left as a strip right of the seventh column, which dayAt
    // rejects.
    l.colWidth = (pictureSize.width() - 2 * kMargin - 3) / 7;
    l.rowHeight = (pictureSize.height() - 2 - 2 * kMargin - kBandHeight) / l.rows;
    return l;
}

QColor paletteColour(int number)
{
    // Any number not listed here gives white.
    switch (number) {
    case 0: return QColor(0, 0, 0);
    case 1: return QColor(0, 0, 128);
    case 7: return QColor(192, 192, 192);
    case 11: return QColor(0, 255, 255);
    case 14: return QColor(255, 255, 0);
    default: return QColor(255, 255, 255);
    }
}

QString headerText(const QDate &date)
{
    // Both texts use formatDate's own pattern letters with the system's day and month names, not
    // QDate::toString.
    return formatDate(date, QStringLiteral("ddd, d.mm.'yy"), DateNames::system());
}

QString spokenDate(const QDate &date)
{
    return formatDate(date, QStringLiteral("dddd, d. mmmm yyyy"), DateNames::system());
}

std::array<QString, 7> weekdayCaptions()
{
    std::array<QString, 7> captions;
    // Day names 1 to 7, Monday first, cut to two characters; this matches the columns, where
    // offset 1 is Monday.
    for (int i = 0; i < 7; ++i)
        captions[i] = DateNames::system().dayName(i + 1, false).left(2);
    return captions;
}

} // namespace calendar

namespace {

QFont sansFont(double points, bool bold, bool italic = false)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    // The hint lets Qt's font matching choose a sans-serif face when the named family is missing.
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// A bevel of `width` pixels just inside `r`: light edges top and left when raised.
void drawBevel(QPainter &p, const QRect &r, int width, bool raised)
{
    const QColor light(255, 255, 255);
    const QColor dark(128, 128, 128);
    // Pass i draws a ring inset by i pixels. A raised bevel has white on the top and left and grey
    // on the bottom and right; a sunken one swaps them.
    for (int i = 0; i < width; ++i) {
        const QRect b = r.adjusted(i, i, -i - 1, -i - 1);
        p.setPen(raised ? light : dark);
        p.drawLine(b.topLeft(), b.topRight());
        p.drawLine(b.topLeft(), b.bottomLeft());
        p.setPen(raised ? dark : light);
        p.drawLine(b.bottomLeft(), b.bottomRight());
        p.drawLine(b.topRight(), b.bottomRight());
    }
}

// What a screen reader finds of the month view: the selected day as its name (the view
// draws its days itself, so Qt knows nothing of them) and how the keys move it.
class MonthViewAccessible : public QAccessibleWidget {
public:
    // Reported as a grouping; the view paints its day cells itself and registers none of them as
    // widgets.
    explicit MonthViewAccessible(CalendarMonthView *view) : QAccessibleWidget(view, QAccessible::Grouping) {}
    QString text(QAccessible::Text t) const override
    {
        const auto *view = static_cast<const CalendarMonthView *>(widget());
        switch (t) {
        case QAccessible::Name:
        // Name and value both give the selected date, so the NameChanged event that
        // setSelectedDate sends makes a reader announce the new day.
        case QAccessible::Value: return calendar::spokenDate(view->selectedDate());
        case QAccessible::Description:
            return QStringLiteral("Kalender: Pfeiltasten Tag und Woche, Bild auf und ab Monat, mit Strg Jahr, "
                                  "Pos1 und Ende Anfang und Ende des Monats");
        default: return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface *monthViewAccessible(const QString &className, QObject *object)
{
    // For any other class it returns nullptr, so Qt falls back to its other factories or its
    // default interface.
    if (className == QLatin1String(CalendarMonthView::staticMetaObject.className()) && object && object->isWidgetType())
        return new MonthViewAccessible(static_cast<CalendarMonthView *>(object));
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Month view

CalendarMonthView::CalendarMonthView(const Clock &clock, QWidget *parent)
    : QWidget(parent), m_clock(clock), m_selected(clock.today())
{
    // A function-local static runs the lambda only on the first construction, so the factory is
    // installed once per process however many views are built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(monthViewAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("Picture1"));
    // Click and Tab both give the view the focus, which keyPressEvent needs to receive the arrow
    // keys.
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole rectangle first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // The header band's text: a label, so that its name is what it shows and it tells
    // when that changes.
    m_header = new QLabel(calendar::headerText(m_selected), this);
    m_header->setObjectName(QStringLiteral("Kopfzeile"));
    m_header->setAlignment(Qt::AlignCenter);
    m_header->setFont(sansFont(10, true, true));
    // It fills its part of the band in the band's colour, so its text and background are
    // both fixed and read together on any scheme.
    QPalette headerColours = m_header->palette();
    headerColours.setColor(QPalette::WindowText, calendar::paletteColour(calendar::kHeaderTextColour));
    headerColours.setColor(QPalette::Window, calendar::paletteColour(calendar::kBandColour));
    m_header->setPalette(headerColours);
    m_header->setAutoFillBackground(true);
    // Presses on the header text go through to the view, which takes the focus.
    m_header->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_spinner = new QScrollBar(Qt::Horizontal, this);
    m_spinner->setObjectName(QStringLiteral("clScrl"));
    m_spinner->setProperty("tag", QStringLiteral("Scroll0"));
    // The bar rests at 0. A click on either arrow moves it to -1 or 1, and onSpinner turns that
    // into a year step and puts it back at 0.
    m_spinner->setRange(-1, 1);
    m_spinner->setSingleStep(1);
    m_spinner->setPageStep(1);
    m_spinner->setValue(0);
    // The keyboard reaches it by Tab; its arrows step the year as its mouse buttons do.
    m_spinner->setFocusPolicy(Qt::TabFocus);
    m_spinner->setInvertedControls(false); // a scroll bar's own keys count the other way
    m_spinner->setAccessibleName(QStringLiteral("Jahr"));
    m_spinner->setToolTip(QString());
    connect(m_spinner, &QScrollBar::valueChanged, this, &CalendarMonthView::onSpinner);
    // Gives the spinner and the label a place before the first resize event arrives; resizeEvent
    // repeats this on every size change.
    placeSpinner();
    m_spinner->show();
}

void CalendarMonthView::setSelectedDate(const QDate &date)
{
    if (!calendar::isShowable(date))
        return;
    // The header text and the repaint happen even for the same date; the accessibility event and
    // the signal only on a real change.
    const bool changed = date != m_selected;
    m_selected = date;
    m_header->setText(calendar::headerText(date));
    update();
    if (!changed)
        return;
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    Q_EMIT selectedDateChanged(date);
}

calendar::MonthLayout CalendarMonthView::layout() const
{
    return calendar::monthLayout(m_selected, size());
}

void CalendarMonthView::placeSpinner()
{
    // The spinner is 20 × 10 pixels, 10 pixels from the top. With width 200 it starts at x = 192 -
    // 22 = 170, and the label spans 168 × 26 from the bevel up to the spinner.
    m_spinner->setGeometry(int(0.96 * width()) - 22, 10, 20, 10);
    // Inside the band's bevel, which stays drawn around it.
    m_header->setGeometry(calendar::kBevel, calendar::kBevel, m_spinner->x() - calendar::kBevel,
                          calendar::kBandHeight - 2 * calendar::kBevel);
}

void CalendarMonthView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSpinner();
}

void CalendarMonthView::onSpinner(int value)
{
    // The reset below sets the value back to 0, and only -1 or 1 may step the year.
    if (value == 0)
        return;
    {
        // Keeps the reset to 0 from emitting valueChanged while this slot is still running.
        const QSignalBlocker block(m_spinner);
        m_spinner->setValue(0);
    }
    setSelectedDate(calendar::withYearStep(m_selected, value));
    // Hands the focus back so that the arrows move days again rather than the spinner.
    setFocus(Qt::OtherFocusReason);
}

void CalendarMonthView::paintEvent(QPaintEvent *)
{
    using namespace calendar;
    const MonthLayout l = layout();
    QPainter p(this);

    const QColor band = paletteColour(kBandColour);
    // Later steps paint over earlier ones: band, area, weekend shading, captions, today,
    // selection, numbers, then the focus frame.
    p.fillRect(rect(), paletteColour(kAreaColour));

    // Header band; its label shows the selected date left of the year spinner.
    const QRect bandRect = l.headerBand();
    p.fillRect(bandRect, band);
    drawBevel(p, bandRect, kBevel, true);

    // Day area.
    const QRect area = l.dayArea();
    p.fillRect(area, paletteColour(kAreaColour));
    drawBevel(p, area, kBevel, false);

    // Saturday and Sunday columns over the week rows.
    const auto shade = [&](int column, int colour) {
        // A part whose colour would equal the band's is left unshaded; today's cell below follows
        // the same rule.
        if (paletteColour(colour) == band)
            return;
        const QRect top = l.cell(1, column);
        const QRect bottom = l.cell(l.weekRows(), column);
        // One rectangle from the top-left of the first week row to the bottom-right of the last.
        p.fillRect(QRect(top.topLeft(), bottom.bottomRight()), paletteColour(colour));
    };
    shade(5, kSaturdayColour);
    shade(6, kSundayColour);

    // Weekday row, with a line that sets it off from the days.
    p.setFont(sansFont(8, true));
    p.setPen(paletteColour(kTextColour));
    const auto captions = weekdayCaptions();
    for (int c = 0; c < 7; ++c)
        p.drawText(l.cell(0, c), Qt::AlignCenter, captions[c]);
    const QRect lastCaption = l.cell(0, 6);
    p.setPen(QColor(128, 128, 128));
    // The line runs along the bottom of the weekday row, from column 0's left edge to column 6's
    // right edge.
    p.drawLine(l.cell(0, 0).left(), lastCaption.bottom(), lastCaption.right(), lastCaption.bottom());

    // Today's cell.
    const QDate today = m_clock.today();
    // Today is marked only when it falls in the selected month and year.
    if (today.year() == m_selected.year() && today.month() == m_selected.month() &&
        paletteColour(kTodayColour) != band) {
        const QRect c = l.dayCell(today.day()).adjusted(1, 1, -1, -1);
        p.fillRect(c, paletteColour(kTodayColour));
        p.setPen(paletteColour(kTextColour));
        p.drawRect(c.adjusted(0, 0, -1, -1));
    }

    // Selection box.
    {
        // The selection is drawn after today, so on the same day its fill and bevel win.
        const QRect c = l.dayCell(m_selected.day()).adjusted(1, 1, -1, -1);
        p.fillRect(c, paletteColour(kSelectionColour));
        drawBevel(p, c, kBevel, true);
    }

    // Day numbers.
    p.setFont(sansFont(8, false));
    p.setPen(paletteColour(kTextColour));
    for (int d = 1; d <= l.days; ++d)
        p.drawText(l.dayCell(d), Qt::AlignCenter, QString::number(d));

    // The focus shows as a dotted frame inside the day area.
    if (hasFocus()) {
        QPen pen(paletteColour(kTextColour));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.drawRect(area.adjusted(kBevel, kBevel, -kBevel - 1, -kBevel - 1));
    }
}

void CalendarMonthView::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    const calendar::MonthLayout l = layout();
    const auto day = l.dayAt(event->position().toPoint());
    // Presses off a day are ignored, and so is a press on the day already selected. The day comes
    // from the layout of the selected month, so the built QDate is always valid.
    if (day && *day != m_selected.day())
        setSelectedDate(QDate(m_selected.year(), m_selected.month(), *day));
}

void CalendarMonthView::keyPressEvent(QKeyEvent *event)
{
    const auto move = calendar::moveForKey(event->key(), event->modifiers());
    if (!move) {
        // Keys the view does not use fall through to QWidget, so Tab and Esc reach the dialog.
        QWidget::keyPressEvent(event);
        return;
    }
    // Repaints even when setSelectedDate refuses an unshowable date and so calls no update itself.
    update();
    setSelectedDate(calendar::moved(m_selected, *move));
    event->accept();
}

void CalendarMonthView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // paintEvent draws the dotted frame only while the view has focus, so any focus change needs a
    // repaint; focusOutEvent below does the same.
    update();
}

void CalendarMonthView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

// ---------------------------------------------------------------------------------------
// Calendar window

namespace {

// Captions and object names in month order: index 0 is January.
const char *const kMonthCaptions[12] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                        "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
const char *const kMonthNames[12] = {"cmdJan", "cmdFeb", "cmdMrz", "cmdApr", "cmdMai", "cmdJun",
                                     "cmdJul", "cmdAug", "cmdSep", "cmdOkt", "cmdNov", "cmdDez"};

// Client area that holds the designed controls with the designed margins.
constexpr double kClientWidthTw = 2700;
constexpr double kClientHeightTw = 4235;

} // namespace

// m_baseDate is only kept for baseDate(); showEvent selects today on every opening.
CalendarWindow::CalendarWindow(QDate baseDate, const Clock &clock, QWidget *parent)
    : QDialog(parent), m_clock(clock), m_baseDate(baseDate)
{
    setObjectName(QStringLiteral("FrmKalender"));
    setWindowTitle(QStringLiteral("QAV20 - Kalender"));
    // A fixed tool window: no minimise or maximise, not in the taskbar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(sansFont(8.25, true));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, calendar::paletteColour(7));
    pal.setColor(QPalette::Button, calendar::paletteColour(7));
    // The designed grey fixes the text colour with it, whatever the desktop's scheme.
    pal.setColor(QPalette::WindowText, calendar::paletteColour(0));
    pal.setColor(QPalette::ButtonText, calendar::paletteColour(0));
    setPalette(pal);
    setAutoFillBackground(true);

    // Converts a designed rectangle in twips to pixels for this widget.
    const auto tw = [this](double l, double t, double w, double h) { return twipsRect(l, t, w, h, this); };

    m_view = new CalendarMonthView(clock, this);
    m_view->setGeometry(tw(65, 60, 2575, 2385));

    static const double columnLeft[4] = {60, 705, 1350, 1995};
    static const double rowTop[3] = {2445, 2745, 3045};
    for (int i = 0; i < 12; ++i) {
        auto *b = new QPushButton(QString::fromLatin1(kMonthCaptions[i]), this);
        b->setObjectName(QString::fromLatin1(kMonthNames[i]));
        // With auto-default off, a focused month button does not become the default; Enter stays
        // with OK.
        b->setAutoDefault(false);
        // Three buttons per column: i / 3 picks the column and i % 3 the row. Mai (i = 4) sits at
        // left 705, top 2745.
        b->setGeometry(tw(columnLeft[i / 3], rowTop[i % 3], 650, 300));
        const int month = i + 1;
        connect(b, &QPushButton::clicked, this, [this, month] {
            // Day and year are kept, so 31 with April rolls on to 1 May; the focus returns to the
            // view.
            m_view->setSelectedDate(calendar::withMonth(m_view->selectedDate(), month));
            m_view->setFocus(Qt::OtherFocusReason);
        });
        m_months[i] = b;
    }

    m_today = new QPushButton(QStringLiteral("&Heute"), this);
    m_today->setObjectName(QStringLiteral("cmdHeute"));
    m_today->setAutoDefault(false);
    m_today->setGeometry(tw(60, 3380, 2575, 330));
    // Selects today without closing the window.
    connect(m_today, &QPushButton::clicked, this, [this] { m_view->setSelectedDate(m_clock.today()); });

    m_cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("Command1"));
    m_cancel->setAutoDefault(false);
    m_cancel->setGeometry(tw(60, 3800, 1225, 375));
    // Goes through done() with Rejected, which clears the chosen date.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_ok->setGeometry(tw(1425, 3800, 1215, 375));
    connect(m_ok, &QPushButton::clicked, this, &CalendarWindow::takeDate);

    // The size is fixed from the designed twips, so the buttons' places stay valid.
    setFixedSize(twipsToPx(kClientWidthTw, this), twipsToPx(kClientHeightTw, this));
    m_view->setFocus(Qt::OtherFocusReason);
}

CalendarWindow::~CalendarWindow()
{
    // Destroyed while open (its owner went away without closing it): keep its place.
    if (m_open)
        storePlace();
}

QDate CalendarWindow::currentDate() const
{
    return m_view->selectedDate();
}

void CalendarWindow::setCurrentDate(const QDate &date)
{
    m_view->setSelectedDate(date);
}

QScrollBar *CalendarWindow::yearSpinner() const
{
    return m_view->yearSpinner();
}

QPushButton *CalendarWindow::monthButton(int month) const
{
    // A month outside 1..12 gives nullptr.
    return month >= 1 && month <= 12 ? m_months[month - 1] : nullptr;
}

QPoint CalendarWindow::openingPosition(double storedLeftTwips, double storedTopTwips, const QRect &owner,
                                       const QSize &ownSize, const QRect &screen, double twipsPerPx)
{
    // Works in twips throughout and converts to pixels only at the end.
    const auto toTw = [twipsPerPx](int px) { return static_cast<long long>(std::llround(px * twipsPerPx)); };
    long long top = static_cast<long long>(storedTopTwips);
    long long left = static_cast<long long>(storedLeftTwips);
    // A place outside the screen (a changed screen size) counts as none.
    if (top < toTw(screen.top()) || top > toTw(screen.top() + screen.height()))
        top = 0;
    if (left < toTw(screen.left()) || left > toTw(screen.left() + screen.width()))
        left = 0;
    // No place yet: centred over the owner (or the screen without one).
    const QRect over = owner.isEmpty() ? screen : owner;
    if (top == 0)
        top = toTw(over.top()) + toTw(over.height()) / 2 - toTw(ownSize.height()) / 2;
    if (left == 0)
        left = toTw(over.left()) + toTw(over.width()) / 2 - toTw(ownSize.width()) / 2;
    return QPoint(static_cast<int>(std::lround(left / twipsPerPx)), static_cast<int>(std::lround(top / twipsPerPx)));
}

void CalendarWindow::place()
{
    // Texts that are no numbers count as 0 (the default).
    const double top = readNumber(setting::output::KalTop);
    const double left = readNumber(setting::output::KalLeft);

    // The owner's top-level frame is used, not the parent widget itself. Without a parent the
    // rectangle stays empty, and the window centres on the screen.
    QRect owner;
    if (QWidget *p = parentWidget())
        owner = p->window()->frameGeometry();
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The screen is taken from the parent, then the window itself, then the primary screen, with a
    // fixed 1024 × 768 rectangle as the last resort. Its virtual geometry spans all screens of the
    // desktop.
    const QRect screenRect = screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
    move(openingPosition(left, top, owner, frameGeometry().size(), screenRect, twipsPerPixel(this)));
}

void CalendarWindow::storePlace()
{
    // The frame's top-left corner, with the title bar, is what place() later moves to.
    const QPoint at = frameGeometry().topLeft();
    // Both values go into one batch; its commit result is kept for placeSaved().
    m_placeSaved = SettingsBatch()
                       .setNumber(setting::output::KalLeft, pxToTwips(at.x(), this))
                       .setNumber(setting::output::KalTop, pxToTwips(at.y(), this))
                       .commit();
}

void CalendarWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events from the window system, or a show while the window is already open,
    // leave the selection and the place alone.
    if (event->spontaneous() || m_open)
        return;
    // Every opening starts with today selected; only the place survives a closing.
    m_view->setSelectedDate(m_clock.today());
    // Cleared so that selectedDate() stays invalid while the window is open.
    m_chosen = QDate();
    m_open = true;
    place();
    m_view->setFocus(Qt::OtherFocusReason);
    // The keys belong to the calendar at once, also where no window manager hands the
    // focus to a new window: otherwise the arrows would move the output's slider.
    activateWindow();
}

void CalendarWindow::takeDate()
{
    const QDate date = m_view->selectedDate();
    // Without a handler, OK always accepts. A refusal keeps the window open and hands the focus
    // back to the view.
    if (m_okHandler && !m_okHandler(date)) {
        m_view->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Set before the signal, so a slot that reads selectedDate() already sees the chosen date.
    m_chosen = date;
    Q_EMIT dateChosen(date);
    accept();
}

void CalendarWindow::done(int result)
{
    // Any result other than Accepted (Abbrechen, Esc, the close box) leaves no chosen date.
    if (result != QDialog::Accepted)
        m_chosen = QDate();
    // When the window was never shown, it closes without storing a place or emitting closed().
    if (!m_open) {
        QDialog::done(result);
        return;
    }
    storePlace();
    m_open = false;
    QDialog::done(result);
    // Emitted after QDialog::done, so the window is already hidden when the owner reacts.
    Q_EMIT closed();
}

bool collectionReachable(QWidget *parent, const QString &path)
{
    // The path counts as reachable exactly when fileTest passes; only on failure is the user told,
    // by a beep and a modal critical box over `parent`.
    if (fileTest(path))
        return true;
    QApplication::beep();
    dialogs().message(parent, QStringLiteral("QAV 2.0 - Zugriff auf Sammlung nicht möglich"),
                      QStringLiteral("Die Sammlung wurde nicht gefunden.\n"
                                     "Die Ausgabe kann nicht erfolgen, da die Sammlung nicht durchsucht werden "
                                     "kann.\n\nWählen Sie eine andere Sammlung aus !"),
                      MsgIcon::Critical, MsgButtons::Ok);
    return false;
}

} // namespace qav
