#pragma once

#include "dsp/filters/FirstOrderSection.h"

#include <cstdint>

/** Estimates the fundamental frequency of a monophonic signal one 32-sample
    block at a time from a normalised autocorrelation at a fixed set of lags:
    3 to 9, then logarithmically spaced lags down to the lowest frequency of
    interest.

    The signal is low-passed, decimated and kept as 16-bit integers in a ring
    whose second half mirrors the first, so every window is contiguous. The
    integer sums of each lag change only by the pairs entering and leaving
    their window, two blocks' worth at a time on every second block; the
    blocks in between evaluate the estimate. Each lag's value is
    sum(a b) / sum(a^2 + b^2) (at most 0.5 for a perfect match): the first
    peak after the first zero crossing that reaches 85 % of the highest one is
    refined by a parabola through its neighbours. Products are scaled down by
    2^9; the sums are 64-bit so that full-scale input over long windows never
    overflows. */
class PitchDetector
{
public:
    static constexpr int kMaxLags = 150;

    PitchDetector();
    ~PitchDetector();
    PitchDetector(const PitchDetector&) = delete;
    PitchDetector& operator=(const PitchDetector&) = delete;

    /** decimation: 1, 2, 4, 8, 16 or 32; the lowest frequency must be
        positive. Allocates the ring and resets. Returns false, leaving the
        detector as it was, for other arguments or without memory. */
    bool init(float sampleRate, int decimation, float lowestFrequency, float threshold);
    void reset() noexcept;

    /** Pushes 32 samples and returns the current estimate in Hz, -1 for
        none (also before init). */
    float process(const float* block) noexcept;

    float result() const noexcept { return result_; }
    int lagCount() const noexcept { return lagCount_; }
    int lag(int index) const noexcept { return lags_[index]; }
    int ringSize() const noexcept { return ringSize_; }
    float threshold() const noexcept { return threshold_; }

private:
    void update_() noexcept;
    void evaluate_() noexcept;

    alignas(16) float scratch_[32] = {};
    FirstOrderSection lowpass_;
    float sampleRate_ = 44100.0f;
    float decimatedRate_ = 44100.0f;
    int decimation_ = 1;
    int step_ = 32;
    int phase_ = 0;
    float result_ = -1.0f;
    float threshold_ = 0.35f;
    int lagCount_ = 0;
    int lags_[kMaxLags] = {};
    std::int64_t correlation_[kMaxLags] = {};
    std::int64_t energy_[kMaxLags] = {};
    float values_[kMaxLags] = {};
    int maxLag_ = 0;
    int ringSize_ = 0;
    int ringMask_ = 0;
    int writePosition_ = 0;
    int mark_ = 0;
    std::int16_t* ring_ = nullptr;
};
