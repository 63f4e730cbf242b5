#pragma once

#include "dsp/filters/FirstOrderSection.h"

class TubeCurveStage;

// Small-signal designs of a common-cathode triode stage: component values
// (ohms, farads, volts) in, the stage gain, the operating point that drives
// a TubeCurveStage and the first-order sections of its frequency response
// out. Rk cathode resistor, Ra plate resistor, Ck cathode bypass capacitor
// (<= 0: none), V supply, RL load; mu and rp are the triode's amplification
// factor and plate resistance. With
//   D0 = (mu + 1) Rk (Ra + RL) + Ra RL + rp (Ra + RL),  D1 = Ra RL + rp (Ra + RL)
// the unbypassed gain is mu Ra RL / D0, and a bypass capacitor raises the
// high-frequency gain by D0 / D1.

/** A stage loaded by RL; the operating point spans from the plate voltage of
    a fully conducting tube (a) to the supply (c), b the quiescent plate
    voltage. */
struct TriodeLoadedStageDesign
{
    float Rk = 0.0f, Ra = 0.0f, Ck = 0.0f, V = 0.0f, RL = 0.0f;
    float mu, rp;
    float gain = 0.0f;
    float a = 0.0f, b = 0.0f, c = 0.0f;

    TriodeLoadedStageDesign(float muValue, float rpValue) noexcept : mu(muValue), rp(rpValue) {}

    void getOperatingPoint(float& outA, float& outB, float& outC) const noexcept;
    bool applyOperatingPoint(TubeCurveStage& stage) const noexcept;
    /** Gain 1 at DC, D0 / D1 at high frequencies (pass-through for Ck <= 0). */
    void designCathodeShelf(FirstOrderSection& section) const noexcept;

protected:
    /** Stores the components, the gain, a and the b of design A. */
    void initCommon_(float rk, float ra, float ck, float v, float rl) noexcept;
};

/** mu = 60, rp = 11000; c is the supply. */
struct TriodeStageDesignA : TriodeLoadedStageDesign
{
    TriodeStageDesignA() noexcept : TriodeLoadedStageDesign(60.0f, 11000.0f) {}

    void init(float rk, float ra, float ck, float v, float rl) noexcept;
    /** The shelf with Rx in series with Ck (pass-through for Ck <= 0). */
    void designCathodeShelfPartial(FirstOrderSection& section, float rx) const noexcept;
    /** The Miller input capacitance ((gain + 1) 2.4 pF + 2.3 pF) against the
        source resistance rs, Nyquist-matched. */
    void designMillerLowpass(FirstOrderSection& section, float rs) const noexcept;
};

/** mu = 96, rp = 34000; the span ends at the divider V RL / (Ra + RL) and b
    sits 2 V / 300 lower. */
struct TriodeStageDesignB : TriodeLoadedStageDesign
{
    TriodeStageDesignB() noexcept : TriodeLoadedStageDesign(96.0f, 34000.0f) {}

    void init(float rk, float ra, float ck, float v, float rl) noexcept;
};

/** An unloaded stage; its operating point is computed on demand. */
struct TriodeStageDesignC
{
    float Rk = 0.0f, Ra = 0.0f, Ck = 0.0f, V = 0.0f;
    float mu = 100.0f, rp = 62500.0f;
    float gain = 0.0f;

    void init(float rk, float ra, float ck, float v) noexcept;
    void getOperatingPoint(float& outA, float& outB, float& outC) const noexcept;
    bool applyOperatingPoint(TubeCurveStage& stage) const noexcept;
    /** The unbypassed gain ratio at DC, 1 at high frequencies (pass-through
        for Ck <= 0). */
    void designCathodeShelf(FirstOrderSection& section) const noexcept;
    void designMillerLowpass(FirstOrderSection& section, float rs) const noexcept;
};

/** b0 = 1, b1 = 0, a1 = 0. */
void designPassThrough(FirstOrderSection& section) noexcept;
