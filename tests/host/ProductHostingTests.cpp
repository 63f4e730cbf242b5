#include "tests/host/TwoThreadsAtOnce.h"
#include "tests/host/vst2-host-shim/pluginterfaces/vst2.x/aeffect.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace
{
struct FormatCase
{
    const char* formatName;
    const char* binaryPath;
};

void PrintTo(const FormatCase& format, std::ostream* os)
{
    *os << format.formatName;
}

bool isVst3(const FormatCase& format)
{
    return juce::String(format.formatName) == "VST3";
}

struct HostParameter
{
    const char* name;
    const char* displayName;
    float defaultNormalised;
};

// 0.5 V on the logarithmic 0.01..3 V threshold curve.
const float thresholdDefault = (float)(std::log(0.5 / 0.01) / std::log(3.0 / 0.01));

const HostParameter hostParameters[] = {
    {"power", "Power", 1.0f},
    {"threshold", "Threshold", thresholdDefault},
    {"overeasy", "Overeasy", 0.0f},
    {"compression", "Compression", 0.5f},
    {"out_gain", "Output Gain", 0.5f},
    {"side_threshold", "Side Threshold", thresholdDefault},
    {"side_overeasy", "Side Overeasy", 0.0f},
    {"side_compression", "Side Compression", 0.5f},
    {"side_out_gain", "Side Output Gain", 0.5f},
    {"mid_side_mode", "Mid/Side Mode enabled", 0.0f},
    {"parallel", "Parallel", 1.0f},
    {"mid_solo", "Mid Solo", 0.0f},
    {"side_solo", "Side Solo", 0.0f},
    {"revision", "Revision", 0.0f},
    {"in_level", "Master In Level", 0.5f},
    {"out_level", "Master Out Level", 0.5f},
    {"harmonics", "Harmonics", 0.5f},
    {"lf_sens", "LF Sens", 0.0f},
};
enum HostIndex
{
    kPower = 0,
    kMidSide = 9,
    kRevision = 13,
    kHarmonics = 16,
};

/** Loads the product through JUCE's hosting, each test on a fresh user data folder of the binaries'
    own data root. */
class ProductHostingTest : public ::testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        userFolder().deleteRecursively();
        formatManager.addDefaultFormats();
        for (auto* candidate : formatManager.getFormats())
            if (candidate->getName() == GetParam().formatName)
                format = candidate;
        ASSERT_NE(format, nullptr);

        juce::File binary(GetParam().binaryPath);
        const auto file = isVst3(GetParam())
                              ? binary.getParentDirectory().getParentDirectory().getParentDirectory()
                              : binary;
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile(found, file.getFullPathName());
        ASSERT_EQ(found.size(), 1);
        description = *found[0];
    }

    static juce::File userFolder()
    {
        return juce::File(VANTOR_TEST_DATA_ROOT).getChildFile("user/Vireon/Tavi Vantor");
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance(int blockSize = 512, bool offline = false)
    {
        juce::String error;
        auto instance = formatManager.createPluginInstance(description, sampleRate, blockSize, error);
        EXPECT_NE(instance, nullptr) << error;
        if (instance != nullptr)
        {
            instance->setNonRealtime(offline);
            instance->prepareToPlay(sampleRate, blockSize);
        }
        return instance;
    }

    /** Writes one stored preference before the next instance's resources read the file. */
    void storePreference(const juce::String& key, int value)
    {
        createInstance(); // lays out the user data folder with every preference
        const auto file = userFolder().getChildFile("preferences.xml");
        auto xml = juce::parseXML(file);
        ASSERT_NE(xml, nullptr);
        for (auto* entry : xml->getChildIterator())
            if (entry->getStringAttribute("name") == key)
                entry->setAttribute("val", value);
        ASSERT_TRUE(xml->writeTo(file));
    }

    static void setHostValue(juce::AudioPluginInstance& instance, int index, float normalised)
    {
        instance.getParameters()[index]->setValueNotifyingHost(normalised);
    }

    /** Runs a constant-or-generated signal through the instance in host blocks; returns channel 0. */
    static std::vector<float> render(juce::AudioPluginInstance& instance,
                                     const std::function<float(int)>& signal, int numSamples, int blockSize)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int n = std::min(blockSize, numSamples - start);
            buffer.setSize(2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample(ch, i, signal(start + i));
            instance.processBlock(buffer, midi);
            out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + n);
        }
        return out;
    }

    /** The first sample in which two renders of the same length differ, or their length. */
    static size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b)
    {
        size_t n = 0;
        while (n < a.size() && a[n] == b[n])
            ++n;
        return n;
    }

    /** The latency the plug-in itself answers a host that asks it (JUCE's hosting keeps a copy that
        it updates once its own message thread has handled the plug-in's notice). */
    static int latencyThePluginAnswers(juce::AudioPluginInstance& instance)
    {
        struct Visitor : juce::ExtensionsVisitor
        {
            void visitVST3Client(const VST3Client& client) override
            {
                auto* component = static_cast<Steinberg::FUnknown*>(client.getIComponentPtr());
                Steinberg::Vst::IAudioProcessor* processor = nullptr;
                if (component != nullptr &&
                    component->queryInterface(Steinberg::Vst::IAudioProcessor_iid, (void**)&processor) ==
                        Steinberg::kResultOk)
                {
                    latency = (int)processor->getLatencySamples();
                    processor->release();
                }
            }
            void visitVSTClient(const VSTClient& client) override
            {
                if (auto* effect = static_cast<AEffect*>(client.getAEffectPtr()))
                    latency = effect->initialDelay;
            }
            int latency = -1;
        } visitor;
        instance.getExtensions(visitor);
        return visitor.latency;
    }

    /** Plug-ins take host values, states and latency changes on their own message thread, so the
        host sees their effect a little later: waits for it, up to a generous limit. */
    static bool eventually(const std::function<bool()>& condition)
    {
        const auto limit = juce::Time::getMillisecondCounter() + 5000;
        while (!condition())
        {
            if (juce::Time::getMillisecondCounter() > limit)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
        return true;
    }

    static constexpr double sampleRate = 48000.0;
    juce::AudioPluginFormatManager formatManager;
    juce::AudioPluginFormat* format = nullptr;
    juce::PluginDescription description;
};

