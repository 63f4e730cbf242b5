#pragma once

#include "dsp/blocks/SampleBlock.h"

/** A short FIR filter on 32-sample blocks: with fixed coefficients, with
    taps given per call, or crossfading from one tap set to another across a
    block. The history keeps the last taps - 1 inputs in front of the block,
    so each output is one dot product over contiguous memory; coefficients
    are stored reversed for that. Sums run four taps per pass.

    The crossfade weights are 1 with raised-cosine ends over the outer
    quarters of the taps, so a crossfaded kernel is also windowed. Only
    setCoefficients allocates, and only when the tap count changes. */
class FirFilter
{
public:
    static constexpr int kDefaultTaps = 16;

    /** 16 zero taps with their crossfade weights. */
    FirFilter();
    ~FirFilter();
    FirFilter(const FirFilter&) = delete;
    FirFilter& operator=(const FirFilter&) = delete;

    /** taps >= 1. Returns false, keeping the filter as it was, when the
        memory for a new tap count is not available. */
    bool setCoefficients(int taps, const float* values);
    void clear() noexcept;

    void process(SampleBlock& out, const SampleBlock& in) noexcept;
    /** As process with the taps h (taps values, in the order setCoefficients
        takes them). */
    void processWith(SampleBlock& out, const SampleBlock& in, const float* h) noexcept;
    /** Output n uses ((1 - n/32) from + n/32 to) times the weights. */
    void processCrossfade(SampleBlock& out, const SampleBlock& in, const float* from,
                          const float* to) noexcept;

    int taps() const noexcept { return taps_; }
    const float* weights() const noexcept { return weights_; }

private:
    void push_(const SampleBlock& in) noexcept;
    void shiftHistory_() noexcept;

    float* history_ = nullptr;
    float* coefficients_ = nullptr;
    float* weights_ = nullptr;
    int taps_ = 0;
};
