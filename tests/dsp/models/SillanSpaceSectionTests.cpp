/*
 * Checks a convolution reverb against values the tests work out themselves: how impulse rows are
 * trimmed, how wet and dry signals mix, and how one response replaces another while audio runs.
 * decodedRow and delayedAndToned build the expected wet signal, and render yields the section's
 * real output block by block. Posted changes of row, factor or rate are built by a loader, so a
 * test calls finishLoading before it reads their outcome. Finished responses are taken over by
 * process, which is why the tests of a running exchange need both calls.
 */
#include "ModelHarness.h"

#include "dsp/blocks/SampleBlock.h"
#include "dsp/maths/Decibels.h"
#include "dsp/models/SillanImpulseLoader.h"
#include "dsp/models/SillanSpaceImpulses.h"
#include "dsp/models/SillanSpaceSection.h"
#include "dsp/tables/SampleTableCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
using Stereo = std::pair<std::vector<float>, std::vector<float>>;

// Unpacks one row as the reference for rendered output. Both vectors get the row's full length
// before decoding, since the decoder writes through bare pointers.
Stereo decodedRow(int row)
{
    std::size_t words = 0;
    const std::uint32_t* table = sillanSpaceImpulseTable(row, words);
    const int length = sillanSpaceImpulseLength(row);
    Stereo decoded{std::vector<float>(static_cast<size_t>(length)),
                   std::vector<float>(static_cast<size_t>(length))};
    // EXPECT is used because ASSERT returns without a value and can't stand in a function that
    // returns Stereo. A failed decode is recorded and the vectors are still returned.
    EXPECT_EQ(decodeSampleTable(decoded.first.data(), decoded.second.data(), length, table, words),
              SampleTableStatus::ok);
    return decoded;
}

/** Runs the section over a stereo signal, 32 samples at a time. */
Stereo render(SillanSpaceSection& section, const Stereo& input)
{
    // Only whole blocks are rendered, so a remainder shorter than 32 samples would stay zero in
    // the output. The 12000 samples used below are exactly 375 blocks.
    const std::size_t n = input.first.size();
    Stereo out{std::vector<float>(n), std::vector<float>(n)};
    SampleBlock blocks[2];
    for (std::size_t start = 0; start + kBlockSize <= n; start += kBlockSize)
    {
        for (int i = 0; i < kBlockSize; ++i)
        {
            blocks[0][i] = input.first[start + i];
            blocks[1][i] = input.second[start + i];
        }
        section.process(blocks, 2);
        for (int i = 0; i < kBlockSize; ++i)
        {
            out.first[start + i] = blocks[0][i];
            out.second[start + i] = blocks[1][i];
        }
    }
    return out;
}

/** y = the tone shelf applied to x delayed by d samples. */
std::vector<float> delayedAndToned(const std::vector<float>& x, int d, const BiquadSection& tone,
                                   std::size_t n)
{
    BiquadSection section;
    section.copySettings(tone);
    std::vector<float> y(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i)
    {
        // For i below d this unsigned subtraction wraps to a huge number. The next line tests i >=
        // d first, so the wrapped index never reads x. Past the end of x the filter is fed zeros,
        // which lets its tail ring on up to n samples.
        const std::size_t from = i - static_cast<std::size_t>(d);
        y[i] = section.processSample(i >= static_cast<std::size_t>(d) && from < x.size() ? x[from] : 0.0f);
    }
    return y;
}

// Largest jump between neighbouring samples inside [from, to), used as a measure of clicks. A
// range of fewer than two samples gives 0.
double largestStep(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double largest = 0.0;
    for (std::size_t i = from + 1; i < to; ++i)
        largest = std::max(largest, static_cast<double>(std::fabs(x[i] - x[i - 1])));
    return largest;
}
} // namespace

// ---------------------------------------------------------------------------
// Reverb-time trim

struct TrimCase
{
    int row;
    // 1.0 stands for 100 %; values outside 0.1 to 2.0 are expected to be clamped.
    float factor;
    int kept;
    // Index of the first sample inside the fade, where the weight is still 1.
    int fadeStart;
    // Power applied to the falling line (n - i) / n, n being the fade's length: above 1 the level
    // drops early, below 1 it holds on and drops late.
    double exponent;
};

