/*
 * Covers three pieces of spectral code: a frame processor that turns blocks into overlapping
 * windowed spectra and back, two designers that build a minimum-phase impulse response from
 * magnitudes, and a fade table. The frame tests pass each block through analyse and then
 * synthesize, with a callback that may replace the spectrum in between. The designer tests use
 * responses whose impulse is known in closed form, a flat one and a one-pole low-pass, so the
 * result can be compared sample by sample.
 */
#include "dsp/spectral/MinimumPhaseDesigner.h"
#include "dsp/spectral/SpectralFrameProcessor.h"

#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/FirstOrderSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Layout
{
    int frameSize;
    int overlap;
    int zeroPad;
    float gain; // the mean of the squared window summed over the overlaps
};

std::vector<float> noise(int count)
{
    std::vector<float> v(static_cast<size_t>(count));
    std::uint32_t seed = 99;
    for (float& s : v)
    {
        seed = seed * 1103515245u + 12345u;
        s = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
    return v;
}

// Runs the processor over the input; modify may change each spectrum.
template <typename Modify>
std::vector<float> resynthesise(SpectralFrameProcessor& p, const std::vector<float>& in, Modify modify)
{
    std::vector<float> out(in.size());
    for (size_t b = 0; b < in.size(); b += kBlockSize)
    {
        // analyse returns null for a block that completes no frame, so modify must accept null.
        // Its result has to stay valid until synthesize has read it. The input length must be a
        // multiple of kBlockSize.
        float* spectrum = p.analyse(in.data() + b, kBlockSize);
        p.synthesize(out.data() + b, modify(spectrum));
    }
    return out;
}
} // namespace

TEST(SpectralFrameProcessor, ResynthesisesItsInputDelayedAndScaledByTheWindows)
{
    // Doubling the overlap from 4 to 8 adds up twice as many squared windows, so the gain doubles
    // from 0.375 to 0.75.
    const Layout layouts[] = {
        {256, 4, 0, 0.375f}, {256, 8, 0, 0.75f}, {512, 4, 1, 0.375f}, {128, 4, 0, 0.375f}};
    for (const Layout& l : layouts)
    {
        SpectralFrameProcessor p(l.frameSize, l.overlap, l.zeroPad);
        const std::vector<float> in = noise(32 * 200);
        const std::vector<float> out = resynthesise(p, in, [](float*) { return nullptr; });
        const int delay = l.frameSize - kBlockSize;
        const int hop = p.hop();
        double meanGain = 0.0;
        // The first four frames are skipped because the overlap is not yet complete at the start.
        // With frames of 256 the delay is 256 - 32 = 224, so output 1024 is compared with input
        // 800.
        for (size_t n = 4 * static_cast<size_t>(l.frameSize); n < in.size(); ++n)
        {
            // Output n holds frame position (n + 32) mod hop of every overlapping frame.
            const int position = static_cast<int>((n + kBlockSize) % static_cast<size_t>(hop));
            // The window is applied before the forward transform and again after the inverse one,
            // hence the squares. For frame 256 and hop 64, position 32 sums the squares at 32, 96,
            // 160 and 224.
            float gain = 0.0f;
            for (int j = 0; j < l.frameSize / hop; ++j)
                gain += p.window()[position + j * hop] * p.window()[position + j * hop];
            meanGain += gain;
            ASSERT_NEAR(out[n], gain * in[n - static_cast<size_t>(delay)], 1e-5f)
                << l.frameSize << "/" << l.overlap << " at " << n;
        }
        meanGain /= static_cast<double>(in.size() - 4 * static_cast<size_t>(l.frameSize));
        // The window peaks on its two middle samples, which lifts the mean by
        // up to 2 % over the ideal raised cosine's.
        EXPECT_NEAR(meanGain, l.gain, 0.025 * l.gain) << l.frameSize << "/" << l.overlap;
    }
}

TEST(SpectralFrameProcessor, ANullSpectrumResynthesisesWhatTheLastForwardTransformLeft)
{
    SpectralFrameProcessor a(256, 4, 0), b(256, 4, 0);
    const std::vector<float> in = noise(32 * 64);
    std::vector<float> copy(static_cast<size_t>(a.spectrumSize()));
    const std::vector<float> viaNull = resynthesise(a, in, [](float*) { return nullptr; });
    // The second processor gets its own spectrum back through a copy, which must match the null
    // path bit for bit. The copy is captured by reference, so its storage outlives the callback.
    const std::vector<float> viaCopy = resynthesise(b, in,
                                                    [&copy](float* s) -> const float*
                                                    {
                                                        if (s == nullptr)
                                                            return nullptr;
                                                        copy.assign(s, s + copy.size());
                                                        return copy.data();
                                                    });
    EXPECT_EQ(viaNull, viaCopy);
}

TEST(SpectralFrameProcessor, AChangedSpectrumChangesTheOutput)
{
    SpectralFrameProcessor p(256, 4, 0);
    EXPECT_EQ(p.hop(), 64);
    const std::vector<float> in = noise(32 * 64);
    std::vector<float> silent(static_cast<size_t>(p.spectrumSize()), 0.0f);
    // A zero spectrum stands in for every finished frame, so nothing but zeros enters the overlap
    // sum and the output is exactly zero.
    const std::vector<float> out = resynthesise(
        p, in, [&silent](float* s) -> const float* { return s == nullptr ? nullptr : silent.data(); });
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
}

