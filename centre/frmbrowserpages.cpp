// The building of the control centre's seven tab pages: their controls, the texts the
// info line shows for them and the wiring of their edits to the window's logic.

#include "frmbrowser.h"

#include "core/dates.h"
#include "core/settings.h"
#include "frmbrowserparts.h"
#include "widgets/toolbarpictures.h"
#include "widgets/twips.h"
#include "widgets/windowsupport.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

namespace qav {

using browserparts::designFont;

namespace {

// The accessible name that every suite picture on these pages carries, so a screen reader
// announces each copy of the program picture the same way.
const QString kSuitePicture = QStringLiteral("QAV 2.0");

// A centred, word-wrapped bold heading in the design font at 8.25 points. The Ablauf, Ausgabe,
// Kontrolle and Server pages each open with one.
QLabel *boldText(QWidget *page, const QString &text)
{
    auto *label = new QLabel(text, page);
    label->setFont(designFont(8.25, true));
    label->setAlignment(Qt::AlignCenter);
    // With wrapping on, a long sentence breaks into lines instead of widening the page to its full
    // length.
    label->setWordWrap(true);
    return label;
}

// A picture, named for a screen reader after what it shows.
QLabel *picture(QWidget *page, const char *resource, int size, const QString &name)
{
    // The label is parented to `page`, so the page deletes it with itself.
    auto *label = new QLabel(page);
    label->setAccessibleName(name);
    // `pixmap(size, size)` asks the icon for an image `size` pixels square.
    label->setPixmap(suitePicture(QString::fromLatin1(resource)).pixmap(size, size));
    // The fixed size keeps the label exactly the picture's square, so a layout never stretches it
    // or leaves a margin beside it.
    label->setFixedSize(size, size);
    return label;
}

// The field of the most collections holds at most two characters as the user types; a
// longer stored text is still shown whole (and saved as it was).
class TwoCharacters final : public QValidator {
public:
    using QValidator::QValidator;
    // This checks the whole text after the keystroke, not the typed character. "12" is Acceptable,
    // and typing a third digit gives "123", which has size 3, so it is Invalid and QLineEdit
    // rejects the key. An empty field is Acceptable (size 0). Intermediate is never returned, and
    // the cursor position is ignored.
    State validate(QString &input, int &) const override { return input.size() <= 2 ? Acceptable : Invalid; }
};

// The short name in large letters, drawn three times with slight offsets.
class NameLogo final : public QWidget {
public:
    // The widget paints the text itself, so the accessible name is the only text a screen reader
    // gets from it.
    explicit NameLogo(QWidget *parent) : QWidget(parent)
    {
        QFont f = designFont(36, true);
        f.setItalic(true);
        setFont(f);
        const QFontMetrics m(f);
        // The width and height leave room for the offsets the painting adds. The dark copy is
        // drawn at x = 5, so the text needs its advance plus 5 px, and 16 gives spare room. It
        // also sits 4 px below the light copy, whose baseline is at ascent + 1. That gives ascent
        // + 5 + descent = height + 5, which fits within height + 6.
        setFixedSize(m.horizontalAdvance(QStringLiteral("QAV")) + 16, m.height() + 6);
        setAccessibleName(QStringLiteral("QAV"));
    }

protected:
    // The three copies are drawn from dark to light, each one over the one before. The lightest
    // face ends up at the top left, with the two greys showing as a shadow below and to the right.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        // Adding 1 to the ascent puts the top of the light copy 1 px below the widget's top edge.
        const int base = fontMetrics().ascent() + 1;
        const QString text = QStringLiteral("QAV");
        p.setPen(QColor(64, 64, 64));
        p.drawText(5, base + 4, text);
        p.setPen(QColor(192, 192, 192));
        p.drawText(3, base + 2, text);
        p.setPen(QColor(250, 250, 250));
        p.drawText(1, base, text);
    }
};

} // namespace

// Every check box of the window is made here. The object name lets it be found by name, and the
// connection's context is the box itself, so the connection ends with the box.
QCheckBox *frmBrowser::addCheck(QWidget *page, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, page);
    box->setObjectName(QLatin1String(name));
    // A box the user clicks loses its grey state for good.
    connect(box, &QCheckBox::clicked, box, [box] {
        // A tristate QCheckBox cycles from unchecked to grey to checked. A click on a grey box
        // makes it checked, so tristate is switched off and later clicks only toggle. A click on
        // an unchecked tristate box makes it grey, so it stays tristate until the next click
        // leaves grey.
        if (box->isTristate() && box->checkState() != Qt::PartiallyChecked)
            box->setTristate(false);
    });
    return box;
}