// The expected numbers follow from c, half the clamped factor: kept = c x length, the fade starts
// at kept x c / 2, both rounded down, and the exponent is 3 (1 - c) + 0.5, capped at 2. For row 19
// at 10 %, c = 0.05 keeps 264600 x 0.05 = 13230 samples, starts the fade at 13230 x 0.025 =
// 330.75, so 330, and caps 3.35 to 2.
TEST(SillanSpaceTrim, LongRowsKeepAShareOfTheirLengthAndFadeItsEnd)
{
    const TrimCase cases[] = {
        {19, 1.0f, 132300, 33075, 2.0},  // 100 %: the first half, a squared fade from an eighth on;
                                         // the last kept sample weighs (1/99225)^2
        {19, 2.0f, 264600, 132300, 0.5}, // 200 %: whole, a square-root fade over the second half
        {19, 0.1f, 13230, 330, 2.0},     // 10 %: 5 % of the length
        {19, 5.0f, 264600, 132300, 0.5}, // clamped to 200 %
        {19, 0.0f, 13230, 330, 2.0},     // clamped to 10 %
        {15, 1.0f, 88200, 22050, 2.0},   // an odd length rounds down
        {16, 1.5f, 74873, 28077, 1.25},  // c = 0.75: m = 3 x 0.25 + 0.5
    };
    for (const TrimCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << " factor " << c.factor);
        const int length = sillanSpaceImpulseLength(c.row);
        // Constant input turns each output sample into a reading of its weight, and the other
        // value on the right shows that this channel is scaled from its own data.
        std::vector<float> left(static_cast<size_t>(length), 1.0f), right(static_cast<size_t>(length), -2.0f);
        // ASSERT stops the test on a wrong length, because the indices below are derived from the
        // expected one.
        ASSERT_EQ(trimSillanSpaceImpulse(left.data(), right.data(), length, c.row, c.factor), c.kept);
        const int n = c.kept - c.fadeStart;
        const auto weight = [&](int i) { return std::pow(static_cast<double>(n - i) / n, c.exponent); };
        EXPECT_EQ(left[static_cast<size_t>(c.fadeStart - 1)], 1.0f) << "untouched before the fade";
        EXPECT_EQ(left[static_cast<size_t>(c.fadeStart)], 1.0f) << "the fade starts at full weight";
        // Halfway through the fade the exponent shows clearly: the weight is about 0.25 for 2.0
        // but 0.71 for 0.5.
        EXPECT_NEAR(left[static_cast<size_t>(c.fadeStart + n / 2)], weight(n / 2), 1e-6);
        EXPECT_NEAR(left[static_cast<size_t>(c.kept - 1)], weight(n - 1), 1e-9) << "the last kept sample";
        EXPECT_NEAR(right[static_cast<size_t>(c.kept - 1)], -2.0 * weight(n - 1), 1e-9) << "both channels";
    }
}

// Row 14 is the neighbour of row 15, which the test above trims, so the two tests together pin the
// border between short and long rows.
TEST(SillanSpaceTrim, ShortRowsAreKeptWholeWhateverTheFactor)
{
    for (int row : {0, 7, 14})
        for (float factor : {0.1f, 1.0f, 2.0f})
        {
            const int length = sillanSpaceImpulseLength(row);
            std::vector<float> left(static_cast<size_t>(length), 1.0f), right(left);
            EXPECT_EQ(trimSillanSpaceImpulse(left.data(), right.data(), length, row, factor), length);
            // A fade would lower the last sample, so a value of exactly 1 shows that none was
            // applied.
            EXPECT_EQ(left.back(), 1.0f);
            EXPECT_EQ(right.back(), 1.0f);
        }
}

// ---------------------------------------------------------------------------
// Loading

TEST(SillanSpaceSection, StartsWithRowZeroLoadedWhole)
{
    SillanSpaceSection section;
    EXPECT_EQ(section.loadedRow(), 0);
    EXPECT_EQ(section.loadedLength(), 8378);
    // Row 0 is a short row, so it keeps its full table length at the starting reverb time.
    EXPECT_EQ(section.loadedImpulseLength(), 8378);
}

