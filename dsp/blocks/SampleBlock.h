#pragma once

#include "dsp/blocks/BlockOperations.h"

#include <cstdint>

class SampleBlock;

// Records of the lazy operator layer: `a + b`, `a - b`, `a * b` and
// `a * gain` only remember their operands; assigning or adding the record to a
// block performs the one matching kernel, so no temporary block is built.
struct BlockSum
{
    const SampleBlock& a;
    const SampleBlock& b;
};

struct BlockDifference
{
    const SampleBlock& a;
    const SampleBlock& b;
};

struct BlockProduct
{
    const SampleBlock& a;
    const SampleBlock& b;
};

struct ScaledBlock
{
    const SampleBlock& block;
    float gain;
};

/** One channel's 32 single-precision samples: the unit of all processing.

    The samples sit inside the object (no heap memory) in a raw storage of 36
    floats; the data pointer is the storage address plus 16 bytes rounded down
    to a multiple of 16, so the samples start on a 16-byte boundary wherever the
    object itself is placed and vector loads on them are aligned. Copying a
    block copies its samples; the data pointer always names the object's own
    storage. */
class SampleBlock
{
public:
    static constexpr int kFillZeros = 0;
    static constexpr int kFillOnes = 1;
    static constexpr int kFillNoise = 2;

    SampleBlock() noexcept;
    SampleBlock(const SampleBlock& other) noexcept;
    SampleBlock& operator=(const SampleBlock& other) noexcept;

    float* data() noexcept { return data_; }
    const float* data() const noexcept { return data_; }

    float at(int index) const noexcept { return data_[index]; }
    float& operator[](int index) noexcept { return data_[index]; }
    float operator[](int index) const noexcept { return data_[index]; }

    /** Kind 0: zeros; 1: ones; 2: white noise in [-1, 1] from the process-wide
        generator (advances noiseSeed by 32 steps); any other kind: zeros. */
    void fill(int kind) noexcept;

    /** True when some sample is subnormal (non-zero with a zero exponent). */
    bool hasDenormal() const noexcept;

    float peak() const noexcept { return blockPeak(data_); }
    float sumOfSquares() const noexcept { return blockSumOfSquares(data_); }

    SampleBlock& abs() noexcept
    {
        blockAbs(data_);
        return *this;
    }

    SampleBlock& operator+=(const SampleBlock& other) noexcept
    {
        blockAdd(data_, other.data_);
        return *this;
    }

    SampleBlock& operator-=(const SampleBlock& other) noexcept
    {
        blockSubtract(data_, other.data_);
        return *this;
    }

    SampleBlock& operator*=(const SampleBlock& other) noexcept
    {
        blockMultiply(data_, other.data_);
        return *this;
    }

    SampleBlock& operator*=(float gain) noexcept
    {
        blockScale(data_, gain);
        return *this;
    }

    SampleBlock& operator+=(const ScaledBlock& scaled) noexcept;
    SampleBlock& operator=(const BlockSum& sum) noexcept;
    SampleBlock& operator=(const BlockDifference& difference) noexcept;
    SampleBlock& operator=(const BlockProduct& product) noexcept;
    SampleBlock& operator=(const ScaledBlock& scaled) noexcept;

private:
    float storage_[kBlockSize + 4];
    float* data_;
};

inline BlockSum operator+(const SampleBlock& a, const SampleBlock& b) noexcept
{
    return {a, b};
}
inline BlockDifference operator-(const SampleBlock& a, const SampleBlock& b) noexcept
{
    return {a, b};
}
inline BlockProduct operator*(const SampleBlock& a, const SampleBlock& b) noexcept
{
    return {a, b};
}
inline ScaledBlock operator*(const SampleBlock& block, float gain) noexcept
{
    return {block, gain};
}
inline ScaledBlock operator*(float gain, const SampleBlock& block) noexcept
{
    return {block, gain};
}

inline SampleBlock& SampleBlock::operator+=(const ScaledBlock& scaled) noexcept
{
    blockMultiplyAdd(data_, scaled.block.data(), scaled.gain);
    return *this;
}

inline SampleBlock& SampleBlock::operator=(const BlockSum& sum) noexcept
{
    blockAddInto(data_, sum.a.data(), sum.b.data());
    return *this;
}

inline SampleBlock& SampleBlock::operator=(const BlockDifference& difference) noexcept
{
    blockSubtractInto(data_, difference.a.data(), difference.b.data());
    return *this;
}

inline SampleBlock& SampleBlock::operator=(const BlockProduct& product) noexcept
{
    blockMultiplyInto(data_, product.a.data(), product.b.data());
    return *this;
}

