#pragma once

#include <juce_core/juce_core.h>

namespace vj
{

/** Reads a file from outside only when it is a regular file.

    Opening a named pipe for reading blocks until another process opens it for writing, and a
    device may never end, so anything but a regular file is refused before it is opened. The file
    is opened without blocking and checked again through the open descriptor, so a file replaced
    by a pipe between the check and the opening is refused as well. No more than one byte past
    the bound is ever read, even from a file that grows meanwhile. */
class RegularFileReader
{
public:
    enum class Outcome
    {
        read,
        missing,
        notRegular, ///< a folder, a named pipe, a device or a socket
        unreadable,
        tooLarge,
    };

    struct Result
    {
        Outcome outcome = Outcome::missing;
        juce::MemoryBlock bytes; ///< the whole file when read, otherwise empty
    };

    /** Reads at most maxBytes; a larger file is tooLarge. */
    static Result read(const juce::File& file, juce::int64 maxBytes);

    /** False for a missing file and for anything that is not a regular file; follows links. */
    static bool isRegularFile(const juce::File& file);
};

} // namespace vj
