/*
 * Makes a PDF in memory from a PdfJob's paint callback, then writes it with replaceFile; savePdf
 * wraps this in the save dialog, an overwrite question and an error box. Control runs savePdf,
 * writePdf, pdfBytes, job.paint. askPrinter passes the print dialog to scripted dialogs when those
 * are installed.
 */
#include "print/pdfsave.h"

#include "core/errors.h"
#include "core/filereplace.h"
#include "print/pagetext.h"
#include "widgets/dialogs.h"
#include "widgets/scripteddialogs.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

namespace qav::print {

namespace {
constexpr int kPdfMarginMm = 15;
}

QByteArray pdfBytes(const PdfJob &job)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    int pages = 0;
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(job.title);
        writer.setCreator(QStringLiteral("Qavimor 2.0"));
        writer.setPageLayout(QPageLayout(job.pageSize, job.orientation,
                                         QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
                                         QPageLayout::Millimeter));
        // At 600 dots per inch the device's width and height, which the paint callback lays out
        // in, are in these dots.
        writer.setResolution(600);
        // No paint callback counts as zero pages.
        pages = job.paint ? job.paint(writer) : 0;
    }
    // Zero pages give empty bytes, which writePdf turns into DeviceIo.
    return pages > 0 ? buffer.data() : QByteArray();
}

bool askPrinter(QWidget *parent, QPrinter &printer)
{
    // Scripted dialogs are recognised by the type of the object dialogs() returns.
    if (auto *scripted = dynamic_cast<ScriptedDialogs *>(&dialogs()))
        return scripted->print(parent, printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Drucken"));
    return dialog.exec() == QDialog::Accepted;
}

int writePdf(const QString &path, const PdfJob &job)
{
    const QFileInfo target(path);
    // A path that names a directory or other non-file is refused before anything is painted; a
    // path that does not exist yet passes.
    if (target.exists() && !target.isFile())
        return err::PathFileAccess;
    const QByteArray bytes = pdfBytes(job);
    if (bytes.isEmpty())
        return err::DeviceIo;
    return replaceFile(path, bytes, AtLink::Follow);
}

QString savePdf(QWidget *parent, const QString &caption, const QString &proposedName, const PdfJob &job)
{
    FileDialogOptions options;
    options.title = QStringLiteral("Als PDF speichern");
    options.folder = QDir::homePath();
    options.fileName = proposedName;
    options.filters = {{QStringLiteral("PDF-Dokumente"), QStringLiteral("*.pdf")}};
    options.defaultSuffix = QStringLiteral("pdf");
    const std::optional<QString> chosen = dialogs().saveFile(parent, options);
    // An empty name from the dialog counts as cancelling.
    if (!chosen || chosen->isEmpty())
        return QString();
    QString path = *chosen;
    // ".pdf" is added only when there is no suffix at all; "liste.txt" keeps its own.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    // Asked only for an existing regular file; the default answer is No and anything but Yes
    // cancels.
    if (QFileInfo(path).isFile()) {
        const QString text = QStringLiteral("Datei: ") + path + QStringLiteral(" existiert bereits.\n") +
                             QStringLiteral("Bestehende Datei überschreiben ?");
        if (dialogs().message(parent, caption, text, MsgIcon::Question, MsgButtons::YesNo, MsgResult::No) !=
            MsgResult::Yes)
            return QString();
    }
    // Any nonzero code shows its default text with the path and gives an empty result, as
    // cancelling does.
    if (const int code = writePdf(path, job)) {
        dialogs().message(parent, QStringLiteral("QAV2.0-PDF: Fehler beim schreiben"),
                          defaultDetail(code) + QStringLiteral("\nDatei: ") + path +
                              QStringLiteral("\n\nBeheben Sie den Fehler und versuchen Sie es erneut !"),
                          MsgIcon::Critical);
        return QString();
    }
    return path;
}

} // namespace qav::print
