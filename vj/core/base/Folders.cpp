/*
 * Resolves the folders the framework keeps its data in, and does the file work around them:
 * creating, moving and copying, telling plug-in files apart by extension and path, and recording
 * where a plug-in lies. Each root getter goes through redirectedOr, which asks one mutex-guarded
 * redirection first and JUCE's special locations second. The file-based registry sits below the
 * user data root and so follows the same redirection.
 */
#include "vj/core/base/Folders.h"

#include "vj/core/base/ComponentUtilities.h"
#include "vj/core/base/InitialDataRoot.h"
#include "vj/core/base/Registry.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

namespace vj
{

namespace
{

struct DataRootSeam
{
    // Guards root, which both getDataRootForTesting and setDataRootForTesting reach from whatever
    // thread calls them.
    std::mutex lock;
    juce::File root = initialDataRoot();
};

DataRootSeam& seam()
{
    // Built on first use, so initialDataRoot is first asked then; C++ makes this initialisation
    // thread-safe.
    static DataRootSeam instance;
    return instance;
}

juce::File redirectedOr(const char* child, juce::File::SpecialLocationType location)
{
    // Read afresh on each call: a new redirection affects later calls, while paths already handed
    // out keep their old root.
    const auto root = getDataRootForTesting();
    if (root != juce::File())
        return root.getChildFile(child);
    return juce::File::getSpecialLocation(location);
}

bool isWritableFolder(const juce::File& folder)
{
    return folder.isDirectory() && folder.hasWriteAccess();
}

juce::File currentPluginFile()
{
    return juce::File::getSpecialLocation(juce::File::currentApplicationFile);
}

const juce::String kCakewalkInternal("Cakewalk\\Shared Utilities\\Internal");
const juce::String kRunPathPrefix("HKEY_CURRENT_USER\\SOFTWARE\\");
const juce::String kRunPathSuffix("\\VSTRunPath64");
} // namespace

juce::File getUserApplicationDataRoot()
{
    return redirectedOr("user", juce::File::userApplicationDataDirectory);
}

juce::File getCommonApplicationDataRoot()
{
    return redirectedOr("common", juce::File::commonApplicationDataDirectory);
}

juce::File getCommonDocumentsRoot()
{
    return redirectedOr("documents", juce::File::commonDocumentsDirectory);
}

void setDataRootForTesting(const juce::File& root)
{
    auto& s = seam();
    const std::lock_guard<std::mutex> guard(s.lock);
    // Restoring goes back to initialDataRoot, which can itself be a redirection, so an empty File
    // does not always mean the real folders.
    s.root = root != juce::File() ? root : initialDataRoot();
}

juce::File getDataRootForTesting()
{
    auto& s = seam();
    const std::lock_guard<std::mutex> guard(s.lock);
    return s.root;
}

bool askWithModalWarning(const juce::String& title, const juce::String& message)
{
#if JUCE_MODAL_LOOPS_PERMITTED
    // Without a display no window can open: nothing is asked, and the answer is Cancel.
    if (!hasDisplay())
        return false;
    return juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::WarningIcon, title, message, {}, {},
                                              nullptr, nullptr);
#else
    // Without modal loops the answer is always Cancel, so with the default question
    // createFolderOrFail leaves a file in the folder's place alone and fails.
    juce::ignoreUnused(title, message);
    return false;
#endif
}

bool createFolderOrFail(const juce::File& folder, const juce::String& productName, const FolderQuestion& ask)
{
    if (isWritableFolder(folder))
        return true;

    if (folder.existsAsFile())
    {
        const auto title = productName.isNotEmpty() ? productName + " alert!" : juce::String("Warning!");
        const auto message = "The following path must be a folder, but it appears to be a file instead:\n" +
                             folder.getFullPathName() +
                             "\nDelete the file and create the folder in its place?";
        // An empty question function counts as a refusal, so the file is never deleted without a
        // yes.
        if (!ask || !ask(title, message))
            return false;
        folder.deleteFile();
    }

    if (!folder.exists())
        folder.createDirectory();

    // The results of deleting and creating are not looked at above; this last test decides, so a
    // failure of either ends as false.
    return isWritableFolder(folder);
}

