#include "centresettings.h"

#include "core/dates.h"
#include "core/settings.h"
#include "numberrules.h"

#include <cmath>

namespace qav {

namespace {

namespace z = setting::centre;

const Setting &soundSetting(int slot)
{
    static const Setting *const slots[CentreSettings::kSoundSlots] = {&z::Sound0, &z::Sound1, &z::Sound2};
    return *slots[slot];
}

void takeCheck(int &box, const Setting &setting)
{
    if (const std::optional<int> value = checkValue(readText(setting)))
        box = *value;
}

} // namespace

int CentreSettings::dateFormatIndex() const
{
    return int(dateFormats().indexOf(dateFormat));
}

std::optional<int> checkValue(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < Unchecked || value > Greyed)
        return std::nullopt;
    return value;
}

std::optional<int> outputWindowOption(const QString &state)
{
    const double value = numericValue(state);
    for (int option : {3, 2, 1, 0})
        if (value == option)
            return option;
    return std::nullopt;
}

void LoadSettings(CentreSettings &v)
{
    v.standardCollection = readText(z::Standardsammlung);
    v.previewDays = readText(z::Basisvorschau);
    takeCheck(v.sound, z::Sound);
    takeCheck(v.lookBack, z::VersaeumtePruefen);
    // Selecting an option sets the value to the option's own; a text that selects none is kept.
    v.outputWindowState = readText(z::StartQAV);
    if (const std::optional<int> option = outputWindowOption(v.outputWindowState))
        v.outputWindowState = QString::number(*option);
    takeCheck(v.idleTest, z::Leerlauftest);
    takeCheck(v.idleTestQuestion, z::LeerlauftestSA);
    takeCheck(v.dateControl, z::Datumkontrolle);
    takeCheck(v.multipleControl, z::MultiLLTest);
    v.maxCollections = readText(z::MaxSam);
    takeCheck(v.remark, z::Rem);
    takeCheck(v.elapsed, z::Vergangenes);
    takeCheck(v.weekday, z::Wochentag);
    takeCheck(v.zodiac, z::Sternzeichen);

    // The date format: an index of the list selects its entry. Where none is selected the
    // combo box shows the format the output uses, so that a format typed by the user (stored
    // with the index -1) survives the next save instead of being replaced by an empty one.
    bool ok = false;
    const int index = readText(z::Datumformat).trimmed().toInt(&ok);
    if (ok && index >= 0 && index < dateFormats().size())
        v.dateFormat = dateFormats().at(index);
    else if ((ok && index == -1) || v.dateFormatIndex() < 0)
        v.dateFormat = readText(z::Datumformatierung);

    takeCheck(v.symbolsHidden, z::NoBild);
    takeCheck(v.controllerStatus, z::ShowLLT);
    for (int slot = 0; slot < CentreSettings::kSoundSlots; ++slot)
        v.soundFiles[size_t(slot)] = readText(soundSetting(slot));
}

SettingsBatch settingsBatch(const CentreSettings &v)
{
    SettingsBatch batch;
    batch.setNumber(z::Left, v.leftTwips)
        .setNumber(z::Top, v.topTwips)
        .setNumber(z::ShowLLT, v.controllerStatus)
        .set(z::Standardsammlung, v.standardCollection)
        .setNumber(z::Basisvorschau, previewDaysToStore(v.previewDays))
        .setNumber(z::Sound, v.sound)
        .setNumber(z::VersaeumtePruefen, v.lookBack)
        .set(z::StartQAV, v.outputWindowState)
        .setNumber(z::NoBild, v.symbolsHidden)
        .setNumber(z::Leerlauftest, v.idleTest)
        .setNumber(z::LeerlauftestSA, v.idleTestQuestion)
        .setNumber(z::Datumkontrolle, v.dateControl)
        .setNumber(z::MultiLLTest, v.multipleControl)
        .set(z::MaxSam, v.maxCollections)
        .setNumber(z::Rem, v.remark)
        .setNumber(z::Wochentag, v.weekday)
        .setNumber(z::Sternzeichen, v.zodiac)
        .setNumber(z::Vergangenes, v.elapsed)
        .setNumber(z::Datumformat, v.dateFormatIndex())
        .set(z::Datumformatierung, v.dateFormat);
    for (int slot = 0; slot < CentreSettings::kSoundSlots; ++slot)
        batch.set(soundSetting(slot), v.soundFiles[size_t(slot)]);
    return batch;
}

bool SaveSettings(const CentreSettings &values)
{
    return settingsBatch(values).commit();
}

int clampWindowEdge(const QString &storedTwips, int screenStart, int screenExtent, int windowExtent,
                    double twipsPerPixel)
{
    const double twips = numericValue(storedTwips);
    double px = twipsPerPixel > 0 ? std::round(twips / twipsPerPixel) : 0;
    // A window that would reach past the screen's end is moved back onto it, whole.
    const double last = double(screenStart) + screenExtent - windowExtent;
    if (px > last)
        px = last;
    if (px < screenStart)
        px = screenStart;
    return int(px);
}

} // namespace qav
