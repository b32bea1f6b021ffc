/*
 * Builds the entry editor page: line edits for name, day, month, year and note, a panel showing
 * the chosen symbol beside a chooser of picture buttons scrolled by a horizontal scroll bar, and
 * the add, change and apply buttons, all placed in one grid. The chooser's buttons show
 * consecutive symbols starting at the scroll bar's value. showChooserSymbols is connected to the
 * bar's valueChanged and is also called once in the constructor, so the pictures are filled before
 * any scrolling. symbolPicture keeps each loaded picture in a function-static cache that every
 * page shares. The widgets are public members so the editing logic can wire them up.
 */
#include "entrypage.h"

#include "core/collectionfile.h"
#include "widgets/toolbarpictures.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qav {

QIcon symbolPicture(int symbol)
{
    // Slot 0 is never used. Slots 1..kSymbolCount are filled on first request, so repeated calls
    // reuse the same QIcon.
    static std::array<QIcon, kSymbolCount + 1> icons;
    // Any value outside 1..kSymbolCount, such as 0 or kSymbolCount + 1, falls back to the last
    // symbol.
    const int s = symbol >= 1 && symbol <= kSymbolCount ? symbol : kSymbolCount;
    if (icons[size_t(s)].isNull())
        icons[size_t(s)] = QIcon(QStringLiteral(":/qav/symbols/%1.png").arg(s, 2, 10, QLatin1Char('0')));
    return icons[size_t(s)];
}

namespace {

QLineEdit *field(QWidget *parent, const char *name, const QString &accessibleName, int maxLength = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(accessibleName);
    // Only the date fields pass a length. The name and note fields keep no limit and their natural
    // width, so the grid can stretch them.
    if (maxLength > 0) {
        e->setMaxLength(maxLength);
        e->setAlignment(Qt::AlignCenter);
        // Room for the widest digits and no more: the three date fields sit in one row.
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(maxLength + 1, QLatin1Char('0'))) + 16);
    }
    return e;
}

QLabel *caption(QWidget *parent, const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setBuddy(buddy);
    return l;
}

QLabel *picture(QWidget *parent, const char *name, const QIcon &icon, const QString &accessibleName)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // A 32-pixel picture inside a 36-pixel label leaves room for the sunken frame that Image2
    // gets.
    l->setPixmap(icon.pixmap(32, 32));
    l->setFixedSize(36, 36);
    l->setAlignment(Qt::AlignCenter);
    l->setAccessibleName(accessibleName);
    return l;
}

} // namespace