void frmBrowser::buildAblauf(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *head = new QHBoxLayout;
    // The 32-px program picture stands beside the heading, and stretch 1 gives the heading all the
    // remaining width.
    head->addWidget(picture(page, ":/qav/app.png", 32, kSuitePicture));
    head->addWidget(boldText(page, QStringLiteral("Diese Einstellungen werden beim starten des QAV als Basiswerte "
                                                  "gesetzt, und sind generell gültig.")),
                    1);
    v->addLayout(head);

    auto *grid = new QGridLayout;
    auto *stdLabel = new QLabel(QStringLiteral("&Standardsammlung"), page);
    txtstdVor = new QLineEdit(page);
    txtstdVor->setObjectName(QStringLiteral("txtstdVor"));
    txtstdVor->setReadOnly(true); // the dialog is the only way to change it
    // The buddy makes Alt+S in the label move the focus to the read-only field, where the user can
    // still read and select the path.
    stdLabel->setBuddy(txtstdVor);
    auto *chooseLabel = new QLabel(QStringLiteral("wählen.."), page);
    cmdDLGOpen = new QToolButton(page);
    cmdDLGOpen->setObjectName(QStringLiteral("cmdDLGOpen"));
    // The folder icon comes from the current style, so it matches the platform's own open-folder
    // icon.
    cmdDLGOpen->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    cmdDLGOpen->setToolTip(QStringLiteral("Standardsammlung wählen"));
    // The button shows only an icon, so its tooltip doubles as the name a screen reader speaks.
    cmdDLGOpen->setAccessibleName(cmdDLGOpen->toolTip());
    chooseLabel->setBuddy(cmdDLGOpen);
    connect(cmdDLGOpen, &QToolButton::clicked, this, &frmBrowser::chooseStandardCollection);
    // Row 0 of the grid holds the caption in column 0, the field in column 1, "wählen.." in column
    // 2 and the button in column 3.
    grid->addWidget(stdLabel, 0, 0);
    grid->addWidget(txtstdVor, 0, 1);
    grid->addWidget(chooseLabel, 0, 2);
    grid->addWidget(cmdDLGOpen, 0, 3);

    txtBasis = new QLineEdit(page);
    txtBasis->setObjectName(QStringLiteral("txtBasis"));
    // The width fits the text "-288" in the field's own font, plus 14 px for the frame and inner
    // margins.
    txtBasis->setFixedWidth(txtBasis->fontMetrics().horizontalAdvance(QStringLiteral("-288")) + 14);
    auto *basisLabel = new QLabel(QStringLiteral("Tage als Basisvorschau"), page);
    basisLabel->setBuddy(txtBasis);
    auto *basisRow = new QHBoxLayout;
    basisRow->addWidget(txtBasis);
    basisRow->addWidget(basisLabel, 1);
    // The row spans columns 1 to 3, so the number field lines up under the collection field and
    // column 0 stays empty.
    grid->addLayout(basisRow, 1, 1, 1, 3);
    v->addLayout(grid);

    chkVersTest = addCheck(page, "chkVersTest", QStringLiteral("auf versäumte &Einträge prüfen"));
    auto *checkRow = new QHBoxLayout;
    // Indenting by the caption's width plus the grid's spacing puts the check box in line with the
    // fields of column 1 above it.
    checkRow->addSpacing(stdLabel->sizeHint().width() + grid->horizontalSpacing());
    checkRow->addWidget(chkVersTest, 1);
    v->addLayout(checkRow);

    // Alt+S belongs to "&Standardsammlung" above it.
    frmeStartQAV = new QGroupBox(QStringLiteral("           S&tart der Ausgabe"), page);
    frmeStartQAV->setObjectName(QStringLiteral("frmeStartQAV"));
    // The picture stands in the room the caption leaves before its text.
    auto *icon = picture(frmeStartQAV, ":/qav/app.png", 16, kSuitePicture);
    // The icon is outside any layout and is placed by hand at the left of the caption line, inside
    // the gap the caption's leading blanks leave.
    icon->move(10, 0);
    auto *options = new QHBoxLayout(frmeStartQAV);
    // The button ids are the stored option values, not the order the buttons appear in. "als
    // Fenster" is 0, "minimiert" 1, "maximiert" 2 and "wie zuletzt" 3. Clicking "maximiert"
    // therefore hands 2 to setOutputWindowState.
    m_stateOptions = new QButtonGroup(this);
    struct Option {
        const char *name;
        const char *caption;
        int value;
        const char *focus;
    };
    // The order of this list is the order the options are shown and reached with Tab.
    const Option list[] = {
        {"SSOption4", "mi&nimiert", 1, " startet die Ausgabe minimiert"},
        {"SSOption3", "ma&ximiert", 2, " startet die Ausgabe maximiert"},
        {"SSOption5", "als &Fenster", 0, " startet die Ausgabe als Fenster"},
        {"SSOption6", "wie &zuletzt", 3, " startet die Ausgabe wie diese beendet wurde"},
    };
    for (const Option &o : list) {
        auto *option = new QRadioButton(QString::fromUtf8(o.caption), frmeStartQAV);
        option->setObjectName(QLatin1String(o.name));
        m_stateOptions->addButton(option, o.value);
        options->addWidget(option);
        focusText(option, QString::fromUtf8(o.focus));
    }
    // idClicked is emitted only when a button is clicked, not for setChecked from code. Showing
    // loaded values therefore does not call setOutputWindowState.
    connect(m_stateOptions, &QButtonGroup::idClicked, this, &frmBrowser::setOutputWindowState);
    v->addWidget(frmeStartQAV);
    // The stretch at the end keeps all the controls at the top of the page.
    v->addStretch(1);

    // The read-only field and the labels get texts only for the mouse pointer. The number field,
    // which the user types into, gets its text when it has the focus.
    hoverText(txtstdVor, QStringLiteral(" Basissammlung.Diese Sammlung wird automatisch bearbeitet"));
    focusText(txtBasis, QStringLiteral(" Werte zwischen -28 und +28 zulässig !"));
    hoverText(basisLabel, QStringLiteral("wählen Sie, wieviele Tage in den Überwachungszeitraum fallen"));
    hoverText(chkVersTest, QStringLiteral(" falls Sie an versäumtes erinnert werden möchten"));
    hoverText(frmeStartQAV, QStringLiteral("Mit welcher Fenstergröße soll die Ausgabe gestartet werden ?"));
}

