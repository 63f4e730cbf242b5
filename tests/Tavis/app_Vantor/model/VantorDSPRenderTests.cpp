// The compressor model as the host reaches it: through TPublicEffect, in host
// blocks of any size.
#include "Tavis/app_Vantor/model/EffectFactory.h"
#include "Tavis/app_Vantor/model/VantorDSP.h"

#include "dsp/effect/TPublicEffect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <ostream>
#include <thread>
#include <vector>

namespace
{
constexpr float kRate = 48000.0f;

// Prepares the effect twice: first at 44100 Hz in stereo, then, once the parameters are set, at
// kRate with the wanted channel count. The tests therefore rely on the settings surviving a second
// prepare at another rate.
std::unique_ptr<TPublicEffect> makeEffect(float oversampling, int channels = 2)
{
    auto effect = std::make_unique<TPublicEffect>(createEffect(VantorDSP::kTypeId));
    effect->prepare(44100.0f, 2, 2);
    effect->resetModel();
    // no compression, all wet, flat revision EQ
    effect->setParameter(VantorDSP::kThreshold, 3.0f);
    effect->setParameter(VantorDSP::kCompression, 0.0f);
    effect->setParameter(VantorDSP::kParallel, 100.0f);
    effect->setParameter(VantorDSP::kRevision, 2.0f);
    effect->setParameter(VantorDSP::kOversampling, oversampling);
    effect->prepare(kRate, channels, channels);
    return effect;
}

/** Streams the channels through the wrapper in host blocks of blockSize. */
std::vector<std::vector<float>> render(TPublicEffect& effect, std::vector<std::vector<float>> channels,
                                       int blockSize)
{
    // Each channel must hold at least as many samples as the first. The function works on its own
    // copy, so a test can render the same input repeatedly.
    const size_t length = channels[0].size();
    for (size_t pos = 0; pos < length; pos += static_cast<size_t>(blockSize))
    {
        // The last block may be shorter: 12000 samples in blocks of 512 end with one of 224, which
        // is still a multiple of 32.
        const int n = static_cast<int>(std::min(length - pos, static_cast<size_t>(blockSize)));
        float* io[2] = {channels[0].data() + pos, channels.size() > 1 ? channels[1].data() + pos : nullptr};
        effect.process(io, io, n); // in place, as hosts do
    }
    return channels;
}

// Compares magnitudes, so a negative impulse is found as well, and keeps the first of several
// equal peaks. An empty vector gives 0.
size_t peakIndex(const std::vector<float>& x)
{
    size_t best = 0;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > std::fabs(x[best]))
            best = i;
    return best;
}

// modelLatency is the delay of the model alone, in host samples. The wrapper's share is worked out
// from blockSize in the test.
struct LatencyCase
{
    float oversampling;
    int modelLatency;
    int blockSize;
};

// GoogleTest prints the parameter with this operator when a case fails.
std::ostream& operator<<(std::ostream& os, const LatencyCase& c)
{
    return os << "oversampling " << c.oversampling << " host block " << c.blockSize;
}

class ReportedLatency : public ::testing::TestWithParam<LatencyCase>
{
};