TEST_P(ProductHostingTest, ExposesTheEighteenParametersInCatalogOrder)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    const auto& parameters = instance->getParameters();

    // Behind the plug-in's parameters a VST3 host sees the wrapper's own: its bypass switch and the
    // parameters through which VST3 delivers MIDI controllers.
    if (isVst3(GetParam()))
    {
        ASSERT_GT(parameters.size(), (int)std::size(hostParameters));
        for (int i = (int)std::size(hostParameters); i < parameters.size(); ++i)
            for (const auto& ours : hostParameters)
                ASSERT_NE(parameters[i]->getName(100), ours.displayName);
    }
    else
    {
        ASSERT_EQ(parameters.size(), (int)std::size(hostParameters));
    }

    for (int i = 0; i < (int)std::size(hostParameters); ++i)
    {
        const auto& expected = hostParameters[i];
        SCOPED_TRACE(expected.name);
        auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameters[i]);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getName(100), expected.displayName);
        EXPECT_NEAR(parameter->getValue(), expected.defaultNormalised, 1e-4);
        if (isVst3(GetParam())) // VST2 has no default values to report, nor text ids
        {
            EXPECT_NEAR(parameter->getDefaultValue(), expected.defaultNormalised, 1e-4);
            // JUCE's VST3 wrapper publishes a parameter's id as the positive hash of its text id.
            const auto hostId = juce::String("ta") + expected.name;
            EXPECT_EQ(parameter->getParameterID(),
                      juce::String((juce::uint32)hostId.hashCode() & 0x7fffffffu));
        }
    }
}

TEST_P(ProductHostingTest, LatencyFollowsOversamplingAndTheHostBlockSize)
{
    struct Case
    {
        int oversampling;
        int latency;
    };
    for (const auto c : {Case{0, 0}, Case{1, 3}, Case{2, 4}})
    {
        SCOPED_TRACE("oversampling " + juce::String(c.oversampling));
        storePreference("oversamplingEnable", c.oversampling);
        auto instance = createInstance(64);
        ASSERT_NE(instance, nullptr);
        render(
            *instance, [](int) { return 0.0f; }, 128, 64);
        EXPECT_TRUE(eventually([&] { return instance->getLatencySamples() == c.latency; }))
            << instance->getLatencySamples();
        // With sound: after silence (the time since the plug-in was made included) such blocks
        // realign instead.
        render(
            *instance, [](int) { return 0.5f; }, 66, 33);
        EXPECT_TRUE(eventually([&] { return instance->getLatencySamples() == c.latency + 32; }))
            << instance->getLatencySamples() << ": blocks that are not multiples of 32";
    }
}

