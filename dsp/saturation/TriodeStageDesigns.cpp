/*
 * Component values become a gain, three operating-point voltages and shelf or low-pass
 * coefficients by treating the tube as a resistor in a divider. The init functions come first, as
 * everything else reads the values they store. The loaded designs keep the unbypassed gain and let
 * the cathode shelf raise the highs, while design C keeps the bypassed gain when there is a
 * capacitor and lets its shelf lower the lows.
 */
#include "dsp/saturation/TriodeStageDesigns.h"

#include "dsp/saturation/TubeCurveStage.h"

namespace
{
struct LoadedTerms
{
    float d0, d1;
};

// With mu = 60, rp = 11000, rk = 1000 and ra = rl = 100000, d1 is 1.22e10 and d0 is 2.44e10, so a
// bypass capacitor doubles the high-frequency gain.
LoadedTerms loadedTerms(float mu, float rp, float rk, float ra, float rl) noexcept
{
    const float d1 = ra * rl + rp * (ra + rl);
    return {(mu + 1.0f) * rk * (ra + rl) + d1, d1};
}

void designBypassShelf(FirstOrderSection& s, float ck, float rk, const LoadedTerms& t) noexcept
{
    if (ck <= 0.0f)
        designPassThrough(s);
    else
        s.designFromAnalog(ck * rk * t.d0, t.d0, ck * rk * t.d1, t.d0);
}

void designMiller(FirstOrderSection& s, float gain, float rs) noexcept
{
    // A gain of 49 gives 50 * 2.4 + 2.3 = 122.3 pF; against 68000 ohms that is a corner near 19.1
    // kHz.
    const float tau = ((gain + 1.0f) * 2.4e-12f + 2.3e-12f) * rs;
    s.designMatched(0.0f, 1.0f, tau, 1.0f);
}

} // namespace

void designPassThrough(FirstOrderSection& section) noexcept
{
    section.setIdentity();
}

void TriodeLoadedStageDesign::initCommon_(float rk, float ra, float ck, float v, float rl) noexcept
{
    Rk = rk;
    Ra = ra;
    Ck = ck;
    V = v;
    RL = rl;
    const LoadedTerms t = loadedTerms(mu, rp, rk, ra, rl);
    gain = mu * ra * rl / t.d0;
    const float p = (rk + rp) * rl / (rl + rp + rk);
    a = p * v / (p + ra);
    // The same divider as for a, but with rk counted mu + 1 times, which puts b above a for a
    // positive rk. It leaves c to the derived init.
    b = ((mu + 1.0f) * rk + rp) * v * rl / t.d0;
}

void TriodeLoadedStageDesign::getOperatingPoint(float& outA, float& outB, float& outC) const noexcept
{
    outA = a;
    outB = b;
    outC = c;
}

bool TriodeLoadedStageDesign::applyOperatingPoint(TubeCurveStage& stage) const noexcept
{
    return stage.setOperatingPoint(a, b, c);
}

void TriodeLoadedStageDesign::designCathodeShelf(FirstOrderSection& section) const noexcept
{
    designBypassShelf(section, Ck, Rk, loadedTerms(mu, rp, Rk, Ra, RL));
}

void TriodeStageDesignA::init(float rk, float ra, float ck, float v, float rl) noexcept
{
    initCommon_(rk, ra, ck, v, rl);
    c = v;
}

void TriodeStageDesignA::designCathodeShelfPartial(FirstOrderSection& section, float rx) const noexcept
{
    if (Ck <= 0.0f)
    {
        designPassThrough(section);
        return;
    }
    const LoadedTerms t = loadedTerms(mu, rp, Rk, Ra, RL);
    // At high frequencies rx keeps part of the cathode resistance in play: for d0 / d1 = 2 and rx
    // = Rk the boost is 4 / 3 instead of 2. With rx = 0 this equals designCathodeShelf.
    section.designFromAnalog(Ck * (Rk + rx) * t.d0, t.d0, Ck * (rx * t.d0 + Rk * t.d1), t.d0);
}

void TriodeStageDesignA::designMillerLowpass(FirstOrderSection& section, float rs) const noexcept
{
    designMiller(section, gain, rs);
}

void TriodeStageDesignB::init(float rk, float ra, float ck, float v, float rl) noexcept
{
    initCommon_(rk, ra, ck, v, rl);
    // Does not accumulate over repeated calls, because initCommon_ computes b afresh.
    b -= 2.0f * v / 300.0f;
    c = v * rl / (ra + rl);
}

void TriodeStageDesignC::init(float rk, float ra, float ck, float v) noexcept
{
    Rk = rk;
    Ra = ra;
    Ck = ck;
    V = v;
    gain = ck > 0.0f ? mu * ra / (ra + rp) : mu * ra / ((mu + 1.0f) * rk + ra + rp);
}

void TriodeStageDesignC::getOperatingPoint(float& outA, float& outB, float& outC) const noexcept
{
    outC = V;
    outA = Rk * V / (Ra + Rk);
    outB = ((mu + 1.0f) * Rk + rp) * V / ((mu + 1.0f) * Rk + Ra + rp);
    // Needs outB from above. It places b at 1.2 / 2.2, about 0.545 of the span, whatever the
    // supply; a Ck of exactly 0 does not take this branch.
    if (Rk >= 33000.0f && Ck < 0.0f)
        outA = V - 2.2f * (V - outB);
}

bool TriodeStageDesignC::applyOperatingPoint(TubeCurveStage& stage) const noexcept
{
    float a, b, c;
    getOperatingPoint(a, b, c);
    return stage.setOperatingPoint(a, b, c);
}

void TriodeStageDesignC::designCathodeShelf(FirstOrderSection& section) const noexcept
{
    if (Ck <= 0.0f)
    {
        designPassThrough(section);
        return;
    }
    const float p = Ck * Rk * (rp + Ra);
    // With Ra = 100000 and Rk = 1500 the DC ratio is 162500 / 314000, which brings the bypassed
    // gain of 61.5 down to the unbypassed 31.8.
    section.designFromAnalog(p, rp + Ra, p, (mu + 1.0f) * Rk + Ra + rp);
}

void TriodeStageDesignC::designMillerLowpass(FirstOrderSection& section, float rs) const noexcept
{
    designMiller(section, gain, rs);
}
