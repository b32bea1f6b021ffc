#include "frmbrowser.h"

#include "core/companions.h"
#include "core/dates.h"
#include "core/settings.h"
#include "core/sound.h"
#include "numberrules.h"
#include "widgets/dialogs.h"
#include "widgets/keyhelp.h"
#include "widgets/statusindicators.h"
#include "widgets/toolbarpictures.h"
#include "widgets/twips.h"
#include "widgets/windowsupport.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>
#include <QWindow>

namespace qav {

namespace {

QFont designFont(double points, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

const QString kSuitePicture = QStringLiteral("QAV 2.0");

QLabel *boldText(QWidget *page, const QString &text)
{
    auto *label = new QLabel(text, page);
    label->setFont(designFont(8.25, true));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// A picture, named for a screen reader after what it shows.
QLabel *picture(QWidget *page, const char *resource, int size, const QString &name)
{
    auto *label = new QLabel(page);
    label->setAccessibleName(name);
    label->setPixmap(suitePicture(QString::fromLatin1(resource)).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

// The field of the most collections holds at most two characters as the user types; a
// longer stored text is still shown whole (and saved as it was).
class TwoCharacters final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override { return input.size() <= 2 ? Acceptable : Invalid; }
};

// The short name in large letters, drawn three times with slight offsets.
class NameLogo final : public QWidget {
public:
    explicit NameLogo(QWidget *parent) : QWidget(parent)
    {
        QFont f = designFont(36, true);
        f.setItalic(true);
        setFont(f);
        const QFontMetrics m(f);
        setFixedSize(m.horizontalAdvance(QStringLiteral("QAV")) + 16, m.height() + 6);
        setAccessibleName(QStringLiteral("QAV"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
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

void setCheck(QCheckBox *box, int value)
{
    if (value == Greyed) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
        return;
    }
    box->setTristate(false);
    box->setCheckState(value == Checked ? Qt::Checked : Qt::Unchecked);
}

int checkOf(const QCheckBox *box)
{
    switch (box->checkState()) {
    case Qt::Checked: return Checked;
    case Qt::PartiallyChecked: return Greyed;
    default: return Unchecked;
    }
}

} // namespace

frmBrowser::frmBrowser(const Clock &clock, const QString &installFolder, QWidget *parent)
    : QMainWindow(parent), m_clock(clock), m_commands(*this, installFolder),
      m_play([](const QString &file) { PlayWaveAsync(file); })
{
    setObjectName(QStringLiteral("frmBrowser"));
    setWindowTitle(programCaption(Program::Centre));
    setWindowIcon(suitePicture(QStringLiteral(":/qav/app.png")));
    // A fixed frame: no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(designFont(8.25));

    m_slots = new SoundSlots(*this, this);
    m_slots->setPlayer([this](const QString &file) { m_play(file); });
    connect(m_slots, &SoundSlots::changed, this, &frmBrowser::showSlot);
    m_server = new ServerAccountSetup(*this, m_keychain, this);
    connect(m_server, &ServerAccountSetup::changed, this, &frmBrowser::showServer);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("background"));
    central->setMouseTracking(true);
    central->installEventFilter(this);
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 4);
    layout->setSpacing(5);

    stbSelect = new QTabWidget(central);
    stbSelect->setObjectName(QStringLiteral("stbSelect"));
    stbSelect->setMinimumSize(twipsToPx(7665, this), twipsToPx(4110, this));
    const QStringList captions = {QStringLiteral("Ablauf"),        QStringLiteral("Ausgabe"),
                                  QStringLiteral("Kontrolle"),     QStringLiteral("Klang"),
                                  QStringLiteral("Einstellungen"), QStringLiteral("Informationen"),
                                  QStringLiteral("Server")};
    for (const QString &caption : captions) {
        auto *page = new QWidget(stbSelect);
        page->setObjectName(QStringLiteral("tab") + caption);
        stbSelect->addTab(page, caption);
    }
    buildAblauf(stbSelect->widget(Ablauf));
    buildAusgabe(stbSelect->widget(Ausgabe));
    buildKontrolle(stbSelect->widget(Kontrolle));
    buildKlang(stbSelect->widget(Klang));
    buildEinstellungen(stbSelect->widget(Einstellungen));
    buildInformationen(stbSelect->widget(Informationen));
    buildServer(stbSelect->widget(Server));
    layout->addWidget(stbSelect, 1);
    buildBottom(central);
    buildStatusBar();
    installKeyHelp(this, programCaption(Program::Centre) + QStringLiteral(": Tasten"), QString::fromUtf8(kKeyHelpText));

    // As designed, unless the fonts of this desktop need more room.
    layout->activate();
    // The designed outer size less its frame and title bar.
    const QSize design(twipsToPx(7755, this), twipsToPx(4605, this));
    setFixedSize(sizeHint().expandedTo(design));
}

frmBrowser::~frmBrowser() = default;

QCheckBox *frmBrowser::addCheck(QWidget *page, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, page);
    box->setObjectName(QLatin1String(name));
    // A box the user clicks loses its grey state for good.
    connect(box, &QCheckBox::clicked, box, [box] {
        if (box->isTristate() && box->checkState() != Qt::PartiallyChecked)
            box->setTristate(false);
    });
    return box;
}

void frmBrowser::hoverText(QWidget *widget, const QString &text)
{
    m_hoverTexts.insert(widget, text);
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

void frmBrowser::focusText(QWidget *widget, const QString &text)
{
    m_focusTexts.insert(widget, text);
    widget->installEventFilter(this);
}

void frmBrowser::buildAblauf(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *head = new QHBoxLayout;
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
    stdLabel->setBuddy(txtstdVor);
    auto *chooseLabel = new QLabel(QStringLiteral("wählen.."), page);
    cmdDLGOpen = new QToolButton(page);
    cmdDLGOpen->setObjectName(QStringLiteral("cmdDLGOpen"));
    cmdDLGOpen->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    cmdDLGOpen->setToolTip(QStringLiteral("Standardsammlung wählen"));
    cmdDLGOpen->setAccessibleName(cmdDLGOpen->toolTip());
    chooseLabel->setBuddy(cmdDLGOpen);
    connect(cmdDLGOpen, &QToolButton::clicked, this, &frmBrowser::chooseStandardCollection);
    grid->addWidget(stdLabel, 0, 0);
    grid->addWidget(txtstdVor, 0, 1);
    grid->addWidget(chooseLabel, 0, 2);
    grid->addWidget(cmdDLGOpen, 0, 3);

    txtBasis = new QLineEdit(page);
    txtBasis->setObjectName(QStringLiteral("txtBasis"));
    txtBasis->setFixedWidth(txtBasis->fontMetrics().horizontalAdvance(QStringLiteral("-288")) + 14);
    auto *basisLabel = new QLabel(QStringLiteral("Tage als Basisvorschau"), page);
    basisLabel->setBuddy(txtBasis);
    auto *basisRow = new QHBoxLayout;
    basisRow->addWidget(txtBasis);
    basisRow->addWidget(basisLabel, 1);
    grid->addLayout(basisRow, 1, 1, 1, 3);
    v->addLayout(grid);

    chkVersTest = addCheck(page, "chkVersTest", QStringLiteral("auf versäumte &Einträge prüfen"));
    auto *checkRow = new QHBoxLayout;
    checkRow->addSpacing(stdLabel->sizeHint().width() + grid->horizontalSpacing());
    checkRow->addWidget(chkVersTest, 1);
    v->addLayout(checkRow);

    // Alt+S belongs to "&Standardsammlung" above it.
    frmeStartQAV = new QGroupBox(QStringLiteral("           S&tart der Ausgabe"), page);
    frmeStartQAV->setObjectName(QStringLiteral("frmeStartQAV"));
    // The picture stands in the room the caption leaves before its text.
    auto *icon = picture(frmeStartQAV, ":/qav/app.png", 16, kSuitePicture);
    icon->move(10, 0);
    auto *options = new QHBoxLayout(frmeStartQAV);
    m_stateOptions = new QButtonGroup(this);
    struct Option {
        const char *name;
        const char *caption;
        int value;
        const char *focus;
    };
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
    connect(m_stateOptions, &QButtonGroup::idClicked, this, &frmBrowser::setOutputWindowState);
    v->addWidget(frmeStartQAV);
    v->addStretch(1);

    hoverText(txtstdVor, QStringLiteral(" Basissammlung.Diese Sammlung wird automatisch bearbeitet"));
    focusText(txtBasis, QStringLiteral(" Werte zwischen -28 und +28 zulässig !"));
    hoverText(basisLabel, QStringLiteral("wählen Sie, wieviele Tage in den Überwachungszeitraum fallen"));
    hoverText(chkVersTest, QStringLiteral(" falls Sie an versäumtes erinnert werden möchten"));
    hoverText(frmeStartQAV, QStringLiteral("Mit welcher Fenstergröße soll die Ausgabe gestartet werden ?"));
}

void frmBrowser::buildAusgabe(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    v->addWidget(boldText(
        page, QStringLiteral("Bestimmen Sie die Datenformatierung, und welche Informationen Sie verbergen wollen.")));

    auto *row = new QHBoxLayout;
    auto *formatFrame = new QGroupBox(QStringLiteral("Datenformat der Jahrestage "), page);
    formatFrame->setObjectName(QStringLiteral("frmeDatumformat"));
    auto *fv = new QVBoxLayout(formatFrame);
    Combo1 = new QComboBox(formatFrame);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setCompleter(nullptr); // a typed format is the user's own, not completed to one of the list
    Combo1->addItems(dateFormats());
    Combo1->setCurrentIndex(-1);
    Combo1->setAccessibleName(QStringLiteral("Datenformat der Jahrestage"));
    Combo1->setMaxVisibleItems(15);
    auto *demo = new QLabel(QStringLiteral("Demo"), formatFrame);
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
    FormatBeispiel->setAutoFillBackground(true);
    FormatBeispiel->setMinimumHeight(FormatBeispiel->fontMetrics().height() + 8);
    QPalette orange = FormatBeispiel->palette();
    orange.setColor(QPalette::Window, QColor(255, 224, 192));
    orange.setColor(QPalette::WindowText, Qt::black);
    FormatBeispiel->setPalette(orange);
    // A screen reader reads the example itself; what it is comes as its description.
    FormatBeispiel->setAccessibleDescription(QStringLiteral("Demo"));
    fv->addWidget(Combo1);
    fv->addWidget(demo);
    fv->addWidget(FormatBeispiel);
    fv->addStretch(1);
    connect(Combo1, &QComboBox::editTextChanged, this, &frmBrowser::showDateExample);
    connect(Combo1, &QComboBox::currentIndexChanged, this, &frmBrowser::showDateExample);
    row->addWidget(formatFrame, 1);

    auto *moreFrame = new QGroupBox(QStringLiteral("zusätzliche Ausgaben"), page);
    moreFrame->setObjectName(QStringLiteral("frmeZusatz"));
    auto *grid = new QGridLayout(moreFrame);
    chkRem = addCheck(moreFrame, "chkRem", QStringLiteral("&Bemerkung"));
    chkSZ = addCheck(moreFrame, "chkSZ", QStringLiteral("&Tierkreis"));
    chkWotag = addCheck(moreFrame, "chkWotag", QStringLiteral("aktuellen &Wochentag"));
    chkvergangZeit = addCheck(moreFrame, "chkvergangZeit", QStringLiteral("vergangenen &Zeitraum"));
    grid->addWidget(chkRem, 0, 0);
    grid->addWidget(chkSZ, 1, 0);
    grid->addWidget(chkWotag, 0, 1);
    grid->addWidget(chkvergangZeit, 1, 1);
    grid->setRowStretch(2, 1);
    row->addWidget(moreFrame, 1);
    v->addLayout(row);

    auto *symbolFrame = new QGroupBox(page);
    symbolFrame->setObjectName(QStringLiteral("frmeSymbole"));
    auto *sh = new QHBoxLayout(symbolFrame);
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
    const int indent = 22;
    auto *grid = new QGridLayout;
    grid->setColumnMinimumWidth(1, indent);
    grid->setColumnMinimumWidth(2, indent);
    grid->setColumnStretch(3, 1);
    chkdatecontrol = addCheck(page, "chkdatecontrol", QStringLiteral("Start  mit aktiver &Datumkontrolle "));
    chkMultiLL = addCheck(page, "chkMultiLL", QStringLiteral("zur Standardsammlung die &Mehrfachkontrolle"));
    txtAnzahlS = new QLineEdit(page);
    txtAnzahlS->setObjectName(QStringLiteral("txtAnzahlS"));
    txtAnzahlS->setValidator(new TwoCharacters(txtAnzahlS));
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
        hoverText(option, QString::fromUtf8(o.focus));
    }
    hitRow->addStretch(1);
    connect(m_hitOptions, &QButtonGroup::idClicked, this, [this](int id) { m_hitReport = QString::number(id); });
    grid->addWidget(frmeTreffer, 6, 1, 1, 3);
    // Not a stored setting: the desktop's autostart entry is its state.
    // Its Alt letter is one no other caption of this tab or of the buttons below uses.
    chkAutostart = addCheck(page, "chkAutostart", QStringLiteral("&Beim Anmelden starten"));
    chkAutostart->setAccessibleName(QStringLiteral("Beim Anmelden starten"));
    chkAutostart->setChecked(m_commands.autostartEnabled());
    connect(chkAutostart, &QCheckBox::clicked, this,
            [this](bool on) { chkAutostart->setChecked(m_commands.setAutostart(on)); });
    grid->setRowMinimumHeight(7, 6);
    grid->addWidget(picture(page, ":/qav/app.png", 20, kSuitePicture), 8, 0);
    grid->addWidget(chkAutostart, 8, 1, 1, 3);
    v->addLayout(grid);
    v->addStretch(1);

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
    v->setSpacing(4);
    // Alt+A belongs to "&Ausgabe" below the tabs, Alt+H to "Benac&hrichtigung".
    chkAkuHinw = addCheck(page, "chkAkuHinw", QStringLiteral("ak&ustische Hinweise ausgeben"));
    v->addWidget(chkAkuHinw);
    hoverText(chkAkuHinw, QStringLiteral(" ein Häkchen zeigt an, daß Signale ertönen sollen"));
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
        test->setAutoDefault(false);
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

        connect(field, &QLineEdit::textEdited, this, [this, n](const QString &text) { m_slots->edited(n, text); });
        connect(none, &QRadioButton::clicked, this, [this, n] { m_slots->chooseNone(n); });
        connect(file, &QRadioButton::clicked, this, [this, n] { m_slots->chooseFile(n); });
        connect(browse, &QToolButton::clicked, this, [this, n] { m_slots->browse(n); });
        connect(test, &QPushButton::clicked, this, [this, n] { m_slots->test(n); });

        hoverText(file, QStringLiteral("Sounddatei für Klang auswählen"));
        hoverText(none, QStringLiteral("löscht zugleich Dateiverweis"));
        hoverText(field, QStringLiteral("Pfad und Dateiname für die Wiedergabe"));
        hoverText(browse, QStringLiteral("Öffnet Dialog zur Dateiauswahl"));
        hoverText(test, QStringLiteral("aktuellen Klang wiedergeben"));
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
    setSlotKeys(0);
}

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
    grid->setVerticalSpacing(14);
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
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
        button->setObjectName(QLatin1String(r.name) + QStringLiteral("_1"));
        // A toolbar button takes no focus of its own; here it is the tab's only command.
        button->setFocusPolicy(Qt::StrongFocus);
        auto *text = new QLabel(QString::fromUtf8(r.text), page);
        text->setWordWrap(true);
        grid->addWidget(bar, line, 0, Qt::AlignTop);
        grid->addWidget(text, line, 1);
        ++line;
        hoverText(text, leave);
        if (first) {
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
    grid->setRowStretch(line, 1);
}

void frmBrowser::buildInformationen(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    auto *names = new QVBoxLayout;
    names->addWidget(new NameLogo(page));
    auto *longName = new QLabel(QStringLiteral("Qavimor"), page);
    longName->setFont(designFont(14, true));
    names->addWidget(longName);
    names->addWidget(new QLabel(QStringLiteral("Version 2.0"), page));
    names->addStretch(1);
    grid->addLayout(names, 0, 0);
    auto *big = picture(page, ":/qav/app64.png", 64, kSuitePicture);
    big->setObjectName(QStringLiteral("picInfo"));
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
    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(tips));
    button->setObjectName(QStringLiteral("tbrInfo_1"));
    button->setFocusPolicy(Qt::StrongFocus);
    connect(tips, &QAction::triggered, this, [this] { m_commands.openTips(); });
    grid->addWidget(bar, 2, 0, 1, 2, Qt::AlignLeft);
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
    txtAdresse->setPlaceholderText(QStringLiteral("https://dav.example.org/"));
    txtAdresse->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    txtBenutzer->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    txtKennwort->setEchoMode(QLineEdit::Password);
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
    prgServer->setRange(0, 0);
    prgServer->setTextVisible(false);
    prgServer->setAccessibleName(QStringLiteral("Verbindung zum Server läuft"));
    prgServer->setMaximumHeight(cmdVerbinden->sizeHint().height() - 6);
    QSizePolicy keep = prgServer->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    prgServer->setSizePolicy(keep);
    prgServer->hide();
    buttons->addWidget(cmdVerbinden);
    buttons->addWidget(cmdAbbrechen);
    buttons->addWidget(prgServer, 1);
    grid->addLayout(buttons, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    v->addWidget(access);

    auto *choice = new QGroupBox(QStringLiteral("Auswahl"), page);
    choice->setObjectName(QStringLiteral("frmeAuswahl"));
    auto *cgrid = new QGridLayout(choice);
    cgrid->setContentsMargins(6, 4, 6, 4);
    cgrid->setVerticalSpacing(4);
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
    for (QLabel *l : {addressLabel, userLabel, passwordLabel, bookLabel, calendarLabel})
        labels = std::max(labels, l->sizeHint().width());
    grid->setColumnMinimumWidth(0, labels);
    cgrid->setColumnMinimumWidth(0, labels);
    v->addWidget(choice);
    v->addStretch(1);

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
    escape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    page->addAction(escape);
    connect(escape, &QAction::triggered, m_server, &ServerAccountSetup::stop);
    connect(cboAdressbuch, &QComboBox::activated, m_server, &ServerAccountSetup::chooseAddressBook);
    connect(cboKalender, &QComboBox::activated, m_server, &ServerAccountSetup::chooseCalendar);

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
    showServer();
}

void frmBrowser::buildBottom(QWidget *central)
{
    auto *row = new QHBoxLayout;
    Infobox = new QLabel(central);
    Infobox->setObjectName(QStringLiteral("Infobox"));
    Infobox->setAlignment(Qt::AlignCenter);
    Infobox->setFrameStyle(QFrame::Box | QFrame::Plain);
    Infobox->setAutoFillBackground(true);
    Infobox->setMinimumSize(twipsToPx(5775, this), twipsToPx(300, this));
    Infobox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The longer texts need a second line at the designed width; the line always has room
    // for two, so the window does not change its size with the text.
    Infobox->setWordWrap(true);
    Infobox->setMargin(1);
    Infobox->setFixedHeight(std::max(twipsToPx(300, this), 2 * Infobox->fontMetrics().lineSpacing() +
                                                               2 * (Infobox->frameWidth() + Infobox->margin()) + 2));
    // Its name is the text it shows (Qt's own for a label); a fixed name would hide the text.
    Infobox->setAccessibleDescription(QStringLiteral("Quickinfo"));
    QPalette p = Infobox->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::yellow);
    Infobox->setPalette(p);
    hoverText(Infobox, QStringLiteral(" Ich zeige aktuelle Quickinfos zum Objekt "));
    SSCommand4 = new QPushButton(QStringLiteral("&Ausgabe"), central);
    SSCommand4->setObjectName(QStringLiteral("SSCommand4"));
    // Alt+S belongs to the tabs' "&Standardsammlung", "&Symbole.." and "&Statushinweise..".
    cmdSammlung = new QPushButton(QStringLiteral("Sammlun&g"), central);
    cmdSammlung->setObjectName(QStringLiteral("cmdSammlung"));
    for (QPushButton *b : {SSCommand4, cmdSammlung})
        b->setAutoDefault(false);
    connect(SSCommand4, &QPushButton::clicked, this, [this] { m_commands.startOutput(); });
    connect(cmdSammlung, &QPushButton::clicked, this, [this] { m_commands.startCollector(); });
    hoverText(SSCommand4, QStringLiteral(" Öffnet die Ausgabe"));
    hoverText(cmdSammlung, QStringLiteral(" Öffnet die Sammlung"));
    row->addWidget(Infobox, 1);
    row->addWidget(SSCommand4);
    row->addWidget(cmdSammlung);
    static_cast<QVBoxLayout *>(central->layout())->addLayout(row);
}

void frmBrowser::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("SB1"));
    bar->setSizeGripEnabled(false);
    m_indicators = new StatusIndicators(this);
    m_indicators->addTo(bar);
    m_message = new QLabel(bar);
    m_message->setObjectName(QStringLiteral("panel3"));
    m_message->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_message->setAccessibleDescription(QStringLiteral("Status"));
    m_time = new QLabel(bar);
    m_time->setObjectName(QStringLiteral("panel4"));
    m_date = new QLabel(bar);
    m_date->setObjectName(QStringLiteral("panel5"));
    for (QLabel *l : {m_time, m_date}) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAlignment(Qt::AlignCenter);
    }
    m_time->setMinimumWidth(m_time->fontMetrics().horizontalAdvance(QStringLiteral("88:88")) + 12);
    m_date->setMinimumWidth(m_date->fontMetrics().horizontalAdvance(QStringLiteral("88.88.8888")) + 12);
    // The panels' names are their texts; what they show comes as their descriptions.
    m_time->setAccessibleDescription(QStringLiteral("Uhrzeit"));
    m_date->setAccessibleDescription(QStringLiteral("Datum"));
    bar->addWidget(m_message, 1);
    bar->addWidget(m_time);
    bar->addWidget(m_date);
    m_time->hide(); // switched on at the start
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &frmBrowser::updateClockPanels);
}

