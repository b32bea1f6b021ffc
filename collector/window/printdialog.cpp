/*
 * Builds the print dialog, with the form choices on the left and a live preview on the right, and
 * leaves all painting to m_job. Every change of a choice goes through choiceChanged(), which hands
 * the whole choice to m_job, enables the calendar-only controls and redraws the preview. The
 * preview, the printer and the PDF export all paint through m_job.paint, so they produce the same
 * pages. openPrintDialog builds the dialog from the model and runs it modal.
 */
#include "window/printdialog.h"

#include "print/pagetext.h"
#include "print/pdfsave.h"
#include "widgets/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qav {

PrintDialog::PrintDialog(const QString &collection, const QList<CollectorRow> &rows, const QFont &font, int year,
                         QWidget *parent)
    : QDialog(parent), m_job(collection, rows, font), m_printer(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("frmDrucken"));
    setWindowTitle(QStringLiteral("Sammlung drucken"));

    auto *forms = new QGroupBox(QStringLiteral("Form"), this);
    m_calendar = new QRadioButton(QStringLiteral("&Jahreskalender"), forms);
    m_list = new QRadioButton(QStringLiteral("&Liste (Name, Jahrestag, Tierkreis, Bemerkung)"), forms);
    auto *yearLabel = new QLabel(QStringLiteral("J&ahr:"), forms);
    m_year = new QSpinBox(forms);
    // The year field accepts 100 to 9999; a year passed in outside that range is held at the
    // nearest bound.
    m_year->setRange(100, 9999);
    m_year->setValue(year);
    m_year->setAccessibleName(QStringLiteral("Jahr"));
    yearLabel->setBuddy(m_year);
    m_monthPages = new QRadioButton(QStringLiteral("ein &Monat je Seite (hochkant)"), forms);
    m_yearPage = new QRadioButton(QStringLiteral("das ganze Jahr auf &einer Seite (quer)"), forms);
    // Two choices in one box: each pair excludes only its partner.
    auto *kinds = new QButtonGroup(this);
    kinds->addButton(m_calendar);
    kinds->addButton(m_list);
    auto *pageForms = new QButtonGroup(this);
    pageForms->addButton(m_monthPages);
    pageForms->addButton(m_yearPage);
    // The dialog starts with a calendar of one month per page.
    m_calendar->setChecked(true);
    m_monthPages->setChecked(true);
    m_dimmed = new QCheckBox(QStringLiteral("a&bgeblendete Einträge drucken (grau, wie in der Liste)"), this);
    m_dimmed->setChecked(true);

    auto *formLayout = new QVBoxLayout(forms);
    formLayout->addWidget(m_calendar);
    auto *calendarRow = new QHBoxLayout;
    calendarRow->addSpacing(20);
    calendarRow->addWidget(yearLabel);
    calendarRow->addWidget(m_year);
    calendarRow->addStretch();
    formLayout->addLayout(calendarRow);
    for (QRadioButton *b : {m_monthPages, m_yearPage}) {
        auto *row = new QHBoxLayout;
        row->addSpacing(20);
        row->addWidget(b);
        formLayout->addLayout(row);
    }
    formLayout->addWidget(m_list);

    m_preview = new QPrintPreviewWidget(&m_printer, this);
    m_preview->setObjectName(QStringLiteral("Vorschau"));
    m_preview->setAccessibleName(QStringLiteral("Vorschau"));
    m_preview->setMinimumSize(360, 420);
    // The margins are ensured before every preview paint, as printPages() does before printing.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *p) {
        print::ensureMargins(*p);
        m_job.paint(*p);
    });

    m_print = new QPushButton(QStringLiteral("&Drucken…"), this);
    m_pdf = new QPushButton(QStringLiteral("Als &PDF speichern…"), this);
    auto *close = new QPushButton(QStringLiteral("&Schließen"), this);
    m_print->setToolTip(QStringLiteral("Druckt die Seiten der Vorschau"));
    m_pdf->setToolTip(QStringLiteral("Speichert die Seiten der Vorschau als PDF-Datei"));
    m_print->setDefault(true);
    connect(m_print, &QPushButton::clicked, this, &PrintDialog::printPages);
    connect(m_pdf, &QPushButton::clicked, this, &PrintDialog::savePdf);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *left = new QVBoxLayout;
    left->addWidget(forms);
    left->addWidget(m_dimmed);
    left->addStretch();
    left->addWidget(m_print);
    left->addWidget(m_pdf);
    left->addWidget(close);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(m_preview, 1);

    // toggled fires for the button switched off as well as the one switched on. Reacting only to
    // "on" means one click redraws the preview once, not twice.
    for (QRadioButton *b : {m_calendar, m_list, m_monthPages, m_yearPage})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                choiceChanged();
        });
    connect(m_year, &QSpinBox::valueChanged, this, &PrintDialog::choiceChanged);
    connect(m_dimmed, &QCheckBox::toggled, this, &PrintDialog::choiceChanged);
    // This first call draws the initial preview and sets the controls' enabled state.
    choiceChanged();
}

