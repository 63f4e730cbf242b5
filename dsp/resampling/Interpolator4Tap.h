#pragma once

#include "dsp/blocks/SampleBlock.h"

/** 2x upsampling by the 4-tap half-band FIR (-1, 9, 9, -1) / 16: every
    output pair is an interpolated midpoint followed by an input sample. The
    output lags the input by 1.5 input samples. */
struct Interpolator4Tap
{
    float history[3] = {}; // the last three inputs, oldest first

    /** count input samples to 2 * count output samples. */
    void upsample2x(float* out, const float* in, int count) noexcept;
    void upsample2x(float* out, const SampleBlock& in) noexcept { upsample2x(out, in.data(), kBlockSize); }
};

/** 4x upsampling of one block by Catmull-Rom interpolation between x[i-2]
    and x[i-1] (a lag of two input samples), and a linear 4x form. */
struct BlockResampler
{
    float history[3] = {};      // the last three inputs, oldest first
    float linearHistory = 0.0f; // the last input of the linear form

    /** 32 input samples to 128 output samples. */
    void process(float* out, const SampleBlock& in) noexcept;
    /** 32 input samples to 128 output samples, linear interpolation. */
    void processLinear(float* out, const SampleBlock& in) noexcept;
};
