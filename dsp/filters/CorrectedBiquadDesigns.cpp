/*
 * Turns analog second-order prototypes into float biquad coefficients with the help of fitted
 * correction tables. The equaliser entry points compute a prototype and pass it through a
 * dead-band test to designCorrectedBiquad, which loads it into a temporary filter and copies the
 * digital result out. correctBiquadPrototype works on the analog side: it normalises, classifies,
 * looks up factors at the prototype's coordinates, then rescales and rebuilds the arrays. The
 * lookups share one read-only set of surfaces, built by the first call that needs it.
 */
#include "dsp/filters/CorrectedBiquadDesigns.h"

#include "dsp/filters/BiquadraticFilter.h"
#include "dsp/filters/EqualiserPrototypes.h"
#include "dsp/tables/ResponseSurface.h"
#include "dsp/tables/ResponseTables.h"

#include <cmath>

namespace
{

namespace rt = response_tables;

// The table length U * V is part of the parameter type, so a table that does not fit its axes
// fails to compile. Slots from tableCount upwards stay null, and tableCount may be at most 3, the
// size of the slot array.
template <size_t U, size_t V>
ResponseSurfaceSet makeTwoAxisSet(const std::array<double, U>& u, const std::array<double, V>& v,
                                  const double (*tables)[U * V], int tableCount)
{
    ResponseSurfaceSet set;
    std::unique_ptr<ResponseSurface>* slots[] = {&set.t0, &set.t1, &set.t2};
    for (int t = 0; t < tableCount; ++t)
        *slots[t] = std::make_unique<ResponseSurface>(u.data(), v.data(), int(U), int(V), tables[t]);
    return set;
}

// The axes go in as u, g, v, and the three-argument evaluate calls in lookUpFactors must pass
// their coordinates in that same order.
ResponseSurfaceSet makeThreeAxisSet(const double (*tables)[rt::kThreeAxisSize])
{
    ResponseSurfaceSet set;
    std::unique_ptr<ResponseSurface>* slots[] = {&set.t0, &set.t1, &set.t2};
    for (int t = 0; t < 3; ++t)
        *slots[t] = std::make_unique<ResponseSurface>(
            rt::uCoarse.data(), rt::gZero.data(), rt::vCoarse.data(), int(rt::uCoarse.size()),
            int(rt::gZero.size()), int(rt::vCoarse.size()), tables[t]);
    return set;
}

ResponseSurfaceSet makeGeneralSet()
{
    ResponseSurfaceSet set;
    set.t0 = std::make_unique<ResponseSurface>(rt::general[0]);
    set.t1 = std::make_unique<ResponseSurface>(rt::general[1]);
    set.t2 = std::make_unique<ResponseSurface>(rt::general[2]);
    return set;
}

struct ResponseSurfaceSets
{
    ResponseSurfaceSet bandpass = makeTwoAxisSet(rt::uCoarse, rt::vCoarse, rt::bandpass, 3);
    ResponseSurfaceSet notch = makeThreeAxisSet(rt::notch);
    // Two tables only, so t2 stays null and t1 holds the damping factor, not the zero factor as in
    // the other sets.
    ResponseSurfaceSet highpass = makeTwoAxisSet(rt::uFine, rt::vHighpass, rt::highpass, 2);
    ResponseSurfaceSet lowpass = makeTwoAxisSet(rt::uFine, rt::vLowpass, rt::lowpass, 3);
    ResponseSurfaceSet linearPlusConstant = makeThreeAxisSet(rt::linearPlusConstant);
    ResponseSurfaceSet quadraticPlusLinear = makeThreeAxisSet(rt::quadraticPlusLinear);
    ResponseSurfaceSet general = makeGeneralSet();
};

const ResponseSurfaceSets& sets()
{
    // A function-local static is initialised once even when several threads arrive together, and
    // it does not depend on the order in which namespace-scope objects are set up.
    static const ResponseSurfaceSets instance;
    return instance;
}

// The factors of the class's set at the prototype's coordinates; false when
// the prototype lies outside the domain the coordinates describe.
bool lookUpFactors(int numeratorClass, const CorrectionCoordinates& c, CorrectionFactors& f) noexcept
{
    using namespace numerator_class;
    // A coordinate is tested only when the class uses it, so a non-finite g or z does not reject a
    // class whose surfaces have no such axis.
    const bool needsZeroGain =
        numeratorClass != highpass && numeratorClass != lowpass && numeratorClass != bandpass;
    const bool needsZeroDamping = numeratorClass >= 4 && numeratorClass <= full;
    // This test comes before any evaluate call, so a NaN or infinity among the coordinates in use
    // never reaches a table; f is then left as the caller passed it.
    if (!std::isfinite(c.u) || !std::isfinite(c.v) || (needsZeroGain && !std::isfinite(c.g)) ||
        (needsZeroDamping && !std::isfinite(c.z)))
        return false;

    const ResponseSurfaceSet& set = responseSurfaceSet(numeratorClass);
    switch (numeratorClass)
    {
    // The high-pass class has no zero factor: f.zero keeps its initial value, and t2 must not be
    // dereferenced here because it is null.
    case highpass:
        f.naturalFrequency = set.t0->evaluate(c.u, c.v);
        f.damping = set.t1->evaluate(c.u, c.v);
        return true;
    case lowpass:
    case bandpass:
        f.naturalFrequency = set.t0->evaluate(c.u, c.v);
        f.zero = set.t1->evaluate(c.u, c.v);
        f.damping = set.t2->evaluate(c.u, c.v);
        return true;
    case notch:
    case linearPlusConstant:
    case quadraticPlusLinear:
        f.naturalFrequency = set.t0->evaluate(c.u, c.g, c.v);
        f.zero = set.t1->evaluate(c.u, c.g, c.v);
        f.damping = set.t2->evaluate(c.u, c.g, c.v);
        return true;
    // The remaining classes share the general surfaces, which take all four coordinates in the
    // order u, g, z, v.
    default:
        f.naturalFrequency = set.t0->evaluate(c.u, c.g, c.z, c.v);
        f.zero = set.t1->evaluate(c.u, c.g, c.z, c.v);
        f.damping = set.t2->evaluate(c.u, c.g, c.z, c.v);
        return true;
    }
}

} // namespace