// loadedLength is the row's length in the table and loadedImpulseLength is what trimming leaves,
// so only the second follows the factor.
TEST(SillanSpaceSection, TheReverbTimeFactorTrimsLongRowsOnlyAndOnlyLongRowsReload)
{
    SillanSpaceSection section;
    ASSERT_TRUE(section.loadRow(19));
    EXPECT_EQ(section.loadedLength(), 264600);
    EXPECT_EQ(section.loadedImpulseLength(), 132300);
    ASSERT_TRUE(section.setReverbTimeFactor(2.0f));
    EXPECT_EQ(section.loadedImpulseLength(), 264600);
    ASSERT_TRUE(section.setReverbTimeFactor(0.1f));
    EXPECT_EQ(section.loadedImpulseLength(), 13230);

    // The factor is still 0.1 here, which would cut a long row to 5 % of its length; the short row
    // keeps all 9102 samples.
    ASSERT_TRUE(section.loadRow(5));
    EXPECT_EQ(section.loadedImpulseLength(), 9102);
    const int before = section.loadCount();
    // The call returns true even when no rebuild is needed, so the unchanged loadCount is what
    // shows that nothing was built.
    ASSERT_TRUE(section.setReverbTimeFactor(1.7f));
    EXPECT_EQ(section.loadedImpulseLength(), 9102);
    EXPECT_EQ(section.loadCount(), before) << "a short row is not rebuilt for a new factor";
}

// The indices -1 and 25 are the nearest ones outside 0 to 24. The direct load and the posted
// request must both refuse them, and a refused request must not replace the wish already recorded.
TEST(SillanSpaceSection, ARowOutsideTheTableIsRefusedAndTheLoadedRowStays)
{
    SillanSpaceSection section;
    ASSERT_TRUE(section.loadRow(3));
    for (int row : {-1, 25})
    {
        EXPECT_FALSE(section.loadRow(row));
        EXPECT_FALSE(section.requestRow(row));
        EXPECT_EQ(section.loadedRow(), 3);
        EXPECT_EQ(section.requestedRow(), 3);
    }
}

// The response built at construction already fits 44.1 kHz stereo, so neither of the first two
// prepare calls costs a build. After that a new rate and a second channel cost one build each.
TEST(SillanSpaceSection, ANewRateOrASecondChannelRebuildsTheResponse)
{
    SillanSpaceSection section;
    const int start = section.loadCount();
    section.prepare(44100.0f, 2);
    section.prepare(44100.0f, 1);
    ASSERT_TRUE(section.finishLoading());
    EXPECT_EQ(section.loadCount(), start) << "the stereo pair plays mono";
    section.prepare(96000.0f, 1);
    // prepare leaves the build to the loader, so the count means something only after this wait.
    ASSERT_TRUE(section.finishLoading());
    EXPECT_EQ(section.loadCount(), start + 1);
    section.prepare(96000.0f, 2);
    ASSERT_TRUE(section.finishLoading());
    EXPECT_EQ(section.loadCount(), start + 2) << "the mono pair has no right response";
}

// The noise blocks first get the convolver playing the 44.1 kHz response. A crossfade after the
// rate change would mix in a response built for the old rate, so the first 96 kHz block must
// already be in the plain playing state.
TEST(SillanSpaceSection, ANewRateWithoutAResetStartsFromResponsesBuiltForIt)
{
    SillanSpaceSection section;
    section.prepare(44100.0f, 2);
    SampleBlock blocks[2];
    for (int b = 0; b < 20; ++b)
    {
        blocks[0].fill(SampleBlock::kFillNoise);
        blocks[1].fill(SampleBlock::kFillNoise);
        section.process(blocks, 2);
    }
    section.prepare(96000.0f, 2);
    ASSERT_TRUE(section.finishLoading());
    section.process(blocks, 2);
    EXPECT_EQ(section.convolver().state(), ImpulseConvolver::kPlaying)
        << "no crossfade from 44.1 kHz engines";
}

// ---------------------------------------------------------------------------
// The block mix

