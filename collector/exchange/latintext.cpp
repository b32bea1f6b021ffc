#include "exchange/latintext.h"

#include "core/cp1252.h"

#include <QHash>

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace qav {

namespace {

// The transform is costly to build: one for the program's life (the collector reads on
// one thread).
const icu::Transliterator *transform()
{
    static const std::unique_ptr<icu::Transliterator> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(t) : nullptr;
    }();
    return instance.get();
}

QString transformed(const QString &text)
{
    const icu::Transliterator *t = transform();
    if (!t)
        return {};
    icu::UnicodeString u(reinterpret_cast<const char16_t *>(text.constData()), int32_t(text.size()));
    t->transliterate(u);
    return QString(reinterpret_cast<const QChar *>(u.getBuffer()), u.length());
}

// The modifier letters the transform writes for Arabic ʿayn and hamza (and their kin): an
// apostrophe, as names in Latin letters write them.
bool isApostropheSign(char16_t c)
{
    return c == 0x02BF || c == 0x02BE || c == 0x02BB || c == 0x02BC;
}

// Whether the characters' script knows capital letters (Greek, Cyrillic do; Han, Devanagari,
// Arabic do not).
bool hasCase(const QString &text)
{
    const QList<uint> points = text.toUcs4();
    for (uint c : points)
        if (u_hasBinaryProperty(UChar32(c), UCHAR_CASED))
            return true;
    return false;
}

// Each word starts with a capital letter; a word begins after a blank or hyphen.
void capitaliseWords(QString &text)
{
    bool wordStart = true;
    for (QChar &c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('-')) {
            wordStart = true;
        } else if (c.isLetter()) {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        }
    }
}

// One run of characters the code page does not hold, in Latin letters.
QString latinRun(const QString &run)
{
    // Names repeat their runs over many entries: each is transformed once (the cache is
    // bounded, a file of millions of different names does not make it grow without end).
    static QHash<QString, QString> known;
    if (const auto it = known.constFind(run); it != known.cend())
        return *it;
    QString latin;
    for (QChar ch : transformed(run)) {
        if (isApostropheSign(ch.unicode()))
            latin += QLatin1Char('\'');
        else if (inCp1252(char32_t(ch.unicode())))
            latin += ch;
    }
    if (!hasCase(run))
        capitaliseWords(latin);
    if (known.size() > 100000)
        known.clear();
    known.insert(run, latin);
    return latin;
}

} // namespace

QString LatinForm(char32_t c)
{
    // A name repeats its characters over many entries: each is transformed once.
    static QHash<char32_t, QString> known;
    if (const auto it = known.constFind(c); it != known.cend())
        return *it;
    QString latin;
    // Only what the code page holds; a character the transform leaves as it was has no
    // Latin form.
    for (QChar ch : transformed(QString::fromUcs4(&c, 1)))
        if (inCp1252(char32_t(ch.unicode())))
            latin += ch;
    known.insert(c, latin);
    return latin;
}

QString LatinText(const QString &text, bool *changed)
{
    if (changed)
        *changed = false;
    if (inCp1252(QStringView(text)))
        return text;
    const QString composed = text.normalized(QString::NormalizationForm_C);
    if (inCp1252(QStringView(composed)))
        return composed;
    QString out;
    out.reserve(composed.size());
    QString run;
    const char16_t *p = reinterpret_cast<const char16_t *>(composed.constData());
    const qsizetype n = composed.size();
    for (qsizetype i = 0; i < n; ++i) {
        const bool pair = QChar::isHighSurrogate(p[i]) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]);
        if (!pair && inCp1252(char32_t(p[i]))) {
            if (!run.isEmpty()) {
                out += latinRun(run);
                run.clear();
            }
            out += QChar(p[i]);
            continue;
        }
        run += QChar(p[i]);
        if (pair)
            run += QChar(p[++i]);
        if (changed)
            *changed = true;
    }
    if (!run.isEmpty())
        out += latinRun(run);
    return out;
}

} // namespace qav
