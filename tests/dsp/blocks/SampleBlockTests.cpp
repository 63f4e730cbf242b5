/*
 * Pins down the 32-sample block that the audio code computes with: where its aligned samples lie,
 * how it is copied and filled, and what the free kernels and the operators built on them
 * calculate. Most tests fill blocks with a known ramp, run one operation and compare each sample
 * with a scalar formula. The noise fill draws from a process-wide seed, so tests that use it set
 * the seed first and put it back afterwards. Arithmetic that may round differently is compared
 * within a few units in the last place, and the rest exactly.
 */
#include "dsp/blocks/SampleBlock.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <type_traits>

namespace
{

// Gives every sample its own value for a non-zero step, so a kernel that mixes up or skips lanes
// shows up. With offset 1 and step 0.5, sample 3 is 2.5.
void fillPattern(SampleBlock& block, float offset, float step)
{
    for (int i = 0; i < kBlockSize; ++i)
        block[i] = offset + step * static_cast<float>(i);
}

// Scalar reference for the noise fill. It advances the caller's seed by one generator step, then
// maps the low 30 bits to -1 .. 1 by dividing by 2^29 and subtracting 1. The upper end is
// included, because the largest 30-bit values round up to 2^30 when they become a float.
float noiseSample(std::uint32_t& seed)
{
    seed =
        static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed) * 1103515245u + 12345u) & 0xFFFFFFFFu);
    return static_cast<float>(static_cast<double>(seed & 0x3FFFFFFFu)) / 536870912.0f - 1.0f;
}

// Restores the process-wide generator after a test that draws from it.
class NoiseSeedGuard
{
public:
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
    NoiseSeedGuard() : saved_(noiseSeed) {}
    ~NoiseSeedGuard() { noiseSeed = saved_; }

private:
    std::uint32_t saved_;
};

} // namespace

TEST(SampleBlock, SamplesStartOnA16ByteBoundaryInsideTheObjectWhereverItIsPlaced)
{
    // Every placement the object's own alignment allows, modulo 16.
    alignas(16) unsigned char arena[sizeof(SampleBlock) + 16];
    // The extra 16 bytes of the arena leave room for the object at the largest offset. Placement
    // new builds it exactly there, which a normal local variable could not guarantee.
    for (std::size_t offset = 0; offset < 16; offset += alignof(SampleBlock))
    {
        auto* block = new (arena + offset) SampleBlock;
        const auto start = reinterpret_cast<std::uintptr_t>(block);
        const auto data = reinterpret_cast<std::uintptr_t>(block->data());
        EXPECT_EQ(data % 16u, 0u) << "offset " << offset;
        // The samples never start at the object's own address: at offset 0 the object is already
        // aligned, and the data still moves on by a full 16 bytes.
        EXPECT_GE(data - start, 1u) << "offset " << offset;
        EXPECT_LE(data - start, 16u) << "offset " << offset;
        // Four spare floats are the 16 bytes that the largest shift needs, so the last sample
        // still ends within 36 floats of the object's start.
        EXPECT_LE(data + sizeof(float) * kBlockSize, start + sizeof(float) * (kBlockSize + 4))
            << "offset " << offset;
        // Placement new has no matching delete here, so the destructor is called by hand before
        // the next round reuses the memory.
        block->~SampleBlock();
    }
}

TEST(SampleBlock, CopiesCarryTheSamplesButKeepTheirOwnStorage)
{
    SampleBlock original;
    fillPattern(original, 1.0f, 0.5f);

    // The distance from object to samples depends on the object's address modulo 16. A copy
    // therefore has to find its own start and copy samples, since a byte copy could leave them
    // shifted.
    SampleBlock copy(original);
    SampleBlock assigned;
    assigned = original;

    for (const SampleBlock* block : {&copy, &assigned})
    {
        EXPECT_NE(block->data(), original.data());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block->data()) % 16u, 0u);
        for (int i = 0; i < kBlockSize; ++i)
            EXPECT_EQ(block->at(i), original.at(i));
    }
    // Writing to the original after the copy shows that no storage is shared: sample 3 of the copy
    // stays at 1 + 3 * 0.5 = 2.5.
    original[3] = -7.0f;
    EXPECT_EQ(copy[3], 2.5f);
}