TEST(SillanSpaceSection, ThePreDelayIsAtLeastOneBlock)
{
    struct Case
    {
        float rate;
        float seconds;
        int samples;
    };
    // The delay is seconds times rate with a floor of 32 samples: 0.0005 s at 44.1 kHz is about 22
    // and becomes 32, while 0.03 s at 96 kHz is 2880. Negative and NaN times also end at the
    // floor.
    const Case cases[] = {
        {44100.0f, 0.0f, 32},
        {44100.0f, 0.0005f, 32},
        {44100.0f, 0.01f, 441},
        {44100.0f, 0.03f, 1323},
        {96000.0f, 0.03f, 2880},
        {44100.0f, -1.0f, 32},
        {44100.0f, std::numeric_limits<float>::quiet_NaN(), 32},
    };
    SillanSpaceSection section;
    for (const Case& c : cases)
    {
        // One section serves all cases. The -1 s case follows the one with 2880 samples, so a
        // delay left over from the case before would show.
        section.prepare(c.rate, 2);
        section.setPreDelaySeconds(c.seconds);
        EXPECT_EQ(section.preDelaySamples(), c.samples) << c.seconds << " s at " << c.rate << " Hz";
    }
}

struct MixCase
{
    const char* what;
    // Runs from 0 to 1, which the case names call amount 0 to 10.
    float amountPosition;
    float levelDb;
    float width;
    float tone;
    float preDelaySeconds;
    // The listed gains, and the 0.9 expected at amount 0.7 in the one-output test, lie on min(1,
    // 1.6 - amount): 0.8 gives 0.8 and 1.0 gives 0.6.
    float dryGain; // of Space Level
};

