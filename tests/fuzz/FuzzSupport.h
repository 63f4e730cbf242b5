#pragma once

// Shared set-up of the libFuzzer targets: JUCE initialised once, every data folder redirected
// below a fresh temporary folder, and a product core whose setup is the product's own.

#include "Tavis/app_Vantor/Catalog.h"
#include "Tavis/app_Vantor/Setup.h"
#include "vj/core/PluginCore.h"
#include "vj/core/PluginResources.h"
#include "vj/core/base/Folders.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <memory>

namespace vj::fuzz
{

inline juce::File temporaryRoot()
{
    static const auto root = []
    {
        auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("vantor-fuzz-" + juce::Uuid().toString());
        vj::setDataRootForTesting(folder);
        folder.createDirectory();
        return folder;
    }();
    return root;
}

inline void requireThat(bool condition)
{
    if (!condition)
        std::abort();
}

/** A plug-in core on the product's setup, without installation checks or assets. */
class ProductCore
{
public:
    ProductCore()
    {
        temporaryRoot();
        vj::getCommonApplicationDataRoot().getChildFile("Vireon/Tavi Vantor").createDirectory();

        const auto settings =
            vj::PluginCore::Settings()
                .withSetupFactory([this] { return std::make_unique<Setup>(catalog, nullptr); })
                .withResourcesFactory(
                    []
                    {
                        vj::PluginResources::install(std::make_unique<vj::PluginResources>(
                            vj::PluginResources::Settings().setCheckInstallation(false)));
                    });
        core = std::make_unique<vj::PluginCore>(settings);
        core->markInitialised();
        requireThat(core->getEffectiveProcessor() == core.get());
        core->setParameterNormalised({0, "threshold"}, 0.3f, true);
    }

    vj::PluginCore& get() { return *core; }

    /** Loads the element in the three modes; an element the core refuses must change nothing. */
    void loadInEveryMode(const juce::XmlElement& element)
    {
        for (int mode : {0, 1, 2})
        {
            juce::MemoryBlock before, after;
            core->writeState(before, 0);
            const auto error = core->loadStateXml(element, mode);
            core->writeState(after, 0);
            requireThat(error.isEmpty() || before == after);
        }
    }

private:
    juce::ScopedJuceInitialiser_GUI juce;
    Catalog catalog;
    std::unique_ptr<vj::PluginCore> core;
};

inline ProductCore& productCore()
{
    static ProductCore instance;
    return instance;
}

} // namespace vj::fuzz
