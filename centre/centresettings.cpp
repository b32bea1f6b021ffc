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

// A check box of the control centre, and how the program that acts on it reads its key.
struct SwitchKey {
    int CentreSettings::*box;
    const Setting &setting;
    bool (*read)();
};

// In the order of the steps of LoadSettings. The look-back is read by the tray resident
// and the output alike ("1" alone is on); the controller takes any text but 0 as on, and
// keeps that meaning through the text written back unchanged.
const SwitchKey kSwitches[] = {
    {&CentreSettings::sound, z::Sound, [] { return readSwitch(setting::controller::Sound); }},
    {&CentreSettings::lookBack, z::VersaeumtePruefen, [] { return readSwitch(setting::tray::VersaeumtePruefen); }},
    {&CentreSettings::idleTest, z::Leerlauftest, [] { return readSwitch(setting::controller::Leerlauftest); }},
    {&CentreSettings::idleTestQuestion, z::LeerlauftestSA,
     [] { return readSwitch(setting::controller::LeerlauftestSA); }},
    {&CentreSettings::dateControl, z::Datumkontrolle, [] { return readSwitch(setting::tray::Datumkontrolle); }},
    {&CentreSettings::multipleControl, z::MultiLLTest, [] { return readSwitch(setting::tray::MultiLLTest); }},
    {&CentreSettings::remark, z::Rem, [] { return readSwitch(setting::output::Rem, SwitchTest::IsTrue); }},
    {&CentreSettings::elapsed, z::Vergangenes,
     [] { return readSwitch(setting::output::Vergangenes, SwitchTest::IsTrue); }},
    {&CentreSettings::weekday, z::Wochentag, [] { return readSwitch(setting::output::Wochentag, SwitchTest::IsTrue); }},
    {&CentreSettings::zodiac, z::Sternzeichen,
     [] { return readSwitch(setting::output::Sternzeichen, SwitchTest::IsTrue); }},
    // The output shows its symbols for a whole number 0 only.
    {&CentreSettings::symbolsHidden, z::NoBild, [] { return readWholeNumber(setting::output::NoBild) != 0; }},
    {&CentreSettings::controllerStatus, z::ShowLLT, [] { return readSwitch(setting::controller::ShowLLT); }},
};

void loadSwitch(CentreSettings &v, const SwitchKey &k)
{
    const QString text = readText(k.setting);
    int state = Unchecked;
    if (checkValue(text) == Greyed)
        state = Greyed;
    else if (!isStored(k.setting))
        // Never written: the control centre's own default, which may differ from the
        // reader's (the idle test shows on while the controller does not run it).
        state = switchIs(text, SwitchTest::IsOne) ? Checked : Unchecked;
    else
        state = k.read() ? Checked : Unchecked;
    v.*k.box = state;
    v.loadedSwitches.insert(QLatin1String(k.setting.key), {state, text});
}

// The text to write for a box: the loaded one while the box shows what it showed then.
QString switchText(const CentreSettings &v, const Setting &setting, int state)
{
    const auto loaded = v.loadedSwitches.constFind(QLatin1String(setting.key));
    if (loaded != v.loadedSwitches.constEnd() && loaded->first == state)
        return loaded->second;
    return QString::number(state);
}

const SwitchKey &switchKey(const Setting &setting)
{
    for (const SwitchKey &k : kSwitches)
        if (&k.setting == &setting)
            return k;
    Q_ASSERT_X(false, "switchKey", "no check box of that key");
    return kSwitches[0];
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
    v.loadedSwitches.clear();
    for (const SwitchKey &k : kSwitches)
        loadSwitch(v, k);
    // Selecting an option sets the value to the option's own; a text that selects none is kept.
    v.outputWindowState = readText(z::StartQAV);
    if (const std::optional<int> option = outputWindowOption(v.outputWindowState))
        v.outputWindowState = QString::number(*option);
    v.maxCollections = readText(z::MaxSam);
    v.hitReport = readText(z::Treffermeldung);

    // The date format: an index of the list selects its entry. Where none is selected the
    // combo box shows the format the output uses, so that a format typed by the user (stored
    // with the index -1) survives the next save instead of being replaced by an empty one.
    bool ok = false;
    const int index = readText(z::Datumformat).trimmed().toInt(&ok);
    if (ok && index >= 0 && index < dateFormats().size())
        v.dateFormat = dateFormats().at(index);
    else if ((ok && index == -1) || v.dateFormatIndex() < 0)
        v.dateFormat = readText(z::Datumformatierung);

    for (int slot = 0; slot < CentreSettings::kSoundSlots; ++slot)
        v.soundFiles[size_t(slot)] = readText(soundSetting(slot));
    v.server = dav::LoadAccount();
}

SettingsBatch settingsBatch(const CentreSettings &v)
{
    SettingsBatch batch;
    const auto box = [&](const Setting &setting) -> SettingsBatch & {
        return batch.set(setting, switchText(v, setting, v.*switchKey(setting).box));
    };
    batch.setNumber(z::Left, v.leftTwips).setNumber(z::Top, v.topTwips);
    box(z::ShowLLT)
        .set(z::Standardsammlung, v.standardCollection)
        .setNumber(z::Basisvorschau, previewDaysToStore(v.previewDays));
    box(z::Sound);
    box(z::VersaeumtePruefen).set(z::StartQAV, v.outputWindowState);
    for (const Setting *s : {&z::NoBild, &z::Leerlauftest, &z::LeerlauftestSA, &z::Datumkontrolle, &z::MultiLLTest})
        box(*s);
    batch.set(z::MaxSam, v.maxCollections);
    for (const Setting *s : {&z::Rem, &z::Wochentag, &z::Sternzeichen, &z::Vergangenes})
        box(*s);
    // An emptied box names no format: the output would show empty date cells. The stored
    // format stays as it is instead.
    if (!v.dateFormat.trimmed().isEmpty())
        batch.setNumber(z::Datumformat, v.dateFormatIndex()).set(z::Datumformatierung, v.dateFormat);
    for (int slot = 0; slot < CentreSettings::kSoundSlots; ++slot)
        batch.set(soundSetting(slot), v.soundFiles[size_t(slot)]);
    batch.set(z::Treffermeldung, v.hitReport);
    dav::AddAccount(batch, v.server);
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

bool sameSavedValues(const CentreSettings &a, const CentreSettings &b)
{
    const auto written = [](const CentreSettings &v) {
        QList<SettingChange> out;
        const SettingsBatch batch = settingsBatch(v);
        for (const SettingChange &c : batch.changes())
            if (c.key.compare(QLatin1String(setting::centre::Left.key), Qt::CaseInsensitive) != 0 &&
                c.key.compare(QLatin1String(setting::centre::Top.key), Qt::CaseInsensitive) != 0)
                out.append(c);
        return out;
    };
    const QList<SettingChange> left = written(a);
    const QList<SettingChange> right = written(b);
    if (left.size() != right.size())
        return false;
    for (qsizetype i = 0; i < left.size(); ++i)
        if (left[i].section != right[i].section || left[i].key != right[i].key || left[i].value != right[i].value)
            return false;
    return true;
}

} // namespace qav
