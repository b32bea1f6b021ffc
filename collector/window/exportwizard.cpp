/*
 * Builds the export wizard's eight stacked pages and their controls, sizes the window from its
 * twips design grown to fit the fonts in use, and moves between pages with NextPage and BackPage,
 * which get the export kind read from the first page's options. The export choices live only in
 * the controls: kind() and options() read them afresh each time, so save() exports exactly what
 * the pages show at that moment. save() asks for a file, passes the model's rows and the options
 * to the writer for the chosen kind, reports success on the line below the pages and then restarts
 * at FirstPage(). The window's position is read from the settings after layout and written back in
 * done().
 */
#include "window/exportwizard.h"

#include "collection/collectionmodel.h"
#include "core/settings.h"
#include "widgets/spokenlabel.h"
#include "widgets/twips.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qav {

namespace {

// The window's size, its pages' place and size, in twips.
constexpr int kWidth = 5680, kHeight = 4320;
// The client area: the window less its border and caption.
constexpr int kClientWidth = kWidth - 120, kClientHeight = kHeight - 420;
// The page area's left, top, width and height. layOut() grows the width and height when a page's
// content needs more room, and then moves the status line, the buttons and the window edge by the
// same amount.
constexpr int kPageLeft = 105, kPageTop = 150, kPageWidth = 5370, kPageHeight = 3015;

// A stored twips value as a whole number; one far off any screen is clamped later anyway.
int storedTwips(const Setting &setting)
{
    // A NaN or infinite value becomes 0. Anything beyond ±1e8 is held at that bound so the int
    // conversion cannot overflow; for example, 3.7e9 becomes 100000000 and 1440.9 is truncated to
    // 1440.
    const double value = readNumber(setting);
    return std::isfinite(value) ? int(std::clamp(value, -1e8, 1e8)) : 0;
}

// The label wraps its words so that long texts break within the page's width instead of widening
// it. That wrapping makes the page layout height-for-width, which layOut() relies on when it
// measures the height.
QLabel *textLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// A page title uses the label's font in bold and 15% larger; for example, 8 pt becomes 9.2 pt.
QLabel *heading(const QString &text, QWidget *parent)
{
    QLabel *label = textLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    label->setFont(font);
    return label;
}

} // namespace

// The order of steps matters here. The pages and m_savedLine must exist before layOut() measures
// and places them. showPage() runs after the buttons are connected so that the first page gets its
// focus, and placeStored() comes last because it reads the fixed size that layOut() set.
ExportWizard::ExportWizard(const CollectionModel &model, QWidget *parent, const Clock &clock)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_model(model), m_clock(clock), m_open(OpenInTextEditor)
{
    setObjectName(QStringLiteral("frmListe"));
    setWindowTitle(QString::fromUtf8(kCaption));

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Seiten"));
    buildPages();

    m_back = new QPushButton(QStringLiteral("< &Zurück"), this);
    m_back->setObjectName(QStringLiteral("cmdZurueck"));
    m_next = new QPushButton(QStringLiteral("&Weiter >"), this);
    m_next->setObjectName(QStringLiteral("cmdWeiter"));
    m_end = new QPushButton(QStringLiteral("B&eenden"), this);
    m_end->setObjectName(QStringLiteral("cmdEnde"));
    // Below the pages: what the last "&Sichern" did.
    m_savedLine = new QLabel(this);
    m_savedLine->setObjectName(QStringLiteral("lblGesichert"));
    announceLabel(m_savedLine, QStringLiteral("Exportstatus"));
    layOut();
    connect(m_back, &QPushButton::clicked, this, &ExportWizard::back);
    connect(m_next, &QPushButton::clicked, this, &ExportWizard::next);
    // reject() passes through done(), so the position is saved and closed() is sent whether the
    // window is left by "B&eenden", the close button or Escape.
    connect(m_end, &QPushButton::clicked, this, &QDialog::reject);
    // Tab moves from Back to Next to "B&eenden".
    setTabOrder(m_back, m_next);
    setTabOrder(m_next, m_end);
    // Return on an option or a field goes on; only a focused button takes Return for itself.
    m_next->setDefault(true);

    // Besides choosing the stack index, showPage() takes from the WizardPage which of Back and
    // Next are enabled.
    showPage(FirstPage());
    placeStored();
}

