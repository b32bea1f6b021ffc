/*
 * Builds a non-modal search dialog laid out in twips, paints its book and magnifier pictures, and
 * searches the collection model when "Beginnen" is pressed. find() moves the magnifier to its
 * searching place, hands the text, the chosen area and the dim choice to RunSearch, passes each
 * match on as matchFound, and after a Found outcome emits searchEnded with all matches and the
 * dimmed count, then fills the hit line. done() emits closed at most once, guarded by m_closed,
 * and showEvent centres the window on its parent's window only the first time it is shown.
 */
#include "window/searchwindow.h"

#include "collection/collectionmodel.h"
#include "widgets/spokenlabel.h"
#include "widgets/twips.h"
#include "widgets/windowsupport.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>

namespace qav {

namespace {

// The area label's two texts, swapped by the radio buttons' toggled handlers; the names text is
// also the first one, matching optSuchName being checked at start.
const QString kNamesLabel = QStringLiteral("Eintrag beginnt mit..");
const QString kOtherLabel = QStringLiteral("genauer Text");

// The magnifier's places: while a search runs, and at rest.
constexpr int kSearchingLeft = 210, kSearchingTop = 540;
constexpr int kRestLeft = 405, kRestTop = 650;

// Paints into a transparent pixmap of the label's own pixel size, so the picture fills it. The
// cover starts 3 px down, which lets the pages strip (y 1 to 6, inset 4 px each side) show above
// it; e.g. width 40 gives a cover from x 1 to 39 and a spine at x 20.
QPixmap bookPicture(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF cover(1, 3, width - 2, height - 4);
    p.setPen(QPen(QColor(0x50, 0x20, 0x10), 1));
    p.setBrush(QColor(0x9c, 0x3a, 0x1e));
    p.drawRoundedRect(cover, 2, 2);
    // The pages, seen from the top edge.
    p.setBrush(QColor(0xf4, 0xf0, 0xe0));
    p.drawRect(QRectF(4, 1, width - 8, 5));
    p.setPen(QPen(QColor(0xe8, 0xc0, 0x40), 1));
    p.drawLine(QPointF(width / 2.0, 6), QPointF(width / 2.0, height - 2));
    return pixmap;
}

// The lens is a circle 62% of the square, drawn after the handle so it lies over the handle's
// inner end; e.g. size 28 gives a lens about 17 px wide and a handle from about 15.6 px to 26 px.
QPixmap magnifierPicture(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double lens = size * 0.62;
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), size / 8.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(lens * 0.9, lens * 0.9), QPointF(size - 2, size - 2));
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), size / 12.0));
    p.setBrush(QColor(0xb0, 0xd8, 0xf0, 0xc0));
    p.drawEllipse(QRectF(2, 2, lens, lens));
    return pixmap;
}

} // namespace

