#include "core/dates.h"
#include "core/entrydate.h"

#include <QTest>

using namespace qav;

class DatesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsesDayMonthYear_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("plain") << "05.03.1997" << QDate(1997, 3, 5);
        QTest::newRow("short day and month") << "5.3.1997" << QDate(1997, 3, 5);
        QTest::newRow("blanks around") << " 05.03.1997 " << QDate(1997, 3, 5);
        QTest::newRow("unknown year stored") << "24.12.3333" << QDate(3333, 12, 24);
        QTest::newRow("leap day") << "29.02.2000" << QDate(2000, 2, 29);
        QTest::newRow("year 100") << "01.01.0100" << QDate(100, 1, 1);
        QTest::newRow("year 9999") << "31.12.9999" << QDate(9999, 12, 31);
        QTest::newRow("no leap day") << "29.02.1900" << QDate();
        QTest::newRow("31 April") << "31.04.1997" << QDate();
        QTest::newRow("month 13") << "01.13.1997" << QDate();
        QTest::newRow("day 0") << "00.01.1997" << QDate();
        QTest::newRow("year 99") << "01.01.99" << QDate();
        QTest::newRow("year 0099") << "01.01.0099" << QDate();
        QTest::newRow("unknown year shown") << "24.12.----" << QDate();
        QTest::newRow("letters") << "ab.cd.efgh" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("iso") << "1997-03-05" << QDate();
        QTest::newRow("sign") << "+5.03.1997" << QDate();
    }
    void parsesDayMonthYear()
    {
        QFETCH(QString, text);
        QTEST(parseDayMonthYear(text), "date");
    }

    void zodiacBoundaries_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("sign");
        const struct {
            int d1, m1;
            const char *before;
            int d2, m2;
            const char *after;
        } edges[] = {
            {20, 1, "Steinbock", 21, 1, "Wassermann"}, {19, 2, "Wassermann", 20, 2, "Fische"},
            {20, 3, "Fische", 21, 3, "Widder"},        {20, 4, "Widder", 21, 4, "Stier"},
            {21, 5, "Stier", 22, 5, "Zwillinge"},      {21, 6, "Zwillinge", 22, 6, "Krebs"},
            {23, 7, "Krebs", 24, 7, "Löwe"},           {23, 8, "Löwe", 24, 8, "Jungfrau"},
            {23, 9, "Jungfrau", 24, 9, "Waage"},       {23, 10, "Waage", 24, 10, "Skorpion"},
            {22, 11, "Skorpion", 23, 11, "Schütze"},   {21, 12, "Schütze", 22, 12, "Steinbock"},
        };
        for (const auto &e : edges) {
            QTest::addRow("%02d.%02d", e.d1, e.m1) << e.d1 << e.m1 << QString::fromUtf8(e.before);
            QTest::addRow("%02d.%02d", e.d2, e.m2) << e.d2 << e.m2 << QString::fromUtf8(e.after);
        }
        QTest::newRow("01.01") << 1 << 1 << "Steinbock";
        QTest::newRow("31.12") << 31 << 12 << "Steinbock";
        QTest::newRow("29.02") << 29 << 2 << "Fische";
    }
    void zodiacBoundaries()
    {
        QFETCH(int, day);
        QFETCH(int, month);
        QTEST(ZodiacName(ZodiacSign(day, month)), "sign");
        // The year plays no part: the unknown year gives the sign of day and month.
        QCOMPARE(ZodiacSign(QDate(3333, month, day == 29 && month == 2 ? 28 : day)),
                 ZodiacSign(day == 29 && month == 2 ? 28 : day, month));
    }

    void zodiacNames()
    {
        QCOMPARE(ZodiacName(1), QString("Wassermann"));
        QCOMPARE(ZodiacName(12), QString("Steinbock"));
        QCOMPARE(ZodiacName(0), QString());
        QCOMPARE(ZodiacName(13), QString());
    }

    void fiftyFormatsOnTheFifthOfMarch1997()
    {
        const QStringList expected = {
            "5. Mär. 97",
            "5. Mär. 97 (Mi.)",
            "5. Mär. 97 (Mittwoch)",
            "5. Mär. 1997",
            "5. Mär. 1997 (Mi.)",
            "5. Mär. 1997 (Mittwoch)",
            "5. März  97",
            "5. März  97 (Mi.)",
            "5. März  97 (Mittwoch)",
            "5. März  1997",
            "5. März  1997 (Mi.)",
            "5. März  1997 (Mittwoch)",
            "5.03.97",
            "5.03.97 (Mi.)",
            "5.03.97 (Mittwoch)",
            "5.03.1997",
            "5.03.1997 (Mi.)",
            "5.03.1997 (Mittwoch)",
            "05. März  1997 (Mi.)",
            "05. März  1997 (Mittwoch)",
            "05.03.97",
            "05.03.97 (Mi.)",
            "05.03.97 (Mittwoch)",
            "05.03.1997",
            "05.03.1997 (Mi.)",
            "05.03.1997 (Mittwoch)",
            "Mi., 5. Mär.97",
            "Mi., 5. Mär.1997",
            "Mi., 5. März 97",
            "Mi., 5. März 1997",
            "Mi., 5.03.97",
            "Mi., 5.03.1997",
            "Mi., 05. Mär.97",
            "Mi., 05. Mär.1997",
            "Mi., 05. März 97",
            "Mi., 05. März 1997",
            "Mi., 05.03.97",
            "Mi., 05.03.1997",
            "Mittwoch, 5. Mär.97",
            "Mittwoch, 5. Mär.1997",
            "Mittwoch, 5. März 97",
            "Mittwoch, 5. März 1997",
            "Mittwoch, 5.03.97",
            "Mittwoch, 5.03.1997",
            "Mittwoch, 05. Mär.97",
            "Mittwoch, 05. Mär.1997",
            "Mittwoch, 05. März 97",
            "Mittwoch, 05. März 1997",
            "Mittwoch, 05.03.97",
            "Mittwoch, 05.03.1997",
        };
        const QStringList &formats = dateFormats();
        QCOMPARE(formats.size(), 50);
        QCOMPARE(formats.at(3), QString("d. mmm. yyyy"));
        QCOMPARE(formats.at(6), QString("d. mmmm  yy"));
        for (int i = 0; i < formats.size(); ++i)
            QCOMPARE(formatDate(QDate(1997, 3, 5), formats.at(i), DateNames::german()), expected.at(i));
    }

    void formatCodesAndLiterals_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::newRow("single m is no code") << QDate(2000, 1, 9) << "d.m.yy"
                                             << "9.m.00";
        QTest::newRow("literals kept") << QDate(2000, 1, 9) << "[dd/mm] 'yy Uhr"
                                       << "[09/01] '00 Uhr";
        QTest::newRow("upper case codes") << QDate(2000, 1, 9) << "DD.MM.YYYY"
                                          << "09.01.2000";
        QTest::newRow("unknown year") << QDate(3333, 12, 24) << "dd.mm.yyyy"
                                      << "24.12.3333";
        QTest::newRow("Sunday") << QDate(2026, 12, 13) << "dddd ddd"
                                << "Sonntag So";
        QTest::newRow("December") << QDate(2026, 12, 13) << "mmmm mmm"
                                  << "Dezember Dez";
        QTest::newRow("empty") << QDate(2026, 12, 13) << ""
                               << "";
    }
    void formatCodesAndLiterals()
    {
        QFETCH(QDate, date);
        QFETCH(QString, pattern);
        QTEST(formatDate(date, pattern, DateNames::german()), "text");
    }

    // Only the listed codes are codes: a single "m", a single "y" and "yyy" stay as they
    // are; longer runs are cut into pieces of four from the left.
    void onlyTheListedCodesAreCodes_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        // Thursday, 5 March 1964.
        QTest::newRow("d.m.y") << "d.m.y"
                               << "5.m.y";
        QTest::newRow("yyy") << "dd.mm.yyy"
                             << "05.03.yyy";
        QTest::newRow("every run of d")
            << "d|dd|ddd|dddd|ddddd|dddddd|ddddddd|dddddddd"
            << "5|05|Do|Donnerstag|Donnerstag5|Donnerstag05|DonnerstagDo|DonnerstagDonnerstag";
        QTest::newRow("every run of m") << "m|mm|mmm|mmmm|mmmmm|mmmmmm|mmmmmmm|mmmmmmmm"
                                        << "m|03|Mär|März|Märzm|März03|MärzMär|MärzMärz";
        QTest::newRow("every run of y") << "y|yy|yyy|yyyy|yyyyy|yyyyyy|yyyyyyy|yyyyyyyy"
                                        << "y|64|yyy|1964|1964y|196464|1964yyy|19641964";
        QTest::newRow("upper case literals keep their case") << "D.M.Y YYY"
                                                             << "5.M.Y YYY";
        QTest::newRow("mixed case run") << "Yy mM"
                                        << "64 03";
        QTest::newRow("other letters") << "Tag d, Jahr yyyy"
                                       << "Tag 5, Jahr 1964";
        QTest::newRow("letters next to codes") << "dy my ym"
                                               << "5y my ym";
    }
    void onlyTheListedCodesAreCodes()
    {
        QFETCH(QString, pattern);
        QTEST(formatDate(QDate(1964, 3, 5), pattern, DateNames::german()), "text");
    }

    void namesOfTheCLocaleAreGerman()
    {
        // Tests run with LANG=C: the system names are the German ones.
        QCOMPARE(formatDate(QDate(1997, 3, 5), "dddd, d. mmmm yyyy"), QString("Mittwoch, 5. März 1997"));
    }

    // The window of days around a reference date: the worked examples of the check, the
    // year end bridged in both directions, and 29 February in common years.
    void occurrence_data()
    {
        QTest::addColumn<QDate>("ref");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("month");
        QTest::addColumn<QDate>("occurrence");
        QTest::addColumn<int>("span");
        QTest::addColumn<bool>("due");
        const QDate r(1997, 3, 10);
        QTest::newRow("same day") << r << 7 << 10 << 3 << QDate(1997, 3, 10) << 0 << true;
        QTest::newRow("last day of window") << r << 7 << 17 << 3 << QDate(1997, 3, 17) << 7 << true;
        QTest::newRow("one past the window") << r << 7 << 18 << 3 << QDate(1997, 3, 18) << 8 << false;
        QTest::newRow("yesterday looking ahead") << r << 7 << 9 << 3 << QDate(1998, 3, 9) << 364 << false;
        QTest::newRow("look back 7") << r << -7 << 3 << 3 << QDate(1997, 3, 3) << 7 << true;
        QTest::newRow("tomorrow looking back") << r << -7 << 11 << 3 << QDate(1996, 3, 11) << 364 << false;
        QTest::newRow("N = 0 today") << r << 0 << 10 << 3 << QDate(1997, 3, 10) << 0 << true;
        QTest::newRow("N = 0 tomorrow") << r << 0 << 11 << 3 << QDate(1997, 3, 11) << 1 << false;
        QTest::newRow("N = 0 24 December") << QDate(1997, 12, 24) << 0 << 24 << 12 << QDate(1997, 12, 24) << 0 << true;
        QTest::newRow("over new year ahead") << QDate(1997, 12, 28) << 7 << 2 << 1 << QDate(1998, 1, 2) << 5 << true;
        QTest::newRow("over new year back") << QDate(1997, 1, 2) << -7 << 31 << 12 << QDate(1996, 12, 31) << 2 << true;
        QTest::newRow("look-back ref 31.12")
            << QDate(1996, 12, 28) << 7 << 31 << 12 << QDate(1996, 12, 31) << 3 << true;
        QTest::newRow("look-back ref 1.1") << QDate(1996, 12, 28) << 7 << 1 << 1 << QDate(1997, 1, 1) << 4 << true;
        QTest::newRow("29.02 in a leap year") << QDate(2000, 2, 25) << 7 << 29 << 2 << QDate(2000, 2, 29) << 4 << true;
        QTest::newRow("29.02 in a common year") << QDate(1997, 2, 25) << 7 << 29 << 2 << QDate(1997, 3, 1) << 4 << true;
        QTest::newRow("29.02 on 1 March") << QDate(1997, 3, 1) << 0 << 29 << 2 << QDate(1997, 3, 1) << 0 << true;
        QTest::newRow("29.02 looking back") << QDate(1997, 3, 3) << -7 << 29 << 2 << QDate(1997, 3, 1) << 2 << true;
        QTest::newRow("29.02 back into leap year")
            << QDate(2001, 2, 10) << -28 << 29 << 2 << QDate(2000, 2, 29) << 347 << false;
        QTest::newRow("28 days ahead") << r << 28 << 7 << 4 << QDate(1997, 4, 7) << 28 << true;
        QTest::newRow("28 days back") << r << -28 << 10 << 2 << QDate(1997, 2, 10) << 28 << true;
    }
    void occurrence()
    {
        QFETCH(QDate, ref);
        QFETCH(int, days);
        QFETCH(int, day);
        QFETCH(int, month);
        const Occurrence o = occurrenceFor(day, month, ref, days);
        QTEST(o.date, "occurrence");
        QTEST(o.span, "span");
        QTEST(o.due, "due");
    }

    // The date of an entry: the unknown-year rule, validity and the two texts.
    void entryDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year"); // 0: unknown
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("known year") << "05.03.1997" << true << 5 << 3 << 1997 << "05.03.1997"
                                    << "05.03.1997";
        QTest::newRow("short day and month") << "5.3.1997" << true << 5 << 3 << 1997 << "05.03.1997"
                                             << "05.03.1997";
        QTest::newRow("blanks around") << " 24.12.---- " << true << 24 << 12 << 0 << "24.12.3333"
                                       << "24.12.----";
        QTest::newRow("unknown year shown") << "24.12.----" << true << 24 << 12 << 0 << "24.12.3333"
                                            << "24.12.----";
        QTest::newRow("unknown year stored") << "24.12.3333" << true << 24 << 12 << 0 << "24.12.3333"
                                             << "24.12.----";
        QTest::newRow("stored with a blank behind") << "24.12.3333 " << true << 24 << 12 << 0 << "24.12.3333"
                                                    << "24.12.----";
        QTest::newRow("29.02 of the unknown year") << "29.02.----" << true << 29 << 2 << 0 << "29.02.3333"
                                                   << "29.02.----";
        QTest::newRow("29.02.3333") << "29.02.3333" << true << 29 << 2 << 0 << "29.02.3333"
                                    << "29.02.----";
        QTest::newRow("29.02 of a leap year") << "29.02.1964" << true << 29 << 2 << 1964 << "29.02.1964"
                                              << "29.02.1964";
        QTest::newRow("three-digit year") << "01.01.999" << true << 1 << 1 << 999 << "01.01.0999"
                                          << "01.01.0999";
        QTest::newRow("29.02 of a common year") << "29.02.1997" << false << 0 << 0 << 0 << ""
                                                << "";
        QTest::newRow("30.02 of the unknown year") << "30.02.----" << false << 0 << 0 << 0 << ""
                                                   << "";
        QTest::newRow("31.04") << "31.04.1950" << false << 0 << 0 << 0 << ""
                               << "";
        QTest::newRow("year 99") << "01.01.0099" << false << 0 << 0 << 0 << ""
                                 << "";
        QTest::newRow("two dashes") << "24.12.--" << false << 0 << 0 << 0 << ""
                                    << "";
        QTest::newRow("no date") << "kein Datum" << false << 0 << 0 << 0 << ""
                                 << "";
        QTest::newRow("empty") << "" << false << 0 << 0 << 0 << ""
                               << "";
    }
    void entryDates()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, year);
        const auto date = EntryDate::parse(text);
        QCOMPARE(date.has_value(), valid);
        if (!valid)
            return;
        QVERIFY(date->isValid());
        QTEST(date->day(), "day");
        QTEST(date->month(), "month");
        QCOMPARE(date->hasYear(), year != 0);
        QCOMPARE(date->year(), year ? std::optional<int>(year) : std::nullopt);
        QCOMPARE(date->date(), year ? QDate(year, date->month(), date->day()) : QDate());
        QCOMPARE(date->ageIn(2000), year ? std::optional<int>(2000 - year) : std::nullopt);
        QTEST(date->storedText(), "stored");
        QTEST(date->shownText(), "shown");
        // The stored text reads back as the same date.
        QCOMPARE(EntryDate::parse(date->storedText()), date);
    }

    void entryDateOccurrences()
    {
        // The unknown year does not matter for the occurrence; 29 February counts on into
        // 1 March in a common year, also when the year is unknown.
        const QDate march1(1997, 3, 1);
        QCOMPARE(EntryDate::parse("29.02.----")->occurrence(march1, 0).date, march1);
        QVERIFY(EntryDate::parse("29.02.----")->occurrence(march1, 0).due);
        QVERIFY(EntryDate::parse("29.02.1960")->occurrence(march1, 0).due);
        QCOMPARE(EntryDate::parse("29.02.----")->anniversaryIn(2024), QDate(2024, 2, 29));
        QCOMPARE(EntryDate::parse("24.12.----")->occurrence(QDate(2026, 12, 24), 0).span, 0);
        QCOMPARE(EntryDate::parse("17.03.1960")->occurrence(QDate(1997, 3, 10), 7).span, 7);
        QCOMPARE(EntryDate::parse("17.03.1960")->zodiacSign(), 2);
        // An invalid date has no occurrence.
        QVERIFY(!EntryDate(30, 2).isValid());
        QVERIFY(!EntryDate(30, 2).occurrence(march1, 7).date.isValid());
        QVERIFY(!EntryDate(30, 2).occurrence(march1, 7).due);
        QVERIFY(!EntryDate().isValid());
        // A year of 3333 given as a number is the unknown year too.
        QCOMPARE(EntryDate(24, 12, 3333), EntryDate(24, 12));
        QVERIFY(!EntryDate(24, 12, 3333).hasYear());
    }

    void anniversaryOfALeapDay()
    {
        QCOMPARE(anniversaryIn(29, 2, 2024), QDate(2024, 2, 29));
        QCOMPARE(anniversaryIn(29, 2, 2026), QDate(2026, 3, 1));
        QCOMPARE(anniversaryIn(29, 2, 1900), QDate(1900, 3, 1));
        QCOMPARE(anniversaryIn(28, 2, 2026), QDate(2026, 2, 28));
    }
};

QTEST_GUILESS_MAIN(DatesTest)
#include "test_dates.moc"
