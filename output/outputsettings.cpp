#include "outputsettings.h"

#include "core/settings.h"

namespace qav {

namespace {
double number(const QString &section, const char *key, double fallback)
{
    // A stored text that is no number falls back to the default instead of failing the load.
    bool ok = false;
    const double v =
        ReadSetting(section, QLatin1String(key), QString::number(fallback, 'g', 17)).trimmed().toDouble(&ok);
    return ok ? v : fallback;
}
QString text(const char *section, const char *key, const QString &fallback)
{
    return ReadSetting(QLatin1String(section), QLatin1String(key), fallback);
}
} // namespace

bool settingTruth(const QString &t)
{
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    if (ok)
        return v != 0;
    return t.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool settingIsFalse(const QString &t)
{
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    if (ok)
        return v == 0;
    return t.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

const char *widthKey(Column c)
{
    switch (c) {
    case Column::Name: return key::Header1;
    case Column::Date: return key::Header2;
    case Column::Span: return key::Header3;
    case Column::Weekday: return key::HeaderWoTag;
    case Column::Age: return key::Header4;
    case Column::Zodiac: return key::HeaderSZ;
    case Column::Remark: return key::HeaderREM;
    case Column::ElapsedDays: return key::HeaderVergang1;
    case Column::ElapsedWeeks: return key::HeaderVergang2;
    case Column::ElapsedMonths: return key::HeaderVergang3;
    }
    return key::Header1;
}

OutputSettings OutputSettings::load(const QDate &today)
{
    OutputSettings s;
    const QString browser = QLatin1String(section::Browser);
    const QString ausgabe = QLatin1String(section::Ausgabe);
    s.playSound = text(section::Browser, key::Sound, QString()) == QLatin1String("1");
    s.sound0 = text(section::Browser, key::Sound0, QString());
    bool ok = false;
    s.startState = text(section::Browser, key::StartQAV, QStringLiteral("0")).trimmed().toInt(&ok);
    if (!ok)
        s.startState = -1;
    s.standardCollection = text(section::Browser, key::Standardsammlung, QStringLiteral("Jahrestage.qav"));
    s.scan.remarkOn = settingTruth(text(section::Browser, key::Rem, QStringLiteral("true")));
    s.scan.elapsedOn = settingTruth(text(section::Browser, key::Vergangenes, QStringLiteral("true")));
    s.scan.weekdayOn = settingTruth(text(section::Browser, key::Wochentag, QStringLiteral("true")));
    s.scan.zodiacOn = settingTruth(text(section::Browser, key::Sternzeichen, QStringLiteral("true")));
    s.previewDays = qBound(-28, int(number(browser, key::Basisvorschau, 7)), 28);
    const QString lookBack = text(section::Browser, key::VersaeumtePruefen, QStringLiteral("1"));
    s.lookBack = lookBack == QLatin1String("1");
    s.lookBackOff = settingIsFalse(lookBack);
    const int noBild = text(section::Browser, key::NoBild, QStringLiteral("1")).trimmed().toInt(&ok);
    s.scan.symbolsShown = ok && noBild == 0;
    s.lastcall = parseSettingDate(text(section::Ausgabe, key::Lastcall, settingDateText(today)));
    if (!s.lastcall.isValid())
        s.lastcall = today;
    s.widthTwips = number(ausgabe, key::Breite, 8100);
    s.heightTwips = number(ausgabe, key::Hoch, 5895);
    s.windowState = int(number(ausgabe, key::Windowstate, 1));
    s.background = qint64(number(ausgabe, key::Hintergrund, 16777215));
    s.fontName = text(section::Ausgabe, key::FontName, QStringLiteral("Courier New"));
    s.fontSize = number(ausgabe, key::FontSize, 8);
    s.bold = number(ausgabe, key::FontFett, 0) != 0;
    s.italic = number(ausgabe, key::FontKursiv, 0) != 0;
    s.fontColour = qint64(number(ausgabe, key::FontFarbe, 0));
    for (Column c : columnsFor(s.scan)) {
        const double fallback = c == Column::Name ? 100 : c == Column::Date ? 200 : 300;
        s.widthsTwips[c] = number(ausgabe, widthKey(c), fallback);
        if (!SettingsStore::instance().contains(QLatin1String(section::Ausgabe), QLatin1String(widthKey(c))))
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

void SaveWindowSettings(const WindowValues &v)
{
    const QString a = QLatin1String(section::Ausgabe);
    auto put = [&](const char *key, const QString &value) { WriteSetting(a, QLatin1String(key), value); };
    put(key::Left, QString::number(v.leftTwips));
    put(key::Top, QString::number(v.topTwips));
    put(key::Breite, QString::number(v.widthTwips));
    put(key::Hoch, QString::number(v.heightTwips));
    put(key::Windowstate, QString::number(v.windowState));
    put(key::Hintergrund, QString::number(v.background));
    put(key::FontFarbe, QString::number(v.fontColour));
    put(key::FontName, v.font.family());
    put(key::FontSize, QString::number(v.font.pointSizeF()));
    put(key::FontFett, v.font.bold() ? QStringLiteral("1") : QStringLiteral("0"));
    put(key::FontKursiv, v.font.italic() ? QStringLiteral("1") : QStringLiteral("0"));
    for (const auto &[column, width] : v.widthsTwips)
        put(widthKey(column), QString::number(width));
    put(key::Lastcall, settingDateText(v.today));
}

QString readDateFormat()
{
    return ReadSetting(QLatin1String(section::Browser), QLatin1String(key::Datumformatierung),
                       QStringLiteral("dd.mm.yyyy"));
}

} // namespace qav