TEST_P(ProductHostingTest, ReportsTheMeasuredDelayRightAfterPrepareToPlay)
{
    struct Case
    {
        int oversampling;
        int latency;
    };
    for (const auto c : {Case{0, 0}, Case{1, 3}, Case{2, 4}})
    {
        SCOPED_TRACE("oversampling " + juce::String(c.oversampling));
        storePreference("oversamplingEnable", c.oversampling);
        auto instance = createInstance(); // no message loop runs in between
        ASSERT_NE(instance, nullptr);
        const int reported = instance->getLatencySamples();

        setHostValue(*instance, kPower, 0.0f);
        ASSERT_TRUE(eventually(
            [&]
            {
                return std::abs(render(
                                    *instance, [](int) { return 0.5f; }, 512, 512)
                                    .back() -
                                0.5f) < 1e-6f;
            }))
            << "the power switch never turned the compressor off";
        juce::Random random(11);
        std::vector<float> input(4096);
        for (auto& x : input)
            x = random.nextFloat() * 2.0f - 1.0f;
        const auto out = render(
            *instance, [&](int n) { return input[(size_t)n]; }, (int)input.size(), 512);
        int measured = -1;
        for (int lag = 0; lag < 64 && measured < 0; ++lag)
        {
            bool matches = true;
            for (size_t n = 1024; n < input.size() && matches; ++n)
                matches = std::abs(out[n] - input[n - (size_t)lag]) < 1e-6f;
            if (matches)
                measured = lag;
        }
        EXPECT_EQ(measured, c.latency);
        EXPECT_EQ(reported, measured);
    }
}

// Hosts split blocks at loop points and automation events: the first block that is not a multiple
// of 32 moves the plug-in onto its re-blocking path, with 32 samples more latency.
TEST_P(ProductHostingTest, ABlockOfOddLengthAddsLatencyWithoutAGap)
{
    const int switchAt = 512 * 4;
    const std::vector<int> blocks = {512, 512, 512, 512, 100, 512, 512, 512, 512};
    const auto sine = [](int n)
    { return 0.9f * (float)std::sin(2.0 * juce::MathConstants<double>::pi * n / 48.0); };
    const auto renderBlocks = [&](juce::AudioPluginInstance& instance)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        int start = 0;
        for (const int n : blocks)
        {
            buffer.setSize(2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample(ch, i, sine(start + i));
            instance.processBlock(buffer, midi);
            out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + n);
            start += n;
        }
        return out;
    };
    const auto longestQuietRun = [](const std::vector<float>& out, size_t from)
    {
        int longest = 0, run = 0;
        for (size_t n = from; n < out.size(); ++n)
        {
            run = std::abs(out[n]) < 0.05f ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    };

    for (const bool power : {true, false})
    {
        SCOPED_TRACE(power ? "power on" : "power off");
        auto instance = createInstance();
        ASSERT_NE(instance, nullptr);
        const int latency = instance->getLatencySamples();
        if (!power)
        {
            setHostValue(*instance, kPower, 0.0f);
            ASSERT_TRUE(eventually(
                [&]
                {
                    return std::abs(render(
                                        *instance, [](int) { return 0.5f; }, 512, 512)
                                        .back() -
                                    0.5f) < 1e-6f;
                }));
        }
        const auto out = renderBlocks(*instance);
        // A sine of a 48-sample period stays near zero for a few samples at each crossing.
        EXPECT_LT(longestQuietRun(out, 1024), 8) << "a gap in the output";
        if (!power)
        {
            for (size_t n = (size_t)(switchAt + latency); n < out.size(); ++n)
                ASSERT_NEAR(out[n], sine((int)n - latency - 32), 1e-6) << "at sample " << n;
        }
        EXPECT_TRUE(eventually([&] { return instance->getLatencySamples() == latency + 32; }))
            << instance->getLatencySamples();
    }
}

