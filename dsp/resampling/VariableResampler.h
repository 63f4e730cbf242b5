#pragma once

#include "dsp/blocks/SampleBlock.h"

/** Reads an input stream at a fractional speed: ratio input samples consumed
    per output sample. The kernel follows the speed: Catmull-Rom cubic for slow
    speeds, linear or a narrow three-to-four-tap smoothing kernel between 1 and
    2, and a wider smoothing kernel from 2 on, which lowpasses what a faster
    read would otherwise alias.

    Each output interpolates between s[1] and s[2] of the four samples s[0..3]
    at the read pointer, at the fraction position (0 <= position < 1 between
    calls). The owner calls prepare / prepareBlock before each block so that
    consumed says how many input samples that block advances, and supplies at
    least consumed + 4 input samples. */
struct VariableResampler
{
    float position = 0.0f;
    float ratio = 1.0f;
    float history[4] = {};
    int consumed = 0;

    void reset(float startPosition) noexcept;
    /** Exactly 1.0 also restarts the fraction at 0. */
    void setRatio(float x) noexcept;
    void prepare(int count) noexcept;
    void prepareBlock() noexcept { prepare(kBlockSize); }

    /** count outputs from in; kernels: ratio <= 1.25 cubic, >= 2 wide,
        > 1.5 narrow, otherwise linear. */
    void process(float* out, const float* in, int count) noexcept;

    /** 32 outputs from work, which holds four free slots followed by the new
        input: the slots receive the history, and afterwards the history takes
        work[consumed .. consumed + 3]. Kernels: ratio < 1 cubic, >= 2 wide,
        > 1.25 narrow, otherwise linear. */
    void processBlock(float* out, float* work) noexcept;
    void processBlock(SampleBlock& out, float* work) noexcept { processBlock(out.data(), work); }

private:
    enum class Kernel
    {
        cubic,
        linear,
        narrow,
        wide,
    };

    void run_(Kernel kernel, float* out, const float* s, int count) noexcept;
};
