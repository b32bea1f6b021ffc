/*
 * Builds the tray program's information window: a fixed-size, non-modal tool dialog laid out in
 * twips, with a logo and title, an OK button, a hidden menu button and no-tray note, one clickable
 * picture and one note per program, and separator lines painted over the background. The
 * constructor creates every widget from the constant tables, then shrinks each kind of note to one
 * shared font size so no text is cut off. The window decides nothing about its own life: OK,
 * reject, a background double click and the close box only emit dismissed or closeRequested for
 * the owner to act on, and pictures report their index through pictureClicked.
 */
#include "frminfo.h"

#include "core/companions.h"
#include "widgets/keyhelp.h"
#include "widgets/toolbarpictures.h"
#include "widgets/twips.h"
#include "widgets/windowsupport.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace qav {

void ClickablePicture::mousePressEvent(QMouseEvent *event)
{
    // Other buttons keep the label's usual handling; only a left press arms a click.
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
}

void ClickablePicture::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    // A click needs press and release both on the picture: releasing after dragging off it, or a
    // release without a press seen here, emits nothing.
    const bool click = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        Q_EMIT clicked();
}

// Accepting the event keeps it from reaching the dialog, whose own double click handler would
// dismiss the window.
void ClickablePicture::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click: its release is no new click, and a picture is not
    // the background whose double click hides the window.
    m_pressed = false;
    event->accept();
}

namespace {

// The design's texts fill their boxes in its small system font; where the desktop's font
// runs wider, the texts of one kind are all made a little smaller rather than cut off.
double fittingPointSize(const QLabel *label)
{
    QFont f = label->font();
    // Steps down a quarter point at a time until the wrapped text fits the label's width and
    // height, measured in a 10000-high box so the height is what wrapping really needs. From 8.25
    // it tries 8.25, 8.0 … 6.25; if none fits, the loop leaves 6.0, which is returned untested.
    double size = f.pointSizeF();
    for (; size > 6.0; size -= 0.25) {
        f.setPointSizeF(size);
        const QRect needed = QFontMetrics(f).boundingRect(QRect(0, 0, label->width(), 10000),
                                                          int(label->alignment()) | Qt::TextWordWrap, label->text());
        if (needed.height() <= label->height() && needed.width() <= label->width())
            break;
    }
    return size;
}

template <typename Labels> void fitTexts(const Labels &labels)
{
    // All labels of one kind get the smallest size any of them needs; 100 only starts above any
    // real size, and empty slots are skipped.
    double size = 100;
    for (QLabel *l : labels)
        if (l)
            size = std::min(size, fittingPointSize(l));
    for (QLabel *l : labels) {
        if (!l)
            continue;
        QFont f = l->font();
        f.setPointSizeF(size);
        l->setFont(f);
    }
}

// index is the slot in m_notes or m_shortNotes and the number in the object name; top and width
// are in twips.
struct NoteRow {
    int index;
    int top;
    int width;
    const char *text;
};

// lblNotiz(1..5): left 1110, height 450.
constexpr NoteRow kNotes[] = {
    {5, 2265, 4050,
     "Dieses Programm. Steuerzentrale in der Taskleiste. Datum-Qavimor auf Wunsch. - Gehört in den Autostart."},
    {1, 2790, 3945,
     "Kontrolleur. Sorgt dafür, daß eine Ausgabe nur erfolgt, wenn Informativ. Auf Wunsch auch unsichtbar."},
    {2, 3525, 3945, "Zentrale. Hier nehmen Sie alle Einstellungen zum QAV20 vor. Dieses Programm erklärt sich selbst."},
    {3, 4260, 3945,
     "Ausgabe. Und alles mir zu Liebe !  Ich zeige Ihnen was wann Sache ist. Wenn der Kontrolleur will - oder Sie !"},
    {4, 4995, 3945,
     "Sammler.  Hier geben Sie Ihre Geburtstage, etc. ein ! Erstellt, verwaltet und exportiert Ihre Jahrestage."},
};

// lblshortNote(0..3): left 1110, height 225.
constexpr NoteRow kShortNotes[] = {
    {0, 3240, 4050, "Als Alternative können Sie mich in den Autostart setzen"},
    {1, 3975, 3900, "Hier gibt es auch wichtige Tips und Informationen"},
    {2, 4710, 3900, "überprüft konsequent die Aktualität, wenn aktiv"},
    {3, 5445, 3900, "Ich erstelle Ihnen auch Ihre Geburtstagslisten, u.m."},
};

// imgnotiz(1..5): left 315, 480 x 480; one picture per program.
struct PictureRow {
    int index;
    int top;
    const char *picture;
    const char *name; // the program it stands for, as a screen reader names it
};
// Each picture's top lies beside its note's row, e.g. picture 1 at 2835 next to note 1 at 2790;
// index 5, this program, sits on the top row at 2140.
constexpr PictureRow kPictures[] = {
    {1, 2835, ":/qav/eye.png", "Kontrolleur"},     // it watches the collection
    {2, 3570, ":/qav/symbols/43.png", "Zentrale"}, // the settings
    {3, 4305, ":/qav/symbols/30.png", "Ausgabe"},  // the reminder
    {4, 5040, ":/qav/symbols/24.png", "Sammler"},  // the editor
    {5, 2140, ":/qav/app.png", "QAV 20"},          // this program
};

// Fields are read in paintEvent as y in twips and a dashed flag. The dashed line at 2700 sets this
// program's row apart from the four below; each solid line falls between two rows, e.g. 3435
// between note 1 (2790) and note 2 (3525).
constexpr std::array<frmInfo::Separator, 4> kSeparators{{
    {1, 3435, false},
    {2, 4170, false},
    {3, 4905, false},
    {5, 2700, true},
}};
// Horizontal extent of every separator, converted to pixels on each paint.
constexpr int kLineLeft = 300;
constexpr int kLineRight = 5145;

} // namespace

