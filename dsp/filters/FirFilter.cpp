/*
 * Convolves blocks with a tap set that is stored, passed per call or blended from two sets. Each
 * process variant appends the block to the history, computes one dot product per output and then
 * moves the newest inputs to the front for the next call. The input is copied before any output is
 * written, so out and in may be the same block. The filter owns its three buffers and replaces
 * them together.
 */
#include "dsp/filters/FirFilter.h"

#include "dsp/blocks/AlignedMemory.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{
float* allocateFloats(int count) noexcept
{
    return static_cast<float*>(alignedMalloc(sizeof(float) * static_cast<size_t>(count)));
}
} // namespace

FirFilter::FirFilter()
{
    const float zeros[kDefaultTaps] = {};
    // taps_ is still 0, so this call allocates and builds the weights. On failure setCoefficients
    // has released its own allocations, so throwing here leaks nothing.
    if (!setCoefficients(kDefaultTaps, zeros))
        throw std::bad_alloc();
}

FirFilter::~FirFilter()
{
    alignedFree(history_);
    alignedFree(coefficients_);
    alignedFree(weights_);
}

bool FirFilter::setCoefficients(int taps, const float* values)
{
    if (taps < 1)
        return false;
    // With an unchanged count the buffers and the history stay, so new coefficients can be set in
    // mid-signal.
    if (taps != taps_)
    {
        // The filter uses taps - 1 old inputs plus one block, which leaves one element spare.
        float* history = allocateFloats(taps + kBlockSize);
        float* coefficients = allocateFloats(taps);
        float* weights = allocateFloats(taps);
        // No member changes until all three allocations have succeeded.
        if (history == nullptr || coefficients == nullptr || weights == nullptr)
        {
            alignedFree(history);
            alignedFree(coefficients);
            alignedFree(weights);
            return false;
        }
        alignedFree(history_);
        alignedFree(coefficients_);
        alignedFree(weights_);
        history_ = history;
        coefficients_ = coefficients;
        weights_ = weights;
        taps_ = taps;
        std::memset(history_, 0, sizeof(float) * static_cast<size_t>(taps + kBlockSize));
        for (int i = 0; i < taps; ++i)
            weights_[i] = 1.0f;
        // For 16 taps quarter is 4, and i = 0 to 3 gives w of about 1, 0.85, 0.5 and 0.15, written
        // to taps 3, 2, 1, 0 and to 12, 13, 14, 15. Below 4 taps quarter is 0 and the weights stay
        // 1.
        const int quarter = taps / 4;
        for (int i = 0; i < quarter; ++i)
        {
            const float w =
                (std::cos(static_cast<float>(i) * 3.1415f / static_cast<float>(quarter)) + 1.0f) * 0.5f;
            weights_[quarter - i - 1] = w;
            weights_[i + 3 * quarter] = w;
        }
    }
    // History runs from oldest to newest, so values[0], the tap for the newest input, goes last.
    for (int i = 0; i < taps; ++i)
        coefficients_[i] = values[taps - i - 1];
    return true;
}

void FirFilter::clear() noexcept
{
    // push_ overwrites everything from index taps_ - 1 on, so the rest of the buffer needs no
    // clearing.
    std::memset(history_, 0, sizeof(float) * static_cast<size_t>(taps_));
}

void FirFilter::push_(const SampleBlock& in) noexcept
{
    // With 16 taps the block lands at 15 to 46; output 0 then reads 0 to 15 and output 31 reads 31
    // to 46, each window ending at its own input.
    std::memcpy(history_ + taps_ - 1, in.data(), sizeof(float) * kBlockSize);
}

void FirFilter::shiftHistory_() noexcept
{
    // The ranges overlap once taps_ - 1 exceeds kBlockSize, hence memmove.
    std::memmove(history_, history_ + kBlockSize, sizeof(float) * static_cast<size_t>(taps_ - 1));
}

namespace
{
// Sum over k < taps of tap(k) x[k], four taps per pass.
template <typename Tap> float dotProduct(const float* x, int taps, Tap tap) noexcept
{
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
    int k = 0;
    for (; k + 4 <= taps; k += 4)
    {
        s0 += tap(k) * x[k];
        s1 += tap(k + 1) * x[k + 1];
        s2 += tap(k + 2) * x[k + 2];
        s3 += tap(k + 3) * x[k + 3];
    }
    // Takes the up to three taps left over: 18 taps make four full passes and leave k = 16 and 17.
    for (; k < taps; ++k)
        s0 += tap(k) * x[k];
    return (s0 + s1) + (s2 + s3);
}
} // namespace

void FirFilter::process(SampleBlock& out, const SampleBlock& in) noexcept
{
    push_(in);
    const float* c = coefficients_;
    for (int n = 0; n < kBlockSize; ++n)
        out[n] = dotProduct(history_ + n, taps_, [c](int k) { return c[k]; });
    shiftHistory_();
}

void FirFilter::processWith(SampleBlock& out, const SampleBlock& in, const float* h) noexcept
{
    push_(in);
    const int last = taps_ - 1;
    for (int n = 0; n < kBlockSize; ++n)
        out[n] = dotProduct(history_ + n, taps_, [h, last](int k) { return h[last - k]; });
    shiftHistory_();
}

void FirFilter::processCrossfade(SampleBlock& out, const SampleBlock& in, const float* from,
                                 const float* to) noexcept
{
    push_(in);
    const int last = taps_ - 1;
    for (int n = 0; n < kBlockSize; ++n)
    {
        // t ends at 31/32, so the blend stops just short of the second set; a following call that
        // passes that set as from continues at t = 0.
        const float t = static_cast<float>(n) / static_cast<float>(kBlockSize);
        const float* w = weights_;
        out[n] = dotProduct(history_ + n, taps_,
                            [=](int k) { return ((1.0f - t) * from[last - k] + t * to[last - k]) * w[k]; });
    }
    shiftHistory_();
}
