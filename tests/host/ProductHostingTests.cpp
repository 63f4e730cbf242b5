#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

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

    std::unique_ptr<juce::AudioPluginInstance> createInstance(int blockSize = 512)
    {
        juce::String error;
        auto instance = formatManager.createPluginInstance(description, sampleRate, blockSize, error);
        EXPECT_NE(instance, nullptr) << error;
        if (instance != nullptr)
            instance->prepareToPlay(sampleRate, blockSize);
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
        std::atomic<int> started{0};
        std::vector<std::thread> creators;
        for (int t = 0; t < 2; ++t)
            creators.emplace_back(
                [&, t]
                {
                    ++started;
                    while (started.load() < 2)
                        std::this_thread::yield();
                    (format->*create)(
                        description, sampleRate, 512,
                        [&, t](std::unique_ptr<juce::AudioPluginInstance> made, const juce::String& error)
                        {
                            instances[t] = std::move(made);
                            errors[t] = error;
                        });
                });
        for (auto& creator : creators)
            creator.join();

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
