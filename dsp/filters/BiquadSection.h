#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/FirstOrderSection.h"

struct Polynomial;

/** b0, b1, b2 and the added feedback coefficients a1, a2 of a biquad. */
struct BiquadCoefficients
{
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
};

/** Two poles and two zeros in single precision (direct form I):
    y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2. The feedback coefficients are
    stored with the sign that is added, i.e. the negatives of a1, a2 in
    H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).

    Direct form I keeps the history in input and output samples, so a redesign
    between blocks changes the response without a jump in the state. The
    a1 y1 term is added last: it is the only one that waits for the previous
    output, so the recursion's critical path is one multiply and one add. Designs
    read sampleRate and write only coefficients; the bilinear steps run in
    double precision with k = 2 * sampleRate and no prewarping. */
struct BiquadSection
{
    float x1 = 0.0f;
    float x2 = 0.0f;
    float y1 = 0.0f;
    float y2 = 0.0f;
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float sampleRate = 44100.0f;

    float processSample(float x) noexcept
    {
        const float y = (b0 * x + b1 * x1 + b2 * x2 + a2 * y2) + a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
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

    /** Bilinear transform of (nS2 s^2 + nS1 s + nS0) / (dS2 s^2 + dS1 s + dS0). */
    void designFromAnalog(float nS2, float nS1, float nS0, float dS2, float dS1, float dS0) noexcept;

    /** Low-pass w^2 / (s^2 + damping w s + w^2); damping is 1/Q. */
    void designLowpass(float frequencyHz, float damping) noexcept;
    /** High-pass s^2 / (s^2 + damping w s + w^2); damping is 1/Q. */
    void designHighpass(float frequencyHz, float damping) noexcept;
    void designNotch(float frequencyHz, float damping) noexcept;
    /** Band-pass between two corners, the upper one prewarped. */
    void designBandpassPrewarped(float lowHz, float highHz) noexcept;
    /** The boost form of the peaking prototype, for boosts and cuts alike. */
    void designBoostPeak(float gainDb, float frequencyHz, float q) noexcept;

    /** Product of (a s + b)/(c s + d) and (e s + f)/(g s + h), each factor
        designed as a Nyquist-matched first-order section. */
    void designFromFirstOrder(float a, float b, float c, float d, float e, float f, float g,
                              float h) noexcept;
    /** The same product with plain bilinear first-order factors. */
    void designFromFirstOrderPlain(float a, float b, float c, float d, float e, float f, float g,
                                   float h) noexcept;

    /** A prototype whose numerator and denominator both have real roots is
        split into two Nyquist-matched first-order factors; any other is
        transformed plainly. */
    void designFromRoots(float nS2, float nS1, float nS0, float dS2, float dS1, float dS0) noexcept;

    /** (a s + b) / (c s + d) by the first-order bilinear transform. */
    void designFirstOrderAsBiquad(float a, float b, float c, float d) noexcept;

    /** Peaking equaliser with prescribed gain at the Nyquist frequency
        (Orfanidis, "Digital parametric equalizer design with prescribed
        Nyquist-frequency gain", JAES 1997), reference gain 1 and bandwidth
        gain G/2; gains within 0.1 (linear) of unity give the identity. */
    void designPeakNyquistMatched(float gainDb, float frequencyHz, float q) noexcept;

    void applyGainDb(float gainDb) noexcept;

    void reset() noexcept { x1 = x2 = y1 = y2 = 0.0f; }
    void setIdentity() noexcept
    {
        b0 = 1.0f;
        b1 = b2 = a1 = a2 = 0.0f;
    }
    void setMute() noexcept { b0 = b1 = b2 = a1 = a2 = 0.0f; }
    void setCoefficients(const BiquadCoefficients& c) noexcept
    {
        b0 = c.b0;
        b1 = c.b1;
        b2 = c.b2;
        a1 = c.a1;
        a2 = c.a2;
    }
    BiquadCoefficients coefficients() const noexcept { return {b0, b1, b2, a1, a2}; }
    void setFromFirstOrder(const FirstOrderSection& section) noexcept
    {
        sampleRate = section.sampleRate;
        b0 = section.b0;
        b1 = section.b1;
        a1 = section.a1;
        b2 = a2 = 0.0f;
    }
    /** Takes over the other section's rate and coefficients, not its history. */
    void copySettings(const BiquadSection& other) noexcept
    {
        sampleRate = other.sampleRate;
        setCoefficients(other.coefficients());
    }
    void setSampleRate(float rate) noexcept { sampleRate = rate; }
    float getSampleRate() const noexcept { return sampleRate; }

    /** The third-order n(s) / d(s) as this corrected second-order section
        times the matched first-order section (designBiquadAndFirstOrderFromPolynomials);
        false, with both sections unchanged, unless d has three roots and n at most three. */
    bool setFromAnalogPolynomials(FirstOrderSection& firstOrder, const Polynomial& n, const Polynomial& d);

private:
    void setProduct_(const FirstOrderSection& p, const FirstOrderSection& q) noexcept;
};

/** A constant-peak band-pass b w s / (s^2 + b w s + w^2) (b the damping, 1/Q):
    b1 = 0 and b2 = -b0, which its block process exploits. */
struct ResonantBandpass : BiquadSection
{
    void design(float frequencyHz, float damping) noexcept;
    void processBlock(float* samples) noexcept;
    void processBlock(SampleBlock& block) noexcept { processBlock(block.data()); }
};

/** The analog corner frequency whose bilinear image lands on frequencyHz,
    limited to 0.495 * sampleRate. */
float prewarpFrequency(float frequencyHz, float sampleRate) noexcept;
