#pragma once

#include <QSize>
#include <QString>
#include <QVariant>

class QApplication;
class QColor;
class QPalette;
class QListView;
class QWidget;

namespace qav {

class ActivationServer;
enum class Program;

// Lets companions find `window` by its caption and bring it to the front ("raise"), or
// restore it from minimised first ("restore"). Returns the server, or nullptr when
// another live copy already owns the caption.
ActivationServer *makeActivatable(QWidget *window, const QString &caption);

// Every program's common start: the program icon, and Qt's own texts (dialog buttons,
// file and font dialogs) in German like the rest of the suite.
void setUpApplication(QApplication &app);

// The box for a companion missing from the install folder (the caller beeps first).
void showNotFound(QWidget *parent, Program program);

// Brings a window of this program to the front; where the desktop refuses that, the
// window asks for attention instead (after kActivationSettleMs).
inline constexpr int kActivationSettleMs = 500;
// How long a window just shown waits for its first activation before it does the work of
// that activation anyway (a compositor may never give it the focus).
inline constexpr int kActivationWaitMs = 1500;
void bringToFront(QWidget *window, bool restore);

// The last position of `part` in `text` (see reverseSearch); a start position that cannot
// be used shows the box "fehler" and gives 0.
int ReverseSearch(const QString &text, const QString &part, const QVariant &start = QVariant());

// Colour numbers as stored: blue * 65536 + green * 256 + red.
QColor colourFromNumber(qint64 number);
qint64 colourNumber(const QColor &colour);

// How well two colours read on each other: the ratio of their relative luminances (as the
// Web's accessibility guidelines count it), from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b);
// `designed` where it reads on `background` with at least `ratio`; else the first colour on
// the way from it to `text` (the palette's text colour) that does, so a designed grey stays
// as grey as a dark or light scheme allows.
QColor readableColour(const QColor &designed, const QColor &background, const QColor &text, double ratio = 4.5);
// A window laid out in the design's fixed rectangles, grown evenly (its size and every
// child's rectangle) by as much as the desktop's font needs for each text of its buttons,
// check boxes, option buttons and one-line labels to fit whole. At the designed font
// nothing moves.
void growForFont(QWidget *window);

// Whether a palette is one of the dark schemes: its window darker than its text.
bool isDarkPalette(const QPalette &palette);

// The three picture arrangements a list of entries offers besides its report: small
// pictures in one column, large pictures in rows of `largeGrid` cells, small pictures in
// columns that wrap.
enum class PictureView { SmallIcons, LargeIcons, List };
void arrangePictureView(QListView *view, PictureView mode, QSize largeGrid);

} // namespace qav
