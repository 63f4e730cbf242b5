/*
 * Measures the stop bands and pass band of halfband up- and downsampling stages, and checks that
 * the different ways of running them agree to the last bit. The level tests send a steady sine
 * through a stage, skip the start, and correlate the output at the frequency where the alias,
 * image or tone must appear. The equality tests run the same signal through single, paired, fused
 * or chunked calls and compare whole buffers. They depend on stage state carrying over from one
 * call to the next, so the chunk loops keep their stage objects alive.
 */
#include "dsp/resampling/HalfbandFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{

constexpr double kPi = 3.141592653589793;

// Amplitude of the component at `cycles` per sample in x, by correlation over
// a window that holds a whole number of its periods.
double amplitudeAt(const std::vector<float>& x, std::size_t start, std::size_t length, double cycles)
{
    double re = 0.0, im = 0.0;
    for (std::size_t n = 0; n < length; ++n)
    {
        const double phase = 2.0 * kPi * cycles * static_cast<double>(n);
        re += x[start + n] * std::cos(phase);
        im += x[start + n] * std::sin(phase);
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(length);
}

std::vector<float> sine(std::size_t length, double cycles)
{
    std::vector<float> x(length);
    for (std::size_t n = 0; n < length; ++n)
        x[n] = static_cast<float>(std::sin(2.0 * kPi * cycles * static_cast<double>(n)));
    return x;
}

using Downsample = std::function<void(HalfbandDownsampler&, float*, const float*, int)>;
using Upsample = std::function<void(HalfbandUpsampler&, float*, const float*, int)>;

constexpr std::size_t kWindow = 4096; // high-rate samples analysed
// Samples skipped at the low rate, so the filter has filled before measuring starts; the
// upsampling case skips twice as many high-rate samples.
constexpr std::size_t kSettle = 2048;

// Amplitude 0 gives minus infinity, which still passes an upper limit.
double dB(double amplitude)
{
    return 20.0 * std::log10(amplitude);
}

// Stop-band attenuation of a downsampling stage for a tone at `relative`
// times the high rate (it aliases to 1 - relative times the low rate).
double downsampledLevelDb(const Downsample& run, double relative)
{
    // Rounds the tone to a multiple of 1/4096 so that it fits the window: 0.28 becomes 1147 /
    // 4096, which is 1147 whole periods in the 2048 low-rate samples measured.
    const double cycles = std::round(relative * kWindow) / kWindow;
    const std::vector<float> in = sine(2 * (kSettle + kWindow), cycles);
    std::vector<float> out(kSettle + kWindow);
    HalfbandDownsampler stage;
    run(stage, out.data(), in.data(), static_cast<int>(out.size()));
    // Halving the rate doubles the frequency per sample. A value above 0.5 needs no folding, since
    // 0.56 and 0.44 give the same amplitude for a real signal. In the pass band the same call
    // returns the plain gain.
    return dB(amplitudeAt(out, kSettle, kWindow / 2, std::fmod(2.0 * cycles, 1.0)));
}

// Level of the image that an upsampling stage leaves of a tone at
// `relative` times the high rate: it appears at 0.5 - relative.
double upsampledImageDb(const Upsample& run, double relative)
{
    const double cycles = std::round(relative * kWindow) / kWindow;
    // The input runs at the low rate, where the tone has twice the cycles per sample. Its image
    // then lands at 0.5 - cycles of the high rate, again a whole number of periods in the window.
    const std::vector<float> in = sine(kSettle + kWindow / 2, 2.0 * cycles);
    std::vector<float> out(2 * in.size());
    HalfbandUpsampler stage;
    run(stage, out.data(), in.data(), static_cast<int>(in.size()));
    return dB(amplitudeAt(out, 2 * kSettle, kWindow, 0.5 - cycles));
}

} // namespace

