#include "EditorTestSupport.h"

#include "Tavis/app_Vantor/MeterTables.h"
#include "Tavis/app_Vantor/Setup.h"

namespace
{
using editor_test::EditorTest;
using namespace MeterTables;

TEST(MeterTables, DbToFrameInterpolatesExtrapolatesRoundsAndClamps)
{
    struct Case
    {
        const Point* table;
        int points, maxFrame;
        float db;
        int frame;
    };
    const int vu = (int)std::size(vuNeedle), strip = (int)std::size(stripMeter),
              led = (int)std::size(ledMeter);
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {vuNeedle, vu, 256, -10.0f, 127}, // on a point
        {vuNeedle, vu, 256, -9.0f, 131},  // between points
        {vuNeedle, vu, 256, -50.0f, 0},   // below the table, extrapolated and clamped
        {vuNeedle, vu, 256, 30.0f, 256},  // 298 extrapolated, clamped
        {vuNeedle, vu, 256, -40.0f, 0},   // the first point
        {vuNeedle, vu, 256, 20.0f, 256},  // the last point
        {vuNeedle, vu, 256, -3.5f, 155},  // 155.0
        {vuNeedle, vu, 256, -14.5f, 108}, // 108.1
        {stripMeter, strip, 256, 0.5f, 176},
        {stripMeter, strip, 256, -45.0f, 6}, // 6.5, rounded to the even 6
        {ledMeter, led, 156, -1.0f, 14},
        {ledMeter, led, 156, 0.0f, 1},     // extrapolated along the last segment
        {ledMeter, led, 156, -50.0f, 156}, // 168 extrapolated, clamped
        {ledMeter, led, 156, inf, 0},
        {vuNeedle, vu, 256, -inf, 0},
        {vuNeedle, vu, 256, std::nanf(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dbToFrame(c.table, c.points, c.maxFrame, c.db), c.frame) << c.db << " dB";
}

TEST(MeterTables, HalfFramesRoundToTheEvenNeighbour)
{
    const Point table[] = {{0, 0}, {1, 1}};
    EXPECT_EQ(dbToFrame(table, 2, 10, 2.5f), 2);
    EXPECT_EQ(dbToFrame(table, 2, 10, 3.5f), 4);
}

class EditorMeterTest : public EditorTest
{
protected:
    /** A second of a 1 kHz sine at the peak level into both channels, then one meter update. */
    MeterSnapshot feedSine(float peakDb)
    {
        juce::AudioBuffer<float> buffer(2, 480);
        juce::MidiBuffer midi;
        const float gain = juce::Decibels::decibelsToGain(peakDb);
        for (int block = 0; block < 100; ++block)
        {
            for (int i = 0; i < 480; ++i, phase += juce::MathConstants<double>::twoPi * 1000.0 / 48000.0)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample(ch, i, gain * (float)std::sin(phase));
            processor->processBlock(buffer, midi);
        }
        editor->updateMeters();
        MeterSnapshot snapshot{};
        dynamic_cast<::Setup*>(core->getSetup())->getMeterSnapshot(snapshot);
        return snapshot;
    }

    double phase = 0.0;
};

TEST_F(EditorMeterTest, NeedlesLaddersAndLedsFollowASteadySine)
{
    set("mid_side_mode", 1.0f);
    const auto snapshot = feedSine(-10.0f);
    ASSERT_GT(snapshot[1], -40.0f) << "the input meter hears the sine";
    ASSERT_LT(snapshot[1], 10.0f);

    const int vu = (int)std::size(vuNeedle), strip = (int)std::size(stripMeter),
              led = (int)std::size(ledMeter);
    for (const bool side : {false, true})
    {
        const size_t base = side ? 5 : 0;
        const auto& needles = editor->getStrip(Editor::vuPanel, side).meters;
        EXPECT_EQ(needles[0].sprite->getFrame(), dbToFrame(vuNeedle, vu, 256, snapshot[base + 1])) << side;
        EXPECT_EQ(needles[1].sprite->getFrame(), dbToFrame(vuNeedle, vu, 256, snapshot[base + 2])) << side;
        EXPECT_EQ(needles[2].sprite->getFrame(), dbToFrame(vuNeedle, vu, 256, snapshot[base + 0])) << side;
        for (const auto panel : {Editor::xtPanel, Editor::aPanel})
        {
            const auto& s = editor->getStrip(panel, side);
            EXPECT_EQ(s.meters[0].sprite->getFrame(), dbToFrame(stripMeter, strip, 256, snapshot[base + 1]));
            EXPECT_EQ(s.meters[1].sprite->getFrame(), dbToFrame(stripMeter, strip, 256, snapshot[base + 2]));
            EXPECT_EQ(s.meters[2].sprite->getFrame(), dbToFrame(ledMeter, led, 156, snapshot[base + 0]));
            EXPECT_EQ(s.gainLeds[2].sprite->getAlpha(),
                      (float)juce::roundToInt(snapshot[base + 3] * 255.0f) / 255.0f);
            EXPECT_EQ(s.gainLeds[3].sprite->getAlpha(),
                      (float)juce::roundToInt(snapshot[base + 4] * 255.0f) / 255.0f);
            EXPECT_EQ(s.gainLeds[0].sprite->getAlpha(), 1.0f) << "the dark LEDs never change";
            EXPECT_EQ(s.gainLeds[2].sprite->getFrame(), 1);
        }
    }
    // The default calibration puts 0 on the scale at -14 dBFS RMS: a -10 dBFS peak sine (-13 dBFS RMS)
    // reads about +1, and the needle stands on that value's frame.
    EXPECT_NEAR(snapshot[1], 1.0f, 1.5f);
    EXPECT_NEAR(editor->getStrip(Editor::vuPanel, false).meters[0].sprite->getFrame(), 174, 8);

    // Exactly one of the two lit LEDs of a strip is lit for a steady signal.
    const auto& mid = editor->getStrip(Editor::aPanel, false);
    EXPECT_EQ(mid.gainLeds[2].sprite->getAlpha() + mid.gainLeds[3].sprite->getAlpha(), 1.0f);

    // Louder input moves the input needle up.
    const int quietFrame = editor->getStrip(Editor::vuPanel, false).meters[0].sprite->getFrame();
    feedSine(-2.0f);
    EXPECT_GT(editor->getStrip(Editor::vuPanel, false).meters[0].sprite->getFrame(), quietFrame);
}

TEST_F(EditorMeterTest, MetersStartAtTheirFirstFramesAndTheTickerDrivesThem)
{
    closeEditor();
    openEditor();
    const auto& vu = editor->getStrip(Editor::vuPanel, false);
    EXPECT_EQ(vu.meters[0].sprite->getFrame(), 100);
    EXPECT_EQ(vu.meters[1].sprite->getFrame(), 200);
    EXPECT_EQ(vu.meters[2].sprite->getFrame(), 50);
    EXPECT_TRUE(jaxo::sharedTicker().isTicking());
    // Silence: the ticker's next update drops the input needle to the bottom of the scale.
    EXPECT_TRUE(editor_test::runUntil([&] { return vu.meters[0].sprite->getFrame() < 100; }, 2000));
}

} // namespace
