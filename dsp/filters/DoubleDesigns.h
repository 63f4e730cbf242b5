#pragma once

#include "dsp/filters/DoubleSections.h"

// The equaliser prototypes of the float designs (designPeak, designLowShelf,
// designHighShelf) computed and transformed in double precision, for
// low-corner sections that run at several times the host rate. Unlike the
// float designs they have no dead band around 0 dB.

/** Peaking EQ: boost (s² + G(w/Q)s + w²)/(s² + (w/Q)s + w²), a cut the reciprocal. */
void designPeakD(BiquadSectionD& section, double gainDb, double hz, double q);

/** Low shelf: 10^(gainDb/20) at DC, unity at high frequencies. */
void designLowShelfD(BiquadSectionD& section, double gainDb, double hz, double q1, double q2);

/** High shelf: unity at DC, 10^(gainDb/20) at high frequencies. */
void designHighShelfD(BiquadSectionD& section, double gainDb, double hz, double q1, double q2);

/** Copies the rate and the coefficients, not the state. */
void copySettings(BiquadSectionD& to, const BiquadSectionD& from);
