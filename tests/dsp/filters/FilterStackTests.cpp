/*
 * Compares stacks of four filter stages with the plain cascade of the same sections. The pipelined
 * stacks work on the four lanes at once, so a sample needs three extra steps to get through and
 * the output comes three samples late; the NoDelay variants match the cascade directly. The two
 * kinds also run their stages in opposite index order. Biquad stacks accept first-order records as
 * well, whereas first-order stacks ignore biquad records. Coefficients are copied into a stack,
 * which keeps its own history.
 */
#include "dsp/filters/FilterStack.h"

#include "dsp/filters/FilterDesigns.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

SampleBlock impulse()
{
    SampleBlock block;
    block.fill(SampleBlock::kFillZeros);
    block[0] = 1.0f;
    return block;
}

SampleBlock ramp()
{
    SampleBlock block;
    for (int i = 0; i < kBlockSize; ++i)
        block[i] = 0.1f * static_cast<float>(i) - 1.0f;
    return block;
}

// Four different stages: two biquads and two first-order sections.
struct Stages
{
    BiquadSection peak, lowpass;
    FirstOrderSection highpass, shelf;

    Stages()
    {
        // The rates come first because the designs below depend on them.
        for (float* rate : {&peak.sampleRate, &lowpass.sampleRate, &highpass.sampleRate, &shelf.sampleRate})
            *rate = 48000.0f;
        designPeak(peak, 6.0f, 3000.0f, 2.0f);
        lowpass.designLowpass(8000.0f, 0.7f);
        designFirstOrderHighpass(highpass, 100.0f);
        designFirstOrderHighShelf(shelf, 2000.0f, 0.5f);
    }

    // Index order equals processing order here, which suits the NoDelay stack; a pipelined stack
    // needs the reverse. Only coefficients are handed over, so the history in these sections does
    // not matter.
    void fill(FilterStack& stack) const
    {
        stack.setBiquadSection(0, peak.coefficients());
        stack.setFirstOrderSection(1, highpass.coefficients());
        stack.setBiquadSection(2, lowpass.coefficients());
        stack.setFirstOrderSection(3, shelf.coefficients());
    }

    // The plain cascade of the same stages.
    void run(float* samples, int blocks = 1)
    {
        for (int b = 0; b < blocks; ++b)
        {
            // The order has to stay that of fill(): peak, high-pass, low-pass, shelf. Processing
            // is in place and advances the history of the sections, so a second run would not
            // start from silence.
            peak.processBlock(samples + b * kBlockSize);
            highpass.processBlock(samples + b * kBlockSize);
            lowpass.processBlock(samples + b * kBlockSize);
            shelf.processBlock(samples + b * kBlockSize);
        }
    }
};

} // namespace

TEST(BiquadStack, PassPresetsDelayAnImpulseByThreeSamples)
{
    BiquadStack stack;
    // Four passing lanes have three handovers between them, each costing one sample, so the
    // impulse moves from 0 to 3.
    for (int lane = 0; lane < 4; ++lane)
        stack.setLanePreset(lane, FilterStack::LanePreset::pass);
    SampleBlock block = impulse();
    stack.processBlock(block);
    for (int i = 0; i < kBlockSize; ++i)
        EXPECT_EQ(block[i], i == 3 ? 1.0f : 0.0f) << i;

    stack.setLanePreset(1, FilterStack::LanePreset::invert);
    // Drops what the first impulse left in the lanes. The -1 below also shows that a reset keeps
    // the presets.
    stack.reset();
    block = impulse();
    stack.processBlock(block);
    EXPECT_EQ(block[3], -1.0f);
}

TEST(FilterStacks, PipelinedStacksEqualThePlainCascadeDelayedByThreeSamples)
{
    // A signal spanning two blocks, so the lane history crosses a block boundary.
    float input[2 * kBlockSize];
    for (int i = 0; i < 2 * kBlockSize; ++i)
        input[i] = std::sin(0.37f * static_cast<float>(i)) + (i == 5 ? 1.0f : 0.0f);

    Stages reference;
    float expected[2 * kBlockSize];
    std::copy(input, input + 2 * kBlockSize, expected);
    reference.run(expected, 2);

    // The pipelined stacks take the stages in lane order 3, 2, 1, 0: fill them
    // reversed so that the order matches (the magnitude would match either way).
    const Stages stages;
    BiquadStack pipelined;
    pipelined.setFirstOrderSection(0, stages.shelf.coefficients());
    pipelined.setBiquadSection(1, stages.lowpass.coefficients());
    pipelined.setFirstOrderSection(2, stages.highpass.coefficients());
    pipelined.setBiquadSection(3, stages.peak.coefficients());
    float pipelinedOut[2 * kBlockSize];
    // The stacks overwrite their buffer, so each one gets a fresh copy of the input.
    std::copy(input, input + 2 * kBlockSize, pipelinedOut);
    pipelined.processBlock(pipelinedOut);
    pipelined.processBlock(pipelinedOut + kBlockSize);

    BiquadStackNoDelay plain;
    stages.fill(plain);
    float plainOut[2 * kBlockSize];
    std::copy(input, input + 2 * kBlockSize, plainOut);
    plain.processBlock(plainOut);
    plain.processBlock(plainOut + kBlockSize);

    for (int i = 0; i < 2 * kBlockSize; ++i)
    {
        EXPECT_NEAR(plainOut[i], expected[i], 1e-6f) << i;
        // The first three outputs come from the empty pipeline; after that, output 3 belongs to
        // input 0.
        EXPECT_NEAR(pipelinedOut[i], i < 3 ? 0.0f : expected[i - 3], 1e-5f) << i;
    }
}

