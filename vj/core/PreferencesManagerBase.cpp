/*
 * Keeps preference members in step with a settings file. Reading takes a member's current value as
 * the default, stores it under a missing key and reports whether the member changed. Writing
 * updates the member, then the file, then notifies. Without a file the members still work, in
 * memory only.
 */
#include "vj/core/PreferencesManagerBase.h"

#include "vj/core/base/TextUtilities.h"

#include <climits>
#include <limits>

namespace vj
{

namespace
{
template <typename T> bool assignIfChanged(T& member, const T& value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}
} // namespace

PreferencesManagerBase::~PreferencesManagerBase() = default;

void PreferencesManagerBase::setFile(const juce::File& newFile, bool notify)
{
    // The old file is let go before the new one is opened. An empty File stops here, leaving the
    // members as they are and without a reload.
    file.reset();
    if (newFile == juce::File())
        return;

    file = std::make_unique<SettingsFile>(newFile, SettingsFile::Saving::onEveryChange);
    // Must follow the file's creation, since readText_() answers only defaults without one.
    reload(notify);
}

juce::String PreferencesManagerBase::readText_(const juce::String& key, const juce::String& defaultText)
{
    if (file == nullptr)
        return defaultText;
    if (!file->containsKey(key))
    {
        // Writing the default makes every key that has been read appear in the file.
        file->setValue(key, defaultText);
        return defaultText;
    }
    return file->getValue(key, defaultText);
}

bool PreferencesManagerBase::readOrInitialise(juce::File& member, const juce::String& key)
{
    return assignIfChanged(member, juce::File(readText_(key, member.getFullPathName())));
}

bool PreferencesManagerBase::readOrInitialise(juce::String& member, const juce::String& key)
{
    return assignIfChanged(member, readText_(key, member));
}

bool PreferencesManagerBase::readOrInitialise(juce::int64& member, const juce::String& key)
{
    return assignIfChanged(member, readLeadingInteger(readText_(key, juce::String(member)),
                                                      std::numeric_limits<juce::int64>::min(),
                                                      std::numeric_limits<juce::int64>::max()));
}

bool PreferencesManagerBase::readOrInitialise(float& member, const juce::String& key)
{
    // Text that isn't a number reads as 0, not as the member's previous value.
    return assignIfChanged(member, readText_(key, juce::String(member)).getFloatValue());
}

bool PreferencesManagerBase::readOrInitialise(int& member, const juce::String& key)
{
    // The bounds are those of int because the result is cast down to it.
    return assignIfChanged(member,
                           (int)readLeadingInteger(readText_(key, juce::String(member)), INT_MIN, INT_MAX));
}

bool PreferencesManagerBase::readOrInitialise(bool& member, const juce::String& key)
{
    const auto text = readText_(key, member ? "1" : "0");
    // Accepts the written "1" and "0" as well as "true" in any case.
    return assignIfChanged(member, readLeadingInteger(text, -1, 1) != 0 || text.equalsIgnoreCase("true"));
}

void PreferencesManagerBase::writeValue(juce::int64& member, juce::int64 newValue, const juce::String& key,
                                        bool notify)
{
    // An unchanged value neither touches the file nor notifies.
    if (!assignIfChanged(member, newValue))
        return;
    if (file != nullptr)
        file->setValue(key, juce::String(newValue));
    // Comes last so that valueChanged() finds the member and the file already updated.
    if (notify)
        valueChanged(key);
}

void PreferencesManagerBase::writeValue(juce::File& member, const juce::File& newValue,
                                        const juce::String& key, bool notify)
{
    // JUCE ignores case when comparing paths on Windows and macOS, so a change of case alone isn't
    // stored there.
    if (!assignIfChanged(member, newValue))
        return;
    if (file != nullptr)
        file->setValue(key, newValue.getFullPathName());
    if (notify)
        valueChanged(key);
}

} // namespace vj