SearchWindow::SearchWindow(CollectionModel &model, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_model(model)
{
    setObjectName(QStringLiteral("suche"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QString::fromUtf8(kCaption));
    setAutoFillBackground(true);
    // The designed light grey fixes the text colour with it: a dark scheme's light text
    // would not read on it.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    // One line below the design's controls tells what the last search found.
    setFixedSize(twipsToPx(4785, parent), twipsToPx(1365 + kHitLineTwips, parent));

    Buch_zur_Lupe = new QLabel(this);
    Buch_zur_Lupe->setObjectName(QStringLiteral("Buch_zur_Lupe"));
    Buch_zur_Lupe->setAccessibleName(QStringLiteral("Buch"));
    placeTwips(Buch_zur_Lupe, 120, 150, 600, 780);
    // The picture is made after placeTwips, so the label's pixel size is already known.
    Buch_zur_Lupe->setPixmap(bookPicture(Buch_zur_Lupe->width(), Buch_zur_Lupe->height()));
    Lupe = new QLabel(this);
    Lupe->setObjectName(QStringLiteral("Lupe"));
    Lupe->setAccessibleName(QStringLiteral("Lupe"));
    placeTwips(Lupe, kRestLeft, kRestTop, 420, 420);
    Lupe->setPixmap(magnifierPicture(Lupe->width()));

    Label1 = new QLabel(kNamesLabel, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    placeTwips(Label1, 870, 60, 2550, 255);
    // Watched so that a click on the label puts the keyboard in the search text (see eventFilter).
    Label1->installEventFilter(this);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(QStringLiteral("Suchtext"));
    placeTwips(Text1, 870, 330, 2580, 330);
    Label1->setBuddy(Text1);

    optSuchName = new QRadioButton(QStringLiteral("nur &Namen"), this);
    optSuchName->setObjectName(QStringLiteral("optSuchName"));
    placeTwips(optSuchName, 870, 720, 1700, 270);
    optSuchName->setChecked(true);
    optAreaAlles = new QRadioButton(QStringLiteral("alles an&dere"), this);
    optAreaAlles->setObjectName(QStringLiteral("optAreaAlles"));
    placeTwips(optAreaAlles, 870, 1020, 1700, 270);
    chkabblenden = new QCheckBox(QStringLiteral("ab&blenden"), this);
    chkabblenden->setObjectName(QStringLiteral("chkabblenden"));
    placeTwips(chkabblenden, 2670, 1020, 1500, 270);
    chkabblenden->setChecked(true);

    cmdFind = new QPushButton(QStringLiteral("Beginnen"), this);
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    placeTwips(cmdFind, 3600, 120, 1110, 375);
    cmdFind->setDefault(true);
    // Starts disabled because the text is empty; the textChanged handler below enables it once
    // there is text.
    cmdFind->setEnabled(false);
    cmdcancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    placeTwips(cmdcancel, 3600, 570, 1110, 375);
    // Return on the focused button closes the window, as Space does.
    cmdcancel->setAutoDefault(true);

    lblTreffer = new QLabel(this);
    lblTreffer->setObjectName(QStringLiteral("lblTreffer"));
    // The hit line starts 30 twips above the design's 1365 and is 270 twips tall, so it ends at
    // 1605 inside the 1665-twip window.
    placeTwips(lblTreffer, 870, 1335, 3840, kHitLineTwips - 30);
    announceLabel(lblTreffer, QStringLiteral("Suchergebnis"));
    // A larger desktop font grows the window evenly until every text fits.
    growForFont(this);

    // The order the Tab key takes.
    setTabOrder(Text1, optSuchName);
    // optAreaAlles is not chained: as an auto-exclusive radio button sharing this parent with
    // optSuchName, it is reached with the arrow keys.
    setTabOrder(optSuchName, chkabblenden);
    setTabOrder(chkabblenden, cmdFind);
    setTabOrder(cmdFind, cmdcancel);
    Text1->setFocus();

    connect(Text1, &QLineEdit::textChanged, this,
            [this](const QString &text) { cmdFind->setEnabled(!text.isEmpty()); });
    // Each switch fires toggled on both buttons; only the one turning on sets the label, so the
    // off call changes nothing.
    connect(optSuchName, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Label1->setText(kNamesLabel);
    });
    connect(optAreaAlles, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Label1->setText(kOtherLabel);
    });
    connect(cmdFind, &QPushButton::clicked, this, [this] { find(); });
    // Cancel rejects, which runs through done() and so emits closed.
    connect(cmdcancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Any count other than 1, including 0, takes the second form; find() calls it only with at least
// one match.
QString SearchWindow::hitText(int hits, const QString &firstName)
{
    if (hits == 1)
        return QStringLiteral("Treffer: ") + firstName;
    return QStringLiteral("%1 Treffer, erster: ").arg(hits) + firstName;
}

SearchArea SearchWindow::area() const
{
    // Anything but the names option counts as the other area.
    return optSuchName->isChecked() ? SearchArea::Names : SearchArea::Other;
}

SearchOutcome SearchWindow::find()
{
    // Cancel stays off while the search runs, so the window cannot be closed through it meanwhile.
    cmdcancel->setEnabled(false);
    moveMagnifier(kSearchingLeft, kSearchingTop);
    // repaint() paints at once instead of waiting for the event loop, so the magnifier is seen at
    // its searching place during the search.
    Lupe->repaint();
    QList<int> matches;
    int dimmed = 0;
    // Cleared first, so a result from the previous search does not stay when nothing is found.
    lblTreffer->clear();
    const SearchOutcome outcome = RunSearch(
        m_model, Text1->text(), area(), chkabblenden->isChecked(), this,
        [this, &matches](int row) {
            matches << row;
            Q_EMIT matchFound(row);
        },
        &dimmed);
    // Only a Found outcome reports the whole set; the matches are in the order the callback
    // received them.
    if (outcome == SearchOutcome::Found)
        Q_EMIT searchEnded(matches, dimmed);
    // The hits are said where the keyboard is (a screen reader hears the line change).
    if (outcome == SearchOutcome::Found && !matches.isEmpty())
        announceText(lblTreffer, hitText(int(matches.size()), m_model.row(matches.constFirst()).name));
    // The magnifier goes back to rest whatever the outcome.
    moveMagnifier(kRestLeft, kRestTop);
    cmdcancel->setEnabled(true);
    if (Text1->text().isEmpty())
        Text1->setFocus();
    return outcome;
}

// The base done() runs first, so the window is already hidden when listeners of closed react;
// m_closed keeps a second done() from emitting again.
void SearchWindow::done(int result)
{
    QDialog::done(result);
    if (!m_closed) {
        m_closed = true;
        Q_EMIT closed();
    }
}

void SearchWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Placed only on the first show, so later shows keep wherever the user moved it; without a
    // parent it is not placed.
    if (m_placed || !parentWidget())
        return;
    m_placed = true;
    move(CentredOn(parentWidget()->window()->frameGeometry(), frameGeometry().size()));
    // Opened by a click in the main window, the search text takes the keyboard at once.
    activateWindow();
    Text1->setFocus();
}

bool SearchWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The press is still passed on to the base filter after moving the focus.
    if (watched == Label1 && event->type() == QEvent::MouseButtonPress)
        Text1->setFocus();
    return QDialog::eventFilter(watched, event);
}

void SearchWindow::placeTwips(QWidget *w, int left, int top, int width, int height)
{
    // Twips are converted against parentWidget(), not the dialog itself.
    w->setGeometry(twipsRect(left, top, width, height, parentWidget()));
}

void SearchWindow::moveMagnifier(int left, int top)
{
    // Uses the same reference as placeTwips, so both places match the magnifier's first layout.
    Lupe->move(twipsToPx(left, parentWidget()), twipsToPx(top, parentWidget()));
}

} // namespace qav
