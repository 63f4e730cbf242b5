/*
 * Compresses one or two channels with a gain cell whose control voltage comes from a simulated
 * capacitor network, then colours them with a clipper, a squared term and filters. process()
 * copies the dry input, runs route_() through the oversampler and mixes the delayed dry copy back
 * in. route_() picks left/right or mid/side operation and the keys, and calls gainStage() before
 * tubeStage(), which needs the level gainStage() returned. applyRow() turns parameter changes into
 * channel settings and recalculates dependent coefficients. Network voltages and meter values stay
 * in the channels from block to block.
 */
#include "dsp/models/Fairchild670.h"

#include "dsp/dynamics/LevelConversions.h"
#include "dsp/filters/FilterDesigns.h"
#include "dsp/maths/Decibels.h"

#include <algorithm>
#include <cmath>

namespace
{
using PD = ParameterDescriptor;

// Row order is the index order applyRow() switches on, so a row and its enumerator have to move
// together. The threshold rows are applied from the normalised position, which makes their 0 to 10
// a panel scale.
const ParameterDescriptor kParameters[Fairchild670::kParameterCount] = {
    {PD::kLinear, -6.0f, 14.0f, 0, "Right/Side Gain", "dB"},
    {PD::kLinear, 0.0f, 10.0f, 0, "Right/Side Threshold", ""},
    {PD::kLinear, 0.0f, 10.0f, 0, "Right/Side DC Threshold", ""},
    {PD::kStepped, 0.0f, 5.0f, 0, "Right/Side Mode", ""},
    {PD::kLinear, -6.0f, 14.0f, 0, "Left/Mid Gain", "dB"},
    {PD::kLinear, 0.0f, 10.0f, 0, "Left/Mid Threshold", ""},
    {PD::kLinear, 0.0f, 10.0f, 0, "Left/Mid DC Threshold", ""},
    {PD::kStepped, 0.0f, 5.0f, 0, "Left/Mid Mode", ""},
    {PD::kLinear, 0.0f, 100.0f, 0, "Parallel Mix", "%"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Level", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Lat-Vert On/Off", ""},
    {PD::kLinear, 30.0f, 480.0f, 0, "Sidechain Right/Side", "Hz"},
    {PD::kLinear, 30.0f, 480.0f, 0, "Sidechain Left/Mid", "Hz"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Right/Side Level", "dB"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Left/Mid Level", "dB"},
    {PD::kStepped, 0.0f, 2.0f, 0, "Model", nullptr},
    {PD::kLinear, -36.0f, 0.0f, 0, "Meter calibration", "dB"},
    {PD::kLinear, 0.0f, 24.0f, 0, "Fondo scala meter", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Oversampling", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Stereo Link", nullptr},
    {PD::kLinear, -23.0f, 15.0f, 0, "Harmonics", nullptr},
};

// The time-constant network by mode: node 1 capacitance and resistance to
// ground, node 2 coupling (A, capacitance), node 3 coupling (E, capacitance).
struct NetworkMode
{
    double capacitance1;
    double resistance1;
    double coupling2, capacitance2;
    double coupling3, capacitance3;
};
// Node 1 alone releases with R times C: 61944 x 2e-6 = 0.124 s in mode 0, 0.88 s in mode 3. Modes
// 4 and 5 add nodes with time constants of 8e-6 / 1e-5 = 0.8 s and 2 s. These charge during long
// compression and then feed node 1, so it releases more slowly than after a short peak.
const NetworkMode kModes[6] = {
    {2e-6, 61944.0, 0.0, 0.0, 0.0, 0.0},    {2e-6, 149855.0, 0.0, 0.0, 0.0, 0.0},
    {4e-6, 150000.0, 0.0, 0.0, 0.0, 0.0},   {4e-6, 220000.0, 0.0, 0.0, 0.0, 0.0},
    {4e-6, 220000.0, 1e-5, 8e-6, 0.0, 0.0}, {2e-6, 220000.0, 1e-5, 8e-6, 1e-5, 2e-5},
};

/** A filter of a voicing: none, a high shelf (gain, corner, its two q) or a peak (gain, centre, q). */
struct VoicingFilter
{
    enum Shape
    {
        kNone,
        kHighShelf,
        kPeak
    };
    Shape shape;
    float gainDb, frequencyHz, q, shelfQ;