void frmBrowser::setPlayer(const SoundSlots::Player &player)
{
    m_play = player;
}

void frmBrowser::start()
{
    m_time->show();
    updateClockPanels();
    m_clockTimer->start();
    placeWindow();
    loadSettings();
    chkAutostart->setChecked(m_commands.autostartEnabled());
    if (readSwitch(setting::centre::Sound)) {
        const QString file = readText(setting::centre::Sound0);
        if (!file.isEmpty())
            m_play(file);
    }
    stbSelect->setCurrentIndex(Informationen);
    ShowReady();
}

void frmBrowser::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The frame the window system adds is known only now: the window is kept on the screen
    // with it.
    if (!m_placedShown && m_clockTimer->isActive()) {
        m_placedShown = true;
        m_framePending = true;
        placeWindow();
    }
}

QMargins frmBrowser::frameMargins() const
{
    // Asked of the window system each time: the widget's own idea of its frame may lag.
    return windowHandle() && isVisible() ? windowHandle()->frameMargins() : QMargins();
}

void frmBrowser::placeWindow()
{
    const QScreen *screen = this->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QMargins frame = frameMargins();
    const QSize size = this->size().grownBy(frame);
    const double tpp = twipsPerPixel(this);
    const int top = clampWindowEdge(readText(setting::centre::Top), area.top(), area.height(), size.height(), tpp);
    const int left = clampWindowEdge(readText(setting::centre::Left), area.left(), area.width(), size.width(), tpp);
    move(left, top);
}

