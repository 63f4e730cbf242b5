/*
 * Keeps running autocorrelation sums over a decimated 16-bit ring and reads a pitch from them.
 * process filters and stores each block, then alternates on phase_: one call evaluates the sums as
 * they stand, the next brings them up to date with both blocks, starting from mark_. The sums and
 * the ring must stay in step, because update_ subtracts products it expects to have added earlier;
 * reset therefore clears them together.
 */
#include "dsp/spectral/PitchDetector.h"

#include "dsp/blocks/AlignedMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kProductShift = 9;
constexpr std::int64_t kMinimumSum = 16384;
constexpr float kPeakRatio = 0.85f;

// Writes the parabola through three points in Lagrange form and solves for zero slope, so the lags
// need not be evenly spaced. Lags 8, 9, 10 with values 0.3, 0.4, 0.35 give 9.17. Points on a line
// can make the divisor zero, which the caller catches with isfinite.
float parabolaVertex(float g, float vg, float f, float vf, float e, float ve) noexcept
{
    const float h = vg / ((g - e) * (g - f));
    const float d = vf / ((f - e) * (f - g));
    const float l = ve / ((e - f) * (e - g));
    return ((e + f) * h + (e + g) * d + (f + g) * l) / (2.0f * (d + h + l));
}
} // namespace

PitchDetector::PitchDetector()
{
    lowpass_.reset();
}

PitchDetector::~PitchDetector()
{
    alignedFree(ring_);
}

bool PitchDetector::init(float sampleRate, int decimation, float lowestFrequency, float threshold)
{
    const bool powerOfTwo = decimation >= 1 && decimation <= 32 && (decimation & (decimation - 1)) == 0;
    if (!powerOfTwo || !(sampleRate > 0.0f) || !(lowestFrequency > 0.0f))
        return false;
    const float rate = sampleRate / static_cast<float>(decimation);

    int lags[kMaxLags];
    int count = 0;
    for (int lag = 3; lag <= 9; ++lag)
        lags[count++] = lag;
    const float span = rate / 9.0f / lowestFrequency;
    // Runs from the highest frequency down so that the lags grow; neighbours that truncate to the
    // same lag are stored once.
    for (int n = 140; n >= 0; --n)
    {
        const float f = lowestFrequency * std::pow(span, static_cast<float>(n) / 140.0f);
        const int lag = static_cast<int>(rate / f + 0.00001f);
        if (lag != lags[count - 1])
            lags[count++] = lag;
    }
    // One extra lag gives the longest wanted one a right neighbour to be compared with. At a
    // decimated rate of 5512.5 Hz and a lowest frequency of 50 Hz the lags end in 108, 110, and
    // 112 is added.
    lags[count] = 2 * lags[count - 1] - lags[count - 2];
    ++count;
    const int maxLag = lags[count - 1];
    const int step = 32 / decimation;
    const int needed = (5 * maxLag) / 2 + 2 * step;
    int size = 2;
    while (size < needed)
        size <<= 1;
    auto* ring =
        static_cast<std::int16_t*>(alignedMalloc(sizeof(std::int16_t) * 2 * static_cast<size_t>(size)));
    if (ring == nullptr)
        return false;

    alignedFree(ring_);
    ring_ = ring;
    sampleRate_ = sampleRate;
    decimation_ = decimation;
    decimatedRate_ = rate;
    step_ = step;
    lowpass_.sampleRate = sampleRate;
    lowpass_.designLowpass(5000.0f / static_cast<float>(decimation));
    std::copy(lags, lags + count, lags_);
    lagCount_ = count;
    maxLag_ = maxLag;
    ringSize_ = size;
    ringMask_ = size - 1;
    // Values reach at most 0.5, so a caller's 0.7 is kept as 0.35.
    threshold_ = 0.5f * threshold;
    std::memset(ring_ + size, 0, sizeof(std::int16_t) * static_cast<size_t>(size));
    reset();
    return true;
}

void PitchDetector::reset() noexcept
{
    std::fill(correlation_, correlation_ + kMaxLags, 0);
    std::fill(energy_, energy_ + kMaxLags, 0);
    if (ring_ != nullptr)
        std::memset(ring_, 0, sizeof(std::int16_t) * static_cast<size_t>(ringSize_));
    result_ = -1.0f;
    writePosition_ = 0;
    mark_ = 0;
    lowpass_.reset();
    phase_ = 0;
}

