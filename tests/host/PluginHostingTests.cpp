/*
 * Hosts the built plug-in through JUCE, running each test once as VST3 and once as VST2. SetUp
 * finds the format by name and scans the binary into a description, from which createInstance then
 * makes instances. The tests go from the description to bus layouts, state and audio. Instances
 * come back unprepared, so a test that processes audio must call prepareToPlay first.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>

namespace
{
struct FormatCase
{
    const char* formatName;
    const char* binaryPath;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter by name in
// failure messages.
void PrintTo(const FormatCase& format, std::ostream* os)
{
    *os << format.formatName;
}

// The VST3 format is given the bundle folder, the VST2 format the shared library itself.
juce::String pluginFileFor(const FormatCase& format)
{
    // The library sits three levels down in the bundle: from X.vst3/Contents/<architecture>/X.so
    // the parents are the architecture folder, Contents and then X.vst3.
    juce::File binary(format.binaryPath);
    if (juce::String(format.formatName) == "VST3")
        return binary.getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();
    return binary.getFullPathName();
}

class PluginHostingTest : public ::testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        formatManager.addDefaultFormats();
        for (auto* candidate : formatManager.getFormats())
            if (candidate->getName() == GetParam().formatName)
                format = candidate;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests can rely on a
        // valid description.
        ASSERT_NE(format, nullptr) << "host lacks the format " << GetParam().formatName;

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile(found, pluginFileFor(GetParam()));
        ASSERT_EQ(found.size(), 1) << "no plug-in found in " << pluginFileFor(GetParam());
        // Copied because the array owns its descriptions and deletes them when SetUp returns.
        description = *found[0];
    }

    // ASSERT macros need a void function, so a failed creation is only recorded here and null is
    // returned; callers must assert on the result before using it.
    std::unique_ptr<juce::AudioPluginInstance> createInstance(double sampleRate = 48000.0,
                                                              int blockSize = 512)
    {
        juce::String error;
        auto instance = formatManager.createPluginInstance(description, sampleRate, blockSize, error);
        EXPECT_NE(instance, nullptr) << error;
        return instance;
    }

    juce::AudioPluginFormatManager formatManager;
    // Borrowed from formatManager, which owns the formats; do not delete it.
    juce::AudioPluginFormat* format = nullptr;
    juce::PluginDescription description;
};

TEST_P(PluginHostingTest, DescribesTheProduct)
{
    EXPECT_EQ(description.name, "Tavi Vantor");
    EXPECT_EQ(description.manufacturerName, "Vireon");
    // VST2 carries the version as a number, which JUCE's host prints with four fields.
    EXPECT_TRUE(description.version == "1.0.1" || description.version == "1.0.1.0") << description.version;
    EXPECT_FALSE(description.isInstrument);
    EXPECT_EQ(description.numInputChannels, 2);
    EXPECT_EQ(description.numOutputChannels, 2);
    if (juce::String(GetParam().formatName) == "VST3")
    {
        EXPECT_EQ(description.category, "Fx|Dynamics");
    }
}

// JUCE's VST2 hosting has no layout negotiation to ask, so the rule is checked through VST3.
TEST_P(PluginHostingTest, AcceptsMonoAndStereoButNotMixedLayouts)
{
    if (juce::String(GetParam().formatName) != "VST3")
        GTEST_SKIP() << "VST2 hosts cannot query bus layouts";

    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);

    struct LayoutCase
    {
        juce::AudioChannelSet input, output;
        bool supported;
    };
    const LayoutCase cases[] = {
        {juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true},
        {juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true},
        {juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false},
        {juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false},
    };
    // This only asks about each layout and does not apply it, so one instance serves all the
    // cases.
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.input);
        layout.outputBuses.add(c.output);
        EXPECT_EQ(instance->checkBusesLayoutSupported(layout), c.supported)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

TEST_P(PluginHostingTest, RestoresItsOwnStateInANewInstance)
{
    auto first = createInstance();
    ASSERT_NE(first, nullptr);
    juce::MemoryBlock state;
    first->getStateInformation(state);
    // Without this check, two empty states would compare equal below and the test would pass with
    // nothing saved.
    EXPECT_GT(state.getSize(), 0u);

    auto second = createInstance();
    ASSERT_NE(second, nullptr);
    second->setStateInformation(state.getData(), (int)state.getSize());
    juce::MemoryBlock restored;
    second->getStateInformation(restored);
    EXPECT_EQ(restored, state);
}

TEST_P(PluginHostingTest, ProcessesAudioWithFiniteOutput)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    auto instance = createInstance(sampleRate, blockSize);
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(sampleRate, blockSize);
    EXPECT_GE(instance->getLatencySamples(), 0);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    double energy = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        // The phase runs on across blocks: block 1 starts at sample 256, which is not a multiple
        // of the 48-sample period (48000 / 1000), so restarting at zero would put a jump at each
        // block boundary.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(ch, i,
                                 0.5f * (float)std::sin(2.0 * juce::MathConstants<double>::pi * 1000.0 *
                                                        (block * blockSize + i) / sampleRate));
        // Processing is in place: the output overwrites the input, which is why the buffer is
        // refilled for every block.
        instance->processBlock(buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const float sample = buffer.getSample(ch, i);
                // Fatal, so the test stops at the first NaN or infinity instead of adding it to
                // the energy and reporting thousands of samples.
                ASSERT_TRUE(std::isfinite(sample));
                energy += (double)sample * sample;
            }
    }
    // Finite output could still be pure silence; a positive sum over the 40 blocks shows that at
    // least one sample was not zero.
    EXPECT_GT(energy, 0.0);
    instance->releaseResources();
}

// The last argument names each instance after its format, giving suffixes such as /VST3. These
// names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, PluginHostingTest,
                         ::testing::Values(FormatCase{"VST3", VANTOR_TEST_VST3_BINARY},
                                           FormatCase{"VST", VANTOR_TEST_VST2_BINARY}),
                         [](const auto& info) { return std::string(info.param.formatName); });
} // namespace