bool migrateFile(const juce::File& source, const juce::File& target, bool deleteSourceIfTargetExists)
{
    if (target.exists())
    {
        if (deleteSourceIfTargetExists)
            source.deleteFile();
        // False means that nothing was moved, even when the source has just been deleted.
        return false;
    }
    if (source.exists())
        return source.moveFileTo(target);
    return false;
}

bool copyFileIfAbsent(const juce::File& source, const juce::File& target)
{
    if (target.exists() || !source.exists())
        return false;
    return copyFileAtomically(source, target);
}

bool copyFileAtomically(const juce::File& source, const juce::File& target,
                        const std::function<bool(const juce::File& copy)>& accept)
{
    if (!source.existsAsFile())
        return false;
    // The temporary file gets a free name in the target's own folder, and its destructor deletes
    // it if one of the steps below fails.
    juce::TemporaryFile temporary(target);
    const auto& copy = temporary.getFile();
    // The order matters: the size and then accept are checked on the finished copy, and only after
    // both does it replace the target. Any earlier failure leaves the existing target as it was.
    return source.copyFileTo(copy) && copy.getSize() == source.getSize() && (!accept || accept(copy)) &&
           temporary.overwriteTargetFileWithTemporary();
}

juce::File getHomeFolder()
{
    return redirectedOr("home", juce::File::userHomeDirectory);
}

juce::File getDesktopFolder()
{
    return redirectedOr("desktop", juce::File::userDesktopDirectory);
}

juce::String getUserLanguage()
{
    // The "C" and "POSIX" locales name no language; they stand for English.
    const auto language = juce::SystemStats::getUserLanguage();
    return language.isNotEmpty() && language != "C" && language != "POSIX" ? language : juce::String("en");
}

juce::String getPluginLibraryExtension()
{
#if JUCE_WINDOWS
    return "dll";
#else
    return "so";
#endif
}

bool isCakewalkInternalDll(const juce::File& pluginFile)
{
    if (!pluginFile.hasFileExtension(getPluginLibraryExtension()))
        return false;
    // Compared with backslashes whatever the platform's separator.
    const auto path = pluginFile.getFullPathName().replaceCharacter('/', '\\');
    // With the slashes turned, "/x/Cakewalk/Shared Utilities/Internal/a.so" matches on Linux just
    // as its backslash form does on Windows.
    return path.containsIgnoreCase(kCakewalkInternal);
}

bool isCakewalkInternalDll()
{
    return isCakewalkInternalDll(currentPluginFile());
}

bool isPluginDll(const juce::File& pluginFile)
{
    return pluginFile.hasFileExtension(getPluginLibraryExtension()) && !isCakewalkInternalDll(pluginFile);
}

bool isPluginDll()
{
    return isPluginDll(currentPluginFile());
}

bool isDpmPlugin()
{
    return currentPluginFile().hasFileExtension("dpm");
}

bool isAaxPlugin()
{
    return currentPluginFile().hasFileExtension("aaxplugin");
}

void recordPluginPath(const juce::File& pluginFile, const juce::String& makerKey,
                      const juce::String& productKey, Registry& registry)
{
    if (!isPluginDll(pluginFile))
        return;

    const auto folder = pluginFile.getParentDirectory().getFullPathName();
    // For the maker "M" and the product "P" the folder is written twice: to
    // SOFTWARE\M\VSTRunPath64, which each later product of that maker overwrites, and to
    // SOFTWARE\M\P\VSTRunPath64, which stays the product's own.
    registry.setValue(kRunPathPrefix + makerKey + kRunPathSuffix, folder);
    registry.setValue(kRunPathPrefix + makerKey + "\\" + productKey + kRunPathSuffix, folder);
}

void recordPluginPath(const juce::String& makerKey, const juce::String& productKey)
{
    if (auto registry = createPlatformRegistry(makerKey, productKey))
        recordPluginPath(currentPluginFile(), makerKey, productKey, *registry);
}

std::unique_ptr<Registry> createPlatformRegistry(const juce::String& makerKey, const juce::String& productKey)
{
#if JUCE_WINDOWS
    // The maker and product are not needed here, since recordPluginPath puts both into the full
    // value path.
    juce::ignoreUnused(makerKey, productKey);
    return std::make_unique<WindowsRegistryAccess>();
#else
    return std::make_unique<FileRegistry>(getUserApplicationDataRoot()
                                              .getChildFile(makerKey)
                                              .getChildFile(productKey)
                                              .getChildFile("registry.xml"));
#endif
}

} // namespace vj