// One impulse in each channel through row 0: the output must be the dry
// impulses times the dry gain plus the row's responses, delayed, toned and
// fed to the same and the other side by the width law.
TEST(SillanSpaceSection, TheWetResponsesMixWithTheDrySignalByAmountLevelAndWidth)
{
    const MixCase cases[] = {
        {"start settings", 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
        {"amount 0 leaves the dry signal times the level", 0.0f, -6.0f, 0.0f, 0.0f, 0.0f, 1.0f},
        {"amount 10 leaves 0.6 of the dry signal", 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.6f},
        {"amount 8", 0.8f, 4.0f, 0.0f, 0.0f, 0.0f, 0.8f},
        {"width -10 feeds both sides equally", 0.5f, 0.0f, -10.0f, 0.0f, 0.0f, 1.0f},
        {"width +10 subtracts the other side", 0.5f, 3.0f, 10.0f, 5.0f, 0.005f, 1.0f},
        {"dark tone, some width", 0.4f, -3.0f, 4.0f, -8.0f, 0.02f, 1.0f},
    };
    const Stereo responses = decodedRow(0);
    // Long enough for the whole response at the longest delay: 8378 + 882 samples end well before
    // 12000 and leave room for the tone filter's tail.
    const std::size_t n = 12000;
    Stereo input{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
    // The two impulses differ in size and sign, so swapped channels or a wrong sign in the cross
    // feed change the result.
    input.first[0] = 1.0f;
    input.second[0] = -0.5f;

    for (const MixCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SillanSpaceSection section;
        section.setAmountPosition(c.amountPosition);
        section.setLevelDb(c.levelDb);
        section.setWidth(c.width);
        section.setTone(c.tone);
        section.setPreDelaySeconds(c.preDelaySeconds);
        const Stereo out = render(section, input);

        const float a = c.amountPosition;
        const float h = decibelsToGain(c.levelDb);
        // l runs from 0 at width -10 to 2 at +10. At width 0 the same side gets 2 x 0.11 and the
        // other side nothing, at -10 both get 0.11, and at +10 the same side gets 0.33 and the
        // other -0.11, each times amount and level.
        const float l = c.width / 10.0f + 1.0f;
        const float same = (l + 1.0f) * 0.11f * a * h;
        const float cross = (1.0f - l) * 0.11f * a * h;
        // Follows the one-block floor of the pre-delay; 0.005 s is 220.5 samples and is cut to
        // 220.
        const int d = std::max(32, static_cast<int>(c.preDelaySeconds * 44100.0f));
        const std::vector<float> wetLeft = delayedAndToned(responses.first, d, section.toneSection(), n);
        std::vector<float> wetRight = delayedAndToned(responses.second, d, section.toneSection(), n);
        // The filter is linear, so the right input impulse of -0.5 can be applied as a factor
        // after filtering.
        for (float& x : wetRight)
            x *= -0.5f;
        for (std::size_t i = 0; i < n; ++i)
        {
            const float expectedLeft =
                c.dryGain * h * input.first[i] + same * wetLeft[i] + cross * wetRight[i];
            const float expectedRight =
                c.dryGain * h * input.second[i] + cross * wetLeft[i] + same * wetRight[i];
            ASSERT_NEAR(out.first[i], expectedLeft, 2e-5f) << "left sample " << i;
            ASSERT_NEAR(out.second[i], expectedRight, 2e-5f) << "right sample " << i;
        }
    }
}

TEST(SillanSpaceSection, OneOutputGetsTheLeftResponseWithoutCrossFeed)
{
    const Stereo responses = decodedRow(0);
    SillanSpaceSection section;
    section.prepare(44100.0f, 1);
    section.setAmountPosition(0.7f);
    section.setWidth(-10.0f); // no cross feed with one output, whatever the width
    // 320 blocks are 10240 samples, enough for the 8378-sample response after its delay of 32.
    const std::size_t n = 320 * kBlockSize;
    std::vector<float> out(n, 0.0f);
    SampleBlock block;
    for (std::size_t start = 0; start < n; start += kBlockSize)
    {
        block.fill(SampleBlock::kFillZeros);
        if (start == 0)
            block[0] = 1.0f;
        section.process(&block, 1);
        for (int i = 0; i < kBlockSize; ++i)
            out[start + i] = block[i];
    }
    // The 0.0f is l at width -10. Width still sets the same-side gain with one output, here 0.11 x
    // 0.7 = 0.077; only the feed to the other side falls away.
    const float same = (0.0f + 1.0f) * 0.11f * 0.7f;
    const std::vector<float> wet = delayedAndToned(responses.first, 32, section.toneSection(), n);
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_NEAR(out[i], (i == 0 ? 0.9f : 0.0f) + same * wet[i], 2e-5f) << "sample " << i;
}

// Checks the tone law by itself, then through the section's filter. The law is not symmetric: -10
// gives +6 dB low and -6 dB high, +10 gives -3 dB low and +10 dB high, and at 0 the low side still
// sits at -0.1 dB.
TEST(SillanSpaceSection, ToneSettingsGiveTheShelfGains)
{
    struct Case
    {
        float value;
        float lowDb;
        float highDb;
    };
    const Case cases[] = {
        {-10.0f, 6.0f, -6.0f}, {-6.75f, 3.0f, -4.5f},     {-2.0f, -0.1f, -1.7142857f},
        {0.0f, -0.1f, 0.0f},   {2.0f, -0.1f, 1.7142857f}, {5.0f, -0.6923077f, 4.6153846f},
        {10.0f, -3.0f, 10.0f},
    };
    for (const Case& c : cases)
    {
        const SillanSpaceToneGains gains = sillanSpaceToneGains(c.value / 10.0f);
        EXPECT_NEAR(gains.lowDb, c.lowDb, 1e-4f) << "tone " << c.value;
        EXPECT_NEAR(gains.highDb, c.highDb, 1e-4f) << "tone " << c.value;

        SillanSpaceSection section;
        section.setTone(c.value);
        const BiquadSection& shelf = section.toneSection();
        // 20 Hz and 16 kHz stand for the two ends of the shelf. The filter only approaches its end
        // gains there, hence the wider tolerances.
        EXPECT_NEAR(20.0f * std::log10(shelf.magnitudeAt(20.0f)), c.lowDb, 0.15f) << "tone " << c.value;
        EXPECT_NEAR(20.0f * std::log10(shelf.magnitudeAt(16000.0f)), c.highDb, 0.4f) << "tone " << c.value;
    }
}

TEST(SillanSpaceSection, ResetClearsEveryHistorySoANonFiniteBlockLeavesNothingBehind)
{
    SillanSpaceSection section;
    ASSERT_TRUE(section.loadRow(15));
    section.setPreDelaySeconds(0.02f);
    SampleBlock blocks[2];
    blocks[0].fill(SampleBlock::kFillNoise);
    blocks[1].fill(SampleBlock::kFillNoise);
    blocks[0][5] = std::numeric_limits<float>::quiet_NaN();
    blocks[1][9] = std::numeric_limits<float>::infinity();
    section.process(blocks, 2);
    // The reset comes while the bad samples are still inside the 882-sample pre-delay. A delay
    // line left uncleared would release them about 28 blocks into the silence.
    section.reset();
    for (int b = 0; b < 2000; ++b)
    {
        blocks[0].fill(SampleBlock::kFillZeros);
        blocks[1].fill(SampleBlock::kFillZeros);
        section.process(blocks, 2);
        // The comparison is exact on purpose: NaN equals nothing, so it fails here just as a
        // leftover reverb tail does.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlockSize; ++i)
                ASSERT_EQ(blocks[c][i], 0.0f) << "block " << b;
    }
}

// ---------------------------------------------------------------------------
// Changing responses while audio runs

// A sine runs through the section while the row changes from a room to a
// hall: the audio thread only posts the change and allocates nothing, and the
// largest sample step of the output stays within what a gradual crossfade
// between the two rows allows.
TEST(SillanSpaceSection, ARowChangeWhileAudioRunsCrossfadesWithoutAClickOrAnAllocation)
{
    // 1250 blocks last about 0.9 s. The change at block 400 falls at 0.29 s, after the fade-in,
    // and leaves about 0.6 s for the crossfade to finish.
    const int blocks = 40000 / kBlockSize;
    const int changeAt = 400;
    // Renders the sine, posts secondRow at block 400 and returns the left output. Passing the same
    // row twice gives the reference for a row that stays on.
    const auto run = [&](int firstRow, int secondRow, int& allocations)
    {
        SillanSpaceSection section;
        EXPECT_TRUE(section.loadRow(firstRow));
        section.setAmountPosition(1.0f);
        std::vector<float> out;
        out.reserve(static_cast<size_t>(blocks) * kBlockSize);
        SampleBlock io[2];
        allocations = 0;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < kBlockSize; ++i)
            {
                // A faded-in sine, so no onset transient rings in the long row.
                const float t = static_cast<float>(b * kBlockSize + i) / 44100.0f;
                const float fadeIn = t < 0.1f ? 0.5f - 0.5f * std::cos(3.14159265f * t / 0.1f) : 1.0f;
                const float x = 0.5f * fadeIn * std::sin(2.0f * 3.14159265f * 110.0f * t);
                io[0][i] = x;
                io[1][i] = -x;
            }
            // Posting and processing are counted, since those are the audio thread's work; making
            // the sine and collecting the output are not.
            allocations += allocationsDuring(
                [&]
                {
                    if (b == changeAt)
                        section.requestRow(secondRow);
                    section.process(io, 2);
                });
            if (b == changeAt)
            {
                // Waiting here has the new response ready before block 401, so the time of the
                // change does not depend on the loader's speed.
                EXPECT_TRUE(section.finishLoading()) << "the loader built the new row";
            }
            for (int i = 0; i < kBlockSize; ++i)
                out.push_back(io[0][i]);
        }
        EXPECT_EQ(section.loadedRow(), secondRow);
        return out;
    };

    int allocations = 0;
    const std::vector<float> room = run(2, 2, allocations);
    const std::vector<float> hall = run(20, 20, allocations);
    // Each run sets the count back to 0, so the value checked next belongs to this run with the
    // real change, which therefore has to come last.
    const std::vector<float> change = run(2, 20, allocations);
    EXPECT_EQ(allocations, 0);

    // Sample 9600, or 0.22 s: after the 0.1 s fade-in and 100 blocks before the change.
    const std::size_t from = static_cast<size_t>(changeAt - 100) * kBlockSize;
    const std::size_t to = change.size();
    const double alone = std::max(largestStep(room, from, to), largestStep(hall, from, to));
    double difference = 0.0;
    for (std::size_t i = from; i < to; ++i)
        difference = std::max(difference, static_cast<double>(std::fabs(hall[i] - room[i])));
    // If the rows sounded alike, even a hard switch would pass the limit below.
    ASSERT_GT(difference, 0.1) << "the rows sound different";
    // A linear 0.3 s crossfade adds at most its step per block times the rows'
    // difference (a hard switch would add the whole difference); allow twice that.
    const double crossfadeStep = kBlockSize / (0.3 * 44100.0);
    // crossfadeStep is 32 / 13230, about 0.0024, so the change may add roughly 0.005 of the rows'
    // difference to the largest step that either row has alone.
    EXPECT_LT(largestStep(change, from, to), alone + 2.0 * crossfadeStep * difference);
    // The last 4000 samples lie well past the crossfade. Had the change been dropped, they would
    // match the room run.
    double fromRoom = 0.0;
    for (std::size_t i = to - 4000; i < to; ++i)
        fromRoom = std::max(fromRoom, static_cast<double>(std::fabs(change[i] - room[i])));
    EXPECT_GT(fromRoom, 0.1) << "the change was heard";
}

