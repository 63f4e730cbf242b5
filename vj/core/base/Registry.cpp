/*
 * Keeps string values by path in an XML file that is parsed afresh for each read or write. A write
 * changes one entry in the parsed tree and then writes the whole tree back, so no state but the
 * file's location lives between calls. On Windows a second class hands the same two operations to
 * the system registry.
 */
#include "vj/core/base/Registry.h"

#include "vj/core/base/GuardedXmlReader.h"

namespace vj
{

FileRegistry::FileRegistry(juce::File f) : file(std::move(f)) {}

std::unique_ptr<juce::XmlElement> FileRegistry::readOrCreate_(bool& readable) const
{
    readable = true;
    // A missing or zero-length file counts as an empty registry, which lets the first setValue
    // create it.
    if (!file.existsAsFile() || file.getSize() == 0)
        return std::make_unique<juce::XmlElement>("REGISTRY");

    auto xml = GuardedXmlReader::parseFile(file).element;
    if (xml == nullptr || !xml->hasTagName("REGISTRY"))
    {
        readable = false;
        return nullptr;
    }
    return xml;
}

bool FileRegistry::setValue(const juce::String& path, const juce::String& value)
{
    bool readable = false;
    auto xml = readOrCreate_(readable);
    if (!readable)
        return false;

    auto* entry = xml->getChildByAttribute("path", path);
    if (entry == nullptr)
    {
        entry = xml->createNewChildElement("VALUE");
        entry->setAttribute("path", path);
    }
    entry->setAttribute("value", value);

    if (!file.getParentDirectory().createDirectory())
        return false;
    return xml->writeTo(file);
}

juce::String FileRegistry::getValue(const juce::String& path) const
{
    bool readable = false;
    auto xml = readOrCreate_(readable);
    // An unreadable file gives the same empty text as an unknown path.
    if (!readable)
        return {};
    if (auto* entry = xml->getChildByAttribute("path", path))
        return entry->getStringAttribute("value");
    return {};
}

#if JUCE_WINDOWS
bool WindowsRegistryAccess::setValue(const juce::String& path, const juce::String& value)
{
    return juce::WindowsRegistry::setValue(path, value);
}

juce::String WindowsRegistryAccess::getValue(const juce::String& path) const
{
    return juce::WindowsRegistry::getValue(path);
}
#endif

} // namespace vj
