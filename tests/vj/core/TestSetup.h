#pragma once

#include "ParameterTestSupport.h"

#include "vj/core/PluginCatalog.h"
#include "vj/core/PluginSetup.h"

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

namespace vj::test
{
/** Engine index whose value the test engine adds to every output sample. */
constexpr int offsetIndex = scaledIndex;

/**
    An engine that records what its setup tells it. Its output is its input plus an offset that the
    parameter at offsetIndex sets; the offset crosses from the message thread to the audio thread through
    an atomic, as a product engine's parameter values must.
*/
class TestEngine : public PluginSetup::Engine
{
public:
    struct Call
    {
        juce::String name;
        int engineIndex;
        float value;
    };

    void process(float* const* outputs, const float* const* inputs, int numSamples) override
    {
        const float add = offset.load(std::memory_order_relaxed);
        for (int channel = 0; channel < outputChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                outputs[channel][i] = (channel < inputChannels ? inputs[channel][i] : 0.0f) + add;
        processCalls.fetch_add(1, std::memory_order_relaxed);
    }

    void prepare(float sampleRate, int numInputs, int numOutputs) override
    {
        ++prepareCount;
        preparedRate = sampleRate;
        inputChannels = numInputs;
        outputChannels = numOutputs;
    }

    void setSidechainChannels(int numChannels) override { sidechainChannels.store(numChannels); }
    void setTempo(double bpm) override { tempo = bpm; }
    void setNonRealtime(bool offline) override { nonRealtimeCalls.push_back(offline); }

    float setParameter(const ParameterRef& ref, int engineIndex, float value) override
    {
        calls.push_back({ref.name, engineIndex, value});
        if (engineIndex == offsetIndex)
            offset.store(value, std::memory_order_relaxed);
        return 0.0f;
    }

    std::vector<Call> calls;
    int prepareCount = 0;
    float preparedRate = 0.0f;
    int inputChannels = 0;
    int outputChannels = 0;
    double tempo = 0.0;
    std::vector<bool> nonRealtimeCalls;
    std::atomic<int> sidechainChannels{-1};
    std::atomic<float> offset{0.0f};
    std::atomic<int> processCalls{0};
};

/** Counts live test setups so that tests can see leaks and double deletions. */
struct SetupLifetimes
{
    static SetupLifetimes& get()
    {
        static SetupLifetimes instance;
        return instance;
    }

    void born(const void* setup)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        alive.insert(setup);
    }

    void died(const void* setup)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (alive.erase(setup) == 0)
            ++unknownDeaths;
        lastDeathOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        if (!lastDeathOnMessageThread)
            ++deathsOffMessageThread;
    }

    size_t numAlive()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return alive.size();
    }

    bool isAlive(const void* setup)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return alive.count(setup) != 0;
    }

    std::mutex mutex;
    std::set<const void*> alive;
    int unknownDeaths = 0;
    int deathsOffMessageThread = 0;
    bool lastDeathOnMessageThread = true;
};

/**
    The catalog of the test effect: one parameter of each kind the setup treats differently. Built once,
    after the test conversions are installed.
*/
inline const PluginCatalog& testCatalog()
{
    static const auto catalog = []
    {
        installTestConversions();
        using C = PluginCatalog;
        auto catalog = std::make_unique<PluginCatalog>();
        auto effect = std::make_unique<C::CatalogEffect>("TEST_SETUP", "Test setup", 0, testEffectType, "");
        effect->addParameter(
            C::newEngineContinuousParameter(-1, "offset", "Offset", offsetIndex, 0.0f, {}, {}), "");
        effect->addParameter(
            C::newEngineContinuousParameter(-1, "threshold", "Threshold", 0, -20.0f, "dB", {}), "");
        effect->addParameter(C::newEngineBoolParameter(-1, "power", "Power", 10000, true, "Off", "On", {}),
                             "");
        effect->addParameter(C::newBoolParameter(-1, "link", "Link", false, "Off", "On", {}), "");
        effect->addParameter(C::newEngineDiscreteParameter(-1, "mode", "Mode", 3, 0, {"a", "b", "c"}, {}),
                             "");
        effect->addParameter(
            C::newEngineListParameter(-1, "ratio", "Ratio", 4, {{"1:1", 1}, {"2:1", 2}, {"4:1", 4}}, {}), "");
        effect->addParameter(C::newEngineSyncableParameter(-1, "rate", "Rate", 11, -30.0f, "Hz", 12, 2,
                                                           {"1/4", "1/8", "1/16"}, 13, false, {}),
                             "");
        auto reset = C::newEventParameter(-1, "reset", "Reset", 0.0f, {});
        reset->setEngineIndex(14);
        effect->addParameter(std::move(reset), "");
        effect->addParameter(C::newEventParameter(-1, "unbound", "Unbound", 0.0f, {}), "");
        effect->addParameter(C::newConstantParameter("version", 20, 3.0f), "");
        auto scratch = C::newFloatParameter(-1, "scratch", "Scratch", 0.0f, {}, {});
        scratch->makeNotPersistent();
        effect->addParameter(std::move(scratch), "");
        catalog->addEffect(std::move(effect));
        return catalog;
    }();
    return *catalog;
}

/** A setup holding an instance of the test effect and a TestEngine. */
class TestSetup : public PluginSetup
{
public:
    explicit TestSetup(float offset = 0.0f) : effect(testCatalog().createEffect("TEST_SETUP"))
    {
        engine.offset.store(offset);
        SetupLifetimes::get().born(this);
    }

    ~TestSetup() override { SetupLifetimes::get().died(this); }

    Parameter* findParameter(const ParameterRef& ref, bool) override
    {
        return effect->findParameter(ref.name);
    }
    std::unique_ptr<juce::XmlElement> createXml() override { return effect->createXml(); }
    juce::String loadXml(const juce::XmlElement& element, int loadMode) override
    {
        return effect->loadXml(element, loadMode == 1 ? Effect::loadingPreset : 0);
    }
    Engine& getEngine() override { return engine; }
    bool canBeRetired() override { return retirable.load(); }
    void setupDismissed() override { dismissals.fetch_add(1); }

    TestEngine engine;
    std::unique_ptr<Effect> effect;
    std::atomic<bool> retirable{true};
    std::atomic<int> dismissals{0};
};

/** One stereo input bus and one stereo output bus. */
inline juce::AudioProcessor::BusesLayout stereoLayout()
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    return layout;
}

/** A test setup prepared for stereoLayout() at the rate, adding its offset to the output. */
inline std::unique_ptr<TestSetup> makeStereoSetup(float offset, float sampleRate)
{
    auto setup = std::make_unique<TestSetup>(offset);
    setup->setBusesLayout(stereoLayout());
    setup->setSampleRate(sampleRate);
    return setup;
}

} // namespace vj::test
