#include "core/collectionfile.h"
#include "core/cp1252.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace qav;

namespace {
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class CollectionFileTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void workedExampleByteForByte()
    {
        const CollectionEntry e{"Hochzeitstag", "05.03.1960", "Fische", 12, "Eltern"};
        const QByteArray expected = "\"Hochzeitstag\",\"05.03.1960\",\"Fische\",12,\"Eltern\"";
        QCOMPARE(expected.size(), 48);
        QCOMPARE(serializeCollection({e}), expected + "\r\n");

        CollectionEntry open = e;
        open.date = "05.03.----";
        QCOMPARE(formatRecord(open), QByteArray("\"Hochzeitstag\",\"05.03.3333\",\"Fische\",12,\"Eltern\""));
    }

    void writeAndReadBackThroughTheFile()
    {
        const QList<CollectionEntry> entries = {
            {QString::fromUtf8("Jürgen Weiß"), "01.02.1970", QString::fromUtf8("Wassermann"), 3,
             "Anrufen, nicht schreiben"},
            {QString::fromUtf8("Großmutter Käthe"), "29.02.1964", "Fische", 56, ""},
            {"", "", "", -5, ""},
        };
        const QString path = m_dir.filePath("roundtrip.qav");
        QCOMPARE(writeCollection(path, entries), 0);
        const QByteArray bytes = readBytes(path);
        // Umlauts and ß are single bytes of Windows-1252.
        QVERIFY(bytes.contains("J\xFCrgen Wei\xDF"));
        QVERIFY(bytes.contains("Gro\xDFmutter K\xE4the"));
        QVERIFY(bytes.contains("\r\n\"\",\"\",\"\",-5,\"\"\r\n"));
        // No blank line, neither between records nor at the end.
        QVERIFY(!bytes.contains("\r\n\r\n"));
        QVERIFY(bytes.endsWith("\"\"\r\n"));
        QCOMPARE(bytes.count("\r\n"), 3);

        const ReadResult back = readCollection(path);
        QVERIFY(!back.error);
        QCOMPARE(back.entries, entries);
    }

    void quotesAndLineBreaksCannotBreakARecord()
    {
        const CollectionEntry e{"Der \"Chef\"", "01.01.2000", "Steinbock", 1, "Zeile1\r\nZeile2"};
        const QByteArray line = formatRecord(e);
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
        const ReadResult r = readCollection(path);
        QVERIFY(!r.error);
        QCOMPARE(r.entries.size(), names.size());
        QTEST(reader.lineNumber(), "lines");
    }

    // With CR line ends a bad record is still its own line and the next one is whole.
    void badRecordWithCrLineEnds()
    {
        CollectionReader reader;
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
        const ReadResult r = readCollection(path);
        QVERIFY(!r.error);
        QVERIFY(r.entries.isEmpty());
    }

    void openFailuresHaveTheirCode()
    {
        CollectionReader reader;
        QVERIFY(!reader.open(m_dir.filePath("fehlt.qav")));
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
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const int code = writeCollection(path, {{"Neu", "02.02.2000", "", 2, ""}});
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (code == 0)
            QSKIP("running with rights that ignore folder permissions");
        QCOMPARE(readBytes(path), before);
    }

    // A full disk, made in a child process whose file size limit cuts the new file short
    // (SIGXFSZ ignored, so the write fails instead of ending the process): below Qt's
    // write buffer of 16 KiB the bytes only reach the disk when flushed, above it they are
    // written at once. Either way the save fails with its code and the old file stays.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("entries");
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
        QCOMPARE(size > 16384, entries >= 1000);

        const QString path = m_dir.filePath("voll.qav");
        QCOMPARE(writeCollection(path, {{"Alt", "01.01.2000", "", 1, "bleibt"}}), 0);
        const QByteArray before = readBytes(path);
        const int code = test::runInChild([&] {
            const rlim_t bytes = rlim_t(limit);
            const rlimit fileSize{bytes, bytes};
            if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
                return 100;
            std::signal(SIGXFSZ, SIG_IGN);
            return writeCollection(path, list);
        });
        QVERIFY2(code == err::DeviceIo || code == err::DiskFull, qPrintable(QString::number(code)));
        QCOMPARE(readBytes(path), before);
        // No temporary file is left behind.
        QCOMPARE(QDir(m_dir.path()).entryList({"voll*"}, QDir::Files | QDir::Hidden), QStringList{"voll.qav"});
        // Without the limit the same save succeeds.
        QCOMPARE(writeCollection(path, list), 0);
        QCOMPARE(readBytes(path).size(), size);
    }

    void unknownYearRule()
    {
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
                                       << "/home/a.qvb"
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
        QCOMPARE(shownSymbol(1), 1);
        QCOMPARE(shownSymbol(56), 56);
        QCOMPARE(shownSymbol(0), 56);
        QCOMPARE(shownSymbol(57), 56);
        QCOMPARE(shownSymbol(-3), 56);
    }

    void codePageIsExactForEveryByte()
    {
        QByteArray all(256, 0);
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        QCOMPARE(toCp1252(fromCp1252(all)), all);
        QCOMPARE(toCp1252(QString::fromUtf8("→")), QByteArray("?"));
    }
};

QTEST_GUILESS_MAIN(CollectionFileTest)
#include "test_collectionfile.moc"
