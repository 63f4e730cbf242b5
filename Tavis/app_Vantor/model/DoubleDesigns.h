#pragma once

#include "dsp/DoubleSections.h"

// The equaliser shapes of the float designs (designPeak, designLowShelf,
// designHighShelf), transformed in double precision for the model's
// low-corner sections, which run at up to 4x the host rate.

/** Peaking EQ: boost (s² + G(w/Q)s + w²)/(s² + (w/Q)s + w²), a cut the reciprocal. */
void designPeakD(BiquadSectionD& section, double gainDb, double hz, double q);

/** Low shelf: 10^(gainDb/20) at DC, unity at high frequencies. */
void designLowShelfD(BiquadSectionD& section, double gainDb, double hz, double q1, double q2);

/** High shelf: unity at DC, 10^(gainDb/20) at high frequencies. */
void designHighShelfD(BiquadSectionD& section, double gainDb, double hz, double q1, double q2);

/** Copies the rate and the coefficients, not the state. */
void copySettings(BiquadSectionD& to, const BiquadSectionD& from);