    // The section's sample rate has to be set first. A flat filter is written as an identity
    // because the section is reused across models and would otherwise keep the previous voicing's
    // curve.
    void designInto(BiquadSection& section) const noexcept
    {
        if (shape == kHighShelf)
            designHighShelf(section, gainDb, frequencyHz, q, shelfQ);
        else if (shape == kPeak)
            designPeak(section, gainDb, frequencyHz, q);
        else
            section.setIdentity();
    }
};

/** The valve clipper's limit and knee (both symmetric). */
struct ValveClip
{
    float limit, knee;
};

/** What a voicing (the Model row) sets, per valve unit where the two units differ. */
struct Voicing
{
    // A ratio above one stretches the time constants: 1.1 x 1.15 makes them 1.265 times longer,
    // while 1.1 / 1.15 shortens them to 0.957.
    double networkRateUp, networkRateDown; // the network runs at 1.1 x rate x up / down
    double inputGainTrim;                  // times the input gain
    double dcThresholdTrim;                // times the DC threshold
    float dcBlockHz;
    // Indexed by the channel's variant, 0 for left/mid and 1 for right/side, as is tubeClip.
    VoicingFilter gainEq[2];
    VoicingFilter preTubeEq;
    VoicingFilter postTubeEq;
    ValveClip tubeClip[2];
    float rectifierKnee;
    float harmonic;
};
constexpr VoicingFilter kFlat = {VoicingFilter::kNone, 0.0f, 0.0f, 0.0f, 0.0f};
const Voicing kVoicings[3] = {
    {1.0,
     1.0,
     1.0,
     1.0,
     21.69f,
     {{VoicingFilter::kHighShelf, 0.8f, 8000.0f, 1.2f, 1.2f},
      {VoicingFilter::kHighShelf, 0.8f, 8000.0f, 1.2f, 1.2f}},
     {VoicingFilter::kPeak, 3.0f, 45.0f, 1.0f, 0.0f},
     {VoicingFilter::kPeak, -2.5f, 45.0f, 1.0f, 0.0f},
     {{1.25f, 0.7f}, {1.25f, 0.7f}},
     -0.06f,
     0.25f},
    {1.0,
     1.15,
     1.2,
     0.8,
     21.69f,
     {{VoicingFilter::kHighShelf, -0.8f, 6000.0f, 1.2f, 1.2f},
      {VoicingFilter::kHighShelf, -0.8f, 6000.0f, 1.2f, 1.2f}},
     {VoicingFilter::kPeak, 1.5f, 70.0f, 1.0f, 0.0f},
     kFlat,
     {{1.35f, 0.85f}, {1.3f, 0.8f}},
     -0.06f,
     0.15f},
    {1.15,
     1.0,
     1.0,
     1.0,
     45.0f,
     {kFlat, {VoicingFilter::kHighShelf, 1.0f, 5000.0f, 1.42f, 1.42f}},
     kFlat,
     {VoicingFilter::kPeak, 1.2f, 1000.0f, 0.6f, 0.0f},
     {{1.2f, 0.55f}, {1.15f, 0.6f}},
     -0.07f,
     0.35f},
};

const Voicing& voicingOf(int model) noexcept
{
    return kVoicings[std::clamp(model, 0, 2)];
}

// The sidechain rows start at 30 Hz, so the lowest 2 Hz of their travel switches the highpass off.
constexpr float kSidechainIdentityBelowHz = 32.0f;
// A floor of -60 dB. The cell's gain 1 - 10 V1 reaches zero at V1 = 0.1 and would go negative
// beyond it, inverting the signal and leaving the meter's logarithm undefined.
constexpr float kMinimumGain = 0.001f;
} // namespace

// The rates have to be in place before the two design calls, which derive their coefficients from
// them. The rate passed in is the oversampled one.
void Fairchild670::GainChannel::prepare(float channelRate) noexcept
{
    rate = channelRate;
    for (BiquadSection* s : {&gainEq, &preTubeEq, &postTubeEq})
        s->setSampleRate(rate);
    sidechain.sampleRate = rate;
    dcBlock.sampleRate = rate;
    inputMeter.setSampleRate(rate);
    outputMeter.setSampleRate(rate);
    recompute();
    designSidechain();
}

