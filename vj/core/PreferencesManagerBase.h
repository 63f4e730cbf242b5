#pragma once

#include "vj/core/base/SettingsFile.h"

#include <memory>

namespace vj
{

/** An older base for settings objects that keep their values in member
    variables backed by a properties file: each member is read with its
    current value as the default (which is written when the key is missing),
    and changes of 64-bit and file members are written back at once. */
class PreferencesManagerBase
{
public:
    virtual ~PreferencesManagerBase();

    /** Called after writeValue changed a member, with its key. */
    virtual void valueChanged(const juce::String& key) = 0;
    /** Called by setFile after attaching a file: re-read every member. */
    virtual void reload(bool notify) = 0;

    /** Detaches the current file; attaches the given one (saved after every
        change; a file the settings reader refuses is moved aside) and reloads.
        An empty File only detaches. */
    void setFile(const juce::File& file, bool notify);
    SettingsFile* getPropertiesFile() const { return file.get(); }

protected:
    bool readOrInitialise(juce::File& member, const juce::String& key);
    bool readOrInitialise(juce::String& member, const juce::String& key);
    bool readOrInitialise(juce::int64& member, const juce::String& key);
    bool readOrInitialise(float& member, const juce::String& key);
    bool readOrInitialise(int& member, const juce::String& key);
    bool readOrInitialise(bool& member, const juce::String& key);

    void writeValue(juce::int64& member, juce::int64 newValue, const juce::String& key, bool notify);
    void writeValue(juce::File& member, const juce::File& newValue, const juce::String& key, bool notify);

private:
    /** The stored text of the key, written first from the default when missing. */
    juce::String readText_(const juce::String& key, const juce::String& defaultText);

    std::unique_ptr<SettingsFile> file;
};

} // namespace vj
