/*
 * Each stage entry loads the value, per-step change and length of its stage, and passes straight
 * on to the next entry when the length is not positive. With attack, hold and decay all 0, start
 * therefore lands in sustain at once.
 */
#include "dsp/delays/EnvelopeGenerator.h"

#include <cmath>

void EnvelopeGenerator::start() noexcept
{
    if (attack <= 0)
    {
        enterHold();
        return;
    }
    value = -0.666f;
    stage = kAttack;
    // After attack steps the factors multiply to 0.001, taking -0.666 to -0.000666; enterHold then
    // sets exactly 0.
    change = std::pow(10.0f, -3.0f / static_cast<float>(attack));
    remaining = attack;
}

void EnvelopeGenerator::enterHold() noexcept
{
    if (hold <= 0)
    {
        enterDecay();
        return;
    }
    stage = kHold;
    change = 0.0f;
    value = 0.0f;
    remaining = hold;
}

void EnvelopeGenerator::enterDecay() noexcept
{
    if (decay <= 0)
    {
        enterSustain();
        return;
    }
    value = 0.0f;
    stage = kDecay;
    remaining = decay;
    change = sustain / static_cast<float>(decay);
}

void EnvelopeGenerator::enterSustain() noexcept
{
    value = sustain;
    remaining = kForever;
    change = 0.0f;
    stage = kSustain;
}

void EnvelopeGenerator::enterRelease() noexcept
{
    if (release <= 0)
    {
        stop();
        return;
    }
    remaining = release;
    stage = kRelease;
    // Starting from the current value lets a release begin in any stage without a jump.
    change = (-1.0f - value) / static_cast<float>(release);
}

void EnvelopeGenerator::stop() noexcept
{
    remaining = kForever;
    change = 0.0f;
    value = -1.0f;
}
