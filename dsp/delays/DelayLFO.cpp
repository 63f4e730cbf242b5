/*
 * Produces one modulation value per 32-sample block from a 32-bit phase that wraps by integer
 * overflow. The setters turn a rate in Hz or a tempo into a phase increment, and configure also
 * precomputes the slopes of the skewed triangle. update evaluates the waveform at the current
 * phase and then steps it, so a returned value belongs to the phase before the step.
 */
#include "dsp/delays/DelayLFO.h"

#include "dsp/blocks/SampleBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

constexpr float kTurn = 4294901760.0f; // 2^32 - 65536, exact in single precision
constexpr float kPhaseToRadians = 1.4628749e-9f;
constexpr float kPhaseScale = 1.0f / 2147483648.0f;

// Steps and phases are computed in single precision, as the reference values
// (3116482 for 1 Hz at 44.1 kHz) are, then wrapped to 32 bits.
int wrapToInt(float value) noexcept
{
    // Going through 64 bits and then unsigned keeps large values defined: 2^31 becomes -2^31
    // instead of overflowing the conversion.
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::int64_t>(value)));
}

} // namespace

DelayLFO::DelayLFO() noexcept
{
    update();
}

void DelayLFO::configure(int waveformIndex, float rateHz, float shapeAmount) noexcept
{
    waveform = waveformIndex;
    rate = rateHz;
    shape = shapeAmount;
    increment = wrapToInt(updatePeriod * kTurn * rateHz);
    // The skewed triangle's slopes divide by 1 +- c; keeping c off +-1 keeps
    // them finite, so an extreme shape cannot put infinities into a delay.
    const float c = std::clamp(2.0f * shapeAmount - 1.0f, -0.999f, 0.999f);
    skewThreshold = static_cast<int>(c * (2147483648.0f - 32768.0f));
    // Both lines meet at +1 where p = c and reach -1 at the ends of the cycle. Shape 0.75 gives c
    // = 0.5, a rise of 1.333p + 0.333 and a fall of -4p + 3, both 1 at p = 0.5.
    riseSlope = 2.0f / (c + 1.0f);
    riseOffset = riseSlope - 1.0f;
    fallSlope = -2.0f / (1.0f - c);
    fallOffset = 2.0f * c / (1.0f - c) + 1.0f;
}

void DelayLFO::recomputeIncrement() noexcept
{
    // At 120 beats per minute and one bar this is 120 / 240 = 0.5 Hz. Code that writes tempo,
    // tempoSync or rate directly must call this method for the change to take effect.
    const float f = tempoSync ? tempo / (syncBars * 240.0f) : rate;
    increment = wrapToInt(updatePeriod * kTurn * f);
}

void DelayLFO::setRate(float hz) noexcept
{
    rate = hz;
    recomputeIncrement();
}

void DelayLFO::setSyncBars(float bars) noexcept
{
    syncBars = bars;
    recomputeIncrement();
}

void DelayLFO::setSampleRate(float sampleRate) noexcept
{
    updateRate = sampleRate * 0.03125f;
    updatePeriod = 32.0f / sampleRate;
    recomputeIncrement();
}

float DelayLFO::setStartPhase(float x) noexcept
{
    startPhase = x;
    // x = 0 lands near the negative end of the phase range and x = 0.5 on phase 0.
    phase = wrapToInt((x - 0.5f) * kTurn);
    return update();
}

float DelayLFO::update() noexcept
{
    const float p = static_cast<float>(phase) * kPhaseScale;
    const int next =
        static_cast<int>(static_cast<std::uint32_t>(phase) + static_cast<std::uint32_t>(increment));
    float value = 0.0f;
    switch (waveform)
    {
    case 0:
        value = (std::fabs(p) - 0.5f) * 2.0f;
        break;
    case 1:
        value = phase < 0 ? -1.0f : 1.0f;
        break;
    case 2:
        value = p;
        break;
    case 3:
        value = std::sin(static_cast<float>(phase) * kPhaseToRadians);
        break;
    case 4:
        // The sign changes at zero and again at the wrap, so a new value in -1..1 is drawn twice
        // per cycle.
        if ((next < 0) != (phase < 0))
        {
            noiseSeed = noiseSeed * 1103515245u + 12345u;
            heldRandom = static_cast<float>(noiseSeed & 0x3FFFFFFFu) * (1.0f / 536870912.0f) - 1.0f;
        }
        value = heldRandom;
        break;
    case 5:
        value = phase < skewThreshold ? riseSlope * p + riseOffset : fallSlope * p + fallOffset;
        break;
    case 6:
        value = -shape * std::cos(static_cast<float>(phase) * kPhaseToRadians) +
                (std::fabs(p) - 0.5f) * 2.0f * (1.0f - shape);
        break;
    default:
        break;
    }
    phase = next;
    return value;
}
