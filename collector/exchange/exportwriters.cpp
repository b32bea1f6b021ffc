#include "exchange/exportwriters.h"

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "core/collectionfile.h"
#include "core/cp1252.h"
#include "core/errors.h"
#include "core/filereplace.h"
#include "widgets/dialogs.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace qav {

namespace {

const QString kTwoBlanks = QStringLiteral("  ");

QByteArray linesOf(const QList<CollectorRow> &rows, const std::function<QString(const CollectorRow &)> &lineOf)
{
    QByteArray bytes;
    for (const CollectorRow &row : rows) {
        bytes += toCp1252(lineOf(row));
        bytes += "\r\n";
    }
    return bytes;
}

// The detail line of the write error box.
QString writeErrorDetail(int code)
{
    switch (code) {
    case err::FileAlreadyOpen: return QStringLiteral("Datei ist geöffnet!");
    case err::DeviceUnavailable:
        return QStringLiteral(" Gerät nicht aktiv oder nicht verfügbar!\nÜberprüfen Sie ggf. Netzwerkverbindung.");
    default: return defaultDetail(code);
    }
}

} // namespace

// ---- Forms -----------------------------------------------------------------------------

QByteArray BirthdayListBytes(const QList<CollectorRow> &rows, const BirthdayListOptions &options)
{
    const QString separator = options.comma ? QStringLiteral(", ") : kTwoBlanks;
    return linesOf(rows, [&](const CollectorRow &row) {
        QString line = options.dateFirst ? row.date + separator + row.name : row.name + separator + row.date;
        if (options.remark)
            line += kTwoBlanks + row.remark;
        if (options.zodiac)
            line += kTwoBlanks + row.zodiac;
        return line;
    });
}

QByteArray DatabaseFileBytes(const QList<CollectorRow> &rows, const DatabaseOptions &options)
{
    const QString &d = options.delimiter;
    // A field holding the delimiter would split into two for the reader, and one holding a
    // double quote or a line break would end early: such a field is enclosed in double
    // quotes, and each double quote inside is doubled (RFC 4180). Without a delimiter there
    // are no fields.
    const QChar quote = QLatin1Char('"');
    const auto field = [&](const QString &value) {
        // A spreadsheet opening the file takes a field that begins like a formula for one
        // and runs it (a name from a contacts file someone sent may be
        // =HYPERLINK(...)): the apostrophe before it makes it text.
        QString text = value;
        static const QString formulaStarts = QStringLiteral("=+-@\t\r");
        if (!text.isEmpty() && formulaStarts.contains(text.front()))
            text.prepend(QLatin1Char('\''));
        if (d.isEmpty() || (!text.contains(d) && !text.contains(quote) && !text.contains(QLatin1Char('\n')) &&
                            !text.contains(QLatin1Char('\r'))))
            return text;
        text.replace(quote, QStringLiteral("\"\""));
        return quote + text + quote;
    };
    return linesOf(rows, [&](const CollectorRow &row) {
        // The chosen fields in their order, the delimiter only between them: a field left
        // out leaves no empty column behind.
        QStringList fields;
        if (options.name)
            fields << field(row.name);
        if (options.date)
            fields << field(row.date);
        if (options.remark)
            fields << field(row.remark);
        if (options.zodiac)
            fields << field(row.zodiac);
        if (options.symbol)
            fields << field(QString::number(row.symbol));
        return fields.join(d);
    });
}

QByteArray OldFormatBytes(const QList<CollectorRow> &rows)
{
    return linesOf(rows, [](const CollectorRow &row) { return row.name + kTwoBlanks + row.date; });
}

QByteArray ExportBytes(const QList<CollectorRow> &rows, const ExportOptions &options)
{
    switch (options.kind) {
    case ExportKind::OldFormat: return OldFormatBytes(rows);
    case ExportKind::Database: return DatabaseFileBytes(rows, options.database);
    case ExportKind::Calendar: return CalendarBytes(rows, options.calendar);
    case ExportKind::BirthdayList: break;
    }
    return BirthdayListBytes(rows, options.list);
}

// ---- Pages -----------------------------------------------------------------------------

WizardPage NextPage(WizardPage at, ExportKind kind)
{
    if (at.page == 7 || at.page == 3 || at.page == 5) {
        at.page = WizardPage::kSave;
        at.next = false;
        return at;
    }
    if (at.page == WizardPage::kFirst && kind == ExportKind::Calendar) {
        at.page = WizardPage::kSave;
        at.next = false;
        at.back = true;
        return at;
    }
    at.next = true;
    if (at.page == WizardPage::kFirst) {
        // One page before the first of the chosen path: the step below takes it.
        if (kind == ExportKind::OldFormat)
            at.page = 6;
        else if (kind == ExportKind::BirthdayList)
            at.page = 3;
    }
    at.back = true;
    if (at.page == WizardPage::kLast)
        at.next = false;
    else
        ++at.page;
    return at;
}

WizardPage BackPage(WizardPage at, ExportKind kind)
{
    if (at.page == WizardPage::kSave && kind == ExportKind::Database) {
        at.page = 3;
        at.next = true;
        return at;
    }
    if (at.page == WizardPage::kSave && kind == ExportKind::OldFormat) {
        at.page = 7;
        at.next = true;
        return at;
    }
    if (at.page == 7 || at.page == 4 || (at.page == WizardPage::kSave && kind == ExportKind::Calendar)) {
        // The first page has nothing before it.
        at.page = WizardPage::kFirst;
        at.next = true;
        at.back = false;
        return at;
    }
    at.next = true;
    --at.page;
    if (at.page <= WizardPage::kFirst) {
        at.page = WizardPage::kFirst;
        at.back = false;
    }
    return at;
}