void frmBrowser::buildAusgabe(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    // The Ausgabe page has two framed groups side by side: the date format with its live example,
    // and the extra output boxes.
    v->addWidget(boldText(
        page, QStringLiteral("Bestimmen Sie die Datenformatierung, und welche Informationen Sie verbergen wollen.")));

    auto *row = new QHBoxLayout;
    auto *formatFrame = new QGroupBox(QStringLiteral("Datenformat der Jahrestage "), page);
    formatFrame->setObjectName(QStringLiteral("frmeDatumformat"));
    auto *fv = new QVBoxLayout(formatFrame);
    Combo1 = new QComboBox(formatFrame);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // The combo box is editable so the user can type a format of their own. NoInsert keeps a typed
    // format out of the list.
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setCompleter(nullptr); // a typed format is the user's own, not completed to one of the list
    // The list offers the formats that dateFormats() returns, in that order.
    Combo1->addItems(dateFormats());
    // No entry is chosen while the page is built; the shown values choose one later.
    Combo1->setCurrentIndex(-1);
    Combo1->setAccessibleName(QStringLiteral("Datenformat der Jahrestage"));
    // Up to 15 formats show in the open list before it scrolls.
    Combo1->setMaxVisibleItems(15);
    auto *demo = new QLabel(QStringLiteral("Demo"), formatFrame);
    // "Demo" is a small caption above the example field.
    demo->setFont(designFont(6.75));
    QPalette grey = demo->palette();
    // The designed grey; on a dark scheme as far lighter as it needs to read there.
    const QColor designedGrey(128, 128, 128);
    grey.setColor(QPalette::WindowText, isDarkPalette(grey) ? readableColour(designedGrey, grey.color(QPalette::Window),
                                                                             grey.color(QPalette::WindowText))
                                                            : designedGrey);
    demo->setPalette(grey);
    FormatBeispiel = new QLabel(formatFrame);
    FormatBeispiel->setObjectName(QStringLiteral("FormatBeispiel"));
    FormatBeispiel->setFont(designFont(8.25, true));
    FormatBeispiel->setAlignment(Qt::AlignCenter);
    FormatBeispiel->setFrameStyle(QFrame::Box | QFrame::Plain);
    // Without autoFillBackground a QLabel does not paint its Window colour, so the orange set
    // below would not show.
    FormatBeispiel->setAutoFillBackground(true);
    // The minimum height is the text height plus 8 px, so the box frame never touches the example
    // text.
    FormatBeispiel->setMinimumHeight(FormatBeispiel->fontMetrics().height() + 8);
    QPalette orange = FormatBeispiel->palette();
    // The orange background and black text are fixed for both light and dark schemes, so the
    // example keeps the same contrast everywhere.
    orange.setColor(QPalette::Window, QColor(255, 224, 192));
    orange.setColor(QPalette::WindowText, Qt::black);
    FormatBeispiel->setPalette(orange);
    // A screen reader reads the example itself; what it is comes as its description.
    FormatBeispiel->setAccessibleDescription(QStringLiteral("Demo"));
    fv->addWidget(Combo1);
    fv->addWidget(demo);
    fv->addWidget(FormatBeispiel);
    fv->addStretch(1);
    // Both signals are connected only after the list is filled and cleared, so building the page
    // never runs showDateExample. editTextChanged covers a typed format, and currentIndexChanged
    // covers a choice from the list.
    connect(Combo1, &QComboBox::editTextChanged, this, &frmBrowser::showDateExample);
    connect(Combo1, &QComboBox::currentIndexChanged, this, &frmBrowser::showDateExample);
    // Each frame has stretch 1, so the format frame and the extra outputs frame share the row
    // equally.
    row->addWidget(formatFrame, 1);

    auto *moreFrame = new QGroupBox(QStringLiteral("zusätzliche Ausgaben"), page);
    moreFrame->setObjectName(QStringLiteral("frmeZusatz"));
    auto *grid = new QGridLayout(moreFrame);
    chkRem = addCheck(moreFrame, "chkRem", QStringLiteral("&Bemerkung"));
    chkSZ = addCheck(moreFrame, "chkSZ", QStringLiteral("&Tierkreis"));
    chkWotag = addCheck(moreFrame, "chkWotag", QStringLiteral("aktuellen &Wochentag"));
    chkvergangZeit = addCheck(moreFrame, "chkvergangZeit", QStringLiteral("vergangenen &Zeitraum"));
    // The default tab order follows creation, so Tab runs down the first column (Bemerkung,
    // Tierkreis) and then the second (Wochentag, Zeitraum).
    grid->addWidget(chkRem, 0, 0);
    grid->addWidget(chkSZ, 1, 0);
    grid->addWidget(chkWotag, 0, 1);
    grid->addWidget(chkvergangZeit, 1, 1);
    // The stretching empty row keeps the four boxes at the top of their frame.
    grid->setRowStretch(2, 1);
    row->addWidget(moreFrame, 1);
    v->addLayout(row);

    auto *symbolFrame = new QGroupBox(page);
    symbolFrame->setObjectName(QStringLiteral("frmeSymbole"));
    auto *sh = new QHBoxLayout(symbolFrame);
    // The symbol picture in front of the box shows the kind of symbol the box hides.
    sh->addWidget(picture(symbolFrame, ":/qav/symbols/01.png", 24, QStringLiteral("Symbol: Herz")));
    chkNoBild = addCheck(symbolFrame, "chkNoBild", QStringLiteral("&Symbole  zu Beginn  verbergen"));
    sh->addWidget(chkNoBild, 1);
    v->addWidget(symbolFrame);
    v->addStretch(1);

    hoverText(formatFrame, QStringLiteral("Wählen Sie ein Format: d=Tag, m=Monat y=Jahr"));
    hoverText(FormatBeispiel, QStringLiteral("So zeigt sich jedes Datum in der Ausgabe."));
    hoverText(chkRem, QStringLiteral("Bemerkungen / Notizen mit ausgeben"));
    hoverText(chkvergangZeit, QStringLiteral("Vergangene Tage,Wochen, etc. mit ausgeben ?"));
    hoverText(chkWotag, QStringLiteral("Wochentag für aktuelles Jahr mit ausgeben"));
    hoverText(chkSZ, QStringLiteral("Sternzeichen mit ausgeben ?"));
    hoverText(chkNoBild, QStringLiteral("blendet Symbole beim Start der Ausgabe aus.(Übersichtsmodus)"));
}