// Hosts deliver automation with the blocks (VST3 in the process call, VST2 just before it on the
// audio thread): each value is heard in its block, the same in real time as offline.
TEST_P(ProductHostingTest, AutomationDeliveredWithEachBlockIsHeardInThatBlock)
{
    constexpr int kThreshold = 1, kOutLevel = 15, blockSize = 256, blocks = 96;
    juce::Random random(3);
    std::vector<float> input(blockSize * blocks);
    for (auto& x : input)
        x = 0.8f * (random.nextFloat() * 2.0f - 1.0f);

    const auto renderSweep = [&](bool offline)
    {
        std::vector<float> out;
        auto instance = createInstance(blockSize, offline);
        if (instance == nullptr)
            return out;
        std::thread(
            [&]
            {
                juce::AudioBuffer<float> buffer(2, blockSize);
                juce::MidiBuffer midi;
                for (int b = 0; b < blocks; ++b)
                {
                    const float phase = (float)b / (float)blocks;
                    instance->getParameters()[kThreshold]->setValue(0.2f + 0.6f * phase);
                    instance->getParameters()[kOutLevel]->setValue(0.9f - 0.7f * phase);
                    for (int ch = 0; ch < 2; ++ch)
                        buffer.copyFrom(ch, 0, input.data() + b * blockSize, blockSize);
                    instance->processBlock(buffer, midi);
                    out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize);
                }
            })
            .join();
        return out;
    };

    const auto offline = renderSweep(true);
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE("real-time run " + juce::String(run));
        const auto realtime = renderSweep(false);
        ASSERT_EQ(realtime.size(), offline.size());
        const auto differsFrom = firstDifference(realtime, offline);
        EXPECT_EQ(differsFrom, realtime.size())
            << "differs from the offline render from sample " << differsFrom;
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}

// A batch render on the host's message thread reads the latency between blocks without running its
// message loop.
TEST_P(ProductHostingTest, OfflineTheLatencyIsAnsweredWhenTheBlockThatChangedItReturns)
{
    auto instance = createInstance(512, true);
    ASSERT_NE(instance, nullptr);
    const int latency = latencyThePluginAnswers(*instance);
    EXPECT_EQ(latency, 3);
    const auto sine = [](int n) { return 0.5f * (float)std::sin(0.05 * n); };
    render(*instance, sine, 2048, 512);
    EXPECT_EQ(latencyThePluginAnswers(*instance), latency);
    render(*instance, sine, 100, 100);
    EXPECT_EQ(latencyThePluginAnswers(*instance), latency + 32);
}

TEST_P(ProductHostingTest, CompressesFullScaleInputAsTheCurveGivesInEachRevision)
{
    // Default threshold 0.5 V (-13 dB), compression 0.5 (slope 1/20^(0.5/0.72)); a 0 dBFS input is
    // 13 dB over the threshold and comes out at -13 + 13 * slope dB once the detector has settled.
    const double slope = 1.0 / std::pow(20.0, 0.5 / 0.72);
    const double expectedDb = -13.0 + 13.0 * slope;

    for (int revision = 0; revision < 3; ++revision)
    {
        SCOPED_TRACE("revision " + juce::String(revision));
        auto instance = createInstance();
        ASSERT_NE(instance, nullptr);
        setHostValue(*instance, kRevision, revision / 2.0f);
        setHostValue(*instance, kHarmonics, 0.0f);

        const auto out = render(
            *instance, [](int) { return 1.0f; }, (int)sampleRate * 3, 512);
        EXPECT_NEAR(juce::Decibels::gainToDecibels(out.back()), expectedDb, 0.1);
    }
}

TEST_P(ProductHostingTest, PowerOffPassesTheInputDelayedByTheLatency)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    setHostValue(*instance, kPower, 0.0f);
    ASSERT_TRUE(eventually(
        [&]
        {
            return std::abs(render(
                                *instance, [](int) { return 0.5f; }, 512, 512)
                                .back() -
                            0.5f) < 1e-6f;
        }))
        << "the power switch never turned the compressor off";

    juce::Random random(7);
    std::vector<float> input(8192);
    for (auto& x : input)
        x = random.nextFloat() * 2.0f - 1.0f;
    const auto out = render(
        *instance, [&](int n) { return input[(size_t)n]; }, (int)input.size(), 512);

    const int latency = instance->getLatencySamples();
    EXPECT_EQ(latency, 3) << "standard oversampling by default";
    for (size_t n = 1024; n < input.size(); ++n)
        ASSERT_NEAR(out[n], input[n - (size_t)latency], 1e-6) << "at sample " << n;
}

