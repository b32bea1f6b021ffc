#pragma once

#include "core/dates.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <optional>

namespace qav {

// The date of a collection entry: day and month, and the year unless the user left it
// open. An open year is stored as 3333 and shown as "----"; every reader takes "----"
// in a file for 3333. Everything that interprets an entry's date goes through here.
class EntryDate {
public:
    EntryDate() = default; // not valid
    // A year of 3333 (or none) is the unknown year.
    EntryDate(int day, int month, std::optional<int> year = std::nullopt);

    // "dd.mm.yyyy" (day and month of one or two digits, a year of three or four; blanks
    // around are ignored) with "----" or 3333 for the unknown year. nullopt when the text
    // is no date: the day does not exist in that month and year, or the year lies outside
    // 100..9999. 29 February of the unknown year counts: 3333 is only a mark there.
    static std::optional<EntryDate> parse(const QString &text);
    // The same for the undecoded bytes of a collection's date field (Windows-1252): the
    // same result as parse(fromCp1252(bytes)), without building a text.
    static std::optional<EntryDate> parseCp1252(QByteArrayView bytes);

    bool isValid() const;
    int day() const { return m_day; }
    int month() const { return m_month; }
    bool hasYear() const { return m_year != 0; }
    std::optional<int> year() const;
    // The date itself; invalid when the year is unknown.
    QDate date() const;

    // "dd.mm.yyyy" as the file holds it ("dd.mm.3333" for the unknown year).
    QString storedText() const;
    // "dd.mm.yyyy" as the lists show it ("dd.mm.----" for the unknown year).
    QString shownText() const;

    // The anniversary in `year`; 29 February counts on into 1 March in a common year.
    QDate anniversaryIn(int year) const;
    // The anniversary nearest to `ref` in the window of `days` (see occurrenceFor).
    Occurrence occurrence(const QDate &ref, int days) const;
    // Years from the date to its anniversary in `year`; nullopt for the unknown year.
    std::optional<int> ageIn(int year) const;
    // Sign number 1..12 of day and month.
    int zodiacSign() const { return ZodiacSign(m_day, m_month); }

    bool operator==(const EntryDate &) const = default;

private:
    int m_day = 0;
    int m_month = 0;
    int m_year = 0; // 0: unknown
};

} // namespace qav
