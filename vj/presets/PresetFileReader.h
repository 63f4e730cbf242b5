#pragma once

#include "vj/core/base/GuardedXmlReader.h"

namespace vj
{

/** Reads a preset file (".vrp") that the user chose or dropped, for the toolbar's and the preset
    browser's imports. A preset holds one state of a few kilobytes, so a file larger than
    kMaxBytes is refused before it is read, and so is anything that is not a regular file (a named
    pipe would block the import); RegularFileReader does the reading. The text then goes through
    the guarded XML reader. */
class PresetFileReader
{
public:
    static constexpr juce::int64 kMaxBytes = 4 * 1024 * 1024;

    /** The file's XML element, or an error text that completes "the file was refused because ...". */
    static GuardedXmlReader::Result read(const juce::File& file);
};

} // namespace vj
