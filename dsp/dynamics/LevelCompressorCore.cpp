/*
 * Compresses audio in a sample-by-sample feedback loop. In process(), the state left by one sample
 * sets the gain of the next, and the detector signal, filtered and scaled by that gain, then moves
 * gainState again. The input gain lies inside this loop, while the output filter and output gain
 * come after it and do not affect the detector. The display methods read the same settings and
 * gains without changing them.
 */
#include "dsp/dynamics/LevelCompressorCore.h"

#include "dsp/filters/FilterDesigns.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kGainFloor = 0.000001f;
constexpr float kSmoothing = 0.08f;

} // namespace

float LevelCompressorCore::SmoothedGain::advance() noexcept
{
    // Covers 8% of the remaining distance per call: from 1 towards 0 the values run 0.92, 0.8464
    // and so on, until the snap below ends the tail at 0.
    current += (target - current) * kSmoothing;
    if (std::fabs(current) < kGainFloor)
        current = 0.0f;
    return current;
}

LevelCompressorCore::LevelCompressorCore() noexcept
{
    for (auto& filter : outputFilter)
    {
        filter.reset();
        filter.setIdentity();
    }
    for (auto& section : detectorHighpass)
        section.reset();
    gainSmoother.reset();
    setSampleRate(44100.0f, 2);
}

void LevelCompressorCore::setSampleRate(float rate, int channels) noexcept
{
    // Stored before the early return, because the channel count may change while the rate stays
    // the same.
    numChannels = channels;
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    detectorHighpass[0].sampleRate = rate;
    detectorHighpass[1].sampleRate = rate;
    gainSmoother.sampleRate = rate;
    setSidechainHighpass();
}

void LevelCompressorCore::setSidechainHighpass() noexcept
{
    if (detectorHighpassHz >= 0.0f)
        designFirstOrderHighpass(detectorHighpass[0], detectorHighpassHz);
    else
        detectorHighpass[0].setIdentity();
    // Both channels use one design, so that process() weighs them alike when it averages their
    // magnitudes.
    detectorHighpass[1].copySettings(detectorHighpass[0]);
}

void LevelCompressorCore::useExponentialMode() noexcept
{
    linearMode = 0;
    gainState = kGainFloor;
}

void LevelCompressorCore::reset() noexcept
{
    gainState = linearMode != 0 ? 1.0f : 0.0f;
    detectorHighpass[0].reset();
    detectorHighpass[1].reset();
    outputFilter[0].reset();
    outputFilter[1].reset();
    gainSmoother.x1 = gainState;
    gainSmoother.y1 = gainState;
}

void LevelCompressorCore::process(SampleBlock* outputs, const SampleBlock* inputs,
                                  int sidechainSource) noexcept
{
    const bool stereo = numChannels > 1;
    const float a = inputGain.advance();
    const SampleBlock* detectorA = &inputs[0];
    const SampleBlock* detectorB = stereo ? &inputs[1] : &inputs[0];
    if (sidechainSource == 1)
        detectorA = detectorB = &inputs[stereo ? 2 : 1];

    for (int n = 0; n < kBlockSize; ++n)
    {
        // Read every input before an output that may share its block is written.
        const float sourceA = (*detectorA)[n];
        const float sourceB = (*detectorB)[n];
        const float in0 = inputs[0][n];
        const float in1 = stereo ? inputs[1][n] : 0.0f;

        // The gain comes from the state before this sample is detected; that one-sample delay is
        // what makes the loop computable.
        const float g = linearMode != 0 ? gainState : std::exp(-gainState);
        const float c = g * a;
        outputs[0][n] = c * in0;
        if (stereo)
            outputs[1][n] = c * in1;

        const float yA = detectorHighpass[0].processSample(sourceA);
        float level = 0.0f;
        if (stereo)
        {
            const float yB = detectorHighpass[1].processSample(sourceB);
            level = (std::fabs(yA) + std::fabs(yB)) * 0.5f * c;
        }
        else
            level = std::fabs(yA) * c;

        if (linearMode == 0)
        {
            // With threshold 1, slope -3 and level 1.2 the target is 0.6 nepers; from state 0 with
            // attack 0.9, this sample moves the state to 0.06. A target at or below the state,
            // even a positive one, leads to the release instead.
            const float target = (level - threshold) * -slope;
            const float d = target - gainState;
            if (d > 0.0f)
                gainState += (1.0f - attack) * d;
            else
                gainState *= release;
        }
        else
        {
            const float v = level > threshold ? gainState * attack : gainState * release + (1.0f - release);
            gainState = gainSmoother.processSample(v);
        }
    }
    if (linearMode == 0)
        gainState = std::max(gainState, kGainFloor);

    const float b = outputGain.advance();
    outputFilter[0].processBlock(outputs[0]);
    blockScale(outputs[0], b);
    if (stereo)
    {
        outputFilter[1].processBlock(outputs[1]);
        blockScale(outputs[1], b);
    }
}

float LevelCompressorCore::levelDb() const noexcept
{
    const float gain = linearMode != 0 ? gainState : std::exp(-gainState);
    return 20.0f * std::log10(gain);
}

float LevelCompressorCore::staticCurveDb(float x) const noexcept
{
    if (x < thresholdDb)
        return x;
    if (linearMode != 0)
        return (x - thresholdDb) * 0.09f + thresholdDb;
    // At a threshold of 0 dB and slope -3, d is 1 / 1.8 = 0.556 and e about 22.2, so an input of
    // 20 dB gives 20 * 22.2 / 100 = 4.4 dB. Slopes outside -5..-1 are drawn as the nearer limit.
    const float s = std::clamp(slope, -5.0f, -1.0f);
    const float d = 1.0f / ((-1.0f - s) * 0.4f + 1.0f);
    const float e = thresholdDb > 0.0f
                        ? std::pow(d, thresholdDb / 24.0f + 1.0f) * 40.0f / std::sqrt(threshold)
                        : std::pow(d, thresholdDb * 0.08f / 6.0f + 1.0f) * 40.0f - thresholdDb * 1.2f;
    return (x - thresholdDb) * e / (x + 80.0f) + thresholdDb;
}

void LevelCompressorCore::computeCurvePoints(bool skip, float* destination) const noexcept
{
    if (skip)
        return;
    // Two extra points at each end let the five-point mean run without edge cases: x = -96 reads
    // indices 0 to 4 and x = 23 reads 119 to 123. The destination needs room for 240 floats.
    constexpr int first = -98;
    constexpr int count = 124; // -98 .. 25
    float y[count];
    const float inputDb = 20.0f * std::log10(inputGain.current);
    const float outputDb = 20.0f * std::log10(outputGain.target);
    for (int i = 0; i < count; ++i)
        y[i] = staticCurveDb(static_cast<float>(first + i) + inputDb) + outputDb;
    for (int p = 0; p < kCurvePoints; ++p)
    {
        const int x = -96 + p;
        const int centre = x - first;
        float sum = 0.0f;
        for (int j = -2; j <= 2; ++j)
            sum += y[centre + j];
        destination[2 * p] = static_cast<float>(x);
        destination[2 * p + 1] = sum / 5.0f;
    }
}