void frmBrowser::updateClockPanels()
{
    const QDateTime now = m_clock.now();
    m_time->setText(now.time().toString(QStringLiteral("HH:mm")));
    m_date->setText(settingDateText(now.date()));
}

void frmBrowser::loadSettings()
{
    ShowBusy();
    CentreSettings v = values();
    LoadSettings(v);
    showValues(v);
    m_saved = values();
    ShowReady();
}

bool frmBrowser::hasUnsavedChanges()
{
    return !sameSavedValues(values(), m_saved);
}

bool frmBrowser::saveSettings(bool report)
{
    ShowBusy();
    const CentreSettings now = values();
    const bool saved = SaveSettings(now);
    if (saved)
        m_saved = now;
    ShowReady();
    // The password goes to the secret store with the account it belongs to, never into the file.
    if (saved)
        m_server->savePassword();
    if (!saved && report)
        dialogs().message(this, QString::fromUtf8(kNotSavedTitle),
                          QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.\nDatei: %1\n\n"
                                         "Beheben Sie den Fehler und versuchen Sie es erneut !")
                              .arg(SettingsStore::instance().filePath()),
                          MsgIcon::Critical, MsgButtons::Ok);
    return saved;
}

CentreSettings frmBrowser::values() const
{
    CentreSettings v;
    v.standardCollection = txtstdVor->text();
    v.previewDays = txtBasis->text();
    v.sound = checkOf(chkAkuHinw);
    v.lookBack = checkOf(chkVersTest);
    v.outputWindowState = m_outputWindowState;
    v.idleTest = checkOf(chkLeerlauf);
    v.idleTestQuestion = checkOf(chkLLTSA);
    v.dateControl = checkOf(chkdatecontrol);
    v.multipleControl = checkOf(chkMultiLL);
    v.maxCollections = txtAnzahlS->text();
    v.remark = checkOf(chkRem);
    v.elapsed = checkOf(chkvergangZeit);
    v.weekday = checkOf(chkWotag);
    v.zodiac = checkOf(chkSZ);
    v.symbolsHidden = checkOf(chkNoBild);
    v.controllerStatus = checkOf(chkShowLLT);
    v.hitReport = m_hitReport;
    v.dateFormat = Combo1->currentText();
    for (int n = 0; n < SoundSlots::kCount; ++n)
        v.soundFiles[size_t(n)] = m_slots->slot(n).file;
    v.server = m_server->account();
    v.leftTwips = pxToTwips(pos().x(), this);
    v.topTwips = pxToTwips(pos().y(), this);
    v.loadedSwitches = m_loadedSwitches;
    return v;
}