// Depends on rate, mode, model and variant. It leaves V1 to V3 alone, so changing mode or model
// continues from the present gain reduction.
void Fairchild670::GainChannel::recompute() noexcept
{
    const Voicing& v = voicingOf(model);
    const double r = static_cast<double>(rate) * 1.1 * v.networkRateUp / v.networkRateDown;
    const NetworkMode& m = kModes[std::clamp(mode, 0, 5)];
    // C turns a current into a voltage step per sample. At 44100 Hz with the first voicing r is
    // 48510, so mode 0 gives C = 10.31 and B = 1.61e-5: V1 loses 1.66e-4 of itself per sample, a
    // time constant of about 6010 samples or 136 ms.
    C = 1.0 / (r * m.capacitance1);
    B = 1.0 / m.resistance1;
    A = m.coupling2;
    // The test avoids dividing by zero for an absent node. Its voltage then holds still and, with
    // zero coupling, does not act on node 1.
    D = m.capacitance2 > 0.0 ? 1.0 / (r * m.capacitance2) : 0.0;
    E = m.coupling3;
    F = m.capacitance3 > 0.0 ? 1.0 / (r * m.capacitance3) : 0.0;

    designFirstOrderHighpass(dcBlock, v.dcBlockHz);
    v.gainEq[variant].designInto(gainEq);
    v.preTubeEq.designInto(preTubeEq);
    v.postTubeEq.designInto(postTubeEq);
    const ValveClip& clip = v.tubeClip[variant];
    tubeClipper.configure(1, clip.limit, -clip.limit, clip.knee, -clip.knee);
    rectifier.configure(3, 0.0f, 0.0f, v.rectifierKnee, 0.0f);
    harmonic = v.harmonic;
}

void Fairchild670::GainChannel::designSidechain() noexcept
{
    if (sidechainHz < kSidechainIdentityBelowHz)
        sidechain.setIdentity();
    else
        designFirstOrderHighpass(sidechain, sidechainHz);
}

void Fairchild670::GainChannel::clear() noexcept
{
    V1 = V2 = V3 = 0.0;
    gainReductionDb = 0.0f;
    tubeLevel = 0.0f;
    sidechain.reset();
    gainEq.reset();
    preTubeEq.reset();
    postTubeEq.reset();
    dcBlock.reset();
}

// Applies gain and level to in, while key drives the control network for the following samples.
// Returns the level used, so that tubeStage() can undo exactly that factor.
float Fairchild670::GainChannel::gainStage(SampleBlock& out, const SampleBlock& in,
                                           const SampleBlock& key) noexcept
{
    const float l = level.smoothTowards();
    inputMeter.processBlock(in);
    const Voicing& v = voicingOf(model);
    const double g = v.inputGainTrim * gain;
    const double dc = v.dcThresholdTrim * dcThreshold;
    // The threshold is a gain on the key, so a higher setting compresses more. Full travel gives
    // 0.6 x 3.5 = 2.1.
    const double drivenThreshold = 0.6 * threshold;
    double v1 = V1, v2 = V2, v3 = V3;
    for (int n = 0; n < kBlockSize; ++n)
    {
        // With g = 1 and V1 = 0.05 the gain is 0.5. The floor also covers the input gain.
        const double h = std::max(static_cast<double>(kMinimumGain), (1.0 - 10.0 * v1) * g);
        const float x = in[n];
        const float k = key[n];
        out[n] = static_cast<float>(h * l * x);
        const float y = sidechain.processSample(k);
        // The key is scaled by the gain just applied, which closes a feedback loop: more reduction
        // means less drive. Subtracting v1 makes charging weaken as the capacitor fills.
        const double w =
            rectifier.overshoot(static_cast<float>(std::fabs(y) * h * drivenThreshold - dc - v1));
        // All three new voltages are worked out from the old ones before any is stored; assigning
        // early would mix two time steps.
        const double n3 = v3 + (v1 - v3) * F * E;
        const double n1 = v1 + (w * G + (v2 - v1) * A + (v3 - v1) * E - v1 * B) * C;
        const double n2 = v2 + (v1 - v2) * D * A;
        v1 = n1;
        v2 = n2;
        v3 = n3;
    }
    // a non-finite key must not hold the network for good
    if (!std::isfinite(v1) || !std::isfinite(v2) || !std::isfinite(v3))
    {
        // The sidechain filter is cleared as well, since its memory could feed the bad value
        // straight back.
        v1 = v2 = v3 = 0.0;
        sidechain.reset();
    }
    V1 = v1;
    V2 = v2;
    V3 = v3;
    // Reports the cell alone, without input gain or level: V1 = 0.05 reads about -6 dB.
    gainReductionDb = 20.0f * std::log10(std::max(kMinimumGain, static_cast<float>(1.0 - 10.0 * V1)));
    // Equalised after the loop, so this filter does not influence the detector.
    gainEq.processBlock(out);
    return l;
}

