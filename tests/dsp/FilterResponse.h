#pragma once

#include <cmath>
#include <complex>

// Analog reference responses for checking bilinear designs: with k = 2 fs and
// no prewarping, the digital response at f equals the analog one at
// Omega = k tan(pi f / fs).
namespace filter_response
{

inline double warpedOmega(double frequencyHz, double sampleRate)
{
    return 2.0 * sampleRate * std::tan(M_PI * frequencyHz / sampleRate);
}

// |(n2 s^2 + n1 s + n0) / (d2 s^2 + d1 s + d0)| at s = j omega.
inline double analogMagnitude(double n2, double n1, double n0, double d2, double d1, double d0, double omega)
{
    const std::complex<double> s(0.0, omega);
    return std::abs((n2 * s * s + n1 * s + n0) / (d2 * s * s + d1 * s + d0));
}

// |(a s + b) / (c s + d)| at s = j omega.
inline double analogMagnitude(double a, double b, double c, double d, double omega)
{
    return analogMagnitude(0.0, a, b, 0.0, c, d, omega);
}

} // namespace filter_response