TEST(SampleBlock, FillKindsGiveZerosOnesAndZerosForUnknownKinds)
{
    const struct
    {
        int kind;
        float value;
    } cases[] = {{0, 0.0f}, {1, 1.0f}, {7, 0.0f}, {-1, 0.0f}};

    for (const auto& c : cases)
    {
        SampleBlock block;
        // The ramp from 3 to 34 contains neither 0 nor 1, so a sample that fill() missed cannot
        // pass by chance.
        fillPattern(block, 3.0f, 1.0f);
        block.fill(c.kind);
        for (int i = 0; i < kBlockSize; ++i)
            ASSERT_EQ(block[i], c.value) << "kind " << c.kind << " sample " << i;
    }
}

TEST(SampleBlock, NoiseFillFollowsTheSharedGeneratorAndAdvancesItBy32Steps)
{
    NoiseSeedGuard guard;
    // The seed has to be set before the fill, since earlier tests may have moved it.
    noiseSeed = 1;
    SampleBlock first;
    first.fill(SampleBlock::kFillNoise);
    // seed 1 -> 1103527590; its low 30 bits are 29785766.
    EXPECT_FLOAT_EQ(first[0], 29785766.0f / 536870912.0f - 1.0f);

    std::uint32_t expectedSeed = 1;
    for (int i = 0; i < kBlockSize; ++i)
    {
        const float expected = noiseSample(expectedSeed);
        EXPECT_EQ(first[i], expected) << "sample " << i;
        EXPECT_GE(first[i], -1.0f);
        EXPECT_LE(first[i], 1.0f);
    }
    // One generator step is used per sample, so the shared seed ends where 32 scalar steps end,
    // and the next fill continues from there.
    EXPECT_EQ(noiseSeed, expectedSeed);

    SampleBlock second;
    second.fill(SampleBlock::kFillNoise);
    // Single samples of two noise blocks may coincide, so the test only requires that the blocks
    // are not identical.
    int equal = 0;
    for (int i = 0; i < kBlockSize; ++i)
        equal += second[i] == first[i] ? 1 : 0;
    EXPECT_LT(equal, kBlockSize);
}

TEST(SampleBlock, DenormalNoiseBlockIsTheFirstNoiseFillFromSeedOneScaledTo1eMinus10)
{
    NoiseSeedGuard guard;
    noiseSeed = 1;
    SampleBlock rebuilt;
    rebuilt.fill(SampleBlock::kFillNoise);
    // The same order of work, a fill from seed 1 and then one scaling, is what makes the exact
    // comparison below possible.
    rebuilt *= 1e-10f;

    for (int i = 0; i < kBlockSize; ++i)
    {
        EXPECT_EQ(denormalNoiseBlock[i], rebuilt[i]) << "sample " << i;
        EXPECT_LE(std::fabs(denormalNoiseBlock[i]), 1e-10f);
        // A non-zero noise sample is at least about 6e-8, which scales to about 6e-18, far above
        // FLT_MIN at about 1.2e-38. A sample of exactly 0 would fail here.
        EXPECT_GE(std::fabs(denormalNoiseBlock[i]), FLT_MIN) << "the noise itself must be normal";
    }
}

