#pragma once

#include "dsp/spectral/FFTransform.h"

#include <memory>
#include <vector>

/** A windowed short-time transform with overlap-add resynthesis for
    block-wise spectral processing. Each hop, analyse returns the spectrum of
    the last N input samples (raised-cosine window of peak 0.5, optionally
    zero-padded to 2N), which the caller may change in place before
    synthesize transforms it back, windows it again and adds it into the
    output. With both windows of peak 0.5 the resynthesis gain is the sum of
    the squared window over the overlapping frames (0.375 at overlap 4);
    the output lags the input by N - 32 samples.

    Both calls take 32-sample blocks, analyse first. The frame size is
    rounded up to a power of two of at least 32 and the overlap limited so
    that a hop is a power of two of at least 32 samples. Only the
    constructor allocates. */
class SpectralFrameProcessor
{
public:
    SpectralFrameProcessor(int frameSize, int overlap, int zeroPad);

    void reset() noexcept;

    /** Records count (at most 32) samples; at the end of a hop returns the
        packed spectrum of the new frame (frameSize or 2 frameSize floats),
        else null. */
    float* analyse(const float* in, int count) noexcept;
    /** At a hop boundary resynthesises spectrum (or, when null, what the FFT
        buffer holds); writes 32 output samples. */
    void synthesize(float* out, const float* spectrum) noexcept;

    int frameSize() const noexcept { return n_; }
    int hop() const noexcept { return hop_; }
    int spectrumSize() const noexcept { return transform_->size(); }
    const float* window() const noexcept { return window_.data(); }

private:
    int n_;
    int zeroPad_;
    int mask_;
    int hop_;
    int hopMask_;
    std::unique_ptr<FFTransform> transform_;
    std::vector<float> ring_;
    std::vector<float> fftBuffer_;
    float* frame_;
    std::vector<float> overlapAdd_;
    std::vector<float> window_;
    int writePosition_ = 0;
    int hopPosition_ = 0;
};
