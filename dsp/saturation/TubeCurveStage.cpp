/*
 * Runs one or two channels through a tube curve with drifting bias and a DC blocker. The setters
 * turn circuit values into members, and process() bundles those into one settings object per
 * channel for processTubeCurveChannel, which does the per-sample work. Order matters: setFamily
 * takes effect at the next setOperatingPoint, and configure must follow setSampleRate because it
 * computes its rates from the rate stored at that moment.
 */
#include "dsp/saturation/TubeCurveStage.h"

#include <cmath>

namespace
{
constexpr float kDriftThreshold = 150.0f;
} // namespace

TubeCurveStage::TubeCurveStage() noexcept : family_(tubeCurveFamily(0))
{
    setSampleRate(44100.0f);
    configure(0.0f, 0.0f, 0.0f, 0.0f);
}

void TubeCurveStage::setFamily(const TubeCurveFamily* family) noexcept
{
    if (family != nullptr)
        family_ = family;
}

void TubeCurveStage::setSampleRate(float sampleRate) noexcept
{
    sampleRate_ = sampleRate;
    channelCount_ = 2;
}

bool TubeCurveStage::setOperatingPoint(float a, float b, float c) noexcept
{
    const float span = c - a;
    // The negated comparison also refuses a NaN span, which a plain span <= 0 test would let
    // through.
    if (family_ == nullptr || !(span > 0.0f))
        return false;
    shift_ = tubeCurveShift(*family_, (b - a) / span);
    outputOffset_ = rebuildTubeCurve(curve_, family_->segments, shift_);
    inverseSpan_ = 1.0f / span;
    outputScale_ = -span;
    return true;
}

void TubeCurveStage::configure(float r, float c, float r2, float c2) noexcept
{
    const float driftDenominator = (r / 220000.0f + 1.0f) * 0.001f * sampleRate_ * c;
    driftRate_ = driftDenominator > 0.0f ? 1.0f / driftDenominator : 0.0f;
    recovery_ = std::pow(0.01f, 1.0f / (sampleRate_ * 0.01f));
    const float rc = 2.0f * sampleRate_ * r2 * c2;
    // For r2 * c2 = 0 the formula would give a pole of -1, so 0 is used instead. At 44100 Hz, r2 *
    // c2 = 0.01 gives rc = 882 and a pole of 881 / 883 = 0.998.
    blockerPole_ = r2 * c2 == 0.0f ? 0.0f : (rc - 1.0f) / (rc + 1.0f);
}

void TubeCurveStage::reset() noexcept
{
    for (TubeCurveChannel& ch : channels_)
        ch = TubeCurveChannel{};
}

void TubeCurveStage::process(float* channel0, float* channel1, int count) noexcept
{
    processChannel_(channels_[0], channel0, count);
    if (channelCount_ == 2)
        processChannel_(channels_[1], channel1, count);
}

void TubeCurveStage::processChannel_(TubeCurveChannel& channel, float* samples, int count) noexcept
{
    const TubeCurveSettings settings{curve_,       shift_,     outputOffset_, inverseSpan_, inputOffset_,
                                     outputScale_, driftRate_, recovery_,     blockerPole_};
    processTubeCurveChannel(channel, settings, samples, count,
                            [](float u) { return u > kDriftThreshold ? u - kDriftThreshold : 0.0f; });
}
