/*
 * Builds the process-wide services in a fixed order and publishes them through one atomic pointer.
 * The constructor claims that pointer if it is free, install runs initialise and keeps the object
 * only when it is ready and holds the claim, and the destructor gives the claim back. Folder and
 * installation failures end the sequence with a stored text, while a preset database that does not
 * open lets the start go on. A locked user database is then retried from a timer.
 */
#include "vj/core/PluginResources.h"

#include "vj/core/PreferencesSet.h"

#include "vj/core/base/Folders.h"
#include "vj/core/base/GuardedXmlReader.h"
#include "vj/core/base/TextUtilities.h"
#include "vj/gui/box/StuffRepository.h"
#include "vj/presets/PresetManager.h"
#include "vj/presets/UserDatabaseRestore.h"

#include <atomic>

namespace vj
{

namespace
{
// Set by the constructor, before initialise has run, so a non-null pointer does not mean usable
// resources; isReady tells that. It does not own the object.
std::atomic<PluginResources*> instance{nullptr};

juce::String& initialisationError()
{
    // Static, so the text outlives the PluginResources object that install deletes after a
    // failure.
    static juce::String text;
    return text;
}

constexpr int kUserPresetsRetryMs = 3000;

// The user database is opened on the message thread: a file another program keeps locked fails
// the opening soon, and the retry opens it once the lock is gone.
constexpr int kFirstOpenLockWaitMs = 100;

/** Opens the user database writable, or read-only when its file cannot be written. */
bool openUserPresets(PresetManager& manager, int lockWaitMs)
{
    // The second attempt is made only when the manager reports a read-only file; otherwise the
    // first failure is the result.
    return manager.open(true, lockWaitMs) ||
           (manager.isDatabaseReadOnly() && manager.open(false, lockWaitMs));
}
} // namespace

/** Opens the user database again, on the message thread, while its opening fails because another
    program holds the file locked: a busy file never leaves the plug-in without user presets until
    the host restarts. A retry does not wait for the lock, so it never stalls the message thread.
    Any other failure is not retried; the problem report takes care of it. */
class PluginResources::UserPresetsRetry : private juce::Timer
{
public:
    explicit UserPresetsRetry(PresetManager& managerToOpen) : manager(managerToOpen)
    {
        startTimer(kUserPresetsRetryMs);
    }
    ~UserPresetsRetry() override { stopTimer(); }

private:
    void timerCallback() override
    {
        // The tests run left to right: an open database or a failure other than a lock ends the
        // timer without another attempt. If the attempt itself fails, the timer runs on and the
        // next tick asks for the reason again.
        if (manager.isOpen() || !manager.isDatabaseLocked() || openUserPresets(manager, 0))
            stopTimer();
    }