TEST(SampleBlock, HasDenormalFindsSubnormalsButNotSignedZerosOrOtherClasses)
{
    const struct
    {
        const char* name;
        float value;
        bool denormal;
    } cases[] = {
        {"+0", 0.0f, false},
        {"-0", -0.0f, false},
        {"smallest subnormal", std::numeric_limits<float>::denorm_min(), true},
        {"negative subnormal", -1e-39f, true},
        {"largest subnormal", std::nextafter(FLT_MIN, 0.0f), true},
        {"smallest normal", FLT_MIN, false},
        {"one", 1.0f, false},
        {"infinity", std::numeric_limits<float>::infinity(), false},
        {"nan", std::numeric_limits<float>::quiet_NaN(), false},
    };

    for (const auto& c : cases)
    {
        SampleBlock block;
        block.fill(SampleBlock::kFillZeros);
        // Negative zero has its sign bit set but is not subnormal, so every case also checks that
        // it raises no false alarm.
        block[0] = -0.0f;
        // The tested value sits in the last sample, so a scan that stops early misses it.
        block[kBlockSize - 1] = c.value;
        EXPECT_EQ(block.hasDenormal(), c.denormal) << c.name;
    }
}

TEST(BlockOperations, KernelsComputeTheirFormulaOnEverySample)
{
    using Kernel = std::function<void(SampleBlock & dst, const SampleBlock& a, const SampleBlock& b)>;
    using Formula = std::function<float(float dst, float a, float b, int i)>;
    // Each row pairs a kernel with the scalar formula for one sample, and operands that a kernel
    // does not use stay unnamed. blockGainRampTo takes the end before the start, so its arguments
    // -2, 2 describe the same ramp as 2, -2 for blockGainRamp: both give a gain of 1 at sample 8.
    const struct
    {
        const char* name;
        Kernel kernel;
        Formula formula;
    } cases[] = {
        {"scale", [](auto& d, auto&, auto&) { blockScale(d, -1.5f); },
         [](float d, float, float, int) { return d * -1.5f; }},
        {"multiply", [](auto& d, auto& a, auto&) { blockMultiply(d, a); },
         [](float d, float a, float, int) { return d * a; }},
        {"multiplyInto", [](auto& d, auto& a, auto& b) { blockMultiplyInto(d, a, b); },
         [](float, float a, float b, int) { return a * b; }},
        {"maxAbs", [](auto& d, auto& a, auto&) { blockMaxAbs(d, a); },
         [](float d, float a, float, int) { return std::max(std::fabs(d), std::fabs(a)); }},
        {"maxAbsInto", [](auto& d, auto& a, auto& b) { blockMaxAbsInto(d, a, b); },
         [](float, float a, float b, int) { return std::max(std::fabs(a), std::fabs(b)); }},
        {"lerp", [](auto& d, auto& a, auto&) { blockLerp(d, a, 0.25f); },
         [](float d, float a, float, int) { return d + (a - d) * 0.25f; }},
        {"subtract", [](auto& d, auto& a, auto&) { blockSubtract(d, a); },
         [](float d, float a, float, int) { return d - a; }},
        {"multiplyAdd", [](auto& d, auto& a, auto&) { blockMultiplyAdd(d, a, 0.5f); },
         [](float d, float a, float, int) { return d + 0.5f * a; }},
        {"add", [](auto& d, auto& a, auto&) { blockAdd(d, a); },
         [](float d, float a, float, int) { return d + a; }},
        {"multiplyAddInto", [](auto& d, auto& a, auto& b) { blockMultiplyAddInto(d, a, b, 3.0f); },
         [](float, float a, float b, int) { return 3.0f * b + a; }},
        {"scaleInto", [](auto& d, auto& a, auto&) { blockScaleInto(d, a, 0.75f); },
         [](float, float a, float, int) { return 0.75f * a; }},
        {"subtractInto", [](auto& d, auto& a, auto& b) { blockSubtractInto(d, a, b); },
         [](float, float a, float b, int) { return a - b; }},
        {"addInto", [](auto& d, auto& a, auto& b) { blockAddInto(d, a, b); },
         [](float, float a, float b, int) { return a + b; }},
        {"addScalar", [](auto& d, auto&, auto&) { blockAddScalar(d, 0.125f); },
         [](float d, float, float, int) { return d + 0.125f; }},
        {"gainRamp", [](auto& d, auto&, auto&) { blockGainRamp(d, 2.0f, -2.0f); },
         [](float d, float, float, int i) { return d * (2.0f - 4.0f * static_cast<float>(i) / 32.0f); }},
        {"gainRampTo", [](auto& d, auto&, auto&) { blockGainRampTo(d, -2.0f, 2.0f); },
         [](float d, float, float, int i) { return d * (2.0f - 4.0f * static_cast<float>(i) / 32.0f); }},
        {"abs", [](auto& d, auto&, auto&) { blockAbs(d); },
         [](float d, float, float, int) { return std::fabs(d); }},
        {"copy", [](auto& d, auto& a, auto&) { blockCopy(d, a); },
         [](float, float a, float, int) { return a; }},
        {"copyFrom", [](auto& d, auto& a, auto&) { blockCopyFrom(d, a.data()); },
         [](float, float a, float, int) { return a; }},
    };

    SampleBlock a, b;
    // All three ramps cross zero, a from -3 to 3.51, b from 2.5 to -1.53 and dst from 1.7 to
    // -1.71, so both signs and several sign combinations reach each kernel.
    fillPattern(a, -3.0f, 0.21f);
    fillPattern(b, 2.5f, -0.13f);
    for (const auto& c : cases)
    {
        SampleBlock dst;
        fillPattern(dst, 1.7f, -0.11f);
        // Kernels overwrite dst, while many formulas need its old samples, so these are kept
        // before the call.
        SampleBlock before(dst);
        c.kernel(dst, a, b);
        // The float comparison allows four units in the last place, because a kernel may order or
        // round its operations differently from the scalar formula.
        for (int i = 0; i < kBlockSize; ++i)
            ASSERT_FLOAT_EQ(dst[i], c.formula(before[i], a[i], b[i], i)) << c.name << " sample " << i;
    }
}