TEST(BilinStack, EqualsTheFirstOrderCascadeDelayedByThreeSamples)
{
    FirstOrderSection sections[4];
    for (FirstOrderSection& s : sections)
        s.sampleRate = 48000.0f;
    designFirstOrderHighpass(sections[0], 50.0f);
    designFirstOrderLowShelf(sections[1], 300.0f, 2.0f);
    designFirstOrderHighShelf(sections[2], 5000.0f, 0.5f);
    designFirstOrderLowpassMatched(sections[3], 10000.0f);

    BilinStack pipelined;
    BilinStackNoDelay plain;
    for (int i = 0; i < 4; ++i)
    {
        // The section that has to act first goes into lane 3, where the signal enters the
        // pipeline.
        pipelined.setFirstOrderSection(3 - i, sections[i].coefficients());
        plain.setFirstOrderSection(i, sections[i].coefficients());
    }
    SampleBlock expected = ramp();
    for (FirstOrderSection& s : sections)
        s.processBlock(expected);
    SampleBlock a = ramp(), b = ramp();
    pipelined.processBlock(a);
    plain.processBlock(b);
    for (int i = 0; i < kBlockSize; ++i)
    {
        EXPECT_NEAR(b[i], expected[i], 1e-6f) << i;
        EXPECT_NEAR(a[i], i < 3 ? 0.0f : expected[i - 3], 1e-5f) << i;
    }
}

TEST(FilterStacks, FirstOrderStacksIgnoreBiquadRecords)
{
    // A b0 of 5 would change the output plainly if any lane took the record over.
    const BiquadCoefficients loud{5.0f, 1.0f, 1.0f, 0.1f, 0.1f};
    BilinStackNoDelay plain;
    plain.setBiquadSection(2, loud);
    SampleBlock block = ramp();
    plain.processBlock(block);
    const SampleBlock original = ramp();
    for (int i = 0; i < kBlockSize; ++i)
        EXPECT_EQ(block[i], original[i]);

    BilinStack pipelined;
    // {1, 0, 0} makes each lane pass its input, so the impulse has to arrive at sample 3 with its
    // height unchanged.
    for (int lane = 0; lane < 4; ++lane)
        pipelined.setFirstOrderSection(lane, {1.0f, 0.0f, 0.0f});
    pipelined.setBiquadSection(0, loud);
    block = impulse();
    pipelined.processBlock(block);
    EXPECT_EQ(block[3], 1.0f);
}

TEST(BiquadStackNoDelay, IdentitySectionsPassAndTheInvertPresetNegates)
{
    BiquadStackNoDelay stack;
    SampleBlock block = ramp();
    stack.processBlock(block);
    const SampleBlock original = ramp();
    for (int i = 0; i < kBlockSize; ++i)
        EXPECT_EQ(block[i], original[i]);

    stack.setLanePreset(2, FilterStack::LanePreset::invert);
    // The block still holds the exact ramp after the identity pass, so it can serve as input
    // again. One inverted section among four flips the sign once.
    stack.processBlock(block);
    for (int i = 0; i < kBlockSize; ++i)
        EXPECT_EQ(block[i], -original[i]);
}

TEST(BiquadStackNoDelay, CopySettingsTakesCoefficientsButNotHistory)
{
    const Stages stages;
    BiquadStackNoDelay source;
    stages.fill(source);
    SampleBlock block = ramp();
    source.processBlock(block); // leaves history in source

    BiquadStackNoDelay copy;
    copy.copySettings(source);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(copy.section(i).b0, source.section(i).b0);
        EXPECT_EQ(copy.section(i).a1, source.section(i).a1);
        // The source has already run a block; the copy must nevertheless start from silence.
        EXPECT_EQ(copy.section(i).y1, 0.0f);
    }
    // Section 1 was set from the first-order high-pass, so its second-order term has to be zero.
    EXPECT_EQ(copy.section(1).b2, 0.0f);
}
