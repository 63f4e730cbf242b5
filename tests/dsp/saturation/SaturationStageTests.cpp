/*
 * Checks the stage with constant inputs, for which the settled output can be worked out by hand
 * from the drive, the clipper and the polynomial. The mode decides how these combine and which
 * clipper and tone lowpass are used. process rewrites the main block in place and fills a second
 * one with the harmonics; processWithLevel also updates a level that decayLevel then lowers step
 * by step. Drive, filter memory and level persist between blocks, so the order of calls matters in
 * the later tests.
 */
#include "dsp/saturation/SaturationStage.h"

#include <gtest/gtest.h>

#include "dsp/TestBlocks.h"

#include "dsp/filters/FilterDesigns.h"

#include <cmath>

namespace
{

// Runs a constant through the stage until its filters settle.
float settledOutput(SaturationStage& stage, float input, SampleBlock* harmonicsOut = nullptr)
{
    SampleBlock main, harmonics;
    for (int i = 0; i < 400; ++i)
    {
        // The block has to be refilled because process leaves its output there, which would
        // otherwise be fed back in.
        main = constantBlock(input);
        stage.process(main, harmonics);
    }
    if (harmonicsOut != nullptr)
        blockCopy(*harmonicsOut, harmonics);
    return main[kBlockSize - 1];
}

} // namespace

TEST(SaturationStage, EachModeAddsItsHarmonicsToTheSignal)
{
    // Mode 1 ignores the polynomial: k2 is 0.2 in both residual rows but absent from the result.
    // With input -0.5 and drive 4 the clipper sees -2, whose residual is 4/48, and this is added
    // to the undriven -0.5. In the polynomial row the driven value is exactly 1, so every power is
    // 1 and the coefficients simply add up to 1.7.
    const struct
    {
        const char* name;
        int mode;
        float k2, k3, k4, k5;
        float input, drive, expected;
    } cases[] = {
        // Mode 1: the clipper's residual of the driven signal, -x^2/64 above 0.
        {"residual", 1, 0.2f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f - 1.0f / 64.0f},
        {"residual of a driven negative input", 1, 0.2f, 0.0f, 0.0f, 0.0f, -0.5f, 4.0f, -0.5f + 4.0f / 48.0f},
        // Mode 0: ((k4 x + k3) x + k2) x^2 of the driven, clipped copy; main undriven.
        {"quartic", 0, 0.2f, 0.1f, 0.0f, 0.0f, 0.5f, 1.0f, 0.5f + (0.1f * 0.5f + 0.2f) * 0.25f},
        {"quartic beyond the clip", 0, 0.1f, 0.0f, 0.0f, 0.0f, 2.0f, 1.0f, 2.0f + 0.1f * 1.3f * 1.3f},
        // Other modes: the driven, clipped signal plus its polynomial.
        {"polynomial", 2, 0.2f, 0.0f, 0.0f, 0.5f, 0.5f, 2.0f, 1.0f + 0.2f + 0.5f},
    };
    for (const auto& c : cases)
    {
        SaturationStage stage;
        stage.setSampleRate(48000.0f);
        stage.setMode(c.mode);
        stage.setPolynomial(c.k2, c.k3, c.k4, c.k5, 0.0f, 0.0f);
        stage.setDrive(c.drive);
        EXPECT_NEAR(settledOutput(stage, c.input), c.expected, 1e-3f) << c.name;
    }
}

TEST(SaturationStage, ModesChooseTheClipperAndTheToneLowpass)
{
    // Each probe lies on the curved part of its mode's clipper, where the result depends on the
    // knee: 1.0 gives 0.9625 in mode 0, and 8 gives 8 - 64/64 = 7 in mode 1.
    const struct
    {
        int mode;
        float probe, clipped;
        float cutoff, damping;
    } cases[] = {{0, 1.0f, 1.0f - 0.09f / 2.4f, 5500.0f, 1.42f},
                 {1, 8.0f, 7.0f, 5500.0f, 1.42f},
                 {5, 1.6f, 1.6f - 0.01f / 0.8f, 8000.0f, 1.7f}};
    for (const auto& c : cases)
    {
        SaturationStage stage;
        stage.setSampleRate(96000.0f);
        stage.setMode(c.mode);
        EXPECT_NEAR(stage.clipper().clipSample(c.probe), c.clipped, 1e-5f) << c.mode;
        BiquadSection reference;
        reference.setSampleRate(96000.0f);
        reference.designLowpass(c.cutoff, c.damping);
        // Exact equality holds because the same design with the same rate, cutoff and damping
        // yields identical coefficients.
        EXPECT_EQ(stage.toneFilter().b0, reference.b0) << c.mode;
        EXPECT_EQ(stage.toneFilter().a2, reference.a2) << c.mode;
    }
}

