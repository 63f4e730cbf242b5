/*
 * Checks the wrapper that the factory puts round its models: it adds a tiny fixed noise to the
 * input, keeps NaN and infinity out of the model, and otherwise behaves as the model inside does.
 * One test compares a guarded model sample by sample with a bare one fed the noise by hand.
 * Another reads the processor's exception flags, because subnormal numbers inside a model need not
 * show in its output.
 */
#include "ModelHarness.h"

#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/Fairchild670.h"
#include "dsp/models/GuardedModel.h"
#include "dsp/models/ModelFactory.h"
#include "dsp/models/TTSSLfusion.h"
#include "dsp/models/TaviOrvelDSP.h"
#include "dsp/models/Urei1176.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <xmmintrin.h>

namespace
{
using model_render::Stereo;

// The guarded and the bare model both pass through here, so they start from the same drive and the
// same reset state. The parameter index is one of TTSSLfusion's, so the helper suits only that
// model, bare or wrapped.
std::unique_ptr<TEffect> prepared(std::unique_ptr<TEffect> model)
{
    model->setParameter(TTSSLfusion::kDrive, 8, false);
    model->prepare(44100.0f, 2, 2);
    model->reset();
    return model;
}

TEST(GuardedModel, TheFactoryHandsOutEveryLibraryModelGuarded)
{
    for (int id : {329, 404, 405, 406, 407, 408, 409, 410, 411, 412, 413, 414, 415, 418, 419, 420})
    {
        auto model = createLibraryModel(id);
        ASSERT_NE(model, nullptr) << id;
        EXPECT_NE(dynamic_cast<GuardedModel*>(model.get()), nullptr) << id;
    }
}

TEST(GuardedModel, GivesWhatItsModelGivesForTheInputPlusTheAntiDenormalNoise)
{
    auto guarded = prepared(std::make_unique<GuardedModel>(TTSSLfusion::create()));
    auto direct = prepared(TTSSLfusion::create());
    Stereo input = model_render::noise(0.5f, 8192, 9);
    const Stereo out = model_render::renderBlocks(*guarded, input);
    // The input is changed in place only after the guarded render has used it. The noise starts
    // again at entry 0 with each block, hence n % kBlockSize, and is added in float because the
    // comparison below is exact.
    for (size_t n = 0; n < input.first.size(); ++n)
    {
        input.first[n] += denormalNoiseBlock[static_cast<int>(n % kBlockSize)];
        input.second[n] += GuardedModel::rightNoiseBlock[static_cast<int>(n % kBlockSize)];
    }
    EXPECT_EQ(out, model_render::renderBlocks(*direct, input));

    TEffectInfo guardedInfo, directInfo;
    EXPECT_EQ(guarded->getInfo(guardedInfo), direct->getInfo(directInfo));
    EXPECT_EQ(guardedInfo.latencySamples, directInfo.latencySamples);
    EXPECT_EQ(guarded->getMeterValue(0), direct->getMeterValue(0));
    guarded->setPower(0);
    EXPECT_EQ(static_cast<GuardedModel&>(*guarded).model().isEnabled(), 0);
}

TEST(GuardedModel, TheRightNoiseIsSmallNormalAndSurvivesMidAndSide)
{
    const SampleBlock& left = denormalNoiseBlock;
    const SampleBlock& right = GuardedModel::rightNoiseBlock;
    for (int i = 0; i < kBlockSize; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_LE(std::fabs(right[i]), 1e-10f);
        // Mid and side are checked along with right: if both noises were 1e-10 in some sample, the
        // side value would be 0 and fail against FLT_MIN.
        for (float x : {right[i], 0.5f * (left[i] + right[i]), 0.5f * (left[i] - right[i])})
            EXPECT_GE(std::fabs(x), FLT_MIN);
    }
}

TEST(GuardedModel, SilentMidSideTailsComputeWithoutSubnormalNumbers)
{
    struct Case
    {
        const char* name;
        int typeId;
        std::vector<std::pair<int, float>> settings;
    };
    const Case cases[] = {
        {"Fairchild670 at its defaults", Fairchild670::kTypeId, {}},
        {"Urei1176 in mid/side", Urei1176::kTypeId, {{Urei1176::kMode, 1.0f}}},
    };
    constexpr int kSilentBlocks = 20 * 44100 / kBlockSize;
    constexpr unsigned kSubnormalFlags = _MM_EXCEPT_DENORM | _MM_EXCEPT_UNDERFLOW;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto model = createLibraryModel(c.typeId);
        for (const auto& [index, value] : c.settings)
            model->setParameter(index, value, false);
        model->prepare(44100.0f, 2, 2);
        model->reset();
        model_render::renderBlocks(*model, model_render::noise(0.5f, 44100, 3));

        SampleBlock in[2], out[2];
        const unsigned csr = _mm_getcsr();
        for (int b = 0; b < kSilentBlocks; ++b)
        {
            in[0].fill(SampleBlock::kFillZeros);
            in[1].fill(SampleBlock::kFillZeros);
            // The first ten seconds may still hold decaying values, so the flags are cleared only
            // at the midpoint. They are sticky: a single subnormal operation after that stays
            // visible until they are read.
            if (b == kSilentBlocks / 2)
                _mm_setcsr(csr & ~kSubnormalFlags);
            model->process(out, in, 0);
        }
        const unsigned flags = _mm_getcsr() & kSubnormalFlags;
        // Restored so that later tests find the control and status register as it was.
        _mm_setcsr(csr);
        EXPECT_EQ(flags, 0u) << "the second half of the silent tail met subnormal numbers";
        EXPECT_FALSE(out[0].hasDenormal() || out[1].hasDenormal());
    }
}

TEST(GuardedModel, ANonFiniteInputNeverReachesTheModelsThatWouldKeepIt)
{
    // Run alone, these models would keep a NaN in their state for good.
    struct Case
    {
        const char* name;
        std::unique_ptr<TEffect> (*create)();
    };
    const Case cases[] = {{"TTSSLfusion", &TTSSLfusion::create}, {"TaviOrvelDSP", &TaviOrvelDSP::create}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Stereo input = model_render::noise(0.3f, 44100, 5);
        input.first[1000] = std::numeric_limits<float>::quiet_NaN();
        input.second[1001] = std::numeric_limits<float>::infinity();
        GuardedModel guarded(c.create());
        guarded.prepare(44100.0f, 2, 2);
        guarded.reset();
        const Stereo out = model_render::renderBlocks(guarded, input);
        // The samples at 1000 and 1001 are checked too, so recovering some time after the bad
        // input is not enough.
        for (const auto* channel : {&out.first, &out.second})
            for (float x : *channel)
                ASSERT_TRUE(std::isfinite(x));
    }
}
} // namespace