// Measures the delay by where the impulse comes out and compares it with getLatency. Both power
// states must give the same figure, or switching the power would shift the audio in time.
TEST_P(ReportedLatency, EqualsTheMeasuredDelayOfAnImpulse)
{
    const auto& c = GetParam();
    // Host blocks that are not a multiple of 32 cost 32 extra samples. At 4x, blocks of 33 give 4
    // + 32 = 36, while blocks of 512 give 4.
    const int expected = c.modelLatency + (c.blockSize % 32 == 0 ? 0 : 32);
    for (bool power : {true, false})
    {
        auto effect = makeEffect(c.oversampling);
        effect->setEnabled(power ? 1 : 0);
        constexpr size_t kImpulseAt = 5000;
        std::vector<std::vector<float>> in(2, std::vector<float>(12000, 0.0f));
        // A quiet start: once it has sounded, host blocks that are not multiples of 32 go through
        // the FIFOs.
        for (size_t n = 0; n < 64; ++n)
            in[0][n] = in[1][n] = 0.01f;
        in[0][kImpulseAt] = 0.5f;
        in[1][kImpulseAt] = -0.5f;
        const auto out = render(*effect, in, c.blockSize);

        EXPECT_EQ(effect->getLatency(c.blockSize), expected) << (power ? "on" : "off");
        // A peak before the impulse would make the unsigned difference wrap to a huge number, so
        // that fails too.
        EXPECT_EQ(peakIndex(out[0]) - kImpulseAt, static_cast<size_t>(expected)) << (power ? "on" : "off");
        EXPECT_EQ(peakIndex(out[1]) - kImpulseAt, static_cast<size_t>(expected)) << (power ? "on" : "off");
        if (!power)
        {
            // The height is checked only with the power off, where the output has to be the plain
            // delayed input.
            EXPECT_NEAR(out[0][kImpulseAt + static_cast<size_t>(expected)], 0.5f, 1e-6f)
                << "exact delay when off";
        }
    }
}

