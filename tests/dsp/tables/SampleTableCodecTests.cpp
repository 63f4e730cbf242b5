/*
 * Encodes generated channels into sample tables, decodes them and demands exact equality, then
 * feeds the decoder damaged and hand-built tables. Data runs from makeChannel through buildTable,
 * which adds the header and encodes block by block, to decodeSampleTable, whose status is checked
 * before the samples. Stereo is stored as mid and side, which costs the low bit of an odd
 * difference, so the expected left channel is adjusted for that. HandMadeBlock bypasses the
 * encoder to reach bit patterns at the limits of the format.
 */
#include "dsp/tables/SampleTableCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr std::int32_t kFullScale = (1 << 23) - 1;
// This is 2^-21, so the 24-bit range maps to about -4 to 4. A power of two keeps the product exact
// for 24-bit samples, which lets the tests compare floats for equality.
constexpr float kScale = 4.76837158203125e-7f;

// The order must match the names array in caseName, which is indexed by the enumerator's value.
enum class Signal
{
    silence,
    noise,
    fullScale, // random choice of the two 24-bit extremes
    sine,
};

std::vector<std::int32_t> makeChannel(Signal signal, int n, unsigned seed)
{
    std::mt19937 generator(seed);
    std::vector<std::int32_t> x(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
    {
        switch (signal)
        {
        case Signal::silence:
            break;
        case Signal::noise:
            x[i] = std::uniform_int_distribution<std::int32_t>(-kFullScale - 1, kFullScale)(generator);
            break;
        case Signal::fullScale:
            x[i] = (generator() & 1u) ? kFullScale : -kFullScale - 1;
            break;
        case Signal::sine:
            // The amplitude is 2^20 and the seed acts as the phase in radians, so two seeds give
            // two shifted sines.
            x[i] = static_cast<std::int32_t>(std::lround(1048576.0 * std::sin(0.013 * i + seed)));
            break;
        }
    }
    return x;
}

// A whole table: header words, then one block (or block pair) per 512
// samples, the last padded with zeros. Empty when the encoder refuses.
std::vector<std::uint32_t> buildTable(const std::vector<std::int32_t>& left,
                                      const std::vector<std::int32_t>* right, int level)
{
    const int n = static_cast<int>(left.size());
    std::vector<std::uint32_t> table = {right ? kSampleTableMidSide : kSampleTableMono,
                                        static_cast<std::uint32_t>(n), 0x40400000u};
    SampleTableEncoder encoder;
    encoder.setSearchLevel(level);
    for (int start = 0; start < n; start += kSampleTableBlock)
    {
        std::int32_t l[kSampleTableBlock] = {}, r[kSampleTableBlock] = {};
        for (int i = 0; i < kSampleTableBlock && start + i < n; ++i)
        {
            l[i] = left[static_cast<size_t>(start + i)];
            if (right)
                r[i] = (*right)[static_cast<size_t>(start + i)];
        }
        // Room for two channel blocks, since a stereo call writes both in one go.
        std::uint32_t words[2 * kSampleTableMaxBlockWords];
        const int written = right ? encoder.encodeMidSide(words, l, r) : encoder.encodeMono(words, l);
        // Zero words is the encoder's refusal. The blocks already gathered are dropped, so callers
        // see either a complete table or an empty one.
        if (written == 0)
            return {};
        table.insert(table.end(), words, words + written);
    }
    return table;
}

struct CodecCase
{
    Signal signal;
    bool stereo;
    int length;
    int level;
};

// GoogleTest wants unique names made of letters, digits and underscores; a sine in stereo with
// 2048 samples at level 0 becomes SineStereo2048Level0.
std::string caseName(const ::testing::TestParamInfo<CodecCase>& info)
{
    static const char* names[] = {"Silence", "Noise", "FullScale", "Sine"};
    return std::string(names[static_cast<int>(info.param.signal)]) + (info.param.stereo ? "Stereo" : "Mono") +
           std::to_string(info.param.length) + "Level" + std::to_string(info.param.level);
}

class SampleTableRoundTrip : public ::testing::TestWithParam<CodecCase>
{
};

TEST_P(SampleTableRoundTrip, DecodesWhatTheEncoderWroteBitExactly)
{
    const CodecCase c = GetParam();
    std::vector<std::int32_t> left = makeChannel(c.signal, c.length, 1u);
    std::vector<std::int32_t> right = makeChannel(c.signal, c.length, 2u);
    // The raw samples that open a mid block hold 24 bits, so stereo tables keep
    // L + R in range: full-scale stereo puts opposite extremes in the two
    // channels, stereo noise spans 23 bits per channel.
    if (c.stereo && c.signal == Signal::fullScale)
        for (int i = 0; i < c.length; ++i)
            right[i] = left[i] == kFullScale ? -kFullScale - 1 : kFullScale;
    if (c.stereo && c.signal == Signal::noise)
        for (int i = 0; i < c.length; ++i)
        {
            // Halving bounds each channel to -4194304..4194303, so the sum stays within
            // -8388608..8388606.
            left[i] >>= 1;
            right[i] >>= 1;
        }
    const std::vector<std::uint32_t> table = buildTable(left, c.stereo ? &right : nullptr, c.level);
    ASSERT_FALSE(table.empty());

    // Every block header holds a pair the decoder's fields can carry and the
    // encoder's search allows.
    ChannelBlockDecoder reader;
    for (size_t position = kSampleTableHeaderWords; position < table.size();)
    {
        reader.start(table.data() + position, table.size() - position);
        // The length is stored less one, so nine bits cover 1 to 512 words and the walk moves
        // forward even on a zero field. The side blocks of a stereo table are visited the same way
        // as the mid blocks.
        const int words = static_cast<int>(reader.readBits(9)) + 1;
        const int b = static_cast<int>(reader.readBits(6)) - 64;
        const int a = static_cast<int>(reader.readBits(7)) - 63;
        EXPECT_LE(b, -16);
        EXPECT_GE(a, -32);
        position += static_cast<size_t>(words);
    }

    std::vector<float> outLeft(static_cast<size_t>(c.length), -99.0f), outRight(outLeft);
    ASSERT_EQ(decodeSampleTable(outLeft.data(), outRight.data(), c.length, table.data(), table.size()),
              SampleTableStatus::ok);
    for (int i = 0; i < c.length; ++i)
    {
        // A mono table is expected to fill both outputs with the same samples.
        std::int32_t l = left[i], r = c.stereo ? right[i] : left[i];
        if (c.stereo)
            l = r + ((l - r) >> 1) * 2; // the mid/side form keeps L - R even
        ASSERT_EQ(outLeft[i], static_cast<float>(l) * kScale) << "sample " << i;
        ASSERT_EQ(outRight[i], static_cast<float>(r) * kScale) << "sample " << i;
    }
}

// The lengths mix whole multiples of 512 with partly filled last blocks, and a single sample that
// ends before the three raw samples opening a block are used up.
INSTANTIATE_TEST_SUITE_P(
    Tables, SampleTableRoundTrip,
    ::testing::Values(CodecCase{Signal::silence, false, 1000, 1}, CodecCase{Signal::silence, true, 512, 1},
                      CodecCase{Signal::noise, false, 1536, 1}, CodecCase{Signal::noise, true, 1100, 2},
                      CodecCase{Signal::fullScale, false, 1024, 1},
                      CodecCase{Signal::fullScale, true, 700, 3}, CodecCase{Signal::sine, false, 1, 1},
                      CodecCase{Signal::sine, true, 2048, 0}, CodecCase{Signal::sine, true, 1500, 3},
                      CodecCase{Signal::sine, false, 600, 4}, CodecCase{Signal::noise, true, 512, 4}),
    caseName);

TEST(SampleTableCodec, StereoOddDifferenceLosesTheLowBitOfLeft)
{
    std::vector<std::int32_t> left(512, 3), right(512, 0);
    const std::vector<std::uint32_t> table = buildTable(left, &right, 1);
    float l[512], r[512];
    ASSERT_EQ(decodeSampleTable(l, r, 512, table.data(), table.size()), SampleTableStatus::ok);
    // The difference 3 is stored as 3 >> 1 = 1 and comes back as 2, while the right channel stays
    // exact.
    EXPECT_EQ(l[100], 2.0f * kScale);
    EXPECT_EQ(r[100], 0.0f);
}

TEST(SampleTableCodec, StereoWhoseMidExceeds24BitsAtABlockStartIsRefused)
{
    // The sum is 16777214, about twice the 24-bit maximum.
    std::vector<std::int32_t> left(512, kFullScale), right(512, kFullScale);
    EXPECT_TRUE(buildTable(left, &right, 1).empty());
    // One above the largest 24-bit value, so mono is refused without any sum.
    std::vector<std::int32_t> outOfRange(512, 1 << 23);
    EXPECT_TRUE(buildTable(outOfRange, nullptr, 1).empty());
}

TEST(SampleTableCodec, EmptyTableDecodesNothing)
{
    // A length of zero needs no block, so the three header words are a complete table.
    const std::uint32_t table[] = {kSampleTableMidSide, 0, 0};
    float l = 7.0f, r = 7.0f;
    EXPECT_EQ(decodeSampleTable(&l, &r, 0, table, 3), SampleTableStatus::ok);
    EXPECT_EQ(l, 7.0f);
}

class SampleTableCorruption : public ::testing::Test
{
protected:
    void SetUp() override
    {
        left = makeChannel(Signal::sine, 1200, 3u);
        // Sine plus full-range noise can exceed 24 bits at a block start, so another seed or
        // length may make the encoder refuse; the assertion below then stops the test before its
        // body runs.
        right = makeChannel(Signal::noise, 1200, 4u);
        table = buildTable(left, &right, 1);
        ASSERT_FALSE(table.empty());
    }

    // Decodes a copy of exactly `words` words, so any read past it is a
    // heap overflow the sanitizer builds report.
    SampleTableStatus decode(std::vector<std::uint32_t> words, int capacity = 1200)
    {
        std::vector<std::uint32_t> exact(words.begin(), words.end());
        exact.shrink_to_fit();
        std::vector<float> l(static_cast<size_t>(capacity)), r(static_cast<size_t>(capacity));
        return decodeSampleTable(l.data(), r.data(), capacity, exact.data(), exact.size());
    }

    std::vector<std::int32_t> left, right;
    std::vector<std::uint32_t> table;
};

TEST_F(SampleTableCorruption, HeaderFaultsAreReported)
{
    // One word short of the three-word header.
    EXPECT_EQ(decode({kSampleTableMono, 5}), SampleTableStatus::truncatedHeader);
    // All ones read as a signed length of -1.
    EXPECT_EQ(decode({kSampleTableMono, 0xFFFFFFFFu, 0}), SampleTableStatus::negativeLength);
    EXPECT_EQ(decode(table, 1199), SampleTableStatus::outputTooSmall);
    // The header promises ten samples, but no block follows it.
    EXPECT_EQ(decode({kSampleTableMono, 10, 0}), SampleTableStatus::blockOutsideTable);
}

TEST_F(SampleTableCorruption, EveryTruncationIsReportedWithoutReadingPastTheEnd)
{
    // The cuts leave the header and at least one block word in place, so the failure has to be
    // found in the block data.
    for (size_t cut = 1; cut < table.size() - kSampleTableHeaderWords; cut += 7)
    {
        std::vector<std::uint32_t> shorter(table.begin(), table.end() - static_cast<std::ptrdiff_t>(cut));
        EXPECT_NE(decode(shorter), SampleTableStatus::ok) << "cut " << cut;
    }
}

TEST_F(SampleTableCorruption, ABlockLengthTooShortForItsBitsIsAnOverrun)
{
    std::vector<std::uint32_t> corrupt = table;
    // One word is 32 bits, fewer than the 94 that the block header and its three raw samples take.
    corrupt[kSampleTableHeaderWords] &= ~0x1FFu; // W = 1 for the first block
    EXPECT_EQ(decode(corrupt), SampleTableStatus::blockOverrun);
}

TEST_F(SampleTableCorruption, RandomDamageNeverReadsOutOfBounds)
{
    std::mt19937 generator(17u);
    int rejected = 0;
    for (int trial = 0; trial < 200; ++trial)
    {
        std::vector<std::uint32_t> corrupt = table;
        for (int flips = 0; flips < 4; ++flips)
        {
            // Damage starts after the header, so the kind and the length stay valid and the
            // decoder gets as far as the blocks. Two flips may hit the same bit and cancel out.
            const size_t word =
                kSampleTableHeaderWords + generator() % (corrupt.size() - kSampleTableHeaderWords);
            corrupt[word] ^= 1u << (generator() % 32);
        }
        if (decode(corrupt) != SampleTableStatus::ok)
            ++rejected;
    }
    // Flipped residual bits decode to other samples; flipped lengths and
    // widths are caught. Either way nothing outside the table was read.
    EXPECT_GT(rejected, 0);
}

// Writes a channel block by hand, least significant bit first, as the format
// lays it out; table() wraps it as a mono table of 512 samples with W filled in.
struct HandMadeBlock
{
    // 64 words give 2048 bits; put does not grow the vector, so a block written by hand must fit.
    std::vector<std::uint32_t> words = std::vector<std::uint32_t>(64, 0);
    int bit = 0;

    void put(std::uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i, ++bit)
            if (i < 32 && ((value >> i) & 1u))
                words[static_cast<size_t>(bit / 32)] |= 1u << (bit % 32);
    }
    // b = -16, a = 0 (d = 0): each sample is its residual plus the previous one.
    void header()
    {
        // Zeros hold the place of the length, which table() ORs in later. The biased fields
        // follow: 48 - 64 = -16 and 63 - 63 = 0. The last 72 bits are three raw 24-bit samples of
        // zero.
        put(0, 9);
        put(48, 6);
        put(63, 7);
        put(0, 72);
    }
    std::vector<std::uint32_t> table(int declaredWords = 0)
    {
        // Rounds the bits up to whole words unless the caller declares a length, which may not
        // exceed the 64 words held.
        const int used = declaredWords > 0 ? declaredWords : (bit + 31) / 32;
        words[0] |= static_cast<std::uint32_t>(used - 1);
        std::vector<std::uint32_t> t = {kSampleTableMono, 512, 0};
        t.insert(t.end(), words.begin(), words.begin() + used);
        return t;
    }
};

