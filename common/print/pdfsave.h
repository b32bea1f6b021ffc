#pragma once

// Pages into a PDF file: fonts embedded, text selectable, the title set. The file is made in
// memory and then replaces its target in one step (replaceFile), so a failed write leaves
// no half-written file.

#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace qav::print {

struct PdfJob {
    QString title;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Paints the pages; returns how many (0: failed).
    std::function<int(QPagedPaintDevice &)> paint;
};

// The PDF's bytes; empty when painting failed.
QByteArray pdfBytes(const PdfJob &job);
// The desktop's print dialog for `printer` (printer, pages, copies); false when cancelled.
// Where scripted dialogs are installed (tests, QAV_DIALOG_SCRIPT) they answer it.
bool askPrinter(QWidget *parent, QPrinter &printer);

// Writes the PDF to `path`: 0 or the suite's error code.
int writePdf(const QString &path, const PdfJob &job);

// "Als PDF speichern": asks for the file through the suite's dialogs (and before replacing
// one that exists), writes it and reports a failure in a box titled for `caption`.
// The path written, or empty when cancelled or failed.
QString savePdf(QWidget *parent, const QString &caption, const QString &proposedName, const PdfJob &job);

} // namespace qav::print
