/*
 * Checks the reading and writing of collection files, in which each record is five comma-separated
 * fields (name, date, a third text, the symbol number and a remark), stored in Windows-1252 with
 * CR LF after every record. Single records go through formatRecord and parseRecord, and whole
 * files through writeCollection, readCollection and CollectionReader. The reader's next() decodes
 * a whole record, while nextDate() takes only the date but must give the same outcome, code and
 * line number. Further cases cover block-wise file reading, failed saves that must leave the old
 * file untouched, the stored form of an unknown year, backup names and the code page.
 */
#include "core/collectionfile.h"
#include "core/cp1252.h"
#include "core/entrydate.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace qav;

namespace {
// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The date-only reading must give what the full reading gives, field for field: the same
// code, the same date text, and the same date once interpreted.
void compareDateOnlyWithFullRecord(const QByteArray &line)
{
    CollectionEntry entry;
    QByteArrayView date;
    // parseRecord is the reference, and parseRecordDate must return the same code for the same raw
    // bytes, whether that code is 0 or an error.
    const int code = parseRecord(line, entry);
    QCOMPARE(parseRecordDate(line.constData(), line.size(), date), code);
    // For a bad record only the codes are compared, because nothing is required of the date view
    // then.
    if (code != 0)
        return;
    // The date bytes must decode to exactly the full record's date text. EntryDate must then judge
    // the byte form and the decoded text alike, so an impossible date gives no value in both
    // readings.
    QCOMPARE(fromCp1252(date.data(), date.size()), entry.date);
    QCOMPARE(EntryDate::parseCp1252(date), EntryDate::parse(entry.date));
}
} // namespace