void frmBrowser::showValues(const CentreSettings &v)
{
    txtstdVor->setText(v.standardCollection);
    txtstdVor->setCursorPosition(0);
    txtBasis->setText(v.previewDays);
    setCheck(chkAkuHinw, v.sound);
    setCheck(chkVersTest, v.lookBack);
    m_outputWindowState = v.outputWindowState;
    m_loadedSwitches = v.loadedSwitches;
    // A value no option stands for leaves the options as they are.
    if (const std::optional<int> option = outputWindowOption(v.outputWindowState);
        option && QString::number(*option) == v.outputWindowState)
        m_stateOptions->button(*option)->setChecked(true);
    setCheck(chkLeerlauf, v.idleTest);
    setCheck(chkLLTSA, v.idleTestQuestion);
    setCheck(chkdatecontrol, v.dateControl);
    setCheck(chkMultiLL, v.multipleControl);
    txtAnzahlS->setText(v.maxCollections);
    setCheck(chkRem, v.remark);
    setCheck(chkvergangZeit, v.elapsed);
    setCheck(chkWotag, v.weekday);
    setCheck(chkSZ, v.zodiac);
    const int index = v.dateFormatIndex();
    Combo1->setCurrentIndex(index);
    if (index < 0)
        Combo1->setEditText(v.dateFormat);
    showDateExample();
    setCheck(chkNoBild, v.symbolsHidden);
    setCheck(chkShowLLT, v.controllerStatus);
    showHitReport(v.hitReport);
    for (int n = 0; n < SoundSlots::kCount; ++n)
        m_slots->load(n, v.soundFiles[size_t(n)]);
    // A search that runs belongs to the account shown until now.
    m_server->stop();
    m_server->load(v.server);
    updateDependentBoxes();
}

