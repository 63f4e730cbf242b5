#pragma once

#include "Tavis/TavisResources.h"

/**
    The product's process-wide resources: banks of any size, a user preset database restored from the
    factory one when it is missing, the product's preferences, the main asset archive and the catalog.
*/
class Resources : public TavisResources
{
public:
    enum PreferenceId
    {
        kMeterCalibration = 1,
        kOversamplingEnable = 2,
        kCompressorOutputLevelBeforeParallel = 3,
    };

    static constexpr int kDefaultMeterCalibration = 986000; // -14 dBFS
    static constexpr int kDefaultOversampling = 1;          // standard (2x)

    /** Creates and initialises the process-wide resources; none when that fails (the reason stays in
        vj::PluginResources::getInitialisationError). */
    static vj::PluginResources* create();

    Resources();

protected:
    bool loadAssets(vj::StuffRepository& repository) override;
    void registerPreferences(vj::PreferencesSet& preferences) override;
    std::unique_ptr<ExtraResource> createExtraResource() override;
};
