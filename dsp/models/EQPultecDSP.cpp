/*
 * Models a passive-style equaliser as a chain of filter sections: calibrated input, low and high
 * passive sections, three mid sections, low and high cut, then clipping, saturation and fixed
 * colour filters. applyRow redesigns most sections at once, while the five passive controls glide
 * and are redesigned from process as they move. Designs are made once and copied across channels,
 * so the channels differ in state but not in coefficients. The display curve uses its own passive
 * sections, set to the glide targets. prepare repeats every design because the coefficients depend
 * on the sample rate.
 */
#include "dsp/models/EQPultecDSP.h"

#include "dsp/filters/FilterDesigns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using PD = ParameterDescriptor;

// Rows are addressed by position through the header's enum. In the mid stage, frequency and boost
// rows alternate, and applyRow's index arithmetic relies on that spacing.
const ParameterDescriptor kParameters[EQPultecDSP::kParameterCount] = {
    {PD::kStepped, 0.0f, 1.0f, 0, "HPF/LPF On", nullptr},
    {PD::kLinear, -15.0f, 15.0f, 0, "In Level", "dB"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Out Level", "dB"},
    {PD::kLinear, -12.0f, 1.0f, 0, "Clipper", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid On", nullptr},
    {PD::kLinear, -12.0f, 12.0f, 0, "Mid Level", "dB"},
    {PD::kStepped, 0.0f, 4.0f, 0, "Peak Freq", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "Peak Boost", nullptr},
    {PD::kStepped, 0.0f, 10.0f, 0, "DP Freq", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "DP Boost", nullptr},
    {PD::kStepped, 0.0f, 4.0f, 0, "Peak Freq", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "Peak Boost", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "EQP On", nullptr},
    {PD::kLinear, -12.0f, 12.0f, 0, "EQP Level", "dB"},
    {PD::kLinear, 0.0f, 10.0f, 0, "Boost", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "Atten", nullptr},
    {PD::kStepped, 0.0f, 3.0f, 0, "Low CPS", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "Bandwidth", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "Boost", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "Atten", nullptr},
    {PD::kStepped, 0.0f, 6.0f, 0, "High Frequency KCS", nullptr},
    {PD::kStepped, 0.0f, 2.0f, 0, "Atten Sel", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "High Cut", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "Low Cut", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Oversampling", nullptr},
    {PD::kLinear, -24.0f, 0.0f, 0, "Calibration", nullptr},
};

constexpr float kTwoPi = 6.283f; // the circuit designs use this value
// On the normalised position, so a mid boost control below 0.2 of its 0..10 range switches its
// section out.
constexpr float kMidThreshold = 0.02f;

// (Ca, Cb) by "Low CPS"
const double kLowCapacitors[4][2] = {
    {3.05e-6, 1.83e-7}, {1.8933333e-6, 1.0735199e-7}, {1.2672728e-6, 6.919e-8}, {7.2931033e-7, 4.5935998e-8}};
// display-only low-frequency high-pass: base + slope * boost Hz, by "Low CPS"
const float kLowHighpass[4][2] = {{7, 4}, {8, 5}, {9, 5}, {10, 6}};
const float kHighBoostHz[7] = {3040, 4060, 5050, 7900, 10100, 12000, 16000};
const float kHighAttenHz[3] = {800, 1600, 3200};
// (c, C) of the first peak, (C, g) of the dip, (u, C) of the second peak
const double kFirstPeak[5][2] = {{0.56, 1e-6}, {0.42, 6.8e-7}, {0.28, 3.3e-7}, {0.2, 2.7e-7}, {0.12, 2e-7}};
// Eleven entries for the eleven dip positions; the two peak tables have five each. Adding a
// position means extending both the table and the row's range.
const double kDip[11][2] = {{1.515e-6, 0.42}, {1e-6, 0.277},   {6.8e-7, 0.145}, {3.3e-7, 0.145},
                            {2.2e-7, 0.1},    {1.7e-7, 0.061}, {1.7e-7, 0.034}, {8.2e-8, 0.034},
                            {4.7e-8, 0.034},  {2.7e-8, 0.032}, {1.85e-8, 0.03}};
const double kSecondPeak[5][2] = {
    {0.5, 2.25e-8}, {0.375, 1.3666666e-8}, {0.36, 8.1666665e-9}, {0.36, 4.2666666e-9}, {0.36, 2.6666667e-9}};
// Undoes the loss each mid network has far from its resonance. The first gives 800 / (2500 + 800)
// = 0.242 at low frequencies, which is -12.3 dB; the dip gives 12.5 / 22.25, or -5 dB, and the
// second peak 3500 / 13500, or -11.7 dB.
const float kMidMakeupDb[3] = {12.3f, 5.0f, 11.7f};
// corner frequencies of the filter pair at positions 1..10 (low cut) and 0..10 (high cut)
const float kLowCutHz[10] = {50, 80, 100, 150, 250, 500, 750, 1000, 1500, 2000};
// The repeated last entry gives position 10 a value to interpolate towards, so the corner stays at
// 15000 Hz from 9 upwards until designFilters_ switches the cut off at 10.
const float kHighCutHz[11] = {1500, 2000, 3000, 4000, 5000, 6000, 8000, 10000, 12000, 15000, 15000};

template <int count> float interpolate(const float (&table)[count], float x)
{
    const float clamped = std::clamp(x, 0.0f, static_cast<float>(count - 1));
    // Stopping at count - 2 keeps table[i + 1] inside the table; at the top end the fraction
    // becomes 1 and yields the last entry. An x of 1.5 in the low cut table gives 80 + 20 * 0.5 =
    // 90 Hz.
    const int i = std::min(static_cast<int>(clamped), count - 2);
    return table[i] + (table[i + 1] - table[i]) * (clamped - static_cast<float>(i));
}

float f(double x)
{
    return static_cast<float>(x);
}

float dbToGain(float db)
{
    return std::pow(10.0f, db / 20.0f);
}
} // namespace

EQPultecDSP::EQPultecDSP() : TableModel(kParameters, kParameterCount)
{
    for (SmoothedGain* g : {&inputLevel, &outputLevel, &midLevel, &passiveLevel})
        g->setDb(0.0f);
    // The glides need their positions before prepare runs, because prepare designs the passive
    // sections from them.
    const float starts[kGlideCount] = {0.7f, 0.25f, 0.6f, 0.1f, 0.25f};
    for (int i = 0; i < kGlideCount; ++i)
    {
        glides[i].setAdditive();
        glides[i].setStep(0.01f);
        glides[i].jumpTo(starts[i]);
    }
    // The same limits that the clipper row sets at 0 dB, where its factor is 1.
    clipper.configure(1, 0.9f, -0.9f, 0.6f, -0.6f);
    for (auto& s : saturation)
        s.setMode(2);
    prepare(44100.0f, 2, 2);
    reset();
}

std::unique_ptr<TEffect> EQPultecDSP::create()
{
    return std::make_unique<EQPultecDSP>();
}

const ParameterDescriptor* EQPultecDSP::parameterTable()
{
    return kParameters;
}

float EQPultecDSP::potTaper(float position) noexcept
{
    return taperExp30Inner(position);
}

// Returns the position the processing has reached, which may lag behind the parameter during a
// glide. Parameters without a glide return -1.
float EQPultecDSP::glidePosition(int parameter) const
{
    const int glide = glideOf_(parameter);
    return glide < 0 ? -1.0f : glides[glide].current();
}

int EQPultecDSP::glideOf_(int parameter) noexcept
{
    switch (parameter)
    {
    case kLowBoost:
        return kLowBoostGlide;
    case kLowAtten:
        return kLowAttenGlide;
    case kBandwidth:
        return kBandwidthGlide;
    case kHighBoost:
        return kHighBoostGlide;
    case kHighAtten:
        return kHighAttenGlide;
    default:
        return -1;
    }
}

// The one list of per-channel filters, used to reset them, set their rates and copy designs, so a
// new filter added here is covered by all three. The return type is deduced, so this definition
// has to stay above its callers.
auto EQPultecDSP::sections_() noexcept
{
    return std::tie(lowSection, highBoost, highAttenuation, mid[0], mid[1], mid[2], lowCut, lowCutFirst,
                    highCut, highCutFirst, colourPeak, colourLowpass, colourHighpass);
}

// Clears signal memory and the clip meter. Levels, glides, switches and selected frequencies stay
// as set.
void EQPultecDSP::reset()
{
    resetChannelSections(sections_());
    saturationPath.reset();
    for (SaturationStage& s : saturation)
        s.reset();
    clipMeter = 0.0f;
}

void EQPultecDSP::prepare(float newSampleRate, int numInputs, int)
{
    sampleRate = newSampleRate;
    numChannels = std::clamp(numInputs, 1, kMaxChannels);
    setChannelSectionRates(sections_(), sampleRate);
    // The display sections are not part of sections_, so they need their rate set separately.
    display.low.setSampleRate(sampleRate);
    display.boost.setSampleRate(sampleRate);
    display.attenuation.sampleRate = sampleRate;
    display.lowHighpass.sampleRate = sampleRate;

    SaturationStage& stage = saturation[0];
    stage.setSampleRate(sampleRate);
    designFirstOrderHighpass(stage.harmonicsFilter(), 10.0f);
    // The two shelves are reciprocal: about +6 dB below 34 Hz before the polynomial and -6 dB
    // after it, since 10^0.3 * 10^-0.3 = 1. Low frequencies drive the nonlinearity harder without
    // a net change in their level.
    designFirstOrderLowShelf(stage.inputFilter(), 34.0f, std::pow(10.0f, 0.3f));
    designFirstOrderLowShelf(stage.outputFilter(), 34.0f, std::pow(10.0f, -0.3f));
    stage.setPolynomial(0.008f, 0.005f, 0.005f, 0.005f, 0.0033f, 0.0025f);
    // Only the first stage is designed; the others take its settings, so this copy must follow the
    // calls above.
    for (int c = 1; c < kMaxChannels; ++c)
        saturation[c].copySettings(stage);

    // A time constant of 0.1 seconds counted in blocks, since process updates the meter once per
    // block. At 44100 Hz this is 4410 samples divided by the block size.
    clipMeterCoefficient =
        1.0f - std::pow(2.7185f, -1.0f / (0.1f * sampleRate / static_cast<float>(kBlockSize)));
    designFixed_();
    designMid_();
    designPassiveForProcessing_();
    designFilters_();
}

int EQPultecDSP::reportedLatency()
{
    return saturationPath.latencySamples();
}

float EQPultecDSP::applyRow(int index, float value, float n)
{
    switch (index)
    {
    case kFiltersOn:
        filtersOn = value > 0.5f;
        curve.markChanged();
        break;
    case kMidOn:
        midOn = value > 0.5f;
        curve.markChanged();
        break;
    case kPassiveOn:
        passiveOn = value > 0.5f;
        curve.markChanged();
        break;
    case kInLevel:
        inputLevel.setDb(value);
        curve.markChanged();
        break;
    case kOutLevel:
        outputLevel.setDb(value);
        curve.markChanged();
        break;
    case kMidLevel:
        midLevel.setDb(value);
        curve.markChanged();
        break;
    case kPassiveLevel:
        passiveLevel.setDb(value);
        curve.markChanged();
        break;
    // The row reaches 1 dB, and values above 0 turn the clipper off. At -6 dB the factor is 0.501,
    // which scales the limits to about 0.451 and 0.301.
    case kClipper:
    {
        const float k = dbToGain(value);
        clipperEnabled = value <= 0.0f;
        clipper.configure(1, 0.9f * k, -0.9f * k, 0.6f * k, -0.6f * k);
        break;
    }
    case kPeakFreq:
    case kDipFreq:
    case kSecondPeakFreq:
        // Halving the offset turns the alternating rows into a section number 0..2. The added 0.1
        // protects the truncation from a step value just below a whole number, such as 2.9999998.
        midSelectors[(index - kPeakFreq) / 2] = static_cast<int>(value + 0.1f);
        designMid_();
        break;
    case kPeakBoost:
    case kDipBoost:
    case kSecondPeakBoost:
        midPositions[(index - kPeakBoost) / 2] = n;
        designMid_();
        break;
    case kLowBoost:
    case kLowAtten:
    case kBandwidth:
    case kHighBoost:
    case kHighAtten:
        // Nothing is designed here: process redesigns as the glide moves. The curve can be marked
        // at once because it is drawn from the target.
        glides[glideOf_(index)].glideTo(n);
        curve.markChanged();
        break;
    case kLowFrequency:
        lowFrequency = static_cast<int>(value);
        designPassiveForProcessing_();
        break;
    case kHighFrequency:
        highFrequency = static_cast<int>(value);
        designPassiveForProcessing_();
        break;
    case kHighAttenFrequency:
        attenuationFrequency = static_cast<int>(value);
        designPassiveForProcessing_();
        break;
    case kHighCut:
        highCutPosition = value;
        designFilters_();
        break;
    case kLowCut:
        lowCutPosition = value;
        designFilters_();
        break;
    case kOversampling:
        saturationPath.setFactorFromRow(value);
        break;
    case kCalibration:
        // A row value of -14 gives 1, 0 gives about 0.2 and -24 gives about 3.16. process divides
        // it out again after the equaliser, so its lasting effect is on the saturation drive.
        calibration = std::pow(10.0f, (-value - 14.0f) / 20.0f);
        break;
    default:
        break;
    }
    return n;
}

// Positions are normalised to 0..1, and the selected frequencies come from the members. The caller
// must have set the sample rates of the sections, and chooses current or target positions, which
// lets audio and display share the same formulas.
void EQPultecDSP::designPassive_(PassiveSections& sections, float lowBoost, float lowAtten, float bandwidth,
                                 float highBoostPosition, float highAtten) noexcept
{
    // passive low section
    const double rb = 6500.0 * potTaper(lowBoost);
    const double ra = 100000.0 * potTaper(lowAtten);
    const double ca = kLowCapacitors[lowFrequency][0];
    const double cb = kLowCapacitors[lowFrequency][1];
    // Numerator and denominator of a second-order analog transfer function with the two
    // resistances as variables. When both are zero, the s and s squared terms vanish and leave
    // 350000 / 373000, a flat gain of about 0.94.
    const double n2 = 3.5e-5 * 1e10 * ca * cb * rb * ra;
    const double n1 = 3.5e-5 * (1e10 * ca * rb + 1e10 * cb * ra + 3e7 * cb * rb * ra);
    const double n0 = 3.5e-5 * (1e4 * rb * ra + 3e7 * rb + 1e10);
    const double d2 = 1e-6 * (3.2e10 + 3.41e11) * ca * cb * rb * ra;
    const double d1 = 1e-6 * ((3.2e10 + 3.41e11) * ca * rb + (1.21e8 + 1.1e7) * ca * rb * ra +
                              (3.41e11 + 3.2e10) * cb * ra + (6.2e7 + 3e6) * cb * rb * ra);
    const double d0 = 1e-6 * (3.73e11 + (1.1e7 + 1.21e8) * ra + (6.2e7 + 3e6) * rb + (2.2e4 + 1e3) * rb * ra);
    sections.low.designFromAnalog(f(n2), f(n1), f(n0), f(d2), f(d1), f(d0));
    // The corner moves with the boost, from 7 to 11 Hz at the first frequency setting. The audio
    // path does not copy this section.
    designFirstOrderHighpass(sections.lowHighpass,
                             kLowHighpass[lowFrequency][0] + kLowHighpass[lowFrequency][1] * lowBoost);

    // passive high section
    const float omega = kTwoPi * kHighBoostHz[highFrequency];
    // r sets the sharpness and g the gain at the centre. At full boost, bandwidth 0 gives r =
    // 2.025 and 16.6 dB, while bandwidth 1 gives 0.825 and 10.6 dB. At zero boost g is 1, so
    // numerator and denominator match and the section is flat.
    const float r = (1.35f - 0.8f * bandwidth) * (highBoostPosition + 0.5f);
    const float g = dbToGain((16.6f - 6.0f * bandwidth) * highBoostPosition);
    designer.design(sections.boost, sampleRate, 1.0f, g * omega / r, omega * omega, 1.0f, omega / r,
                    omega * omega);
    const float omegaA = kTwoPi * kHighAttenHz[attenuationFrequency];
    // The shelf passes low frequencies at unity and approaches q at high ones. Squaring makes the
    // start gentle: half position gives -3.8 dB and full position -15.1 dB.
    const float q = dbToGain(-15.1f * highAtten * highAtten);
    sections.attenuation.designMatched(q / omegaA, 1.0f, 1.0f / omegaA, 1.0f);
    curve.markChanged();
}

void EQPultecDSP::designPassiveForProcessing_() noexcept
{
    // Designing into a local set leaves the display's target-based sections alone. Its sections
    // start without this model's rate, so that has to be set before the design.
    PassiveSections sections;
    sections.low.setSampleRate(sampleRate);
    sections.boost.setSampleRate(sampleRate);
    sections.attenuation.sampleRate = sampleRate;
    sections.lowHighpass.sampleRate = sampleRate;
    designPassive_(sections, glides[kLowBoostGlide].current(), glides[kLowAttenGlide].current(),
                   glides[kBandwidthGlide].current(), glides[kHighBoostGlide].current(),
                   glides[kHighAttenGlide].current());
    lowSection.copyToAll(sections.low);
    highBoost.copyToAll(sections.boost);
    highAttenuation.copyToAll(sections.attenuation);
}

void EQPultecDSP::designMid_() noexcept
{
    // first peak
    {
        const double n = midPositions[0];
        const double c = kFirstPeak[midSelectors[0]][0], cap = kFirstPeak[midSelectors[0]][1];
        // The two parts of a 2500 ohm potentiometer. The end resistances keep r1 above zero: it
        // runs from 2426 ohms at position 0 to 25 at position 1. Gain at resonance is 800 / (r1 +
        // 800), so full boost reaches 0.97, about 12 dB after make-up; the centre depends on cap *
        // c alone and does not move.
        const double r1 = ((1.0 - (0.98 * n + 0.02)) * 0.98 + 0.01) * 2500.0, r2 = 2500.0 - r1;
        designer.design(mid[0][0], sampleRate, f(800 * cap * c), f(800 * cap * r2), 800.0f,
                        f(cap * c * r2 + 800 * cap * c + cap * c * r1), f(cap * r1 * r2 + 800 * cap * r2),
                        f(r2 + 800 + r1));
    }
    // dip
    {
        const double n = midPositions[1];
        const double cap = kDip[midSelectors[1]][0], g = kDip[midSelectors[1]][1];
        // The dip's potentiometer turns the other way: rg grows from 74 ohms at position 0 to
        // about 2450 at position 1, and rh takes the rest of the 2500.
        const double rg = ((0.97 * n + 0.02) * 0.98 + 0.01) * 2500.0, rh = 2500.0 - rg;
        designer.design(mid[1][0], sampleRate, f(5000 * cap * g * rg + 5000 * cap * g * rh),
                        f(1.35e6 * cap * rg + 1.35e6 * cap * rh + 5000 * cap * rh * rg),
                        f(5000 * rg + 5000 * rh),
                        f(6.5e6 * cap * g + 6300 * cap * g * rg + 6300 * cap * g * rh),
                        f(8.201e6 * cap * rg + 1.755e9 * cap + 1.701e6 * cap * rh + 6300 * cap * rh * rg),
                        f(6300 * rg + 6.5e6 + 6300 * rh));
    }
    // second peak
    {
        const double n = midPositions[2];
        const double u = kSecondPeak[midSelectors[2]][0], cap = kSecondPeak[midSelectors[2]][1];
        // The same arrangement as the first peak with 10000 ohms in total. rt falls from 9704 to
        // 100 ohms, which lifts the resonance gain 3500 / (rt + 3500) from 0.27 to 0.97.
        const double rs = ((0.98 * n + 0.02) * 0.98 + 0.01) * 10000.0, rt = 10000.0 - rs;
        designer.design(mid[2][0], sampleRate, f(3500 * cap * u), f(3500 * cap * rs), 3500.0f,
                        f(cap * u * rs + 3500 * cap * u + cap * u * rt), f(cap * rt * rs + 3500 * cap * rs),
                        f(rs + 3500 + rt));
    }
    for (int i = 0; i < 3; ++i)
    {
        // At the bottom of its travel a network still departs slightly from flat, so the section
        // is bypassed there. Otherwise the make-up is folded into the coefficients and costs
        // nothing per sample.
        if (midPositions[i] < kMidThreshold)
            mid[i][0].setIdentity();
        else
            mid[i][0].applyGainDb(kMidMakeupDb[i]);
    }
    copyToSecondChannel_();
    curve.markChanged();
}

// Each cut joins a second-order section, whose middle term equals omega, with a first-order one at
// the same corner. Together they form a third-order Butterworth response, 3 dB down at the corner
// and 18 dB per octave beyond. The low cut is off below position 1, the high cut from position 10.
void EQPultecDSP::designFilters_() noexcept
{
    if (lowCutPosition < 1.0f)
    {
        lowCut[0].setIdentity();
        lowCutFirst[0].setIdentity();
    }
    else
    {
        // Position 1 is the first table entry, hence the shift: position 3.5 reads index 2.5 and
        // gives 125 Hz.
        const float omega = kTwoPi * interpolate(kLowCutHz, lowCutPosition - 1.0f);
        designer.design(lowCut[0], sampleRate, 1.0f, 0.0f, 0.0f, 1.0f, omega, omega * omega);
        lowCutFirst[0].designMatched(1.0f, 0.0f, 1.0f, omega);
    }
    if (highCutPosition >= 10.0f)
    {
        highCut[0].setIdentity();
        highCutFirst[0].setIdentity();
    }
    else
    {
        const float omega = kTwoPi * interpolate(kHighCutHz, highCutPosition);
        designer.design(highCut[0], sampleRate, 0.0f, 0.0f, omega * omega, 1.0f, omega, omega * omega);
        highCutFirst[0].designMatched(0.0f, omega, 1.0f, omega);
    }
    copyToSecondChannel_();
    curve.markChanged();
}

// These sections depend on the sample rate alone, so prepare is the one caller. The copy is needed
// because the designs go to the first channel.
void EQPultecDSP::designFixed_() noexcept
{
    designPeak(colourPeak[0], 0.8f, 42.0f, 0.56f);
    designFirstOrderLowpassMatched(colourLowpass[0], 32000.0f);
    designFirstOrderHighpass(colourHighpass[0], 9.0f);
    copyToSecondChannel_();
}

void EQPultecDSP::copyToSecondChannel_() noexcept
{
    copyFirstChannelDesigns(sections_());
}

int EQPultecDSP::getDisplayData(int kind, float* buffer, int count)
{
    return curve.request(kind, buffer, count, [this](float* values, int n) { computeCurve_(values, n); });
}

void EQPultecDSP::computeCurve_(float* values, int count) noexcept
{
    ++curveComputationCount;
    // Uses the glide targets, so the curve shows where the controls will settle while the audio
    // may still be moving.
    designPassive_(display, glides[kLowBoostGlide].target(), glides[kLowAttenGlide].target(),
                   glides[kBandwidthGlide].target(), glides[kHighBoostGlide].target(),
                   glides[kHighAttenGlide].target());
    for (int i = 0; i < count; ++i)
    {
        const float hz = ResponseCurveCache::frequencyAt(i, count);
        // The plot softens some parts: the square root halves the colour filters' dB, and the
        // power of 0.8 below turns a 10 dB low boost into 8 dB.
        double m =
            std::sqrt(static_cast<double>(colourPeak[0].magnitudeAt(hz)) * colourLowpass[0].magnitudeAt(hz)) *
            display.lowHighpass.magnitudeAt(hz);
        if (passiveOn)
            m *= std::pow(static_cast<double>(display.low.magnitudeAt(hz)), 0.8) *
                 display.boost.magnitudeAt(hz) * display.attenuation.magnitudeAt(hz) * passiveLevel.target();
        if (midOn)
            m *= static_cast<double>(mid[0][0].magnitudeAt(hz)) * mid[1][0].magnitudeAt(hz) *
                 mid[2][0].magnitudeAt(hz) * midLevel.target();
        if (filtersOn)
            m *= static_cast<double>(lowCut[0].magnitudeAt(hz)) * highCut[0].magnitudeAt(hz) *
                 lowCutFirst[0].magnitudeAt(hz) * highCutFirst[0].magnitudeAt(hz);
        // The floor keeps log10 away from zero and limits the curve to -600 dB.
        values[i] = static_cast<float>(20.0 * std::log10(std::max(m, 1e-30)));
    }
}

void EQPultecDSP::saturate_(SampleBlock& out, int channel, float drive, float& activity) noexcept
{
    SaturationStage& stage = saturation[channel];
    SampleBlock harmonics;
    if (saturationPath.factor() == 1)
    {
        // Divided by the number of samples, so activity is a per-sample average that does not grow
        // with the block length. It adds up over the channels, and process averages it.
        if (clipperEnabled)
            activity += clipper.processMeasured(out.data(), kBlockSize) / kBlockSize;
        // The drive is undone after the stage, so it changes the amount of distortion rather than
        // the level. Clipping comes before it, so the clip limits do not depend on the drive.
        out *= drive;
        stage.process(out, harmonics);
        out *= 1.0f / drive;
        return;
    }
    const auto oversampledStage = [this, &stage, &harmonics, &activity](float* samples, int count)
    {
        if (clipperEnabled)
            activity += clipper.processMeasured(samples, count) / count;
        // The stage takes one SampleBlock at a time, so the longer oversampled run is cut into
        // slices; at a factor of 2 there are two. count has to be a multiple of kBlockSize, or the
        // last slice would read past the end.
        for (int slice = 0; slice < count; slice += kBlockSize)
        {
            SampleBlock block;
            blockCopyFrom(block, samples + slice);
            stage.process(block, harmonics);
            std::memcpy(samples + slice, block.data(), sizeof(float) * kBlockSize);
        }
    };
    saturationPath.processChannel(channel, out, oversampledStage);
}

void EQPultecDSP::process(SampleBlock* outputs, SampleBlock* inputs, int)
{
    // Levels and glides advance before the power test, so they keep moving during bypass and have
    // no old movement to catch up on at switch-on.
    const float in = inputLevel.smoothTowards();
    const float out = outputLevel.smoothTowards();
    const float midGain = midLevel.smoothTowards();
    const float passiveGain = passiveLevel.smoothTowards();
    const float c = in * calibration;
    // The drive is the fourth root of the input gain, which compresses its range: a calibration of
    // 0.2 at unity input gives a drive of about 0.67.
    const float d = std::sqrt(std::sqrt(c));

    bool moved = false;
    for (GainGlide& g : glides)
        moved = g.step() || moved;
    if (moved)
        designPassiveForProcessing_();

    float activity = 0.0f;
    if (enabled == 0)
    {
        // Bypass also goes through saturationPath, the object that supplies the reported latency.
        // No activity is measured, so the clip meter falls back.
        saturationPath.passThrough(outputs, inputs, numChannels);
    }
    else
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            SampleBlock& block = outputs[ch];
            block = inputs[ch] * c;
            if (passiveOn)
            {
                lowSection[ch].processBlock(block);
                highBoost[ch].processBlock(block);
                highAttenuation[ch].processBlock(block);
                block *= passiveGain;
            }
            if (midOn)
            {
                mid[0][ch].processBlock(block);
                mid[1][ch].processBlock(block);
                mid[2][ch].processBlock(block);
                block *= midGain;
            }
            if (filtersOn)
            {
                lowCut[ch].processBlock(block);
                highCut[ch].processBlock(block);
                lowCutFirst[ch].processBlock(block);
                highCutFirst[ch].processBlock(block);
            }
            // Removes the calibration applied at the input, leaving the equalised signal at its
            // own level for the clipper limits.
            block *= out / calibration;
            saturate_(block, ch, d, activity);
            colourPeak[ch].processBlock(block);
            colourLowpass[ch].processBlock(block);
            colourHighpass[ch].processBlock(block);
        }
    }

    if (numChannels > 1)
        activity *= 0.5f;
    // Rises at once and falls exponentially with the 0.1 second constant. The cut-off below ends
    // the tail at exactly zero instead of letting it fade into denormals.
    clipMeter = activity > clipMeter ? activity : clipMeter + (activity - clipMeter) * clipMeterCoefficient;
    if (clipMeter < 1e-4f)
        clipMeter = 0.0f;
}

float EQPultecDSP::getMeterValue(int index)
{
    // Full scale is reached at an average activity of 1/15, about 0.067. Other indices read zero.
    return index == 0 ? std::min(1.0f, 15.0f * clipMeter) : 0.0f;
}