TEST_P(ProductHostingTest, TheStateRoundTripsEveryParameter)
{
    auto first = createInstance();
    ASSERT_NE(first, nullptr);
    juce::MemoryBlock defaults, state;
    first->getStateInformation(defaults);
    // Switches and the revision get values on their steps, the rest values between the defaults.
    const float values[] = {0.0f, 0.37f, 1.0f, 0.11f, 0.48f, 0.85f, 1.0f,  0.96f, 0.33f,
                            1.0f, 0.07f, 1.0f, 1.0f,  1.0f,  0.18f, 0.55f, 0.92f, 0.29f};
    static_assert(std::size(values) == std::size(hostParameters));
    for (int i = 0; i < (int)std::size(hostParameters); ++i)
        setHostValue(*first, i, values[i]);
    // The plug-in applies the values one by one on its own thread: take the state once it has
    // changed and then stayed the same over several reads.
    juce::MemoryBlock previous;
    int unchangedReads = 0;
    ASSERT_TRUE(eventually(
        [&]
        {
            render(
                *first, [](int) { return 0.0f; }, 32, 32);
            first->getStateInformation(state);
            unchangedReads = state == previous ? unchangedReads + 1 : 0;
            previous = state;
            return state != defaults && unchangedReads >= 10;
        }));

    auto second = createInstance();
    ASSERT_NE(second, nullptr);
    second->setStateInformation(state.getData(), (int)state.getSize());
    const auto sameValues = [&]
    {
        for (int i = 0; i < (int)std::size(hostParameters); ++i)
            if (std::abs(second->getParameters()[i]->getValue() - first->getParameters()[i]->getValue()) >
                1e-5f)
                return false;
        return true;
    };
    EXPECT_TRUE(eventually(sameValues));
    for (int i = 0; i < (int)std::size(hostParameters); ++i)
        EXPECT_NEAR(second->getParameters()[i]->getValue(), first->getParameters()[i]->getValue(), 1e-5)
            << hostParameters[i].name;
}