void Fairchild670::GainChannel::tubeStage(SampleBlock& block, float levelApplied) noexcept
{
    // Takes the channel level out again so that it does not alter the distortion. With level 0.5
    // and drive 2 the block is multiplied by 4 here and by 0.25 later. A level of zero gives
    // silence instead of a division by zero.
    const float into = levelApplied > 0.0f ? drive / levelApplied : 0.0f;
    block *= into;
    tubeClipper.process(block);
    preTubeEq.processBlock(block);
    for (int n = 0; n < kBlockSize; ++n)
    {
        // Squaring adds even harmonics and a constant offset: a sample of 0.5 with harmonic 0.25
        // gains 0.0625. dcBlock removes the offset below.
        const float s = harmonic * block[n] * block[n];
        harmonicRow[n] = s;
        block[n] += s;
    }
    block *= levelApplied / drive;
    dcBlock.processBlock(block);
    postTubeEq.processBlock(block);
    outputMeter.processBlock(block);
    float peak = 0.0f;
    for (float s : harmonicRow)
        peak = std::max(peak, std::fabs(s));
    // Accumulates peaks instead of holding them: a steady peak p settles near 0.994 x 0.8 / 0.006
    // = 133 p. At doubled rates blocks come twice as often, and 0.997 squared is again 0.994.
    tubeLevel = (rate <= 48000.0f ? 0.994f : 0.997f) * (0.8f * peak + tubeLevel);
    if (tubeLevel < 1e-8f || !std::isfinite(tubeLevel))
        tubeLevel = 0.0f;
}

Fairchild670::Fairchild670() : TableModel(kParameters, kParameterCount)
{
    // Set before prepare(), whose recompute() uses the variant to index the voicing tables.
    channels[kLeftMid].variant = 0;
    channels[kRightSide].variant = 1;
    for (auto& c : channels)
    {
        c.level.setValue(1.0f);
        c.inputMeter.setMode(0);
        c.outputMeter.setMode(0);
    }
    masterLevel.setValue(1.0f);
    parallelMix.setValue(1.0f);
    prepare(44100.0f, 2, 2);
    reset();
}

std::unique_ptr<TEffect> Fairchild670::create()
{
    return std::make_unique<Fairchild670>();
}

const ParameterDescriptor* Fairchild670::parameterTable()
{
    return kParameters;
}

void Fairchild670::reset()
{
    for (auto& c : channels)
        c.clear();
    oversampling.reset();
}

void Fairchild670::prepare(float newSampleRate, int numInputs, int)
{
    sampleRate = newSampleRate;
    numChannels = std::clamp(numInputs, 1, 2);
    for (auto& c : channels)
        c.prepare(static_cast<float>(oversampling.factor()) * sampleRate);
}