void frmBrowser::buildKontrolle(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    v->addWidget(boldText(page, QStringLiteral("Sie verpassen mit der Datumkontrolle, Leerlaufprüfung und der "
                                               "automatischen Rückschau keinen Eintrag.")));
    // Columns 1 and 2 are each at least 22 px wide, and column 0 holds the 20-px pictures. A box
    // that starts in column 2 sits one step further in than one in column 1, and the count row in
    // column 3 sits one step further still. This shows which setting depends on which.
    const int indent = 22;
    auto *grid = new QGridLayout;
    grid->setColumnMinimumWidth(1, indent);
    grid->setColumnMinimumWidth(2, indent);
    grid->setColumnStretch(3, 1);
    chkdatecontrol = addCheck(page, "chkdatecontrol", QStringLiteral("Start  mit aktiver &Datumkontrolle "));
    chkMultiLL = addCheck(page, "chkMultiLL", QStringLiteral("zur Standardsammlung die &Mehrfachkontrolle"));
    txtAnzahlS = new QLineEdit(page);
    txtAnzahlS->setObjectName(QStringLiteral("txtAnzahlS"));
    // The validator is parented to the field, so it is deleted with the field.
    txtAnzahlS->setValidator(new TwoCharacters(txtAnzahlS));
    // The field is sized to the text "888" in its font, plus 14 px for its frame.
    txtAnzahlS->setFixedWidth(txtAnzahlS->fontMetrics().horizontalAdvance(QStringLiteral("888")) + 14);
    auto *countLabel = new QLabel(QStringLiteral("Sammlungen als Maximum für die Mehrfachkontrolle "), page);
    countLabel->setBuddy(txtAnzahlS);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(txtAnzahlS);
    countRow->addWidget(countLabel, 1);
    chkLeerlauf = addCheck(page, "chkLeerlauf", QStringLiteral("&Leerlauf-Prüfung aktivieren"));
    chkLLTSA = addCheck(page, "chkLLTSA", QStringLiteral("Sicherheitsabfrage vor Ausgabe"));
    chkShowLLT = addCheck(page, "chkShowLLT", QStringLiteral("&Statushinweise des Kontrolleurs anzeigen"));
    // A hidden box keeps its room: the boxes below it do not jump.
    for (QWidget *w : {static_cast<QWidget *>(chkMultiLL), static_cast<QWidget *>(chkLLTSA)}) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }
    // The grid rows are: date control (0), multiple control (1), count (2), idle test (3), safety
    // question (4), status hints (5), hit options (6), a gap (7) and autostart (8). Column 0 holds
    // a picture only in rows 0, 3 and 8.
    grid->addWidget(picture(page, ":/qav/tray_active.png", 20, QStringLiteral("QAV 20 in der Taskleiste")), 0, 0);
    grid->addWidget(chkdatecontrol, 0, 1, 1, 3);
    grid->addWidget(chkMultiLL, 1, 2, 1, 2);
    grid->addLayout(countRow, 2, 3);
    grid->addWidget(picture(page, ":/qav/eye.png", 20, QStringLiteral("Auge des Kontrolleurs")), 3, 0);
    grid->addWidget(chkLeerlauf, 3, 1, 1, 3);
    grid->addWidget(chkLLTSA, 4, 2, 1, 2);
    grid->addWidget(chkShowLLT, 5, 1, 1, 3);
    // How the controller reports a hit. Created here so the Tab key reaches the options
    // between the status box and the autostart box, as they stand.
    frmeTreffer = new QGroupBox(QStringLiteral("Bei einem Treffer"), page);
    frmeTreffer->setObjectName(QStringLiteral("frmeTreffer"));
    frmeTreffer->setAccessibleName(QStringLiteral("Bei einem Treffer"));
    auto *hitRow = new QHBoxLayout(frmeTreffer);
    hitRow->setContentsMargins(6, 2, 6, 2);
    // Each option's id is its HitReport value as an int, so idClicked hands over the enum value
    // itself.
    m_hitOptions = new QButtonGroup(this);
    struct HitOption {
        const char *name;
        const char *caption;
        const char *accessible;
        HitReport value;
        const char *focus;
    };
    // Alt letters no other caption of the window uses, on any tab.
    const HitOption hitOptions[] = {
        {"optTrefferFenster", "Ausgabefenste&r öffnen", "Treffer: Ausgabefenster öffnen", HitReport::Window,
         " Der Kontrolleur öffnet bei einem Treffer das Fenster der Ausgabe."},
        {"optTrefferMeldung", "Benac&hrichtigung", "Treffer: Benachrichtigung senden", HitReport::Notification,
         " Eine Benachrichtigung der Arbeitsfläche meldet den Treffer; \"Anzeigen\" öffnet die Ausgabe."},
        {"optTrefferBeides", "be&ides", "Treffer: Ausgabefenster und Benachrichtigung", HitReport::Both,
         " Öffnet die Ausgabe und sendet zugleich eine Benachrichtigung."},
    };
    for (const HitOption &o : hitOptions) {
        auto *option = new QRadioButton(QString::fromUtf8(o.caption), frmeTreffer);
        option->setObjectName(QLatin1String(o.name));
        option->setAccessibleName(QString::fromUtf8(o.accessible));
        m_hitOptions->addButton(option, int(o.value));
        hitRow->addWidget(option);
        focusText(option, QString::fromUtf8(o.focus));
        // The same text serves the mouse pointer and the keyboard focus.
        hoverText(option, QString::fromUtf8(o.focus));
    }
    // The stretch keeps the three options together at the left of their frame.
    hitRow->addStretch(1);
    // A click replaces whatever text m_hitReport held with the chosen id written as a decimal
    // number. Until the user clicks, the stored text stays as it was.
    connect(m_hitOptions, &QButtonGroup::idClicked, this, [this](int id) { m_hitReport = QString::number(id); });
    grid->addWidget(frmeTreffer, 6, 1, 1, 3);
    // Not a stored setting: the desktop's autostart entry is its state.
    // Its Alt letter is one no other caption of this tab or of the buttons below uses.
    chkAutostart = addCheck(page, "chkAutostart", QStringLiteral("&Beim Anmelden starten"));
    chkAutostart->setAccessibleName(QStringLiteral("Beim Anmelden starten"));
    // The box is set once, while the page is built, from what the commands report about the
    // desktop's autostart entry.
    chkAutostart->setChecked(m_commands.autostartEnabled());
    connect(chkAutostart, &QCheckBox::clicked, this,
            [this](bool on) { chkAutostart->setChecked(m_commands.setAutostart(on)); });
    // Row 7 stays empty and is at least 6 px high, setting the autostart box apart from the
    // controller settings.
    grid->setRowMinimumHeight(7, 6);
    grid->addWidget(picture(page, ":/qav/app.png", 20, kSuitePicture), 8, 0);
    grid->addWidget(chkAutostart, 8, 1, 1, 3);
    v->addLayout(grid);
    v->addStretch(1);

    // stateChanged is emitted for setChecked from code as well as for clicks, so the dependent
    // boxes also follow values that are loaded or shown.
    connect(chkdatecontrol, &QCheckBox::stateChanged, this, &frmBrowser::updateDependentBoxes);
    connect(chkLeerlauf, &QCheckBox::stateChanged, this, &frmBrowser::updateDependentBoxes);

    hoverText(chkdatecontrol, QStringLiteral("Startet- bei einer Abweichung -den Kontrolleur zur Überprüfung"));
    hoverText(chkMultiLL, QStringLiteral("Häkchen = Prüft auch die ersten .. Sammlungen gemäß Mehrfachkontrolle"));
    focusText(txtAnzahlS, QStringLiteral("Die erste bis 25 Stck. zulässig. (Ressourchen!)"));
    hoverText(txtAnzahlS, QStringLiteral("Werte bis 5 ok, bis 25 zulässig. (Ressourchen!)"));
    hoverText(countLabel, QStringLiteral("Mehrfachkontrolle: Sammlungen im ORDNER der STANDARDSAMMLUNG."));
    hoverText(chkLeerlauf, QStringLiteral("Häkchen = Kontrolleur prüft ob Ausgabe erfolgreich wäre"));
    hoverText(chkLLTSA, QStringLiteral("Empfohlen bei aktiver Mehrfachkontrolle."));
    hoverText(chkShowLLT, QStringLiteral("Häkchen = zeigt Grundeinstellungen (vor Ausgabe) an"));
    hoverText(frmeTreffer, QStringLiteral("Wie meldet der Kontrolleur fällige Einträge: Ausgabe, Benachrichtigung "
                                          "oder beides ?"));
    hoverText(chkAutostart, QStringLiteral("Häkchen = QAV 20 startet bei jeder Anmeldung am Desktop (Autostart)"));
}

