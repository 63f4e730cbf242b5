/*
 * Provides what the core tests share: a catalog with one effect, a setup and engine built on it,
 * and a core, an automation and a listener that record what happens to them. CoreTest::makeCore
 * builds a TestCore from settings whose factories supply the resources and a CoreSetup, and each
 * CoreSetup creates its own effect from the shared catalog. The fixture owns the cores, destroys
 * them in TearDown and then checks that no resources or setups remain.
 */
#pragma once

#include "TestSetup.h"

#include "vj/core/PluginAutomation.h"
#include "vj/core/PluginCore.h"
#include "vj/core/PluginResources.h"
#include "vj/core/PreferencesSet.h"
#include "vj/core/base/Folders.h"
#include "vj/core/base/MessageLoopHelpers.h"

#include <gtest/gtest.h>

namespace vj::test
{

/** Resources that need no installation record. */
inline void installTestResources()
{
    // createDirectory also makes missing parent folders and accepts a folder that already exists,
    // so this step can be repeated.
    getCommonApplicationDataRoot().getChildFile("Vireon").getChildFile("Tavi Vantor").createDirectory();
    PluginResources::install(
        std::make_unique<PluginResources>(PluginResources::Settings().setCheckInstallation(false)));
}

/** The test effect with one parameter excluded from presets added. */
inline const PluginCatalog& coreCatalog()
{
    // The lambda runs once, on the first call. The catalog then lives until the program ends, so
    // the returned reference stays valid across tests.
    static const auto catalog = []
    {
        // Has to come before the parameters are added, because attaching an engine parameter
        // converts its default to a normalised value.
        installTestConversions();
        using C = PluginCatalog;
        auto catalog = std::make_unique<PluginCatalog>();
        auto effect = std::make_unique<C::CatalogEffect>("CORE_TEST", "Core test", 0, testEffectType, "");
        effect->addParameter(
            C::newEngineContinuousParameter(-1, "offset", "Offset", offsetIndex, 0.0f, {}, {}), "");
        effect->addParameter(C::newEngineBoolParameter(-1, "power", "Power", 10000, true, "Off", "On", {}),
                             "");
        effect->addParameter(C::newEngineListParameter(-1, "ratio", "Ratio", 4,
                                                       {{"1:1", 1.0f}, {"2:1", 2.0f}, {"4:1", 4.0f}}, {}),
                             "");
        // The free value uses engine index 11, the synced value 12 and the sync switch 13. It
        // starts unsynced at -30, with the synced choice at index 2, "1/16".
        effect->addParameter(C::newEngineSyncableParameter(-1, "rate", "Rate", 11, -30.0f, "Hz", 12, 2,
                                                           {"1/4", "1/8", "1/16"}, 13, false, {}),
                             "");
        auto scratch = C::newFloatParameter(-1, "scratch", "Scratch", 0.0f, {}, {});
        // Set before the move below, after which the local pointer is null. The same goes for
        // bypass.
        scratch->makeNotPersistent();
        effect->addParameter(std::move(scratch), "");
        auto bypass = C::newBoolParameter(-1, "bypass", "Bypass", false, "Off", "On", {});
        bypass->excludeFromPresets();
        effect->addParameter(std::move(bypass), "");
        catalog->addEffect(std::move(effect));
        return catalog;
    }();
    return *catalog;
}

/** The test engine with a latency that depends on whether the block size is a
    multiple of 32, as the product's does. */
struct LatencyEngine : TestEngine
{
    // For example, a block of 64 gives 3, while 100 leaves a remainder of 4 and gives 35. Changing
    // the block size can therefore change the latency.
    int getLatency(int blockSize) override { return blockSize % 32 == 0 ? 3 : 35; }
};

/** The test setup over the core test effect and the latency engine. */
class CoreSetup : public TestSetup
{
public:
    CoreSetup() { effect = coreCatalog().createEffect("CORE_TEST"); }
    Engine& getEngine() override { return latencyEngine; }

    LatencyEngine latencyEngine;
};

/** A core over CoreSetup, as a product core builds itself. */
class TestCore : public PluginCore
{
public:
    // Static, because it serves as the constructor's default argument. The setup factory returns a
    // new CoreSetup on each call, so cores do not share an engine.
    static Settings testSettings()
    {
        return Settings()
            .withBusesProperties(BusesProperties()
                                     .withInput("Input", juce::AudioChannelSet::stereo(), true)
                                     .withOutput("Output", juce::AudioChannelSet::stereo(), true))
            .withSetupFactory([] { return std::make_unique<CoreSetup>(); })
            .withResourcesFactory(installTestResources);
    }