float Fairchild670::applyRow(int index, float value, float normalised)
{
    GainChannel& rs = channels[kRightSide];
    GainChannel& lm = channels[kLeftMid];
    switch (index)
    {
    case kRightSideGain:
        rs.gain = decibelsToGain(value);
        break;
    case kLeftMidGain:
        lm.gain = decibelsToGain(value);
        break;
    case kRightSideThreshold:
        rs.threshold = normalised * 3.5f;
        break;
    case kLeftMidThreshold:
        lm.threshold = normalised * 3.5f;
        break;
    case kRightSideDcThreshold: // the panel's one DC threshold control sets both channels
        rs.dcThreshold = lm.dcThreshold = normalised * 0.4f + 0.05f;
        break;
    case kLeftMidDcThreshold:
        // Holds until the right/side row is next applied, because that row writes both channels.
        lm.dcThreshold = normalised * 0.4f + 0.05f;
        break;
    case kRightSideMode:
        rs.mode = static_cast<int>(value);
        rs.recompute();
        break;
    case kLeftMidMode:
        lm.mode = static_cast<int>(value);
        lm.recompute();
        break;
    case kParallelMix:
        parallelMix.setValue(normalised);
        break;
    case kLevel:
        masterLevel.setValue(decibelsToGain(value));
        break;
    case kLatVert:
        latVert = value > 0.5f;
        break;
    case kRightSideSidechain:
        rs.sidechainHz = value;
        rs.designSidechain();
        break;
    case kLeftMidSidechain:
        lm.sidechainHz = value;
        lm.designSidechain();
        break;
    case kRightSideLevel:
        rs.level.setValue(decibelsToGain(value));
        break;
    case kLeftMidLevel:
        lm.level.setValue(decibelsToGain(value));
        break;
    case kModel:
        for (auto& c : channels)
        {
            c.model = static_cast<int>(value);
            c.recompute();
        }
        break;
    case kMeterCalibration:
        for (auto& c : channels)
        {
            c.meterCalibration = value;
            c.inputMeter.setCalibration(value);
            c.outputMeter.setCalibration(value);
        }
        break;
    case kMeterCeiling:
        for (auto& c : channels)
            c.inputMeter.setCeiling(value);
        break;
    case kOversampling:
        // The factor comes first, as prepare() multiplies it into the channel rate and redesigns
        // the filters for it.
        oversampling.setFactor(value > 0.5f ? 2 : 1);
        prepare(sampleRate, numChannels, numChannels);
        break;
    case kStereoLink:
        stereoLink = value > 0.5f;
        break;
    case kHarmonics:
        for (auto& c : channels)
            c.drive = decibelsToGain(value);
        break;
    default:
        break;
    }
    return normalised;
}

// e is the number of external key inputs, which follow the audio channels in ins. In mid/side mode
// outs must not overlap ins, because outs[0] is written before ins[0] is read again.
void Fairchild670::route_(SampleBlock* outs, const SampleBlock* ins, int e) noexcept
{
    GainChannel& lm = channels[kLeftMid];
    GainChannel& rs = channels[kRightSide];
    if (numChannels == 1)
    {
        // Index e is the channel's own input at 0 and the first external key at 1.
        const float l = lm.gainStage(outs[0], ins[0], ins[e]);
        lm.tubeStage(outs[0], l);
        return;
    }

    if (latVert)
    {
        // Mid is half the sum, side 1.5 times the difference, so the side cell sees three times
        // the usual half difference. Left 1.0 and right 0.5 give 0.75 and 0.75; dividing the side
        // by three below leaves 0.25, and sum and difference return 1.0 and 0.5. Stereo link is
        // not consulted in this mode.
        outs[0] = ins[0] + ins[1];
        outs[0] *= 0.5f;
        outs[1] = ins[0] - ins[1];
        outs[1] *= 1.5f;
        SampleBlock keyMid, keySide;
        const SampleBlock* midKey = &outs[0];
        const SampleBlock* sideKey = &outs[1];
        if (e == 1)
            midKey = sideKey = &ins[2];
        else if (e == 2)
        {
            keyMid = ins[2] + ins[3];
            keyMid *= 0.5f;
            keySide = ins[2] - ins[3];
            keySide *= 1.5f;
            midKey = &keyMid;
            sideKey = &keySide;
        }
        // The results go to separate buffers because both are needed intact for each of the two
        // decoded outputs.
        const float lMid = lm.gainStage(bufferA, outs[0], *midKey);
        const float lSide = rs.gainStage(bufferB, outs[1], *sideKey);
        bufferB *= 1.0f / 3.0f;
        outs[0] = bufferA + bufferB;
        outs[1] = bufferA - bufferB;
        // After decoding, each output holds both mid and side, so no single channel's level fits;
        // both valve stages use the larger one.
        const float shared = std::max(lMid, lSide);
        lm.tubeStage(outs[0], shared);
        rs.tubeStage(outs[1], shared);
        return;
    }

    const SampleBlock* keyLeft = &ins[0];
    const SampleBlock* keyRight = &ins[1];
    if (e == 1)
        keyLeft = keyRight = &ins[2];
    else if (e == 2)
    {
        keyLeft = &ins[2];
        keyRight = &ins[3];
    }
    SampleBlock linked;
    // Both detectors get the mean key, but thresholds, modes and gains stay separate, so the
    // reductions match only if those settings do. Keys of opposite polarity cancel.
    if (stereoLink)
    {
        linked = *keyLeft + *keyRight;
        linked *= 0.5f;
        keyLeft = keyRight = &linked;
    }
    const float lLeft = lm.gainStage(outs[0], ins[0], *keyLeft);
    const float lRight = rs.gainStage(outs[1], ins[1], *keyRight);
    lm.tubeStage(outs[0], lLeft);
    rs.tubeStage(outs[1], lRight);
}