void frmBrowser::updateDependentBoxes()
{
    chkMultiLL->setVisible(chkdatecontrol->checkState() == Qt::Checked);
    chkLLTSA->setVisible(chkLeerlauf->checkState() == Qt::Checked);
}

void frmBrowser::showDateExample()
{
    FormatBeispiel->setText(formatDate(m_clock.today(), Combo1->currentText()));
}

void frmBrowser::showSlot(int n)
{
    const SoundSlots::Slot &s = m_slots->slot(n);
    QLineEdit *field = sndDatei[size_t(n)];
    if (field->text() != s.file)
        field->setText(s.file);
    (s.fileChosen ? optDatei : optKeinSound)[size_t(n)]->setChecked(true);
    cdmKlangTest[size_t(n)]->setEnabled(s.testEnabled);
}

void frmBrowser::showServer()
{
    const ServerAccountSetup &s = *m_server;
    const auto setText = [](QLineEdit *edit, const QString &text) {
        if (edit->text() != text)
            edit->setText(text);
    };
    setText(txtAdresse, s.serverText());
    setText(txtBenutzer, s.user());
    setText(txtKennwort, s.password());
    const bool busy = s.isBusy();
    const bool started = busy && !m_serverBusyShown;
    const bool ended = !busy && m_serverBusyShown;
    m_serverBusyShown = busy;
    // As the search starts the keyboard goes to "Abbrechen" (from the command or a field that
    // started it), and back to "Verbinden" as it ends, so Space stops it and starts it again.
    QWidget *focus = QApplication::focusWidget();
    const bool focusOnPage =
        focus == cmdVerbinden || focus == txtAdresse || focus == txtBenutzer || focus == txtKennwort;
    const bool focusOnStop = focus == cmdAbbrechen;
    for (QLineEdit *e : {txtAdresse, txtBenutzer, txtKennwort})
        e->setReadOnly(busy);
    // The button that takes the keyboard is enabled and focused before the other one is
    // disabled: a focused button that is disabled first hands the focus on along the chain
    // ("Ausgabe" below the tabs), and a screen reader would announce every stop on the way.
    QPushButton *now = busy ? cmdAbbrechen : cmdVerbinden;
    QPushButton *before = busy ? cmdVerbinden : cmdAbbrechen;
    now->setEnabled(true);
    if ((started && focusOnPage) || (ended && focusOnStop))
        now->setFocus(Qt::OtherFocusReason);
    before->setEnabled(false);
    prgServer->setVisible(busy);

    const auto fill = [busy](QComboBox *combo, const QList<dav::Collection> &list, int index) {
        QStringList names;
        for (const dav::Collection &c : list)
            names << c.displayName;
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        const QSignalBlocker block(combo);
        if (names != shown || combo->count() != list.size()) {
            combo->clear();
            for (const dav::Collection &c : list) {
                combo->addItem(c.displayName);
                // The address behind the name, as the item's and the box's tool tip.
                combo->setItemData(combo->count() - 1, c.url.toString(), Qt::ToolTipRole);
            }
        } else {
            for (int i = 0; i < list.size(); ++i)
                combo->setItemData(i, list.at(i).url.toString(), Qt::ToolTipRole);
        }
        combo->setCurrentIndex(index);
        combo->setToolTip(index >= 0 && index < list.size() ? list.at(index).url.toString() : QString());
        combo->setEnabled(!busy && !list.isEmpty());
    };
    fill(cboAdressbuch, s.addressBooks(), s.addressBookIndex());
    fill(cboKalender, s.calendars(), s.calendarIndex());
}

