#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <Qt>

namespace qav {

class CollectionModel;

// What the window shows while the sort tool bar sorts; the window implements it, tests
// record it.
class SortDisplay {
public:
    virtual ~SortDisplay() = default;
    // Tabs, main tool bar and "&Beenden" disabled, hourglass, list hidden, help line
    // Sorter::helpText(), panel 5 Sorter::abortHint(), the progress panel shown, busy.
    virtual void sortStarted() = 0;
    // After a pass: the progress bar at `percent`; pending window events run here, and a
    // click on the status bar or the progress panel calls Sorter::abort().
    virtual void sortProgress(int percent) = 0;
    // List shown, progress panel hidden, tabs, tool bar and "&Beenden" enabled, normal
    // pointer, ready; panel 5 shows `statusText` ("ZEIT:..." or Sorter::abortedText()).
    virtual void sortEnded(const QString &statusText) = 0;
};

// Sorting the collection: the four orders of the sort tool bar, pass by pass with progress
// and abort, and the sort by a column header.
class Sorter {
public:
    // The sort tool bar's buttons.
    enum Order {
        DayMonthAscending = 1,  // earliest in the year first; the year plays no part
        DayMonthDescending = 2, // latest in the year first
        AgeAscending = 3,       // latest date (youngest) first; an open year counts as youngest
        AgeDescending = 4,      // earliest date (oldest) first
    };
    enum class Outcome { Done, Aborted, Ignored };
    struct Result {
        Outcome outcome = Outcome::Ignored;
        int passes = 0;
        qint64 elapsedMs = 0;
        QString statusText; // panel 5 afterwards
    };

    explicit Sorter(CollectionModel &model, SortDisplay *display = nullptr);

    // Sorts by tool bar button 1..4 (nothing for an empty list, an unknown button, or while
    // a sort runs). The rows move whole, with their symbol and their dimmed state; a sort
    // that changed the order marks the collection modified. An abort keeps the order of the
    // passes made so far.
    Result sort(int button);
    // Asks the running sort to stop after its current pass.
    void abort() { m_abort = true; }
    bool isRunning() const { return m_running; }

    // A click on header `column`: sorts the rows by that column's text (compared as the
    // user's language does, see headerLocale), the direction toggled from the previous
    // click (the first click sorts descending); a changed order marks the collection
    // modified. Returns the direction used.
    Qt::SortOrder headerClicked(int column);
    Qt::SortOrder headerOrder() const { return m_headerOrder; }
    // The language whose rules order the header sort: the user's locale, German when that is
    // "C"/POSIX (the suite's rule for names). Case plays no part; "Ä" sorts with "A".
    static QLocale headerLocale(const QLocale &system = QLocale::system());

    // The sort key of a date text "dd.mm.yyyy" ("----" for an open year) for a button:
    // larger is later. Day and month only for buttons 1 and 2; the full date, an open year
    // as 3333, for buttons 3 and 4. A text that is no date has the key 0 (the earliest).
    static qint32 sortKey(const QString &date, int button);

    // Texts of the sort as the window shows them.
    static QString toolTip(int button);
    static QString toolBarHelp();          // the sort tool bar's help line
    static QString helpText();             // help line while sorting
    static QString abortHint();            // panel 5 while sorting
    static QString panelCaption();         // the progress panel
    static QString abortedText();          // panel 5 after an abort
    static QString elapsedText(qint64 ms); // panel 5 after a sort: "ZEIT:" and the seconds

private:
    void applyOrder(const QList<int> &order);

    CollectionModel &m_model;
    SortDisplay *m_display;
    bool m_running = false;
    bool m_abort = false;
    Qt::SortOrder m_headerOrder = Qt::AscendingOrder;
};

} // namespace qav
