#pragma once

#include "vj/core/PluginResources.h"
#include "vj/core/base/LambdaThreadLauncher.h"

/**
    The resources every product of the family shares: the family's preferences (scribbles shown, editor
    zoom, preset import/export folder) and a thread launcher the editor hands to the update check.
*/
class TavisResources : public vj::PluginResources
{
public:
    enum PreferenceId
    {
        kShowScribbles = 0x2000000,
        kUserScalePercent = 0x2000001,
        kImportExportDirectory = 0x2000002,
    };

    explicit TavisResources(const Settings& settings);
    ~TavisResources() override;

    vj::LambdaThreadLauncher& getThreadLauncher() noexcept { return threadLauncher; }

protected:
    void registerPreferences(vj::PreferencesSet& preferences) override;

private:
    vj::LambdaThreadLauncher threadLauncher;
};