// The same table paintEvent draws from, so callers see the drawn lines.
const std::array<frmInfo::Separator, 4> &frmInfo::separators()
{
    return kSeparators;
}

frmInfo::frmInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(programCaption(Program::Tray));
    setWindowIcon(suitePicture(QStringLiteral(":/qav/app.png")));
    // A fixed frame without minimise or maximise box, kept out of the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Non-modal, so the resident's tray and timer keep working while the window is shown.
    setModal(false);
    QFont base = font();
    base.setPointSizeF(8.25);
    setFont(base);

    // The upper band: free in the design; it carries the suite's picture and name.
    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(suitePicture(QStringLiteral(":/qav/app64.png")).pixmap(64, 64));
    logo->setGeometry(twipsRect(315, 420, 960, 960, this));
    logo->setAccessibleName(programCaption(Program::Tray));
    auto *title = new QLabel(programCaption(Program::Tray), this);
    title->setObjectName(QStringLiteral("lblTitel"));
    QFont titleFont = base;
    titleFont.setPointSizeF(14);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setGeometry(twipsRect(1410, 660, 2800, 450, this));

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setGeometry(twipsRect(4305, 525, 850, 330, this));
    // Without auto-default, focus alone does not make a button the target of Enter.
    m_ok->setAutoDefault(false);
    // OK does not hide the window itself; the owner reacts to dismissed.
    connect(m_ok, &QPushButton::clicked, this, &frmInfo::dismissed);

    // Only used when there is no system tray: the popup menu is offered here then.
    m_menuButton = new QPushButton(QStringLiteral("&Menue"), this);
    m_menuButton->setObjectName(QStringLiteral("cmdMenue"));
    m_menuButton->setGeometry(twipsRect(4305, 975, 850, 330, this));
    m_menuButton->setAutoDefault(false);
    m_menuButton->hide();
    // Below the name, in the free band: only where the desktop has no notification area.
    m_noTray = new QLabel(QString::fromUtf8(kNoTrayText), this);
    m_noTray->setObjectName(QStringLiteral("lblNoTray"));
    m_noTray->setAccessibleName(m_noTray->text());
    m_noTray->setWordWrap(true);
    m_noTray->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_noTray->setGeometry(twipsRect(315, 1500, 4830, 450, this));
    m_noTray->hide();

    // Each picture is stored at its own index and emits that index, captured by value in the
    // lambda.
    for (const PictureRow &p : kPictures) {
        auto *picture = new ClickablePicture(this);
        picture->setObjectName(QStringLiteral("imgnotiz(%1)").arg(p.index));
        picture->setPixmap(suitePicture(QString::fromLatin1(p.picture)).pixmap(32, 32));
        picture->setScaledContents(true);
        picture->setGeometry(twipsRect(315, p.top, 480, 480, this));
        picture->setCursor(Qt::PointingHandCursor);
        picture->setAccessibleName(QString::fromUtf8(p.name));
        connect(picture, &ClickablePicture::clicked, this, [this, i = p.index] { Q_EMIT pictureClicked(i); });
        m_pictures[p.index] = picture;
    }
    for (const NoteRow &n : kNotes) {
        auto *label = new QLabel(QString::fromUtf8(n.text), this);
        label->setObjectName(QStringLiteral("lblNotiz(%1)").arg(n.index));
        label->setWordWrap(true);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setGeometry(twipsRect(1110, n.top, n.width, 450, this));
        m_notes[n.index] = label;
    }
    // Short notes use a fixed Arial rather than the dialog's base font; fitTexts may still shrink
    // it.
    QFont shortFont(QStringLiteral("Arial"));
    shortFont.setPointSizeF(8.25);
    for (const NoteRow &n : kShortNotes) {
        auto *label = new QLabel(QString::fromUtf8(n.text), this);
        label->setObjectName(QStringLiteral("lblshortNote(%1)").arg(n.index));
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setFont(shortFont);
        QPalette pal = label->palette();
        // The designed grey; on a dark scheme as far lighter as it needs to read there.
        const QColor grey(0x80, 0x80, 0x80);
        pal.setColor(QPalette::WindowText, isDarkPalette(pal) ? readableColour(grey, pal.color(QPalette::Window),
                                                                               pal.color(QPalette::WindowText))
                                                              : grey);
        label->setPalette(pal);
        label->setGeometry(twipsRect(1110, n.top, n.width, 225, this));
        m_shortNotes[n.index] = label;
    }
    // Fitting must follow setGeometry, because the sizes are measured against each label's width
    // and height; the two kinds are fitted apart and may end at different sizes.
    fitTexts(m_notes);
    fitTexts(m_shortNotes);
    // Height is set last, once all children are placed; placeOnScreen reads the same stored
    // height.
    setHeightTwips(kLoadedHeightTwips);
    installKeyHelp(this, programCaption(Program::Tray) + QStringLiteral(": Tasten"), QString::fromUtf8(kKeyHelpText));
}

