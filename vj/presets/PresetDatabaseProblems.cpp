/*
 * Turns the state of the factory and user preset managers into messages for the user, and clears a
 * damaged user database out of the way. The factory database is looked at first, and a problem
 * there does not stop the check of the user database. For the user database the usable and locked
 * cases return early; after that the manager is closed, the cause is chosen and a damaged file is
 * moved. The two atomic flags limit the messages, not the closing or the moving.
 */
#include "vj/presets/PresetDatabaseProblems.h"

#include "vj/presets/UserDatabaseRestore.h"

namespace vj
{

PresetDatabaseProblems& PresetDatabaseProblems::forProcess()
{
    static PresetDatabaseProblems problems;
    return problems;
}

juce::File PresetDatabaseProblems::report(PresetManager* factory, PresetManager* user,
                                          const juce::String& productName, const juce::String& makerName,
                                          PresetProblemReporter& reporter)
{
    const auto title = productName + " error";

    if (factory == nullptr || !factory->isOpen())
    {
        // Only chooses the wording: a file that is there but did not open is called malformed,
        // while a null manager or an absent file is called missing.
        const bool exists = factory != nullptr && factory->getDatabaseFile().existsAsFile();
        // exchange sets the flag and returns its old value in one step, so of several callers at
        // the same time just one sees false and shows the message.
        if (!factoryProblemShown.exchange(true))
            reporter.showProblem(title,
                                 juce::String("Installation corrupted! The database of factory presets is ") +
                                     (exists ? "malformed" : "missing") +
                                     ".\n\nRe-run the installer to fix the problem");
    }

    if (user == nullptr)
        return {};

    const auto file = user->getDatabaseFile();
    const auto folder = file.getParentDirectory();
    // The size of the factory database serves as the measure of the room a user database needs;
    // without a factory manager it is 0.
    const auto factorySize = factory != nullptr ? factory->getDatabaseFile().getSize() : 0;

    if (user->isOpen() && !user->isDatabaseDamaged())
    {
        juce::String message;
        if (user->isDatabaseReadOnly())
            message = "The database of presets is read-only: presets can be loaded, but none can be stored, "
                      "renamed or deleted.\n\nCheck the permissions of the following file and restart " +
                      productName + " to change presets:\n" + file.getFullPathName();
        else if (UserDatabaseRestore::isUntouchedFallback(file) &&
                 UserDatabaseRestore::lacksRoomFor(folder, factorySize))
            message = "The factory presets could not be copied into the database of presets: the disk is "
                      "full.\n\nFree some space on the disk that holds the following folder and restart " +
                      productName + " to copy them:\n" + folder.getFullPathName();

        // The empty message is tested first, so a database without problems does not use up the
        // flag. The read-only, full-disk, locked and failed-opening messages share this flag, and
        // the first one shown silences the rest.
        if (message.isNotEmpty() && !userProblemShown.exchange(true))
            reporter.showProblem(title, message);
        return {};
    }

    // Returns before the close and the move below, so a file that another program is using stays
    // where it is.
    if (user->isDatabaseLocked() && file.existsAsFile())
    {
        if (!userProblemShown.exchange(true))
            reporter.showProblem(title, "The database of presets is in use by another program:\n" +
                                            file.getFullPathName() + "\n\n" + productName +
                                            " opens it as soon as that program releases it.");
        return {};
    }

    // Damage a read found after the opening is handled as a failed opening.
    if (user->isOpen())
        user->close(true);

    // moved stays a null file unless the damaged branch sets it, which tells the caller whether a
    // move took place.
    juce::File moved, shown;
    juce::String message;

    // A full disk is tested before the general case of an absent file, which would otherwise blame
    // write permissions.
    if (!file.existsAsFile() && UserDatabaseRestore::lacksRoomFor(folder, factorySize))
    {
        shown = folder;
        message = "The database of presets cannot be created: the disk is full.\n\nFree some space on the "
                  "disk that holds the following folder and restart " +
                  productName + ":\n" + folder.getFullPathName();
    }
    else if (!file.existsAsFile())
    {
        shown = folder;
        message =
            "The database of presets cannot be created.\n\nCheck that you have write permissions for the "
            "following folder:\n" +
            shown.getFullPathName();
    }
    else if (user->isDatabaseDamaged() && (moved = moveAside(file)) != juce::File())
    {
        // The move is part of the branch condition: if it fails, moved is null and the last branch
        // reports the file as left in place.
        shown = moved;
        message = "The database of presets is malformed.\n\nPlease send the following file to " + makerName +
                  " for investigation:\n" + moved.getFullPathName() + "\n\nRestart " + productName +
                  " to rebuild a valid database";
    }
    else
    {
        shown = file;
        message = "The database of presets cannot be opened:\n" + user->getLastError() +
                  "\n\nThe file was left as it is:\n" + file.getFullPathName() +
                  "\n\nClose any other program that uses it, check its permissions and restart " +
                  productName;
    }

    // By now any move is done, so a silenced message still returns the moved file.
    if (!userProblemShown.exchange(true))
    {
        reporter.revealFile(shown);
        reporter.showProblem(title, message);
    }
    return moved;
}

void PresetDatabaseProblems::reportNewFactoryBanks(int count, PresetProblemReporter& reporter)
{
    // No flag is involved, so each call with a positive count shows a message.
    if (count > 0)
        reporter.showProblem("New banks added!",
                             juce::String(count) +
                                 " new factory banks have been found and\nhave been added at "
                                 "the bottom of your bank list");
}

juce::File PresetDatabaseProblems::moveAside(const juce::File& database)
{
    auto target = database.getSiblingFile("malformed_" + database.getFileName());
    // moveFileTo replaces an existing target, so a free name is found first: if
    // "malformed_user.db" is taken, "malformed_user2.db" is tried next.
    if (target.exists())
        target = target.getNonexistentSibling(false);

    // The database goes first; if it cannot be moved, its journal files stay beside it under their
    // matching names.
    if (!database.moveFileTo(target))
        return {};

    // A journal left behind would be played back into the new database of the same name.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
    {
        const auto companion = database.getSiblingFile(database.getFileName() + suffix);
        // The suffix goes after the new full name, as in "malformed_user.db-wal", because SQLite
        // finds these files by the database's name.
        if (companion.existsAsFile())
            companion.moveFileTo(target.getSiblingFile(target.getFileName() + suffix));
    }
    return target;
}

} // namespace vj
