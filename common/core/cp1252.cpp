/*
 * Converts between Windows-1252 bytes and UTF-16 text with one 32-entry table for the bytes
 * 0x80..0x9F, where the code page departs from Latin-1; every other byte is its own code point.
 * Decoding indexes the table directly, encoding searches it, and a character without a byte
 * becomes '?'.
 */
#include "core/cp1252.h"

#include <array>

namespace qav {
namespace {

// 0x80..0x9F differ from Latin-1; the five undefined bytes map to themselves (as Windows does).
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char encodeOne(char16_t c)
{
    // ASCII and 0xA0..0xFF need no table, because there the code unit and the byte are the same
    // number.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    // A linear search of 32 entries; a surrogate half is never found, so a character outside the
    // BMP becomes two '?' in toCp1252.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

QString fromCp1252(const char *data, qsizetype size)
{
    QString out(size, Qt::Uninitialized);
    auto *dst = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        dst[i] = (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
    }
    return out;
}

QChar fromCp1252(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    return (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(char16_t(b));
}

bool inCp1252(char32_t c)
{
    if (c > 0xFFFF)
        return false;
    // '?' is tested apart because encodeOne also returns '?' for every character it cannot encode.
    return c == u'?' || encodeOne(char16_t(c)) != '?';
}

bool inCp1252(QStringView text)
{
    for (QChar c : text)
        if (!inCp1252(char32_t(c.unicode())))
            return false;
    return true;
}

QByteArray toCp1252(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    const auto *src = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = encodeOne(src[i]);
    return out;
}

} // namespace qav