float PitchDetector::process(const float* block) noexcept
{
    if (ring_ == nullptr)
        return -1.0f;
    if (phase_ == 0)
        mark_ = writePosition_;
    lowpass_.process(scratch_, block);
    for (int n = 0; n < kBlockSize; n += decimation_)
    {
        const float x = std::clamp(scratch_[n], -1.0f, 1.0f);
        // With magnitudes up to 32767, a * a + b * b in update_ is at most 2147352578 and still
        // fits 32 bits.
        ring_[writePosition_] = static_cast<std::int16_t>(x * 32767.0f);
        writePosition_ = (writePosition_ + 1) & ringMask_;
    }
    if (phase_ == 1)
    {
        update_();
        phase_ = 0;
    }
    else
    {
        evaluate_();
        phase_ = 1;
    }
    return result_;
}

void PitchDetector::update_() noexcept
{
    std::memcpy(ring_ + ringSize_, ring_, sizeof(std::int16_t) * static_cast<size_t>(ringSize_));
    int mark = mark_;
    // Unless the writes have wrapped since the mark, it moves into the mirrored half, so that the
    // 2 * maxLag_ samples before it are contiguous too.
    if (static_cast<unsigned>(mark) < static_cast<unsigned>(writePosition_))
        mark += ringSize_;
    const int pairs = 2 * step_;
    const std::int16_t* entering = ring_ + mark;
    const std::int16_t* leaving = ring_ + mark - 2 * maxLag_ + 1;
    for (int i = 0; i < lagCount_; ++i)
    {
        const int lag = lags_[i];
        std::int64_t energy = energy_[i];
        std::int64_t correlation = correlation_[i];
        for (int j = 0; j < pairs; ++j)
        {
            const std::int32_t a = entering[j - lag], b = entering[j];
            energy += (a * a + b * b) >> kProductShift;
            correlation += (a * b) >> kProductShift;
        }
        for (int j = 0; j < pairs; ++j)
        {
            // This pair was added with the same products and the same shift when it entered, so
            // the integer sums cancel exactly and do not drift.
            const std::int32_t c = leaving[j], d = leaving[j + lag];
            energy -= (c * c + d * d) >> kProductShift;
            correlation -= (c * d) >> kProductShift;
        }
        energy_[i] = energy;
        correlation_[i] = correlation;
    }
}

void PitchDetector::evaluate_() noexcept
{
    for (int i = 0; i < lagCount_; ++i)
        values_[i] =
            energy_[i] >= kMinimumSum && correlation_[i] >= kMinimumSum
                ? static_cast<float>(static_cast<double>(correlation_[i]) / static_cast<double>(energy_[i]))
                : -0.5f;
    result_ = -1.0f;
    int first = 1;
    // Skips the lobe around lag zero. Lags with too little energy or correlation hold -0.5 and so
    // count as below zero here.
    while (first < lagCount_ && !(values_[first - 1] <= 0.0f && values_[first] > 0.0f))
        ++first;
    if (first >= lagCount_)
        return;
    float highest = -1.0f;
    for (int i = first; i <= lagCount_ - 2; ++i)
        highest = std::max(highest, values_[i]);
    int peak = -1;
    // Taking the first peak near the highest, not the highest itself, favours the period over its
    // multiples: with a highest value of 0.48, a peak of 0.42 at half that lag wins.
    for (int k = first + 1; k < lagCount_ - 1; ++k)
        if (values_[k] > kPeakRatio * highest && values_[k] > values_[k - 1] && values_[k] > values_[k + 1])
        {
            peak = k;
            break;
        }
    if (peak < 0 || !(values_[peak] > threshold_))
        return;
    const float x = parabolaVertex(static_cast<float>(lags_[peak - 1]), values_[peak - 1],
                                   static_cast<float>(lags_[peak]), values_[peak],
                                   static_cast<float>(lags_[peak + 1]), values_[peak + 1]);
    if (std::isfinite(x) && x > 0.0f)
        result_ = decimatedRate_ / x;
}
