#pragma once

#include "dsp/blocks/SampleBlock.h"

/** b0, b1 and the added feedback coefficient a1 of a first-order section. */
struct FirstOrderCoefficients
{
    float b0 = 1.0f;
    float b1 = 0.0f;
    float a1 = 0.0f;
};

/** An analog first-order prototype H(s) = (a s + b) / (c s + d). */
struct AnalogFirstOrder
{
    float a = 0.0f;
    float b = 1.0f;
    float c = 0.0f;
    float d = 1.0f;
};

/** One pole and one zero in single precision (direct form I):
    y = b0 x + b1 x1 + a1 y1. The feedback coefficient is stored with the sign
    that is added, i.e. the negative of a1 in H(z) = (b0 + b1 z^-1) / (1 + a1 z^-1).

    A section is a plain value. Designs write only the coefficients, so a
    section can be redesigned between blocks without a click; the history is
    cleared only by reset(). Designs read sampleRate, which the owner sets first.
    The bilinear designs use k = 2 * sampleRate without prewarping. */
struct FirstOrderSection
{
    float sampleRate = 44100.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    float b0 = 1.0f;
    float b1 = 0.0f;
    float a1 = 0.0f;

    float processSample(float x) noexcept
    {
        const float y = b0 * x + b1 * x1 + a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    /** Filters 32 samples in place. */
    void processBlock(float* samples) noexcept;
    void processBlock(SampleBlock& block) noexcept { processBlock(block.data()); }

    /** Filters 32 samples from in to out (which may be in); the history
        advances as in place. */
    void process(float* out, const float* in) noexcept;
    void process(SampleBlock& out, const SampleBlock& in) noexcept { process(out.data(), in.data()); }

    /** |H| at the frequency, evaluated in double precision. */
    float magnitudeAt(float frequencyHz) const noexcept;

    /** Bilinear transform of (a s + b) / (c s + d), computed in double
        precision; c == 0 gives the identity. */
    void designFromAnalog(float a, float b, float c, float d) noexcept;

    /** The prototype moved so that the digital section keeps the analog
        magnitude at the Nyquist frequency: its high-frequency gain becomes the
        analog magnitude there, and the pole (and in the shelving cases the
        zero) is pulled down by empirical factors. */
    AnalogFirstOrder matchAnalogPrototype(float a, float b, float c, float d) const noexcept;

    void designMatched(float a, float b, float c, float d) noexcept;
    void designLowpass(float frequencyHz) noexcept;
    void applyGainDb(float gainDb) noexcept;

    void reset() noexcept { x1 = y1 = 0.0f; }
    void setIdentity() noexcept
    {
        b0 = 1.0f;
        b1 = 0.0f;
        a1 = 0.0f;
    }
    void setCoefficients(const FirstOrderCoefficients& c) noexcept
    {
        b0 = c.b0;
        b1 = c.b1;
        a1 = c.a1;
    }
    FirstOrderCoefficients coefficients() const noexcept { return {b0, b1, a1}; }

    /** Takes over the other section's rate and coefficients, not its history. */
    void copySettings(const FirstOrderSection& other) noexcept
    {
        sampleRate = other.sampleRate;
        b0 = other.b0;
        b1 = other.b1;
        a1 = other.a1;
    }
};

/** A one-pole low-pass given by its time constant: the cutoff is
    1 / (6.283 * seconds). */
struct TimeConstantLowpass
{
    float timeSeconds = 0.0f;
    FirstOrderSection section;

    void configure(float sampleRate, float seconds) noexcept;
};