EntryPage::EntryPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EntryPage"));
    EG_Name = field(this, "EG_Name", QStringLiteral("Name / Beschreibung"));
    EG_Name->setText(QStringLiteral("Name zum Jahrestag"));
    EG_Tag = field(this, "EG_Tag", QStringLiteral("Tag"), 2);
    EG_Monat = field(this, "EG_Monat", QStringLiteral("Monat"), 2);
    EG_Jahr = field(this, "EG_Jahr", QStringLiteral("Jahr"), 4);
    EG_REM = field(this, "EG_REM", QStringLiteral("Notiz"));
    EG_REM->setText(QStringLiteral("Bemerkungen zum Jahrestag"));

    // Until a symbol is chosen, the panel shows the fallback symbol kSymbolCount.
    Image2 = picture(this, "Image2", symbolPicture(kSymbolCount), QStringLiteral("gewähltes Symbol"));
    Image2->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    PNLSymbole = new QFrame(this);
    PNLSymbole->setObjectName(QStringLiteral("PNLSymbole"));
    PNLSymbole->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *chooser = new QVBoxLayout(PNLSymbole);
    chooser->setContentsMargins(4, 4, 4, 4);
    chooser->setSpacing(2);
    auto *pictures = new QHBoxLayout;
    pictures->setSpacing(2);
    for (int i = 0; i < kChooserPictures; ++i) {
        auto *b = new QToolButton(PNLSymbole);
        b->setObjectName(QStringLiteral("Image1_%1").arg(i + 1));
        b->setAutoRaise(true);
        b->setIconSize(QSize(32, 32));
        b->setFixedSize(38, 38);
        b->setFocusPolicy(Qt::NoFocus); // the scroll bar and the space key choose by keyboard
        Image1[size_t(i)] = b;
        pictures->addWidget(b);
    }
    chooser->addLayout(pictures);
    HSSymbol = new QScrollBar(Qt::Horizontal, PNLSymbole);
    HSSymbol->setObjectName(QStringLiteral("HSSymbol"));
    // The value is the first shown symbol, so the maximum lets the last button land exactly on
    // kSymbolCount. For example, with 56 symbols and 6 buttons the maximum is 51, which shows
    // 51..56.
    HSSymbol->setRange(1, kSymbolCount - kChooserPictures + 1);
    // A page click moves by exactly the number of buttons, so the next set of symbols shows with
    // no overlap.
    HSSymbol->setPageStep(kChooserPictures);
    HSSymbol->setAccessibleName(QStringLiteral("Symbolauswahl"));
    HSSymbol->setFocusPolicy(Qt::StrongFocus);
    chooser->addWidget(HSSymbol);
    PNLSymbole->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(HSSymbol, &QScrollBar::valueChanged, this, &EntryPage::showChooserSymbols);
    // The connect above comes after setRange, so the clamping of the initial value to 1 never
    // reached the slot. This call fills the buttons for the first time.
    showChooserSymbols(HSSymbol->value());

    Neu_sichern = new QPushButton(QStringLiteral("Hinzufügen"), this);
    Neu_sichern->setObjectName(QStringLiteral("Neu_sichern"));
    ImgNeu = picture(this, "ImgNeu", toolbarPicture(22), QStringLiteral("neuer Eintrag"));
    Edit_sichern = new QPushButton(QStringLiteral("Änderung annehmen"), this);
    Edit_sichern->setObjectName(QStringLiteral("Edit_sichern"));
    Img_Edit = picture(this, "Img_Edit", toolbarPicture(20), QStringLiteral("Eintrag ändern"));
    cmdKollektiv = new QPushButton(QStringLiteral("aktives Feld auf Auswahl anwenden"), this);
    cmdKollektiv->setObjectName(QStringLiteral("cmdKollektiv"));
    // The editor starts in its mode for a new entry.
    Edit_sichern->hide();
    Img_Edit->hide();
    cmdKollektiv->hide();

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 10, 12, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    grid->addWidget(caption(this, QStringLiteral("Name / Beschreibung"), EG_Name), 0, 0, 1, 3);
    grid->addWidget(EG_Name, 1, 0, 1, 3);
    // The date caption is tied to the first date field, the day.
    grid->addWidget(caption(this, QStringLiteral("Jahrestag / Datum"), EG_Tag), 2, 0);
    auto *date = new QHBoxLayout;
    date->setSpacing(2);
    auto dot = [this] { return new QLabel(QStringLiteral("."), this); };
    date->addWidget(EG_Tag);
    date->addWidget(dot());
    date->addWidget(EG_Monat);
    date->addWidget(dot());
    date->addWidget(EG_Jahr);
    date->addStretch(1);
    grid->addLayout(date, 3, 0);
    grid->addWidget(caption(this, QStringLiteral("Notiz"), EG_REM), 4, 0, 1, 3);
    grid->addWidget(EG_REM, 5, 0, 1, 3);
    // The chooser buttons take no focus, so the caption's buddy is the scroll bar.
    grid->addWidget(caption(this, QStringLiteral("Symbol"), HSSymbol), 2, 1, 1, 2);
    auto *symbols = new QHBoxLayout;
    symbols->addWidget(Image2, 0, Qt::AlignTop);
    symbols->addWidget(PNLSymbole);
    symbols->addStretch(1);
    grid->addLayout(symbols, 3, 1, 1, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ImgNeu);
    buttons->addWidget(Neu_sichern);
    buttons->addWidget(Img_Edit);
    buttons->addWidget(Edit_sichern);
    buttons->addWidget(cmdKollektiv);
    buttons->addStretch(1);
    grid->addLayout(buttons, 6, 0, 1, 3);
    auto *hint = new QLabel(QStringLiteral("Eingabe abbrechen durch Reiterwechsel,  Button bestätigt."), this);
    hint->setObjectName(QStringLiteral("lblHinweis"));
    hint->setWordWrap(true);
    grid->addWidget(hint, 7, 0, 1, 3);
    // The empty stretching row 8 keeps all content at the top when the page is taller than needed.
    grid->setRowStretch(8, 1);
    // Column 2 takes the spare width, so the symbol panel keeps its fixed size.
    grid->setColumnStretch(2, 1);

    // The chain ends at Neu_sichern. The chooser buttons are NoFocus and are skipped by Tab.
    setTabOrder(EG_Name, EG_Tag);
    setTabOrder(EG_Tag, EG_Monat);
    setTabOrder(EG_Monat, EG_Jahr);
    setTabOrder(EG_Jahr, EG_REM);
    setTabOrder(EG_REM, HSSymbol);
    setTabOrder(HSSymbol, Neu_sichern);
}

int EntryPage::firstShownSymbol() const
{
    return HSSymbol->value();
}

void EntryPage::showChooserSymbols(int first)
{
    for (int i = 0; i < kChooserPictures; ++i) {
        QToolButton *b = Image1[size_t(i)];
        // Within the scroll bar's range, first + i never exceeds kSymbolCount. Beyond it,
        // symbolPicture would show the fallback symbol.
        const int symbol = first + i;
        b->setIcon(symbolPicture(symbol));
        // The accessible name changes with the picture, so a screen reader names the symbol
        // actually shown.
        b->setAccessibleName(QStringLiteral("Symbol %1").arg(symbol));
    }
}

} // namespace qav
