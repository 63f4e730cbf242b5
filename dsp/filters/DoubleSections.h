#pragma once

#include <complex>

/** A first-order section computed in double precision, with float or double
    input and output: y = b0 x + b1 x1 + a1 y1, a1 stored with the sign that
    is added (the negative of a1 in H(z) = (b0 + b1 z^-1) / (1 + a1 z^-1)).
    Designs read sampleRate and write only the coefficients. */
struct FirstOrderSectionD
{
    double sampleRate = 44100.0;
    double x1 = 0.0;
    double y1 = 0.0;
    double b0 = 1.0;
    double b1 = 0.0;
    double a1 = 0.0;

    void setSampleRate(float rate) noexcept { sampleRate = rate; }
    void reset() noexcept { x1 = y1 = 0.0; }
    void setIdentity() noexcept
    {
        b0 = 1.0;
        b1 = a1 = 0.0;
    }

    /** (a s + b) / (c s + d) by the bilinear transform, k = 2 sampleRate, no
        prewarping; c == 0 gives the identity. */
    void designBilinear(double a, double b, double c, double d) noexcept;
    /** (a s + b) / (c s + d) with the pole placed by the matched z-transform,
        e^(-(d/c) / sampleRate), and the zero and gain chosen so that the
        digital magnitude equals the analog one at DC and at the Nyquist
        frequency. Without a pole (c == 0) or with a pole at DC (d == 0) it
        falls back to designBilinear. */
    void designMatched(double a, double b, double c, double d) noexcept;

    float magnitudeAt(float frequencyHz) const noexcept;

    void processFloatFromDouble(float* out, const double* in) noexcept;
    void processDoubleFromFloat(double* out, const float* in) noexcept;
    void processInPlace(double* samples) noexcept;
};

/** A biquad computed in double precision:
    y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2, the feedback terms stored with
    the sign that is added. */
struct BiquadSectionD
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double x1 = 0.0;
    double x2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
    double sampleRate = 44100.0;

    void setSampleRate(float rate) noexcept { sampleRate = rate; }
    void reset() noexcept { x1 = x2 = y1 = y2 = 0.0; }
    void setIdentity() noexcept
    {
        b0 = 1.0;
        b1 = b2 = a1 = a2 = 0.0;
    }

    /** (a s^2 + b s + c) / (d s^2 + e s + f) by the bilinear transform with
        k = 2 sampleRate; a first-order or constant prototype (a = d = 0)
        gives the section of its own order. */
    void designBilinear(double a, double b, double c, double d, double e, double f) noexcept;

    /** H(e^(jw)) at the frequency. */
    std::complex<double> responseAt(float frequencyHz) const noexcept;

    void processFloatFromDouble(float* out, const double* in) noexcept;
    void processDoubleFromFloat(double* out, const float* in) noexcept;
    void processInPlace(double* samples) noexcept;
    /** A float block in place, its state in double precision, which low
        corner frequencies at high rates need. */
    void processInPlace(float* samples) noexcept;
};

/** The product of two first-order sections, at the first one's rate. */
BiquadSectionD& designSecondOrderFromPair(const FirstOrderSectionD& first, const FirstOrderSectionD& second,
                                          BiquadSectionD& out) noexcept;

/** (a s^2 + b s + c) / (d s^2 + e s + f) split at its real roots into two
    first-order factors, each designed with FirstOrderSectionD::designMatched
    at out's rate, and multiplied into out. When a quadratic has complex
    roots, or d is 0, out is returned unchanged. */
BiquadSectionD& designSecondOrderFromRoots(double a, double b, double c, double d, double e, double f,
                                           BiquadSectionD& out) noexcept;