TEST(HalfbandFilters, StopBandsAttenuateAtLeastTheirRatedAmount)
{
    const struct
    {
        const char* name;
        Downsample run;
        double edge, minimumDb;
    } downsamplers[] = {
        {"A (final)", [](auto& s, float* o, const float* i, int n) { s.downsampleFinal(o, i, n); }, 0.28,
         71.0},
        {"C (first)", [](auto& s, float* o, const float* i, int n) { s.downsampleFirst(o, i, n); }, 0.35,
         64.0},
        {"B (medium)", [](auto& s, float* o, const float* i, int n) { s.downsampleMedium(o, i, n); }, 0.3125,
         76.0},
    };
    // Steps from the band edge to just below half the high rate. The input has amplitude 1, so the
    // level found is the stage's gain, and 71 dB of attenuation means a reading below -71.
    for (const auto& d : downsamplers)
        for (double f = d.edge; f < 0.49; f += 0.02)
            EXPECT_LT(downsampledLevelDb(d.run, f), -d.minimumDb) << d.name << " at " << f;

    const struct
    {
        const char* name;
        Upsample run;
        double edge, minimumDb;
    } upsamplers[] = {
        {"A (first)", [](auto& s, float* o, const float* i, int n) { s.upsampleFirst(o, i, n); }, 0.28, 71.0},
        {"B (second)", [](auto& s, float* o, const float* i, int n) { s.upsampleSecond(o, i, n); }, 0.3125,
         76.0},
        {"D (steep)", [](auto& s, float* o, const float* i, int n) { s.upsampleSteep(o, i, n); }, 0.28, 93.0},
    };
    // An image at 0.5 - f of a tone at f: the tones up to 0.5 - edge.
    for (const auto& u : upsamplers)
        for (double f = 0.01; f <= 0.5 - u.edge + 1e-9; f += 0.02)
            EXPECT_LT(upsampledImageDb(u.run, f), -u.minimumDb) << u.name << " tone at " << f;
}

TEST(HalfbandFilters, SetAIsFlatThroughThePassBand)
{
    const Downsample final = [](auto& s, float* o, const float* i, int n) { s.downsampleFinal(o, i, n); };
    for (double f : {0.01, 0.05, 0.1, 0.15, 0.2, 0.23})
        EXPECT_NEAR(downsampledLevelDb(final, f), 0.0, 0.002) << f;
}

// The chunks add up to the full length, 64 inputs upwards and 32 outputs downwards. Odd sizes and
// single samples are included, so history kept wrongly between calls would show as a difference.
TEST(HalfbandFilters, StagesGiveTheSameSamplesWhateverTheChunking)
{
    const std::vector<float> in = sine(64, 0.0371);
    std::vector<float> whole(128), pieces(128), downWhole(32), downPieces(32);
    HalfbandUpsampler a, b;
    a.upsampleSecond(whole.data(), in.data(), 64);
    HalfbandDownsampler c, d;
    c.downsampleFirst(downWhole.data(), in.data(), 32);

    int done = 0;
    for (int chunk : {5, 7, 1, 3, 13, 2, 33})
    {
        // The count is in input samples when upsampling and in output samples when downsampling,
        // so the factor 2 moves from the output offset here to the input offset below.
        b.upsampleSecond(pieces.data() + 2 * done, in.data() + done, chunk);
        done += chunk;
    }
    done = 0;
    for (int chunk : {3, 1, 9, 6, 13})
    {
        d.downsampleFirst(downPieces.data() + done, in.data() + 2 * done, chunk);
        done += chunk;
    }
    // Exact equality is intended: chunking must not change even the rounding.
    EXPECT_EQ(whole, pieces);
    EXPECT_EQ(downWhole, downPieces);

    // The stages have just processed signal, so their state has to be cleared by reset itself.
    a.reset();
    c.reset();
    for (float s : a.state)
        EXPECT_EQ(s, 0.0f);
    for (float s : c.state)
        EXPECT_EQ(s, 0.0f);
}