TEST(SaturationStage, DriveAppliesAtOnceBeforeTheFirstBlockAndGlidesAfterwards)
{
    SaturationStage stage;
    stage.setSampleRate(44100.0f);
    stage.setDrive(3.0f);
    EXPECT_EQ(stage.drive().current(), 3.0f);
    SampleBlock main = constantBlock(0.1f), harmonics;
    stage.process(main, harmonics);
    // A block has now been processed, so this change glides: one block covers 8 % of the gap from
    // 3 to 1 and ends at 2.84.
    stage.setDrive(1.0f);
    main = constantBlock(0.1f);
    stage.process(main, harmonics);
    EXPECT_FLOAT_EQ(stage.drive().current(), 3.0f - 2.0f * 0.08f);
}

TEST(SaturationStage, LevelFollowsTheHarmonicsAndDecaysToZero)
{
    SaturationStage stage;
    stage.setSampleRate(44100.0f);
    stage.setDrive(8.0f);
    SampleBlock main = constantBlock(1.0f), harmonics;
    stage.processWithLevel(main, harmonics);
    EXPECT_FLOAT_EQ(stage.level(), harmonics.peak() * 0.5f * 0.995f);

    float level = stage.decayLevel();
    EXPECT_FLOAT_EQ(level, stage.level());
    int steps = 0;
    // At a factor of 0.98 a level of 1 needs about 800 steps to fall below 1e-7, so the bound of
    // 10000 only stops a level that never reaches zero.
    while (level != 0.0f && steps < 10000)
    {
        const float previous = level;
        level = stage.decayLevel();
        ++steps;
        if (level == 0.0f)
        {
            EXPECT_LT(previous * 0.98f, 1e-7f);
        }
    }
    EXPECT_EQ(level, 0.0f);
    EXPECT_EQ(stage.decayLevel(), 0.0f);
}

TEST(SaturationStage, CopySettingsTakesOverTheSoundButNotTheState)
{
    SaturationStage source;
    source.setSampleRate(96000.0f);
    source.setMode(0);
    source.setPolynomial(0.3f, 0.1f, 0.05f, 0.0f, 0.0f, 0.0f);
    source.setDrive(2.0f);
    source.setDriveTrim(0.5f);
    designFirstOrderHighpass(source.harmonicsFilter(), 20.0f);
    SampleBlock main = constantBlock(0.7f), harmonics;
    source.processWithLevel(main, harmonics);

    SaturationStage copy;
    copy.copySettings(source);
    EXPECT_EQ(copy.mode(), 0);
    EXPECT_EQ(copy.sampleRate(), 96000.0f);
    EXPECT_EQ(copy.drive().current(), 2.0f);
    EXPECT_EQ(copy.harmonicsFilter().b0, source.harmonicsFilter().b0);
    EXPECT_EQ(copy.harmonicsFilter().x1, 0.0f);
    EXPECT_EQ(copy.level(), 0.0f);

    // The source has already run a block and the copy has not. Clearing the source's filter memory
    // gives both the same start, so equal samples then prove equal settings, including the drive
    // trim, which is not compared directly.
    source.reset();
    SampleBlock a = constantBlock(0.3f), b = constantBlock(0.3f), ha, hb;
    source.process(a, ha);
    copy.process(b, hb);
    for (int i = 0; i < kBlockSize; ++i)
        EXPECT_FLOAT_EQ(a[i], b[i]);
    EXPECT_EQ(source.level(), 0.0f);
}