void frmBrowser::chooseStandardCollection()
{
    if (const std::optional<QString> path = m_commands.chooseStandardCollection()) {
        txtstdVor->setText(*path);
        txtstdVor->setCursorPosition(0);
    }
}

void frmBrowser::setOutputWindowState(int option)
{
    m_outputWindowState = QString::number(option);
}

void frmBrowser::showHitReport(const QString &stored)
{
    // The option shows the report as the controller takes the text; the text itself is
    // written back unchanged until another option is chosen.
    m_hitReport = stored;
    m_hitOptions->button(int(hitReportOf(stored)))->setChecked(true);
}

void frmBrowser::leaveNumberField(QLineEdit *field)
{
    const QString checked =
        field == txtBasis ? previewDaysOnLeave(field->text()) : collectionCountOnLeave(field->text());
    if (checked != field->text())
        field->setText(checked);
}

QString frmBrowser::statusText() const
{
    return m_message->text();
}

QString frmBrowser::infoText() const
{
    return Infobox->text();
}

bool frmBrowser::isBusy() const
{
    return m_indicators->isBusy();
}

void frmBrowser::ShowBusy()
{
    m_indicators->ShowBusy();
}

void frmBrowser::ShowReady()
{
    m_indicators->ShowReady();
}

void frmBrowser::setStatusText(const QString &text)
{
    m_message->setText(text);
}

