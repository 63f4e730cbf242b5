/*
 * Keeps past samples in a ring whose power-of-two size lets a bit mask wrap every index. The block
 * readers expect writeBlock to have run first: they step back one block from the advanced write
 * position, so delay 0 in the plain reader returns the block just written. Gliding readers take a
 * start delay in 1/8192 samples and return where they ended, which the caller passes in as the
 * next start. After clear, validStart_ marks the oldest slot inside the delay and moves along with
 * the writes.
 */
#include "dsp/delays/DelayItem.h"

#include "dsp/blocks/AlignedMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{

constexpr int kFraction = 8192;
constexpr float kFractionScale = 1.0f / 8192.0f;

// A request of 1600 gives 2048, while an exact power such as 16384 is kept.
int powerOfTwoAtLeast(int value) noexcept
{
    int size = 1;
    while (size < value)
        size *= 2;
    return size;
}

} // namespace

DelayItem::DelayItem(int maxDelay)
    : buffer_(nullptr), size_(powerOfTwoAtLeast(std::max(maxDelay, kBlockSize))), mask_(0)
{
    mask_ = size_ - 1;
    buffer_ = static_cast<float*>(alignedMalloc(sizeof(float) * static_cast<size_t>(size_)));
    if (buffer_ == nullptr)
        throw std::bad_alloc();
    std::memset(buffer_, 0, sizeof(float) * static_cast<size_t>(size_));
    // setDelay may write to the ring, so the mask and buffer must be ready before it.
    setDelay(size_ / 2);
    writePos_ = delay_;
}

DelayItem::~DelayItem()
{
    alignedFree(secondBuffer_);
    alignedFree(buffer_);
}

void DelayItem::clear() noexcept
{
    cleared_ = true;
    std::memset(buffer_, 0, sizeof(float) * static_cast<size_t>(size_));
    if (secondBuffer_ != nullptr)
        std::memset(secondBuffer_, 0, sizeof(float) * static_cast<size_t>(size_));
    validStart_ = 0;
    // Starting delay_ slots ahead of validStart_ = 0 sets up the distance that writeBlock and
    // setDelay preserve.
    writePos_ = delay_;
}

void DelayItem::setDelay(int samples) noexcept
{
    const int d = std::clamp(samples, 0, size_ - 1);
    if (deferDelay)
    {
        pendingDelay = d;
        return;
    }
    if (!cleared_)
    {
        delay_ = d;
        return;
    }
    // A longer delay would expose slots outside the old window, so they are zeroed. With size
    // 2048, write position 100 and delay 100, a change to 150 clears slots 1998 to 2047.
    const int readStart = (size_ + writePos_ - d) & mask_;
    if (d >= delay_)
        for (int i = readStart; i != validStart_; i = (i + 1) & mask_)
            buffer_[i] = 0.0f;
    validStart_ = readStart;
    delay_ = d;
}

int DelayItem::writeBlock(const float* in) noexcept
{
    // The copy splits at the ring's end: at position 2040 of 2048, 8 samples go there and 24 to
    // the front. Without a wrap the second copy has length 0.
    const int first = std::min(kBlockSize, size_ - writePos_);
    std::memcpy(buffer_ + writePos_, in, sizeof(float) * static_cast<size_t>(first));
    std::memcpy(buffer_, in + first, sizeof(float) * static_cast<size_t>(kBlockSize - first));
    writePos_ = (writePos_ + kBlockSize) & mask_;
    validStart_ = (validStart_ + kBlockSize) & mask_;
    return writePos_;
}

void DelayItem::readBlock(float* out, int d) const noexcept
{
    // Delays up to size_ - 32 give a whole block of old samples; beyond that the window runs into
    // the newest ones.
    const int start = (size_ + writePos_ - d - kBlockSize) & mask_;
    const int first = std::min(kBlockSize, size_ - start);
    std::memcpy(out, buffer_ + start, sizeof(float) * static_cast<size_t>(first));
    std::memcpy(out + first, buffer_, sizeof(float) * static_cast<size_t>(kBlockSize - first));
}

void DelayItem::readBlockFeedback(float* out, int d, float gain) const noexcept
{
    const int start = (size_ + writePos_ - d - kBlockSize) & mask_;
    for (int n = 0; n < kBlockSize; ++n)
        out[n] += gain * buffer_[(start + n) & mask_];
}

template <bool Add> int DelayItem::readLinear_(float* out, int start, float target, float gain) const noexcept
{
    // From 100 to 101 samples the step is 8192 / 32 = 256; at n = 16 the delay is 100.5, so two
    // neighbours are mixed equally.
    const int step = (static_cast<int>(target * kFraction) - start) / kBlockSize;
    for (int n = 0; n < kBlockSize; ++n)
    {
        const int d = start + n * step;
        const int i = (writePos_ - kBlockSize + n - (d >> 13)) & mask_;
        const float t = static_cast<float>(d & (kFraction - 1)) * kFractionScale;
        const float value = (1.0f - t) * buffer_[i] + t * buffer_[(i - 1) & mask_];
        if (Add)
            out[n] += gain * value;
        else
            out[n] = gain * value;
    }
    // Returns the delay actually reached, not the target, because the truncated step can fall
    // short of it.
    return start + kBlockSize * step;
}

int DelayItem::readBlockLinear(float* out, int start, float target, float gain) const noexcept
{
    return readLinear_<false>(out, start, target, gain);
}

int DelayItem::readBlockLinearAdd(float* out, int start, float target, float gain) const noexcept
{
    return readLinear_<true>(out, start, target, gain);
}

int DelayItem::readBlockModulated(float* out, int start, float target, float gain) const noexcept
{
    const int step = (static_cast<int>(target * kFraction) - start) / kBlockSize;
    for (int n = 0; n < kBlockSize; ++n)
    {
        const int d = start + n * step;
        // The extra 3 samples of delay keep the newer neighbour i + 1 behind the write position,
        // even at delay 0.
        const int i = (writePos_ - kBlockSize - 3 + n - (d >> 13)) & mask_;
        const float t = static_cast<float>(d & (kFraction - 1)) * kFractionScale;
        const float p0 = buffer_[(i + 1) & mask_];
        const float p1 = buffer_[i];
        const float p2 = buffer_[(i - 1) & mask_];
        const float p3 = buffer_[(i - 2) & mask_];
        // Catmull-Rom cubic: t = 0 gives p1 and t near 1 approaches p2, with p0 and p3 shaping the
        // slopes.
        const float value =
            ((p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3 + ((p3 - p0) * 0.5f + (p1 - p2) * 1.5f) * t) * t +
             (p2 - p0) * 0.5f) *
                t +
            p1;
        out[n] = gain * value;
    }
    return start + kBlockSize * step;
}

unsigned nextPrimeLength(unsigned n) noexcept
{
    static constexpr unsigned kPrimes[] = {3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41,
                                           43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97};
    n |= 1u;
    auto divisible = [](unsigned value)
    {
        for (unsigned p : kPrimes)
            if (value % p == 0)
                return true;
        return false;
    };
    // Below 10000, an odd number above 1 with no factor up to 97 is prime, as 101 squared is
    // 10201. The table's primes divide themselves, so inputs 2 to 97 all give 101. From 10000 on,
    // the input is only made odd.
    while (n < 10000u && divisible(n))
        n += 2;
    return n;
}
