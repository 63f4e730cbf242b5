#include "dsp/delays/PeriodDelay.h"

#include <algorithm>
#include <cmath>

PeriodDelay::PeriodDelay()
{
    comb_.feedback = 0.0f;
    setSampleRate(44100.0f);
}

void PeriodDelay::setCount(int cycles) noexcept
{
    count_ = std::clamp(cycles, 0, kMaxPeriods);
}

void PeriodDelay::setSampleRate(float rate) noexcept
{
    sampleRate_ = rate;
    sampleStep_ = static_cast<int>(1e9 / static_cast<double>(rate));
}

void PeriodDelay::reset() noexcept
{
    index_ = 0;
    sum_ = 0;
    elapsed_ = 0;
    for (int i = 0; i < count_; ++i)
    {
        periods_[i] = sampleStep_ / 2;
        sum_ += periods_[i];
    }
    comb_.delayQ12 = CombVariable::kStartDelayQ12;
    comb_.clear();
}

float PeriodDelay::delaySamples() const noexcept
{
    const double samples = static_cast<double>(sum_) * 1e-9 * static_cast<double>(sampleRate_);
    return static_cast<float>(std::min(samples, static_cast<double>(comb_.size() - 1)));
}

void PeriodDelay::processBlock(const float* in, float* out, float frequencyHz) noexcept
{
    // A frequency that is not positive, or so high that its period rounds to
    // nothing, completes no cycle and lets no time build up.
    const double period = frequencyHz > 0.0f ? 1e9 / static_cast<double>(frequencyHz) : 0.0;
    if (count_ > 0 && period >= 1.0 && period < 2e9)
    {
        const int b = static_cast<int>(period);
        elapsed_ += static_cast<std::int64_t>(kBlockSize) * sampleStep_;
        // Beyond count cycles every remembered period becomes b anyway, so
        // the loop never runs more than count + 1 times.
        const std::int64_t span = static_cast<std::int64_t>(b) * (count_ + 1);
        if (elapsed_ > span)
            elapsed_ = span + elapsed_ % b;
        while (b < elapsed_)
        {
            elapsed_ -= b;
            sum_ += b - periods_[index_];
            periods_[index_] = b;
            if (++index_ == count_)
                index_ = 0;
        }
    }
    comb_.processBlock(in, out, delaySamples());
}
