#pragma once

#include "dsp/delays/CombVariable.h"

#include <cstdint>

/** A delay that follows the duration of the last `count` cycles of a control
    frequency (for pitch-locked echoes): elapsed time is counted in
    nanoseconds, every completed cycle of the frequency replaces the oldest of
    the remembered periods, and an interpolating comb without feedback delays
    by their sum. */
class PeriodDelay
{
public:
    static constexpr int kMaxPeriods = 1024;

    PeriodDelay();

    /** At most 1024 cycles. */
    void setCount(int cycles) noexcept;
    void setSampleRate(float rate) noexcept;
    void reset() noexcept;
    void processBlock(const float* in, float* out, float frequencyHz) noexcept;

    /** The delay in samples the next block glides to. */
    float delaySamples() const noexcept;
    int count() const noexcept { return count_; }

private:
    int periods_[kMaxPeriods] = {};
    int count_ = 0;
    std::int64_t sum_ = 0;
    int index_ = 0;
    std::int64_t elapsed_ = 0;
    float sampleRate_ = 44100.0f;
    int sampleStep_ = 22675;
    CombVariable comb_;
};
