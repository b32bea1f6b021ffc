#include "latintext.h"

#include "core/cp1252.h"

#include <QHash>

#include <unicode/translit.h>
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

} // namespace

QString LatinForm(char32_t c)
{
    // A name repeats its characters over many entries: each is transformed once.
    static QHash<char32_t, QString> known;
    if (const auto it = known.constFind(c); it != known.cend())
        return *it;
    QString latin;
    if (const icu::Transliterator *t = transform()) {
        icu::UnicodeString text{UChar32(c)};
        t->transliterate(text);
        const QString result = QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
        // Only what the code page holds; a character the transform leaves as it was has
        // no Latin form.
        for (QChar ch : result)
            if (inCp1252(char32_t(ch.unicode())))
                latin += ch;
    }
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
    const char16_t *p = reinterpret_cast<const char16_t *>(composed.constData());
    const qsizetype n = composed.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
            c = QChar::surrogateToUcs4(char16_t(c), p[++i]);
        if (inCp1252(c)) {
            out += QChar(char16_t(c));
            continue;
        }
        out += LatinForm(c);
        if (changed)
            *changed = true;
    }
    return out;
}

} // namespace qav
