/*
 * Checks which model createEffect builds for a type id, that the parameter table and conversions
 * belong to the same id, and how TPublicEffect protects a model from bad input. The rendering
 * tests feed repeatable noise through the wrapper in host-sized blocks. One compares the result
 * sample for sample with an unguarded model run by hand, another puts non-finite samples into the
 * noise.
 */
#include "Tavis/app_Vantor/model/EffectFactory.h"

#include "Tavis/app_Vantor/model/VantorDSP.h"

#include "dsp/blocks/SampleBlock.h"
#include "dsp/effect/TPublicEffect.h"
#include "dsp/models/Fairchild670.h"
#include "dsp/models/GuardedModel.h"
#include "dsp/models/ModelFactory.h"
#include "dsp/models/TaviOrvelDSP.h"
#include "dsp/models/Urei1176.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <typeinfo>
#include <vector>

namespace
{
TEST(EffectFactory, TypeIdOf421IsTheCompressorModel)
{
    auto effect = createEffect(421);
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(dynamic_cast<VantorDSP*>(effect.get()), nullptr);
    TEffectInfo info;
    EXPECT_EQ(effect->getInfo(info), getParameterDescriptors(421));
    EXPECT_EQ(info.parameterCount, 20);
}

TEST(EffectFactory, LibraryIdsAreForwardedToTheModelLibrary)
{
    for (int id : {329, 404, 405, 406, 407, 408, 409, 410, 411, 412, 413, 414, 415, 418, 419, 420})
    {
        auto effect = createEffect(id);
        ASSERT_NE(effect, nullptr) << id;
        auto library = createLibraryModel(id);
        ASSERT_NE(library, nullptr) << id;
        const TEffect& forwarded = *effect;
        // The library hands out its model inside a GuardedModel while createEffect returns the
        // bare one, so the guard is opened before the dynamic types are compared.
        const TEffect& fromLibrary = static_cast<GuardedModel&>(*library).model();
        EXPECT_EQ(typeid(forwarded), typeid(fromLibrary)) << id;
        EXPECT_EQ(getParameterDescriptors(id), getLibraryParameterDescriptors(id)) << id;
    }
}

constexpr int kHostBlock = 256;
constexpr int kHostBlocks = 64;

// The same seed always gives the same samples, so a test can make the input again after the
// in-place rendering has overwritten it.
std::vector<float> hostNoise(unsigned seed)
{
    std::vector<float> x(kHostBlock * kHostBlocks);
    std::uint32_t state = seed;
    for (float& s : x)
    {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly; dividing by 2^24 gives 0 to just under 1, so the
        // samples lie from -0.3 to just under 0.3.
        s = 0.6f * (static_cast<float>(state >> 8) / 16777216.0f - 0.5f);
    }
    return x;
}

/** Both channels through the product's wrapper, in place in host blocks as hosts do. */
void renderThroughWrapper(TPublicEffect& effect, std::vector<float>& left, std::vector<float>& right)
{
    effect.prepare(44100.0f, 2, 2);
    effect.resetModel();
    for (int b = 0; b < kHostBlocks; ++b)
    {
        float* io[] = {left.data() + b * kHostBlock, right.data() + b * kHostBlock};
        effect.process(io, io, kHostBlock);
    }
}

TEST(EffectFactory, TheWrapperIsTheOneGuardOfALibraryModel)
{
    for (int id : {Fairchild670::kTypeId, Urei1176::kTypeId, TaviOrvelDSP::kTypeId})
    {
        SCOPED_TRACE(id);
        std::vector<float> left = hostNoise(3), right = hostNoise(4);
        TPublicEffect effect(createEffect(id));
        renderThroughWrapper(effect, left, right);

        // the same model, given the input plus the anti-denormal block once
        auto model = createUnguardedLibraryModel(id);
        // Same settings and same order as in renderThroughWrapper, since the outputs have to match
        // exactly.
        model->prepare(44100.0f, 2, 2);
        model->reset();
        const std::vector<float> inLeft = hostNoise(3), inRight = hostNoise(4);
        SampleBlock in[2], out[2];
        // Relies on kBlockSize dividing the 256 * 64 = 16384 samples evenly.
        for (size_t pos = 0; pos < inLeft.size(); pos += kBlockSize)
        {
            for (int i = 0; i < kBlockSize; ++i)
            {
                in[0][i] = inLeft[pos + static_cast<size_t>(i)] + denormalNoiseBlock[i];
                in[1][i] = inRight[pos + static_cast<size_t>(i)] + denormalNoiseBlock[i];
            }
            model->process(out, in, 0);
            for (int i = 0; i < kBlockSize; ++i)
            {
                ASSERT_EQ(left[pos + static_cast<size_t>(i)], out[0][i]) << pos + static_cast<size_t>(i);
                ASSERT_EQ(right[pos + static_cast<size_t>(i)], out[1][i]) << pos + static_cast<size_t>(i);
            }
        }
    }
}

TEST(EffectFactory, ALibraryModelInTheWrapperNeverKeepsANonFiniteInput)
{
    // Run alone, this model would keep a NaN in its state for good.
    std::vector<float> left = hostNoise(5), right = hostNoise(6);
    // Sample 1000 falls in the fourth host block, so 60 more blocks follow in which a NaN kept in
    // the state would show.
    left[1000] = std::numeric_limits<float>::quiet_NaN();
    right[1001] = std::numeric_limits<float>::infinity();
    TPublicEffect effect(createEffect(TaviOrvelDSP::kTypeId));
    renderThroughWrapper(effect, left, right);
    for (const auto* channel : {&left, &right})
        for (float x : *channel)
            ASSERT_TRUE(std::isfinite(x));
}

TEST(EffectFactory, UnknownIdsHaveNeitherModelNorTable)
{
    // Includes the gap between 415 and 418 and the id just past 421. The conversions answer -1000,
    // which no normalised value can be.
    for (int id : {416, 417, 422, 0, -1})
    {
        EXPECT_EQ(createEffect(id), nullptr) << id;
        EXPECT_EQ(getParameterDescriptors(id), nullptr) << id;
        EXPECT_EQ(effectParameterToNormalised(id, 0, 0.5f), -1000.0f) << id;
        EXPECT_EQ(effectParameterFromNormalised(id, 0, 0.5f), -1000.0f) << id;
    }
}

TEST(EffectFactory, ConversionsUseTheTypesTable)
{
    // "Master Output": linear -15..15 dB; "Threshold": logarithmic 0.01..3 V
    EXPECT_FLOAT_EQ(effectParameterFromNormalised(421, VantorDSP::kMasterOutput, 0.75f), 7.5f);
    // 40 is limited to 15, and (15 + 15) / 30 = 1. In the other direction, 0.75 gives -15 + 0.75 *
    // 30 = 7.5.
    EXPECT_FLOAT_EQ(effectParameterToNormalised(421, VantorDSP::kMasterOutput, 40.0f), 1.0f)
        << "clamped first";
    EXPECT_FLOAT_EQ(effectParameterFromNormalised(421, VantorDSP::kThreshold, 1.0f), 3.0f);
    // 0.001 lies below the range and is raised to 0.01, which is 0; without the limit the
    // logarithmic scale would give about -0.4.
    EXPECT_NEAR(effectParameterToNormalised(421, VantorDSP::kThreshold, 0.001f), 0.0f, 1e-6f);
}
} // namespace