void frmBrowser::buildKlang(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    // The tighter spacing of 4 px helps the three sound frames fit on the one page.
    v->setSpacing(4);
    // Alt+A belongs to "&Ausgabe" below the tabs, Alt+H to "Benac&hrichtigung".
    chkAkuHinw = addCheck(page, "chkAkuHinw", QStringLiteral("ak&ustische Hinweise ausgeben"));
    v->addWidget(chkAkuHinw);
    hoverText(chkAkuHinw, QStringLiteral(" ein Häkchen zeigt an, daß Signale ertönen sollen"));
    // Each slot's controls carry its index in their object names, for example "sndFrame(1)" and
    // "optDatei(1)" for slot 1. They are also stored at that index in the member arrays.
    for (int n = 0; n < SoundSlots::kCount; ++n) {
        const QString index = QStringLiteral("(%1)").arg(n);
        auto *frame = new QGroupBox(SoundSlots::caption(n), page);
        frame->setObjectName(QStringLiteral("sndFrame") + index);
        sndFrame[size_t(n)] = frame;
        auto *grid = new QGridLayout(frame);
        grid->setContentsMargins(6, 2, 6, 4);
        grid->setVerticalSpacing(2);
        auto *file = new QRadioButton(QStringLiteral("&Datei"), frame);
        file->setObjectName(QStringLiteral("optDatei") + index);
        auto *none = new QRadioButton(QStringLiteral("&Kein Klang"), frame);
        none->setObjectName(QStringLiteral("optKeinSound") + index);
        // The group is owned by the frame, so each slot's "Datei" and "Kein Klang" exclude each
        // other without touching the options of the other slots.
        auto *group = new QButtonGroup(frame);
        group->addButton(file);
        group->addButton(none);
        auto *field = new QLineEdit(frame);
        field->setObjectName(QStringLiteral("sndDatei") + index);
        // Named after its frame: three fields of one kind must tell a screen reader which is which.
        field->setAccessibleName(QStringLiteral("Klangdatei: ") + SoundSlots::caption(n).trimmed());
        auto *browse = new QToolButton(frame);
        browse->setObjectName(QStringLiteral("cmdWavOpen") + index);
        browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        browse->setToolTip(QStringLiteral("Öffnet Dialog zur Dateiauswahl"));
        browse->setAccessibleName(browse->toolTip());
        auto *test = new QPushButton(QStringLiteral("&Testen"), frame);
        test->setObjectName(QStringLiteral("cdmKlangTest") + index);
        // The test button never becomes a default button that the Return key would press.
        test->setAutoDefault(false);
        // Row 0 holds the "Datei" option, the path field across columns 1 and 2, and the browse
        // button. Row 1 holds "Kein Klang" and the test button, aligned right across columns 2 and
        // 3.
        grid->addWidget(file, 0, 0);
        grid->addWidget(field, 0, 1, 1, 2);
        grid->addWidget(browse, 0, 3);
        grid->addWidget(none, 1, 0);
        grid->addWidget(test, 1, 2, 1, 2, Qt::AlignRight);
        grid->setColumnStretch(1, 1);
        optDatei[size_t(n)] = file;
        optKeinSound[size_t(n)] = none;
        sndDatei[size_t(n)] = field;
        cmdWavOpen[size_t(n)] = browse;
        cdmKlangTest[size_t(n)] = test;
        v->addWidget(frame);

        // textEdited is emitted only for typing, not for setText. When showSlot fills the field,
        // it does not feed back into SoundSlots::edited.
        connect(field, &QLineEdit::textEdited, this, [this, n](const QString &text) { m_slots->edited(n, text); });
        // Each lambda captures its slot number by value, so every control acts on its own slot.
        // The lambdas dereference m_slots only when clicked, so m_slots must be set by then.
        connect(none, &QRadioButton::clicked, this, [this, n] { m_slots->chooseNone(n); });
        connect(file, &QRadioButton::clicked, this, [this, n] { m_slots->chooseFile(n); });
        connect(browse, &QToolButton::clicked, this, [this, n] { m_slots->browse(n); });
        connect(test, &QPushButton::clicked, this, [this, n] { m_slots->test(n); });

        hoverText(file, QStringLiteral("Sounddatei für Klang auswählen"));
        hoverText(none, QStringLiteral("löscht zugleich Dateiverweis"));
        hoverText(field, QStringLiteral("Pfad und Dateiname für die Wiedergabe"));
        hoverText(browse, QStringLiteral("Öffnet Dialog zur Dateiauswahl"));
        hoverText(test, QStringLiteral("aktuellen Klang wiedergeben"));
        // The slot shows its current state as soon as its controls exist.
        showSlot(n);
    }
    v->addStretch(1);
    // The three slots share their letters: Alt+D, Alt+K and Alt+T act in the slot that has
    // the keyboard (the one that had it last, the first at the start).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        for (int n = 0; n < SoundSlots::kCount; ++n)
            if (now && sndFrame[size_t(n)]->isAncestorOf(now))
                setSlotKeys(n);
    });
    // At the start the first slot owns Alt+D, Alt+K and Alt+T.
    setSlotKeys(0);
}

