#pragma once

// The search window `suche`: finds entries of the collector's list by the beginning of
// their name or of another column, highlights and scrolls to every match through the main
// window, and dims them on request.

#include "collection/search.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qav {

class CollectionModel;

class SearchWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr auto kCaption = "QAV 2.0 -  suchen";
    // The line below the design's window that tells what a search found.
    static constexpr int kHitLineTwips = 300;

    // Opens beside `parent` (the main window), centred on it, without blocking it. The
    // window deletes itself when it closes.
    SearchWindow(CollectionModel &model, QWidget *parent);

    QLineEdit *searchText() const { return Text1; }
    QLabel *areaLabel() const { return Label1; }
    QRadioButton *namesOption() const { return optSuchName; }
    QRadioButton *otherOption() const { return optAreaAlles; }
    QCheckBox *dimBox() const { return chkabblenden; }
    QPushButton *findButton() const { return cmdFind; }
    QPushButton *cancelButton() const { return cmdcancel; }
    QLabel *magnifier() const { return Lupe; }
    // The line that tells what the last search found.
    QLabel *hitLine() const { return lblTreffer; }
    // Its text: "Treffer: Anna", "3 Treffer, erster: Anna".
    static QString hitText(int hits, const QString &firstName);
    SearchArea area() const;

    // "Beginnen".
    SearchOutcome find();

Q_SIGNALS:
    // A match: the main window scrolls the row into view and highlights it.
    void matchFound(int row);
    // The search has ended: every match in list order (the main window highlights them in
    // one step, so a long list of hits reaches the views and a screen reader as one
    // change) and how many rows it dimmed that were not dimmed before.
    void searchEnded(const QList<int> &rows, int newlyDimmed);
    // The window closes (the main window releases tool bar button 10).
    void closed();

protected:
    void done(int result) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeTwips(QWidget *w, int left, int top, int width, int height);
    void moveMagnifier(int left, int top);

    CollectionModel &m_model;
    bool m_placed = false;
    bool m_closed = false;

    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QRadioButton *optSuchName = nullptr;
    QRadioButton *optAreaAlles = nullptr;
    QCheckBox *chkabblenden = nullptr;
    QPushButton *cmdFind = nullptr;
    QPushButton *cmdcancel = nullptr;
    QLabel *Lupe = nullptr;
    QLabel *Buch_zur_Lupe = nullptr;
    QLabel *lblTreffer = nullptr;
};

} // namespace qav
