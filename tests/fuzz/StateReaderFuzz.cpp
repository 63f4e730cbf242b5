// libFuzzer target for the plug-in state reader: every input is read as a
// state blob in the three load modes by a real core. A blob the core refuses
// must leave the core's state exactly as it was.

#include "vj/core/PlainParameters.h"
#include "vj/core/PluginCatalog.h"
#include "vj/core/PluginCore.h"
#include "vj/core/PluginResources.h"
#include "vj/core/PluginSetup.h"
#include "vj/core/base/Folders.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace
{

// Builds the catalogue on first use and keeps it for the whole run. Its single effect has one
// float, one bool and one string parameter, so a blob can reach each of these kinds.
const vj::PluginCatalog& catalog()
{
    static const auto instance = []
    {
        using C = vj::PluginCatalog;
        auto c = std::make_unique<C>();
        auto effect = std::make_unique<C::CatalogEffect>("FUZZ", "Fuzz", 0, 1, "");
        effect->addParameter(C::newFloatParameter(-1, "gain", "Gain", 0.0f, "dB", {}), "");
        effect->addParameter(C::newBoolParameter(-1, "on", "On", true, "Off", "On", {}), "");
        effect->addParameter(C::newStringParameter("note", "Note", "", {}), "");
        c->addEffect(std::move(effect));
        return c;
    }();
    return *instance;
}

// A small setup that hands parameter lookup, saving and loading to one effect. Lookup uses only
// the name in the reference, and the text returned by loadXml is the effect's own, passed on
// unchanged.
class FuzzSetup : public vj::PluginSetup
{
public:
    FuzzSetup() : effect(catalog().createEffect("FUZZ")) {}
    vj::Parameter* findParameter(const vj::ParameterRef& ref, bool) override
    {
        return effect->findParameter(ref.name);
    }
    std::unique_ptr<juce::XmlElement> createXml() override { return effect->createXml(); }
    juce::String loadXml(const juce::XmlElement& element, int mode) override
    {
        // Only mode 1 sets the preset flag; modes 0 and 2 load with the same flags.
        return effect->loadXml(element, mode == 1 ? vj::Effect::loadingPreset : 0);
    }
    Engine& getEngine() override { return engine; }

private:
    Engine engine;
    std::unique_ptr<vj::Effect> effect;
};

// Owns the core under test together with the JUCE initialisation it needs.
struct Harness
{
    Harness()
    {
        const auto root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                              .getChildFile("vantor-fuzz-" + juce::Uuid().toString());
        // The data root is redirected before the core is built, so that it works below the
        // temporary folder and not in the user's own data.
        vj::setDataRootForTesting(root);
        vj::getCommonApplicationDataRoot().getChildFile("Vireon/Tavi Vantor").createDirectory();

        const auto settings = vj::PluginCore::Settings()
                                  .withSetupFactory([] { return std::make_unique<FuzzSetup>(); })
                                  .withResourcesFactory(
                                      []
                                      {
                                          vj::PluginResources::install(std::make_unique<vj::PluginResources>(
                                              vj::PluginResources::Settings().setCheckInstallation(false)));
                                      });
        core = std::make_unique<vj::PluginCore>(settings);
        core->markInitialised();
        // If another processor were in effect, the target would not be exercising this core, so
        // the run stops at once.
        if (core->getEffectiveProcessor() != core.get())
            std::abort();
        // Gain is moved from its default of 0 to 3, so a refused blob that reset the parameters
        // would show up as a difference.
        core->setParameterValue({0, "gain"}, 3.0f, true, nullptr);
    }

    // Declared before the core so that JUCE is initialised first and shut down last, members being
    // destroyed in reverse order.
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<vj::PluginCore> core;
};

Harness& harness()
{
    static Harness instance;
    return instance;
}

} // namespace

// State carries over from one mode to the next and from input to input, so the reference copy is
// taken afresh before each read. An accepted blob may change the state freely; only a refused one
// is compared.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& core = *harness().core;
    for (int mode : {0, 1, 2})
    {
        juce::MemoryBlock before, after;
        core.writeState(before, 0);
        const auto error = core.readState(data, size, mode);
        core.writeState(after, 0);
        if (error.isNotEmpty() && before != after)
            std::abort();
    }
    return 0;
}