void ExportWizard::buildPages()
{
    // This creates stack pages 0..7, filling m_seite in the same order, so a WizardPage's page
    // number indexes both m_seite and m_pages.
    for (int i = 0; i < 8; ++i) {
        auto *frame = new QFrame(m_pages);
        frame->setObjectName(QStringLiteral("Seite%1").arg(i));
        frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
        m_seite.at(size_t(i)) = frame;
        m_pages->addWidget(frame);
    }
    // Gives page i its accessible name and a bold heading, then returns the vertical layout that
    // the block below fills.
    auto page = [this](int i, const QString &title) {
        QFrame *frame = m_seite.at(size_t(i));
        frame->setAccessibleName(title);
        auto *layout = new QVBoxLayout(frame);
        layout->setContentsMargins(10, 8, 10, 8);
        layout->setSpacing(4);
        layout->addWidget(heading(title, frame));
        return layout;
    };
    // Stores each check box at its given index in m_chkElement. Those indices do not follow the
    // boxes' places on screen, and indices 2, 3, 8 and 9 are never filled, so they stay null.
    auto check = [this](int index, const QString &text, bool on, QWidget *parent) {
        auto *box = new QCheckBox(text, parent);
        box->setObjectName(QStringLiteral("chkElement%1").arg(index));
        box->setChecked(on);
        m_chkElement.at(size_t(index)) = box;
        return box;
    };

    // 0: the form of the export.
    {
        QVBoxLayout *l = page(0, QStringLiteral("Exporttyp auswählen"));
        QFrame *f = m_seite[0];
        l->addWidget(textLabel(QStringLiteral("Der Export-Wizard hilft Ihnen schnell und einfach Ihre Jahrestage zu "
                                              "exportieren. Ihre offene Sammlung wird dabei nicht verändert. Haben Sie "
                                              "Ihre Einträge sortiert ?"),
                               f));
        // The group makes the four options exclude each other; each id equals the option's
        // m_option1 index, which kind() reads.
        auto *group = new QButtonGroup(f);
        const char *texts[] = {"&konvertiere in Format des  QAV 1.1", "e&xportiere Daten zum Import in eine Datenbank",
                               "Erstelle eine &Geburtstagsliste, zum weiterverarbeiten.",
                               "&als Kalender (iCalendar) exportieren"};
        for (int i = 0; i < 4; ++i) {
            auto *option = new QRadioButton(QString::fromUtf8(texts[i]), f);
            option->setObjectName(QStringLiteral("Option1_%1").arg(i));
            m_option1.at(size_t(i)) = option;
            group->addButton(option, i);
        }
        // The options are shown in the order 2, 1, 0, 3, with the birthday list first and the old
        // format third, while their indices keep the meaning kind() expects.
        for (int i : {2, 1, 0, 3})
            l->addWidget(m_option1.at(size_t(i)));
        // The birthday list is the default. kind() also falls back to it when none of options 0, 1
        // and 3 is checked.
        m_option1[2]->setChecked(true);
        l->addStretch();
    }
    // 1: the delimiter.
    {
        QVBoxLayout *l = page(1, QStringLiteral("Export für eine Datenbank"));
        QFrame *f = m_seite[1];
        l->addWidget(
            textLabel(QStringLiteral("Geben Sie an, wie die einzelnen Felder eines Satzes getrennt werden sollen"), f));
        auto *row = new QHBoxLayout;
        auto *label = new QLabel(QStringLiteral("Feld-Begrenzungszeichen"), f);
        // The delimiter starts as a comma, and options() passes the field's text on as it stands,
        // including an empty text.
        m_text1 = new QLineEdit(QStringLiteral(","), f);
        m_text1->setObjectName(QStringLiteral("Text1"));
        m_text1->setAccessibleName(label->text());
        m_text1->setMaximumWidth(twipsToPx(1200, this));
        label->setBuddy(m_text1);
        row->addWidget(label);
        row->addWidget(m_text1);
        row->addStretch();
        l->addLayout(row);
        l->addWidget(textLabel(QStringLiteral("Ein Trennzeichen signalisiert einen neuen Wert z.B. für ein neues Feld "
                                              "im Datensatz"),
                               f));
        l->addStretch();
    }
    // 2: the fields of the database file, in their order.
    {
        QVBoxLayout *l = page(2, QStringLiteral("Export für eine Datenbank"));
        QFrame *f = m_seite[2];
        l->addWidget(textLabel(QStringLiteral("Welche Felder eines Jahrestages möchten Sie exportieren ?"), f));
        // Going down the page, the order of these boxes is the order of the fields in the file.
        // options() maps their indices 7, 4, 5, 6 and 0 to name, date, remark, zodiac and symbol.
        l->addWidget(check(7, QStringLiteral("&Name / Jahrestag"), true, f));
        l->addWidget(check(4, QStringLiteral("&Datum"), true, f));
        l->addWidget(check(5, QStringLiteral("&Bemerkung"), true, f));
        l->addWidget(check(6, QStringLiteral("&Tierkreis"), false, f));
        // "&Bemerkung" above has the B: this one takes the u, so each Alt letter acts.
        l->addWidget(check(0, QStringLiteral("N&ummer für eine Bildzuordnung"), false, f));
        l->addWidget(textLabel(QStringLiteral("Von oben nach Unten: Position entspricht Rang in der Exportdatei"), f));
        l->addStretch();
    }
    // 3: the end of the database path.
    {
        QVBoxLayout *l = page(3, QStringLiteral("Export für eine Datenbank"));
        l->addWidget(textLabel(QStringLiteral("Fertig ! Ihre Jahrestage werden im ASCII-Format exportiert, sobald Sie "
                                              "Dateinamen und -Ort gewählt haben."),
                               m_seite[3]));
        l->addStretch();
    }
    // 4: the order of the birthday list's first two fields.
    {
        QVBoxLayout *l = page(4, QStringLiteral("Geburtstagsliste erstellen"));
        QFrame *f = m_seite[4];
        l->addWidget(textLabel(
            QStringLiteral("Wählen Sie aus, ob der Jahrestag oder das Datum in der ersten Spalte erscheinen soll."),
            f));
        auto *grid = new QGridLayout;
        m_ssOption1 = new QRadioButton(QStringLiteral("&Name, Datum"), f);
        m_ssOption1->setObjectName(QStringLiteral("SSOption1"));
        m_ssOption1->setChecked(true);
        m_ssOption2 = new QRadioButton(QStringLiteral("&Datum, Name"), f);
        m_ssOption2->setObjectName(QStringLiteral("SSOption2"));
        // This group is separate from page 0's group, so choosing a column order does not uncheck
        // the export kind.
        auto *group = new QButtonGroup(f);
        group->addButton(m_ssOption1);
        group->addButton(m_ssOption2);
        grid->addWidget(m_ssOption1, 0, 0);
        grid->addWidget(m_ssOption2, 1, 0);
        grid->addWidget(new QLabel(QStringLiteral("Beispiel:"), f), 0, 1, 1, 1, Qt::AlignRight);
        grid->addWidget(new QLabel(QStringLiteral("Max Muster, 09.07.1969"), f), 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("09.07.1969, Max Muster"), f), 1, 2);
        l->addLayout(grid);
        m_check1 = new QCheckBox(QStringLiteral("&Komma nach dem ersten Feld setzen (wie im Beispiel)"), f);
        m_check1->setObjectName(QStringLiteral("Check1"));
        m_check1->setChecked(true);
        l->addWidget(m_check1);
        l->addStretch();
    }
    // 5: what else the birthday list shows.
    {
        QVBoxLayout *l = page(5, QStringLiteral("Geburtstagsliste erstellen"));
        QFrame *f = m_seite[5];
        l->addWidget(textLabel(QStringLiteral("Welche Informationen sollen erscheinen ?"), f));
        // Name and date are always part of the list.
        l->addWidget(check(12, QStringLiteral("&Name / Jahrestag"), true, f));
        l->addWidget(check(1, QStringLiteral("&Datum"), true, f));
        m_chkElement[12]->setEnabled(false);
        m_chkElement[1]->setEnabled(false);
        l->addWidget(check(10, QStringLiteral("&Bemerkung"), false, f));
        l->addWidget(check(11, QStringLiteral("&Tierkreis"), false, f));
        l->addStretch();
    }
    // 6: saving.
    {
        QVBoxLayout *l = page(6, QStringLiteral("Sichern Ihrer Auswahl"));
        QFrame *f = m_seite[6];
        l->addWidget(textLabel(QStringLiteral("Starten  Sie den Export, und öffnen Sie das Ergebnis bei Bedarf"), f));
        auto *grid = new QGridLayout;
        grid->setColumnStretch(1, 1);
        m_ssCommand1 = new QPushButton(QStringLiteral("&Sichern"), f);
        m_ssCommand1->setObjectName(QStringLiteral("SSCommand1"));
        // The lambda drops the ExportOutcome that save() returns, which only a direct caller uses.
        connect(m_ssCommand1, &QPushButton::clicked, this, [this] { save(); });
        grid->addWidget(m_ssCommand1, 0, 0, Qt::AlignTop);
        grid->addWidget(textLabel(QStringLiteral("Sichern Sie im Textformat. So können Sie Ihr Ergebnis nach belieben "
                                                 "weiterverwenden, ansehen, oder auch bearbeiten."),
                                  f),
                        0, 1);
        m_check3 = new QCheckBox(QStringLiteral("ö&ffnen"), f);
        m_check3->setObjectName(QStringLiteral("Check3"));
        grid->addWidget(m_check3, 1, 0, Qt::AlignTop);
        grid->addWidget(textLabel(QStringLiteral("Öffnet nach der Sicherung die Exportdatei mit dem Texteditor"), f), 1,
                        1);
        l->addLayout(grid);
        l->addStretch();
    }
    // 7: the old format.
    {
        QVBoxLayout *l = page(7, QStringLiteral("Export in Format des QAV vor Vers. 2.0 "));
        QFrame *f = m_seite[7];
        l->addWidget(textLabel(QStringLiteral("Ihre Jahrestage werden im alten Format exportiert, sobald Sie "
                                              "Dateinamen und -Ort gewählt haben."),
                               f));
        l->addWidget(textLabel(QStringLiteral("Klicken Sie auf WEITER um Ihr Ziel zu wählen"), f));
        l->addStretch();
    }
}

