#pragma once

#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"

// Design routines that fill a section's coefficients from Hz, dB and Q (or a
// linear gain where named so). Each reads the section's sampleRate, writes only
// its coefficients and keeps its history. The equaliser designs give the
// identity section inside their dead bands (0.01 dB, or 0.01 in linear gain).

// First-order high-pass s / (s + w), plain bilinear transform.
void designFirstOrderHighpass(FirstOrderSection& section, float frequencyHz) noexcept;
// First-order low-pass w / (s + w), Nyquist-matched.
void designFirstOrderLowpassMatched(FirstOrderSection& section, float frequencyHz) noexcept;
// Gain g at DC, 1 at high frequencies; Nyquist-matched.
void designFirstOrderLowShelf(FirstOrderSection& section, float frequencyHz, float gain) noexcept;
// Gain 1 at DC, g at high frequencies; Nyquist-matched.
void designFirstOrderHighShelf(FirstOrderSection& section, float frequencyHz, float gain) noexcept;
// Gain 1/sqrt(g) at DC, sqrt(g) at high frequencies; Nyquist-matched.
void designFirstOrderTilt(FirstOrderSection& section, float frequencyHz, float gain) noexcept;

// Peaking equaliser (s^2 + G (w/Q) s + w^2) / (s^2 + (w/Q) s + w^2) for a
// boost; a cut moves the gain to the denominator, so -g is the exact inverse
// of +g.
void designPeak(BiquadSection& section, float gainDb, float frequencyHz, float q) noexcept;
// Unity at DC, 10^(gainDb/20) at high frequencies; q1 and q2 shape the corner.
void designHighShelf(BiquadSection& section, float gainDb, float frequencyHz, float q1, float q2) noexcept;
// 10^(gainDb/20) at DC, unity at high frequencies.
void designLowShelf(BiquadSection& section, float gainDb, float frequencyHz, float q1, float q2) noexcept;
// With A = 10^(gainDb/40): 1/A at DC, A at high frequencies.
void designTiltShelf(BiquadSection& section, float gainDb, float frequencyHz, float q1, float q2) noexcept;
// n (s + a)(s + c) / ((s + p)(s + e)): linear gain g1 at DC, g2 at high
// frequencies, the lower transition starting at f1 and the upper ending at f2.
void designBandShelf(BiquadSection& section, float f1, float g1, float f2, float g2) noexcept;

// Splits (a s^2 + b s + c) / (d s^2 + e s + f) into two first-order analog
// factors at the real parts of its roots (complex roots give the double
// root of their real part) and designs each section by the bilinear
// transform: first (a s + z1 a)/(d s + p1 d), second (s + z2)/(s + p2); with
// a = 0 the first is (b s + c)/(d s + p1 d) and the second 1/(s + p2).
void splitSecondOrder(FirstOrderSection& first, FirstOrderSection& second, float a, float b, float c, float d,
                      float e, float f) noexcept;
