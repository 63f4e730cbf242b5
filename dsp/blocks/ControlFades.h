#pragma once

#include "dsp/blocks/SampleBlock.h"

/** A sample-by-sample crossfade between two blocks. amount is the weight of
    the first input; it moves by fadeStep per sample towards the input named
    by towardFirst and stays within 0..1. A finished fade copies its input. */
struct Crossfade
{
    float fadeStep = 0.0f;
    float amount = 1.0f;
    bool towardFirst = true;

    void processBlock(SampleBlock& out, const SampleBlock& first, const SampleBlock& second) noexcept;
};

/** A 20 ms fade stepped once per 32-sample block: state 1 fades value out
    to 0, state 2 fades it in and goes idle (state 0) on reaching 1. */
struct BlockFade
{
    static constexpr int kIdle = 0;
    static constexpr int kFadingOut = 1;
    static constexpr int kFadingIn = 2;

    int state = kIdle;
    float value = 1.0f;
    float sampleRate = 44100.0f;

    float step() noexcept;
};

/** A block counter: each tick counts remaining down to 0; once it is 0, a
    non-zero flag becomes 2 (expired). */
struct Countdown
{
    int remaining = 0;
    int flag = 0;

    int tick() noexcept;
};