void ExportWizard::layOut()
{
    // The design's sizes, grown where a page's texts need more room in the font in use
    // (the design was made for a smaller one).
    int pageWidth = twipsToPx(kPageWidth, this);
    // The width is the largest of the design width and every page's minimum width, so all eight
    // pages share one size and switching pages never resizes the window.
    for (QFrame *page : m_seite)
        pageWidth = std::max(pageWidth, page->minimumSizeHint().width());
    int pageHeight = twipsToPx(kPageHeight, this);
    for (QFrame *page : m_seite) {
        QLayout *layout = page->layout();
        // A height-for-width layout is measured at the final page width, because wrapped texts
        // need more lines when the page is narrower; other layouts give their minimum height.
        pageHeight = std::max(pageHeight, layout->hasHeightForWidth() ? layout->totalHeightForWidth(pageWidth)
                                                                      : layout->totalMinimumSize().height());
    }
    // These are the growth beyond the design size. For example, if one page needs 40 px more
    // height, extraHeight is 40, and the status line, the buttons and the window bottom all move
    // down by 40.
    const int extraWidth = pageWidth - twipsToPx(kPageWidth, this);
    const int extraHeight = pageHeight - twipsToPx(kPageHeight, this);
    m_pages->setGeometry(twipsToPx(kPageLeft, this), twipsToPx(kPageTop, this), pageWidth, pageHeight);
    // The status line is one text line high plus 4 px, and that height is added again below for
    // the buttons and the window height.
    const int lineHeight = m_savedLine->fontMetrics().height() + 4;
    m_savedLine->setGeometry(twipsToPx(kPageLeft, this), twipsToPx(kPageTop + kPageHeight + 60, this) + extraHeight,
                             pageWidth, lineHeight);
    const int buttonTop = twipsToPx(kPageTop + kPageHeight + 180, this) + extraHeight + lineHeight;
    const int buttonWidth = twipsToPx(1215, this), buttonHeight = twipsToPx(375, this);
    // The buttons keep their design positions shifted right by the extra width, so they stay
    // aligned with the right edge of the grown pages.
    m_back->setGeometry(twipsToPx(1575, this) + extraWidth, buttonTop, buttonWidth, buttonHeight);
    m_next->setGeometry(twipsToPx(2865, this) + extraWidth, buttonTop, buttonWidth, buttonHeight);
    m_end->setGeometry(twipsToPx(4260, this) + extraWidth, buttonTop, buttonWidth, buttonHeight);
    setFixedSize(twipsToPx(kClientWidth, this) + extraWidth, twipsToPx(kClientHeight, this) + extraHeight + lineHeight);
}

