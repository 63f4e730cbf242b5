/*
 * Reads a preset file under a size limit, turns each failed outcome into a phrase for the user,
 * and passes the bytes of a successful read to the XML parser.
 */
#include "vj/presets/PresetFileReader.h"

#include "vj/core/base/RegularFileReader.h"

namespace vj
{

GuardedXmlReader::Result PresetFileReader::read(const juce::File& file)
{
    const auto read = RegularFileReader::read(file, kMaxBytes);
    switch (read.outcome)
    {
    case RegularFileReader::Outcome::read:
        break;
    case RegularFileReader::Outcome::missing:
        return {nullptr, "it does not exist"};
    case RegularFileReader::Outcome::notRegular:
        return {nullptr, "it is not a regular file"};
    case RegularFileReader::Outcome::unreadable:
        return {nullptr, "it cannot be read"};
    case RegularFileReader::Outcome::tooLarge:
        // 4 * 1024 * 1024 bytes divides to 4, giving "4 MB".
        return {nullptr, "it is larger than " + juce::String(kMaxBytes / (1024 * 1024)) + " MB"};
    }
    // Only a successful read gets here, since the other outcomes return above.
    return GuardedXmlReader::parseUtf8(static_cast<const char*>(read.bytes.getData()), read.bytes.getSize());
}

} // namespace vj