TEST(MinimumPhaseDesigner, AFlatResponseIsAnImpulseAtTheLogScaleOfTwoPointThree)
{
    struct Case
    {
        float levelDb;
        float impulse;
    };
    // The designer takes exp(2.3 x dB / 20), so 20 dB gives 9.974 and not 10. A flat magnitude has
    // no phase to add, which leaves all the energy in tap 0.
    const Case cases[] = {{0.0f, 1.0f}, {20.0f, std::exp(2.3f)}, {-20.0f, std::exp(-2.3f)}};
    MinimumPhaseDesigner designer;
    for (const Case& c : cases)
    {
        std::vector<float> levels(MinimumPhaseDesigner::kSize, c.levelDb), out(MinimumPhaseDesigner::kSize);
        designer.design(out.data(), levels.data(), false);
        EXPECT_NEAR(out[0], c.impulse, 1e-4f * c.impulse) << c.levelDb;
        for (size_t i = 1; i < out.size(); ++i)
            ASSERT_NEAR(out[i], 0.0f, 1e-5f) << c.levelDb << " at " << i;
    }
}

namespace
{
// A one-pole low-pass (1 - p) / (1 - p z^-1): minimum phase, so its
// impulse response is what the designers must rebuild from its magnitude.
constexpr float kPole = 0.9f;

float onePoleMagnitude(int bin, int n)
{
    // The n bins run from 0 to just below half the sample rate. Bin 0 gives 0.1 / 0.1 = 1, the DC
    // gain of the filter.
    const double w = M_PI * bin / n;
    return static_cast<float>((1.0 - kPole) / std::sqrt(1.0 - 2.0 * kPole * std::cos(w) + kPole * kPole));
}

std::vector<float> onePoleImpulse(int n)
{
    std::vector<float> h(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        h[static_cast<size_t>(i)] = (1.0f - kPole) * std::pow(kPole, static_cast<float>(i));
    return h;
}
} // namespace

TEST(MinimumPhaseDesigner, RebuildsAMinimumPhaseResponseFromItsLevels)
{
    const int n = MinimumPhaseDesigner::kSize;
    std::vector<float> levels(static_cast<size_t>(n)), out(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        levels[static_cast<size_t>(k)] = 20.0f * std::log10(onePoleMagnitude(k, n));
    MinimumPhaseDesigner designer;
    designer.design(out.data(), levels.data(), false);
    const std::vector<float> expected = onePoleImpulse(n);
    // 2.3 in place of ln 10 bends the magnitudes by 0.1 %.
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(out[static_cast<size_t>(i)], expected[static_cast<size_t>(i)], 1e-3f) << i;
}

TEST(MinimumPhaseDesigner, TheLinearFormSmoothsWithTheOnePoleAt100kHz)
{
    for (int n : {64, 256, 1024})
    {
        std::vector<float> magnitudes(static_cast<size_t>(n)), out(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            magnitudes[static_cast<size_t>(k)] = onePoleMagnitude(k, n);
        ASSERT_TRUE(designMinimumPhase(out.data(), n, magnitudes.data()));
        std::vector<float> expected = onePoleImpulse(n);
        // The linear designer smooths its result, so the exact response goes through the same
        // low-pass before the comparison. One section handles all blocks in order, as its state
        // has to carry over from one to the next.
        FirstOrderSection smoothing;
        smoothing.designLowpass(100000.0f);
        for (int b = 0; b < n; b += kBlockSize)
            smoothing.processBlock(expected.data() + b);
        for (int i = 0; i < n / 2; ++i)
            ASSERT_NEAR(out[static_cast<size_t>(i)], expected[static_cast<size_t>(i)], 2e-4f)
                << n << " at " << i;
        // The second half fades out.
        EXPECT_NEAR(out[static_cast<size_t>(n - 1)], 0.0f, 1e-6f);
    }
    float out[64];
    const float ones[64] = {1.0f};
    // The size has to be a power of two, and 48 is not.
    EXPECT_FALSE(designMinimumPhase(out, 48, ones));
    // A zero magnitude is floored instead of giving NaNs.
    std::vector<float> withZero(64, 1.0f), result(64);
    // The logarithm of zero is minus infinity, which the transforms would spread over the whole
    // response, so every sample is checked and not just one.
    withZero[10] = 0.0f;
    ASSERT_TRUE(designMinimumPhase(result.data(), 64, withZero.data()));
    for (float v : result)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(FadeInTable, RisesAsARaisedCosineFromZeroToOne)
{
    float table[257];
    makeFadeInTable(table);
    EXPECT_EQ(table[0], 0.0f);
    // Entry i is 0.5 x (1 - cos(pi x i / 256)), so entry 64 is about 0.146. The 257th entry lets
    // the table end at exactly 1.
    EXPECT_NEAR(table[64], 0.5 * (1.0 - std::cos(M_PI / 4.0)), 1e-7);
    EXPECT_NEAR(table[128], 0.5f, 1e-7f);
    EXPECT_EQ(table[256], 1.0f);
    for (int i = 1; i < 257; ++i)
        EXPECT_GT(table[i], table[i - 1]);
}