// Options 0, 1 and 3 are checked in turn; option 2, or no option at all, gives the birthday list.
ExportKind ExportWizard::kind() const
{
    if (m_option1[0]->isChecked())
        return ExportKind::OldFormat;
    if (m_option1[1]->isChecked())
        return ExportKind::Database;
    if (m_option1[3]->isChecked())
        return ExportKind::Calendar;
    return ExportKind::BirthdayList;
}

// Every part of ExportOptions is filled, whatever the kind, and the writer for the chosen kind
// reads its own part. The calendar part is left for save() to fill.
ExportOptions ExportWizard::options() const
{
    ExportOptions o;
    o.kind = kind();
    o.list.dateFirst = m_ssOption2->isChecked();
    o.list.comma = m_check1->isChecked();
    o.list.remark = m_chkElement[10]->isChecked();
    o.list.zodiac = m_chkElement[11]->isChecked();
    o.database.delimiter = m_text1->text();
    o.database.name = m_chkElement[7]->isChecked();
    o.database.date = m_chkElement[4]->isChecked();
    o.database.remark = m_chkElement[5]->isChecked();
    o.database.zodiac = m_chkElement[6]->isChecked();
    o.database.symbol = m_chkElement[0]->isChecked();
    o.openAfter = m_check3->isChecked();
    return o;
}