// Each private slot is a separate Qt Test case. m_dir is one temporary folder shared by all of
// them, so each case writes a file of its own name into it.
class CollectionFileTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void workedExampleByteForByte()
    {
        const CollectionEntry e{"Hochzeitstag", "05.03.1960", "Fische", 12, "Eltern"};
        const QByteArray expected = "\"Hochzeitstag\",\"05.03.1960\",\"Fische\",12,\"Eltern\"";
        // Worked count: quoted name plus comma is 14+1 = 15, quoted date plus comma is 12+1 = 13,
        // quoted third text plus comma is 8+1 = 9, the bare symbol 12 plus comma is 3, and the
        // quoted remark is 8, so 15+13+9+3+8 = 48. The number is written without quotes, and
        // serializeCollection adds CR LF after the record.
        QCOMPARE(expected.size(), 48);
        QCOMPARE(serializeCollection({e}), expected + "\r\n");

        CollectionEntry open = e;
        // An unknown year, shown as four dashes, is written to the file as 3333; unknownYearRule
        // checks both directions of this mapping.
        open.date = "05.03.----";
        QCOMPARE(formatRecord(open), QByteArray("\"Hochzeitstag\",\"05.03.3333\",\"Fische\",12,\"Eltern\""));
    }

    void writeAndReadBackThroughTheFile()
    {
        // The third entry has only empty texts and a negative symbol, to show that empty fields
        // and a minus sign survive the round trip.
        const QList<CollectionEntry> entries = {
            {QString::fromUtf8("Jürgen Weiß"), "01.02.1970", QString::fromUtf8("Wassermann"), 3,
             "Anrufen, nicht schreiben"},
            {QString::fromUtf8("Großmutter Käthe"), "29.02.1964", "Fische", 56, ""},
            {"", "", "", -5, ""},
        };
        const QString path = m_dir.filePath("roundtrip.qav");
        // writeCollection returns 0 on success and an error code otherwise.
        QCOMPARE(writeCollection(path, entries), 0);
        const QByteArray bytes = readBytes(path);
        // Umlauts and ß are single bytes of Windows-1252.
        QVERIFY(bytes.contains("J\xFCrgen Wei\xDF"));
        QVERIFY(bytes.contains("Gro\xDFmutter K\xE4the"));
        // The empty record lies between two CR LF: four empty quoted texts and the bare -5, so it
        // is neither dropped nor merged with its neighbours.
        QVERIFY(bytes.contains("\r\n\"\",\"\",\"\",-5,\"\"\r\n"));
        // No blank line, neither between records nor at the end.
        QVERIFY(!bytes.contains("\r\n\r\n"));
        QVERIFY(bytes.endsWith("\"\"\r\n"));
        // Three records give exactly three CR LF, one after each record including the last.
        QCOMPARE(bytes.count("\r\n"), 3);

        const ReadResult back = readCollection(path);
        QVERIFY(!back.error);
        // Reading back must give equal entries, so the conversion to Windows-1252 and back loses
        // none of these characters.
        QCOMPARE(back.entries, entries);
    }

    void quotesAndLineBreaksCannotBreakARecord()
    {
        const CollectionEntry e{"Der \"Chef\"", "01.01.2000", "Steinbock", 1, "Zeile1\r\nZeile2"};
        const QByteArray line = formatRecord(e);
        // Double quotes inside a text become single quotes, and CR and LF each become one blank,
        // so the remark gets two blanks between the words. The record stays one line of five
        // fields and parses back; the change is one-way, since the name then reads with single
        // quotes.
        QCOMPARE(line, QByteArray("\"Der 'Chef'\",\"01.01.2000\",\"Steinbock\",1,\"Zeile1  Zeile2\""));
        CollectionEntry back;
        QCOMPARE(parseRecord(line, back), 0);
        QCOMPARE(back.name, QString("Der 'Chef'"));
        QCOMPARE(back.symbol, qint16(1));
    }

    void readsHandMadeVariations_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("symbol");
        QTest::addColumn<QString>("remark");
        // Rows a reader must accept: a comma inside quotes stays text, unquoted fields read as
        // their text, and blanks around fields and around the number are skipped. A trailing comma
        // gives an empty remark, -32768 (the smallest qint16) is allowed, and high bytes decode to
        // the characters given in the row.
        QTest::newRow("plain") << QByteArray("\"A\",\"01.02.2003\",\"Wassermann\",7,\"r\"") << "A"
                               << "01.02.2003" << 7 << "r";
        QTest::newRow("comma in remark") << QByteArray("\"A\",\"01.02.2003\",\"\",7,\"x, y\"") << "A"
                                         << "01.02.2003" << 7 << "x, y";
        QTest::newRow("empty fields") << QByteArray("\"\",\"\",\"\",1,\"\"") << ""
                                      << "" << 1 << "";
        QTest::newRow("unquoted fields") << QByteArray("Anna,24.12.----,Steinbock,2,Heiligabend") << "Anna"
                                         << "24.12.----" << 2 << "Heiligabend";
        QTest::newRow("blanks around") << QByteArray("\"A\" , \"01.02.2003\", \"\" , 12 ,\"r\"") << "A"
                                       << "01.02.2003" << 12 << "r";
        QTest::newRow("empty unquoted remark") << QByteArray("\"A\",\"01.02.2003\",\"\",7,") << "A"
                                               << "01.02.2003" << 7 << "";
        QTest::newRow("negative symbol") << QByteArray("\"A\",\"01.02.2003\",\"\",-32768,\"\"") << "A"
                                         << "01.02.2003" << -32768 << "";
        QTest::newRow("windows-1252 high bytes")
            << QByteArray("\"\x80 \xE4\xF6\xFC\",\"01.02.2003\",\"\",1,\"\x96\"") << QString::fromUtf8("€ äöü")
            << "01.02.2003" << 1 << QString::fromUtf8("–");
    }
    void readsHandMadeVariations()
    {
        QFETCH(QByteArray, line);
        CollectionEntry e;
        // Code 0 means a good record with every field filled from the line.
        QCOMPARE(parseRecord(line, e), 0);
        QTEST(e.name, "name");
        QTEST(e.date, "date");
        QTEST(int(e.symbol), "symbol");
        QTEST(e.remark, "remark");
    }

    void badRecordsHaveTheirCode_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("code");
        // Fewer than five fields give 62; a comma inside quotes does not separate, so the third
        // row has only two fields. A symbol that is not a whole number (letters, empty, a
        // fraction) gives 13. A whole number outside -32768..32767 gives 6, even when it is too
        // long for any integer type.
        QTest::newRow("four fields") << QByteArray("\"A\",\"01.02.2003\",\"\",7") << 62;
        QTest::newRow("one field") << QByteArray("\"A\"") << 62;
        QTest::newRow("comma inside quotes is no separator") << QByteArray("\"A,B,C,D\",\"01.02.2003\"") << 62;
        QTest::newRow("symbol is text") << QByteArray("\"A\",\"01.02.2003\",\"\",x7,\"\"") << 13;
        QTest::newRow("symbol empty") << QByteArray("\"A\",\"01.02.2003\",\"\",,\"\"") << 13;
        QTest::newRow("symbol fraction") << QByteArray("\"A\",\"01.02.2003\",\"\",1.5,\"\"") << 13;
        QTest::newRow("symbol too large") << QByteArray("\"A\",\"01.02.2003\",\"\",32768,\"\"") << 6;
        QTest::newRow("symbol too small") << QByteArray("\"A\",\"01.02.2003\",\"\",-32769,\"\"") << 6;
        QTest::newRow("symbol huge") << QByteArray("\"A\",\"01.02.2003\",\"\",99999999999999999999,\"\"") << 6;
    }
    void badRecordsHaveTheirCode()
    {
        QFETCH(QByteArray, line);
        CollectionEntry e;
        QTEST(parseRecord(line, e), "code");
    }

    // The controller reads only the date of each record; it must see the same records,
    // codes and dates as a reader of the whole record.
    void dateOnlyReadingAgreesWithFullRecord_data()
    {
        QTest::addColumn<QByteArray>("line");
        // Most rows are bad records or odd dates, because the helper compares the codes for all
        // rows and the dates only for good ones. The \xA0 and \x85 rows check which high bytes
        // around the date count as blanks, and "bad date, good record" has an impossible date
        // inside a record that still parses.
        QTest::newRow("plain") << QByteArray("\"A\",\"01.02.2003\",\"Wassermann\",7,\"r\"");
        QTest::newRow("commas inside quotes") << QByteArray("\"A, B\",\"01.02.2003\",\",\",7,\"x, y\"");
        QTest::newRow("comma inside quotes is no separator") << QByteArray("\"A,B,C,D\",\"01.02.2003\"");
        QTest::newRow("text behind the closing quote") << QByteArray("\"A\"x,\"01.02.2003\"y,\"\",7,\"\"");
        QTest::newRow("unterminated quote") << QByteArray("\"A\",\"01.02.2003,\"\",7,\"\"");
        QTest::newRow("unterminated last field") << QByteArray("\"A\",\"01.02.2003\",\"\",7,\"r");
        QTest::newRow("unquoted fields") << QByteArray("Anna,24.12.----,Steinbock,2,Heiligabend");
        QTest::newRow("blanks around") << QByteArray(" \"A\" , \"01.02.2003\" , \"\" , 12 ,\"r\" ");
        QTest::newRow("blanks inside the date") << QByteArray("\"A\",\" 01.02.2003\t\",\"\",1,\"\"");
        QTest::newRow("no-break spaces around the date") << QByteArray("\"A\",\"\xA0"
                                                                       "01.02.2003\xA0\",\"\",1,\"\"");
        QTest::newRow("ellipsis byte is no blank") << QByteArray("\"A\",\"\x85"
                                                                 "01.02.2003\",\"\",1,\"\"");
        QTest::newRow("four fields") << QByteArray("\"A\",\"01.02.2003\",\"\",7");
        QTest::newRow("one field") << QByteArray("\"A\"");
        QTest::newRow("empty line") << QByteArray("");
        QTest::newRow("six fields") << QByteArray("\"A\",\"01.02.2003\",\"\",7,\"\",\"mehr\"");
        QTest::newRow("symbol is text") << QByteArray("\"A\",\"01.02.2003\",\"\",x7,\"\"");
        QTest::newRow("symbol empty") << QByteArray("\"A\",\"01.02.2003\",\"\",,\"\"");
        QTest::newRow("symbol quoted") << QByteArray("\"A\",\"01.02.2003\",\"\",\"7\",\"\"");
        QTest::newRow("symbol too large") << QByteArray("\"A\",\"01.02.2003\",\"\",32768,\"\"");
        QTest::newRow("symbol too small") << QByteArray("\"A\",\"01.02.2003\",\"\",-32769,\"\"");
        QTest::newRow("bad date, good record") << QByteArray("\"A\",\"31.02.2003\",\"\",1,\"\"");
        QTest::newRow("CR left inside") << QByteArray("\"A\",\"01.02.2003\r\",\"\",1,\"\"");
        QTest::newRow("LF left inside") << QByteArray("\"A\",\"01.02.2003\",\"\",1,\"\"\n");
        QTest::newRow("windows-1252 bytes") << QByteArray("\"\x80 \xE4\xF6\xFC\",\"01.02.2003\",\"\xDF\",1,\"\x96\"");
        QTest::newRow("unknown year") << QByteArray("\"A\",\"24.12.----\",\"\",1,\"\"");
        QTest::newRow("unknown year stored") << QByteArray("\"A\",\"29.02.3333\",\"\",1,\"\"");
        QTest::newRow("unknown year, 29 February") << QByteArray("\"A\",\"29.02.----\",\"\",1,\"\"");
        QTest::newRow("dashes in a longer year") << QByteArray("\"A\",\"24.12.1----\",\"\",1,\"\"");
        QTest::newRow("dashes alone") << QByteArray("\"A\",\"----\",\"\",1,\"\"");
        QTest::newRow("short date") << QByteArray("\"A\",\"1.2.345\",\"\",1,\"\"");
        QTest::newRow("year 99") << QByteArray("\"A\",\"1.2.99\",\"\",1,\"\"");
        QTest::newRow("year 10000") << QByteArray("\"A\",\"1.2.10000\",\"\",1,\"\"");
        QTest::newRow("three dots") << QByteArray("\"A\",\"1.2.3.4567\",\"\",1,\"\"");
        QTest::newRow("no day") << QByteArray("\"A\",\".02.2003\",\"\",1,\"\"");
        QTest::newRow("day 00") << QByteArray("\"A\",\"00.02.2003\",\"\",1,\"\"");
        QTest::newRow("signed day") << QByteArray("\"A\",\"+1.02.2003\",\"\",1,\"\"");
        QTest::newRow("empty date") << QByteArray("\"A\",\"\",\"\",1,\"\"");
    }
    void dateOnlyReadingAgreesWithFullRecord()
    {
        QFETCH(QByteArray, line);
        compareDateOnlyWithFullRecord(line);
    }

    // Lines put together at random from the pieces the cases above are made of: the two
    // readings must never disagree.
    void dateOnlyReadingAgreesOnRandomLines()
    {
        // These are the bytes and fragments the rows above are made of. The fixed seed gives the
        // same 20000 lines on every run, each made of 1 to 23 pieces because bounded(1, 24)
        // excludes 24.
        const char *const pieces[] = {"\"", ",", " ", "\t", "\xA0", "\x85", "\xE4", ".",    "-", "----",
                                      "0",  "1", "2", "9",  "12",   "29",   "3333", "2003", "x", "\r"};
        QRandomGenerator random(20260313);
        for (int i = 0; i < 20000; ++i) {
            QByteArray line;
            const int count = random.bounded(1, 24);
            for (int k = 0; k < count; ++k)
                line += pieces[random.bounded(int(std::size(pieces)))];
            compareDateOnlyWithFullRecord(line);
            // A QCOMPARE that fails inside the helper returns only from the helper, so the failure
            // is caught here to stop the loop and show the line. The percent-encoding makes
            // control and high bytes readable and leaves blanks, commas, dots, dashes and quotes
            // as they are.
            if (QTest::currentTestFailed())
                QFAIL(("the readings disagree on: " + line.toPercentEncoding(" ,.-\"")).constData());
        }
        // Date fields alone, most of them near a real date.
        const char *const blanks[] = {"", "", "", " ", "\t", "\xA0", "\x85", "\x0B"};
        // Alongside real day and month numbers the lists hold bad forms: three digits, an empty
        // number, a letter, a sign, a trailing no-break byte, short and five-digit years, and
        // dashes in the wrong count.
        const char *const numbers[] = {"1", "01", "29", "31", "00", "13", "123", "", "x", "+1", "2\xA0"};
        const char *const years[] = {"2003", "1960", "----", "3333", "99", "100", "1----", "10000", "---", "2024"};
        int valid = 0;
        for (int i = 0; i < 20000; ++i) {
            auto pick = [&random](const auto &list) { return QByteArray(list[random.bounded(int(std::size(list)))]); };
            // bounded(8) is nonzero seven times in eight, so usually a dot separates day and month
            // (otherwise a comma), and usually a dot separates month and year (otherwise the two
            // run together).
            const QByteArray date = pick(blanks) + pick(numbers) + (random.bounded(8) ? "." : ",") + pick(numbers) +
                                    (random.bounded(8) ? "." : "") + pick(years) + pick(blanks);
            const auto fromBytes = EntryDate::parseCp1252(date);
            // Reading the bytes directly must give the same optional date as decoding them first
            // and parsing the text.
            QCOMPARE(fromBytes, EntryDate::parse(fromCp1252(date)));
            valid += fromBytes.has_value();
        }
        // More than 200 valid dates out of 20000 shows the generator produced good dates too, so
        // the comparison was not only ever between two empty results.
        QVERIFY(valid > 200); // the comparison saw good dates as well as bad ones
    }

    // Reading only the dates walks the lines as the full reading does: the same records,
    // the same codes, the same line numbers, and it goes on after a bad record; the record
    // of a date read is decoded whole on request.
    void dateOnlyReaderWalksTheSameLines()
    {
        const QByteArray data = "\"A\",\"01.01.2000\",\"\",1,\"\"\r\n"
                                "\r\n"
                                "\"kurz\",\"02.01.2000\"\n"
                                "  \r"
                                "\"C\",\"03.01.----\",\"\",x,\"\"\r"
                                "\"D\",\"04.01.2000\",\"\",40000,\"\"\r\n"
                                "\"E\",\"05.01.2000\",\"\",5,\"a,b\"";
        CollectionReader full, dates;
        full.setData(data);
        dates.setData(data);
        CollectionEntry entry;
        QByteArrayView date;
        // Eight steps go past the five non-blank records, so both readers must also agree after
        // the end has been reached.
        for (int step = 0; step < 8; ++step) {
            const bool gotFull = full.next(entry);
            QCOMPARE(dates.nextDate(date), gotFull);
            QCOMPARE(dates.error().code, full.error().code);
            QCOMPARE(dates.lineNumber(), full.lineNumber());
            QCOMPARE(dates.atEnd(), full.atEnd());
            if (gotFull) {
                QCOMPARE(fromCp1252(date.data(), date.size()), entry.date);
                // The whole record of the line read last, as the full reading gave it.
                CollectionEntry decoded;
                // decodeLast decodes the whole record whose date nextDate returned last, and it
                // must equal what next() gave for that line.
                dates.decodeLast(decoded);
                QVERIFY(decoded == entry);
            }
        }
        QVERIFY(dates.atEnd());
        // The failed calls after the end leave the view on the last date read.
        QCOMPARE(fromCp1252(date.data(), date.size()), QString("05.01.2000"));
    }

    // The file is read in blocks: a line or a line end cut by a block's end must read as
    // when the whole file is in memory, with the same records, codes and line numbers.
    void blockEndsCutNoRecord_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<int>("shift"); // where the first line end lies from the block's end
        for (const char *end : {"\r\n", "\n", "\r"})
            for (int shift : {-3, -2, -1, 0, 1, 2})
                QTest::addRow("%s at block end %+d", QByteArray(end).toPercentEncoding().constData(), shift)
                    << QByteArray(end) << shift;
    }
    void blockEndsCutNoRecord()
    {
        QFETCH(QByteArray, lineEnd);
        QFETCH(int, shift);
        // The file is made so that its first line end starts exactly shift bytes from the end of
        // the reader's block.
        const qsizetype block = CollectionReader::kReadBlock;
        const QByteArray head = "\"A\",\"01.01.2000\",\"\",1,\"";
        const QByteArray tail = "\"";
        // head, filler and tail add up to block+shift bytes, so the first line end begins at
        // offset block+shift. With CR LF and shift -1, the CR is the block's last byte and the LF
        // the next block's first; with shift 0 the whole line end opens the next block.
        QByteArray data = head + QByteArray(block + shift - head.size() - tail.size(), 'a') + tail + lineEnd;
        data += "\"B\",\"02.01.2000\",\"\",2,\"\"" + lineEnd;
        data += lineEnd; // a blank line
        // This remark is longer than two blocks, so one line spans three blocks.
        data += "\"lang\",\"03.01.2000\",\"\",3,\"" + QByteArray(2 * block + 7, 'l') + "\"" + lineEnd;
        data += "\"kurz\",\"04.01.2000\"" + lineEnd;
        data += "\"E\",\"05.01.2000\",\"\",5,\"e\"";
        const QString path = m_dir.filePath("bloecke.qav");
        QVERIFY(test::writeFile(path, data));

        CollectionReader fromFile, inMemory;
        QVERIFY(fromFile.open(path));
        inMemory.setData(data);
        CollectionEntry a, b;
        QByteArrayView date;
        QStringList names;
        // Lines: A 1, B 2, blank 3, lang 4, kurz 5 (too few fields), E 6. Seven steps therefore
        // reach the end and read once more past it.
        for (int step = 0; step < 7; ++step) {
            const bool got = inMemory.next(a);
            QCOMPARE(fromFile.next(b), got);
            QCOMPARE(fromFile.error().code, inMemory.error().code);
            QCOMPARE(fromFile.lineNumber(), inMemory.lineNumber());
            QCOMPARE(fromFile.atEnd(), inMemory.atEnd());
            // Entries are compared on failed steps too, so a failed read must leave the entry the
            // same in both readers.
            QCOMPARE(b, a);
            if (got)
                names << a.name;
        }
        QCOMPARE(names, QStringList({"A", "B", "lang", "E"}));
        QCOMPARE(a.remark, QString("e"));
        QVERIFY(fromFile.atEnd());

        // The date-only reading of the same file gives the same dates.
        CollectionReader dates;
        QVERIFY(dates.open(path));
        QStringList seen;
        for (int step = 0; step < 7; ++step)
            if (dates.nextDate(date))
                seen << fromCp1252(date.data(), date.size());
        QCOMPARE(seen, QStringList({"01.01.2000", "02.01.2000", "03.01.2000", "05.01.2000"}));
        QCOMPARE(readCollection(path).errorLine, 5);
    }

    void shortLineIsItsOwnErrorAndDoesNotSwallowTheNext()
    {
        CollectionReader reader;
        reader.setData("\"A\",\"01.01.2000\",\"\",1,\"\"\r\n"
                       "\"kurz\",\"02.01.2000\"\r\n"
                       "\"C\",\"03.01.2000\",\"\",3,\"\"\r\n");
        CollectionEntry e;
        QVERIFY(reader.next(e));
        QCOMPARE(e.name, QString("A"));
        QVERIFY(!reader.next(e));
        QCOMPARE(reader.error().code, 62);
        QCOMPARE(reader.lineNumber(), 2);
        QVERIFY(reader.next(e)); // the reader can go on: the next line is whole
        QCOMPARE(e.name, QString("C"));
        QCOMPARE(e.symbol, qint16(3));
        QVERIFY(!reader.next(e));
        // Returning false at the end of the data is not an error.
        QVERIFY(!reader.error());
    }

    void lineEndsAndBlankLines()
    {
        CollectionReader reader;
        // LF alone, a blank line, and a last line without CR LF are all read.
        reader.setData("\"A\",\"01.01.2000\",\"\",1,\"\"\n\r\n   \r\n\"B\",\"02.01.2000\",\"\",2,\"x\"");
        CollectionEntry e;
        QStringList names;
        while (reader.next(e))
            names << e.name;
        QVERIFY(!reader.error());
        QCOMPARE(names, QStringList({"A", "B"}));
        // The last line has no line end and still reads whole.
        QCOMPARE(e.remark, QString("x"));
    }

    // A lone CR ends a line as CR LF and LF do; CR LF is one line end, not two.
    void everyLineEndEndsARecord_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("lines");
        const QByteArray a = "\"A\",\"01.01.2000\",\"\",1,\"\"";
        const QByteArray b = "\"B\",\"02.01.2000\",\"\",2,\"\"";
        const QByteArray c = "\"C\",\"03.01.2000\",\"\",3,\"x\"";
        const QStringList abc{"A", "B", "C"};
        QTest::newRow("CR LF") << a + "\r\n" + b + "\r\n" + c + "\r\n" << abc << 3;
        QTest::newRow("LF") << a + "\n" + b + "\n" + c + "\n" << abc << 3;
        QTest::newRow("CR") << a + "\r" + b + "\r" + c + "\r" << abc << 3;
        QTest::newRow("CR, none after the last") << a + "\r" + b + "\r" + c << abc << 3;
        QTest::newRow("mixed") << a + "\r" + b + "\n" + c + "\r\n" << abc << 3;
        QTest::newRow("CR CR LF: a blank line between") << a + "\r\r\n" + b + "\r\r\n" + c << abc << 5;
        QTest::newRow("LF CR: a blank line between") << a + "\n\r" + b + "\n\r" + c << abc << 5;
        QTest::newRow("blank lines of CR") << "\r\r" + a + "\r\r" + b + "\r" + c + "\r\r" << abc << 7;
        QTest::newRow("only a CR") << QByteArray("\r") << QStringList() << 1;
    }
    void everyLineEndEndsARecord()
    {
        QFETCH(QByteArray, data);
        CollectionReader reader;
        reader.setData(data);
        CollectionEntry e;
        QStringList names;
        QList<qint16> symbols;
        while (reader.next(e)) {
            names << e.name;
            symbols << e.symbol;
        }
        QVERIFY(!reader.error());
        QTEST(names, "names");
        if (!names.isEmpty()) {
            QCOMPARE(symbols, (QList<qint16>{1, 2, 3}));
            QCOMPARE(e.remark, QString("x")); // no line end left in the last field
        }
        const QString path = m_dir.filePath("zeilenenden.qav");
        QVERIFY(test::writeFile(path, data));
        // The same bytes read from a file through readCollection must give the same number of
        // entries as the in-memory reader.
        const ReadResult r = readCollection(path);
        QVERIFY(!r.error);
        QCOMPARE(r.entries.size(), names.size());
        QTEST(reader.lineNumber(), "lines");
    }

    // With CR line ends a bad record is still its own line and the next one is whole.
    void badRecordWithCrLineEnds()
    {
        CollectionReader reader;
        // Every line ends in a lone CR, so the short middle line must still end at its own CR and
        // not run into C.
        reader.setData("\"A\",\"01.01.2000\",\"\",1,\"\"\r\"kurz\",\"02.01.2000\"\r\"C\",\"03.01.2000\",\"\",3,\"\"\r");
        CollectionEntry e;
        QVERIFY(reader.next(e));
        QVERIFY(!reader.next(e));
        QCOMPARE(reader.error().code, 62);
        QCOMPARE(reader.lineNumber(), 2);
        QVERIFY(reader.next(e));
        QCOMPARE(e.name, QString("C"));
    }

    void emptyFileIsAnEmptyCollection()
    {
        const QString path = m_dir.filePath("leer.qav");
        QVERIFY(test::writeFile(path, {}));
        // An empty file is no error and gives no entries.
        const ReadResult r = readCollection(path);
        QVERIFY(!r.error);
        QVERIFY(r.entries.isEmpty());
    }

    void openFailuresHaveTheirCode()
    {
        CollectionReader reader;
        QVERIFY(!reader.open(m_dir.filePath("fehlt.qav")));
        // A missing file in an existing folder gives 53. A path through a missing folder gives 76,
        // both when opening and when writing.
        QCOMPARE(reader.error().code, 53);
        QVERIFY(!reader.open(m_dir.filePath("kein/Ordner/fehlt.qav")));
        QCOMPARE(reader.error().code, 76);
        QCOMPARE(writeCollection(m_dir.filePath("kein/Ordner/neu.qav"), {}), 76);
    }

    void failedWriteLeavesTheOldFileWhole()
    {
        const QString path = m_dir.filePath("schutz.qav");
        QCOMPARE(writeCollection(path, {{"Alt", "01.01.2000", "", 1, ""}}), 0);
        const QByteArray before = readBytes(path);
        // The folder loses its write permission, so no file can be created or renamed in it. The
        // permission is given back before any check, so the temporary folder can still be removed
        // afterwards.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const int code = writeCollection(path, {{"Neu", "02.02.2000", "", 2, ""}});
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Where the process may write despite the folder's mode, the save succeeds and the case
        // cannot be tested.
        if (code == 0)
            QSKIP("running with rights that ignore folder permissions");
        // The failed save leaves the old file byte for byte as it was.
        QCOMPARE(readBytes(path), before);
    }

    // A full disk, made in a child process whose file size limit cuts the new file short
    // (SIGXFSZ ignored, so the write fails instead of ending the process): below Qt's
    // write buffer of 16 KiB the bytes only reach the disk when flushed, above it they are
    // written at once. Either way the save fails with its code and the old file stays.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("entries");
        // A limit of -1 stands for the full size minus one byte, which is worked out below once
        // the size is known.
        QTest::addColumn<int>("limit"); // bytes the new file may reach
        QTest::newRow("small, nothing fits") << 20 << 0;
        QTest::newRow("small, cut mid-record") << 20 << 300;
        QTest::newRow("small, all but the last byte") << 20 << -1;
        QTest::newRow("just below the buffer, cut") << 200 << 9000;
        QTest::newRow("large, cut mid-record") << 1000 << 20000;
        QTest::newRow("large, all but the last byte") << 1000 << -1;
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(int, entries);
        QFETCH(int, limit);
        QList<CollectionEntry> list;
        for (int i = 0; i < entries; ++i)
            list.append({QString("Eintrag %1").arg(i), "01.02.1970", "Wassermann", 3, "Bemerkung, lang genug"});
        const qsizetype size = serializeCollection(list).size();
        if (limit < 0)
            limit = int(size - 1);
        QVERIFY(limit < size);
        // This ensures the 1000-entry rows cross Qt's 16384-byte buffer and the 20- and 200-entry
        // rows stay below it, so both write paths are run.
        QCOMPARE(size > 16384, entries >= 1000);

        const QString path = m_dir.filePath("voll.qav");
        QCOMPARE(writeCollection(path, {{"Alt", "01.01.2000", "", 1, "bleibt"}}), 0);
        const QByteArray before = readBytes(path);
        // The limit is set inside the child, so only the child is cut short. A return of 100, when
        // setrlimit fails, is neither accepted code.
        const int code = test::runInChild([&] {
            const rlim_t bytes = rlim_t(limit);
            const rlimit fileSize{bytes, bytes};
            if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
                return 100;
            // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending
            // the child.
            std::signal(SIGXFSZ, SIG_IGN);
            return writeCollection(path, list);
        });
        // Either code is accepted, since where the failure shows depends on whether the bytes were
        // written at once or only on flushing.
        QVERIFY2(code == err::DeviceIo || code == err::DiskFull, qPrintable(QString::number(code)));
        QCOMPARE(readBytes(path), before);
        // No temporary file is left behind.
        QCOMPARE(QDir(m_dir.path()).entryList({"voll*"}, QDir::Files | QDir::Hidden), QStringList{"voll.qav"});
        // Without the limit the same save succeeds.
        QCOMPARE(writeCollection(path, list), 0);
        // In the parent, with no limit, the same save succeeds and the file has exactly the size
        // serializeCollection gave.
        QCOMPARE(readBytes(path).size(), size);
    }

    void unknownYearRule()
    {
        // Four dashes are stored as 3333, and 3333 is shown as four dashes again; any other year
        // passes unchanged both ways.
        QCOMPARE(storedDateText("24.12.----"), QString("24.12.3333"));
        QCOMPARE(storedDateText("24.12.1990"), QString("24.12.1990"));
        QCOMPARE(shownDateText("24.12.3333"), QString("24.12.----"));
        QCOMPARE(shownDateText("24.12.1990"), QString("24.12.1990"));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("backup");
        QTest::addColumn<QString>("kind");
        // The backup path swaps the file name's last extension for .qvb, or appends .qvb when the
        // file name has no dot (a dot in a folder name does not count), and a .qvb path is its own
        // backup. In every row the kind is the path's last three characters in upper case.
        QTest::newRow("collection") << "/home/a/Familie.qav"
                                    << "/home/a/Familie.qvb"
                                    << "QAV";
        QTest::newRow("upper case") << "/home/a/unbenannt.QAV"
                                    << "/home/a/unbenannt.qvb"
                                    << "QAV";
        QTest::newRow("no dot") << "/home/a/Familie"
                                << "/home/a/Familie.qvb"
                                << "LIE";
        QTest::newRow("dot in folder") << "/home/a.b/Familie"
                                       << "/home/a.b/Familie.qvb"
                                       << "LIE";
        QTest::newRow("two dots") << "/x/Fam.2024.qav"
                                  << "/x/Fam.2024.qvb"
                                  << "QAV";
        QTest::newRow("backup") << "/x/Fam.qvb"
                                << "/x/Fam.qvb"
                                << "QVB";
    }
    void fileNames()
    {
        QFETCH(QString, path);
        QTEST(backupPathFor(path), "backup");
        QTEST(fileKind(path), "kind");
    }

    void symbolsOutsideTheRangeShowAs56()
    {
        // Symbols 1 to 56 are shown as they are, and any other value (0, 57, negative) is shown as
        // 56.
        QCOMPARE(shownSymbol(1), 1);
        QCOMPARE(shownSymbol(56), 56);
        QCOMPARE(shownSymbol(0), 56);
        QCOMPARE(shownSymbol(57), 56);
        QCOMPARE(shownSymbol(-3), 56);
    }

    void codePageIsExactForEveryByte()
    {
        // All 256 byte values must survive the conversion to text and back unchanged.
        QByteArray all(256, 0);
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        QCOMPARE(toCp1252(fromCp1252(all)), all);
        // A character with no Windows-1252 byte is written as a question mark.
        QCOMPARE(toCp1252(QString::fromUtf8("→")), QByteArray("?"));
    }
};

QTEST_GUILESS_MAIN(CollectionFileTest)
#include "test_collectionfile.moc"