// Classes without a case of their own fall through to the general set, and so would the empty
// class; correctBiquadPrototype returns before the lookup for that one.
const ResponseSurfaceSet& responseSurfaceSet(int numeratorClass)
{
    const ResponseSurfaceSets& all = sets();
    switch (numeratorClass)
    {
    case numerator_class::highpass:
        return all.highpass;
    case numerator_class::lowpass:
        return all.lowpass;
    case numerator_class::bandpass:
        return all.bandpass;
    case numerator_class::notch:
        return all.notch;
    case numerator_class::linearPlusConstant:
        return all.linearPlusConstant;
    case numerator_class::quadraticPlusLinear:
        return all.quadraticPlusLinear;
    default:
        return all.general;
    }
}

void correctBiquadPrototype(BiquadraticFilter& filter, double sampleRate) noexcept
{
    // Normalising comes first because the classification and the parameters are read from the
    // normalised arrays. Both early returns below therefore leave a normalised but uncorrected
    // prototype behind.
    filter.normalizeAnalog();
    const int numeratorClass = filter.classify();
    if (numeratorClass == numerator_class::empty)
        return;
    AnalogBiquadParameters p;
    filter.analogParameters(p, sampleRate);
    CorrectionFactors factors;
    if (!lookUpFactors(numeratorClass, correctionCoordinates(p, sampleRate, numeratorClass), factors))
        return;
    // The factors change only the local parameters p; the filter's analog arrays are overwritten
    // in the next step, denominator before numerator in the argument list.
    applyCorrectionFactors(p, numeratorClass, factors);
    rebuildCorrectedPrototype(p, numeratorClass, filter.analogDen, filter.analogNum);
}

void designCorrectedBiquad(BiquadSection& section, float sampleRate, float nS2, float nS1, float nS0,
                           float dS2, float dS1, float dS0)
{
    BiquadraticFilter filter;
    // The array index is the power of s, so the arguments, which run from s^2 down to the
    // constant, are stored in reverse.
    filter.analogNum[0] = nS0;
    filter.analogNum[1] = nS1;
    filter.analogNum[2] = nS2;
    filter.analogDen[0] = dS0;
    filter.analogDen[1] = dS1;
    filter.analogDen[2] = dS2;
    filter.designDigital(sampleRate);
    section.b0 = static_cast<float>(filter.digitalNum[0]);
    section.b1 = static_cast<float>(filter.digitalNum[1]);
    section.b2 = static_cast<float>(filter.digitalNum[2]);
    // The section adds its feedback terms while digitalDen holds them on the other side of the
    // equation, hence the sign change. A denominator 1 - 1.3 z^-1 + 0.4 z^-2 becomes a1 = 1.3 and
    // a2 = -0.4. digitalDen[0] is not read, so it has to be 1.
    section.a1 = static_cast<float>(-filter.digitalDen[1]);
    section.a2 = static_cast<float>(-filter.digitalDen[2]);
}

namespace
{

// The prototype is already computed when the dead band is tested, so q and the frequency go
// through the prototype's divisions even if the result is the identity.
void designCorrectedEqualiser(BiquadSection& section, float sampleRate, float gainDb,
                              const AnalogBiquadPrototype<float>& p)
{
    if (isEqualiserGainFlat(gainDb))
        section.setIdentity();
    else
        designCorrectedBiquad(section, sampleRate, p.n2, p.n1, p.n0, p.d2, p.d1, p.d0);
}

} // namespace

void designCorrectedPeak(BiquadSection& section, float sampleRate, float gainDb, float frequencyHz, float q)
{
    designCorrectedEqualiser(section, sampleRate, gainDb, peakPrototype(gainDb, frequencyHz, q));
}

void designCorrectedHighShelf(BiquadSection& section, float sampleRate, float gainDb, float frequencyHz,
                              float q1, float q2)
{
    designCorrectedEqualiser(section, sampleRate, gainDb, highShelfPrototype(gainDb, frequencyHz, q1, q2));
}

void designCorrectedLowShelf(BiquadSection& section, float sampleRate, float gainDb, float frequencyHz,
                             float q1, float q2)
{
    designCorrectedEqualiser(section, sampleRate, gainDb, lowShelfPrototype(gainDb, frequencyHz, q1, q2));
}
