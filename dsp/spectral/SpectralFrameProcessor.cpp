/*
 * Turns a stream of blocks into overlapping windowed spectra and back. analyse fills a ring and
 * advances hopPosition_; synthesize reads that same counter to decide whether a new frame is due
 * and which part of the overlap-add buffer to output, so it must follow analyse for each block.
 * Both share fftBuffer_, which holds the spectrum between the two calls.
 */
#include "dsp/spectral/SpectralFrameProcessor.h"

#include "dsp/blocks/BlockOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
int powerOfTwoAtLeast(int value, int minimum) noexcept
{
    int p = minimum;
    while (p < value && p < (1 << 24))
        p <<= 1;
    return p;
}
} // namespace

SpectralFrameProcessor::SpectralFrameProcessor(int frameSize, int overlap, int zeroPad)
    : n_(powerOfTwoAtLeast(frameSize, kBlockSize)), zeroPad_(zeroPad != 0 ? 1 : 0), mask_(n_ - 1)
{
    // hop = N / overlap, rounded up to a power of two of at least one block.
    hop_ = std::clamp(powerOfTwoAtLeast(n_ / std::max(overlap, 1), kBlockSize), kBlockSize, n_);
    hopMask_ = hop_ - 1;
    const int fftSize = zeroPad_ ? 2 * n_ : n_;
    transform_ = std::make_unique<FFTransform>(fftSize);
    ring_.assign(static_cast<size_t>(n_), 0.0f);
    fftBuffer_.assign(static_cast<size_t>(fftSize), 0.0f);
    // Zero padding centres the frame with N / 2 zeros on each side. The pointer stays valid
    // because fftBuffer_ is not resized afterwards.
    frame_ = fftBuffer_.data() + (zeroPad_ ? n_ / 2 : 0);
    overlapAdd_.assign(static_cast<size_t>(n_), 0.0f);
    window_.assign(static_cast<size_t>(n_), 0.0f);
    const int half = n_ / 2;
    for (int i = 0; i < half; ++i)
    {
        const float w = 0.25f * (std::cos(static_cast<float>(i) * 3.1415f / static_cast<float>(half)) + 1.0f);
        window_[static_cast<size_t>(half - 1 - i)] = w;
        window_[static_cast<size_t>(half + i)] = w;
    }
    reset();
}

void SpectralFrameProcessor::reset() noexcept
{
    std::fill(ring_.begin(), ring_.end(), 0.0f);
    std::fill(overlapAdd_.begin(), overlapAdd_.end(), 0.0f);
    writePosition_ = 0;
    hopPosition_ = 0;
}

float* SpectralFrameProcessor::analyse(const float* in, int count) noexcept
{
    count = std::clamp(count, 0, kBlockSize);
    for (int i = 0; i < count; ++i)
        ring_[static_cast<size_t>((writePosition_ + i) & mask_)] = in[i];
    hopPosition_ = (hopPosition_ + count) & hopMask_;
    writePosition_ = (writePosition_ + count) & mask_;
    // A frame is due only when the position lands exactly on zero, so the counts must add up to
    // whole hops.
    if (hopPosition_ != 0)
        return nullptr;
    // writePosition now names the oldest sample.
    for (int i = 0; i < n_; ++i)
        frame_[i] =
            ring_[static_cast<size_t>((writePosition_ + i) & mask_)] * window_[static_cast<size_t>(i)];
    if (zeroPad_)
    {
        std::fill(fftBuffer_.begin(), fftBuffer_.begin() + n_ / 2, 0.0f);
        std::fill(fftBuffer_.end() - n_ / 2, fftBuffer_.end(), 0.0f);
    }
    transform_->forward(fftBuffer_.data());
    return fftBuffer_.data();
}

void SpectralFrameProcessor::synthesize(float* out, const float* spectrum) noexcept
{
    if (hopPosition_ == 0)
    {
        // The caller may have edited the buffer in place; copying it onto itself would be an
        // overlapping memcpy.
        if (spectrum != nullptr && spectrum != fftBuffer_.data())
            std::memcpy(fftBuffer_.data(), spectrum, sizeof(float) * fftBuffer_.size());
        transform_->inverse(fftBuffer_.data());
        for (int i = 0; i < n_; ++i)
            frame_[i] *= window_[static_cast<size_t>(i)];
        // Drops the hop already played and opens a cleared one at the end before the new frame is
        // added. The first hop_ samples are then final, since later frames are added only after
        // another shift.
        std::memmove(overlapAdd_.data(), overlapAdd_.data() + hop_,
                     sizeof(float) * static_cast<size_t>(n_ - hop_));
        std::fill(overlapAdd_.end() - hop_, overlapAdd_.end(), 0.0f);
        for (int i = 0; i < n_; ++i)
            overlapAdd_[static_cast<size_t>(i)] += frame_[i];
    }
    std::memcpy(out, overlapAdd_.data() + hopPosition_, sizeof(float) * kBlockSize);
}
