/*
 * Maps each list column to the setting that stores its width, and moves the output window's values
 * between the settings store and plain structs. load reads every value with the defaults the
 * readers apply. SaveWindowSettings writes the window's values through one batch that is committed
 * as a whole.
 */
#include "outputsettings.h"

#include "core/settings.h"

namespace qav {

const Setting &widthSetting(Column c)
{
    // Every Column value has its case; the return after the switch only answers a value outside
    // the enum.
    switch (c) {
    case Column::Name: return setting::output::Header1;
    case Column::Date: return setting::output::Header2;
    case Column::Span: return setting::output::Header3;
    case Column::Weekday: return setting::output::HeaderWoTag;
    case Column::Age: return setting::output::Header4;
    case Column::Zodiac: return setting::output::HeaderSZ;
    case Column::Remark: return setting::output::HeaderREM;
    case Column::ElapsedDays: return setting::output::HeaderVergang1;
    case Column::ElapsedWeeks: return setting::output::HeaderVergang2;
    case Column::ElapsedMonths: return setting::output::HeaderVergang3;
    }
    return setting::output::Header1;
}

OutputSettings OutputSettings::load(const QDate &today)
{
    namespace out = setting::output;
    OutputSettings s;
    s.playSound = readSwitch(out::SoundAtLoad);
    s.sound0 = readText(out::Sound0);
    // Anything but a whole number: the window state as it was when last closed.
    s.startState = readWholeNumber(out::StartQAV).value_or(-1);
    s.standardCollection = readText(out::Standardsammlung);
    s.scan.remarkOn = readSwitch(out::Rem, SwitchTest::IsTrue);
    s.scan.elapsedOn = readSwitch(out::Vergangenes, SwitchTest::IsTrue);
    s.scan.weekdayOn = readSwitch(out::Wochentag, SwitchTest::IsTrue);
    s.scan.zodiacOn = readSwitch(out::Sternzeichen, SwitchTest::IsTrue);
    s.previewDays = readPreviewDays();
    const QString lookBack = readText(out::VersaeumtePruefen);
    // One stored text sets both flags: "1" turns lookBack on, a false value sets lookBackOff, and
    // any other text leaves both false.
    s.lookBack = switchIs(lookBack, SwitchTest::IsOne);
    s.lookBackOff = switchIs(lookBack, SwitchTest::IsFalse);
    // Symbols are on only when NoBild reads as exactly 0; a missing or non-numeric value gives an
    // empty optional, which compares unequal.
    s.scan.symbolsShown = readWholeNumber(out::NoBild) == 0;
    s.lastcall = readDate(out::Lastcall, today);
    // readDate can still yield an invalid date, so today fills in.
    if (!s.lastcall.isValid())
        s.lastcall = today;
    s.widthTwips = readNumber(out::Breite);
    s.heightTwips = readNumber(out::Hoch);
    s.windowState = int(readNumber(out::Windowstate));
    s.background = qint64(readNumber(out::Hintergrund));
    s.fontName = readText(out::FontName);
    s.fontSize = readNumber(out::FontSize);
    s.bold = readNumber(out::FontFett) != 0;
    s.italic = readNumber(out::FontKursiv) != 0;
    s.fontColour = qint64(readNumber(out::FontFarbe));
    // Only the columns the switches show get a width; one that was never stored is listed so that
    // the window fits it to its contents.
    for (Column c : columnsFor(s.scan)) {
        s.widthsTwips[c] = readNumber(widthSetting(c));
        if (!isStored(widthSetting(c)))
            s.unsizedColumns.append(c);
    }
    return s;
}

QFont OutputSettings::font() const
{
    QFont f(fontName);
    if (fontSize > 0)
        f.setPointSizeF(fontSize);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

bool SaveWindowSettings(const WindowValues &v)
{
    namespace out = setting::output;
    SettingsBatch batch;
    batch.setNumber(out::Left, v.leftTwips)
        .setNumber(out::Top, v.topTwips)
        .setNumber(out::Breite, v.widthTwips)
        .setNumber(out::Hoch, v.heightTwips)
        .setNumber(out::Windowstate, v.windowState)
        .setNumber(out::Hintergrund, v.background)
        .setNumber(out::FontFarbe, v.fontColour)
        .set(out::FontName, v.font.family())
        .set(out::FontSize, QString::number(v.font.pointSizeF()))
        .setSwitch(out::FontFett, v.font.bold())
        .setSwitch(out::FontKursiv, v.font.italic());
    for (const auto &[column, width] : v.widthsTwips)
        batch.setNumber(widthSetting(column), width);
    // Lastcall is in the same batch, so the day and the window values are committed together.
    batch.setDate(out::Lastcall, v.today);
    return batch.commit();
}

} // namespace qav
