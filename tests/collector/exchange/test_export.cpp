/*
 * Tests the collection export, checking the exact bytes of the birthday list, the delimited
 * database file and the old format, written from given rows. Delimited files are also read back
 * with Python's csv module, through run(), to show that quoting, delimiters and the apostrophe
 * added to formula-like text survive a real reader. The old format is read back through
 * CollectionFiles::Open, with the open dialog, the common remark and the blank question answered
 * in advance by ScopedDialogs in the order the import asks them. The real ExportWizard is driven
 * by its buttons: page paths, save, the overwrite question, links at the target, write errors, and
 * a full disk in a child process with a file size limit. The window position is clamped to the
 * screen in twips and stored on close.
 */
#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "core/cp1252.h"
#include "core/settings.h"
#include "exchange/exportwriters.h"
#include "fixedclock.h"
#include "recordingdisplay.h"
#include "testsupport.h"
#include "widgets/twips.h"
#include "window/exportwizard.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace qav;
using namespace qav::test;

// Lets the data-driven tests put ExportOptions and ExportKind into addColumn and QFETCH.
Q_DECLARE_METATYPE(qav::ExportOptions)
Q_DECLARE_METATYPE(qav::ExportKind)

namespace {

// Compared exactly in writeError and fullDisk, so its spelling has to match the box title letter
// for letter.
const QString kWriteErrorTitle = QStringLiteral("QAV2.0-Export: Fehler beim schreiben");

// The remark defaults to empty, the case several expected texts depend on.
CollectorRow makeRow(const QString &name, const QString &date, const QString &zodiac, int symbol,
                     const QString &remark = {})
{
    CollectorRow r;
    r.name = name;
    r.date = date;
    r.zodiac = zodiac;
    r.symbol = symbol;
    r.remark = remark;
    return r;
}

// Three rows that cover the cases: Jörg Weiß has an open year "----", symbol 56 and no remark, and
// Carla's remark holds a comma, which the comma-delimited file has to quote.
QList<CollectorRow> family()
{
    return {makeRow(QStringLiteral("Max Muster"), QStringLiteral("24.12.1960"), QStringLiteral("Steinbock"), 3,
                    QStringLiteral("Onkel")),
            makeRow(QStringLiteral("Jörg Weiß"), QStringLiteral("17.05.----"), QStringLiteral("Stier"), 56),
            makeRow(QStringLiteral("Carla"), QStringLiteral("05.03.1980"), QStringLiteral("Fische"), 12,
                    QStringLiteral("Kollegin, Büro"))};
}

// Lines in the export's text form: Windows-1252, each ended by CR LF.
QByteArray text(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += toCp1252(l) + "\r\n";
    return out;
}

ExportOptions listOptions(bool dateFirst, bool comma, bool remark, bool zodiac)
{
    ExportOptions o;
    o.kind = ExportKind::BirthdayList;
    // The four flags are in the order of the list options' members: date first, comma, remark,
    // zodiac.
    o.list = {dateFirst, comma, remark, zodiac};
    return o;
}

ExportOptions databaseOptions(const QString &delimiter, bool name, bool date, bool remark, bool zodiac, bool symbol)
{
    ExportOptions o;
    o.kind = ExportKind::Database;
    // The delimiter, then one flag per field in file order: name, date, remark, zodiac, symbol.
    o.database = {delimiter, name, date, remark, zodiac, symbol};
    return o;
}

ExportOptions oldFormat()
{
    // The old format has no options of its own; only the kind is set.
    ExportOptions o;
    o.kind = ExportKind::OldFormat;
    return o;
}

// A delimited file as Python's csv module reads it (as a spreadsheet or a database
// would): the fields of each line; `failure` holds the reader's error.
QList<QStringList> readCsv(const QString &path, const QString &delimiter, QString &failure)
{
    // newline='' leaves CR LF to the csv reader, and strict=True makes badly quoted fields raise
    // an error, so the script exits non-zero; the rows are printed as JSON.
    const QString script =
        QStringLiteral("import csv, json, sys\n"
                       "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
                       "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2], strict=True))))\n");
    const RunResult r =
        run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path, delimiter}, environment());
    // A process that did not finish, or a non-zero exit, returns no lines with the reader's error
    // in failure, which the callers check before comparing.
    if (!r.finished || r.exitCode != 0) {
        failure = QString::fromUtf8(r.err);
        return {};
    }
    QList<QStringList> lines;
    // Each JSON array becomes one line's fields; every field is read back as a string, the symbol
    // included.
    for (const QJsonValue &line : QJsonDocument::fromJson(r.out).array()) {
        QStringList fields;
        for (const QJsonValue &v : line.toArray())
            fields << v.toString();
        lines << fields;
    }
    return lines;
}