// kind() is read at each step, so going back to page 0, picking another option and going on
// follows the path for the new kind.
void ExportWizard::next()
{
    showPage(NextPage(m_page, kind()));
}

void ExportWizard::back()
{
    showPage(BackPage(m_page, kind()));
}

ExportOutcome ExportWizard::save()
{
    // "&Sichern" stays disabled while the file is chosen and written, so a second click cannot
    // start another export; both return paths enable it again.
    m_ssCommand1->setEnabled(false);
    m_savedLine->clear();
    const ExportKind chosen = kind();
    const std::optional<QString> path = ChooseExportFile(
        this, chosen, chosen == ExportKind::Calendar ? CalendarFileName(m_model.currentPath()) : QString());
    // If the file choice was cancelled, nothing is written and the wizard stays on the saving
    // page.
    if (!path) {
        m_ssCommand1->setEnabled(true);
        return ExportOutcome::Cancelled;
    }
    ExportOptions o = options();
    if (o.kind == ExportKind::Calendar)
        o.calendar = {CalendarAlarmDays(), m_clock.now()};
    // This stays Nothing only if no case matches; the switch covers all four kinds.
    ExportOutcome outcome = ExportOutcome::Nothing;
    switch (o.kind) {
    case ExportKind::BirthdayList: outcome = WriteBirthdayList(this, *path, m_model.rows(), o, m_open); break;
    case ExportKind::Database: outcome = WriteDatabaseFile(this, *path, m_model.rows(), o, m_open); break;
    case ExportKind::OldFormat: outcome = WriteOldFormat(this, *path, m_model.rows(), o, m_open); break;
    case ExportKind::Calendar: outcome = WriteCalendar(this, *path, m_model.rows(), o, m_open); break;
    }
    m_ssCommand1->setEnabled(true);
    // Said before the wizard starts again, so the success is heard and stays in view.
    if (outcome == ExportOutcome::Written) {
        // The tooltip holds the full path, while the line shows only the file name.
        m_savedLine->setToolTip(*path);
        announceText(m_savedLine, QStringLiteral("Export gesichert: ") + QFileInfo(*path).fileName());
    }
    // Every export that got past the file choice, written or not, returns the wizard to its first
    // page. The status line keeps its text until the next save clears it.
    showPage(FirstPage());
    return outcome;
}

