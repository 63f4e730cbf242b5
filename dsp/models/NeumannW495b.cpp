/*
 * A four-stage signal path runs per channel: an input roll-off and three equaliser bands, a level
 * trim, a squared low-passed copy mixed back in as second harmonic, then the low-pass and
 * high-pass filters. Parameter changes store a switch position and redesign just the filter it
 * affects, always on channel 0, whose design is then copied to the second channel. Component
 * tables indexed by the switch positions feed those designs. Sample rates must be set before any
 * design runs, and the oversampling factor before the harmonic low-pass is designed.
 */
#include "dsp/models/NeumannW495b.h"

#include "dsp/filters/FilterDesigns.h"

#include <algorithm>
#include <cmath>

namespace
{
using PD = ParameterDescriptor;

// Row order must match the Parameter enum, because the row number is the parameter index. The
// stepped ranges also bound the component tables below: "Mid Freq" runs 0 to 10 for an array of 11
// entries, so widening a range needs a longer array.
const ParameterDescriptor kParameters[NeumannW495b::kParameterCount] = {
    {PD::kStepped, 0.0f, 2.0f, 0, "High Freq", nullptr},
    {PD::kStepped, 0.0f, 10.0f, 0, "High Gain", nullptr},
    {PD::kStepped, 0.0f, 10.0f, 0, "Mid Freq", nullptr},
    {PD::kStepped, 0.0f, 10.0f, 0, "Mid Gain", nullptr},
    {PD::kStepped, 0.0f, 2.0f, 0, "Mid Q", nullptr},
    {PD::kStepped, 0.0f, 2.0f, 0, "Low Freq", nullptr},
    {PD::kStepped, 0.0f, 10.0f, 0, "Low Gain", nullptr},
    {PD::kStepped, 0.0f, 3.0f, 0, "HPF", nullptr},
    {PD::kStepped, 0.0f, 4.0f, 0, "LPF", nullptr},
    {PD::kLinear, -10.0f, 10.0f, 0, "In Gain", "dB"},
    {PD::kLinear, -10.0f, 10.0f, 0, "Out Level", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Oversampling", nullptr},
};

// Middle position of the 11-position gain switches. The mid and high designs cut below it, boost
// above it and become an identity at it.
constexpr int kFlat = 5;
// The two trims nearly cancel, 0.892 * 1.122 = 1.0008, so the direct signal stays at about unity
// while the squaring stage between them sees a slightly lower level.
constexpr float kInputTrim = 0.892f;
constexpr float kOutputTrim = 1.122f;
// Squaring a sine of amplitude A gives a second harmonic of A * A / 2, so this weight adds 0.1 * A
// * A: 10 percent of the fundamental at A = 1, but 1 percent at A = 0.1.
constexpr float kHarmonicAmount = 0.2f;

const float kLowCapacitor[3] = {1.17e-7f, 7.8e-8f, 4.7e-8f};
// (R_a, R_b) by "Low Gain"
const float kLowResistors[11][2] = {{1e6f, 6490.0f},  {1e6f, 14700.0f}, {1e6f, 24300.0f}, {1e6f, 37400.0f},
                                    {1e6f, 68100.0f}, {1e6f, 1e6f},     {68100.0f, 1e6f}, {37400.0f, 1e6f},
                                    {24300.0f, 1e6f}, {14700.0f, 1e6f}, {6490.0f, 1e6f}};
const float kMidQResistor[3] = {820.0f, 2200.0f, 1000000.0f};
// This value b alone sets the mid centre: in designMid_ s0 / s2 reduces to 1e16 / (b * b), so the
// centre is 1e8 / (2 pi b), about 175 Hz at position 0 and 5.5 kHz at position 10.
const float kMidFreqResistor[11] = {90909.0f, 63758.0f, 45346.0f, 32000.0f, 23000.0f, 16200.0f,
                                    11500.0f, 8060.0f,  5620.0f,  3830.0f,  2870.0f};
// Symmetric about the middle, so a boost and a cut the same distance from 5 use the same resistor.
// The 0 at position 5 is not used, since designMid_ returns an identity first; as r it would
// remove all damping from the narrow term.
const float kMidGainResistor[11] = {2210.0f,  3010.0f, 4640.0f, 7500.0f, 17800.0f, 0.0f,
                                    17800.0f, 7500.0f, 4640.0f, 3010.0f, 2210.0f};
// (C_a, C_b) by "High Freq"
const float kHighCapacitors[3][2] = {{4.7e-8f, 4.7e-9f}, {3.3e-8f, 3.3e-9f}, {2.35e-8f, 2.35e-9f}};
// (h, l) by "High Gain"; 5 is flat
const float kHighResistors[11][2] = {{0.0f, 2570.0f},    {750.0f, 1820.0f},  {1180.0f, 1390.0f},
                                     {1540.0f, 1030.0f}, {2010.0f, 560.0f},  {0.0f, 0.0f},
                                     {560.0f, 2010.0f},  {1030.0f, 1540.0f}, {1390.0f, 1180.0f},
                                     {1820.0f, 750.0f},  {2570.0f, 0.0f}};
// (e, d, c) by "HPF" 1..3
const float kHighpassResistors[3][3] = {
    {18400.0f, 4620.0f, 9300.0f}, {11600.0f, 3020.0f, 6000.0f}, {9200.0f, 2400.0f, 4700.0f}};
const float kLowpassResistor[5] = {6160.0f, 4360.0f, 3160.0f, 2480.0f, 680.0f};

// Truncates, so 2.9 selects position 2. The result indexes the component tables unchecked and
// relies on the value having been clamped to its row.
int selector(float value)
{
    return static_cast<int>(value);
}
} // namespace

NeumannW495b::NeumannW495b() : TableModel(kParameters, kParameterCount)
{
    inputGain.setDb(0.0f);
    outputLevel.setDb(0.0f);
    prepare(44100.0f, 2, 2);
    reset();
}

std::unique_ptr<TEffect> NeumannW495b::create()
{
    return std::make_unique<NeumannW495b>();
}

const ParameterDescriptor* NeumannW495b::parameterTable()
{
    return kParameters;
}

// The one list behind resetting, setting rates and copying to the second channel; a section left
// out would miss all three. Its return type is deduced, so this definition has to stay above the
// functions that call it.
auto NeumannW495b::sections_() noexcept
{
    return std::tie(inputRolloff, low, mid, high, highpass, highpassFirst, lowpass, lowpassFirst,
                    harmonicLowpass, harmonicHighpass);
}

void NeumannW495b::reset()
{
    resetChannelSections(sections_());
    harmonicsPath.reset();
}

void NeumannW495b::prepare(float newSampleRate, int numInputs, int)
{
    sampleRate = newSampleRate;
    numChannels = std::clamp(numInputs, 1, kMaxChannels);
    // Has to come before the designs, which depend on the rate, and before designHarmonicLowpass_
    // in particular, which then replaces the rate of its own section with the doubled one when
    // oversampling.
    setChannelSectionRates(sections_(), sampleRate);
    designFixed_();
    designHarmonicLowpass_();
    designLow_();
    designMid_();
    designHigh_();
    designHighpass_();
    designLowpass_();
}

int NeumannW495b::reportedLatency()
{
    return harmonicsPath.latencySamples();
}

float NeumannW495b::applyRow(int index, float value, float normalised)
{
    switch (index)
    {
    case kHighFreq:
        highFreq = selector(value);
        designHigh_();
        break;
    case kHighGain:
        highGain = selector(value);
        designHigh_();
        break;
    case kMidFreq:
        midFreq = selector(value);
        designMid_();
        break;
    case kMidGain:
        midGain = selector(value);
        designMid_();
        break;
    case kMidQ:
        midQ = selector(value);
        designMid_();
        break;
    case kLowFreq:
        lowFreq = selector(value);
        designLow_();
        break;
    case kLowGain:
        lowGain = selector(value);
        designLow_();
        break;
    case kHighpass:
        highpassPosition = selector(value);
        designHighpass_();
        break;
    case kLowpass:
        lowpassPosition = selector(value);
        designLowpass_();
        break;
    case kInGain:
        inputGain.setDb(value);
        break;
    case kOutLevel:
        outputLevel.setDb(value);
        break;
    case kOversampling:
        // The factor is set first because designHarmonicLowpass_ reads it to choose its rate and
        // corner.
        harmonicsPath.setFactorFromRow(value);
        designHarmonicLowpass_();
        break;
    default:
        break;
    }
    return normalised;
}

void NeumannW495b::designFixed_()
{
    // Unity at low frequencies, falling between a pole near 10.2 kHz and a zero near 13.1 kHz to
    // 1.2139 / 1.5580 = 0.78, about -2.2 dB.
    inputRolloff[0].designMatched(1.2139310e-5f, 1.0f, 1.5580206e-5f, 1.0f);
    // Squaring a signal leaves a constant offset along with the harmonic; this high-pass takes it
    // out before the harmonics are mixed in.
    designFirstOrderHighpass(harmonicHighpass[0], 30.0f);
    copyToSecondChannel_();
}

void NeumannW495b::designHarmonicLowpass_()
{
    // Squaring doubles frequencies, so content at the 5 kHz corner lands at 10 kHz. Twice the rate
    // leaves room for the higher 8.5 kHz corner, whose harmonic lies at 17 kHz.
    const bool oversampled = harmonicsPath.factor() > 1;
    harmonicLowpass[0].setSampleRate(oversampled ? 2.0f * sampleRate : sampleRate);
    harmonicLowpass[0].designLowpass(oversampled ? 8500.0f : 5000.0f, 1.42f);
    copyToSecondChannel_();
}

void NeumannW495b::designLow_()
{
    const float c = kLowCapacitor[lowFreq];
    const float ra = kLowResistors[lowGain][0];
    const float rb = kLowResistors[lowGain][1];
    // The ratio of the last terms of numerator and denominator is the gain at zero frequency.
    // Position 0 (ra = 1e6, rb = 6490) gives 7.02e9 / 8.87e10 = 0.079, about -22 dB; position 10
    // swaps the resistors and gives about +22 dB. At position 5 both are equal and the curve is
    // flat to within a small fraction of a dB.
    low[0].designFromAnalog(6.724e9f * c * c * rb * ra, 6.724e9f * c * rb + 1.64e5f * c * rb * ra,
                            8.2e4f * rb + rb * ra, 1.47928e12f * c * c * ra + 6.724e9f * c * c * rb * ra,
                            6.76008e9f * c * ra + 1.64e5f * c * rb * ra, 8.222e4f * ra + rb * ra);
    copyToSecondChannel_();
}

void NeumannW495b::designMid_()
{
    if (midGain == kFlat)
    {
        mid[0].setIdentity();
        copyToSecondChannel_();
        return;
    }
    // The products reach 1e21; they are formed in double precision.
    const double k = 0.007188885;
    const double a = kMidQResistor[midQ];
    const double b = kMidFreqResistor[midFreq];
    const double r = kMidGainResistor[midGain];
    const double s2 = k * a * b * b + k * b * b * r + 1.52955e-6 * a * b * b * r;
    const double s0 = 7.188885e13 * r + 7.188885e13 * a + 1.52955e10 * a * r;
    const double p = 1479654.0 * a * b;
    const double q = 305.91 * a * b * r;
    // Normalised by s2 so that single precision holds the prototype.
    const float n2 = 1.0f, d2 = 1.0f;
    const float n0 = static_cast<float>(s0 / s2);
    const float wide = static_cast<float>((p + q) / s2);
    const float narrow = static_cast<float>(q / s2);
    // The outer terms match, so at the centre the gain is wide / narrow = 1 + 4837 / r, whatever
    // the frequency and Q switches say: r = 2210 gives 3.19, about 10 dB. A cut swaps the two
    // middle terms and so mirrors the boost exactly.
    if (midGain > kFlat)
        designer.design(mid[0], sampleRate, n2, wide, n0, d2, narrow, n0);
    else
        designer.design(mid[0], sampleRate, n2, narrow, n0, d2, wide, n0);
    copyToSecondChannel_();
}

void NeumannW495b::designHigh_()
{
    const float ca = kHighCapacitors[highFreq][0];
    const float cb = kHighCapacitors[highFreq][1];
    const float f = 2570.0f * ca;
    const float h = kHighResistors[highGain][0];
    const float l = kHighResistors[highGain][1];
    FirstOrderSection firstOrder;
    // This local section is not in sections_(), so it has to be given the rate by hand before it
    // is designed.
    firstOrder.sampleRate = sampleRate;
    if (highGain == kFlat)
    {
        high[0].setIdentity();
    }
    else if (highGain < kFlat)
    {
        // A high cut with unity gain at low frequencies and h / (h + l) at high ones. Position 4
        // gives 2010 / 2570 = 0.78, about -2.1 dB; at position 0, h is 0 and the shelf becomes a
        // plain low-pass.
        firstOrder.designMatched(f * h, h + 2570.0f, f * l + f * h, h + 2570.0f);
        high[0].setFromFirstOrder(firstOrder);
    }
    else
    {
        const float o = h * cb * l + 2570.0f * cb * h + f * l;
        // Here l is 0, so the second-order term t would vanish; the band is designed as a
        // first-order shelf instead, rising to 1 + ca / cb = 11, about 20.8 dB.
        if (highGain == 10)
        {
            firstOrder.designMatched(f * h + o, 2570.0f, o, 2570.0f);
            high[0].setFromFirstOrder(firstOrder);
        }
        else
        {
            const float t = f * cb * h * l;
            // A factor of 1.19 on the middle numerator term, which sets the peak gain, lifts these
            // two positions by 1.5 dB: position 6 goes from about 2.0 to 3.5 dB.
            const float m =
                (highFreq == 2 && (highGain == 6 || highGain == 7)) ? std::pow(10.0f, 0.075f) : 1.0f;
            designer.design(high[0], sampleRate, t, m * (f * h + o), l + 2570.0f, t, o, l + 2570.0f);
        }
    }
    copyToSecondChannel_();
}

void NeumannW495b::designHighpass_()
{
    if (highpassPosition == 0)
    {
        highpass[0].setIdentity();
        // Switched off, the filter still leaves a 7.23 Hz first-order high-pass in the path.
        designFirstOrderHighpass(highpassFirst[0], 7.23f);
    }
    else
    {
        const float* row = kHighpassResistors[highpassPosition - 1];
        const float e = row[0], d = row[1], c = row[2];
        const float a = 1.849e-10f * d * e;
        // This biquad has a Q close to 1 and nearly the same corner as the first-order section
        // after it, so together they form roughly a third-order Butterworth high-pass: about 40,
        // 62 and 79 Hz for positions 1 to 3.
        designer.design(highpass[0], sampleRate, a, 0.0f, 0.0f, a, 8.6e-4f * d, 1000.0f);
        highpassFirst[0].designMatched(4.3e-7f * c, 0.0f, 4.3e-7f * c, 1.0f);
    }
    copyToSecondChannel_();
}

void NeumannW495b::designLowpass_()
{
    const float x = kLowpassResistor[lowpassPosition];
    // Q is 1 and the corner nearly equals that of the first-order section below, which makes a
    // third-order Butterworth low-pass of about 6.2 kHz at position 0. Position 4 puts it near 56
    // kHz, so the filter never leaves the path.
    designer.design(lowpass[0], sampleRate, 0.0f, 0.0f, 1000.0f, 1.71396e-14f * x * x, 2.0f * 2.07e-6f * x,
                    1000.0f);
    lowpassFirst[0].designMatched(0.0f, 1.0f, 4.13e-9f * x, 1.0f);
    copyToSecondChannel_();
}

void NeumannW495b::copyToSecondChannel_()
{
    copyFirstChannelDesigns(sections_());
}

void NeumannW495b::process(SampleBlock* outputs, SampleBlock* inputs, int)
{
    // Both gains advance before the enabled test, so they keep moving towards their targets while
    // the model is off.
    const float c = inputGain.smoothTowards();
    const float o = outputLevel.smoothTowards();

    if (enabled == 0)
    {
        harmonicsPath.passThrough(outputs, inputs, numChannels);
        return;
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        SampleBlock& out = outputs[ch];
        inputRolloff[ch].process(out, inputs[ch]);
        low[ch].processBlock(out);
        mid[ch].processBlock(out);
        high[ch].processBlock(out);
        out *= kInputTrim * c;

        SampleBlock harmonics;
        if (harmonicsPath.factor() > 1)
        {
            const auto squares = [this, ch](float* samples, int count)
            {
                // Two calls because each filters one block of kBlockSize samples and the doubled
                // rate delivers two; they must run in time order, as the filter state carries
                // over.
                harmonicLowpass[ch].processBlock(samples);
                harmonicLowpass[ch].processBlock(samples + kBlockSize);
                for (int i = 0; i < count; ++i)
                    samples[i] *= samples[i];
            };
            harmonicsPath.processChannelSide(ch, out, harmonics, squares);
        }
        else
        {
            harmonics = out;
            harmonicLowpass[ch].processBlock(harmonics);
            harmonics *= harmonics;
        }
        harmonicHighpass[ch].processBlock(harmonics);
        out += harmonics * kHarmonicAmount;
        out *= kOutputTrim * o;

        // The filters come after the harmonics are added, so they shape those along with the
        // direct signal.
        lowpassFirst[ch].processBlock(out);
        lowpass[ch].processBlock(out);
        highpassFirst[ch].processBlock(out);
        highpass[ch].processBlock(out);
    }
}

float NeumannW495b::getMeterValue(int)
{
    return 0.0f;
}