TEST_P(ProductHostingTest, TheEditorOpensWhileProcessingAndFollowsAutomation)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->hasEditor());
    constexpr int midSideIndex = 9;

    // What hosts do: open the editor, open it while audio runs, automate while it is open.
    for (const bool processing : {false, true, true})
    {
        std::atomic<bool> running{processing};
        std::thread audio(
            [&]
            {
                juce::AudioBuffer<float> buffer(2, 512);
                juce::MidiBuffer midi;
                float phase = 0.0f;
                while (running)
                {
                    for (int i = 0; i < 512; ++i, phase += 0.06f)
                        for (int ch = 0; ch < 2; ++ch)
                            buffer.setSample(ch, i, 0.5f * std::sin(phase));
                    instance->processBlock(buffer, midi);
                }
            });

        std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        editor->setTopLeftPosition(10, 10);
        editor->addToDesktop(0);
        editor->setVisible(true);
        EXPECT_TRUE(eventually([&] { return editor->getWidth() >= 850 && editor->getHeight() > 200; }))
            << editor->getWidth() << " x " << editor->getHeight();

        const int leftRightHeight = editor->getHeight();
        for (int step = 0; step < 6; ++step)
        {
            setHostValue(*instance, kRevision, (float)(step % 3) / 2.0f);
            setHostValue(*instance, midSideIndex, (float)(step % 2));
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        setHostValue(*instance, kRevision, 0.0f);
        setHostValue(*instance, midSideIndex, 0.0f);
        EXPECT_TRUE(eventually([&] { return editor->getHeight() == leftRightHeight; }));
        setHostValue(*instance, midSideIndex, 1.0f);
        EXPECT_TRUE(eventually([&] { return editor->getHeight() > leftRightHeight; }))
            << "mid/side mode adds the side strip";
        setHostValue(*instance, midSideIndex, 0.0f);
        EXPECT_TRUE(eventually([&] { return editor->getHeight() == leftRightHeight; }));

        // JUCE's X11 embedding queues a callback on itself for each resize of the plug-in's
        // window; the host lets them run before it deletes the editor.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
        running = false;
        audio.join();
        // JUCE's X11 embedding queues a resize callback holding its raw this for every configure
        // event of the plug-in's window; the window settles before the host closes the editor.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
}

// A batch render sets its values or loads its state and renders at once, with no message loop
// running in between: the first sample already hears them, as an instance that had them long
// before does, whether the host renders on its message thread or on a thread of its own, offline
// or in real time.
TEST_P(ProductHostingTest, ARenderRightAfterASettingHearsItFromTheFirstSample)
{
    enum class Setting
    {
        powerOff,
        powerOffState,
        nonDefaultState,
    };
    struct Case
    {
        Setting setting;
        bool setOnMessageThread;
        bool renderOnMessageThread;
        bool offline;
        const char* name;
    };
    const Case cases[] = {
        {Setting::powerOff, true, true, true, "power set, offline render, all on the message thread"},
        {Setting::powerOff, true, false, true,
         "power set on the message thread, offline render on a host thread"},
        {Setting::powerOff, false, false, true, "power set and offline render on a host thread"},
        {Setting::powerOff, false, false, false, "power set and real-time render on a host thread"},
        {Setting::powerOffState, true, true, true,
         "power-off state, offline render, all on the message thread"},
        {Setting::powerOffState, true, false, true,
         "power-off state on the message thread, offline render on a host thread"},
        {Setting::powerOffState, false, false, true, "power-off state and offline render on a host thread"},
        {Setting::nonDefaultState, true, true, true, "state, offline render, all on the message thread"},
        {Setting::nonDefaultState, true, false, false,
         "state on the message thread, real-time render on a host thread"},
        {Setting::nonDefaultState, false, false, true, "state and offline render on a host thread"},
    };

    // Every value away from its default, the switches on their other step; power stays on.
    const float settings[] = {1.0f, 0.21f, 1.0f, 0.83f, 0.64f, 0.35f, 1.0f,  0.9f,  0.41f,
                              1.0f, 0.27f, 0.0f, 0.0f,  1.0f,  0.62f, 0.44f, 0.88f, 0.73f};
    static_assert(std::size(settings) == std::size(hostParameters));
    const auto stateWith = [&](bool powerOnly)
    {
        auto donor = createInstance();
        juce::MemoryBlock state;
        if (donor == nullptr)
            return state;
        if (powerOnly)
            setHostValue(*donor, kPower, 0.0f);
        else
            for (int i = 0; i < (int)std::size(settings); ++i)
                setHostValue(*donor, i, settings[i]);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
        donor->getStateInformation(state);
        return state;
    };
    const auto powerOffState = stateWith(true);
    const auto nonDefaultState = stateWith(false);

    juce::Random random(5);
    std::vector<float> input(24 * 1024);
    for (auto& x : input)
        x = 0.8f * (random.nextFloat() * 2.0f - 1.0f);
    const auto noise = [&](int n) { return input[(size_t)n]; };

    for (const auto& c : cases)
    {
        // JUCE's VST3 hosting takes states only on its message thread.
        if (isVst3(GetParam()) && c.setting != Setting::powerOff && !c.setOnMessageThread)
            continue;
        SCOPED_TRACE(c.name);
        const auto applySetting = [&](juce::AudioPluginInstance& instance)
        {
            switch (c.setting)
            {
            case Setting::powerOff:
                setHostValue(instance, kPower, 0.0f);
                break;
            case Setting::powerOffState:
                instance.setStateInformation(powerOffState.getData(), (int)powerOffState.getSize());
                break;
            case Setting::nonDefaultState:
                instance.setStateInformation(nonDefaultState.getData(), (int)nonDefaultState.getSize());
                break;
            }
        };

        auto settled = createInstance(512, c.offline);
        ASSERT_NE(settled, nullptr);
        applySetting(*settled);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
        const auto expected = render(*settled, noise, (int)input.size(), 512);

        auto instance = createInstance(512, c.offline);
        ASSERT_NE(instance, nullptr);
        std::vector<float> out;
        const auto renderNow = [&] { out = render(*instance, noise, (int)input.size(), 512); };
        if (c.setOnMessageThread)
            applySetting(*instance);
        if (c.renderOnMessageThread)
            renderNow();
        else
            std::thread(
                [&]
                {
                    if (!c.setOnMessageThread)
                        applySetting(*instance);
                    renderNow();
                })
                .join();

        ASSERT_EQ(out.size(), expected.size());
        const auto differsFrom = firstDifference(out, expected);
        EXPECT_EQ(differsFrom, out.size()) << "the output differs from sample " << differsFrom;
        if (c.setting != Setting::nonDefaultState)
        {
            for (size_t n = 3; n < out.size(); ++n)
                ASSERT_NEAR(expected[n], input[n - 3], 1e-6) << "power off: the input 3 samples late";
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
}

TEST_P(ProductHostingTest, Vst3ControllersOnEveryChannelReachTheProductsControllerParameters)
{
    if (!isVst3(GetParam()))
        GTEST_SKIP() << "VST2 hands MIDI controllers over as events";
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);

    // The 18, the wrapper's bypass and one parameter for each of the 130 controller numbers.
    const auto& parameters = instance->getParameters();
    EXPECT_EQ(parameters.size(), (int)std::size(hostParameters) + 1 + 130);
    const auto parameterNamed = [&](const juce::String& name) -> juce::AudioProcessorParameter*
    {
        for (auto* p : parameters)
            if (p->getName(100) == name)
                return p;
        return nullptr;
    };
    auto* volume = parameterNamed("MIDI CC 7");
    auto* pressure = parameterNamed("MIDI Channel Pressure");
    auto* bend = parameterNamed("MIDI Pitch Bend");
    ASSERT_TRUE(volume != nullptr && pressure != nullptr && bend != nullptr);
    for (auto* p : {volume, pressure, bend})
        EXPECT_FALSE(p->isAutomatable());

    // The host turns each message into a change of the parameter the plug-in's MIDI mapping names.
    juce::AudioBuffer<float> buffer(2, 512);
    for (const int channel : {1, 10, 16})
    {
        SCOPED_TRACE(channel);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(channel, 7, 20 + channel), 0);
        midi.addEvent(juce::MidiMessage::channelPressureChange(channel, 30 + channel), 1);
        midi.addEvent(juce::MidiMessage::pitchWheel(channel, 1000 * channel), 2);
        buffer.clear();
        instance->processBlock(buffer, midi);
        EXPECT_NEAR(volume->getValue(), (20 + channel) / 127.0f, 1e-4);
        EXPECT_NEAR(pressure->getValue(), (30 + channel) / 127.0f, 1e-4);
        EXPECT_NEAR(bend->getValue(), 1000.0f * channel / 16383.0f, 1e-4);
    }
}

// Until a VST3 host attaches the editor, JUCE runs the plug-in's messages on a thread of its own. A
// layout change delivered then must not resize the host's window from that thread: the window takes
// it when the host shows the editor.
TEST_P(ProductHostingTest, ALayoutChangeBeforeTheEditorIsShownResizesTheWindowOnceShown)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    const auto hidden = editor->getBounds();

    std::thread([&] { instance->getParameters()[kMidSide]->setValue(1.0f); }).join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
    EXPECT_EQ(editor->getBounds(), hidden);

    const auto shown = [](juce::AudioProcessorEditor& window)
    {
        window.addToDesktop(0);
        window.setVisible(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
        return window.getBounds().withZeroOrigin();
    };
    const auto changed = shown(*editor);
    editor.reset();
    std::unique_ptr<juce::AudioProcessorEditor> midSide(instance->createEditorIfNeeded());
    EXPECT_EQ(changed, shown(*midSide)) << "the window opened in mid/side";
    EXPECT_NE(changed, hidden.withZeroOrigin());
}

// What an acceptance tool does: from a thread of its own it asks the message thread to open the
// editor, sets every parameter to random values every 10 ms while it is open, and asks the message
// thread to close it as soon as it stops, without letting the window settle first; again and again.
// JUCE's X11 embedding queues a callback holding its raw this for every configure event of the
// plug-in's window: one that arrives at the close runs after the embedding is gone.
TEST_P(ProductHostingTest, TheEditorClosesSafelyRightAfterAutomation)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    const auto onMessageThread = [](std::function<void()> work)
    {
        juce::WaitableEvent done;
        juce::MessageManager::callAsync(
            [&]
            {
                work();
                done.signal();
            });
        done.wait();
    };

    std::atomic<bool> finished{false};
    std::thread automation(
        [&]
        {
            juce::Random random(3);
            auto& parameters = instance->getParameters();
            for (int round = 0; round < 12; ++round)
            {
                std::unique_ptr<juce::AudioProcessorEditor> editor;
                onMessageThread(
                    [&]
                    {
                        editor.reset(instance->createEditor());
                        editor->addToDesktop(0);
                        editor->setVisible(true);
                    });
                for (int step = 0; step < 30; ++step)
                {
                    for (auto* parameter : parameters)
                        parameter->setValue(random.nextFloat());
                    juce::Thread::sleep(10);
                }
                onMessageThread([&] { editor.reset(); });
            }
            finished = true;
        });
    while (!finished)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    automation.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
}

