#pragma once

#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"

// Float sections for one passive RC network in six variants. Components are
// numbered by argument position (R ohms, C farads). The core network, driven
// at Vin:
//   R1 Vin-S; R2 and C3 in series S-H; R4 S-T; C6 T-M; C8 T-L;
//   the string GND-R9-L-R7-M-R5-H; the load R10 H-GND; output at H.
// Its response rises from zero at DC. The exact H(s) comes from nodal analysis
// (RcNetworkAnalysis) and is split into sections by the analog section
// designs; the designs that report a result return false when the split is
// impossible (for example components that leave the wrong number of poles),
// leaving the sections unchanged.

/** C6 shorted (T joined to M, so C8 lies across R7); argument 6 is ignored.
    Second order, one plain biquad. */
bool designRcNetwork2(float r1, float r2, float c3, float r4, float r5, float ignored6, float r7, float c8,
                      float r9, float r10, BiquadSection& section) noexcept;

/** The core network, third order: a plain biquad and a matched first-order section. */
bool designRcNetwork3(float r1, float r2, float c3, float r4, float r5, float c6, float r7, float c8,
                      float r9, float r10, BiquadSection& biquad, FirstOrderSection& firstOrder);

/** The core network with its real pole found by bisection over [-searchLimit, 0]
    and designed as a plain first-order section s / (s - r). False, with both
    sections unchanged, when the denominator has no sign change in that range. */
bool designRcNetwork3Bisected(float r1, float r2, float c3, float r4, float r5, float c6, float r7, float c8,
                              float r9, float r10, BiquadSection& biquad, FirstOrderSection& firstOrder,
                              float searchLimit) noexcept;

/** C10 across R9 (L-GND) and R11 as the load in place of R10; fourth order,
    two corrected biquads. */
bool designRcNetwork4Shunted(float r1, float r2, float c3, float r4, float r5, float c6, float r7, float c8,
                             float r9, float c10, float r11, BiquadSection& first, BiquadSection& second);

/** R10 from H to a new output node O, R13 O-GND and R12 in series with C11
    O-GND; output at O; fourth order, two corrected biquads. */
bool designRcNetwork4Loaded(float r1, float r2, float c3, float r4, float r5, float c6, float r7, float c8,
                            float r9, float r10, float c11, float r12, float r13, BiquadSection& first,
                            BiquadSection& second);

/** R10 in parallel with C12 from H to O, R11 and R13 both O-GND; the output
    V(O) (R10 + R11) / Rp with Rp = R11 R13 / (R11 + R13); fourth order, two
    corrected biquads. */
bool designRcNetwork4Bridged(float r1, float r2, float c3, float r4, float r5, float c6, float r7, float c8,
                             float r9, float r10, float r11, float c12, float r13, BiquadSection& first,
                             BiquadSection& second);
