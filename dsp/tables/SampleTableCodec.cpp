/*
 * Packs blocks of integer samples into 32-bit words and unpacks them, using a three-tap predictor
 * and a prefix code for the residuals. The encoder picks predictor weights, writes them with three
 * raw samples, then codes 16 groups of 32 residuals, each group with its own width. The decoder
 * reads the same fields in the same order, so layout, code table and wrapping arithmetic must
 * change on both sides together. Each block states its length in words, which locates the next
 * one. Encoders carry their last predictor from block to block; decoding a block needs nothing
 * from earlier ones.
 */
#include "dsp/tables/SampleTableCodec.h"

#include <algorithm>
#include <cstring>

namespace
{

// The groups cover 16 * 32 = 512 residuals, which arrays of kSampleTableBlock entries must be able
// to hold.
constexpr int kGroups = 16;
constexpr int kGroupSize = 32;
constexpr std::int32_t kMin24 = -(1 << 23);
constexpr std::int32_t kMax24 = (1 << 23) - 1;
// Maps the 24-bit range onto -4.0 up to just below 4.0, since 2^23 * 2^-21 = 4.
constexpr float kOutputScale = 4.76837158203125e-7f; // 2^-21

// A code is a run of equal bits ended by the opposite bit. Ones stand for q >= 0 and zeros for q <
// 0: q = 1 is 1, 1, 0 and q = -2 is 0, 0, 1. The two runs of eight, for 7 and -8, need no ending
// bit, so no code is longer than 8.
struct PrefixCode
{
    std::uint32_t value;
    int length;
};

// Codes of q = -8 .. 7, first stream bit in bit 0.
constexpr PrefixCode kCodes[16] = {{0x00, 8}, {0x80, 8}, {0x40, 7}, {0x20, 6}, {0x10, 5}, {0x08, 4},
                                   {0x04, 3}, {0x02, 2}, {0x01, 2}, {0x03, 3}, {0x07, 4}, {0x0F, 5},
                                   {0x1F, 6}, {0x3F, 7}, {0x7F, 8}, {0xFF, 8}};

// The 32-bit case is separate because shifting 1u by 32 is undefined.
inline std::uint32_t lowMask(int bits) noexcept
{
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

// Bit 23 moves to the sign position and the arithmetic shift copies it down: 0xFFFFFF becomes -1.
// Bits above 23 are dropped.
inline std::int32_t signExtend24(std::uint32_t value) noexcept
{
    return static_cast<std::int32_t>(value << 8) >> 8;
}

// The prediction term (b x1 + a x2 + d x3) >> 4 in wrapping 32-bit arithmetic.
inline std::int32_t prediction(int b, int a, std::int32_t x1, std::int32_t x2, std::int32_t x3) noexcept
{
    // The weights sum to -16, so after the shift by 4 a constant signal is predicted as its own
    // negative and leaves residual 0. With b = -40 and a = 16, d is 8, and a steady 100 gives
    // -1600 >> 4 = -100.
    const int d = -16 - a - b;
    const std::uint32_t sum = static_cast<std::uint32_t>(b) * static_cast<std::uint32_t>(x1) +
                              static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(x2) +
                              static_cast<std::uint32_t>(d) * static_cast<std::uint32_t>(x3);
    return static_cast<std::int32_t>(sum) >> 4;
}

// Goes through unsigned because signed overflow is undefined. Wrapping also lets wrapSubtract in
// the decoder undo this addition exactly, even where the sum overflowed.
inline std::int32_t wrapAdd(std::int32_t x, std::int32_t y) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(y));
}

inline std::int32_t wrapSubtract(std::int32_t x, std::int32_t y) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) - static_cast<std::uint32_t>(y));
}

// The first three samples travel raw, so their residuals are set to 0, which keeps them from
// widening the first group. They are still coded, to keep the groups at 32 entries.
void computeResiduals(std::int32_t* e, const std::int32_t* x, int b, int a) noexcept
{
    e[0] = e[1] = e[2] = 0;
    for (int n = 3; n < kSampleTableBlock; ++n)
        e[n] = wrapAdd(x[n], prediction(b, a, x[n - 1], x[n - 2], x[n - 3]));
}

