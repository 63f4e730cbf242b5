/*
 * Combines a high-passed RMS follower with an LFO into one control value per block. Both advance
 * once in each process call, so it has to run exactly once per 32 samples to keep release times
 * and LFO rates right.
 */
#include "dsp/delays/EnvelopeLfoModulator.h"

#include "dsp/filters/FilterDesigns.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kHighpassHz = 400.0f;
constexpr float kEnvelopeScale = 50.0f;
} // namespace

const float EnvelopeLfoModulator::syncDivisions[kSyncDivisionCount] = {
    4.0f,    3.0f,   2.0f,       1.0f,     0.75f,   0.5f,       0.333333f, 0.375f,   0.25f,     0.166667f,
    0.1875f, 0.125f, 0.0833333f, 0.09375f, 0.0625f, 0.0416667f, 0.046875f, 0.03125f, 0.0208333f};

EnvelopeLfoModulator::EnvelopeLfoModulator() noexcept
{
    lfo.configure(0, 1.0f, 0.5f);
    setSampleRate(sampleRate);
}

void EnvelopeLfoModulator::setSampleRate(float rate) noexcept
{
    // Stored first because updateRelease reads it.
    sampleRate = rate;
    lfo.setSampleRate(rate);
    updateRelease();
    highpass.sampleRate = rate;
    designFirstOrderHighpass(highpass, kHighpassHz);
}

void EnvelopeLfoModulator::updateRelease() noexcept
{
    // At 44.1 kHz and 0.4 s, 551.25 blocks pass, giving about 0.9917 per block. Writing
    // releaseTime directly needs this call afterwards.
    releaseCoefficient = std::pow(0.01f, 32.0f / (sampleRate * releaseTime));
}

void EnvelopeLfoModulator::setSyncDivision(int index) noexcept
{
    lfo.setSyncBars(syncDivisions[std::clamp(index, 0, kSyncDivisionCount - 1)]);
}

void EnvelopeLfoModulator::reset() noexcept
{
    envelope = 0.0f;
    lfo.setStartPhase(0.0f);
    highpass.reset();
}

float EnvelopeLfoModulator::process(const SampleBlock& block) noexcept
{
    // Filtering into scratch leaves the caller's block unchanged.
    highpass.process(scratch, block);
    // 0.03125 is 1 / 32, turning the sum of squares into a mean.
    const float rms = std::sqrt(blockSumOfSquares(scratch) * 0.03125f);
    envelope = rms * (1.0f - releaseCoefficient) + releaseCoefficient * envelope;
    const float g = gain.smoothTowards();
    const float l = lfo.update();
    return envelopeDepth * envelope * g * kEnvelopeScale + (l + 1.0f) * lfoDepth * 0.5f;
}