inline SampleBlock& SampleBlock::operator=(const ScaledBlock& scaled) noexcept
{
    blockScaleInto(data_, scaled.block.data(), scaled.gain);
    return *this;
}

inline void blockCopy(SampleBlock& dst, const SampleBlock& src) noexcept
{
    std::memcpy(dst.data(), src.data(), sizeof(float) * kBlockSize);
}

// Copies 32 floats of any alignment into the block.
inline void blockCopyFrom(SampleBlock& dst, const float* src) noexcept
{
    std::memcpy(dst.data(), src, sizeof(float) * kBlockSize);
}

// Block-object forms of the kernels, passing the data pointers on unchanged.
inline void blockScale(SampleBlock& x, float gain) noexcept
{
    blockScale(x.data(), gain);
}
inline void blockMultiply(SampleBlock& dst, const SampleBlock& src) noexcept
{
    blockMultiply(dst.data(), src.data());
}
inline void blockMultiplyInto(SampleBlock& dst, const SampleBlock& a, const SampleBlock& b) noexcept
{
    blockMultiplyInto(dst.data(), a.data(), b.data());
}
inline void blockMaxAbs(SampleBlock& dst, const SampleBlock& src) noexcept
{
    blockMaxAbs(dst.data(), src.data());
}
inline void blockMaxAbsInto(SampleBlock& dst, const SampleBlock& a, const SampleBlock& b) noexcept
{
    blockMaxAbsInto(dst.data(), a.data(), b.data());
}
inline void blockLerp(SampleBlock& dst, const SampleBlock& target, float t) noexcept
{
    blockLerp(dst.data(), target.data(), t);
}
inline void blockSubtract(SampleBlock& dst, const SampleBlock& src) noexcept
{
    blockSubtract(dst.data(), src.data());
}
inline void blockMultiplyAdd(SampleBlock& dst, const SampleBlock& src, float gain) noexcept
{
    blockMultiplyAdd(dst.data(), src.data(), gain);
}
inline void blockAdd(SampleBlock& dst, const SampleBlock& src) noexcept
{
    blockAdd(dst.data(), src.data());
}
inline void blockMultiplyAddInto(SampleBlock& dst, const SampleBlock& addend, const SampleBlock& src,
                                 float gain) noexcept
{
    blockMultiplyAddInto(dst.data(), addend.data(), src.data(), gain);
}
inline void blockScaleInto(SampleBlock& dst, const SampleBlock& src, float gain) noexcept
{
    blockScaleInto(dst.data(), src.data(), gain);
}
inline void blockSubtractInto(SampleBlock& dst, const SampleBlock& a, const SampleBlock& b) noexcept
{
    blockSubtractInto(dst.data(), a.data(), b.data());
}
inline void blockAddInto(SampleBlock& dst, const SampleBlock& a, const SampleBlock& b) noexcept
{
    blockAddInto(dst.data(), a.data(), b.data());
}
inline void blockAddScalar(SampleBlock& x, float c) noexcept
{
    blockAddScalar(x.data(), c);
}
inline void blockGainRamp(SampleBlock& x, float from, float to) noexcept
{
    blockGainRamp(x.data(), from, to);
}
inline void blockGainRampTo(SampleBlock& x, float to, float from) noexcept
{
    blockGainRampTo(x.data(), to, from);
}
inline void blockAbs(SampleBlock& x) noexcept
{
    blockAbs(x.data());
}
inline void blockClampToUnit(SampleBlock& x) noexcept
{
    blockClampToUnit(x.data());
}
inline float blockPeak(const SampleBlock& x) noexcept
{
    return blockPeak(x.data());
}
inline float blockSumOfSquares(const SampleBlock& x) noexcept
{
    return blockSumOfSquares(x.data());
}
inline void blockFromInt16(SampleBlock& dst, const std::int16_t* src) noexcept
{
    blockFromInt16(dst.data(), src);
}
inline void blockFromInt32(SampleBlock& x) noexcept
{
    blockFromInt32(x.data());
}

// State of the process-wide linear congruential noise generator
// (seed * 1103515245 + 12345, 32-bit wrapping); starts at 1. Fill kind 2 and
// the random LFO waveform advance it; the audio path only uses it there.
extern std::uint32_t noiseSeed;

// Noise in [-1e-10, 1e-10], built once at library load from the first noise
// fill after seed 1 and never written again. Adding it to a signal keeps
// recursive filters out of subnormal numbers during silence.
extern const SampleBlock denormalNoiseBlock;