int bitLength(std::uint32_t value) noexcept
{
    int bits = 0;
    while (value != 0)
    {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// Negating in unsigned arithmetic gives 2^31 for the lowest 32-bit value, which has no positive
// signed counterpart.
std::uint32_t magnitude(std::int32_t value) noexcept
{
    return value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
}

// The width k that brings every q = e >> k of a group into -8..7.
int groupWidth(const std::int32_t* e) noexcept
{
    // A largest magnitude of 100 has 7 bits, so k = 4 and the quotients of 100 and -100 are 6 and
    // -7. The greatest magnitude, 2^31, gives k = 29, which fits the 5-bit width field.
    std::uint32_t largest = 0;
    for (int i = 0; i < kGroupSize; ++i)
        largest = std::max(largest, magnitude(e[i]));
    return largest < 8 ? 0 : bitLength(largest) - 3;
}

// The arithmetic shift rounds down, so the low k bits are a remainder that is never negative: with
// k = 4, -100 splits into q = -7 and r = 12, as -7 * 16 + 12 = -100.
inline int quotient(std::int32_t e, int k) noexcept
{
    return static_cast<int>(e >> k);
}

bool fits24(const std::int32_t* samples, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        if (samples[i] < kMin24 || samples[i] > kMax24)
            return false;
    return true;
}

} // namespace

// Returns string literals, so the caller frees nothing. A value outside the enumeration reaches
// the last return.
const char* sampleTableStatusText(SampleTableStatus status) noexcept
{
    switch (status)
    {
    case SampleTableStatus::ok:
        return "ok";
    case SampleTableStatus::truncatedHeader:
        return "sample table shorter than its three header words";
    case SampleTableStatus::negativeLength:
        return "sample table declares a negative sample count";
    case SampleTableStatus::outputTooSmall:
        return "sample table holds more samples than the output arrays";
    case SampleTableStatus::blockOutsideTable:
        return "sample table block extends past the end of the table";
    case SampleTableStatus::blockOverrun:
        return "sample table block stream runs past its declared length";
    case SampleTableStatus::residualTooWide:
        return "sample table residual wider than 32 bits";
    }
    return "unknown sample table status";
}

// Returns -1 for a missing or short header, but a negative declared count also comes back
// negative. A caller that must tell the two apart has to check the header itself, as
// decodeSampleTable does.
int sampleTableLength(const std::uint32_t* table, std::size_t tableWords) noexcept
{
    if (table == nullptr || tableWords < kSampleTableHeaderWords)
        return -1;
    return static_cast<std::int32_t>(table[1]);
}

// ----------------------------------------------------------------------------

void ChannelBlockDecoder::start(const std::uint32_t* block, std::size_t available) noexcept
{
    next_ = block;
    end_ = block + available;
    buffer_ = 0;
    buffered_ = 0;
    consumed_ = 0;
    limit_ = static_cast<std::int64_t>(available) * 32;
    status_ = SampleTableStatus::ok;
}

// Leaves 33 to 64 bits buffered, so any read of up to 32 bits can follow. Beyond end_ it supplies
// zeros instead of touching memory; the bit count in skipBits is what turns such a read into an
// error.
void ChannelBlockDecoder::refill_() noexcept
{
    while (buffered_ <= 32)
    {
        const std::uint64_t word = next_ < end_ ? *next_++ : 0u;
        buffer_ |= word << buffered_;
        buffered_ += 32;
    }
}

// count may be 0 to 32. The first stream bit ends up in bit 0 of the result.
std::uint32_t ChannelBlockDecoder::readBits(int count) noexcept
{
    refill_();
    const std::uint32_t value = static_cast<std::uint32_t>(buffer_) & lowMask(count);
    skipBits(count);
    return value;
}

// Returns the next 32 bits without consuming them; the caller then passes the number it used to
// skipBits.
std::uint32_t ChannelBlockDecoder::peekBits() noexcept
{
    refill_();
    return static_cast<std::uint32_t>(buffer_);
}

void ChannelBlockDecoder::skipBits(int count) noexcept
{
    refill_();
    buffer_ >>= count;
    buffered_ -= count;
    consumed_ += count;
    // Only the first failure is recorded, and it stays until start() clears it, so callers may
    // read several fields before they check the status.
    if (consumed_ > limit_ && status_ == SampleTableStatus::ok)
        status_ = SampleTableStatus::blockOverrun;
}

// Returns the block's length in words, or 0 on failure with the reason in status_. On failure out
// may already hold the three raw samples. The returned length comes from the block's own header,
// not from the bits consumed, so padding is skipped too.
int ChannelBlockDecoder::decodeBlock(std::int32_t* out, const std::uint32_t* block,
                                     std::size_t available) noexcept
{
    if (available < 1)
    {
        status_ = SampleTableStatus::blockOutsideTable;
        return 0;
    }
    start(block, available);
    // The field holds the length less one, so 9 bits cover 1 to 512 words.
    const int words = static_cast<int>(readBits(9)) + 1;
    if (static_cast<std::size_t>(words) > available)
    {
        status_ = SampleTableStatus::blockOutsideTable;
        return 0;
    }
    // From here on nothing past the block's own words is read as data.
    end_ = block + words;
    // Overrun is measured in bits because refill_ may already have buffered a word beyond the
    // block before its length was known.
    limit_ = static_cast<std::int64_t>(words) * 32;
    // The offsets mirror encode_: b reads as -64..-1 and a as -63..64, wider than the ranges the
    // encoder writes.
    const int b = static_cast<int>(readBits(6)) - 64;
    const int a = static_cast<int>(readBits(7)) - 63;
    for (int i = 0; i < 3; ++i)
        out[i] = signExtend24(readBits(24));

    std::int32_t residual[kSampleTableBlock];
    for (int g = 0; g < kGroups; ++g)
    {
        const int k = static_cast<int>(readBits(5));
        for (int i = 0; i < kGroupSize; ++i)
        {
            // Prefix and remainder are both taken from this one 32-bit look-ahead, which is why
            // their lengths together may not exceed 32.
            const std::uint32_t ahead = peekBits();
            int q = 0;
            int length = 0;
            if (ahead & 1u)
            {
                if ((ahead & 2u) == 0)
                {
                    q = 0;
                    length = 2;
                }
                else
                {
                    // Bits 0 and 1 are known to be ones here, so six more make the unended run for
                    // 7. With ones = 2 the run is four ones and a zero: q = 3, length 5.
                    int ones = 0;
                    while (ones < 6 && (ahead >> (2 + ones)) & 1u)
                        ++ones;
                    q = ones == 6 ? 7 : 1 + ones;
                    length = ones == 6 ? 8 : 3 + ones;
                }
            }
            else if (ahead & 2u)
            {
                q = -1;
                length = 2;
            }
            else
            {
                // The mirror case, with bits 0 and 1 both zero: zeros = 2 gives q = -4 and length
                // 5.
                int zeros = 0;
                while (zeros < 6 && ((ahead >> (2 + zeros)) & 1u) == 0)
                    ++zeros;
                q = zeros == 6 ? -8 : -2 - zeros;
                length = zeros == 6 ? 8 : 3 + zeros;
            }
            if (length + k > 32)
            {
                status_ = SampleTableStatus::residualTooWide;
                return 0;
            }
            const std::uint32_t r = k == 0 ? 0u : (ahead >> length) & lowMask(k);
            // Rebuilds the residual from its split, for example (-7 << 4) + 12 = -100; the shift
            // is unsigned because q can be negative.
            residual[g * kGroupSize + i] =
                static_cast<std::int32_t>((static_cast<std::uint32_t>(q) << k) + r);
            skipBits(length + k);
        }
        // One check per group is enough: reads past the end yield zeros and the loops have fixed
        // counts, so a damaged stream cannot run on.
        if (status_ != SampleTableStatus::ok)
            return 0;
    }
    // Must run in ascending order, since each prediction uses the three samples just rebuilt. The
    // residuals of samples 0 to 2 are ignored.
    for (int n = 3; n < kSampleTableBlock; ++n)
        out[n] = wrapSubtract(residual[n], prediction(b, a, out[n - 1], out[n - 2], out[n - 3]));
    return words;
}

// ----------------------------------------------------------------------------

int SampleTableDecoder::decodeMono(std::int32_t* out, const std::uint32_t* words,
                                   std::size_t available) noexcept
{
    // Keeps status() from reporting a second-channel result left by an earlier two-channel call.
    secondUsed_ = false;
    return first_.decodeBlock(out, words, available);
}

int SampleTableDecoder::decodeDual(std::int32_t* first, std::int32_t* second, const std::uint32_t* words,
                                   std::size_t available) noexcept
{
    secondUsed_ = true;
    const int w1 = first_.decodeBlock(first, words, available);
    if (w1 == 0)
    {
        second_.start(words, 0);
        return 0;
    }
    // The subtraction cannot wrap, because decodeBlock returns no length greater than the words
    // available.
    const int w2 = second_.decodeBlock(second, words + w1, available - static_cast<std::size_t>(w1));
    return w2 == 0 ? 0 : w1 + w2;
}

int SampleTableDecoder::decodeMidSide(std::int32_t* left, std::int32_t* right, const std::uint32_t* words,
                                      std::size_t available) noexcept
{
    // left holds the mid channel and right the side channel until the loop converts them in place;
    // both are read before either is overwritten.
    const int total = decodeDual(left, right, words, available);
    if (total == 0)
        return 0;
    for (int i = 0; i < kSampleTableBlock; ++i)
    {
        const std::int32_t mid = left[i];
        const std::int32_t twiceSide = static_cast<std::int32_t>(static_cast<std::uint32_t>(right[i]) << 1);
        left[i] = wrapAdd(mid, twiceSide) >> 1;
        right[i] = wrapSubtract(mid, twiceSide) >> 1;
    }
    return total;
}

// A failure in the first channel takes precedence. The second counts only if the latest call
// decoded two channels.
SampleTableStatus SampleTableDecoder::status() const noexcept
{
    if (first_.status() != SampleTableStatus::ok)
        return first_.status();
    return secondUsed_ ? second_.status() : SampleTableStatus::ok;
}

// The header and capacity checks come before any output, but if a later block fails, samples from
// earlier blocks have already been written. A count of 0 succeeds and writes nothing.
SampleTableStatus decodeSampleTable(float* left, float* right, int capacity, const std::uint32_t* table,
                                    std::size_t tableWords) noexcept
{
    const int n = sampleTableLength(table, tableWords);
    if (table == nullptr || tableWords < kSampleTableHeaderWords)
        return SampleTableStatus::truncatedHeader;
    if (n < 0)
        return SampleTableStatus::negativeLength;
    if (n > capacity)
        return SampleTableStatus::outputTooSmall;

    // Any other value in the first word means two channels coded as mid and side.
    const bool mono = table[0] == kSampleTableMono;
    SampleTableDecoder decoder;
    std::size_t position = kSampleTableHeaderWords;
    for (int done = 0; done < n; done += kSampleTableBlock)
    {
        // position never passes tableWords, as each decoded block fits in what was available, so
        // this difference cannot wrap.
        const std::size_t available = tableWords - position;
        const int words =
            mono ? decoder.decodeMono(decoder.scratch[0], table + position, available)
                 : decoder.decodeMidSide(decoder.scratch[0], decoder.scratch[1], table + position, available);
        if (words == 0)
            return decoder.status();
        position += static_cast<std::size_t>(words);
        // Blocks are decoded whole and only the needed part is copied: with n = 700 and blocks of
        // 512, the second one delivers 188 samples.
        const int count = std::min(kSampleTableBlock, n - done);
        for (int i = 0; i < count; ++i)
            left[done + i] = static_cast<float>(decoder.scratch[0][i]) * kOutputScale;
        if (!mono)
            for (int i = 0; i < count; ++i)
                right[done + i] = static_cast<float>(decoder.scratch[1][i]) * kOutputScale;
    }
    if (mono && n > 0)
        std::memcpy(right, left, sizeof(float) * static_cast<std::size_t>(n));
    return SampleTableStatus::ok;
}

// ----------------------------------------------------------------------------

ChannelBlockEncoder::ChannelBlockEncoder() noexcept
{
    reset();
}

// Restores the starting predictor and block counter, so the next output does not depend on earlier
// blocks. The search level is kept.
void ChannelBlockEncoder::reset() noexcept
{
    blocks_ = 0;
    b_ = -40;
    a_ = 16;
}

void ChannelBlockEncoder::startOutput_(std::uint32_t* out) noexcept
{
    out_ = out;
    accumulator_ = 0;
    bits_ = 0;
    written_ = 0;
    overflow_ = false;
}

// Fewer than 32 bits are pending on entry, so up to 32 more fit the 64-bit accumulator. The mask
// lets callers pass negative numbers whose high bits are set. Past the block limit nothing is
// stored, but overflow_ is raised for encode_ to see.
void ChannelBlockEncoder::putBits_(std::uint32_t value, int count) noexcept
{
    if (count <= 0)
        return;
    accumulator_ |= static_cast<std::uint64_t>(value & lowMask(count)) << bits_;
    bits_ += count;
    while (bits_ >= 32)
    {
        if (written_ < kSampleTableMaxBlockWords)
            out_[written_] = static_cast<std::uint32_t>(accumulator_);
        else
            overflow_ = true;
        ++written_;
        accumulator_ >>= 32;
        bits_ -= 32;
    }
}

// Pads the last word with zeros, so a block ends on a word boundary and the next can start there.
int ChannelBlockEncoder::flush_() noexcept
{
    if (bits_ > 0)
        putBits_(0, 32 - bits_);
    return written_;
}

// A measure for comparing predictors on the same samples. 32 * k counts the group's remainder
// bits; the constant added per group is equal for each candidate and cannot change which one wins.
int ChannelBlockEncoder::predictorCost(const std::int32_t* samples, int b, int a) noexcept
{
    std::int32_t e[kSampleTableBlock];
    computeResiduals(e, samples, b, a);
    int cost = 0;
    for (int g = 0; g < kGroups; ++g)
    {
        const std::int32_t* group = e + g * kGroupSize;
        const int k = groupWidth(group);
        cost += 32 * k + 4;
        for (int i = 0; i < kGroupSize; ++i)
            cost += kCodes[quotient(group[i], k) + 8].length;
    }
    return cost;
}

// Starts from the previous block's weights and descends until neither weight improves or about 40
// evaluations are spent. The limit is tested once per pass of at most four evaluations, so the
// count can end slightly above it.
void ChannelBlockEncoder::searchPredictor_(const std::int32_t* x) noexcept
{
    int b = b_, a = a_;
    int best = predictorCost(x, b, a);
    int evaluations = 1;
    int stepB = 1, stepA = 1;
    // One coordinate at a time, by single steps: one that improved keeps its
    // direction, one that did not rests for the pass.
    auto move = [&](int& value, int& step, bool isB)
    {
        // A weight that rested is tried again, since the pass repeats only if the other weight has
        // just improved and may have shifted the optimum.
        if (step == 0)
            step = 1;
        auto costAt = [&](int v)
        {
            ++evaluations;
            return isB ? predictorCost(x, v, a) : predictorCost(x, b, v);
        };
        int c = costAt(value + step);
        if (c < best)
        {
            value += step;
            best = c;
            return;
        }
        step = -step;
        c = costAt(value + step);
        if (c < best)
        {
            value += step;
            best = c;
        }
        else
            step = 0;
    };
    do
    {
        move(b, stepB, true);
        move(a, stepA, false);
    } while ((stepB != 0 || stepA != 0) && evaluations < 40);

    // Level 1 adds the grid search on every second block, levels 2 and up on each block. It tries
    // 7 * 7 points spaced 4 apart, which can escape a local minimum that single steps cannot
    // leave.
    const bool coarse = level_ >= 2 || (level_ == 1 && blocks_ % 2 == 0);
    bool moved = false;
    if (coarse)
    {
        const int b0 = b, a0 = a;
        for (int bb = b0 - 12; bb <= b0 + 12; bb += 4)
            for (int aa = a0 - 12; aa <= a0 + 12; aa += 4)
            {
                const int c = predictorCost(x, bb, aa);
                if (c < best)
                {
                    best = c;
                    b = bb;
                    a = aa;
                    moved = true;
                }
            }
    }
    // Fills the gaps of the 4-spaced grid around its winner. If the grid found nothing better,
    // this is skipped.
    if (level_ >= 3 && moved)
    {
        const int b0 = b, a0 = a;
        for (int bb = b0 - 3; bb <= b0 + 3; ++bb)
            for (int aa = a0 - 3; aa <= a0 + 3; ++aa)
            {
                const int c = predictorCost(x, bb, aa);
                if (c < best)
                {
                    best = c;
                    b = bb;
                    a = aa;
                }
            }
    }
    // The searches may wander outside the header fields. These limits keep b + 64 within 0..48 for
    // 6 bits and a + 63 within 31..127 for 7 bits. The decoder reads whichever pair is stored, so
    // clamping affects only the size.
    b_ = std::clamp(b, -64, -16);
    a_ = std::clamp(a, -32, 64);
}

// Tries all 49 * 97 = 4753 pairs in the permitted range, independent of the previous block's
// choice. On equal cost the first pair found stays.
void ChannelBlockEncoder::searchPredictorExhaustive_(const std::int32_t* x) noexcept
{
    int best = -1;
    for (int b = -64; b <= -16; ++b)
        for (int a = -32; a <= 64; ++a)
        {
            const int c = predictorCost(x, b, a);
            if (best < 0 || c < best)
            {
                best = c;
                b_ = b;
                a_ = a;
            }
        }
}

// Returns 0 before touching the output or the predictor state if any sample exceeds 24 bits.
int ChannelBlockEncoder::encodeBlock(std::uint32_t* out, const std::int32_t* samples) noexcept
{
    return fits24(samples, kSampleTableBlock) ? encode_(out, samples) : 0;
}

// Does no range check itself: the first three samples must fit 24 bits, because they are stored
// raw. Returns the words written, or 0 on failure, when out may be partly filled and the predictor
// state has already moved on.
int ChannelBlockEncoder::encode_(std::uint32_t* out, const std::int32_t* samples) noexcept
{
    ++blocks_;
    if (level_ >= 4)
        searchPredictorExhaustive_(samples);
    else
        searchPredictor_(samples);

    std::int32_t e[kSampleTableBlock];
    computeResiduals(e, samples, b_, a_);
    startOutput_(out);
    // Reserves the 9 length bits at the bottom of the first word; the real value is merged in once
    // the block is complete.
    putBits_(0, 9);
    putBits_(static_cast<std::uint32_t>(b_ + 64), 6);
    putBits_(static_cast<std::uint32_t>(a_ + 63), 7);
    for (int i = 0; i < 3; ++i)
        putBits_(static_cast<std::uint32_t>(samples[i]), 24);
    for (int g = 0; g < kGroups; ++g)
    {
        const std::int32_t* group = e + g * kGroupSize;
        const int k = groupWidth(group);
        putBits_(static_cast<std::uint32_t>(k), 5);
        for (int i = 0; i < kGroupSize; ++i)
        {
            const PrefixCode& code = kCodes[quotient(group[i], k) + 8];
            if (code.length + k > 32)
                return 0; // the decoder's 32-bit look-ahead could not hold it
            putBits_(code.value, code.length);
            // putBits_ keeps just the low k bits, which are the remainder belonging to the
            // rounded-down quotient; k = 0 writes nothing.
            putBits_(static_cast<std::uint32_t>(group[i]), k);
        }
    }
    const int words = flush_();
    if (overflow_)
        return 0;
    // The length less one must fit the 9 reserved bits, so a block may not exceed 512 words.
    out[0] |= static_cast<std::uint32_t>(words - 1);
    return words;
}

// ----------------------------------------------------------------------------

int SampleTableEncoder::encodeMono(std::uint32_t* out, const std::int32_t* samples) noexcept
{
    return first_.encodeBlock(out, samples);
}

int SampleTableEncoder::encodeDual(std::uint32_t* out, const std::int32_t* first,
                                   const std::int32_t* second) noexcept
{
    // Each channel has its own encoder, so each predictor search continues from that channel's
    // previous block.
    const int w1 = first_.encodeBlock(out, first);
    if (w1 == 0)
        return 0;
    const int w2 = second_.encodeBlock(out + w1, second);
    return w2 == 0 ? 0 : w1 + w2;
}

int SampleTableEncoder::encodeMidSide(std::uint32_t* out, const std::int32_t* left,
                                      const std::int32_t* right) noexcept
{
    if (!fits24(left, kSampleTableBlock) || !fits24(right, kSampleTableBlock))
        return 0;
    std::int32_t mid[kSampleTableBlock];
    std::int32_t side[kSampleTableBlock];
    for (int i = 0; i < kSampleTableBlock; ++i)
    {
        // Both inputs are known to be 24-bit here, so neither sum nor difference overflows. The
        // halved difference stays within -2^23..2^23 - 1 and needs no check of its own.
        mid[i] = left[i] + right[i];
        side[i] = (left[i] - right[i]) >> 1;
    }
    // The mid channel reaches 25 bits: its first three samples are stored raw
    // in 24, the rest as residuals, which carry up to 32.
    if (!fits24(mid, 3))
        return 0;
    // Calls encode_ directly because encodeBlock would reject a mid sample of 25 bits.
    const int w1 = first_.encode_(out, mid);
    if (w1 == 0)
        return 0;
    const int w2 = second_.encode_(out + w1, side);
    return w2 == 0 ? 0 : w1 + w2;
}

void SampleTableEncoder::setSearchLevel(int level) noexcept
{
    first_.setSearchLevel(level);
    second_.setSearchLevel(level);
}

void SampleTableEncoder::reset() noexcept
{
    first_.reset();
    second_.reset();
}
