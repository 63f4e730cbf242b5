#pragma once

#include "dsp/blocks/SampleBlock.h"

/** A delay line on a power-of-two ring of floats, written and read 32 samples
    at a time. Reads take an integer delay, or a delay ramped across the block
    in fixed point with 13 fraction bits (linear or Catmull-Rom interpolation),
    so modulated delays glide per sample with an integer addition.

    Every index is masked, so any delay wraps inside the ring; owners keep
    delays below size - 32 so a block read does not overlap the block being
    written. The owner clears the line before use: from then on a longer delay
    zeroes the part of the ring it newly exposes, so nothing written before the
    change at a shorter delay, or before the clear, becomes audible. */
class DelayItem
{
public:
    /** The ring holds the smallest power of two not below maxDelay. */
    explicit DelayItem(int maxDelay);
    virtual ~DelayItem();

    DelayItem(const DelayItem&) = delete;
    DelayItem& operator=(const DelayItem&) = delete;

    void clear() noexcept;
    /** Limited to size - 1; only recorded while deferDelay is set. */
    void setDelay(int samples) noexcept;

    /** Stores 32 samples; returns the new write position. */
    int writeBlock(const float* in) noexcept;

    /** out = the input delayed by exactly d samples (after this block's
        write; d = 0 returns the block just written). */
    void readBlock(float* out, int d) const noexcept;
    /** out += gain x delayed. */
    void readBlockFeedback(float* out, int d, float gain) const noexcept;

    /** Ramped reads: start is the delay x 8192 at the first sample, target the
        delay in samples at the end of the ramp; the step per sample is
        (trunc(target x 8192) - start) / 32. They return the delay x 8192
        reached after 32 samples, the start of the next block. */
    int readBlockLinear(float* out, int start, float target, float gain) const noexcept;
    int readBlockLinearAdd(float* out, int start, float target, float gain) const noexcept;
    /** Catmull-Rom read, 3 samples later than the linear reads. */
    int readBlockModulated(float* out, int start, float target, float gain) const noexcept;

    int size() const noexcept { return size_; }
    int delay() const noexcept { return delay_; }

    float feedback = 0.5f;
    bool deferDelay = false;
    int pendingDelay = -1;

protected:
    float* buffer_;
    float* secondBuffer_ = nullptr;
    int size_;
    int mask_;
    int delay_ = 0;
    int writePos_ = 0;
    int validStart_ = 0;
    bool cleared_ = false;

private:
    template <bool Add> int readLinear_(float* out, int start, float target, float gain) const noexcept;
};

/** A DelayItem with SampleBlock entry points. */
class BasicDelay : public DelayItem
{
public:
    explicit BasicDelay(int maxDelay) : DelayItem(maxDelay) {}

    int writeBlock(const SampleBlock& in) noexcept { return DelayItem::writeBlock(in.data()); }
    void readBlock(SampleBlock& out, int d) const noexcept { DelayItem::readBlock(out.data(), d); }
    void readBlockFeedback(SampleBlock& out, int d, float gain) const noexcept
    {
        DelayItem::readBlockFeedback(out.data(), d, gain);
    }
    int readBlockModulated(SampleBlock& out, int start, float target, float gain) const noexcept
    {
        return DelayItem::readBlockModulated(out.data(), start, target, gain);
    }
};

/** The first odd number from n on that no odd prime from 3 to 97 divides
    (the search stops at 10000): lengths for delay lines whose echoes should
    not line up. */
unsigned nextPrimeLength(unsigned n) noexcept;
