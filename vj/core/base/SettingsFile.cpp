#include "vj/core/base/SettingsFile.h"

#include "vj/core/base/GuardedXmlReader.h"
#include "vj/core/base/SingleLineXmlWriter.h"
#include "vj/core/base/TextUtilities.h"

namespace vj
{

namespace
{
const char* const kRootTag = "PROPERTIES";
const char* const kValueTag = "VALUE";
const char* const kNameAttribute = "name";
const char* const kValueAttribute = "val";
} // namespace

SettingsFile::SettingsFile(const juce::File& fileToUse, Saving savingMode)
    : file(fileToUse), saving(savingMode)
{
    refusal = load_();
    if (refusal.isEmpty() || !file.existsAsFile())
        return;

    const auto aside = file.getSiblingFile(file.getFileName() + ".refused");
    aside.deleteFile();
    mayWrite = file.moveFileTo(aside);
}

SettingsFile::~SettingsFile()
{
    saveIfNeeded();
}

juce::String SettingsFile::parse(const juce::String& text, juce::StringPairArray& values)
{
    const auto parsed = GuardedXmlReader::parse(text);
    if (!parsed)
        return parsed.error;
    if (!parsed.element->hasTagName(kRootTag))
        return "its root element is not " + juce::String(kRootTag);

    for (const auto* entry : parsed.element->getChildWithTagNameIterator(kValueTag))
    {
        const auto name = entry->getStringAttribute(kNameAttribute);
        if (name.isEmpty())
            continue;
        const auto* xmlValue = entry->getFirstChildElement();
        values.set(name, xmlValue != nullptr ? SingleLineXmlWriter::toText(*xmlValue)
                                             : entry->getStringAttribute(kValueAttribute));
    }
    return {};
}

juce::String SettingsFile::load_()
{
    if (!file.exists())
        return {};
    if (file.isDirectory())
    {
        mayWrite = false;
        return "it is a folder";
    }

    juce::FileInputStream in(file);
    if (!in.openedOk())
        return "it cannot be read";

    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock(bytes, (ssize_t)kMaxFileBytes + 1);
    if ((juce::int64)bytes.getSize() > kMaxFileBytes)
        return "it is larger than " + juce::String(kMaxFileBytes) + " bytes";

    juce::StringPairArray values;
    const auto error =
        parse(juce::String::createStringFromData(bytes.getData(), (int)bytes.getSize()), values);
    if (error.isEmpty())
    {
        const juce::ScopedLock sl(getLock());
        getAllProperties().addArray(values);
    }
    return error;
}

bool SettingsFile::save()
{
    const juce::ScopedLock sl(getLock());
    if (!mayWrite || file == juce::File() || file.isDirectory() ||
        !file.getParentDirectory().createDirectory())
        return false;

    juce::XmlElement root(kRootTag);
    const auto& values = getAllProperties();
    for (int i = 0; i < values.size(); ++i)
    {
        auto* entry = root.createNewChildElement(kValueTag);
        entry->setAttribute(kNameAttribute, values.getAllKeys()[i]);
        entry->setAttribute(kValueAttribute, values.getAllValues()[i]);
    }

    if (!root.writeTo(file, {}))
        return false;
    needsWriting = false;
    return true;
}

bool SettingsFile::saveIfNeeded()
{
    const juce::ScopedLock sl(getLock());
    return !needsWriting || save();
}

bool SettingsFile::needsToBeSaved() const
{
    const juce::ScopedLock sl(getLock());
    return needsWriting;
}

juce::int64 SettingsFile::getInteger(juce::StringRef key, juce::int64 defaultValue, juce::int64 minimum,
                                     juce::int64 maximum) const
{
    const juce::ScopedLock sl(getLock());
    if (!containsKey(key))
        return defaultValue;
    return readLeadingInteger(getValue(key), minimum, maximum);
}

void SettingsFile::propertyChanged()
{
    const juce::ScopedLock sl(getLock());
    needsWriting = true;
    if (saving == Saving::onEveryChange)
        save();
}

} // namespace vj
