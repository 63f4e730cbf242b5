#pragma once

#include <juce_core/juce_core.h>

namespace vj
{

/** Makes the user's preset database from the factory database before it is opened.

    A missing or empty user database becomes a copy of the factory database, written beside it and
    renamed into place only when it is whole and intact. Journal files left beside such a database
    belong to no copy of it and are deleted first, so SQLite never plays them back into the copy.
    When the copy cannot be made (a full disk, a damaged factory file) an empty database takes its
    place, marked as a fallback; a later restore replaces it with the factory copy while it still
    holds no bank, under the file's write lock so that no other program writes it meanwhile.
*/
class UserDatabaseRestore
{
public:
    enum class Result
    {
        kept,     ///< the user database holds the user's presets and stays as it is
        restored, ///< the user database is now a copy of the factory database
        fallback, ///< the copy failed; the user database is an empty, marked fallback
        failed    ///< neither the copy nor the fallback could be written
    };

    static Result restore(const juce::File& factoryFile, const juce::File& userFile);

    /** True when the file is a fallback database that holds no bank. */
    static bool isUntouchedFallback(const juce::File& userFile);

    /** True when the disk that holds the folder has less free room than the bytes and a small
        reserve. */
    static bool lacksRoomFor(const juce::File& folder, juce::int64 bytes);
};

} // namespace vj