// A host may send a block longer than the maximum it prepared the plug-in for: it is processed as
// the same stream sent in blocks of the prepared size would be.
TEST_P(ProductHostingTest, ABlockLongerThanPreparedIsProcessedAsPreparedSizePieces)
{
    constexpr int prepared = 512, longBlock = 765, total = longBlock * 12;
    const auto noise = [](int n) { return 0.8f * (float)std::sin(0.013 * n) * (float)std::sin(0.37 * n); };
    auto splitting = createInstance(prepared);
    auto reference = createInstance(prepared);
    ASSERT_NE(splitting, nullptr);
    ASSERT_NE(reference, nullptr);

    const auto out = render(*splitting, noise, total, longBlock);
    std::vector<float> expected;
    for (int start = 0; start < total; start += longBlock)
    {
        const auto piece = [&](int n) { return noise(start + n); };
        for (const auto& part : {render(*reference, piece, prepared, prepared),
                                 render(
                                     *reference, [&](int n) { return piece(prepared + n); },
                                     longBlock - prepared, longBlock - prepared)})
            expected.insert(expected.end(), part.begin(), part.end());
    }
    ASSERT_EQ(out.size(), expected.size());
    for (size_t n = 0; n < out.size(); ++n)
        ASSERT_EQ(out[n], expected[n]) << "at sample " << n;
    splitting.reset();
    reference.reset();
}