// The single versions are member functions and the pair versions free functions taking both
// stages, hence two pointer types in a table row. Different tones left and right make a mix-up of
// channels or states visible.
TEST(HalfbandFilters, PairedStagesGiveEachChannelTheSamplesOfItsOwnStage)
{
    using SingleUp = void (HalfbandUpsampler::*)(float*, const float*, int);
    using PairUp =
        void (*)(HalfbandUpsampler&, HalfbandUpsampler&, float*, float*, const float*, const float*, int);
    using SingleDown = void (HalfbandDownsampler::*)(float*, const float*, int);
    using PairDown =
        void (*)(HalfbandDownsampler&, HalfbandDownsampler&, float*, float*, const float*, const float*, int);
    const struct
    {
        const char* name;
        SingleUp single;
        PairUp pair;
    } upsamplers[] = {{"A (first)", &HalfbandUpsampler::upsampleFirst, upsampleFirstPair},
                      {"B (second)", &HalfbandUpsampler::upsampleSecond, upsampleSecondPair}};
    const struct
    {
        const char* name;
        SingleDown single;
        PairDown pair;
    } downsamplers[] = {{"A (final)", &HalfbandDownsampler::downsampleFinal, downsampleFinalPair},
                        {"C (first)", &HalfbandDownsampler::downsampleFirst, downsampleFirstPair}};

    // different signals per channel, run in uneven chunks so the states carry over
    const std::vector<float> left = sine(256, 0.0371), right = sine(256, 0.173);
    // These add up to 128, so upsampling fills the first 256 output samples, and the rest stays
    // zero in both buffers. Downsampling uses up the 256 inputs.
    const int chunks[] = {5, 32, 1, 27, 63};

    for (const auto& u : upsamplers)
    {
        HalfbandUpsampler singleLeft, singleRight, pairLeft, pairRight;
        std::vector<float> expectLeft(512), expectRight(512), gotLeft(512), gotRight(512);
        int done = 0;
        for (int n : chunks)
        {
            (singleLeft.*u.single)(expectLeft.data() + 2 * done, left.data() + done, n);
            (singleRight.*u.single)(expectRight.data() + 2 * done, right.data() + done, n);
            u.pair(pairLeft, pairRight, gotLeft.data() + 2 * done, gotRight.data() + 2 * done,
                   left.data() + done, right.data() + done, n);
            done += n;
        }
        EXPECT_EQ(gotLeft, expectLeft) << u.name;
        EXPECT_EQ(gotRight, expectRight) << u.name;
    }

    for (const auto& d : downsamplers)
    {
        HalfbandDownsampler singleLeft, singleRight, pairLeft, pairRight;
        std::vector<float> expectLeft(128), expectRight(128), gotLeft(128), gotRight(128);
        int done = 0;
        for (int n : chunks)
        {
            (singleLeft.*d.single)(expectLeft.data() + done, left.data() + 2 * done, n);
            (singleRight.*d.single)(expectRight.data() + done, right.data() + 2 * done, n);
            d.pair(pairLeft, pairRight, gotLeft.data() + done, gotRight.data() + done, left.data() + 2 * done,
                   right.data() + 2 * done, n);
            done += n;
        }
        EXPECT_EQ(gotLeft, expectLeft) << d.name;
        EXPECT_EQ(gotRight, expectRight) << d.name;
    }
}

// The fused call must equal two separate calls bit for bit, each route having its own stage
// objects so that no state is shared.
TEST(HalfbandFilters, TwoStagesInOnePassGiveWhatTheStagesGiveOneAfterTheOther)
{
    const std::vector<float> left = sine(512, 0.0213), right = sine(512, 0.119);
    // The total is 64. Upwards 64 inputs become 128 and then 256 samples; downwards 256 become 128
    // and then 64.
    const int chunks[] = {7, 32, 1, 24};

    HalfbandUpsampler first[2], second[2], fusedFirst[2], fusedSecond[2];
    // Scratch space that is written from the start again for each chunk, so it needs room for 2 x
    // 32 samples at most. Continuity lies in the stages, not in this buffer.
    std::vector<float> between[2] = {std::vector<float>(128), std::vector<float>(128)};
    std::vector<float> expect[2] = {std::vector<float>(256), std::vector<float>(256)};
    std::vector<float> got[2] = {std::vector<float>(256), std::vector<float>(256)};
    int done = 0;
    for (int n : chunks)
    {
        upsampleFirstPair(first[0], first[1], between[0].data(), between[1].data(), left.data() + done,
                          right.data() + done, n);
        upsampleSecondPair(second[0], second[1], expect[0].data() + 4 * done, expect[1].data() + 4 * done,
                           between[0].data(), between[1].data(), 2 * n);
        upsampleFirstAndSecondPair(fusedFirst[0], fusedFirst[1], fusedSecond[0], fusedSecond[1],
                                   got[0].data() + 4 * done, got[1].data() + 4 * done, left.data() + done,
                                   right.data() + done, n);
        done += n;
    }
    EXPECT_EQ(got[0], expect[0]);
    EXPECT_EQ(got[1], expect[1]);

    HalfbandDownsampler down[2], final[2], fusedDown[2], fusedFinal[2];
    std::vector<float> downExpect[2] = {std::vector<float>(64), std::vector<float>(64)};
    std::vector<float> downGot[2] = {std::vector<float>(64), std::vector<float>(64)};
    done = 0;
    for (int n : chunks)
    {
        // Counts are outputs, so the first stage is asked for 2n samples and reads 4n, and the
        // final stage turns those 2n into n. The fused call takes the final count n.
        downsampleFirstPair(down[0], down[1], between[0].data(), between[1].data(), left.data() + 4 * done,
                            right.data() + 4 * done, 2 * n);
        downsampleFinalPair(final[0], final[1], downExpect[0].data() + done, downExpect[1].data() + done,
                            between[0].data(), between[1].data(), n);
        downsampleFirstAndFinalPair(fusedDown[0], fusedDown[1], fusedFinal[0], fusedFinal[1],
                                    downGot[0].data() + done, downGot[1].data() + done,
                                    left.data() + 4 * done, right.data() + 4 * done, n);
        done += n;
    }
    EXPECT_EQ(downGot[0], downExpect[0]);
    EXPECT_EQ(downGot[1], downExpect[1]);
}