PrintChoice PrintDialog::choice() const
{
    PrintChoice c;
    // The list form applies only when its button is checked; otherwise the calendar is chosen. The
    // year and page form are read even for the list, where they are disabled.
    c.form = m_list->isChecked() ? PrintChoice::Form::List : PrintChoice::Form::Calendar;
    c.year = m_year->value();
    c.calendar = m_yearPage->isChecked() ? print::CalendarForm::YearPage : print::CalendarForm::MonthPages;
    // With the box checked, dimmed rows print as shown; with it unchecked, they are left out.
    c.dimmed = m_dimmed->isChecked() ? print::DimmedRows::AsShown : print::DimmedRows::LeftOut;
    return c;
}

void PrintDialog::choiceChanged()
{
    const PrintChoice c = choice();
    m_job.setChoice(c);
    const bool calendar = c.form == PrintChoice::Form::Calendar;
    // Year and page form matter only for the calendar, so they are disabled while the list is
    // chosen.
    for (QWidget *w : std::initializer_list<QWidget *>{m_year, m_monthPages, m_yearPage})
        w->setEnabled(calendar);
    // The document name and the page orientation come from the job, so the preview turns the page
    // for each form before it redraws.
    m_printer.setDocName(m_job.title());
    m_printer.setPageOrientation(m_job.orientation());
    m_preview->updatePreview();
}

void PrintDialog::printPages()
{
    // If the printer dialog is cancelled, the print dialog stays open.
    if (!print::askPrinter(this, m_printer))
        return;
    // The desktop's dialog may have turned the paper; the form keeps its own.
    m_printer.setPageOrientation(m_job.orientation());
    print::ensureMargins(m_printer);
    // A result of 0 from paint is treated as a failed print. The message is shown and the dialog
    // stays open, so accept() is reached only after a successful print.
    if (m_job.paint(m_printer) == 0) {
        dialogs().message(this, QStringLiteral("Sammlungen"),
                          QStringLiteral("Der Druck konnte nicht gestartet werden."), MsgIcon::Critical);
        return;
    }
    accept();
}

void PrintDialog::savePdf()
{
    print::PdfJob pdf;
    pdf.title = m_job.title();
    // The PDF uses the printer's page size and the job's orientation and title, so it matches the
    // preview. The paint lambda captures this and is used while savePdf runs.
    pdf.pageSize = m_printer.pageLayout().pageSize();
    pdf.orientation = m_job.orientation();
    pdf.paint = [this](QPagedPaintDevice &device) { return m_job.paint(device); };
    // The suggested name is "Liste.pdf" for the list; for the calendar it is "Jahreskalender "
    // followed by the chosen year.
    const QString name = m_job.choice().form == PrintChoice::Form::List
                             ? QStringLiteral("Liste.pdf")
                             : QStringLiteral("Jahreskalender %1.pdf").arg(m_job.choice().year);
    print::savePdf(this, QStringLiteral("Sammlungen"), name, pdf);
}

void openPrintDialog(QWidget *parent, const CollectionModel &model, const QFont &font, int year)
{
    // The dialog lives on the stack and runs modal, and its result is not used.
    PrintDialog dialog(model.shownName(), model.rows(), font, year, parent);
    dialog.exec();
}

} // namespace qav