    explicit TestCore(const Settings& s = testSettings()) : PluginCore(s) {}

    // The cast is unchecked: settings passed to the constructor must keep a factory that makes a
    // CoreSetup, and the setup must exist.
    CoreSetup& setup() const { return *static_cast<CoreSetup*>(getSetup()); }
    TestEngine& engine() const { return setup().latencyEngine; }

    void stateLoadedHook(int mode) override { hookModes.push_back(mode); }
    // Tests can switch this through the public field once the core is built. A virtual call made
    // inside PluginCore's constructor would not reach this override.
    bool usesPresets() const override { return presets; }

    std::vector<int> hookModes;
    bool presets = true;
};

/** An automation standing for one parameter, as the product family's does. */
class TestAutomation : public PluginAutomation
{
public:
    TestAutomation(PluginCore& c, const ParameterRef& r)
        : PluginAutomation(c, "ta" + r.name, r.name, c.getParameterNormalised(r)), ref(r)
    {
    }

    bool matches(const ParameterRef& other) const override { return other == ref; }
    const ParameterRef* getParameterRef() const override { return &ref; }
    void sendValueToHost() override
    {
        ++sentToHost;
        // Publishes the core's current value, not one passed in, so the core must already hold the
        // new value.
        publishValue(core.getParameterNormalised(ref));
    }
    void applyHostValue(bool) override
    {
        ++applied;
        // The flag argument is ignored; the thread is looked up here, recorded for the test and
        // passed on to the core. The two fields written here are atomic so that a test can read
        // them from another thread.
        appliedOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        core.setParameterNormalised(ref, getValue(), appliedOnMessageThread);
    }

    const ParameterRef ref;
    int sentToHost = 0;
    std::atomic<int> applied{0};
    std::atomic<bool> appliedOnMessageThread{false};
};

/** Counts every listener callback by name. */
struct CountingListener : PluginCore::Listener
{
    std::map<juce::String, int> counts;
    std::vector<bool> loadingFlags;
    std::vector<void*> sources;

    void bpmChanged(PluginCore&) override { ++counts["bpm"]; }
    void busesLayoutChanged(PluginCore&) override { ++counts["layout"]; }
    void sampleRateChanged(PluginCore&) override { ++counts["rate"]; }
    void undoHistoryChanged(PluginCore&) override { ++counts["undo"]; }
    void stateLoaded(PluginCore&, int) override { ++counts["loaded"]; }
    // Keeps the flags in order instead of counting, so a test can tell starts from finishes.
    void stateLoadingChanged(PluginCore&, bool finished) override { loadingFlags.push_back(finished); }
    void sourcePresetChanged(PluginCore&) override { ++counts["source"]; }
    void stateDirtyChanged(PluginCore&) override { ++counts["dirty"]; }
    void parameterChanged(PluginCore&, const ParameterRef&, void* source) override
    {
        ++counts["param"];
        sources.push_back(source);
    }
    void parameterSyncChanged(PluginCore&, const ParameterRef&, void*) override { ++counts["sync"]; }
    void parameterGestureBegan(PluginCore&, const ParameterRef&) override { ++counts["began"]; }
    void parameterGestureEnded(PluginCore&, const ParameterRef&) override { ++counts["ended"]; }

    int operator[](const char* name) const
    {
        // Uses find because the map is const here and operator[] would insert an entry. A callback
        // that never came answers 0, and so does a misspelt name.
        const auto it = counts.find(name);
        return it == counts.end() ? 0 : it->second;
    }
};

inline ParameterRef ref(const char* name)
{
    return {0, name};
}

/** Builds initialised test cores and checks that resources and setups are gone
    once they are. */
class CoreTest : public ::testing::Test
{
protected:
    // The cores go first, since they hold the resources and setups being checked. Setups are
    // counted after the message queue is flushed, so one released by a posted message is gone by
    // then.
    void TearDown() override
    {
        cores.clear();
        EXPECT_EQ(PluginResources::getInstance(), nullptr);
        flushMessages();
        EXPECT_EQ(SetupLifetimes::get().numAlive(), 0u);
    }

    TestCore& makeCore(const PluginCore::Settings& settings = TestCore::testSettings())
    {
        auto core = std::make_unique<TestCore>(settings);
        core->markInitialised();
        // Checked before the move, which leaves core null.
        EXPECT_EQ(core->getEffectiveProcessor(), core.get());
        cores.push_back(std::move(core));
        // The vector holds pointers, so the reference stays valid when more cores are added, until
        // TearDown clears them.
        return *cores.back();
    }

    std::vector<std::unique_ptr<TestCore>> cores;
};

} // namespace vj::test
