#include "Tavis/app_Vantor/Core.h"
#include "Tavis/app_Vantor/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace
{
/** The plots of the static-curves figure span -50 to 0 dB on both axes (their tick labels). */
constexpr float kAxisLowestDb = -50.0f, kAxisHighestDb = 0.0f;

struct CurvePoint
{
    float inputDb, outputDb;
};

/** The points of every curve of one setting in the static-curves figure, by revision, read back
    from the pic source the manual includes: each plot is a box, each curve a line after a
    "# curve <revision> <setting>" comment. */
std::map<juce::String, std::vector<CurvePoint>> figureCurves(const juce::String& setting)
{
    const auto pic = juce::File(VANTOR_MANUAL_FIGURES).getChildFile("static-curves.pic").loadFileAsString();
    EXPECT_TRUE(pic.isNotEmpty()) << VANTOR_MANUAL_FIGURES;
    const auto lines = juce::StringArray::fromLines(pic);

    const auto pointsOf = [](const juce::String& line)
    {
        std::vector<juce::Point<double>> points;
        for (auto rest = line.fromFirstOccurrenceOf("(", false, false); rest.isNotEmpty();
             rest = rest.fromFirstOccurrenceOf("(", false, false))
        {
            const auto pair = rest.upToFirstOccurrenceOf(")", false, false);
            points.push_back({pair.upToFirstOccurrenceOf(",", false, false).getDoubleValue(),
                              pair.fromFirstOccurrenceOf(",", false, false).getDoubleValue()});
        }
        return points;
    };

    std::map<juce::String, std::vector<CurvePoint>> curves;
    double width = 0, height = 0;
    juce::Point<double> corner;
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        if (line.startsWith("box wid "))
        {
            width = line.fromFirstOccurrenceOf("wid ", false, false).getDoubleValue();
            height = line.fromFirstOccurrenceOf(" ht ", false, false).getDoubleValue();
            corner = pointsOf(line).at(0);
        }
        else if (line.startsWith("# curve ") && line.endsWith(" " + setting) && i + 1 < lines.size())
        {
            EXPECT_GT(width, 0) << "a curve before its plot's box";
            const auto revision =
                line.fromFirstOccurrenceOf("# curve ", false, false).upToLastOccurrenceOf(" ", false, false);
            auto& curve = curves[revision];
            for (const auto& p : pointsOf(lines[i + 1]))
            {
                const auto db = [](double fraction)
                { return kAxisLowestDb + (float)fraction * (kAxisHighestDb - kAxisLowestDb); };
                curve.push_back({db((p.x - corner.x) / width), db((p.y - corner.y) / height)});
            }
        }
    }
    return curves;
}

/** The plug-in's steady output (dB RMS) for a 1 kHz sine at inputDb (dB RMS): the last 250 ms of
    1.5 s. */
float steadyOutputDb(juce::AudioProcessor& processor, float inputDb)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;
    const float peak = juce::Decibels::decibelsToGain(inputDb) * juce::MathConstants<float>::sqrt2;
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    double sum = 0.0;
    int measured = 0;
    const int blocks = (int)(1.5 * sampleRate) / blockSize;
    const int measuredBlocks = (int)(0.25 * sampleRate) / blockSize;
    for (int block = 0, n = 0; block < blocks; ++block)
    {
        for (int i = 0; i < blockSize; ++i, ++n)
        {
            const auto sample =
                peak * (float)std::sin(juce::MathConstants<double>::twoPi * 1000.0 * n / sampleRate);
            buffer.setSample(0, i, sample);
            buffer.setSample(1, i, sample);
        }
        processor.processBlock(buffer, midi);
        if (block < blocks - measuredBlocks)
            continue;
        for (int i = 0; i < blockSize; ++i)
            sum += (double)buffer.getSample(0, i) * buffer.getSample(0, i);
        measured += blockSize;
    }
    return juce::Decibels::gainToDecibels((float)std::sqrt(sum / measured), -120.0f);
}
} // namespace

// The curve the legend marks as the default is measured again here, through a fresh plug-in that
// is left at its defaults: a figure drawn at other settings, or from an older build, fails.
TEST(ManualFigures, TheDefaultCurveOfEachRevisionIsThePluginsStaticCurveAtItsDefaults)
{
    editor_test::layOutInstallationOnce();
    const auto curves = figureCurves("default");
    ASSERT_EQ(curves.size(), 3u);

    std::unique_ptr<juce::AudioProcessor> processor(createPluginFilter());
    auto* const core = dynamic_cast<Core*>(processor.get());
    ASSERT_NE(core, nullptr) << "the plug-in started without its resources";
    processor->setPlayConfigDetails(2, 2, 48000.0, 480);
    processor->prepareToPlay(48000.0, 480);

    const std::vector<std::pair<const char*, float>> revisions{
        {"Rev. VU", 0.0f}, {"Rev. XT", 1.0f}, {"Rev. A", 2.0f}};
    for (const auto& [name, value] : revisions)
    {
        SCOPED_TRACE(name);
        ASSERT_EQ(curves.count(name), 1u);
        const auto& curve = curves.at(name);
        ASSERT_GE(curve.size(), 10u);
        core->setParameterValue({0, "revision"}, value, true, nullptr);
        for (const auto& point : curve)
        {
            const auto expected =
                juce::jlimit(kAxisLowestDb, kAxisHighestDb, steadyOutputDb(*processor, point.inputDb));
            // The figure's coordinates have three decimals of an inch: 0.03 dB.
            EXPECT_NEAR(point.outputDb, expected, 0.1) << "at " << point.inputDb << " dB in";
        }
    }
    processor->releaseResources();
}
