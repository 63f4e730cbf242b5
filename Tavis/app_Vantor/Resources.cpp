/*
 * Supplies the product's own parts of the process-wide resources: the main archive, three
 * preferences on top of the inherited ones, and the catalog.
 */
#include "Tavis/app_Vantor/Resources.h"

#include "Tavis/app_Vantor/Catalog.h"
#include "VantorAssets.h"
#include "vj/core/PreferencesSet.h"
#include "vj/gui/box/StuffRepository.h"

vj::PluginResources* Resources::create()
{
    return install(std::make_unique<Resources>());
}

Resources::Resources() : TavisResources(Settings().setPresetsPerBank(0).setRestoreUserDatabase(true)) {}

bool Resources::loadAssets(vj::StuffRepository& repository)
{
    // The archive is loaded against its expected digest; on failure the full path goes into the
    // error text, and false reports the failure to the caller.
    const auto file = getInstallationFolder().getChildFile(VantorAssets::mainArchiveFileName);
    if (repository.loadArchiveFile(file, VantorAssets::getMainArchiveDigest()))
        return true;

    setInitialisationError("unable to load: " + file.getFullPathName());
    return false;
}

void Resources::registerPreferences(vj::PreferencesSet& preferences)
{
    TavisResources::registerPreferences(preferences);
    // This id must stay equal to MeterCalibrationCarer::kPreferenceId, and the default is in the
    // encoded form that the carer decodes.
    preferences.registerPreference(kMeterCalibration, "meterCalibration", kDefaultMeterCalibration, false);
    preferences.registerPreference(kOversamplingEnable, "oversamplingEnable", kDefaultOversampling, false);
    preferences.registerPreference(kCompressorOutputLevelBeforeParallel,
                                   "compressorOutputLevelBeforeParallel", 0, false);
}

// Setup::create casts this object to Catalog, so another type here would break it.
std::unique_ptr<vj::PluginResources::ExtraResource> Resources::createExtraResource()
{
    return std::make_unique<Catalog>();
}