TEST(SillanSpaceSection, ParameterChangesOnTheAudioThreadAllocateNothing)
{
    SillanSpaceSection section;
    SampleBlock io[2];
    io[0].fill(SampleBlock::kFillNoise);
    io[1].fill(SampleBlock::kFillNoise);
    const int allocations = allocationsDuring(
        [&]
        {
            // Each pass posts another row and factor, moves the controls and switches the rate, so
            // the count covers the whole table and width and tone from end to end, 9.6 either way.
            for (int row = 0; row < 25; ++row)
            {
                section.requestRow(row);
                section.requestReverbTimeFactor(0.1f + 0.07f * static_cast<float>(row));
                section.setAmountPosition(0.04f * static_cast<float>(row));
                section.setWidth(static_cast<float>(row - 12) * 0.8f);
                section.setTone(static_cast<float>(12 - row) * 0.8f);
                section.setLevelDb(static_cast<float>(row) - 12.0f);
                section.setPreDelaySeconds(0.001f * static_cast<float>(row));
                section.prepare(row % 2 == 0 ? 44100.0f : 48000.0f, 2);
                section.process(io, 2);
            }
            section.reset();
            section.process(io, 2);
        });
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(section.finishLoading());
    EXPECT_EQ(section.loadedRow(), 24);
}