// A button whose caption has an & sets its own shortcut, so the three slots' buttons would all
// claim the same Alt keys. Here only the chosen slot's buttons get the key taken from their
// caption; the others get an empty sequence. For example, with slot 1 chosen, only "optDatei(1)"
// answers Alt+D.
void frmBrowser::setSlotKeys(int slot)
{
    for (int n = 0; n < SoundSlots::kCount; ++n)
        for (QAbstractButton *b : {static_cast<QAbstractButton *>(optDatei[size_t(n)]),
                                   static_cast<QAbstractButton *>(optKeinSound[size_t(n)]),
                                   static_cast<QAbstractButton *>(cdmKlangTest[size_t(n)])})
            b->setShortcut(n == slot ? QKeySequence::mnemonic(b->text()) : QKeySequence());
}

void frmBrowser::buildEinstellungen(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    // The wide vertical spacing of 14 px separates the save row from the read row.
    grid->setVerticalSpacing(14);
    // The description texts of both rows show this hint when the mouse is over them.
    const QString leave = QStringLiteral("Zum beenden und sichern Ihrer Einstellungen: [X] aus Titelzeile");
    struct Row {
        const char *name;
        const char *button;
        const char *tip;
        const char *text;
    };
    const Row rows[] = {
        {"tbrSichern", "Sichern der Einstellungen ", "sichert Ihre Einstellungen sofort, ohne zu beenden",
         "Die momentanen Einstellungen werden gespeichert Dabei werden die alten Werte überschrieben."},
        {"tbrLesen", " Lesen  der Einstellungen ", "Stellt die  alten, gesicherten Werte wieder her",
         "Die momentanen Einstellungen werden verworfen. Die gespeicherten Werte werden wiederhergestellt. Alle "
         "Änderungen gehen verloren."},
    };
    // `first` marks the save row. It chooses the save icon and the connection to saveSettings; the
    // read row gets the reload icon and loadSettings.
    bool first = true;
    int line = 0;
    for (const Row &r : rows) {
        auto *bar = new QToolBar(page);
        bar->setObjectName(QLatin1String(r.name));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->setIconSize(QSize(16, 16));
        QAction *action =
            bar->addAction(style()->standardIcon(first ? QStyle::SP_DialogSaveButton : QStyle::SP_BrowserReload),
                           QString::fromUtf8(r.button));
        action->setToolTip(QString::fromUtf8(r.tip));
        action->setIconText(action->text()); // the caption with its blanks
        // widgetForAction returns the button the toolbar made for the action, which is cast to
        // QToolButton to set its name and focus policy.
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
        button->setObjectName(QLatin1String(r.name) + QStringLiteral("_1"));
        // A toolbar button takes no focus of its own; here it is the tab's only command.
        button->setFocusPolicy(Qt::StrongFocus);
        auto *text = new QLabel(QString::fromUtf8(r.text), page);
        text->setWordWrap(true);
        // Aligning the toolbar to the top keeps its button level with the first line of the
        // description when the text wraps.
        grid->addWidget(bar, line, 0, Qt::AlignTop);
        grid->addWidget(text, line, 1);
        ++line;
        hoverText(text, leave);
        if (first) {
            // A lambda is needed because triggered passes a `checked` flag, which is false here.
            // Connected straight to saveSettings, that flag would arrive as `report` and suppress
            // the failure box. The lambda calls it with the default of true instead.
            connect(action, &QAction::triggered, this, [this] { saveSettings(); });
            const QString tip = QStringLiteral("Zum beenden: [X] aus Titelzeile (sichert automatisch)");
            hoverText(bar, tip);
            hoverText(button, tip);
        } else {
            connect(action, &QAction::triggered, this, &frmBrowser::loadSettings);
        }
        first = false;
    }
    grid->setColumnStretch(1, 1);
    // The stretch in the row after the last one keeps both rows at the top of the page.
    grid->setRowStretch(line, 1);
}

