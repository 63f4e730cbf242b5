// One NaN and one infinity in the input must not outlive the block they arrive in, neither through
// the host-side wrapper nor fed to the model directly.
#include "Tavis/app_Vantor/model/EffectFactory.h"
#include "Tavis/app_Vantor/model/VantorDSP.h"

#include "dsp/effect/TPublicEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace
{
constexpr float kRate = 48000.0f;
constexpr int kHostBlock = 64;
// Half a second. It must be a multiple of both block sizes, as the render loops step through it
// without checking for a partial last block.
constexpr size_t kLength = 24000;
constexpr size_t kNanAt = 4800;      // left channel
// Ten samples after the NaN, so both fall into the same host block (4800 to 4863) and also into
// the same 32-sample model block (4800 to 4831).
constexpr size_t kInfinityAt = 4810; // right channel
constexpr size_t kHundredMs = 4800;
constexpr size_t kWindow = 960; // 20 ms

// One combination under test; the numbers are passed on as parameter values.
struct Setting
{
    int revision;
    bool midSide;
    int oversampling;
};

// Lets GoogleTest name the combination in a failure message.
std::ostream& operator<<(std::ostream& os, const Setting& s)
{
    return os << "revision " << s.revision << (s.midSide ? " mid/side" : " left/right") << " oversampling "
              << s.oversampling;
}

std::vector<Setting> everySetting()
{
    // 3 revisions, 2 modes and 3 oversampling values give 18 settings.
    std::vector<Setting> settings;
    for (int revision = 0; revision < 3; ++revision)
        for (bool midSide : {false, true})
            for (int oversampling = 0; oversampling < 3; ++oversampling)
                settings.push_back({revision, midSide, oversampling});
    return settings;
}

/** A stereo sine loud enough to be compressed, the channels different so the side signal is not
    silent; optionally with a NaN in the left and an infinity in the right channel. */
std::vector<std::vector<float>> stereoSine(bool spoilt)
{
    std::vector<std::vector<float>> channels(2, std::vector<float>(kLength));
    for (size_t i = 0; i < kLength; ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        channels[0][i] = 0.8f * std::sin(2.0f * 3.14159265f * 440.0f * t);
        channels[1][i] = 0.5f * std::sin(2.0f * 3.14159265f * 660.0f * t + 0.3f);
    }
    // Only these two samples differ from the unspoilt signal, so any later difference between the
    // outputs stems from them.
    if (spoilt)
    {
        channels[0][kNanAt] = std::numeric_limits<float>::quiet_NaN();
        channels[1][kInfinityAt] = std::numeric_limits<float>::infinity();
    }
    return channels;
}

void configure(TEffect& model, const Setting& s)
{
    model.setParameter(VantorDSP::kRevision, static_cast<float>(s.revision), false);
    model.setParameter(VantorDSP::kMode, s.midSide ? 1.0f : 0.0f, false);
    model.setParameter(VantorDSP::kOversampling, static_cast<float>(s.oversampling), false);
    model.setParameter(VantorDSP::kCompression, 0.6f, false);
    model.setParameter(VantorDSP::kSideCompression, 0.6f, false);
    // Comes last, so that the model is prepared with the revision, mode and oversampling already
    // chosen.
    model.prepare(kRate, 2, 2);
}

// The output of one run with both meters as they read after its last block.
struct Rendered
{
    std::vector<std::vector<float>> output;
    float mainReductionDb;
    float sideReductionDb;
};

/** Through the wrapper, in host blocks of 64 samples, in place as hosts do. */
Rendered renderThroughWrapper(const Setting& s, std::vector<std::vector<float>> channels)
{
    TPublicEffect effect(createEffect(VantorDSP::kTypeId));
    effect.prepare(kRate, 2, 2);
    effect.resetModel();
    // Both render paths share configure, so they run the model with the same settings.
    configure(effect.getModel(), s);
    for (size_t pos = 0; pos < kLength; pos += kHostBlock)
    {
        // The same pointers serve as input and output. The channels were taken by value, so the
        // caller's signal stays as it was.
        float* io[] = {channels[0].data() + pos, channels[1].data() + pos};
        effect.process(io, io, kHostBlock);
    }
    return {channels, effect.getMeter(VantorDSP::kMainReduction), effect.getMeter(VantorDSP::kSideReduction)};
}

/** Straight into the model, 32 samples at a time: no wrapper keeps the NaN out. */
Rendered renderIntoModel(const Setting& s, std::vector<std::vector<float>> channels)
{
    auto model = createEffect(VantorDSP::kTypeId);
    configure(*model, s);
    SampleBlock in[2], out[2];
    for (size_t pos = 0; pos < kLength; pos += kBlockSize)
    {
        for (int c = 0; c < 2; ++c)
            std::copy_n(channels[static_cast<size_t>(c)].data() + pos, kBlockSize, in[c].data());
        // Unlike the wrapper path, input and output are separate blocks here; the result is then
        // written back over the samples just consumed.
        model->process(out, in, 0);
        for (int c = 0; c < 2; ++c)
            std::copy_n(out[c].data(), kBlockSize, channels[static_cast<size_t>(c)].data() + pos);
    }
    return {channels, model->getMeterValue(VantorDSP::kMainReduction),
            model->getMeterValue(VantorDSP::kSideReduction)};
}

double rmsDb(const std::vector<float>& x, size_t from, size_t count)
{
    double sum = 0.0;
    for (size_t i = from; i < from + count; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    // The tiny offset keeps the logarithm finite for silence, which reads as -300 dB. A NaN in the
    // window still makes the result NaN and fails the comparison.
    return 10.0 * std::log10(sum / static_cast<double>(count) + 1e-30);
}

// Compares a spoilt run with an unspoilt one of the same setting. Samples before finiteFrom may be
// anything; from there on each must be finite. The levels are compared rather than the samples,
// since the spoilt run may take a different course while it recovers.
void expectRecovery(const Rendered& spoilt, const Rendered& clean, size_t finiteFrom)
{
    for (size_t c = 0; c < 2; ++c)
    {
        // The assertion leaves this function at the first bad sample, so the levels are not
        // compared after that.
        for (size_t i = finiteFrom; i < kLength; ++i)
            ASSERT_TRUE(std::isfinite(spoilt.output[c][i])) << "channel " << c << " sample " << i;
        // 4810 + 4800 = 9610: the 20 ms window opens 100 ms after the infinity.
        const size_t from = kInfinityAt + kHundredMs;
        EXPECT_NEAR(rmsDb(spoilt.output[c], from, kWindow), rmsDb(clean.output[c], from, kWindow), 0.5)
            << "channel " << c << " level 100 ms after the spoilt samples";
        // The last 20 ms show that the recovery lasts and the level does not drift away later.
        EXPECT_NEAR(rmsDb(spoilt.output[c], kLength - kWindow, kWindow),
                    rmsDb(clean.output[c], kLength - kWindow, kWindow), 0.5)
            << "channel " << c << " level at the end";
    }
    // The meters are compared too, because a detector stuck on a bad value could show there.
    EXPECT_NEAR(spoilt.mainReductionDb, clean.mainReductionDb, 0.5) << "gain-reduction meter";
    EXPECT_NEAR(spoilt.sideReductionDb, clean.sideReductionDb, 0.5) << "side gain-reduction meter";
}

class NonFiniteInput : public ::testing::TestWithParam<Setting>
{
};

TEST_P(NonFiniteInput, ThroughTheWrapperIsSilenceAndTheOutputKeepsItsLevel)
{
    const auto clean = renderThroughWrapper(GetParam(), stereoSine(false));
    const auto spoilt = renderThroughWrapper(GetParam(), stereoSine(true));
    // 4810 / 64 = 75, so output must be finite from sample 76 * 64 = 4864, the first host block
    // after the spoilt one.
    const size_t nextHostBlock = (kInfinityAt / kHostBlock + 1) * kHostBlock;
    expectRecovery(spoilt, clean, nextHostBlock);
}

TEST_P(NonFiniteInput, FedToTheModelResetsItAndTheOutputRecoversItsLevel)
{
    const auto clean = renderIntoModel(GetParam(), stereoSine(false));
    const auto spoilt = renderIntoModel(GetParam(), stereoSine(true));
    // One block more is allowed than the block that was hit: 4810 / 32 = 150, so the check starts
    // at 152 * 32 = 4864.
    const size_t blockAfterNext = (kInfinityAt / kBlockSize + 2) * kBlockSize;
    expectRecovery(spoilt, clean, blockAfterNext);
}

// Runs both tests above for each of the 18 settings.
INSTANTIATE_TEST_SUITE_P(EveryRevisionModeAndOversampling, NonFiniteInput,
                         ::testing::ValuesIn(everySetting()));
} // namespace
