/*
 * Each channel passes through an input gain, an optional clipping preamplifier, the equaliser
 * bands, a clipping output stage and finally the high-pass and low-pass filters. Both clipping
 * stages add a squared, low-passed copy as second harmonic and are followed by a DC blocker.
 * Controls redesign their filter at once on channel 0 and copy it to channel 1, except low gain
 * and low frequency, which glide and are redesigned by process block by block. A cue setting
 * replaces the whole chain with the isolated contribution of one band, so a cue change redesigns
 * all the bands. Rates must be set before designs, and oversampling factors before the harmonic
 * low-passes.
 */
#include "dsp/models/Neve1084.h"

#include "dsp/filters/FilterDesigns.h"
#include "dsp/maths/Polynomial.h"

#include <algorithm>
#include <cmath>

namespace
{
using PD = ParameterDescriptor;

// Row order is the parameter index. "Gain" is a position from 0 to 1 that setInputGain_ turns into
// decibels, whereas "Level" is in decibels already.
const ParameterDescriptor kParameters[Neve1084::kParameterCount] = {
    {PD::kLinear, 0.0f, 1.0f, 0, "Gain", "dB"},
    {PD::kLinear, 0.0f, 1.0f, 0, "High Freq", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "High Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "High Power", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "Mid1 Freq", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "Mid1 Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid1 Q", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid1 Power", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "Mid2 Freq", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "Mid2 Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid2 Q", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid2 Power", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "Low Freq", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "Low Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Low Power", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "HPF Freq", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "HPF Mute", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "LPF Freq", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "LPF Mute", nullptr},
    {PD::kStepped, 0.0f, 4.0f, 0, "Cue", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Phase", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "EQ Power", nullptr},
    {PD::kLinear, -16.0f, 16.0f, 0, "Level", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Oversampling", nullptr},
};

// Resistance that stands in for the gain setting of a cued band, so cueing sounds the same
// wherever the gain control is. Both cue values are 20.6 percent of their total, 10000 here and
// 50000 for the low band.
constexpr float kCueResistor = 2060.0002f;
constexpr float kLowCueResistor = 10300.001f;
constexpr float kHarmonicAmount = 0.2f;

// (L in H, C in F) of the mid bands at the steps c = 1..6
const float kMidInductance[6] = {0.2f, 0.2f, 0.2f, 0.45f, 1.1f, 2.0f};
// The centre is 1 / (2 pi sqrt(L * C)), about 7.2 kHz for the first pair and 356 Hz for the last.
const float kMidCapacitance[6] = {2.42e-9f, 4.7e-9f, 12.2e-9f, 22e-9f, 47e-9f, 100e-9f};
const float kLowCapacitance[4] = {15e-9f, 47e-9f, 100e-9f, 200e-9f};
const float kHighpassInductance[4] = {1.3f, 3.0f, 7.0f, 10.0f};
const float kHighpassCapacitance[4] = {0.1e-6f, 0.22e-6f, 0.47e-6f, 1e-6f};
const float kLowpassInductance[5] = {0.05f, 0.08f, 0.1f, 0.16f, 0.2f};
const float kLowpassCapacitance[5] = {3.3e-9f, 3.3e-9f, 5.5e-9f, 4.7e-9f, 6.8e-9f};

// The component value at step position x (0 .. count - 1), linear between steps.
template <int count> double interpolateSteps(const float (&steps)[count], float x)
{
    const float clamped = std::clamp(x, 0.0f, static_cast<float>(count - 1));
    // Held to count - 2 so that steps[i + 1] exists at the very end: x = 5 with six steps gives i
    // = 4 and t = 1, which yields the last entry.
    const int i = std::min(static_cast<int>(clamped), count - 2);
    const double t = clamped - static_cast<float>(i);
    return steps[i] + (steps[i + 1] - steps[i]) * t;
}

// Narrows coefficients for the single-precision designs once their large products have been formed
// in double precision.
float f(double x)
{
    return static_cast<float>(x);
}

// A harmonic stage at the host rate: the block clipped, plus kHarmonicAmount times the square of its
// low-passed copy.
void clipWithHarmonics(SampleBlock& out, Clipper& clipper, BiquadSection& lowpass) noexcept
{
    clipper.process(out);
    SampleBlock h;
    // The low-passed copy is taken from the already clipped block, and out stays intact for the
    // sum below.
    lowpass.process(h, out);
    h *= h;
    out += h * kHarmonicAmount;
}
} // namespace

Neve1084::Neve1084() : TableModel(kParameters, kParameterCount)
{
    inputGain.setValue(1.0f);
    inputGain.setScale(1.0f);
    outputLevel.setDb(0.0f);
    // Both low-band glides start in the middle without movement, so the design made by prepare
    // below is already the settled one.
    for (GainGlide* g : {&lowGainGlide, &lowFreqGlide})
    {
        g->setAdditive();
        g->jumpTo(0.5f);
    }
    preamplifierClipper.configure(1, 1.2f, -1.2f, 0.7f, -0.7f);
    outputClipper.configure(1, 1.4f, -1.4f, 0.7f, -0.7f);
    // Position 0.2 is 24 * 0.2 / 0.4 - 12 = 0 dB with the preamplifier off, so the model starts at
    // unity input gain.
    setInputGain_(0.2f);
    prepare(44100.0f, 2, 2);
    reset();
}

std::unique_ptr<TEffect> Neve1084::create()
{
    return std::make_unique<Neve1084>();
}

const ParameterDescriptor* Neve1084::parameterTable()
{
    return kParameters;
}

// The shared list for resetting, rates and channel copying. The DC blockers and harmonic
// low-passes are indexed by stage, then channel, so each stage is listed separately. The deduced
// return type requires this definition to stay above its callers.
auto Neve1084::sections_() noexcept
{
    return std::tie(low, lowFirst, mid1, mid2, high, highFirst, highpass, highpassFirst, lowpass,
                    lowpassFirst, dcBlockers[0], dcBlockers[1], harmonicLowpass[0], harmonicLowpass[1]);
}

void Neve1084::reset()
{
    resetChannelSections(sections_());
    preamplifierPath.reset();
    outputPath.reset();
    // A glide in progress is completed and the low band redesigned to match, so processing after a
    // reset starts at the target and not part of the way there. A settled glide needs no redesign.
    if (lowGainGlide.isMoving() || lowFreqGlide.isMoving())
    {
        lowGainGlide.finish();
        lowFreqGlide.finish();
        designLow_();
    }
}

void Neve1084::prepare(float newSampleRate, int numInputs, int)
{
    sampleRate = newSampleRate;
    numChannels = std::clamp(numInputs, 1, kMaxChannels);
    setChannelSectionRates(sections_(), sampleRate);
    // Just the first channel is set here; the second one gets these designs from the copy that
    // ends every band design below.
    designFirstOrderHighpass(dcBlockers[0][0], 11.0f);
    designFirstOrderHighpass(dcBlockers[1][0], 11.0f);
    designAllBands_();
    designHighpass_();
    designLowpass_();
    designHarmonicLowpass_();
}

int Neve1084::reportedLatency()
{
    // The two paths run in series, so their delays add.
    return preamplifierPath.latencySamples() + outputPath.latencySamples();
}

float Neve1084::applyRow(int index, float value, float n)
{
    switch (index)
    {
    case kGain:
        setInputGain_(value);
        break;
    case kHighFreq:
        highFreq = n;
        designHigh_();
        break;
    case kHighGain:
        highGain = n;
        designHigh_();
        break;
    case kHighPower:
        highOff = n < 0.5f;
        designHigh_();
        break;
    case kMid1Freq:
    case kMid1Gain:
    case kMid1Q:
    case kMid1Power:
    case kMid2Freq:
    case kMid2Gain:
    case kMid2Q:
    case kMid2Power:
    {
        // The two mid bands share this code through their row order: frequency, gain, Q, power,
        // first band before second. Row 9, "Mid2 Gain", is beyond the first band and 9 - 8 = 1
        // selects the gain; reordering these rows would write to the wrong setting.
        const bool first = index <= kMid1Power;
        MidBand& band = first ? mid1Settings : mid2Settings;
        switch (index - (first ? kMid1Freq : kMid2Freq))
        {
        case 0:
            band.frequency = n;
            break;
        case 1:
            band.gain = n;
            break;
        case 2:
            band.q = n;
            break;
        default:
            band.off = n < 0.5f;
            break;
        }
        if (first)
            designMid_(mid1Settings, mid1, cue.selects(BandCue::kCueMid1));
        else
            designMid_(mid2Settings, mid2, cue.selects(BandCue::kCueMid2));
        break;
    }
    case kLowFreq:
        // Just the target changes here; process steps the glide and redesigns the low band while
        // it moves.
        lowFreqGlide.glideTo(n);
        break;
    case kLowGain:
        lowGainGlide.glideTo(n);
        break;
    case kLowPower:
        lowOff = n < 0.5f;
        designLow_();
        break;
    case kHighpassFreq:
        highpassFreq = n;
        designHighpass_();
        break;
    case kHighpassMute:
        highpassMuted = n > 0.5f;
        designHighpass_();
        break;
    case kLowpassFreq:
        lowpassFreq = n;
        designLowpass_();
        break;
    case kLowpassMute:
        lowpassMuted = n > 0.5f;
        designLowpass_();
        break;
    case kCue:
        // The newly cued band must change to its cue response and the previous one back to its
        // normal curve, so the selection is stored first and every band is then redesigned.
        cue.setFromRow(value);
        designAllBands_();
        break;
    case kPhase:
        // Polarity lives in the scale of the input gain, apart from its value, so setInputGain_
        // can change the level without losing the inversion.
        inputGain.setScale(n < 0.5f ? 1.0f : -1.0f);
        break;
    case kEqPower:
        eqBypassed = n < 0.5f;
        break;
    case kLevel:
        outputLevel.setDb(value);
        break;
    case kOversampling:
        // Both paths take the same factor before the redesign, because designHarmonicLowpass_
        // reads the output path alone and uses the answer for both stages.
        preamplifierPath.setFactorFromRow(value);
        outputPath.setFactorFromRow(value);
        designHarmonicLowpass_();
        break;
    default:
        break;
    }
    return n;
}

// The gain control has two active zones, each spanning -12 to +12 dB: up to 0.4 without the
// preamplifier and from 0.6 with it. Position 0.7 gives 24 * 0.1 / 0.4 - 12 = -6 dB with the
// preamplifier on. Between the zones the gain stays 0 and the input is muted.
void Neve1084::setInputGain_(float position) noexcept
{
    float gain = 0.0f;
    if (position <= 0.4f)
    {
        preamplifier = false;
        gain = std::pow(10.0f, (24.0f * position / 0.4f - 12.0f) / 20.0f);
    }
    else if (position >= 0.6f)
    {
        preamplifier = true;
        gain = std::pow(10.0f, (24.0f * (position - 0.6f) / 0.4f - 12.0f) / 20.0f);
    }
    else
    {
        preamplifier = false;
    }
    inputGain.setValue(gain);
}

void Neve1084::designHigh_() noexcept
{
    const bool selected = cue.selects(BandCue::kCueHigh);
    // This band is second order and needs no first-order section, but process runs one after it,
    // so it is kept as a pass-through.
    highFirst[0].setIdentity();
    // A cued band is designed even when its power is off, so that it can still be heard.
    if (highOff && !selected)
    {
        high[0].setIdentity();
        copyToSecondChannel_();
        return;
    }
    const double c = (1.0 - highFreq) * 2.2e-8 + 1e-8;
    // ra and rd split 10000 ohms and the ratio of the s squared terms sets the treble gain. Full
    // gain gives ra = 1000, rd = 9000 and a ratio of about 8.1, or 18 dB; zero gain swaps them for
    // -18 dB, and 0.5 makes numerator and denominator equal, which is flat.
    const double ra = selected ? kCueResistor : ((1.0 - highGain) * 0.8 + 0.1) * 10000.0;
    const double rd = 10000.0 - ra;
    const double c2 = c * c;
    const double d2 = 75729.9 * c2 * ra + 1.116 * c2 * ra * rd;
    const double d1 = 1.116 * c * ra + 7.44e7 * c2 * rd + 7.44e7 * c2 * ra + 75729.9 * c + 1.116 * c * rd;
    const double d0 = 1.488e8 * c + 1.116;
    // For a cue the numerator is the normal one minus the denominator, so the section outputs what
    // the band adds to the signal instead of the equalised signal. The middle and last terms are
    // equal in both and cancel to 0.
    if (selected)
        designer.design(high[0], sampleRate, f(75729.9 * c2 * (rd - ra)), 0.0f, 0.0f, f(d2), f(d1), f(d0));
    else
        designer.design(
            high[0], sampleRate, f(75729.9 * c2 * rd + 1.116 * c2 * ra * rd),
            f(7.44e7 * c2 * rd + 7.44e7 * c2 * ra + 75729.9 * c + 1.116 * c * ra + 1.116 * c * rd), f(d0),
            f(d2), f(d1), f(d0));
    copyToSecondChannel_();
}

void Neve1084::designMid_(const MidBand& band, ChannelSections<BiquadSection, kMaxChannels>& sections,
                          bool selected) noexcept
{
    if (band.off && !selected)
    {
        sections[0].setIdentity();
        copyToSecondChannel_();
        return;
    }
    const double ra = selected ? kCueResistor : ((1.0 - band.gain) * 0.98 + 0.01) * 10000.0;
    const double rd = 10000.0 - ra;
    // Raising q lowers this resistance, which narrows the band and also lifts its peak: at full
    // gain the centre gain goes from about 12.4 dB at q = 0 to 16.7 dB at q = 1.
    const double rq = 6800.0 - 3233.0 * band.q;
    // Runs backwards because the tables go from high to low frequency. A setting of 0.5 gives step
    // 2.5, halfway between the third and fourth entries: 0.325 H and 17.1 nF, centred near 2.1
    // kHz.
    const float step = (1.0f - band.frequency) * 5.0f; // c - 1
    const double l = interpolateSteps(kMidInductance, step);
    const double c = interpolateSteps(kMidCapacitance, step);
    const double shared = 6800.0 * c * rd * rq + 6800.0 * c * ra * rq + 6800.0 * c * ra * rd;
    const double s2 = 6800.0 * c * l * (rd + ra);
    const double s0 = 6800.0 * (rd + ra);
    const double d1 = 1.5776e8 * c * ra + shared;
    // Again the normal response minus 1: the outer terms cancel and what remains is a pure
    // band-pass around the centre.
    if (selected)
        designer.design(sections[0], sampleRate, 0.0f, f(1.5776e8 * c * (rd - ra)), 0.0f, f(s2), f(d1),
                        f(s0));
    else
        designer.design(sections[0], sampleRate, f(s2), f(1.5776e8 * c * rd + shared), f(s0), f(s2), f(d1),
                        f(s0));
    copyToSecondChannel_();
}

void Neve1084::designLow_() noexcept
{
    const bool selected = cue.selects(BandCue::kCueLow);
    if (lowOff && !selected)
    {
        low[0].setIdentity();
        lowFirst[0].setIdentity();
        copyToSecondChannel_();
        return;
    }
    // Reads where the glides are now, not their targets, so this has to be called again after each
    // step that moves them.
    const double g = lowGainGlide.current();
    // rb and rf split 50000 ohms; the offsets keep both above zero. Full gain gives rb = 500 and
    // n0 / d0 = 8.3, about 18.4 dB at zero frequency; zero gain gives rb = 49000 and about -17.7
    // dB.
    const double rb = selected ? kLowCueResistor : (1.0 - (0.97 * g + 0.02)) * 50000.0;
    const double rf = 50000.0 - rb;
    // The factor 0.96 stops the top of the control at step 0.12, just short of the smallest
    // capacitor: about 18.8 nF, against 200 nF at the bottom.
    const double c = interpolateSteps(kLowCapacitance, (1.0f - 0.96f * lowFreqGlide.current()) * 3.0f);
    const double n3 = 263546080.0 * c * c * rb * rf;
    const double n2 =
        8.36256e11 * c * c * rb * rf + 263546080.0 * c * rb + 55051.273 * c * rb * rf + 263546080.0 * c * rf;
    const double n1 = 8.36256e11 * c * rb + 1.3488e8 * c * rb * rf + 8.36256e11 * c * rf + 263546080.0 +
                      30368.232 * rf + 24683.04 * rb + 2.0232 * rb * rf;
    const double n0 = 1.3488e8 * rf + 8.36256e11;
    const double d1 = 8.36256e11 * c * rf + 8.36256e11 * c * rb + 1.3488e8 * c * rb * rf + 263546080.0 +
                      24683.04 * rf + 30368.232 * rb + 2.0232 * rb * rf;
    const double d0 = 1.3488e8 * rb + 8.36256e11;
    // Scaled by 1 / d0 so that single precision keeps every coefficient.
    const double scale = 1.0 / d0;
    Polynomial numerator(f(n3 * scale), f(n2 * scale), f(n1 * scale), f(n0 * scale));
    Polynomial denominator(f(n3 * scale), f(n2 * scale), f(d1 * scale), 1.0f);
    numerator.trim();
    denominator.trim();
    // Leaves the band's own contribution for the cue, as the other bands do by writing the
    // difference out.
    if (selected)
        numerator.subtract(denominator);
    // The cubic is split into a biquad and a first-order section, so the response is correct only
    // when both run in series.
    designer.designThirdOrder(low[0], lowFirst[0], numerator, denominator);
    copyToSecondChannel_();
}

void Neve1084::designHighpass_() noexcept
{
    if (highpassMuted)
    {
        highpass[0].setIdentity();
        // Muting removes the third-order filter but keeps a 7.23 Hz high-pass in the path.
        designFirstOrderHighpass(highpassFirst[0], 7.23f);
    }
    else
    {
        const float step = (1.0f - highpassFreq) * 3.0f;
        const double l = interpolateSteps(kHighpassInductance, step);
        const double c = interpolateSteps(kHighpassCapacitance, step);
        const double d3 = 6900.0 * c * c * l;
        const Polynomial numerator(1.0f, 0.0f, 0.0f, 0.0f);
        // Both polynomials are divided by d3 to bring the leading coefficient to 1, giving unity
        // gain at high frequencies. The cube root of 1 / d3 is the mean pole frequency: about 356
        // Hz with the control at 1 and 39 Hz at 0.
        const Polynomial denominator(1.0f, f((2.0 * c * l + 9.18e6 * c * c) / d3), f(6900.0 * c / d3),
                                     f(1.0 / d3));
        designer.designThirdOrder(highpass[0], highpassFirst[0], numerator, denominator);
    }
    copyToSecondChannel_();
}

void Neve1084::designLowpass_() noexcept
{
    if (lowpassMuted)
    {
        lowpass[0].setIdentity();
        lowpassFirst[0].setIdentity();
    }
    else
    {
        const float step = (1.0f - lowpassFreq) * 4.0f;
        const double l = interpolateSteps(kLowpassInductance, step);
        const double c = interpolateSteps(kLowpassCapacitance, step);
        const double d3 = 9.18e6 * c * c * l;
        // Equal to the last denominator term, so the gain at zero frequency is 1. The mean pole
        // frequency, the cube root of this value, runs from about 17.7 kHz with the control at 1
        // to 6.9 kHz at 0.
        const Polynomial numerator(f(6900.0 / d3));
        const Polynomial denominator(1.0f, f(6900.0 * c * l / d3), f((1.836e7 * c + l) / d3), f(6900.0 / d3));
        designer.designThirdOrder(lowpass[0], lowpassFirst[0], numerator, denominator);
    }
    copyToSecondChannel_();
}

void Neve1084::designHarmonicLowpass_() noexcept
{
    const bool oversampled = outputPath.factor() > 1;
    // Replaces the host rate that prepare gave this section, since with oversampling it runs
    // inside the doubled-rate loop; a design at the wrong rate would halve or double its corner.
    harmonicLowpass[0][0].setSampleRate(oversampled ? 2.0f * sampleRate : sampleRate);
    harmonicLowpass[0][0].designLowpass(oversampled ? 6500.0f : 5000.0f, 1.42f);
    harmonicLowpass[1][0].copySettings(harmonicLowpass[0][0]);
    copyToSecondChannel_();
}

// Redesigns the bands that a cue can select. The high-pass and low-pass filters do not depend on
// the cue, so prepare designs them separately.
void Neve1084::designAllBands_() noexcept
{
    designHigh_();
    designMid_(mid1Settings, mid1, cue.selects(BandCue::kCueMid1));
    designMid_(mid2Settings, mid2, cue.selects(BandCue::kCueMid2));
    designLow_();
}

void Neve1084::copyToSecondChannel_() noexcept
{
    copyFirstChannelDesigns(sections_());
}

void Neve1084::preamplifier_(SampleBlock& out, int channel) noexcept
{
    BiquadSection& lowpassSection = harmonicLowpass[0][channel];
    if (!preamplifier)
    {
        // With the preamplifier out, the block still goes through the path's delay, so the total
        // latency matches reportedLatency whichever zone the gain is in.
        preamplifierPath.alignLatency(channel, out);
        return;
    }
    if (preamplifierPath.factor() > 1)
    {
        const auto stage = [this, &lowpassSection](float* samples, int count)
        {
            preamplifierClipper.process(samples, count);
            // The low-passed copy goes to a scratch buffer shared by both channels, which works
            // because channels are processed one after the other. Each call covers one block, so
            // the doubled rate needs two, in time order.
            lowpassSection.process(harmonics, samples);
            lowpassSection.process(harmonics + kBlockSize, samples + kBlockSize);
            for (int i = 0; i < count; ++i)
                samples[i] += kHarmonicAmount * harmonics[i] * harmonics[i];
        };
        preamplifierPath.processChannel(channel, out, stage);
    }
    else
    {
        clipWithHarmonics(out, preamplifierClipper, lowpassSection);
    }
    // Squaring adds a constant offset, removed here before the equaliser. With the preamplifier
    // off nothing is squared and this section is skipped.
    dcBlockers[0][channel].processBlock(out);
}

void Neve1084::outputStage_(SampleBlock& out, int channel) noexcept
{
    BiquadSection& lowpassSection = harmonicLowpass[1][channel];
    if (outputPath.factor() > 1)
    {
        // In this branch the low-pass, clipper and squaring act on a side signal alone, which is
        // then added to out; at the host rate clipWithHarmonics clips the direct signal as well.
        const auto squares = [this, &lowpassSection](float* samples, int count)
        {
            lowpassSection.processBlock(samples);
            lowpassSection.processBlock(samples + kBlockSize);
            outputClipper.process(samples, count);
            for (int i = 0; i < count; ++i)
                samples[i] *= samples[i];
        };
        SampleBlock w;
        outputPath.processChannelSide(channel, out, w, squares);
        out += w * kHarmonicAmount;
    }
    else
    {
        clipWithHarmonics(out, outputClipper, lowpassSection);
    }
}

// Runs the sections of one band by themselves. They give an isolated band because the design
// functions have already switched the selected band to its cue response.
void Neve1084::playCuedBand_(SampleBlock& out, int channel) noexcept
{
    switch (cue.band)
    {
    case BandCue::kCueLow:
        low[channel].processBlock(out);
        lowFirst[channel].processBlock(out);
        break;
    case BandCue::kCueMid2:
        mid2[channel].processBlock(out);
        break;
    case BandCue::kCueMid1:
        mid1[channel].processBlock(out);
        break;
    default:
        high[channel].processBlock(out);
        highFirst[channel].processBlock(out);
        break;
    }
}

void Neve1084::process(SampleBlock* outputs, SampleBlock* inputs, int)
{
    const float c = inputGain.smoothTowards();
    const float o = outputLevel.smoothTowards();
    // Both glides are stepped into variables before the test: calling them inside the condition
    // would skip the second whenever the first had moved. This happens even when the model is off,
    // so the low band is up to date when it is switched back on.
    const bool gainMoved = lowGainGlide.stepFixed(0);
    const bool freqMoved = lowFreqGlide.stepFixed(0);
    if (gainMoved || freqMoved)
        designLow_();

    if (enabled == 0)
    {
        preamplifierPath.passThrough(outputs, inputs, numChannels);
        // The second pass works in place on the result of the first, so the input is delayed by
        // both paths, as reported.
        outputPath.passThrough(outputs, outputs, numChannels);
        return;
    }

    // With the equaliser bypassed a cue has no effect and the normal chain runs.
    if (cue.isOn() && !eqBypassed)
    {
        cue.play(outputs, inputs, numChannels, c, o,
                 [this](SampleBlock& out, int ch) { playCuedBand_(out, ch); });
        return;
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        SampleBlock& out = outputs[ch];
        out = inputs[ch] * c;
        preamplifier_(out, ch);
        if (!eqBypassed)
        {
            low[ch].processBlock(out);
            lowFirst[ch].processBlock(out);
            mid1[ch].processBlock(out);
            mid2[ch].processBlock(out);
            high[ch].processBlock(out);
            highFirst[ch].processBlock(out);
        }
        outputStage_(out, ch);
        // Runs even with the equaliser bypassed, because the output stage always squares the
        // signal and so always adds an offset.
        dcBlockers[1][ch].processBlock(out);
        if (!eqBypassed)
        {
            // Placed after the output stage, these filters also shape the harmonics made there,
            // while the bands above decide what is driven into it.
            highpassFirst[ch].processBlock(out);
            highpass[ch].processBlock(out);
            lowpassFirst[ch].processBlock(out);
            lowpass[ch].processBlock(out);
        }
        out *= o;
    }
}

float Neve1084::getMeterValue(int)
{
    return 0.0f;
}