void frmBrowser::buildInformationen(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    auto *names = new QVBoxLayout;
    // The drawn logo stands above the long name and the version line.
    names->addWidget(new NameLogo(page));
    auto *longName = new QLabel(QStringLiteral("Qavimor"), page);
    longName->setFont(designFont(14, true));
    names->addWidget(longName);
    names->addWidget(new QLabel(QStringLiteral("Version 2.0"), page));
    names->addStretch(1);
    grid->addLayout(names, 0, 0);
    auto *big = picture(page, ":/qav/app64.png", 64, kSuitePicture);
    big->setObjectName(QStringLiteral("picInfo"));
    // The big picture's events pass through this window's eventFilter before the label handles
    // them.
    big->installEventFilter(this);
    grid->addWidget(big, 0, 1, Qt::AlignRight | Qt::AlignTop);
    auto *about = new QLabel(
        QStringLiteral("Dieses Programm überwacht Jahrestage wie Hochzeitstage, Geburstage, Ereignisse usw. "), page);
    about->setWordWrap(true);
    grid->addWidget(about, 1, 0, 1, 2);
    auto *bar = new QToolBar(page);
    bar->setObjectName(QStringLiteral("tbrInfo"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    QAction *tips = bar->addAction(style()->standardIcon(QStyle::SP_FileIcon), QStringLiteral("Infos u. Tips"));
    tips->setToolTip(QStringLiteral("öffnet Textdatei mit wichtigen Informationen"));
    // The toolbar button is named and given StrongFocus, as on the Einstellungen page, so Tab can
    // reach it.
    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(tips));
    button->setObjectName(QStringLiteral("tbrInfo_1"));
    button->setFocusPolicy(Qt::StrongFocus);
    connect(tips, &QAction::triggered, this, [this] { m_commands.openTips(); });
    grid->addWidget(bar, 2, 0, 1, 2, Qt::AlignLeft);
    // Row 3 takes the spare height and column 0 the spare width, which keeps the content at the
    // top left and the picture at the right edge.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
}

void frmBrowser::buildServer(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *head = new QHBoxLayout;
    head->addWidget(picture(page, ":/qav/app.png", 32, kSuitePicture));
    head->addWidget(boldText(page, QStringLiteral("Der Sammler holt Geburtstage aus einem Adressbuch des Servers und "
                                                  "schreibt Erinnerungen in einen Kalender des Servers.")),
                    1);
    v->addLayout(head);

    // Alt letters that no other control of this page, nor the buttons below the tabs, use.
    auto *access = new QGroupBox(QStringLiteral("Zugang"), page);
    access->setObjectName(QStringLiteral("frmeZugang"));
    auto *grid = new QGridLayout(access);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(4);
    // The lambda makes one captioned field in the access frame, with the field spanning columns 1
    // and 2. Its minimum width is 4200 twips (a twip is 1/1440 inch), which twipsToPx turns into
    // pixels. It returns the label and the field so that the captions can be measured and given
    // texts below.
    const auto field = [&](const char *name, const QString &caption, int row) {
        auto *label = new QLabel(caption, access);
        auto *edit = new QLineEdit(access);
        edit->setObjectName(QLatin1String(name));
        edit->setMinimumWidth(twipsToPx(4200, this));
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1, 1, 2);
        return std::pair{label, edit};
    };
    const auto [addressLabel, address] = field("txtAdresse", QStringLiteral("A&dresse"), 0);
    const auto [userLabel, user] = field("txtBenutzer", QStringLiteral("Ben&utzername"), 1);
    const auto [passwordLabel, password] = field("txtKennwort", QStringLiteral("Kennw&ort"), 2);
    txtAdresse = address;
    txtBenutzer = user;
    txtKennwort = password;
    // The example address shows the expected form in the empty field.
    txtAdresse->setPlaceholderText(QStringLiteral("https://dav.example.org/"));
    txtAdresse->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    txtBenutzer->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    txtKennwort->setEchoMode(QLineEdit::Password);
    // The hints ask an input method not to show, learn, predict or capitalise the password.
    txtKennwort->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                     Qt::ImhNoAutoUppercase);

    auto *buttons = new QHBoxLayout;
    cmdVerbinden = new QPushButton(QStringLiteral("&Verbinden"), access);
    cmdVerbinden->setObjectName(QStringLiteral("cmdVerbinden"));
    cmdAbbrechen = new QPushButton(QStringLiteral("Abbre&chen"), access);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    for (QPushButton *b : {cmdVerbinden, cmdAbbrechen})
        b->setAutoDefault(false);
    // While the server is asked: a bar that moves, named for what it shows.
    prgServer = new QProgressBar(access);
    prgServer->setObjectName(QStringLiteral("prgServer"));
    // A range of 0 to 0 puts QProgressBar into its busy mode, which moves without showing a value.
    prgServer->setRange(0, 0);
    prgServer->setTextVisible(false);
    prgServer->setAccessibleName(QStringLiteral("Verbindung zum Server läuft"));
    // Keeping the bar 6 px lower than the buttons stops it from making their row taller.
    prgServer->setMaximumHeight(cmdVerbinden->sizeHint().height() - 6);
    // Keeping its room while hidden means showing or hiding the bar never moves the buttons beside
    // it.
    QSizePolicy keep = prgServer->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    prgServer->setSizePolicy(keep);
    prgServer->hide();
    buttons->addWidget(cmdVerbinden);
    buttons->addWidget(cmdAbbrechen);
    // With stretch 1 the bar takes the rest of the row after the two buttons.
    buttons->addWidget(prgServer, 1);
    grid->addLayout(buttons, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    v->addWidget(access);

    auto *choice = new QGroupBox(QStringLiteral("Auswahl"), page);
    choice->setObjectName(QStringLiteral("frmeAuswahl"));
    auto *cgrid = new QGridLayout(choice);
    cgrid->setContentsMargins(6, 4, 6, 4);
    cgrid->setVerticalSpacing(4);
    // Like the field lambda, this makes one captioned combo box in the choice frame. A minimum
    // contents length of 20 characters keeps the box wide even while its list is empty.
    const auto box = [&](const char *name, const QString &caption, int row) {
        auto *label = new QLabel(caption, choice);
        auto *combo = new QComboBox(choice);
        combo->setObjectName(QLatin1String(name));
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(20);
        label->setBuddy(combo);
        cgrid->addWidget(label, row, 0);
        cgrid->addWidget(combo, row, 1);
        return std::pair{label, combo};
    };
    const auto [bookLabel, book] = box("cboAdressbuch", QStringLiteral("Adress&buch"), 0);
    const auto [calendarLabel, calendar] = box("cboKalender", QStringLiteral("Ka&lender"), 1);
    cboAdressbuch = book;
    cboKalender = calendar;
    cgrid->setColumnStretch(1, 1);
    // The labels of both frames in one column.
    int labels = 0;
    // The widest of the five captions sets column 0 of both grids. With captions of 60, 95 and 70
    // px, for example, both frames start their fields 95 px in and line up.
    for (QLabel *l : {addressLabel, userLabel, passwordLabel, bookLabel, calendarLabel})
        labels = std::max(labels, l->sizeHint().width());
    grid->setColumnMinimumWidth(0, labels);
    cgrid->setColumnMinimumWidth(0, labels);
    v->addWidget(choice);
    v->addStretch(1);

    // textEdited reacts only to typing, so showServer filling the fields does not call these
    // setters back. m_server is the receiver: it must be set before this page is built, because
    // with a null receiver Qt does not make the connections.
    connect(txtAdresse, &QLineEdit::textEdited, m_server, &ServerAccountSetup::setServerText);
    connect(txtBenutzer, &QLineEdit::textEdited, m_server, &ServerAccountSetup::setUser);
    connect(txtKennwort, &QLineEdit::textEdited, m_server, &ServerAccountSetup::setPassword);
    for (QLineEdit *e : {txtAdresse, txtBenutzer, txtKennwort})
        connect(e, &QLineEdit::returnPressed, m_server, &ServerAccountSetup::connectServer);
    connect(cmdVerbinden, &QPushButton::clicked, m_server, &ServerAccountSetup::connectServer);
    connect(cmdAbbrechen, &QPushButton::clicked, m_server, &ServerAccountSetup::stop);
    // Escape stops a search as "Abbrechen" does, wherever on the page the focus is.
    auto *escape = new QAction(page);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    // With WidgetWithChildrenShortcut the Escape action fires only while the focus is on the
    // server page or one of its children, never on another tab.
    escape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    page->addAction(escape);
    connect(escape, &QAction::triggered, m_server, &ServerAccountSetup::stop);
    // activated is emitted only when the user picks an entry, not when code fills a list or
    // changes its current index.
    connect(cboAdressbuch, &QComboBox::activated, m_server, &ServerAccountSetup::chooseAddressBook);
    connect(cboKalender, &QComboBox::activated, m_server, &ServerAccountSetup::chooseCalendar);

    // Every widget gets the text for the mouse, but only one that takes Tab focus also gets it for
    // the keyboard. The labels and the progress bar take no focus, so they get the hover text
    // only.
    const auto texts = [this](std::initializer_list<QWidget *> widgets, const QString &text) {
        for (QWidget *w : widgets) {
            hoverText(w, text);
            if (w->focusPolicy() & Qt::TabFocus)
                focusText(w, text);
        }
    };
    texts({addressLabel, txtAdresse},
          QStringLiteral(" Adresse des Servers, z.B. https://dav.example.org/ oder http://localhost:5232/"));
    texts({userLabel, txtBenutzer}, QStringLiteral(" Ihr Benutzername auf dem Server"));
    texts({passwordLabel, txtKennwort},
          QStringLiteral(" Ihr Kennwort; es liegt im Schlüsselbund der Arbeitsfläche, nie in einer Datei"));
    texts({cmdVerbinden}, QStringLiteral(" Verbindet mit dem Server und sucht Adressbücher und Kalender"));
    texts({cmdAbbrechen}, QStringLiteral(" Bricht die Verbindung zum Server ab"));
    texts({prgServer}, QStringLiteral(" Die Verbindung zum Server läuft; \"Abbrechen\" beendet sie"));
    texts({bookLabel, cboAdressbuch}, QStringLiteral(" Aus diesem Adressbuch holt der Sammler die Geburtstage"));
    texts({calendarLabel, cboKalender}, QStringLiteral(" In diesen Kalender schreibt der Sammler die Erinnerungen"));
    // The page is filled from the server account only after all its controls are made and wired.
    showServer();
}

} // namespace qav