WizardPage FirstPage()
{
    return WizardPage{};
}

// ---- Saving ----------------------------------------------------------------------------

std::optional<QString> ChooseExportFile(QWidget *parent, ExportKind kind, const QString &fileName)
{
    FileDialogOptions o;
    o.filters = {{QStringLiteral("Alle Dateien (*.*)"), QStringLiteral("*")},
                 {QStringLiteral("Text-Dateien (*.txt)"), QStringLiteral("*.txt")}};
    switch (kind) {
    case ExportKind::BirthdayList: o.title = QStringLiteral("Geburstagsliste speichern als.."); break;
    case ExportKind::Database: o.title = QStringLiteral("Export sichern als.."); break;
    case ExportKind::OldFormat:
        o.title = QStringLiteral("QAV V1.x-Format speichern als..");
        o.filters.append({QStringLiteral("QAV vor Vers.2.0 (*.dat)"), QStringLiteral("*.dat")});
        break;
    case ExportKind::Calendar:
        o.title = QStringLiteral("Kalender speichern als..");
        o.filters = {{QStringLiteral("Alle Dateien (*.*)"), QStringLiteral("*")},
                     {QStringLiteral("iCalendar (*.ics)"), QStringLiteral("*.ics")}};
        break;
    }
    o.fileName = fileName;
    // The last filter is the one of the chosen form.
    o.filterIndex = int(o.filters.size()) - 1;
    // The writers take new and existing files alike: the name need not exist yet.
    o.fileMustExist = false;
    o.pathMustExist = true;
    return dialogs().saveFile(parent, o);
}

ExportOutcome WriteExportFile(QWidget *parent, const QString &path, const QByteArray &bytes, bool openAfter,
                              const std::function<void(const QString &)> &open)
{
    if (path.isEmpty())
        return ExportOutcome::Nothing;
    const QFileInfo target(path);
    if (target.isFile()) {
        const QString text = QStringLiteral("Datei: ") + path + QStringLiteral(" existiert bereits.\n") +
                             QStringLiteral("Bestehende Datei überschreiben ?");
        if (dialogs().message(parent, QStringLiteral("Sammlungen"), text, MsgIcon::Question, MsgButtons::YesNo,
                              MsgResult::No) != MsgResult::Yes)
            return ExportOutcome::Cancelled;
    }
    // A folder, a FIFO or a device of that name is no file to replace. A link at the name
    // may have been planted by anyone who can write to the folder: it is replaced by the
    // export, and nothing behind it is written.
    int code = target.exists() && !target.isFile() ? err::PathFileAccess : replaceFile(path, bytes, AtLink::Replace);
    if (code != 0) {
        code = CollectionFiles::writeErrorCode(path, code);
        dialogs().message(parent, QStringLiteral("QAV2.0-Export: Fehler beim schreiben"),
                          writeErrorDetail(code) + QStringLiteral("\nDatei: ") + path +
                              QStringLiteral("\n\nBeheben Sie den Fehler und versuchen Sie es erneut !"),
                          MsgIcon::Critical);
        return ExportOutcome::Failed;
    }
    if (openAfter)
        (open ? open : OpenInTextEditor)(path);
    return ExportOutcome::Written;
}

ExportOutcome WriteBirthdayList(QWidget *parent, const QString &path, const QList<CollectorRow> &rows,
                                const ExportOptions &options, const std::function<void(const QString &)> &open)
{
    if (path.isEmpty())
        return ExportOutcome::Nothing;
    return WriteExportFile(parent, path, BirthdayListBytes(rows, options.list), options.openAfter, open);
}

ExportOutcome WriteDatabaseFile(QWidget *parent, const QString &path, const QList<CollectorRow> &rows,
                                const ExportOptions &options, const std::function<void(const QString &)> &open)
{
    if (path.isEmpty())
        return ExportOutcome::Nothing;
    return WriteExportFile(parent, path, DatabaseFileBytes(rows, options.database), options.openAfter, open);
}

ExportOutcome WriteOldFormat(QWidget *parent, const QString &path, const QList<CollectorRow> &rows,
                             const ExportOptions &options, const std::function<void(const QString &)> &open)
{
    if (path.isEmpty())
        return ExportOutcome::Nothing;
    return WriteExportFile(parent, path, OldFormatBytes(rows), options.openAfter, open);
}

ExportOutcome WriteCalendar(QWidget *parent, const QString &path, const QList<CollectorRow> &rows,
                            const ExportOptions &options, const std::function<void(const QString &)> &open)
{
    if (path.isEmpty())
        return ExportOutcome::Nothing;
    return WriteExportFile(parent, path, CalendarBytes(rows, options.calendar), options.openAfter, open);
}

int ClampedPosition(int stored, int screenExtent, int windowExtent)
{
    if (stored < 0)
        return 0;
    if (stored > screenExtent)
        return screenExtent - windowExtent;
    return stored;
}

void OpenInTextEditor(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace qav