TEST(BlockOperations, PeakAndSumOfSquaresReduceAllSamples)
{
    SampleBlock block;
    fillPattern(block, -1.0f, 0.0625f); // -1 .. 0.9375
    // The largest magnitude is negative, so a peak that compared signed values would give 0.9375
    // instead of 4.
    block[17] = -4.0f;
    float expectedSum = 0.0f;
    for (int i = 0; i < kBlockSize; ++i)
        expectedSum += block[i] * block[i];

    EXPECT_EQ(blockPeak(block), 4.0f);
    EXPECT_EQ(block.peak(), 4.0f);
    EXPECT_FLOAT_EQ(block.sumOfSquares(), expectedSum);
    EXPECT_EQ(block.abs()[17], 4.0f);
}

TEST(BlockOperations, IsFiniteUntilOneSampleIsANaNOrAnInfinity)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // The largest float and the subnormal 1e-45 count as finite, so the check has to look for NaN
    // and infinity and not just for extreme magnitudes.
    const struct
    {
        float value;
        bool finite;
    } cases[] = {{0.0f, true},      {-0.0f, true},          {std::numeric_limits<float>::max(), true},
                 {1e-45f, true},    {std::nanf(""), false}, {infinity, false},
                 {-infinity, false}};
    for (const auto& c : cases)
        for (int position : {0, 13, kBlockSize - 1})
        {
            SampleBlock block;
            block.fill(SampleBlock::kFillZeros);
            // A single bad value among zeros, at the first, an inner and the last position, has to
            // be enough to fail the whole block.
            block[position] = c.value;
            EXPECT_EQ(blockIsFinite(block.data()), c.finite) << c.value << " at " << position;
        }
}

TEST(BlockOperations, ClampToUnitStopsAt0Point99995KeepingTheSign)
{
    const struct
    {
        float in, out;
    } cases[] = {{0.99995f, 0.99995f}, {1.0f, 0.99995f},     {-3.0f, -0.99995f},
                 {0.5f, 0.5f},         {-0.9999f, -0.9999f}, {0.0f, 0.0f}};

    SampleBlock block;
    // The six cases fill only the first samples, so the others get a defined value.
    block.fill(SampleBlock::kFillZeros);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        block[static_cast<int>(i)] = cases[i].in;
    // Values inside the limit must pass bit for bit, while 1 and -3 land on 0.99995 and -0.99995.
    blockClampToUnit(block);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(block[static_cast<int>(i)], cases[i].out) << "input " << cases[i].in;
}