// A wizard on a collection, with scripted dialogs and a recorded "ö&ffnen".
struct Wizard {
    // The model is declared before the wizard, so it exists when the wizard is built from it and
    // is destroyed only after the wizard.
    QTemporaryDir dir;
    CollectionModel model;
    ScopedDialogs dialogs;
    // The paths that "ö&ffnen" would have opened, recorded instead of opening anything.
    QStringList opened;
    ExportWizard wizard{model, nullptr};

    explicit Wizard(const QList<CollectorRow> &rows = family())
    {
        // The modified flag is cleared after filling, so later checks of isModified() show whether
        // exporting changed the collection.
        model.appendRows(rows);
        model.setModified(false);
        wizard.setOpener([this](const QString &p) { opened << p; });
        // Shown so that the visibility checks and the real mouse clicks apply.
        wizard.show();
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    void click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Goes from the first page to the save page of `kind` by the real buttons.
    void toSavePage(ExportKind kind)
    {
        // Option1(int(kind)) picks the radio button of the export kind; the clicks on "&Weiter >"
        // then follow that kind's real page path.
        QTest::mouseClick(wizard.Option1(int(kind)), Qt::LeftButton);
        while (wizard.page().page != WizardPage::kSave)
            click(wizard.cmdWeiter());
    }
};

} // namespace

class ExportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The exact bytes of each form and its options.
    void bytes_data()
    {
        QTest::addColumn<QList<CollectorRow>>("rows");
        QTest::addColumn<ExportOptions>("options");
        QTest::addColumn<QByteArray>("expected");

        // Each of the three forms writes zero bytes for an empty collection, with no header and no
        // line end.
        for (const auto &[name, options] : {std::pair{"list", listOptions(false, true, true, true)},
                                            std::pair{"database", databaseOptions(",", true, true, true, true, true)},
                                            std::pair{"old format", oldFormat()}})
            QTest::addRow("empty collection, %s", name) << QList<CollectorRow>{} << options << QByteArray();

        QTest::newRow("list: name, comma, date (the presets)")
            << family() << listOptions(false, true, false, false)
            << text({"Max Muster, 24.12.1960", "Jörg Weiß, 17.05.----", "Carla, 05.03.1980"});
        QTest::newRow("list: date first, no comma, zodiac")
            << family() << listOptions(true, false, false, true)
            << text({"24.12.1960  Max Muster  Steinbock", "17.05.----  Jörg Weiß  Stier", "05.03.1980  Carla  Fische"});
        // Jörg's empty remark keeps both of its two-blank separators, so four blanks stand between
        // the date and Stier.
        QTest::newRow("list: remark before zodiac, an empty remark keeps its blanks")
            << family() << listOptions(false, false, true, true)
            << text({"Max Muster  24.12.1960  Onkel  Steinbock", "Jörg Weiß  17.05.----    Stier",
                     "Carla  05.03.1980  Kollegin, Büro  Fische"});

        QTest::newRow("database: only the date, semicolon, no delimiter before it")
            << family() << databaseOptions(";", false, true, false, false, false)
            << text({"24.12.1960", "17.05.----", "05.03.1980"});
        // With an empty delimiter the fields are simply joined, the symbol included: "Max
        // Muster24.12.1960OnkelSteinbock3".
        QTest::newRow("database: empty delimiter joins the fields")
            << family().mid(0, 2) << databaseOptions("", true, true, true, true, true)
            << text({"Max Muster24.12.1960OnkelSteinbock3", "Jörg Weiß17.05.----Stier56"});
        // Jörg's empty remark leaves a trailing comma, and only Carla's remark, which holds a
        // comma, is put in quotes.
        QTest::newRow("database: the presets, a remark holding the delimiter is quoted")
            << family() << databaseOptions(",", true, true, true, false, false)
            << text({"Max Muster,24.12.1960,Onkel", "Jörg Weiß,17.05.----,", "Carla,05.03.1980,\"Kollegin, Büro\""});
        // The delimiter " -- " spans several characters; the name containing it is quoted, while
        // date and zodiac are left out without leaving a delimiter behind.
        QTest::newRow("database: a delimiter of several characters, in a name")
            << QList<CollectorRow>{makeRow("A -- B", "01.01.2000", "Steinbock", 5, "x")}
            << databaseOptions(" -- ", true, false, true, false, true) << text({"\"A -- B\" -- x -- 5"});
        QTest::newRow("database: the delimiter is not in any field, nothing quoted")
            << family() << databaseOptions("|", true, true, true, true, true)
            << text({"Max Muster|24.12.1960|Onkel|Steinbock|3", "Jörg Weiß|17.05.----||Stier|56",
                     "Carla|05.03.1980|Kollegin, Büro|Fische|12"});

        // Every quote inside a field is doubled and the field quoted: the name made of a single
        // quote becomes four quotes, the enclosing pair plus the doubled one.
        QTest::newRow("database: double quotes inside a field are doubled, the field quoted")
            << QList<CollectorRow>{makeRow("Hans \"Hansi\" Meier, jun.", "01.01.2000", "Steinbock", 5,
                                           "sagt \"Hallo\""),
                                   makeRow("\"", "02.01.2000", "Steinbock", 5, "")}
            << databaseOptions(",", true, true, true, false, false)
            << text({"\"Hans \"\"Hansi\"\" Meier, jun.\",01.01.2000,\"sagt \"\"Hallo\"\"\"", "\"\"\"\",02.01.2000,"});
        // Without a delimiter there is nothing to split on, so nothing is quoted and the quotes
        // stay as they are.
        QTest::newRow("database: without a delimiter a double quote stays as it is")
            << QList<CollectorRow>{makeRow("Hans \"Hansi\"", "01.01.2000", "Steinbock", 5, "x")}
            << databaseOptions("", true, true, false, false, false) << text({"Hans \"Hansi\"01.01.2000"});
        // Old format: name and date only, with two blanks between them.
        QTest::newRow("old format: an open year stays ----")
            << family() << oldFormat()
            << text({"Max Muster  24.12.1960", "Jörg Weiß  17.05.----", "Carla  05.03.1980"});
    }
    void bytes()
    {
        QFETCH(QList<CollectorRow>, rows);
        QFETCH(ExportOptions, options);
        QFETCH(QByteArray, expected);
        QCOMPARE(ExportBytes(rows, options), expected);
    }

    // Every line of a database file has as many fields as the others, whatever the
    // remarks hold: a reader splitting at delimiters outside quotes finds them all.
    void databaseLinesKeepTheirFieldCount()
    {
        // All five fields with commas, so every line of family() must count exactly five.
        const QByteArray bytes = DatabaseFileBytes(family(), {QStringLiteral(","), true, true, true, true, true});
        // Splitting at '\n' leaves the '\r' on each line and an empty piece after the last CR LF,
        // which is passed over.
        for (const QByteArray &line : bytes.split('\n')) {
            if (line.isEmpty())
                continue;
            int fields = 1;
            bool quoted = false;
            // A doubled quote toggles twice and leaves the state unchanged, so only commas outside
            // quoted fields count; the comma in Carla's remark does not.
            for (char c : line) {
                if (c == '"')
                    quoted = !quoted;
                else if (c == ',' && !quoted)
                    ++fields;
            }
            QCOMPARE(fields, 5);
        }
    }

    // Python's csv module reads the database file as a spreadsheet or database would: every
    // field comes back whole, double quotes, delimiters and umlauts included.
    void databaseFileReadByPythonCsv_data()
    {
        QTest::addColumn<QString>("delimiter");
        QTest::newRow("comma") << ",";
        QTest::newRow("semicolon") << ";";
        QTest::newRow("tab") << "\t";
    }
    void databaseFileReadByPythonCsv()
    {
        QFETCH(QString, delimiter);
        QList<CollectorRow> rows = family();
        // The added rows put quotes at the start of a field and as a whole field, and a tab and a
        // semicolon in a name, so every delimiter tested meets its own character inside some
        // field.
        rows << makeRow("Hans \"Hansi\" Meier, jun.", "01.01.2000", "Steinbock", 5, "sagt \"Hallo\"; tschüs")
             << makeRow("\"Anführung\" am Anfang", "17.05.----", "Stier", 56, "\"")
             << makeRow("Tab\tund Semikolon;", "05.03.1980", "Fische", 12, ",;\"\"");
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("db.txt"));
        QVERIFY(writeFile(p, DatabaseFileBytes(rows, {delimiter, true, true, true, true, true})));
        QString failure;
        const QList<QStringList> lines = readCsv(p, delimiter, failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // One csv line per row, with no header line.
        QCOMPARE(lines.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const CollectorRow &row = rows.at(i);
            // Fields come back in file order, name, date, remark, zodiac, symbol, each exactly as
            // stored.
            QCOMPARE(lines.at(i),
                     (QStringList{row.name, row.date, row.remark, row.zodiac, QString::number(row.symbol)}));
        }
    }

    // A field left out leaves no delimiter behind: the csv module finds exactly the ticked
    // fields, in their order, whichever are left out (also the first and the last).
    void databaseFieldsLeftOutReadByPythonCsv_data()
    {
        QTest::addColumn<QString>("fields"); // N name, D date, B remark, T zodiac, S symbol
        QTest::addColumn<QString>("delimiter");
        QTest::newRow("without the name") << "DB"
                                          << ",";
        QTest::newRow("without the name, semicolon, all others") << "DBTS"
                                                                 << ";";
        QTest::newRow("only the date") << "D"
                                       << ",";
        QTest::newRow("only the symbol, tab") << "S"
                                              << "\t";
        QTest::newRow("name and symbol") << "NS"
                                         << ",";
        QTest::newRow("without the date and the remark") << "NTS"
                                                         << ";";
        QTest::newRow("all") << "NDBTS"
                             << ",";
    }
    void databaseFieldsLeftOutReadByPythonCsv()
    {
        QFETCH(QString, fields);
        QFETCH(QString, delimiter);
        // Each letter of the row's code ticks one field; "DBTS" leaves out only the name.
        const auto has = [&](char c) { return fields.contains(QLatin1Char(c)); };
        const DatabaseOptions options{delimiter, has('N'), has('D'), has('B'), has('T'), has('S')};
        QList<CollectorRow> rows = family();
        // A remark holding both a comma and a semicolon, so every delimiter tested has to be
        // quoted somewhere.
        rows << makeRow("Formel im Namen", "01.02.1990", "Krebs", 7, "Trenner , ; im Text");
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("db.txt"));
        QVERIFY(writeFile(p, DatabaseFileBytes(rows, options)));
        QString failure;
        const QList<QStringList> lines = readCsv(p, delimiter, failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(lines.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const CollectorRow &row = rows.at(i);
            QStringList expected;
            // The expected fields are built in file order whatever the order of the letters in the
            // code.
            if (has('N'))
                expected << row.name;
            if (has('D'))
                expected << row.date;
            if (has('B'))
                expected << row.remark;
            if (has('T'))
                expected << row.zodiac;
            if (has('S'))
                expected << QString::number(row.symbol);
            QCOMPARE(lines.at(i), expected);
        }
    }

    // A name or remark that a spreadsheet would take for a formula gets an apostrophe before
    // it in the delimited file: the csv module reads it back with the apostrophe as its first
    // character and the text after it whole. Other fields, and the other forms, keep their text.
    void formulaFieldsGetAnApostrophe_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("prefixed");
        // An apostrophe is added when the text starts with =, +, -, @, a tab or a carriage return.
        QTest::newRow("=HYPERLINK") << "=HYPERLINK(\"http://example.org/x\";\"klick\")" << true;
        QTest::newRow("plus") << "+49 30 1234" << true;
        QTest::newRow("minus") << "-2+3" << true;
        QTest::newRow("at") << "@SUM(A1:A2)" << true;
        QTest::newRow("tab") << "\t=1+1" << true;
        QTest::newRow("carriage return") << "\r=1+1" << true;
        // No apostrophe when such a sign comes later, when an apostrophe is already first, after a
        // leading blank, or for empty text.
        QTest::newRow("an equals sign later") << "Anna = Anne" << false;
        QTest::newRow("an apostrophe already") << "'=1" << false;
        QTest::newRow("a blank first") << " =1" << false;
        QTest::newRow("empty") << "" << false;
    }
    void formulaFieldsGetAnApostrophe()
    {
        QFETCH(QString, text);
        QFETCH(bool, prefixed);
        // The text is row 0's name and remark and row 1's remark, so both kinds of field are
        // checked in two rows; date, zodiac and symbol never take it.
        const QList<CollectorRow> rows = {makeRow(text, "01.02.1990", "Wassermann", 7, text),
                                          makeRow("Max", "24.12.1960", "Steinbock", 3, text)};
        const QString expected = prefixed ? QLatin1Char('\'') + text : text;
        for (const QString &delimiter : {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("\t")}) {
            QTemporaryDir dir;
            const QString p = dir.filePath(QStringLiteral("db.txt"));
            QVERIFY(writeFile(p, DatabaseFileBytes(rows, {delimiter, true, true, true, true, true})));
            QString failure;
            const QList<QStringList> lines = readCsv(p, delimiter, failure);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QCOMPARE(lines.size(), 2);
            // Date, zodiac and symbol come back as written; only name and remark take the
            // apostrophe.
            QCOMPARE(lines.at(0), (QStringList{expected, "01.02.1990", expected, "Wassermann", "7"}));
            QCOMPARE(lines.at(1), (QStringList{"Max", "24.12.1960", expected, "Steinbock", "3"}));
            // The apostrophe is checked as the first character directly, besides the whole-field
            // comparison.
            if (prefixed) {
                QCOMPARE(lines.at(0).first().front(), QLatin1Char('\''));
                QCOMPARE(lines.at(1).at(2).front(), QLatin1Char('\''));
            }
        }
        // The list and the old format write the text as it is.
        QVERIFY(
            BirthdayListBytes(rows, {false, true, true, false}).startsWith(toCp1252(text + ", 01.02.1990  " + text)));
        // The old format writes name, two blanks and date, then CR LF, leaving even a leading = as
        // it is.
        QVERIFY(OldFormatBytes(rows).startsWith(toCp1252(text + "  01.02.1990\r\n")));
    }

    // The old-format import takes a double quote in a name or in the common remark as an
    // apostrophe (a collection cannot hold it), so the exports that follow stay readable.
    void oldFormatImportTurnsDoubleQuotesIntoApostrophes_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("remarkTyped");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("remark");
        QTest::newRow("in the name") << QByteArray("Hans \"Hansi\" Meier, jun.  24.12.1960") << "Import"
                                     << "Hans 'Hansi' Meier, jun."
                                     << "Import";
        QTest::newRow("in the common remark") << QByteArray("Anna  01.02.1970") << "aus \"alt.dat\""
                                              << "Anna"
                                              << "aus 'alt.dat'";
        QTest::newRow("only a double quote") << QByteArray("\"  05.03.1980") << "\""
                                             << "'"
                                             << "'";
    }
    void oldFormatImportTurnsDoubleQuotesIntoApostrophes()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, remarkTyped);
        QFETCH(QString, name);
        QFETCH(QString, remark);
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("alt.dat"));
        // The varying first line is followed by two plain lines, so the remark is checked on rows
        // that had no quote of their own.
        QVERIFY(writeFile(p, line + "\r\nZweiter  02.02.1972\r\nDritter  03.03.1973\r\n"));
        ScopedDialogs dialogs;
        CollectionModel model;
        RecordingDisplay display;
        FixedClock clock(QDate(2024, 5, 17));
        CollectionFiles files(model, display, clock);
        dialogs->answerText(p);           // the open dialog
        dialogs->answerText(remarkTyped); // the common remark
        dialogs->answer(MsgResult::Yes);  // remove the blanks
        QCOMPARE(files.Open(), CollectionFiles::Outcome::Done);
        QCOMPARE(model.rowCount(), 3);
        // The name is checked on the first row only, the row that held the quote; every row gets
        // the common remark.
        QCOMPARE(model.row(0).name, name);
        for (const CollectorRow &row : model.rows()) {
            QCOMPARE(row.remark, remark);
            QVERIFY(!row.name.contains(QLatin1Char('"')));
        }
    }

    // The old format read back by the collector's old-format import: the same entries,
    // with symbol 56 and the zodiac from the date.
    void oldFormatReadBackByTheImport()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("alt.dat"));
        const QList<CollectorRow> rows = family();
        // Created before the write, so any dialog the writer might show is scripted.
        ScopedDialogs dialogs;
        // A null parent is passed, so the writer needs no window.
        QCOMPARE(WriteOldFormat(nullptr, p, rows, oldFormat()), ExportOutcome::Written);

        CollectionModel model;
        RecordingDisplay display;
        FixedClock clock(QDate(2024, 5, 17));
        CollectionFiles files(model, display, clock);
        dialogs->answerText(p);          // the open dialog
        dialogs->answerCancel();         // no common remark
        dialogs->answer(MsgResult::Yes); // remove the blanks
        // The row count and the rows match after the import, so reading the file back loses no
        // row.
        QCOMPARE(files.Open(), CollectionFiles::Outcome::Done);
        QCOMPARE(model.rowCount(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            CollectorRow expected = rows.at(i);
            // The import puts symbol 56 on every row, Max's 3 included, and the cancelled common
            // remark leaves every remark empty.
            expected.symbol = 56;
            expected.remark.clear();
            // Zodiac and date compare equal, so the sign the import derives from each date matches
            // family() (24.12 Steinbock, 17.05 Stier, 05.03 Fische).
            QCOMPARE(model.row(i), expected);
        }
    }

    // The page paths, by the real buttons: (option, button presses) -> the pages shown
    // and the state of Back and Next after each press.
    void pages_data()
    {
        QTest::addColumn<ExportKind>("kind");
        QTest::addColumn<QString>("presses");   // N = "&Weiter >", B = "< &Zurück"
        QTest::addColumn<QStringList>("after"); // page, then b/B and n/N for Back and Next off/on

        // For the birthday list, Next goes 0 → 4 → 5 → 6; on 6, the save page, Next is off; Back
        // returns 5 → 4 → 0, where Back is off.
        QTest::newRow("birthday list") << ExportKind::BirthdayList << "NNNBBB"
                                       << QStringList{"4BN", "5BN", "6Bn", "5BN", "4BN", "0bN"};
        // For the database, the path is 1 → 2 → 3 → 6; the old format has page 7 only, and the
        // calendar goes straight to 6.
        QTest::newRow("database") << ExportKind::Database << "NNNNBBBB"
                                  << QStringList{"1BN", "2BN", "3BN", "6Bn", "3BN", "2BN", "1BN", "0bN"};
        QTest::newRow("old format") << ExportKind::OldFormat << "NNBB" << QStringList{"7BN", "6Bn", "7BN", "0bN"};
        QTest::newRow("calendar: straight to the save page")
            << ExportKind::Calendar << "NBNB" << QStringList{"6Bn", "0bN", "6Bn", "0bN"};
        QTest::newRow("back and forth") << ExportKind::Database << "NBNNB"
                                        << QStringList{"1BN", "0bN", "1BN", "2BN", "1BN"};
    }
    void pages()
    {
        QFETCH(ExportKind, kind);
        QFETCH(QString, presses);
        QFETCH(QStringList, after);
        Wizard w;
        QCOMPARE(w.wizard.pages()->currentIndex(), 0);
        QVERIFY(!w.wizard.cmdZurueck()->isEnabled());
        QVERIFY(w.wizard.cmdWeiter()->isEnabled());
        QTest::mouseClick(w.wizard.Option1(int(kind)), Qt::LeftButton);
        // The pure page functions are stepped alongside the clicks, so the widgets and FirstPage,
        // NextPage and BackPage are checked against each other at every step.
        WizardPage logic = FirstPage();
        for (int i = 0; i < presses.size(); ++i) {
            const bool next = presses.at(i) == QLatin1Char('N');
            w.click(next ? w.wizard.cmdWeiter() : w.wizard.cmdZurueck());
            logic = next ? NextPage(logic, kind) : BackPage(logic, kind);
            const QString shown = QString::number(w.wizard.pages()->currentIndex()) +
                                  (w.wizard.cmdZurueck()->isEnabled() ? "B" : "b") +
                                  (w.wizard.cmdWeiter()->isEnabled() ? "N" : "n");
            QCOMPARE(shown, after.at(i));
            QCOMPARE(w.wizard.page(), logic);
            // The stacked page shown must also be the visible one.
            QVERIFY(w.wizard.Seite(w.wizard.pages()->currentIndex())->isVisible());
        }
    }

    // Return on an option goes on with "&Weiter >", even after the keyboard passed over
    // "B&eenden" (a push button takes the default while it has the focus).
    void returnOnAnOptionGoesOn()
    {
        Wizard w;
        w.wizard.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.wizard));
        // The focus starts on "B&eenden", which as a push button takes the default while it has
        // the focus.
        w.wizard.cmdEnde()->setFocus();
        QTest::mouseClick(w.wizard.Option1(1), Qt::LeftButton);
        // Return on the option must go on to page 1, the database's first page, and not close the
        // wizard through "B&eenden".
        QTest::keyClick(w.wizard.Option1(1), Qt::Key_Return);
        QVERIFY(w.wizard.isVisible());
        QCOMPARE(w.wizard.pages()->currentIndex(), 1);
    }

    // "&Sichern" on the real wizard writes the chosen form with the options of the real
    // controls, opens the result when asked, and starts again at the first page.
    void saveThroughTheWizard()
    {
        Wizard w;
        QTest::mouseClick(w.wizard.Option1(1), Qt::LeftButton);
        w.click(w.wizard.cmdWeiter());
        // The delimiter typed on the first database page.
        w.wizard.Text1()->setText(QStringLiteral(";"));
        w.click(w.wizard.cmdWeiter());
        // With these two boxes unticked only the date is left, as the expected bytes show; a
        // single field needs no delimiter, so the ';' does not appear.
        w.wizard.chkElement(7)->setChecked(false);
        w.wizard.chkElement(5)->setChecked(false);
        w.click(w.wizard.cmdWeiter());
        w.click(w.wizard.cmdWeiter());
        QCOMPARE(w.wizard.pages()->currentIndex(), 6);
        // Asks to open the result, so the opener records the path.
        w.wizard.Check3()->setChecked(true);
        const QString p = w.path(QStringLiteral("neu.txt"));
        w.dialogs->answerText(p);
        w.click(w.wizard.SSCommand1());
        QCOMPARE(readBytes(p), text({"24.12.1960", "17.05.----", "05.03.1980"}));
        QCOMPARE(w.opened, QStringList{p});
        // The first dialog recorded is the save dialog, with its kind and its title.
        const DialogRecord save = w.dialogs->records().first();
        QCOMPARE(save.kind, QStringLiteral("save"));
        QCOMPARE(save.title, QStringLiteral("Export sichern als.."));
        // After saving the wizard is back on the first page, with the option and the delimiter
        // kept, and the collection not marked as modified.
        QCOMPARE(w.wizard.page(), FirstPage());
        QVERIFY(w.wizard.SSCommand1()->isEnabled());
        // The choices stay.
        QVERIFY(w.wizard.Option1(1)->isChecked());
        QCOMPARE(w.wizard.Text1()->text(), QStringLiteral(";"));
        QVERIFY(!w.model.isModified());
    }

    // Cancelling the save dialog writes nothing and stays on the save page.
    void saveDialogCancelled()
    {
        Wizard w;
        w.toSavePage(ExportKind::OldFormat);
        // The save dialog is cancelled: save() returns Cancelled, the wizard stays on the save
        // page, and the folder stays empty.
        w.dialogs->answerCancel();
        QCOMPARE(w.wizard.save(), ExportOutcome::Cancelled);
        QCOMPARE(w.dialogs->records().first().title, QStringLiteral("QAV V1.x-Format speichern als.."));
        QCOMPARE(w.wizard.page().page, WizardPage::kSave);
        QVERIFY(w.wizard.SSCommand1()->isEnabled());
        QVERIFY(QDir(w.dir.path()).isEmpty());
    }

    // An existing file: the question; No writes nothing, Yes replaces the file.
    void overwriteQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void overwriteQuestion()
    {
        QFETCH(bool, yes);
        Wizard w;
        const QString p = w.path(QStringLiteral("liste.txt"));
        // An existing file at the target, so the overwrite question comes after the save dialog.
        QVERIFY(writeFile(p, "alt\r\n"));
        w.toSavePage(ExportKind::BirthdayList);
        w.dialogs->answerText(p);
        w.dialogs->answer(yes ? MsgResult::Yes : MsgResult::No);
        QCOMPARE(w.wizard.save(), yes ? ExportOutcome::Written : ExportOutcome::Cancelled);
        const DialogRecord q = w.dialogs->messages().first();
        QCOMPARE(q.title, QStringLiteral("Sammlungen"));
        QCOMPARE(q.text, QStringLiteral("Datei: ") + p +
                             QStringLiteral(" existiert bereits.\n"
                                            "Bestehende Datei überschreiben ?"));
        QCOMPARE(q.icon, MsgIcon::Question);
        QCOMPARE(q.buttons, MsgButtons::YesNo);
        // No is the default button, so Return alone never replaces the file.
        QCOMPARE(q.defaultButton, MsgResult::No);
        QCOMPARE(readBytes(p), yes ? text({"Max Muster, 24.12.1960", "Jörg Weiß, 17.05.----", "Carla, 05.03.1980"})
                                   : QByteArray("alt\r\n"));
        // Only liste.txt is left, hidden files included, so neither answer leaves a temporary file
        // behind.
        QCOMPARE(QDir(w.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"liste.txt"});
    }

    // A link at the export's name (dangling, or to another file of the user): the export
    // replaces the link and never writes through it.
    void plantedLinkIsReplaced_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("dangling link") << true;
        QTest::newRow("link to another file") << false;
    }
    void plantedLinkIsReplaced()
    {
        QFETCH(bool, dangling);
        Wizard w;
        const QString victim = w.path(QStringLiteral("fremd.txt"));
        // The dangling case leaves the link's target absent; the other case gives it content that
        // must survive.
        if (!dangling)
            QVERIFY(writeFile(victim, "fremd\r\n"));
        const QString p = w.path(QStringLiteral("liste.txt"));
        QVERIFY(QFile::link(victim, p));
        w.toSavePage(ExportKind::BirthdayList);
        w.dialogs->answerText(p);
        // A Yes is queued only when the link points at an existing file, for the overwrite
        // question; a dangling link gets no question.
        if (!dangling)
            w.dialogs->answer(MsgResult::Yes);
        QCOMPARE(w.wizard.save(), ExportOutcome::Written);
        // The link itself is replaced by a regular file holding the export.
        QVERIFY(!QFileInfo(p).isSymLink());
        QCOMPARE(readBytes(p), text({"Max Muster, 24.12.1960", "Jörg Weiß, 17.05.----", "Carla, 05.03.1980"}));
        // Writing did not create the dangling link's target, and an existing target keeps its
        // bytes.
        if (dangling)
            QVERIFY(!QFileInfo::exists(victim));
        else
            QCOMPARE(readBytes(victim), QByteArray("fremd\r\n"));
    }

    // Something that is no file in the way (a folder, a FIFO), or no folder at all: the
    // write error box, nothing written, the collection unchanged.
    void writeError_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("detail");
        QTest::newRow("folder") << "folder"
                                << " 75  -  ";
        QTest::newRow("fifo") << "fifo"
                              << " 75  -  ";
        QTest::newRow("missing folder") << "missing"
                                        << " 76  -  ";
    }
    void writeError()
    {
        QFETCH(QString, kind);
        QFETCH(QString, detail);
        Wizard w;
        const QList<CollectorRow> before = w.model.rows();
        QString p = w.path(QStringLiteral("ziel.txt"));
        // A folder or a FIFO stands at the target name, or the target is placed in a folder that
        // does not exist.
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(p));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
        else
            p = w.path(QStringLiteral("fehlt/ziel.txt"));
        w.toSavePage(ExportKind::Database);
        w.dialogs->answerText(p);
        QCOMPARE(w.wizard.save(), ExportOutcome::Failed);
        const QList<DialogRecord> boxes = w.dialogs->messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().title, kWriteErrorTitle);
        QCOMPARE(boxes.first().icon, MsgIcon::Critical);
        // The box starts with the detail text of the row, which differs between an existing
        // non-file and a missing folder.
        QVERIFY2(boxes.first().text.startsWith(detail), qPrintable(boxes.first().text));
        // The box names the file it could not write.
        QVERIFY2(
            boxes.first().text.endsWith(QStringLiteral("\nDatei: ") + p +
                                        QStringLiteral("\n\nBeheben Sie den Fehler und versuchen Sie es erneut !")),
            qPrintable(boxes.first().text));
        // Rows and modified flag are as before, and nothing was opened.
        QCOMPARE(w.model.rows(), before);
        QVERIFY(!w.model.isModified());
        QVERIFY(w.opened.isEmpty());
        const QFileInfo target(p);
        // A missing target still does not exist; a folder or FIFO is still there and is not a
        // regular file.
        QVERIFY(kind == QLatin1String("missing") ? !target.exists() : !target.isFile());
        // No regular or hidden file, such as a temporary one, is left in the folder.
        QCOMPARE(QDir(w.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    // A full disk part way through: the box, the old file as it was, no temporary file
    // left, the collection unchanged.
    void fullDisk()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("liste.txt"));
        QVERIFY(writeFile(p, "alt\r\n"));
        CollectionModel model;
        QList<CollectorRow> rows;
        // 2000 rows of at least 40 bytes each give far more than the 4096-byte limit set in the
        // child, so the write fails part way through.
        for (int i = 0; i < 2000; ++i)
            rows << makeRow(QStringLiteral("Name %1").arg(i), QStringLiteral("01.02.1960"),
                            QStringLiteral("Wassermann"), 56, QStringLiteral("eine längere Bemerkung"));
        model.appendRows(rows);
        model.setModified(false);
        // Runs in a child process, so the file size limit and the ignored signal never touch the
        // test process; each non-zero code names the check that failed.
        const int code = runInChild([&] {
            ScopedDialogs dialogs;
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 10;
            ExportWizard wizard(model, nullptr);
            // Opening a file after a failed save would end the child with code 11.
            wizard.setOpener([](const QString &) { ::_exit(11); });
            wizard.Check3()->setChecked(true);
            // Three steps lead to the save page from the first page with the wizard's own preset
            // option.
            wizard.next();
            wizard.next();
            wizard.next();
            dialogs->answerText(p);
            // The target exists, so the first box is the overwrite question, answered Yes; the
            // write error box is therefore the second.
            dialogs->answer(MsgResult::Yes);
            if (wizard.save() != ExportOutcome::Failed)
                return 12;
            const QList<DialogRecord> boxes = dialogs->messages();
            if (boxes.size() != 2 || boxes.at(1).title != kWriteErrorTitle || boxes.at(1).icon != MsgIcon::Critical)
                return 13;
            if (model.rows() != rows || model.isModified())
                return 14;
            return 0;
        });
        QCOMPARE(code, 0);
        // The old file keeps its bytes and no temporary file remains beside it.
        QCOMPARE(readBytes(p), QByteArray("alt\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"liste.txt"});
    }

    // The window's place from "ExportTOP"/"ExportLEFT" (clamped to the screen) and back.
    void position_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("placed");
        QTest::newRow("inside") << 1500 << 15000 << 4320 << 1500;
        // Negative values go to 0.
        QTest::newRow("negative") << -300 << 15000 << 4320 << 0;
        // A value beyond the screen is pulled back to screen minus window: 15000 − 4320 = 10680.
        QTest::newRow("beyond the screen") << 16000 << 15000 << 4320 << 10680;
        // A value of exactly the screen's size is not beyond it and stays.
        QTest::newRow("at the screen's edge stays") << 15000 << 15000 << 4320 << 15000;
    }
    void position()
    {
        QFETCH(int, stored);
        QFETCH(int, screen);
        QFETCH(int, window);
        QFETCH(int, placed);
        QCOMPARE(ClampedPosition(stored, screen, window), placed);
    }
    void positionStoredWhenClosed()
    {
        clearSettings();
        QVERIFY(WriteSetting(QStringLiteral("Sammler"), QStringLiteral("ExportTOP"), QStringLiteral("-500")));
        QVERIFY(WriteSetting(QStringLiteral("Sammler"), QStringLiteral("ExportLEFT"), QStringLiteral("1500")));
        CollectionModel model;
        ExportWizard wizard(model, nullptr);
        QCOMPARE(wizard.windowTitle(), QStringLiteral("Export der Sammlung"));
        // TOP −500 is clamped to 0, and LEFT 1500 twips is converted to pixels.
        QCOMPARE(wizard.pos(), QPoint(twipsToPx(1500), 0));
        wizard.move(twipsToPx(3000), twipsToPx(600));
        // The spy shows the wizard emits closed once when closed with "B&eenden".
        QSignalSpy closed(&wizard, &ExportWizard::closed);
        wizard.show();
        QTest::mouseClick(wizard.cmdEnde(), Qt::LeftButton);
        QCOMPARE(closed.size(), 1);
        // The stored values went through pixels and back, so they are compared with the rounded
        // pxToTwips(twipsToPx(…)) and not with 600 and 3000.
        QCOMPARE(readText(setting::collector::ExportTOP), QString::number(pxToTwips(twipsToPx(600))));
        QCOMPARE(readText(setting::collector::ExportLEFT), QString::number(pxToTwips(twipsToPx(3000))));
    }
};

QTEST_MAIN(ExportTest)
#include "test_export.moc"