TEST(SampleTableCodec, WidestResidualFillsTheLookAheadAndTheFirstThreeAreIgnored)
{
    HandMadeBlock block;
    block.header();
    block.put(24, 5); // k = 24
    for (int i = 0; i < 3; ++i)
    {
        block.put(0xFF, 8); // q = 7, ignored with its raw bits
        block.put(0x123456, 24);
    }
    block.put(0x00, 8); // q = -8: 8 + 24 bits, the whole look-ahead
    block.put(0xABCDEF, 24);
    for (int i = 4; i < 32; ++i)
    {
        block.put(0x01, 2); // q = 0
        block.put(0, 24);
    }
    // Fifteen more groups of 32 complete the 512 samples. The block takes 94 + 861 + 15 * 69 =
    // 1990 bits, or 63 words.
    for (int g = 1; g < 16; ++g)
    {
        block.put(0, 5); // k = 0: bare codes
        for (int i = 0; i < 32; ++i)
            block.put(0x01, 2);
    }
    const std::vector<std::uint32_t> table = block.table();
    float l[512], r[512];
    ASSERT_EQ(decodeSampleTable(l, r, 512, table.data(), table.size()), SampleTableStatus::ok);
    // The residual is q * 2^24 plus the raw bits: -134217728 + 11259375 = -122958353. The shift is
    // done unsigned because shifting a negative value left was undefined before C++20.
    const std::int32_t e = static_cast<std::int32_t>((static_cast<std::uint32_t>(-8) << 24) + 0xABCDEFu);
    EXPECT_EQ(l[0], 0.0f);
    EXPECT_EQ(l[2], 0.0f);
    // Later residuals are zero and each sample adds the previous one, so the value set at sample 3
    // holds to the end.
    for (int n = 3; n < 512; ++n)
        ASSERT_EQ(l[n], static_cast<float>(e) * kScale) << n;
    EXPECT_EQ(r[100], l[100]);
}