void frmInfo::setHeightTwips(int twips)
{
    m_heightTwips = twips;
    // The fixed size is the client area: the frame's twips are taken off the outer width and
    // height.
    setFixedSize(twipsToPx(kWidthTwips - kFrameWidthTwips, this), twipsToPx(twips - kFrameHeightTwips, this));
}

void frmInfo::placeOnScreen()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const int outerWidth = twipsToPx(kWidthTwips, this);
    const int outerHeight = twipsToPx(m_heightTwips, this);
    // Centred horizontally and vertically within the upper 85% of the screen: for a
    // 1080-pixel-high screen, lround(918) / 2 = 459, minus half the outer height. Uses the full
    // screen geometry, so the task bar is not excluded.
    const int top = static_cast<int>(std::lround(area.height() * 0.85)) / 2 - outerHeight / 2;
    const int left = area.width() / 2 - outerWidth / 2;
    move(area.left() + left, area.top() + top);
}

void frmInfo::reject()
{
    // Escape and other rejects only emit dismissed; the dialog neither closes nor sets a result
    // here.
    Q_EMIT dismissed();
}

void frmInfo::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    const QColor colour = palette().color(QPalette::WindowText);
    for (const Separator &s : kSeparators) {
        QPen pen(colour);
        // Dashed separators are 2 px, solid ones 1 px, both in the palette's text colour so the
        // lines follow a dark scheme.
        pen.setWidth(s.dashed ? 2 : 1);
        pen.setStyle(s.dashed ? Qt::DashLine : Qt::SolidLine);
        painter.setPen(pen);
        const int y = twipsToPx(s.y, this);
        painter.drawLine(twipsToPx(kLineLeft, this), y, twipsToPx(kLineRight, this), y);
    }
}

void frmInfo::mouseDoubleClickEvent(QMouseEvent *event)
{
    QDialog::mouseDoubleClickEvent(event);
    // A double click on the background dismisses; double clicks on pictures are accepted there and
    // never get here.
    Q_EMIT dismissed();
}

void frmInfo::closeEvent(QCloseEvent *event)
{
    // The resident lives as long as this window; closing it is the resident's decision.
    event->ignore();
    // The owner receives closeRequested and decides whether the resident ends.
    Q_EMIT closeRequested();
}

} // namespace qav
