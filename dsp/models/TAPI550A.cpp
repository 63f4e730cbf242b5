/*
 * Turns knob positions into filter coefficients and runs each block through the low and mid bands,
 * a harmonic stage, the high band and an optional band-pass. applyRow stores a position and
 * redesigns what depends on it; the band designs write channel 0 and then copy it to the second
 * channel. The low gain is different: applyRow only sets a target, and process moves towards it
 * and redesigns the band as it goes. Section rates have to be set before any design, which is the
 * order prepare keeps.
 */
#include "dsp/models/TAPI550A.h"

#include "dsp/filters/FilterDesigns.h"

#include <algorithm>
#include <cmath>

namespace
{
using PD = ParameterDescriptor;

const ParameterDescriptor kParameters[TAPI550A::kParameterCount] = {
    {PD::kLinear, -15.0f, 15.0f, 0, "Gain", "dB"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Out Level", "dB"},
    {PD::kLinear, 0.0f, 1.0f, 0, "High Freq", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "High Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "High Mode", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "High Power", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "Mid1 Freq", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "Mid1 Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid1 Power", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "Mid2 Freq", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "Mid2 Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid2 Power", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "Low Freq", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "Low Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Low Mode", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Low Power", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "BPF Power", nullptr},
    {PD::kStepped, 0.0f, 4.0f, 0, "Cue", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Oversampling", nullptr},
};

constexpr float kTwoPi = 6.2831853f;
// A cued peaking band ignores its gain knob and uses this travel: 6 + 15 * 0.2 = 9 dB, with a Q of
// about 0.90.
constexpr float kCueTravel = 0.8f;
// Applied once per block, so the fall time in seconds depends on the block length and the sample
// rate.
constexpr float kMeterRelease = 0.99f;

// Frequencies in Hz at positions 0, 0.25, 0.5, 0.75 and 1, joined by straight lines in
// interpolateLaw.
const float kHighLaw[5] = {4900.0f, 7000.0f, 9800.0f, 12000.0f, 15000.0f};
const float kMidLaw[5] = {400.0f, 790.0f, 1450.0f, 2930.0f, 4900.0f};
const float kLowLaw[5] = {50.0f, 100.0f, 200.0f, 300.0f, 400.0f};

// The segment index stops at 3, so position 1 is read as the end of the last segment and law[5] is
// never touched. Position 0.6 on the high law gives x = 2.4, segment 2, and 9800 + 2200 * 0.4 =
// 10680 Hz.
float interpolateLaw(const float (&law)[5], float position)
{
    const float x = std::clamp(position, 0.0f, 1.0f) * 4.0f;
    const int i = std::min(static_cast<int>(x), 3);
    return law[i] + (law[i + 1] - law[i]) * (x - static_cast<float>(i));
}

// The gain in dB of a signed travel x in -1..1.
float gainDbOfTravel(float x)
{
    const float u = std::fabs(x);
    // Two slopes that meet at 6 dB when u is 0.6: 10 dB per unit below, 15 above, held at 12 dB
    // from u = 1 on. The sign is put back afterwards, so boost and cut mirror each other.
    const float g = u < 0.6f ? 10.0f * u : (u < 1.0f ? 6.0f + 15.0f * (u - 0.6f) : 12.0f);
    return x < 0.0f ? -g : g;
}

float travelOf(float position)
{
    return 2.0f * (position - 0.5f);
}

float dbToGain(float db)
{
    return std::pow(10.0f, db / 20.0f);
}
} // namespace

TAPI550A::TAPI550A() : TableModel(kParameters, kParameterCount)
{
    inputGain.setDb(0.0f);
    outputLevel.setDb(0.0f);
    // The glide must stand at the centre (0 dB) before prepare, because designLow_ reads its
    // current position.
    lowGainGlide.setAdditive();
    lowGainGlide.jumpTo(0.5f);
    clipper.configure(1, 1.4f, -1.4f, 0.7f, -0.7f);
    prepare(44100.0f, 2, 2);
    reset();
}

std::unique_ptr<TEffect> TAPI550A::create()
{
    return std::make_unique<TAPI550A>();
}

const ParameterDescriptor* TAPI550A::parameterTable()
{
    return kParameters;
}

float TAPI550A::gainDbOfPosition(float position) noexcept
{
    return gainDbOfTravel(travelOf(position));
}

float TAPI550A::highFrequencyOf(float position) noexcept
{
    return interpolateLaw(kHighLaw, position);
}

float TAPI550A::midFrequencyOf(float position) noexcept
{
    return interpolateLaw(kMidLaw, position);
}

float TAPI550A::lowFrequencyOf(float position) noexcept
{
    return interpolateLaw(kLowLaw, position);
}

// Lists every per-channel section by reference, for the reset, the rate change and the channel
// copy; a section left out would miss all three. The deduced return type means this has to be
// defined above its first use.
auto TAPI550A::sections_() noexcept
{
    return std::tie(low, mid1, mid2, high, bandpassLow, bandpassHigh, harmonicLowpass, dcBlocker);
}

void TAPI550A::reset()
{
    resetChannelSections(sections_());
    harmonicsPath.reset();
    // A glide in progress is ended here and the low band redesigned for where it ends; without
    // that the coefficients would stay at the midway position, since process redesigns only on a
    // glide step.
    if (lowGainGlide.isMoving())
    {
        lowGainGlide.finish();
        designLow_();
    }
    harmonicMeter = 0.0f;
}

void TAPI550A::prepare(float newSampleRate, int numInputs, int)
{
    sampleRate = newSampleRate;
    numChannels = std::clamp(numInputs, 1, kMaxChannels);
    setChannelSectionRates(sections_(), sampleRate);
    // Only channel 0 is designed; the copies made by the band designs below carry it to the second
    // channel.
    designFirstOrderHighpass(dcBlocker[0], 11.0f);
    designAllBands_();
    designBandpass_();
    designHarmonicLowpass_();
}

int TAPI550A::reportedLatency()
{
    return harmonicsPath.latencySamples();
}

// value is in the row's own units and n is its position 0..1. Bands use n, because their laws are
// defined over the knob travel, while the decibel gains, the cue and the oversampling row take
// value.
float TAPI550A::applyRow(int index, float value, float n)
{
    switch (index)
    {
    case kGain:
        inputGain.setDb(value);
        break;
    case kOutLevel:
        outputLevel.setDb(value);
        break;
    case kHighFreq:
        highFreq = n;
        designHigh_();
        break;
    case kHighGain:
        highGain = n;
        designHigh_();
        break;
    case kHighMode:
        // Step 0 selects the peak and step 1 the shelf. The power rows are likewise stored
        // inverted, as an off flag.
        highPeak = n < 0.5f;
        designHigh_();
        break;
    case kHighPower:
        highOff = n < 0.5f;
        designHigh_();
        break;
    case kMid1Freq:
        mid1Freq = n;
        designMid1_();
        break;
    case kMid1Gain:
        mid1Gain = n;
        designMid1_();
        break;
    case kMid1Power:
        mid1Off = n < 0.5f;
        designMid1_();
        break;
    case kMid2Freq:
        mid2Freq = n;
        designMid2_();
        break;
    case kMid2Gain:
        mid2Gain = n;
        designMid2_();
        break;
    case kMid2Power:
        mid2Off = n < 0.5f;
        designMid2_();
        break;
    case kLowFreq:
        lowFreq = n;
        designLow_();
        break;
    case kLowGain:
        // No redesign here: process steps the glide and calls designLow_ for each step it makes.
        lowGainGlide.glideTo(n);
        break;
    case kLowMode:
        lowPeak = n < 0.5f;
        designLow_();
        break;
    case kLowPower:
        lowOff = n < 0.5f;
        designLow_();
        break;
    case kBandpassPower:
        bandpassOn = n > 0.5f;
        designBandpass_();
        break;
    case kCue:
        cue.setFromRow(value);
        // The band that loses the cue needs its normal response back and the newly cued one its
        // solo response, so all four are redesigned.
        designAllBands_();
        break;
    case kOversampling:
        harmonicsPath.setFactorFromRow(value);
        designHarmonicLowpass_();
        break;
    default:
        break;
    }
    return n;
}

// Designs one peaking band from its analogue s-domain terms. The caller decides whether the band
// is on; a cued band gets a band-pass in place of the peak.
void TAPI550A::designPeak_(BiquadSection& section, float frequencyHz, float gainPosition,
                           bool cueSelected) noexcept
{
    const float x = cueSelected ? kCueTravel : travelOf(gainPosition);
    const float gainDb = gainDbOfTravel(x);
    // Near 0 dB numerator and denominator are almost equal, so the section is made an exact
    // pass-through. A cued band is at 9 dB and does not end here.
    if (std::fabs(gainDb) < 0.01f)
    {
        section.setIdentity();
        return;
    }
    const float w = kTwoPi * frequencyHz;
    // At full travel Q is 1.13; at x = 0.6 (6 dB) it is about 0.68, so small moves are broad and
    // large ones narrow.
    const float q = 0.92f * std::pow(std::fabs(x), 1.3f) + 0.21f;
    const float bandwidth = w / q;
    const float w2 = w * w;
    // At the centre frequency only the middle terms remain, so their ratio is the gain there. The
    // cue drops the outer numerator terms, leaving a band-pass; a cut swaps the boost's numerator
    // and denominator, making it the exact inverse of the same boost.
    if (cueSelected)
        designer.design(section, sampleRate, 0.0f, dbToGain(gainDb) * bandwidth, 0.0f, 1.0f, bandwidth, w2);
    else if (gainDb > 0.0f)
        designer.design(section, sampleRate, 1.0f, dbToGain(gainDb) * bandwidth, w2, 1.0f, bandwidth, w2);
    else
        designer.design(section, sampleRate, 1.0f, bandwidth, w2, 1.0f, dbToGain(-gainDb) * bandwidth, w2);
}

void TAPI550A::designHigh_() noexcept
{
    const bool selected = cue.selects(BandCue::kCueHigh);
    const float f = highFrequencyOf(highFreq);
    // A switched-off band is still designed while it is cued, so it can be heard alone.
    if (highOff && !selected)
    {
        high[0].setIdentity();
    }
    else if (highPeak)
    {
        designPeak_(high[0], f, highGain, selected);
    }
    else
    {
        const float gainDb = gainDbOfPosition(highGain);
        // The corner moves with the gain: for f = 9800 Hz it is about 8167 Hz at 12 dB either way
        // and about 2051 Hz near 0 dB. A cued shelf becomes a high-pass at that same corner.
        const float corner = f / (1.2f * dbToGain(12.0f - std::fabs(gainDb)));
        FirstOrderSection shelf;
        shelf.sampleRate = sampleRate;
        if (selected)
            designFirstOrderHighpass(shelf, corner);
        else
            designFirstOrderHighShelf(shelf, corner, dbToGain(gainDb));
        high[0].setFromFirstOrder(shelf);
    }
    copyToSecondChannel_();
}

void TAPI550A::designMid1_() noexcept
{
    const bool selected = cue.selects(BandCue::kCueMid1);
    if (mid1Off && !selected)
        mid1[0].setIdentity();
    else
        designPeak_(mid1[0], midFrequencyOf(mid1Freq), mid1Gain, selected);
    copyToSecondChannel_();
}

void TAPI550A::designMid2_() noexcept
{
    const bool selected = cue.selects(BandCue::kCueMid2);
    if (mid2Off && !selected)
        mid2[0].setIdentity();
    else
        designPeak_(mid2[0], midFrequencyOf(mid2Freq), mid2Gain, selected);
    copyToSecondChannel_();
}

void TAPI550A::designLow_() noexcept
{
    const bool selected = cue.selects(BandCue::kCueLow);
    const float f = lowFrequencyOf(lowFreq);
    // The gliding position, not the target, so each call during a glide designs one intermediate
    // step.
    const float gainPosition = lowGainGlide.current();
    if (lowOff && !selected)
    {
        low[0].setIdentity();
    }
    else if (lowPeak)
    {
        designPeak_(low[0], f, gainPosition, selected);
    }
    else
    {
        const float gainDb = gainDbOfPosition(gainPosition);
        // Mirror image of the high shelf: for f = 200 Hz the corner is 220 Hz at 12 dB and rises
        // to about 876 Hz near 0 dB.
        const float corner = f * 1.1f * dbToGain(12.0f - std::fabs(gainDb));
        FirstOrderSection shelf;
        shelf.sampleRate = sampleRate;
        if (selected)
            shelf.designLowpass(corner);
        else
            designFirstOrderLowShelf(shelf, corner, dbToGain(gainDb));
        low[0].setFromFirstOrder(shelf);
    }
    copyToSecondChannel_();
}

void TAPI550A::designAllBands_() noexcept
{
    designHigh_();
    designMid1_();
    designMid2_();
    designLow_();
}

void TAPI550A::designBandpass_() noexcept
{
    if (bandpassOn)
    {
        // Both filters have a double pole: the middle term is twice the corner in rad/s and the
        // last its square. For the high-pass 376.98 = 2 * 188.49 and 188.49 squared is 35528.48,
        // which is 30 Hz.
        bandpassLow[0].designFromRoots(0.0f, 0.0f, 1.5790435e10f, 1.0f, 251320.0f, 1.5790435e10f);
        bandpassHigh[0].designFromAnalog(1.0f, 0.0f, 0.0f, 1.0f, 376.98f, 35528.48f);
    }
    else
    {
        bandpassLow[0].setIdentity();
        bandpassHigh[0].setIdentity();
    }
    copyToSecondChannel_();
}

void TAPI550A::designHarmonicLowpass_() noexcept
{
    const bool oversampled = harmonicsPath.factor() > 1;
    // The filter runs on the upsampled signal when oversampling is on, so its rate must follow the
    // factor; this is called again whenever either changes.
    harmonicLowpass[0].setSampleRate(oversampled ? 2.0f * sampleRate : sampleRate);
    harmonicLowpass[0].designLowpass(oversampled ? 7000.0f : 4000.0f, 1.42f);
    copyToSecondChannel_();
}

void TAPI550A::copyToSecondChannel_() noexcept
{
    copyFirstChannelDesigns(sections_());
}

void TAPI550A::harmonics_(SampleBlock& out, int channel) noexcept
{
    SampleBlock h;
    if (harmonicsPath.factor() > 1)
    {
        const auto harmonics = [this, channel](float* samples, int count)
        {
            // The doubled block holds two times kBlockSize samples, and processBlock takes one
            // block at a time; the halves must go in order to keep the filter history continuous.
            harmonicLowpass[channel].processBlock(samples);
            harmonicLowpass[channel].processBlock(samples + kBlockSize);
            clipper.process(samples, count);
            float largestSquare = 0.0f;
            for (int i = 0; i < count; ++i)
            {
                const float x = samples[i];
                const float x2 = x * x;
                largestSquare = std::max(largestSquare, x2);
                samples[i] = x2 * (0.125f + 0.04f * x + 0.005f * x2);
            }
            // Only channel 0 feeds the meter, so a signal on the second channel alone does not
            // move it.
            if (channel == 0)
                harmonicMeter += 0.1f * largestSquare;
        };
        harmonicsPath.processChannelSide(channel, out, h, harmonics);
    }
    else
    {
        // Works on a copy, so the filter and the clipper shape only the added harmonics and the
        // direct signal in out stays as it was.
        SampleBlock y = out;
        harmonicLowpass[channel].processBlock(y);
        clipper.process(y);
        SampleBlock q;
        q = y * y;
        if (channel == 0)
            harmonicMeter += 0.1f * q.peak();
        // From here q = y^2 / 8 and y becomes (y + q) * q, so h = 0.125 y^2 + 0.0375 y^3 + 0.0047
        // y^4, close to the oversampled polynomial. For y = 0.5, h is about 0.036.
        q *= 0.125f;
        y += q;
        y *= q;
        h = q;
        h += y * 0.3f;
    }
    out += h;
}

void TAPI550A::process(SampleBlock* outputs, SampleBlock* inputs, int)
{
    const float c = inputGain.smoothTowards();
    const float o = outputLevel.smoothTowards();
    // Stepped before the power check, so gains and the low band keep moving while the model is
    // switched off.
    if (lowGainGlide.stepFixed(0))
        designLow_();

    if (enabled == 0)
    {
        harmonicsPath.passThrough(outputs, inputs, numChannels);
    }
    else if (cue.isOn())
    {
        cue.play(outputs, inputs, numChannels, c, o,
                 [this](SampleBlock& out, int ch)
                 {
                     // Indexed by the cue number, in which mid 2 comes before mid 1; slot 0 is
                     // null because this runs only while a cue is on. The harmonic stage and the
                     // band-pass are skipped.
                     BiquadSection* band[] = {nullptr, &low[ch], &mid2[ch], &mid1[ch], &high[ch]};
                     band[cue.band]->processBlock(out);
                 });
    }
    else
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            SampleBlock& out = outputs[ch];
            out = inputs[ch] * c;
            low[ch].processBlock(out);
            mid1[ch].processBlock(out);
            mid2[ch].processBlock(out);
            // Low and mid gains drive the harmonic stage, the high band does not. The even powers
            // add a constant offset, which the DC blocker right after it removes.
            harmonics_(out, ch);
            dcBlocker[ch].processBlock(out);
            high[ch].processBlock(out);
            bandpassLow[ch].processBlock(out);
            bandpassHigh[ch].processBlock(out);
            out *= o;
        }
    }

    // Outside the branches, so the meter also falls while switched off or cued. Without
    // oversampling a steady squared peak p settles at 9.9 p. The cut to zero keeps the decay from
    // creeping into denormal numbers.
    harmonicMeter *= kMeterRelease;
    if (harmonicMeter < 1e-8f)
        harmonicMeter = 0.0f;
}

float TAPI550A::getMeterValue(int)
{
    // Levels up to 0.2 read zero and about 0.53 reads full; 0.35 gives 0.45, squared to about 0.2.
    const float amount = std::min(1.0f, 3.0f * std::max(0.0f, harmonicMeter - 0.2f));
    return amount * amount;
}
