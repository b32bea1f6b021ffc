/*
 * Turns the collector window's stored settings into typed values and writes them back. Every
 * stored number passes through collectorNumber, so it becomes either a finite value or nothing.
 * load fills a CollectorSettings through readText, and column widths also get defaults computed
 * from the list. SaveCollectorSettings gathers the closing values into one SettingsBatch, so they
 * are committed together.
 */
#include "window/collectorsettings.h"

#include "core/settings.h"

#include <cmath>

namespace qav {

std::optional<double> collectorNumber(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    // Unreadable text and a non-finite result both give nothing, so the window keeps its design
    // value.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

std::optional<double> number(const Setting &s)
{
    return collectorNumber(readText(s));
}

std::optional<qint64> colour(const Setting &s)
{
    const std::optional<double> v = number(s);
    // A colour number holds three bytes.
    if (!v || *v < 0 || *v > 0xFFFFFF)
        return std::nullopt;
    return qint64(*v);
}

std::optional<double> columnWidth(const Setting &s, double computedDefault)
{
    // Columns 3 and 4 have no default text: theirs follows the list's width.
    std::optional<double> v =
        isStored(s) ? number(s) : collectorNumber(QString::fromUtf8(s.fallback)).value_or(computedDefault);
    // Example: a list of 390 twips or less gives column 3 a default of 390 / 6 - 65 = 0, which
    // becomes the narrow width here.
    if (v && *v <= 0)
        v = kCollectorNarrowColumnTwips;
    return v;
}

} // namespace

CollectorSettings CollectorSettings::load(double listWidthTwips)
{
    namespace col = setting::collector;
    CollectorSettings s;
    // Only the exact text "1" turns the sound on, and its file is read only then; otherwise sound0
    // stays empty.
    s.playSound = readText(col::Sound) == QLatin1String("1");
    if (s.playSound)
        s.sound0 = readText(col::Sound0);
    s.topTwips = number(col::Top);
    s.leftTwips = number(col::Left);
    s.widthTwips = number(col::Breite);
    s.heightTwips = number(col::Hoch);
    s.background = colour(col::Hintergrund);
    s.fontName = readText(col::FontName);
    s.fontSize = number(col::FontSize);
    // Any text other than "0" turns bold and italic on.
    s.bold = readText(col::FontFett) != QLatin1String("0");
    s.italic = readText(col::FontKursiv) != QLatin1String("0");
    s.fontColour = colour(col::FontFarbe);
    s.standardPath = readText(col::Standardsammlung);
    s.columnTwips[0] = columnWidth(col::Header1, 0);
    s.columnTwips[1] = columnWidth(col::Header2, 0);
    // Example: a 6000-twip list gives column 3 a default of 1000 - 65 = 935 and column 4 a default
    // of 1200.
    s.columnTwips[2] = columnWidth(col::Header3, listWidthTwips / 6 - 65);
    s.columnTwips[3] = columnWidth(col::Header4, listWidthTwips / 5);
    return s;
}

QFont CollectorSettings::font(const QFont &base) const
{
    QFont f = base;
    if (!fontName.trimmed().isEmpty())
        f.setFamily(fontName);
    if (fontSize && *fontSize > 0 && *fontSize <= 1000)
        f.setPointSizeF(*fontSize);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

double clampedPlace(double stored, double screenExtent, double windowExtent)
{
    // Example: a stored 20000 on a 15360-twip screen with an 8000-twip window gives 7360; a stored
    // -50 gives 0.
    if (stored < 0)
        return 0;
    if (stored > screenExtent)
        return screenExtent - windowExtent;
    return stored;
}

bool SaveCollectorSettings(const CollectorWindowValues &v)
{
    namespace col = setting::collector;
    SettingsBatch batch;
    batch.setNumber(col::Left, v.leftTwips)
        .setNumber(col::Top, v.topTwips)
        .setNumber(col::Breite, v.widthTwips)
        .setNumber(col::Hoch, v.heightTwips)
        .setNumber(col::Hintergrund, v.background)
        .setNumber(col::FontFarbe, v.fontColour)
        .set(col::FontName, v.font.family())
        .set(col::FontSize, QString::number(v.font.pointSizeF()))
        .setSwitch(col::FontFett, v.font.bold())
        .setSwitch(col::FontKursiv, v.font.italic());
    const Setting *headers[] = {&col::Header1, &col::Header2, &col::Header3, &col::Header4};
    for (int i = 0; i < 4; ++i) {
        // Ten significant digits keep fractional twips, such as 2461.606, as they are.
        const double w = v.columnTwips[size_t(i)] < 1 ? kCollectorNarrowColumnTwips : v.columnTwips[size_t(i)];
        batch.set(*headers[i], QString::number(w, 'g', 10));
    }
    // Nothing reaches the store before commit, and its answer is returned as it stands.
    return batch.commit();
}

} // namespace qav
