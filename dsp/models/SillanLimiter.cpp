/*
 * Limits by feedback: the charge s sets the gain, and the sample after that gain decides how s
 * moves for the next one. Both channels share the gain, driven by the louder of the two, which
 * keeps the stereo balance. The input gain lies inside this loop and the output gain after it.
 */
#include "dsp/models/SillanLimiter.h"

#include "dsp/maths/Decibels.h"
#include "dsp/models/SillanDetectorLaws.h"
#include "dsp/saturation/Clipper.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kFirstNodeSeconds = 8e-6f;
constexpr float kSecondNodeSeconds = 2e-5f;
constexpr float kChargeExponent = 5.0f;
} // namespace

SillanLimiter::SillanLimiter() noexcept
{
    prepare(44100.0f, 1);
    reset();
    setThresholdDb(kMaxThresholdDb);
}

void SillanLimiter::prepare(float sampleRate, int channels) noexcept
{
    channels_ = channels == 2 ? 2 : 1;
    step_ = 1e6f / sampleRate;
    firstNodeCoefficient_ = kCoupling / (kFirstNodeSeconds * sampleRate);
    secondNodeCoefficient_ = kCoupling / (kSecondNodeSeconds * sampleRate);
}

void SillanLimiter::reset() noexcept
{
    s_ = s1_ = s2_ = 0.0f;
}

void SillanLimiter::process(SampleBlock* out, const SampleBlock* in) noexcept
{
    float s = s_;
    float s1 = s1_;
    float s2 = s2_;
    for (int i = 0; i < kBlockSize; ++i)
    {
        const float g = std::exp(-kChargeExponent * s) * inputGain_;
        // Each input is read for the peak before its output is written, because out may be in.
        float x = std::fabs(in[0][i]);
        out[0][i] = g * in[0][i];
        if (channels_ == 2)
        {
            x = std::max(x, std::fabs(in[1][i]));
            out[1][i] = g * in[1][i];
        }
        const float u = g * x;
        // At 44100 Hz step_ is about 22.7, so from rest u = 1 adds 22.7 x 0.001 x 0.2 = 0.0045 to
        // s, and the next gain is 0.2 dB lower.
        const float next = s + step_ * (kCharge * std::max(0.0f, u - kThreshold - s) + kCoupling * s1 +
                                        kCoupling * s2 - kDischarge * s);
        s1 += (next - s1) * firstNodeCoefficient_;
        s2 += (next - s2) * secondNodeCoefficient_;
        s = next;
    }
    s_ = sillan_detector::flushed(s);
    s1_ = sillan_detector::flushed(s1);
    s2_ = sillan_detector::flushed(s2);
    for (int c = 0; c < channels_; ++c)
        out[c] *= outputGain_;

    bool finite = std::isfinite(s_ + s1_ + s2_);
    // std::max(0.0f, NaN) yields 0, so a NaN input can leave the charge finite; the outputs are
    // therefore tested too.
    for (int c = 0; c < channels_; ++c)
        finite = finite && blockIsFinite(out[c].data());
    if (!finite)
    {
        reset();
        for (int c = 0; c < channels_; ++c)
            out[c].fill(SampleBlock::kFillZeros);
    }
}

void SillanLimiter::setThresholdDb(float thresholdDb) noexcept
{
    const float db = std::clamp(thresholdDb, kMinThresholdDb, kMaxThresholdDb);
    const float position = (db - kMinThresholdDb) / (kMaxThresholdDb - kMinThresholdDb);
    // At rest the two gains multiply to 10^(-db / 20), so e cancels out overall: at -27 dB, e is
    // 0.8 and the net boost is 27 dB.
    const float e = 0.15f * position + 0.8f;
    inputGain_ = decibelsToGain(-db) / e;
    outputGain_ = e;
}

// The fixed input gain is left out; s = 0.1 reads about -4.3 dB.
float SillanLimiter::gainReductionDb() const noexcept
{
    // 20 log10(exp(-5 s)) in closed form, finite however large s grows
    return -kChargeExponent * 20.0f / std::log(10.0f) * s_;
}

float SillanLimiter::readMeterDb() const noexcept
{
    return gainReductionDb() + 0.1f;
}

void SillanLimiter::configureOutputClipper(Clipper& clipper) noexcept
{
    clipper.configure(1, 0.995f, -0.995f, 0.85f, -0.85f);
}
