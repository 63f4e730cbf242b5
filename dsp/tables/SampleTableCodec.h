#pragma once

#include <cstddef>
#include <cstdint>

/** Lossless block codec of the library's stored integer sample tables.

    A table is a run of little-endian 32-bit words: the channel mode (1 mono,
    anything else stereo as mid and side), the samples per channel n, a float
    nothing reads, then ceil(n / 512) blocks. A stereo block is a mid channel
    block followed by a side channel block (M = L + R, S = (L - R) >> 1; the
    decoder rebuilds L = (M + 2S) >> 1 and R = (M - 2S) >> 1, so a decoded
    L - R is always even).

    A channel block is one bit stream, least significant bit first: 9 bits of
    W - 1 (W its length in words), 6 bits B (b = B - 64), 7 bits A (a = A - 63),
    three raw 24-bit samples, then 16 groups of 32 residuals, each group a 5-bit
    width k followed per residual by a prefix code of q in -8..7 and k raw bits
    r (e = q 2^k + r). The predictor, with d = -16 - a - b and 32-bit wrapping
    arithmetic, is x[n] = e[n] - ((b x[n-1] + a x[n-2] + d x[n-3]) >> 4); its
    weights always sum to one. The next block starts at word W.

    Decoded integers become floats times 2^-21 (2^23 -> 4.0). */

constexpr int kSampleTableBlock = 512;
constexpr int kSampleTableMaxBlockWords = 512;
constexpr std::uint32_t kSampleTableMono = 1;
constexpr std::uint32_t kSampleTableMidSide = 2;
constexpr int kSampleTableHeaderWords = 3;

enum class SampleTableStatus
{
    ok,
    truncatedHeader,   // fewer than three words
    negativeLength,    // n below 0
    outputTooSmall,    // n above the capacity of the outputs
    blockOutsideTable, // a block's header or its W words lie past the end of the table
    blockOverrun,      // a block's bit stream runs past its own W words
    residualTooWide,   // a code and its k bits do not fit the 32-bit look-ahead
};

/** A text for the status, for error reports. */
const char* sampleTableStatusText(SampleTableStatus status) noexcept;

/** The samples per channel a table declares, or -1 when it has no header. */
int sampleTableLength(const std::uint32_t* table, std::size_t tableWords) noexcept;

/** Decodes a whole table of tableWords words into left and right, each of
    capacity floats (a mono table is decoded into left and copied to right).
    Every read stays inside the table; a malformed table is reported and may
    leave the outputs partly written. Allocates nothing. */
SampleTableStatus decodeSampleTable(float* left, float* right, int capacity, const std::uint32_t* table,
                                    std::size_t tableWords) noexcept;

/** The bit reader and decoder of one channel block. Words past the block's
    end read as zeros (only the look-ahead ever touches them in a well-formed
    block); a consumption past the end is recorded as an overrun. */
class ChannelBlockDecoder
{
public:
    /** Starts a reader over words [block, block + available). */
    void start(const std::uint32_t* block, std::size_t available) noexcept;
    std::uint32_t readBits(int count) noexcept;
    /** The next 32 bits, nothing consumed. */
    std::uint32_t peekBits() noexcept;
    void skipBits(int count) noexcept;

    /** Decodes the block at `block` (of at most `available` words) into 512
        samples. Returns W, or 0 with status set when the block is malformed. */
    int decodeBlock(std::int32_t* out, const std::uint32_t* block, std::size_t available) noexcept;

    SampleTableStatus status() const noexcept { return status_; }

private:
    void refill_() noexcept;

    const std::uint32_t* next_ = nullptr;
    const std::uint32_t* end_ = nullptr;
    std::uint64_t buffer_ = 0;
    int buffered_ = 0;
    std::int64_t consumed_ = 0;
    std::int64_t limit_ = 0;
    SampleTableStatus status_ = SampleTableStatus::ok;
};

/** Two channel readers and the integer scratch of one table decode. */
class SampleTableDecoder
{
public:
    /** One channel block; returns its W, 0 when malformed. */
    int decodeMono(std::int32_t* out, const std::uint32_t* words, std::size_t available) noexcept;
    /** The mid block and the side block after it, rebuilt to left and right;
        returns the sum of both W, 0 when malformed. */
    int decodeMidSide(std::int32_t* left, std::int32_t* right, const std::uint32_t* words,
                      std::size_t available) noexcept;
    /** Two independent channel blocks; returns the sum of both W. */
    int decodeDual(std::int32_t* first, std::int32_t* second, const std::uint32_t* words,
                   std::size_t available) noexcept;

    SampleTableStatus status() const noexcept;

    std::int32_t scratch[2][kSampleTableBlock];

private:
    ChannelBlockDecoder first_;
    ChannelBlockDecoder second_;
    bool secondUsed_ = false;
};

/** Encoder of one channel: the block-to-block predictor state and the search
    that picks each block's coefficient pair. Levels 0 to 3 search stepwise
    from the previous block's pair (with coarse and fine grids at the higher
    levels), level 4 and above try every pair. */
class ChannelBlockEncoder
{
public:
    ChannelBlockEncoder() noexcept;

    void reset() noexcept;
    void setSearchLevel(int level) noexcept { level_ = level; }

    /** Writes one channel block of 512 samples (each within 24 bits) to out,
        which holds kSampleTableMaxBlockWords words. Returns W, or 0 when a
        sample lies outside 24 bits or the block would not fit 512 words
        (out is then not a valid block). */
    int encodeBlock(std::uint32_t* out, const std::int32_t* samples) noexcept;

    /** The cost in bits of coding the samples with the pair (b, a). */
    static int predictorCost(const std::int32_t* samples, int b, int a) noexcept;

private:
    friend class SampleTableEncoder;

    // encodeBlock without the range check: only the three raw samples must
    // fit 24 bits, the residuals may be wider.
    int encode_(std::uint32_t* out, const std::int32_t* samples) noexcept;
    void startOutput_(std::uint32_t* out) noexcept;
    void putBits_(std::uint32_t value, int count) noexcept;
    int flush_() noexcept;
    void searchPredictor_(const std::int32_t* samples) noexcept;
    void searchPredictorExhaustive_(const std::int32_t* samples) noexcept;

    std::uint32_t* out_ = nullptr;
    std::uint64_t accumulator_ = 0;
    int bits_ = 0;
    int written_ = 0;
    bool overflow_ = false;
    int blocks_ = 0;
    int b_ = -40;
    int a_ = 16;
    int level_ = 1;
};

/** The two channel encoders of a table. */
class SampleTableEncoder
{
public:
    /** out holds kSampleTableMaxBlockWords words; returns W, 0 on failure. */
    int encodeMono(std::uint32_t* out, const std::int32_t* samples) noexcept;
    /** Mid block then side block; out holds 2 * kSampleTableMaxBlockWords
        words. Returns the sum of both W, 0 when a sample or the mid of the
        first three samples does not fit 24 bits or a block overflows. */
    int encodeMidSide(std::uint32_t* out, const std::int32_t* left, const std::int32_t* right) noexcept;
    /** Two independent blocks; out as for encodeMidSide. */
    int encodeDual(std::uint32_t* out, const std::int32_t* first, const std::int32_t* second) noexcept;
    void setSearchLevel(int level) noexcept;
    void reset() noexcept;

private:
    ChannelBlockEncoder first_;
    ChannelBlockEncoder second_;
};