void Fairchild670::process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    // Both smoothers run before the power check, so they keep moving during bypass.
    const float m = masterLevel.smoothTowards();
    const float p = parallelMix.smoothTowards();
    const int e = std::clamp(extraInputs, 0, 2);

    if (enabled == 0)
    {
        for (auto& c : channels)
        {
            c.inputMeter.decayBlock();
            c.outputMeter.decayBlock();
        }
        oversampling.passThrough(outputs, inputs, numChannels);
        return;
    }

    // Copied first, since the outputs may share storage with the inputs.
    SampleBlock dry[2];
    for (int ch = 0; ch < numChannels; ++ch)
        dry[ch] = inputs[ch];

    oversampling.run(outputs, inputs, numChannels + e, numChannels,
                     [&](SampleBlock* coreOut, const SampleBlock* coreIn) { route_(coreOut, coreIn, e); });

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // The dry copy is delayed to match the oversampler; otherwise the mix would comb-filter.
        // With a mix of 0.4 and a master level of 0.5, wet is scaled by 0.2 and dry by 0.3.
        oversampling.alignLatency(ch, dry[ch]);
        SampleBlock& out = outputs[ch];
        out *= p * m;
        out += dry[ch] * ((1.0f - p) * m);
    }
}

float Fairchild670::getMeterValue(int index)
{
    switch (index)
    {
    case 0:
    case 1:
    {
        GainChannel& c = channels[index == 0 ? kRightSide : kLeftMid];
        const float value = c.gainReductionDb;
        // Reading has a side effect: each call lets the stored value fall back by 4 percent until
        // gainStage() writes a new one, so the polling rate sets the fall.
        c.gainReductionDb *= 0.96f;
        return value;
    }
    case 2:
    {
        const GainChannel& c = channels[kRightSide];
        return levelToDb(c.inputMeter.level()) + 20.0f * std::log10(c.gain) - (latVert ? 3.0f : 0.0f);
    }
    case 3:
    {
        const GainChannel& c = channels[kLeftMid];
        return levelToDb(c.inputMeter.level()) + 20.0f * std::log10(c.gain);
    }
    case 4:
        return channels[kRightSide].outputMeter.levelDb();
    case 5:
        return channels[kLeftMid].outputMeter.levelDb();
    case 6:
    case 7:
    {
        // an idle valve (level 0) reads as the floor of 1e-8
        const float tube = channels[index == 6 ? kRightSide : kLeftMid].tubeLevel;
        // The floor reads -56, and a tenfold level adds 7.
        return 7.0f * std::log10(std::max(tube, 1e-8f));
    }
    default:
        return 0.0f;
    }
}

float Fairchild670::getMeterValueOfKind(int kind, int, int index)
{
    return kind == 3 ? getMeterValue(index) : 0.0f;
}

// Returns the deeper reduction, as reductions are negative. Both readings decay, just as if they
// had been polled separately.
float Fairchild670::getCombinedMeterValue()
{
    const float rightSide = getMeterValue(0);
    const float leftMid = getMeterValue(1);
    return std::min(rightSide, leftMid);
}

void Fairchild670::setPower(int on)
{
    enabled = on;
}

void Fairchild670::decayMeters(int elapsedMilliseconds)
{
    for (auto& c : channels)
    {
        c.inputMeter.decayFor(elapsedMilliseconds);
        c.outputMeter.decayFor(elapsedMilliseconds);
    }
}
