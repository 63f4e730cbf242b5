#pragma once

#include "dsp/blocks/SampleBlock.h"

/** A mono delay line with up to 32 taps, each with its own delay in samples
    and gain, summed into one output block per input block. The ring length is
    a power of two of at least 32 samples; blocks are written at multiples of
    32, so a block never straddles the end of the ring, while a tap's window
    may and then wraps. Taps read after the current block is written: delay 0
    returns the current input, delay 32 the previous block.

    Tap counts are clamped to 0 .. 32 and tap delays to 0 .. size - 32 (a
    longer one would read the block just written); a ring size that is not a
    power of two of at least 32 is rounded up to one. Without a ring the
    outputs are silent. */
class MultiTapDelay
{
public:
    static constexpr int kMaxTaps = 32;

    MultiTapDelay() = default;
    ~MultiTapDelay();
    MultiTapDelay(const MultiTapDelay&) = delete;
    MultiTapDelay& operator=(const MultiTapDelay&) = delete;

    /** Allocates a ring of (at least) size samples, not cleared; returns
        false when the memory is not available. */
    bool allocate(int size);
    void release() noexcept;
    /** Zeroes the ring and rewinds the write position. */
    void clear() noexcept;

    void setTaps(int count, const int* delays, const float* gains) noexcept;

    /** Records the input and writes the sum of the taps; returns the write
        position after the block, before it wraps. */
    int process(SampleBlock& out, const SampleBlock& in) noexcept;
    /** Copies the 32 samples that start delay samples before the write
        position (delay clamped to 0 .. size); the ring is unchanged. */
    void readDelayed(SampleBlock& out, int delay) const noexcept;

    int size() const noexcept { return size_; }
    int tapCount() const noexcept { return tapCount_; }
    int tapDelay(int tap) const noexcept { return tapDelays_[tap]; }
    int writePosition() const noexcept { return writePosition_; }

private:
    int clampedTapDelay_(int delay) const noexcept;
    void read_(float* out, int start) const noexcept;

    int tapDelays_[kMaxTaps] = {};
    float tapGains_[kMaxTaps] = {};
    int size_ = 0;
    int tapCount_ = 0;
    int writePosition_ = 0;
    float* ring_ = nullptr;
};
