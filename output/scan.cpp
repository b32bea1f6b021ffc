/*
 * Turns one collection file into the rows of the anniversaries that are due, and into the texts
 * the output window shows around them. run first classifies the path with check, then reads one
 * raw date per entry through CollectionReader. It decodes only the entries that are due, plus the
 * first entry whose date cannot be parsed, and passes each due entry to makeRow. makeRow fills the
 * cells in the order columnsFor gives. The header lists come from the same order, so cell i and
 * header i always belong together. summaryCaption, countersText and scanNotices then turn a
 * finished ScanResult into the caption, the counters and the message boxes.
 */
#include "scan.h"

#include "core/dates.h"
#include "core/errors.h"
#include "core/settings.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdlib>

namespace qav {

QList<Column> columnsFor(const ScanSettings &s)
{
    // Name, Date and Span always exist. Each optional column is appended at its place in the
    // Column enum, so the order never changes: with every option off there are 4 columns (Name,
    // Date, Span, Age), and with every option on there are 10.
    QList<Column> c{Column::Name, Column::Date, Column::Span};
    if (s.weekdayOn)
        c << Column::Weekday;
    c << Column::Age;
    if (s.zodiacOn)
        c << Column::Zodiac;
    if (s.remarkOn)
        c << Column::Remark;
    if (s.elapsedOn)
        c << Column::ElapsedDays << Column::ElapsedWeeks << Column::ElapsedMonths;
    return c;
}

QString columnHeader(Column column)
{
    // Span and ElapsedDays share the text "Dif. Tage". columnAccessibleHeader keeps the two apart
    // for screen readers.
    switch (column) {
    case Column::Name: return QStringLiteral("Jahrestag");
    case Column::Date: return QStringLiteral("Datum");
    case Column::Span: return QStringLiteral("Dif. Tage");
    case Column::Weekday: return QStringLiteral("Wochentag");
    case Column::Age: return QStringLiteral("Alter");
    case Column::Zodiac: return QStringLiteral("Tierkreis");
    case Column::Remark: return QStringLiteral("Bemerkung");
    case Column::ElapsedDays: return QStringLiteral("Dif. Tage");
    case Column::ElapsedWeeks: return QStringLiteral("Dif. Wochen");
    case Column::ElapsedMonths: return QStringLiteral("Dif. Monate");
    }
    // Reached only for a value outside the enum, which gets an empty header.
    return {};
}

QString columnAccessibleHeader(Column column)
{
    switch (column) {
    case Column::Span: return QStringLiteral("Dif. Tage bis zum Jahrestag");
    case Column::ElapsedDays: return QStringLiteral("Dif. Tage seit dem Datum");
    case Column::ElapsedWeeks: return QStringLiteral("Dif. Wochen seit dem Datum");
    case Column::ElapsedMonths: return QStringLiteral("Dif. Monate seit dem Datum");
    // The other columns already have distinct headers, so the shown text is reused.
    default: return columnHeader(column);
    }
}

QStringList columnAccessibleHeaders(const ScanSettings &settings)
{
    QStringList h;
    // Built from columnsFor, so entry i names cell i of every row made with the same settings.
    for (Column c : columnsFor(settings))
        h << columnAccessibleHeader(c);
    return h;
}

QStringList columnHeaders(const ScanSettings &settings)
{
    QStringList h;
    for (Column c : columnsFor(settings))
        h << columnHeader(c);
    return h;
}

int weeksBetween(const QDate &from, const QDate &to)
{
    // Number of Sundays up to a day, counted from a fixed Sunday; the difference counts
    // the Sundays after `from` up to and including `to`.
    auto sundays = [](const QDate &d) {
        const qint64 offset = d.toJulianDay() - QDate(1900, 1, 7).toJulianDay(); // a Sunday
        // Floor division, so days before the reference Sunday fall into earlier weeks. Offset -1
        // (the Saturday before) gives -((1+6)/7) = -1, where plain division would give 0. From
        // that Saturday to the reference Sunday the result is 0 - (-1) = 1 Sunday.
        return offset >= 0 ? offset / 7 : -((-offset + 6) / 7);
    };
    return int(sundays(to) - sundays(from));
}

int monthsBetween(const QDate &from, const QDate &to)
{
    // Counts calendar months and ignores the day: 31 January to 1 February gives 1, while 1
    // January to 31 January gives 0.
    return (to.year() - from.year()) * 12 + (to.month() - from.month());
}

QString countText(int n, const char *singular, const char *plural)
{
    // The sign is dropped, so only the unit and the column header tell direction. Any n other than
    // exactly 1 takes the plural.
    return QString::number(std::abs(n)) + QLatin1String(n == 1 ? singular : plural);
}

QString cutText(const QString &text, int length)
{
    if (text.size() <= length)
        return text;
    // One place is left for the ellipsis, so the result has `length` characters in all. For
    // example, 300 characters with length 256 become 255 characters plus "…".
    qsizetype keep = length - 1;
    // Never half of a surrogate pair.
    if (keep > 0 && text[keep - 1].isHighSurrogate())
        --keep;
    // When a surrogate pair is kept whole by stepping back, the result is one character shorter
    // than `length`.
    return text.left(keep) + QChar(0x2026);
}

QString tipText(const QString &text)
{
    // The text is first cut to kTipTextLength (1023 characters plus "…"), so at most about 13
    // lines are built.
    const QString cut = cutText(text, kTipTextLength);
    QString out;
    // One extra character is reserved per line break.
    out.reserve(cut.size() + cut.size() / kTipLineLength + 1);
    qsizetype from = 0;
    while (cut.size() - from > kTipLineLength) {
        qsizetype end = from + kTipLineLength;
        // Break after the last blank of the line, unless that would leave it very short.
        const qsizetype blank = cut.lastIndexOf(u' ', end);
        // A blank is used only past the middle of the line. A blank at 70 from `from` gives a
        // 71-character line ending in that blank. A blank at 30 is ignored, and the line is cut
        // hard at 80 characters, one fewer if that would split a surrogate pair.
        if (blank > from + kTipLineLength / 2)
            end = blank + 1;
        else if (cut[end - 1].isHighSurrogate())
            --end;
        out += QStringView(cut).sliced(from, end - from);
        out += u'\n';
        from = end;
    }
    // The last piece, at most kTipLineLength characters, gets no trailing line break.
    out += QStringView(cut).sliced(from);
    return out;
}

OutputRow ScanCollection::makeRow(const CollectionEntry &entry, const EntryDate &date, const Occurrence &occurrence,
                                  const ScanSettings &settings) const
{
    // Today comes from the injected clock, so the elapsed columns are reproducible under a fixed
    // clock. The weekday and the age follow occurrence.date instead.
    const QDate today = m_clock.today();
    // Invalid for the unknown year: those cells stay empty.
    const QDate event = date.date();
    const bool known = date.hasYear();
    const int span = occurrence.span;
    OutputRow row;
    // 0 means no symbol, which is what every row gets while symbols are hidden.
    row.symbol = settings.symbolsShown ? shownSymbol(entry.symbol) : 0;
    row.date = date;
    const QList<Column> columns = columnsFor(settings);
    // A cut cell keeps more of its text for its tool tip.
    const auto addText = [&](const QString &whole) {
        if (whole.size() > kCellTextLength) {
            // Tips are allocated on the first cut cell only, with one slot per column. A row with
            // no cut text keeps an empty tip list.
            if (row.tips.isEmpty())
                row.tips.resize(columns.size());
            // row.cells.size() here is the index of the cell about to be appended, so the tip and
            // its cell share that index.
            row.tips[row.cells.size()] = tipText(whole);
        }
        row.cells << cutText(whole);
    };
    for (Column c : columns) {
        switch (c) {
        case Column::Name: addText(entry.name); break;
        // A date with a known year is formatted with the chosen format. Otherwise the entry's own
        // date text is shown as it is.
        case Column::Date: row.cells << (known ? formatDate(event, settings.dateFormat) : date.shownText()); break;
        case Column::Span:
            // Only 0..9 gets a leading zero: 5 becomes "05", while 12 and -3 stay "12" and "-3".
            row.cells << (span < 10 && span >= 0 ? QStringLiteral("0") + QString::number(span) : QString::number(span));
            break;
        case Column::Weekday: row.cells << formatDate(occurrence.date, QStringLiteral("dddd")); break;
        case Column::Age: {
            // The age the entry reaches at the occurrence shown in this row.
            const auto y = date.ageIn(occurrence.date.year());
            // An empty optional leaves the cell empty. The singular unit is used only for exactly
            // 1.
            row.cells << (y ? QString::number(*y) + QLatin1String(*y == 1 ? "  Jahr" : "  Jahre") : QString());
            break;
        }
        case Column::Zodiac: row.cells << ZodiacName(date.zodiacSign()); break;
        case Column::Remark: addText(entry.remark); break;
        case Column::ElapsedDays:
            // daysTo is positive for a date before today. countText drops the sign either way.
            row.cells << (known ? countText(int(event.daysTo(today)), "  Tag", "  Tage") : QString());
            break;
        case Column::ElapsedWeeks:
            row.cells << (known ? countText(weeksBetween(event, today), "  Woche", "  Wochen") : QString());
            break;
        case Column::ElapsedMonths:
            row.cells << (known ? countText(monthsBetween(event, today), "  Monat", "  Monate") : QString());
            break;
        }
    }
    return row;
}

ScanResult::Outcome ScanCollection::check(const QString &path)
{
    using O = ScanResult::Outcome;
    // The checks run from cheapest to dearest and need no reading of the file's contents.
    // Completed here only means the file may be read.
    if (path.isEmpty())
        return O::NoPath;
    if (!QFileInfo(path).isFile())
        return O::NotFound;
    const QString kind = fileKind(path);
    // A "DAT" kind is told apart from other foreign kinds, so the old format gets its own notice.
    if (kind == QLatin1String("DAT"))
        return O::Version1;
    if (kind != QLatin1String("QAV") && kind != QLatin1String("QVB"))
        return O::ForeignType;
    return O::Completed;
}

ScanResult ScanCollection::run(const QString &path, const QDate &base, int days, const ScanSettings &settings,
                               const std::function<void()> &pump) const
{
    ScanResult r;
    r.outcome = check(path);
    // Any outcome other than Completed is returned with no rows and zero counters.
    if (r.outcome != ScanResult::Outcome::Completed)
        return r;

    CollectionReader reader;
    // An open failure carries the reader's error code on to scanErrorDetail.
    if (!reader.open(path)) {
        r.outcome = ScanResult::Outcome::Failed;
        r.errorCode = reader.error().code;
        return r;
    }
    QElapsedTimer sincePump;
    sincePump.start();
    CollectionEntry entry;
    QByteArrayView dateBytes;
    for (;;) {
        // The date first, from the bytes as they are: most entries are not due, and only
        // the due ones (and a bad one) are decoded whole.
        if (!reader.nextDate(dateBytes)) {
            // Reading stops with Failed. Rows already appended stay in r, but the caller sees the
            // Failed outcome.
            if (reader.error()) {
                r.outcome = ScanResult::Outcome::Failed;
                r.errorCode = reader.error().code;
                return r;
            }
            // No date and no error means the end of the file.
            break;
        }
        ++r.read;
        // The same reading of the date as the controller's: 29.02.---- counts too.
        const auto date = EntryDate::parseCp1252(dateBytes);
        if (!date) {
            // The bad entry is decoded whole only to name it in the notice. It is not counted as
            // read, and scanning stops, so the rows before it are kept.
            reader.decodeLast(entry);
            --r.read;
            r.stoppedAtInvalidDate = true;
            r.invalidName = cutText(entry.name);
            r.invalidDate = storedDateText(entry.date);
            break;
        }
        // The occurrence rule shared with the controller: it bridges the year end and
        // places 29 February on 1 March in a common year.
        const Occurrence o = date->occurrence(base, days);
        // The entry object is reused, and only due entries are decoded into it. Skipped entries
        // cost only the date parse.
        if (o.due) {
            reader.decodeLast(entry);
            ++r.shown;
            r.rows.append(makeRow(entry, *date, o, settings));
        }
        // Letting the window breathe after every record would cost more than the scan
        // itself; a few dozen times a second keeps it just as responsive. The first record
        // always lets it breathe, so every scan that reads does so at least once.
        if (pump && (r.read == 1 || sincePump.elapsed() >= 20)) {
            pump();
            sincePump.restart();
        }
    }
    // Reached both at the end of the file and after an invalid date; stoppedAtInvalidDate tells
    // the two apart.
    r.outcome = ScanResult::Outcome::Completed;
    return r;
}

int readPreviewDays()
{
    // A stored 40 becomes 28, and -100 becomes -28.
    return qBound(-28, int(readNumber(setting::output::Basisvorschau)), 28);
}

QString readDateFormat()
{
    return readText(setting::output::Datumformatierung);
}

QString summaryCaption(int shown, int days)
{
    // No match wins over the window: with zero shown, the caption is the same for every value of
    // days. The HEUTE captions are used only when days is 0.
    if (shown <= 0)
        return QStringLiteral("** Kein passender Eintrag für gewählten Zeitraum **");
    if (days > 0)
        return QStringLiteral("%1 mal im positiven Zeitraum von %2 Tagen").arg(shown).arg(days);
    if (days < 0)
        return QStringLiteral("%1 mal im negativen Zeitraum von %2 Tagen").arg(shown).arg(days);
    if (shown > 1)
        return QStringLiteral("*** HEUTE  %1  EINTRÄGE ***").arg(shown);
    return QStringLiteral("*** HEUTE  EIN  EINTRAG ***");
}

QString countersText(int shown, int read)
{
    // Each number with one leading blank, where a sign would stand.
    if (shown <= 0)
        return QStringLiteral(" -- /  %1").arg(read);
    return QStringLiteral(" %1 /  %2").arg(shown).arg(read);
}

QString scanErrorDetail(int code)
{
    // Four codes have their own texts; every other code goes to defaultDetail.
    switch (code) {
    case err::FileAlreadyOpen: return QStringLiteral("Datei ist bereits geöffnet!");
    case err::FileNotFound:
        return QStringLiteral("Die Datei wurde nicht im Verzeichnis gefunden !\n\n"
                              "überprüfen Sie das Verzeichnis und den Namen !");
    case err::DeviceUnavailable:
        return QStringLiteral(" Gerät nicht aktiv oder existiert nicht !\nÜberprüfen Sie ggf. Netzwerkverbindung.");
    case err::SubscriptRange: return QStringLiteral("Zuviele Einträge in der Sammlung enthalten !(out of Range)\n");
    default: return defaultDetail(code);
    }
}

QList<ScanNotice> scanNotices(const ScanResult &r)
{
    using O = ScanResult::Outcome;
    QList<ScanNotice> n;
    // NoPath gives no box, and Completed gives one only after an invalid date. The other outcomes
    // give one box each, except FileNotFound under Failed, which gives two.
    switch (r.outcome) {
    case O::NoPath: break;
    case O::NotFound:
        // Given only a title and text, the box keeps the ScanNotice defaults: a critical icon with
        // a beep.
        n.append({QStringLiteral("QAV20-Ausgabe: Zugriff auf Sammlung nicht möglich"),
                  QStringLiteral("Die Sammlung wurde nicht gefunden.\n"
                                 "Eine Ausgabe kann nicht erfolgen, da die Sammlung nicht durchsucht werden kann.\n\n"
                                 "Wählen Sie eine andere Sammlung aus !")});
        break;
    case O::Version1:
        n.append({QStringLiteral("QAV20-Ausgabe: Vorlage der Versionen 1.x"),
                  QStringLiteral("Keine gültige Sammlung für diese Version.\n"
                                 "Konvertieren Sie alte Vorlagen erst mit dem Sammler.")});
        break;
    case O::ForeignType:
        n.append({QStringLiteral("QAV20-Ausgabe: fremder Dateityp"),
                  QStringLiteral("Keine gültige Dateiendung.\nFalls es sich um eine korrekte Sammlung für\n"
                                 "den QAV 2.0 handelt, muß die Dateikennung\n .QAV  oder  .QVB (Sicherheitskopie)\n"
                                 "lauten.")});
        break;
    case O::Completed:
        if (r.stoppedAtInvalidDate)
            n.append({QStringLiteral("QAV20-Ausgabe: Fehler beim lesen der Sammlung"),
                      QStringLiteral("Das Datum von: ") + r.invalidName +
                          QStringLiteral("\nist gar kein Datum bzw. kann nicht interpretiert werden!\nWert:") +
                          r.invalidDate +
                          QStringLiteral("\nDie Ausgabe kann somit unvollständig oder fehlerhaft erfolgen !\n"
                                         "Öffnen Sie den Sammler mit dieser Sammlung und beheben Sie den Fehler !\n"
                                         "Die Sammlung wird nicht weiter durchsucht."),
                      MsgIcon::Exclamation, false});
        break;
    case O::Failed: {
        const QString title = QStringLiteral("QAV2.0-Ausgabe: Fehler beim öffnen oder verarbeiten der Sammlung");
        const QString detail = scanErrorDetail(r.errorCode);
        // For a missing file a short box comes first, and the general error box, with the same
        // detail, follows it.
        if (r.errorCode == err::FileNotFound)
            n.append({QStringLiteral("QAV2.0-Ausgabe: DATEI NICHT VORHANDEN !"), detail, MsgIcon::Critical, false});
        n.append({title,
                  detail + QStringLiteral("\n\nBeheben Sie den Fehler und starten Sie den Qavimor erneut ! \n"
                                          "Wenn Sie den Fehler nicht beheben können, wenden Sie sich an den Autor !"),
                  MsgIcon::Critical, false});
        break;
    }
    }
    return n;
}

} // namespace qav
