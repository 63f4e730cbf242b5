/*
 * Keeps the registered preferences in two maps with the same ids, one for current values and one
 * for file keys, and moves them to and from a settings file as JSON texts. Registration comes
 * first, because load and save walk the registered keys and setValue refuses unknown ids; setFile
 * and then load follow. A change enters through setValue, which stores it, saves on request and
 * then calls the listeners. Carers are such listeners and turn the call into an update of their
 * widget or callback.
 */
#include "vj/core/PreferencesSet.h"

#include "vj/core/base/GuardedJsonReader.h"

#include <climits>
#include <cmath>
#include <optional>

namespace vj
{

namespace
{
/** The form in which a loaded value may replace the current one: an integer preference takes a
    number that fits int, as an int (converting a wider one to int is undefined); a bool one takes a
    bool or a number. Other values, and void (text that is not JSON), replace it as they are. */
std::optional<juce::var> fitLoadedValue(const juce::var& loaded, const juce::var& current)
{
    if (loaded.isVoid())
        return loaded;
    const bool isNumber = loaded.isInt() || loaded.isInt64() || loaded.isDouble();
    if (current.isInt())
    {
        if (loaded.isInt())
            return loaded;
        if (!isNumber)
            return std::nullopt;
        const auto number = (double)loaded;
        // Both limits are exact as doubles and lie just outside int, so what passes still fits
        // after truncation: 2147483647.5 becomes 2147483647, while 2147483648.0 is refused and the
        // current value stays.
        if (!std::isfinite(number) || number <= (double)INT_MIN - 1.0 || number >= (double)INT_MAX + 1.0)
            return std::nullopt;
        return juce::var((int)number);
    }
    // A number is kept as a number here, not turned into a bool.
    if (current.isBool())
        return loaded.isBool() || isNumber ? std::optional<juce::var>(loaded) : std::nullopt;
    return loaded;
}
} // namespace

PreferencesSet::Carer::Carer(PreferencesSet& s) : set(s)
{
    if (!set.hasListener(this))
        set.addListener(this);
}

PreferencesSet::Carer::~Carer()
{
    // The set is held by reference, so it must outlive its carers.
    set.removeListener(this);
}

PreferencesSet::SinglePreferenceCarer::SinglePreferenceCarer(PreferencesSet& s, int preferenceId)
    : Carer(s), id(preferenceId)
{
}

void PreferencesSet::SinglePreferenceCarer::preferenceChanged(PreferencesSet&, int changedId)
{
    if (changedId == id)
        refresh();
}

PreferencesSet::LambdaPreferenceCarer::LambdaPreferenceCarer(PreferencesSet& s, int preferenceId,
                                                             std::function<void()> cb)
    : SinglePreferenceCarer(s, preferenceId), callback(std::move(cb))
{
}

void PreferencesSet::LambdaPreferenceCarer::update()
{
    // Calling an empty std::function would throw, so a carer without a callback does nothing.
    if (callback)
        callback();
}

PreferencesSet::ComboBoxCarer::ComboBoxCarer(PreferencesSet& s, int preferenceId, juce::ComboBox& box)
    : SinglePreferenceCarer(s, preferenceId), comboBox(box)
{
    // The box is not given the stored value here; it shows it after the first update.
    comboBox.addListener(this);
}

PreferencesSet::ComboBoxCarer::~ComboBoxCarer()
{
    comboBox.removeListener(this);
}

void PreferencesSet::ComboBoxCarer::update()
{
    const int stored = static_cast<int>(set.getValue(id));
    // Silent selection keeps this from coming back through comboBoxChanged and writing the
    // preference again.
    if (useItemIds)
        comboBox.setSelectedId(stored, juce::dontSendNotification);
    else
        comboBox.setSelectedItemIndex(stored, juce::dontSendNotification);
}

void PreferencesSet::ComboBoxCarer::comboBoxChanged(juce::ComboBox*)
{
    const int selected = useItemIds ? comboBox.getSelectedId() : comboBox.getSelectedItemIndex();
    set.setValue(id, juce::var(selected), saveOnChange, true);
}

PreferencesSet::~PreferencesSet()
{
    save();
    listeners.clear();
    file.reset();
}

void PreferencesSet::registerFrameworkPreferences()
{
    registerPreference(kConfirmOverwritingPreset, "confirmOverwritingPreset", true, false);
    registerPreference(kConfirmLosingChanges, "confirmLosingChanges", true, false);
    registerPreference(kLastDialogDirectory, "lastDialogDirectory",
                       juce::File::getSpecialLocation(juce::File::userDesktopDirectory).getFullPathName(),
                       false);
    registerPreference(kShowTooltips, "showTooltips", true, false);
}

void PreferencesSet::registerPreference(int id, const juce::String& key, const juce::var& defaultValue,
                                        bool saveNow)
{
    // Registering an id again also resets its value, so a registration after load discards what
    // was loaded for it.
    keys[id] = key;
    values[id] = defaultValue;
    if (saveNow)
        save();
}

const juce::var& PreferencesSet::getValue(int id) const
{
    // Gives the returned reference something to refer to when the id is unknown.
    static const juce::var none;
    const auto it = values.find(id);
    return it != values.end() ? it->second : none;
}

bool PreferencesSet::setValue(int id, const juce::var& value, bool saveNow, bool notify)
{
    const auto it = values.find(id);
    if (it == values.end() || it->second == value)
        return false;

    it->second = value;
    if (saveNow)
        save();
    // Called last, so listeners already read the new value; one that sets the same value again
    // ends at the equality test instead of looping.
    if (notify)
        listeners.call([this, id](Listener& l) { l.preferenceChanged(*this, id); });
    return true;
}

void PreferencesSet::setFile(const juce::File& newFile)
{
    if (file != nullptr && file->needsToBeSaved())
        file->save();

    // The values in memory stay as they are until load is called.
    file = std::make_unique<SettingsFile>(newFile, SettingsFile::Saving::onRequest);
}

void PreferencesSet::load()
{
    if (file == nullptr)
        return;

    // A key missing from the file, or a value that does not fit, leaves the current value in
    // place. Listeners are not called, so carers need an update afterwards.
    for (const auto& [id, key] : keys)
        if (file->containsKey(key))
            if (auto value = fitLoadedValue(GuardedJsonReader::parseValue(file->getValue(key)), values[id]))
                values[id] = *value;
}

bool PreferencesSet::save()
{
    stopTimer();
    if (file == nullptr)
        return false;

    for (const auto& [id, key] : keys)
        if (key.isNotEmpty())
            file->setValue(key, juce::JSON::toString(getValue(id)));

    return file->saveIfNeeded();
}

void PreferencesSet::timerCallback()
{
    save();
}

} // namespace vj