TEST(SampleTableCodec, ResidualWiderThanTheLookAheadIsRejected)
{
    HandMadeBlock block;
    block.header();
    block.put(25, 5); // k = 25, then the code of -8 (eight zero bits)
    // The zeros already in the block supply the code, and 8 + 25 = 33 bits exceed the look-ahead
    // by one. Declaring 40 words leaves plenty of bits, so running out of block cannot be the
    // reason for the rejection.
    const std::vector<std::uint32_t> table = block.table(40);
    float l[512], r[512];
    EXPECT_EQ(decodeSampleTable(l, r, 512, table.data(), table.size()), SampleTableStatus::residualTooWide);
    EXPECT_STRNE(sampleTableStatusText(SampleTableStatus::residualTooWide), "ok");
}

TEST(SampleTableCodec, ExhaustiveSearchNeverCodesWorseThanTheStepwiseLevels)
{
    const std::vector<std::int32_t> x = makeChannel(Signal::sine, 512 * 6, 9u);
    // The header size is the same for all levels, so comparing table sizes compares the coded
    // blocks; a tie is allowed.
    const size_t exhaustive = buildTable(x, nullptr, 4).size();
    for (int level = 0; level <= 3; ++level)
        EXPECT_LE(exhaustive, buildTable(x, nullptr, level).size()) << "level " << level;
}

} // namespace
