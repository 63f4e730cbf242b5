#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/resampling/HalfbandFilters.h"

/** 2x (set A) and 4x (set A, then set B) upsampling of up to 32 samples. */
struct UpsamplingChain
{
    float upScratch[64] = {};
    HalfbandUpsampler first;
    HalfbandUpsampler second;

    void reset() noexcept;
    /** count input samples to 4 * count output samples. */
    void upsample4x(float* out, const float* in, int count) noexcept;
    void upsample4x(float* out, const SampleBlock& in) noexcept { upsample4x(out, in.data(), kBlockSize); }
    /** 32 input samples to 64 output samples. */
    void upsample2x(float* out, const float* in) noexcept;
    void upsample2x(float* out, const SampleBlock& in) noexcept { upsample2x(out, in.data()); }
};

/** 2x (set A) and 4x (set C, then set A) downsampling back to 32 samples,
    and the same stages as decimators of one 32-sample block to 16 or 8. */
struct DownsamplingChain
{
    float downScratch[64] = {};
    HalfbandDownsampler first;
    HalfbandDownsampler final;

    void reset() noexcept;
    /** 64 samples to 32. */
    void downsample2x(float* out, const float* in) noexcept;
    void downsample2x(SampleBlock& out, const float* in) noexcept { downsample2x(out.data(), in); }
    /** 128 samples to 32. */
    void downsample4x(float* out, const float* in) noexcept;
    void downsample4x(SampleBlock& out, const float* in) noexcept { downsample4x(out.data(), in); }
    /** 32 samples to 16. */
    void decimate2x(float* out, const float* in) noexcept;
    /** 32 samples to 8. */
    void decimate4x(float* out, const float* in) noexcept;
};

/** One channel's 2x or 4x oversampling with matching pass-through delays.

    Up and down through the half-band stages delays low frequencies by about
    2.5 host samples at 2x and 3.6 at 4x; the pass-through paths
    (alignLatency, restoreTail) delay by the whole numbers 3 and 4, the
    latency an owner reports. setFactor takes effect at the next call and
    clears nothing. */
struct Oversampler
{
    UpsamplingChain up;
    DownsamplingChain down;
    int factor = 2;
    float latencyRing[4] = {};
    float tail[4] = {}; // last four input samples of the latest block, oldest first

    void setFactor(int newFactor) noexcept { factor = newFactor; }
    /** The delay of the pass-through paths: 4 at factor 4, else 3. */
    int latencySamples() const noexcept { return factor == 4 ? 4 : 3; }

    void reset() noexcept;
    /** Keeps the block's last four samples as the tail, then writes 128
        samples (factor 4) or 64 (any other factor) into out. */
    void upsample(float* out, const SampleBlock& in) noexcept;
    /** 128 samples (factor 4) or 64 (any other factor) to one block. */
    void downsample(SampleBlock& out, const float* in) noexcept;
    /** Delays the block in place by latencySamples() through the ring. */
    void alignLatency(SampleBlock& block) noexcept;
    /** A pass-through with the same delay, continuing from the tail of the
        latest upsampled block, that also clears the filters and the ring so
        the oversampled path restarts clean. out may be in. */
    void restoreTail(SampleBlock& out, const SampleBlock& in) noexcept;
};

/** Oversampler::upsample for a stereo pair with the same factor, the two
    channels computed together (see upsampleFirstPair); identical to two
    separate calls. */
void upsamplePair(Oversampler& left, Oversampler& right, float* outLeft, float* outRight,
                  const SampleBlock& inLeft, const SampleBlock& inRight) noexcept;
/** Oversampler::downsample for a stereo pair, as upsamplePair. */
void downsamplePair(Oversampler& left, Oversampler& right, SampleBlock& outLeft, SampleBlock& outRight,
                    const float* inLeft, const float* inRight) noexcept;