QWidget *ExportWizard::firstControl(int page) const
{
    // The page's first control the keyboard can reach; of options the chosen one.
    for (QWidget *w : m_seite.at(size_t(page))->findChildren<QWidget *>()) {
        if (!w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (auto *option = qobject_cast<QRadioButton *>(w); option && !option->isChecked())
            continue;
        return w;
    }
    return nullptr;
}

void ExportWizard::showPage(const WizardPage &page)
{
    // This compares the stack index, so re-showing the same page with other button states does not
    // count as a change.
    const bool changed = page.page != m_pages->currentIndex();
    m_page = page;
    // Hidden with the focus inside, the old page would hand it to the next button first.
    if (QWidget *f = focusWidget(); changed && f && m_pages->isAncestorOf(f))
        f->clearFocus();
    m_pages->setCurrentIndex(page.page);
    m_next->setEnabled(page.next);
    m_back->setEnabled(page.back);
    // A new page takes the keyboard at its first control, so a screen reader says where
    // the wizard is now. A page without one (a closing text) leaves it on the buttons, and
    // the button tells the page's text.
    QWidget *target = firstControl(page.page);
    // The page's texts go to the buttons only on pages without a control. On other pages the
    // descriptions are cleared, so a stale text from an earlier page is never read out.
    const QString pageText = target ? QString() : pageDescription(page.page);
    for (QPushButton *b : {m_back, m_next, m_end})
        b->setAccessibleDescription(pageText);
    if (!target) {
        QWidget *focus = focusWidget();
        // The focus never stays on a hidden page or a disabled button.
        target = focus && focus->isEnabled() && focus->isVisibleTo(this) && !m_pages->isAncestorOf(focus) ? focus
                 : page.next                                                                              ? m_next
                 : m_back->isEnabled()                                                                    ? m_back
                                                                                                          : m_end;
    }
    // A widget that already has the focus gets no new focus change, so a screen reader would not
    // hear the page switch. A Focus accessibility event is sent instead, but only when the page
    // really changed.
    if (target->hasFocus()) {
        // Already there: the change is said all the same.
        if (changed) {
            QAccessibleEvent event(target, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        }
        return;
    }
    target->setFocus(Qt::OtherFocusReason);
}

QString ExportWizard::pageDescription(int page) const
{
    QStringList texts;
    // Joins the page's non-empty label texts with spaces in creation order, so the heading comes
    // first, followed by the body texts.
    for (const QLabel *l : m_seite.at(size_t(page))->findChildren<QLabel *>())
        if (!l->text().isEmpty())
            texts << l->text();
    return texts.join(QLatin1Char(' '));
}

void ExportWizard::placeStored()
{
    // This uses the parent's screen, or the primary screen when there is no parent.
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // The screen size is turned into twips so it can be compared with the stored twips position.
    const QSize screenTwips(pxToTwips(screen->geometry().width(), this), pxToTwips(screen->geometry().height(), this));
    const int top = storedTwips(setting::collector::ExportTOP);
    const int left = storedTwips(setting::collector::ExportLEFT);
    // This is the outer size, adding back the border and caption that the design took off the
    // client area: 120 twips across and 420 twips down.
    const int width = pxToTwips(this->width(), this) + kWidth - kClientWidth;
    const int height = pxToTwips(this->height(), this) + kHeight - kClientHeight;
    // ClampedPosition gets, for each axis, the stored coordinate, the screen's extent and the
    // window's extent, all in twips, and the result is turned back into pixels for move().
    move(twipsToPx(ClampedPosition(left, screenTwips.width(), width), this),
         twipsToPx(ClampedPosition(top, screenTwips.height(), height), this));
}

void ExportWizard::done(int result)
{
    // The position is stored in twips before closing, so the next wizard opens where this one was.
    SettingsBatch()
        .setNumber(setting::collector::ExportTOP, pxToTwips(pos().y(), this))
        .setNumber(setting::collector::ExportLEFT, pxToTwips(pos().x(), this))
        .commit();
    QDialog::done(result);
    // m_closed makes closed() fire once even if done() runs more than once.
    if (!m_closed) {
        m_closed = true;
        Q_EMIT closed();
    }
}

} // namespace qav