// The sizes lie around the 32-sample boundary, with a single sample and two large multiples added.
// Three modes by six sizes make 18 cases.
std::vector<LatencyCase> latencyCases()
{
    std::vector<LatencyCase> cases;
    const std::pair<float, int> modes[] = {{0.0f, 0}, {1.0f, 3}, {2.0f, 4}};
    for (const auto& [oversampling, latency] : modes)
        for (int size : {1, 31, 32, 33, 512, 4096})
            cases.push_back({oversampling, latency, size});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(OversamplingAndHostBlocks, ReportedLatency, ::testing::ValuesIn(latencyCases()));

struct StressCase
{
    const char* name;
    float oversampling;
    float revision;
    bool midSide;
    bool power;
};

std::ostream& operator<<(std::ostream& os, const StressCase& c)
{
    return os << c.name << " oversampling " << c.oversampling << " revision " << c.revision
              << (c.midSide ? " mid/side" : " left/right") << (c.power ? "" : " off");
}

class ExtremeInput : public ::testing::TestWithParam<StressCase>
{
};

// Zero passes, as it classifies as FP_ZERO. Subnormal values are finite but count as bad, because
// arithmetic on them can be very slow on common processors.
bool isBad(float x)
{
    return !std::isfinite(x) || (x != 0.0f && std::fpclassify(x) == FP_SUBNORMAL);
}

// One effect takes all the inputs in turn without a reset, so each input starts from the state the
// previous one left behind.
TEST_P(ExtremeInput, NeverReachesTheOutputAsNanInfinityOrDenormal)
{
    const auto& c = GetParam();
    auto effect = makeEffect(c.oversampling);
    // From here on the neutral values set by makeEffect are overwritten.
    effect->setParameter(VantorDSP::kRevision, c.revision);
    effect->setParameter(VantorDSP::kMode, c.midSide ? 1.0f : 0.0f);
    effect->setParameter(VantorDSP::kThreshold, 0.01f);
    effect->setParameter(VantorDSP::kCompression, 1.0f);
    effect->setParameter(VantorDSP::kSideThreshold, 0.01f);
    effect->setParameter(VantorDSP::kSideCompression, 1.0f);
    effect->setParameter(VantorDSP::kParallel, 50.0f);
    effect->setParameter(VantorDSP::kHarmonics, 15.0f);
    effect->setParameter(VantorDSP::kLfSens, 15.0f);
    effect->setParameter(VantorDSP::kOutputGain, 20.0f);
    effect->setEnabled(c.power ? 1 : 0);

    using Generator = float (*)(int channel, size_t n);
    // The lambdas capture nothing, so they convert to plain function pointers. +12 dBFS is
    // 10^(12/20) = 3.98. Where the channels have opposite signs, the mid signal is zero and the
    // side carries everything.
    const std::pair<const char*, Generator> inputs[] = {
        {"silence", [](int, size_t) { return 0.0f; }},
        {"full-scale square",
         [](int c, size_t n) { return ((n / 50) % 2 ? 1.0f : -1.0f) * (c ? -1.0f : 1.0f); }},
        {"DC", [](int c, size_t) { return c ? -1.0f : 1.0f; }},
        {"+12 dBFS noise",
         [](int, size_t n) { return 3.98f * static_cast<float>(std::sin(n * 12.9898) * 0.9); }},
        {"+12 dBFS square", [](int, size_t n) { return (n / 7) % 2 ? 3.98f : -3.98f; }},
        // a loud burst, then silence long enough for every filter to decay
        {"burst then silence",
         [](int, size_t n) { return n < 4800 ? 3.98f * ((n / 20) % 2 ? 1.0f : -1.0f) : 0.0f; }},
    };
    for (const auto& [name, generate] : inputs)
    {
        // Two seconds at kRate. The burst takes the first 0.1 s and leaves 1.9 s of silence.
        std::vector<std::vector<float>> in(2, std::vector<float>(96000));
        for (int ch = 0; ch < 2; ++ch)
            for (size_t n = 0; n < in[0].size(); ++n)
                in[static_cast<size_t>(ch)][n] = generate(ch, n);
        // 100 is not a multiple of 32, so the audio takes the route through the FIFOs.
        const auto out = render(*effect, in, 100);
        for (int ch = 0; ch < 2; ++ch)
            for (size_t n = 0; n < out[0].size(); ++n)
                ASSERT_FALSE(isBad(out[static_cast<size_t>(ch)][n]))
                    << name << " channel " << ch << " sample " << n << " = "
                    << out[static_cast<size_t>(ch)][n];
        for (int m = 0; m < 10; ++m)
            ASSERT_TRUE(std::isfinite(effect->getMeter(m))) << name << " meter " << m;
    }
}

// A selection, not the full product of settings: each revision and each oversampling factor occurs
// at least once with the power on.
INSTANTIATE_TEST_SUITE_P(Modes, ExtremeInput,
                         ::testing::Values(StressCase{"VU", 0.0f, 0.0f, false, true},
                                           StressCase{"XT", 1.0f, 1.0f, true, true},
                                           StressCase{"A", 2.0f, 2.0f, false, true},
                                           StressCase{"XT ms 4x", 2.0f, 1.0f, true, true},
                                           StressCase{"VU ms 2x", 1.0f, 0.0f, true, true},
                                           StressCase{"off 4x", 2.0f, 0.0f, false, false}));

// The test thread plays the audio thread and renders without pause, while messageThread changes
// settings and reads meters and latency.
TEST(VantorDSPRender, ModeAndOversamplingChangesFromAnotherThreadTakeEffectBetweenBlocks)
{
    auto effect = makeEffect(0.0f);
    std::vector<std::vector<float>> in(2, std::vector<float>(512));
    for (size_t n = 0; n < 512; ++n)
        in[0][n] = in[1][n] = 0.5f * static_cast<float>(std::sin(0.05 * static_cast<double>(n)));

    std::atomic<bool> done{false};
    std::thread messageThread(
        [&]
        {
            for (int i = 0; i < 400; ++i)
            {
                // The last pass has i = 399, which leaves oversampling 0, mode 1 and revision 0.
                effect->setParameter(VantorDSP::kOversampling, static_cast<float>(i % 3));
                effect->setParameter(VantorDSP::kMode, static_cast<float>(i % 2));
                effect->setParameter(VantorDSP::kRevision, static_cast<float>(i % 3));
                (void)effect->getMeter(i % 10);
                (void)effect->getLatency(512);
            }
            done = true;
        });
    while (!done.load())
    {
        const auto out = render(*effect, in, 512);
        for (float s : out[0])
            ASSERT_TRUE(std::isfinite(s));
    }
    messageThread.join();
    render(*effect, in, 32); // the last values of the loop: oversampling off

    // The other thread has been joined, so the outcome no longer depends on timing: the latency
    // must stay at 0 until a block is processed and then become 4.
    effect->setParameter(VantorDSP::kOversampling, 2.0f);
    EXPECT_EQ(effect->getLatency(512), 0) << "not applied before the next block";
    render(*effect, in, 32);
    EXPECT_EQ(effect->getLatency(512), 4);
}
} // namespace