void frmBrowser::setInfoText(const QString &text)
{
    Infobox->setText(text);
}

bool frmBrowser::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        setStatusText(QStringLiteral("Bereit."));
    // The window manager's frame (title bar, borders) comes with a move or a resize after
    // the window is shown; only then does the whole frame fit on the screen.
    if (m_framePending && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        !frameMargins().isNull()) {
        m_framePending = false;
        placeWindow();
    }
    return QMainWindow::event(event);
}

bool frmBrowser::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        if (m_hoverTexts.contains(widget))
            setInfoText(m_hoverTexts.value(widget));
        break;
    case QEvent::MouseMove: {
        // A move reaches a widget also from a child that has no text of its own: the text is
        // that of the nearest widget with one, from the child under the pointer outwards.
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        QWidget *under = widget->childAt(at);
        if (widget == centralWidget()) {
            if (!under) // the bare window background
                setInfoText(QString());
            break;
        }
        for (QWidget *w = under; w && w != widget; w = w->parentWidget()) {
            if (m_hoverTexts.contains(w)) {
                setInfoText(m_hoverTexts.value(w));
                return QMainWindow::eventFilter(watched, event);
            }
        }
        if (m_hoverTexts.contains(widget))
            setInfoText(m_hoverTexts.value(widget));
        break;
    }
    case QEvent::MouseButtonPress:
        if (widget->objectName() == QLatin1String("picInfo"))
            setInfoText(QStringLiteral("Zum beenden und sichern Ihrer Einstellungen: [X] aus Titelzeile"));
        break;
    case QEvent::FocusIn: {
        // Tabbing into a set of options lands on the one that is selected, as it always did;
        // the arrow keys then move between them.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        auto *option = qobject_cast<QRadioButton *>(widget);
        QAbstractButton *selected = option && option->group() ? option->group()->checkedButton() : nullptr;
        if (selected && selected != option && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            selected->setFocus(reason);
            return false;
        }
        if (m_focusTexts.contains(widget))
            setInfoText(m_focusTexts.value(widget));
        break;
    }
    case QEvent::FocusOut: {
        // Only a move of the focus inside the window leaves the field; a menu or another
        // window taking it does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if ((widget == txtBasis || widget == txtAnzahlS) && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason)
            leaveNumberField(static_cast<QLineEdit *>(widget));
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            break;
        if (widget == txtBasis) {
            chkVersTest->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (widget == txtAnzahlS) {
            chkLeerlauf->setFocus(Qt::TabFocusReason);
            return true;
        }
        break;
    }
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmBrowser::closeEvent(QCloseEvent *event)
{
    // The field with the focus is left as the window goes: its checks run first, as if the
    // focus had moved on.
    if (auto *field = qobject_cast<QLineEdit *>(focusWidget()); field == txtBasis || field == txtAnzahlS)
        leaveNumberField(field);
    setInfoText(QStringLiteral(" Sichert Einstellungen .."));
    m_server->stop();
    if (!saveSettings(false)) {
        const MsgResult answer =
            dialogs().message(this, QString::fromUtf8(kNotSavedTitle),
                              QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.\nDatei: %1\n\n"
                                             "Zentrale trotzdem beenden ? Ihre Änderungen gehen dann verloren.")
                                  .arg(SettingsStore::instance().filePath()),
                              MsgIcon::Critical, MsgButtons::YesNo, MsgResult::No);
        if (answer != MsgResult::Yes) {
            setInfoText(QString());
            event->ignore();
            return;
        }
    }
    // The secret store answers over the session bus: the window waits for it (a store that
    // asks the user to unlock it may take a while), so the password is not lost as it goes.
    m_server->waitForStore(60000);
    setInfoText(QStringLiteral(" beende Kontrollcenter"));
    // The position once more, as the window goes.
    SettingsBatch()
        .setNumber(setting::centre::Left, pxToTwips(pos().x(), this))
        .setNumber(setting::centre::Top, pxToTwips(pos().y(), this))
        .commit();
    event->accept();
}

} // namespace qav
