// The output window's paper: the list as shown goes to the table printer.

#include "outputmodel.h"
#include "outputwindow.h"
#include "print/pdfsave.h"
#include "print/printforms.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTreeView>

namespace qav {

// Snapshots the list as shown into a print document. The heading comes from the base date and
// preview days, plus the collection's file name when one is in use; then the list font, one column
// per header, and each row's cell texts and symbol.
print::TableDocument OutputWindow::printDocument() const
{
    print::TableDocument doc;
    const QString heading = print::dueListHeading(m_session.baseDate(), m_session.previewDays());
    doc.title = heading;
    doc.heading = {heading};
    if (!m_session.collection().isEmpty())
        doc.heading.append(QStringLiteral("Sammlung: %1").arg(QFileInfo(m_session.collection()).fileName()));
    doc.font = lvwAusgabe->font();
    const OutputModel *model = m_model;
    for (int c = 0; c < model->columnCount(); ++c) {
        // Alignment is read from row 0 only; with no rows, or an invalid answer, the column prints
        // left-aligned.
        const QVariant align =
            model->rowCount() > 0 ? model->data(model->index(0, c), Qt::TextAlignmentRole) : QVariant();
        const Qt::Alignment horizontal =
            align.isValid() ? Qt::Alignment(align.toInt()) & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
        doc.columns.append({model->headerData(c, Qt::Horizontal).toString(), horizontal});
    }
    doc.symbols = m_session.columns().symbolsShown;
    doc.rows.reserve(model->rowCount());
    for (int r = 0; r < model->rowCount(); ++r) {
        print::TableRow row;
        for (int c = 0; c < model->columnCount(); ++c)
            row.cells.append(model->text(r, c));
        row.symbol = model->row(r).symbol;
        doc.rows.append(row);
    }
    return doc;
}

void OutputWindow::printList()
{
    if (refusedDuringScan())
        return;
    const print::TableDocument doc = printDocument();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(doc.title);
    if (!print::askPrinter(this, printer))
        return;
    print::ensureMargins(printer);
    // A result of 0 is reported as a print that could not start; a cancelled printer dialog has
    // already returned without any box.
    if (print::TablePrinter(doc).print(printer) == 0)
        dialogs().message(this, windowTitle(), QStringLiteral("Der Druck konnte nicht gestartet werden."),
                          MsgIcon::Critical);
}

void OutputWindow::previewList()
{
    if (refusedDuringScan())
        return;
    const print::TableDocument doc = printDocument();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(doc.title);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("Druckvorschau"));
    preview.setWindowTitle(QStringLiteral("Druckvorschau"));
    // The preview may ask for pages again, for example after a zoom; each request prints the same
    // doc. The doc lives until exec returns, so it is captured by reference.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&doc](QPrinter *p) {
        print::ensureMargins(*p);
        print::TablePrinter(doc).print(*p);
    });
    preview.exec();
}

void OutputWindow::saveListAsPdf()
{
    if (refusedDuringScan())
        return;
    const print::TableDocument doc = printDocument();
    print::PdfJob job;
    job.title = doc.title;
    job.pageSize = print::regionalPageSize();
    // doc lives until this function returns, which covers the call to savePdf that uses the
    // callback.
    job.paint = [&doc](QPagedPaintDevice &device) { return print::TablePrinter(doc).print(device); };
    print::savePdf(this, windowTitle(), QStringLiteral("Jahrestage.pdf"), job);
}

} // namespace qav
