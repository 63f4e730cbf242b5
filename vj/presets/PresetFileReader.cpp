#include "vj/presets/PresetFileReader.h"

namespace vj
{

GuardedXmlReader::Result PresetFileReader::read(const juce::File& file)
{
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return {nullptr, file.existsAsFile() ? "it cannot be read" : "it does not exist"};

    juce::MemoryBlock bytes;
    if (in.getTotalLength() > kMaxBytes || in.readIntoMemoryBlock(bytes, kMaxBytes + 1) > (size_t)kMaxBytes)
        return {nullptr, "it is larger than " + juce::String(kMaxBytes / (1024 * 1024)) + " MB"};
    return GuardedXmlReader::parseUtf8(static_cast<const char*>(bytes.getData()), bytes.getSize());
}

} // namespace vj
