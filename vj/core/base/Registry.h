#pragma once

#include <juce_core/juce_core.h>

namespace vj
{

/** String values addressed by registry path texts such as
    "HKEY_CURRENT_USER\SOFTWARE\Maker\Value". On Windows this is the system
    registry; FileRegistry keeps the values in an XML file instead. */
class Registry
{
public:
    virtual ~Registry() = default;

    /** Writes the value, creating its keys when missing; false on failure. */
    virtual bool setValue(const juce::String& path, const juce::String& value) = 0;

    /** The stored value, or an empty text. */
    virtual juce::String getValue(const juce::String& path) const = 0;
};

/** A Registry stored in one XML file: root "REGISTRY", one "VALUE" element per
    path with the attributes "path" and "value". A file that does not parse is
    left untouched and every write fails, so nothing that was in it is lost. */
class FileRegistry : public Registry
{
public:
    explicit FileRegistry(juce::File file);

    bool setValue(const juce::String& path, const juce::String& value) override;
    juce::String getValue(const juce::String& path) const override;

    const juce::File& getFile() const { return file; }

private:
    std::unique_ptr<juce::XmlElement> readOrCreate_(bool& readable) const;

    juce::File file;
};

#if JUCE_WINDOWS
/** The Windows registry through JUCE's registry access. */
class WindowsRegistryAccess : public Registry
{
public:
    bool setValue(const juce::String& path, const juce::String& value) override;
    juce::String getValue(const juce::String& path) const override;
};
#endif

} // namespace vj