// An audio thread keeps processing and posting rows, factors and rates while
// the loader builds: the newest wish is what plays in the end.
TEST(SillanSpaceSection, WishesPostedFasterThanTheLoaderBuildsEndWithTheNewest)
{
    SillanSpaceSection section;
    std::thread audio(
        [&]
        {
            SampleBlock io[2];
            for (int b = 0; b < 3000; ++b)
            {
                io[0].fill(SampleBlock::kFillNoise);
                io[1].fill(SampleBlock::kFillNoise);
                // The intervals 7, 11 and 500 share no common factor, so row, factor and rate
                // changes arrive at shifting distances and sometimes in the same block.
                if (b % 7 == 0)
                    section.requestRow((b / 7) % 25);
                if (b % 11 == 0)
                    section.requestReverbTimeFactor(0.1f + 0.01f * static_cast<float>(b % 190));
                if (b % 500 == 0)
                    section.prepare(b % 1000 == 0 ? 48000.0f : 44100.0f, 2);
                section.process(io, 2);
            }
            // The final wishes differ from the loop's pattern on purpose of the check below; the
            // rate was last set at b = 2500, to 44.1 kHz.
            section.requestRow(21);
            section.requestReverbTimeFactor(0.5f);
            // Audio goes on: a wish held back while responses waited is built now.
            for (int b = 0; b < 4; ++b)
                section.process(io, 2);
        });
    // After the join this thread alone calls the section, so the wait and the getters do not
    // compete with process.
    audio.join();
    ASSERT_TRUE(section.finishLoading());
    EXPECT_EQ(section.loadedRow(), 21);
    EXPECT_EQ(section.loadedLength(), 174597);
    // At 50 % the kept share is 0.25, and 174597 x 0.25 = 43649.25 rounds down.
    EXPECT_EQ(section.loadedImpulseLength(), 43649) << "a quarter of the row at 50 %";
}

// Before audio runs nothing takes the built responses from the convolver's
// mailbox: the loader holds back once a few wait, and builds the newest wish
// when audio has taken them.
TEST(SillanSpaceSection, ManyRowChangesBeforeAudioRunsEndWithTheNewestOnceAudioRuns)
{
    SillanSpaceSection section;
    for (int row = 1; row <= 12; ++row)
    {
        section.requestRow(row);
        // The result is left unchecked, because a wait can end with the wish still unbuilt once
        // the loader holds back.
        section.finishLoading(2.0);
    }
    SampleBlock io[2];
    // process empties the mailbox whatever the signal, so silence will do.
    for (int b = 0; b < 4; ++b)
    {
        io[0].fill(SampleBlock::kFillZeros);
        io[1].fill(SampleBlock::kFillZeros);
        section.process(io, 2);
    }
    EXPECT_TRUE(section.finishLoading());
    EXPECT_EQ(section.loadedRow(), 12);
}