    PresetManager& manager;
};

PluginResources::Settings::Settings() : baseFolder(getUserApplicationDataRoot()) {}

PluginResources::PluginResources(const Settings& s) : settings(s)
{
    PluginResources* none = nullptr;
    // Succeeds only while no instance is registered, so a second object leaves the first one in
    // place.
    instance.compare_exchange_strong(none, this);
}

PluginResources::~PluginResources()
{
    // The retry holds a reference to the user preset manager, so it has to go while that manager
    // still exists.
    userPresetsRetry.reset();
    PluginResources* self = this;
    // Clears the pointer only if it is this object's own; deleting one that never got the claim
    // leaves the registered instance alone.
    instance.compare_exchange_strong(self, nullptr);
}

PluginResources* PluginResources::install(std::unique_ptr<PluginResources> resources)
{
    if (resources == nullptr)
        return nullptr;
    // The last test is needed because isReady speaks for the registered instance, which may be
    // another object. On each early return the unique_ptr deletes the rejected one.
    if (!resources->initialise() || !isReady() || getInstance() != resources.get())
        return nullptr;
    resources->createTooltipWindow();
    return resources.release();
}

PluginResources* PluginResources::getInstance()
{
    return instance.load();
}

bool PluginResources::isReady()
{
    const auto* resources = instance.load();
    return resources != nullptr && resources->ready;
}

juce::String PluginResources::getInitialisationError()
{
    return initialisationError();
}

void PluginResources::setInitialisationError(const juce::String& text)
{
    initialisationError() = text;
}

juce::File PluginResources::getMakerFolder() const
{
    return settings.baseFolder.getChildFile(settings.makerFolderName);
}

juce::File PluginResources::getUserDataFolder() const
{
    return getMakerFolder().getChildFile(settings.productFolderName);
}

// Lies under the common data root, so Settings::setBaseFolder moves the user's folders but not
// this one.
juce::File PluginResources::getInstallationFolder() const
{
    return getCommonApplicationDataRoot()
        .getChildFile(settings.makerFolderName)
        .getChildFile(settings.productFolderName);
}

juce::File PluginResources::getSharedDocumentsFolder() const
{
    if (!settings.useSharedDocumentsFolder)
        return {};
    return getCommonDocumentsRoot()
        .getChildFile(settings.makerFolderName)
        .getChildFile(settings.productFolderName);
}

bool PluginResources::askToReplaceFileWithFolder(const juce::String& title, const juce::String& message)
{
    return askWithModalWarning(title, message);
}

bool PluginResources::fail_(const juce::String& text)
{
    setInitialisationError(text);
    return false;
}

bool PluginResources::checkInstallation_()
{
    const auto info = getInstallationFolder().getChildFile("installation-info.xml");
    const auto xml = GuardedXmlReader::parseFile(info).element;
    if (xml == nullptr)
        return fail_("Installation seems to be corrupted.\nRe-run the installer to fix the problem.");

    const auto running = settings.productVersion;
    const auto installed = xml->getStringAttribute("installedVersion");
    // The versions must match exactly, so an older and a newer installation are both refused. With
    // 1.0.1 running and 1.2.0 installed, the text asks for the 1.2.0 installer.
    if (installed == running)
        return true;

    const auto& name = settings.productFolderName;
    const auto newer = compareVersionStrings(running, installed) <= 0 ? installed : running;
    return fail_(name + " cannot be loaded because this is version " + running +
                 ", while the latest version installed on your system is " + installed + ".\n\nRun the " +
                 name + " " + newer + " installer to fix the problem.");
}

bool PluginResources::initialise()
{
    // A repeated call on ready resources returns false too, but leaves them ready and stores no
    // text.
    if (ready)
        return false;

    const auto ask = [this](const juce::String& t, const juce::String& m)
    { return askToReplaceFileWithFolder(t, m); };
    const auto& productName = settings.productFolderName;

    const auto userFolder = getUserDataFolder();
    if (!createFolderOrFail(userFolder, productName, ask))
        return fail_("Unable to create or access this folder:\n" + userFolder.getFullPathName());

    if (settings.useSharedDocumentsFolder)
    {
        const auto shared = getSharedDocumentsFolder();
        if (!createFolderOrFail(shared, productName, ask))
            return fail_("Unable to create or access this folder:\n" + shared.getFullPathName());
    }

    const auto installFolder = getInstallationFolder();
    if (!installFolder.isDirectory())
        return fail_("Unable to access this folder:\n" + installFolder.getFullPathName() +
                     "\nRepeat installation to fix the problem");

    if (settings.checkInstallation && !checkInstallation_())
        return false;

    repository = std::make_unique<StuffRepository>();
    // No text is stored here when loadAssets returns false, so an override that wants a reason
    // shown has to set it. The repository is dropped, and getStuffRepository returns null again.
    if (!loadAssets(*repository))
    {
        repository.reset();
        return false;
    }
    assetsLoaded(*repository);
    afterAssetsLoaded(*repository);

    preferences = std::make_unique<PreferencesSet>();
    // Both registrations come before load, so the file is read into a set that already knows its
    // preferences.
    preferences->registerFrameworkPreferences();
    registerPreferences(*preferences);
    preferences->setFile(userFolder.getChildFile("preferences.xml"));
    preferences->load();
    preferences->save();

    // At this point the repository and the preferences exist, but both preset managers are still
    // null, so an override cannot use them yet.
    extra = createExtraResource();

    const auto factoryFile = installFolder.getChildFile(settings.factoryDatabaseName);
    const auto userFile = userFolder.getChildFile(settings.userDatabaseName);
    // Runs before either manager opens its file. A failed restore is only logged, in debug builds,
    // and the start continues with whatever user file is there.
    if (settings.restoreUserDatabase &&
        UserDatabaseRestore::restore(factoryFile, userFile) == UserDatabaseRestore::Result::failed)
    {
        DBG("Failed restoring the user preset database: " + userFile.getFullPathName());
    }

    factoryPresets = std::make_unique<PresetManager>(productName, settings.presetsPerBank, factoryFile);
    // The manager object is kept even when opening fails, so a non-null getFactoryPresetManager
    // does not prove an open database.
    if (!factoryPresets->open(false))
        factoryPresets->close(true);

    userPresets = std::make_unique<PresetManager>(productName, settings.presetsPerBank, userFile);
    if (!userFile.existsAsFile())
        PresetManager::createDatabase(userFile);
    if (!openUserPresets(*userPresets, kFirstOpenLockWaitMs))
    {
        userPresets->close(true);
        // Only a lock starts the retry: this opening waits with a limit of 100 ms, then the timer
        // tries every 3000 ms without waiting.
        if (userPresets->isDatabaseLocked())
            userPresetsRetry = std::make_unique<UserPresetsRetry>(*userPresets);
    }

    // Set last, so isReady stays false during every hook, finishInitialisation included. If that
    // hook returns false, install deletes the object.
    ready = finishInitialisation();
    return ready;
}

void PluginResources::createTooltipWindow()
{
    // Further calls keep the existing window. install makes the first call only after success, so
    // a failed start creates none.
    if (tooltipWindow != nullptr)
        return;
    tooltipWindow = std::make_unique<juce::TooltipWindow>();
    // Not opaque, so a look and feel can leave parts of the tooltip transparent, such as rounded
    // corners.
    tooltipWindow->setOpaque(false);
}

} // namespace vj
