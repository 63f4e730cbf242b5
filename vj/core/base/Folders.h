#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vj
{

class Registry;

/** The roots below which the framework keeps its data: JUCE's user and common
    application-data folders (on Linux ~/.config and /opt), and the common
    documents folder; the developer tools also use the user's home and desktop
    folders (getHomeFolder, getDesktopFolder).

    One seam redirects all of them: setDataRootForTesting puts them below one
    folder ("user", "common", "documents", "home" and "desktop"), so that test
    runs never touch the real folders. Plug-in binaries built for a test host start with the
    redirection their InitialDataRoot.cpp fixes at build time. */
juce::File getUserApplicationDataRoot();
juce::File getCommonApplicationDataRoot();
juce::File getCommonDocumentsRoot();

/** Redirects the data roots below the given folder; an empty File restores the
    roots the build started with. Call before any data folder is used. */
void setDataRootForTesting(const juce::File& root);

/** The redirection now in force, or an empty File. */
juce::File getDataRootForTesting();

/** Asks the user an OK/Cancel question; true for OK. */
using FolderQuestion = std::function<bool(const juce::String& title, const juce::String& message)>;

/** A synchronous modal OK/Cancel box with the warning icon; Cancel without asking when there is
    no display to show it on. */
bool askWithModalWarning(const juce::String& title, const juce::String& message);

/** Makes sure the folder exists and is writable. A file in its place is
    deleted only when the user agrees. Message thread. */
bool createFolderOrFail(const juce::File& folder, const juce::String& productName,
                        const FolderQuestion& ask = askWithModalWarning);

/** Moves the source to a free target. With an existing target the source is
    deleted when deleteSourceIfTargetExists is set, and the result is false. */
bool migrateFile(const juce::File& source, const juce::File& target, bool deleteSourceIfTargetExists);

/** Copies the source to the target unless the target exists or the source
    does not. */
bool copyFileIfAbsent(const juce::File& source, const juce::File& target);

/** Copies the source into a temporary file beside the target and renames it
    over the target, so the target is never seen half-written. JUCE's copy
    does not report every failed write (a full disk), so only a copy of the
    source's full size that `accept` (when given) takes replaces the target. */
bool copyFileAtomically(const juce::File& source, const juce::File& target,
                        const std::function<bool(const juce::File& copy)>& accept = {});

juce::File getHomeFolder();
juce::File getDesktopFolder();

/** The ISO 639 name of the user's language, for example "en" (also for a
    locale that names no language). */
juce::String getUserLanguage();

/** The extension of a plug-in shared library on this platform ("dll" on
    Windows, "so" elsewhere). */
juce::String getPluginLibraryExtension();

/** Tests on the file holding the running plug-in code; the overloads taking a
    file test that file instead. Extensions compare without regard to case. */
bool isCakewalkInternalDll();
bool isCakewalkInternalDll(const juce::File& pluginFile);
bool isPluginDll();
bool isPluginDll(const juce::File& pluginFile);
bool isDpmPlugin();
bool isAaxPlugin();

/** Records the folder of the plug-in file as "VSTRunPath64" below
    SOFTWARE\<maker> and SOFTWARE\<maker>\<product> of the current user. Only a
    plug-in library outside the Cakewalk internal folder is recorded. */
void recordPluginPath(const juce::String& makerKey, const juce::String& productKey);
void recordPluginPath(const juce::File& pluginFile, const juce::String& makerKey,
                      const juce::String& productKey, Registry& registry);

/** The registry the running platform offers for the given maker and product:
    the Windows registry, or elsewhere a file in the product's user data folder. */
std::unique_ptr<Registry> createPlatformRegistry(const juce::String& makerKey,
                                                 const juce::String& productKey);

} // namespace vj
