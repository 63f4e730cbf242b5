#pragma once

#include "vj/presets/PresetManager.h"
#include "vj/presets/PresetProblemReporter.h"

#include <atomic>

namespace vj
{

/** Tells the user about preset databases that failed to open, each kind at most once per process
    however many editors are opened.

    A user database is moved aside (to "malformed_" and its name, next to it) only when SQLite itself
    found it damaged; a database that could not be opened for another reason (locked by another
    program, no permission, an inconsistent table) stays where it is, untouched, and the user is told
    why. A moved file never replaces an earlier one of the same name. A locked database is no broken
    one: the user is told that it opens once the other program releases it, and no file is shown.
    A user database open read-only, and one that holds no factory presets because the disk was full,
    are told as such.
*/
class PresetDatabaseProblems
{
public:
    /** The flags of this process. */
    static PresetDatabaseProblems& forProcess();

    /** Reports the factory database, then the user database: one that failed to open, or that a
        later read or change found damaged (it is closed first). Either manager may be null.
        Returns the file the user database was moved to, or a null file. */
    juce::File report(PresetManager* factory, PresetManager* user, const juce::String& productName,
                      const juce::String& makerName, PresetProblemReporter& reporter);

    /** Tells how many factory banks a merge appended; nothing for a count of 0 or less. */
    static void reportNewFactoryBanks(int count, PresetProblemReporter& reporter);

    /** Moves a damaged database and its journal files aside; returns the new file, or a null file
        when the move failed. */
    static juce::File moveAside(const juce::File& database);

private:
    std::atomic<bool> factoryProblemShown{false};
    std::atomic<bool> userProblemShown{false};
};

} // namespace vj