/** A format's own creation call, which JUCE's hosting otherwise runs only on its message thread. */
struct DirectCreation : juce::AudioPluginFormat
{
    static auto call() { return &DirectCreation::createPluginInstance; }
};

// Hosts create plug-ins on threads of their own, several at once: with no instance alive before, two
// created at the same moment must both come up as the product, neither as the silent fallback.
TEST_P(ProductHostingTest, TwoInstancesCreatedAtOnceOnTwoThreadsAreBothTheProduct)
{
    if (!isVst3(GetParam()))
        GTEST_SKIP() << "JUCE's VST2 hosting loads a module unsafely from two threads: see "
                        "Vst2ConcurrentCreation";
    const auto create = DirectCreation::call();
    const auto sine = [](int n) { return 0.5f * (float)std::sin(0.06 * n); };
    for (int round = 0; round < 30; ++round)
    {
        SCOPED_TRACE("round " + juce::String(round));
        std::unique_ptr<juce::AudioPluginInstance> instances[2];
        juce::String errors[2];
        runOnTwoThreadsAtOnce(
            [&](int t)
            {
                (format->*create)(description, sampleRate, 512,
                                  [&, t](std::unique_ptr<juce::AudioPluginInstance> made, const juce::String& error)
                                  {
                                      instances[t] = std::move(made);
                                      errors[t] = error;
                                  });
            });

        for (int t = 0; t < 2; ++t)
        {
            ASSERT_NE(instances[t], nullptr) << errors[t];
            instances[t]->prepareToPlay(sampleRate, 512);
            const auto out = render(*instances[t], sine, 8192, 512);
            double energy = 0.0;
            for (size_t n = 4096; n < out.size(); ++n)
                energy += (double)out[n] * out[n];
            EXPECT_GT(energy, 1.0) << "instance " << t << " is silent";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ProductHostingTest,
                         ::testing::Values(FormatCase{"VST3", VANTOR_TEST_VST3_BINARY},
                                           FormatCase{"VST", VANTOR_TEST_VST2_BINARY}),
                         [](const auto& info) { return std::string(info.param.formatName); });
} // namespace