TEST(BlockOperations, GainRampStartsAtFromAndStopsOneStepShortOfTo)
{
    SampleBlock block;
    block.fill(SampleBlock::kFillOnes);
    // The gain grows by 1/32 per sample and the end value itself is left out. A following ramp
    // that starts at 1 therefore continues evenly without repeating a gain. These fractions are
    // exact in binary, so they are compared exactly.
    blockGainRamp(block, 0.0f, 1.0f);
    EXPECT_EQ(block[0], 0.0f);
    EXPECT_EQ(block[16], 0.5f);
    EXPECT_EQ(block[31], 31.0f / 32.0f);
}

TEST(BlockOperations, IntegerConversionsScaleBy2ToTheMinus15)
{
    // An odd offset makes the 16-bit source unaligned.
    alignas(16) std::int16_t raw[kBlockSize + 1];
    // The source values are chosen by index: i = 0 gives -16384, which becomes -0.5, and i = 16
    // gives 0.
    for (int i = 0; i < kBlockSize; ++i)
        raw[i + 1] = static_cast<std::int16_t>(i * 1024 - 16384);
    // raw[kBlockSize] is sample 31 of the shifted source, replaced by the most negative 16-bit
    // value to reach exactly -1.
    raw[kBlockSize] = -32768;

    SampleBlock block;
    blockFromInt16(block, raw + 1);
    EXPECT_EQ(block[0], -0.5f);
    EXPECT_EQ(block[16], 0.0f);
    EXPECT_EQ(block[31], -1.0f);

    const std::int32_t words[4] = {32768, -65536, 1, 0};
    // blockFromInt32 converts in place and reads the block's bytes as 32-bit integers. memcpy puts
    // them there without breaking the aliasing rules. Only four words are set, so only four
    // results are checked.
    std::memcpy(block.data(), words, sizeof(words));
    blockFromInt32(block);
    EXPECT_EQ(block[0], 1.0f);
    EXPECT_EQ(block[1], -2.0f);
    EXPECT_EQ(block[2], 1.0f / 32768.0f);
    EXPECT_EQ(block[3], 0.0f);
}

TEST(SampleBlockOperators, ExpressionsAreLazyAndPerformOneKernelOnAssignment)
{
    SampleBlock a, b, out;
    fillPattern(a, 1.0f, 0.5f);
    fillPattern(b, -2.0f, 0.25f);

    // The operators return small expression types and not a SampleBlock, so no temporary block is
    // filled and the work happens when the result is assigned.
    static_assert(std::is_same_v<decltype(a + b), BlockSum>);
    static_assert(std::is_same_v<decltype(a * 2.0f), ScaledBlock>);
    static_assert(std::is_same_v<decltype(2.0f * a), ScaledBlock>);

    out = a + b;
    EXPECT_EQ(out[5], a[5] + b[5]);
    out = a - b;
    EXPECT_EQ(out[5], a[5] - b[5]);
    out = a * b;
    EXPECT_EQ(out[5], a[5] * b[5]);
    out = a * 3.0f;
    EXPECT_EQ(out[5], a[5] * 3.0f);
    out = 0.5f * b;
    EXPECT_EQ(out[5], b[5] * 0.5f);
    // out still holds 0.5 * b from the line before, so this covers adding a scaled block to
    // existing samples.
    out += a * 2.0f;
    EXPECT_EQ(out[5], b[5] * 0.5f + a[5] * 2.0f);

    // Operands may be the destination: every kernel is element by element.
    const float a5 = a[5];
    a = a + b;
    EXPECT_EQ(a[5], a5 + b[5]);
    a *= a;
    EXPECT_EQ(a[5], (a5 + b[5]) * (a5 + b[5]));
    a -= b;
    a += b;
    a *= 0.5f;
    EXPECT_FLOAT_EQ(a[5], (a5 + b[5]) * (a5 + b[5]) * 0.5f);
}
