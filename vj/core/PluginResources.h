#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vj
{

class PreferencesSet;
class PresetManager;
class StuffRepository;

/** Everything a plug-in needs once per process: data folders, the installation
    check, the asset repository, the preferences, the factory and user preset
    databases, one product object and the tooltip window.

    The first plug-in core creates it through the product's factory (which calls
    install), every later core shares it and the last core deletes it. A failed
    initialisation leaves its text in getInitialisationError and no instance.
    Message thread only. */
class PluginResources
{
public:
    /** Base of the one object a product keeps with the resources (its effect
        catalog). */
    class ExtraResource
    {
    public:
        virtual ~ExtraResource() = default;
    };

    class Settings
    {
    public:
        Settings();

        Settings& setBaseFolder(const juce::File& f)
        {
            baseFolder = f;
            return *this;
        }
        Settings& setMakerFolderName(const juce::String& s)
        {
            makerFolderName = s;
            return *this;
        }
        Settings& setProductFolderName(const juce::String& s)
        {
            productFolderName = s;
            return *this;
        }
        Settings& setUseSharedDocumentsFolder(bool b)
        {
            useSharedDocumentsFolder = b;
            return *this;
        }
        Settings& setPresetsPerBank(int n)
        {
            presetsPerBank = n;
            return *this;
        }
        Settings& setRestoreUserDatabase(bool b)
        {
            restoreUserDatabase = b;
            return *this;
        }
        Settings& setCheckInstallation(bool b)
        {
            checkInstallation = b;
            return *this;
        }
        Settings& setFactoryDatabaseName(const juce::String& s)
        {
            factoryDatabaseName = s;
            return *this;
        }
        Settings& setUserDatabaseName(const juce::String& s)
        {
            userDatabaseName = s;
            return *this;
        }
        Settings& setProductVersion(const juce::String& s)
        {
            productVersion = s;
            return *this;
        }

        juce::File baseFolder;
        juce::String makerFolderName{"Vireon"};
        juce::String productFolderName{"Tavi Vantor"};
        bool useSharedDocumentsFolder = false;
        int presetsPerBank = 128;
        bool restoreUserDatabase = false;
        bool checkInstallation = true;
        juce::String factoryDatabaseName{"factory-presets.db"};
        juce::String userDatabaseName{"presets.db"};
        /** The running version, compared with the installed one. */
        juce::String productVersion{"1.0.1"};
    };

    explicit PluginResources(const Settings& settings);
    virtual ~PluginResources();

    /** Initialises a freshly built object and keeps it as the process-wide
        instance when it is ready (then with a tooltip window); otherwise
        deletes it. Returns the instance or null. */
    static PluginResources* install(std::unique_ptr<PluginResources> resources);

    static PluginResources* getInstance();
    static bool isReady();
    static juce::String getInitialisationError();
    static void setInitialisationError(const juce::String& text);

    /** Runs the initialisation sequence once; false with the error text stored
        on the first failure. */
    bool initialise();

    const Settings& getSettings() const { return settings; }
    PreferencesSet* getPreferences() const { return preferences.get(); }
    PresetManager* getPresetManager() const { return userPresets.get(); }
    PresetManager* getFactoryPresetManager() const { return factoryPresets.get(); }
    StuffRepository* getStuffRepository() const { return repository.get(); }
    ExtraResource* getExtraResource() const { return extra.get(); }

    juce::File getUserDataFolder() const;
    juce::File getMakerFolder() const;
    juce::File getInstallationFolder() const;
    juce::File getSharedDocumentsFolder() const;

    void createTooltipWindow();
    juce::TooltipWindow* getTooltipWindow() const { return tooltipWindow.get(); }

protected:
    virtual bool loadAssets(StuffRepository&) { return true; }
    virtual void assetsLoaded(StuffRepository&) {}
    virtual void afterAssetsLoaded(StuffRepository&) {}
    virtual void registerPreferences(PreferencesSet&) {}
    virtual std::unique_ptr<ExtraResource> createExtraResource() { return nullptr; }
    virtual bool finishInitialisation() { return true; }

    /** Asked before a stray file in place of a data folder is deleted. */
    virtual bool askToReplaceFileWithFolder(const juce::String& title, const juce::String& message);

private:
    class UserPresetsRetry;

    bool fail_(const juce::String& text);
    bool checkInstallation_();

    const Settings settings;
    bool ready = false;
    std::unique_ptr<StuffRepository> repository;
    std::unique_ptr<ExtraResource> extra;
    std::unique_ptr<PreferencesSet> preferences;
    std::unique_ptr<PresetManager> userPresets;
    std::unique_ptr<PresetManager> factoryPresets;
    std::unique_ptr<UserPresetsRetry> userPresetsRetry; ///< while the user database could not be opened
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE(PluginResources)
};

} // namespace vj
