/*
 * Delays a signal through a power-of-two ring and sums several taps of it. process stores the new
 * block first and then reads the taps, which is why a tap of delay 0 hears the current input. The
 * write position moves in steps of 32 and wraps by masking, so the block write can be one plain
 * copy. allocate has to succeed before any sound comes out, and clear should follow it because new
 * memory is not zeroed.
 */
#include "dsp/delays/MultiTapDelay.h"

#include "dsp/blocks/AlignedMemory.h"

#include <algorithm>
#include <cstring>

MultiTapDelay::~MultiTapDelay()
{
    release();
}

bool MultiTapDelay::allocate(int size)
{
    // Freeing first means a failed allocation leaves size 0 and no ring, a state that process and
    // readDelayed answer with silence.
    release();
    int rounded = kBlockSize;
    // A request for 100 samples gives 128; requests above 2^28 get a ring of 2^28.
    while (rounded < size && rounded < (1 << 28))
        rounded <<= 1;
    ring_ = static_cast<float*>(alignedMalloc(sizeof(float) * static_cast<size_t>(rounded)));
    if (ring_ == nullptr)
        return false;
    size_ = rounded;
    writePosition_ = 0;
    return true;
}

void MultiTapDelay::release() noexcept
{
    alignedFree(ring_);
    ring_ = nullptr;
    size_ = 0;
    writePosition_ = 0;
}

void MultiTapDelay::clear() noexcept
{
    writePosition_ = 0;
    if (ring_ != nullptr)
        std::memset(ring_, 0, sizeof(float) * static_cast<size_t>(size_));
}

int MultiTapDelay::clampedTapDelay_(int delay) const noexcept
{
    // A tap's window starts after the newest block and ends at or before the
    // newest sample; longer delays would read the block just written.
    return std::clamp(delay, 0, size_ - kBlockSize);
}

void MultiTapDelay::setTaps(int count, const int* delays, const float* gains) noexcept
{
    tapCount_ = std::clamp(count, 0, kMaxTaps);
    for (int i = 0; i < tapCount_; ++i)
    {
        // Delays are stored as given and clamped on use, so taps may be set before the ring exists
        // or changes size.
        tapDelays_[i] = delays[i];
        tapGains_[i] = gains[i];
    }
}

void MultiTapDelay::read_(float* out, int start) const noexcept
{
    const int mask = size_ - 1;
    for (int k = 0; k < kBlockSize; ++k)
        out[k] = ring_[(start + k) & mask];
}

int MultiTapDelay::process(SampleBlock& out, const SampleBlock& in) noexcept
{
    float* o = out.data();
    // The output is cleared before the input is read, so out and in must be different blocks.
    std::memset(o, 0, sizeof(float) * kBlockSize);
    if (ring_ == nullptr)
        return 0;
    std::memcpy(ring_ + writePosition_, in.data(), sizeof(float) * kBlockSize);
    const int mask = size_ - 1;
    for (int t = 0; t < tapCount_; ++t)
    {
        // Adding size_ keeps the index positive. With size 128 and write position 0, delay 40
        // starts at 88 and is read straight, while delay 20 starts at 108 and wraps after 20
        // samples.
        const int start = (writePosition_ + size_ - clampedTapDelay_(tapDelays_[t])) & mask;
        const float g = tapGains_[t];
        if (start + kBlockSize <= size_)
        {
            const float* src = ring_ + start;
            for (int k = 0; k < kBlockSize; ++k)
                o[k] += g * src[k];
        }
        else
        {
            for (int k = 0; k < kBlockSize; ++k)
                o[k] += g * ring_[(start + k) & mask];
        }
    }
    const int next = writePosition_ + kBlockSize;
    writePosition_ = next & mask;
    return next;
}

void MultiTapDelay::readDelayed(SampleBlock& out, int delay) const noexcept
{
    if (ring_ == nullptr)
    {
        std::memset(out.data(), 0, sizeof(float) * kBlockSize);
        return;
    }
    // The write position has already moved past the last block here, so delay 32 returns that
    // block, unlike a tap, where delay 0 does. Delays 0 and size both give the oldest block.
    read_(out.data(), (writePosition_ + size_ - std::clamp(delay, 0, size_)) & (size_ - 1));
}
