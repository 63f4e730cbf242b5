/*
 * The setters fill two endpoint records, and morph blends them into one running set: a rebuilt
 * curve plus the scales, rates and thresholds that process applies to each channel. The endpoint
 * setters derive thresholds from the stored voltages and drift rates from the sample rate, so the
 * rate and setVoltages have to come first. A changed endpoint or rate has no effect on the sound
 * until morph runs again.
 */
#include "dsp/saturation/MorphingTubeStage.h"

#include <cmath>

namespace
{
constexpr float kLoadedLowerThreshold = -10000.0f;

float lerp(float a, float b, float x) noexcept
{
    return (1.0f - x) * a + x * b;
}
} // namespace

MorphingTubeStage::MorphingTubeStage() noexcept = default;

bool MorphingTubeStage::setVoltages(int endpoint, float a, float b, float c) noexcept
{
    // The negated test also refuses NaN, and it keeps the arguments of the three logarithms
    // positive.
    if (!(c > 0.0f && c > a && c > b))
        return false;
    Endpoint& e = endpoints_[endpoint & 1];
    e.logC = std::log(c);
    e.logSpan = std::log(c - a);
    e.logCMinusB = std::log(c - b);
    return true;
}

bool MorphingTubeStage::selectFamily_(Endpoint& e, const TubeCurveFamily* family, bool loaded) noexcept
{
    if (family == nullptr)
        return false;
    e.family = family;
    e.row = loaded ? family->loadedSegments : family->segments;
    const float c = std::exp(e.logC);
    e.upper = c;
    // Undoes the logarithms: with c = 300 and a = 100 stored, upper is 300 and lower is 300 - 200
    // = 100.
    e.lower = c - std::exp(e.logSpan);
    return true;
}

bool MorphingTubeStage::setEndpoint(int endpoint, const TubeCurveFamily* family, float p, float q, float r2,
                                    float c2) noexcept
{
    Endpoint& e = endpoints_[endpoint & 1];
    if (!selectFamily_(e, family, false))
        return false;
    const float pq = p * q;
    e.driftRate = pq > 0.0f ? 1.0f / (pq * sampleRate_) : 0.0f;
    e.blockerTime = r2 * c2;
    return true;
}

bool MorphingTubeStage::setEndpointLoaded(int endpoint, const TubeCurveFamily* family, float r, float r2,
                                          float c2) noexcept
{
    Endpoint& e = endpoints_[endpoint & 1];
    if (!selectFamily_(e, family, true))
        return false;
    e.driftRate = 1.0f / ((r / 220000.0f + 1.0f) * 0.003f * sampleRate_);
    // Has to follow selectFamily_, which has just set lower from the voltages.
    e.lower = kLoadedLowerThreshold;
    e.blockerTime = r2 * c2;
    return true;
}

void MorphingTubeStage::setPairs(const Pairs& pairs) noexcept
{
    const auto store = [this](float Endpoint::*field, const Pair& p)
    {
        endpoints_[0].*field = p.a;
        endpoints_[1].*field = p.b;
    };
    store(&Endpoint::logC, pairs.logC);
    store(&Endpoint::logSpan, pairs.logSpan);
    store(&Endpoint::logCMinusB, pairs.logCMinusB);
    store(&Endpoint::driftRate, pairs.driftRate);
    store(&Endpoint::lower, pairs.lowerThreshold);
}

bool MorphingTubeStage::morph(float x) noexcept
{
    const Endpoint& a = endpoints_[0];
    const Endpoint& b = endpoints_[1];
    // Position 0.5 itself already takes B's curve. Only the chosen endpoint needs a family, though
    // the numbers of both are blended.
    const Endpoint& chosen = x < 0.5f ? a : b;
    if (chosen.family == nullptr || chosen.row == nullptr)
        return false;
    const float x0 = 1.0f - x;
    const float c = std::exp(x0 * a.logC + x * b.logC);
    const float span = std::exp(x0 * a.logSpan + x * b.logSpan);
    const float cMinusB = std::exp(x0 * a.logCMinusB + x * b.logCMinusB);
    // Recovers b and a from the blended differences: c = 300, span = 200 and cMinusB = 120 give b
    // = 180 and a = 100, so the fraction is 80 / 200 = 0.4.
    const int shift = tubeCurveShift(*chosen.family, (c - cMinusB - (c - span)) / span);

    // The index protects only the curve; the shift, offset and scales are plain members, which is
    // why morph has to run between blocks.
    const int idle = 1 - current_.load(std::memory_order_relaxed);
    outputOffset_ = rebuildTubeCurve(buffers_[idle], chosen.row, shift);
    current_.store(idle, std::memory_order_release);
    row_ = chosen.row;
    shift_ = shift;
    inverseSpan_ = 1.0f / span;
    outputScale_ = -span;
    driftRate_ = lerp(a.driftRate, b.driftRate, x);
    upper_ = lerp(a.upper, b.upper, x);
    lower_ = lerp(a.lower, b.lower, x);
    const float w = lerp(a.blockerTime, b.blockerTime, x);
    recovery_ = std::pow(0.01f, 1.0f / (sampleRate_ * 0.05f));
    const float rc = 2.0f * sampleRate_ * w;
    // Bilinear pole of the time constant: w = 0.01 s at 44100 Hz gives 881 / 883. For w = 0 the
    // formula would yield -1, a pole that never decays, so 0 is used.
    blockerPole_ = w == 0.0f ? 0.0f : (rc - 1.0f) / (rc + 1.0f);
    return true;
}

void MorphingTubeStage::reset() noexcept
{
    for (TubeCurveChannel& ch : channels_)
        ch = TubeCurveChannel{};
}

void MorphingTubeStage::process(float* channel0, float* channel1, int count) noexcept
{
    processChannel_(channels_[0], channel0, count);
    if (channelCount_ == 2)
        processChannel_(channels_[1], channel1, count);
}

void MorphingTubeStage::processChannel_(TubeCurveChannel& channel, float* samples, int count) noexcept
{
    // Filled by position, in the field order of TubeCurveSettings. The input offset is 0 because
    // the rebuilt curve already has its operating point at input 0.
    const TubeCurveSettings settings{buffers_[current_.load(std::memory_order_acquire)],
                                     shift_,
                                     outputOffset_,
                                     inverseSpan_,
                                     0.0f,
                                     outputScale_,
                                     driftRate_,
                                     recovery_,
                                     blockerPole_};
    const float upper = upper_, lower = lower_;
    processTubeCurveChannel(channel, settings, samples, count,
                            [upper, lower](float u) {
                                // The signed excess over the band: with thresholds 5 and -3, u = 7
                                // gives 2 and u = -4 gives -1. The bias follows that sign and is
                                // subtracted from later samples.
                                return u > upper ? u - upper : u < lower ? u - lower : 0.0f;
                            });
}
