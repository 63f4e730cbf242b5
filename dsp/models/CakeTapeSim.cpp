/*
 * Renders a tape recorder block by block. Each channel goes through record gain, metering,
 * pre-emphasis, clipping, de-emphasis and playback gain; hum and noise are then mixed in, and the
 * sum passes the bandwidth, low-cut and head-dip filters and a modulated delay. Filters are
 * designed for channel 0 and copied to channel 1, and the designs read the section rates, so
 * prepare sets those first. The noise and the random drift of both oscillators draw from one
 * generator state, so the order of the draws is part of the output that reset makes repeatable.
 */
#include "dsp/models/CakeTapeSim.h"

#include "dsp/filters/FilterDesigns.h"
#include "dsp/maths/Decibels.h"
#include "dsp/models/ModelInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
using PD = ParameterDescriptor;

// Rows stand in the order of the Parameter enum, because applyRow switches on the row index;
// moving a row without its enumerator would route a control to the wrong setting.
const ParameterDescriptor kParameters[CakeTapeSim::kParameterCount] = {
    {PD::kLinear, -24.0f, 24.0f, 0, "Rec Level", "dB"},
    {PD::kLinear, -24.0f, 24.0f, 0, "Play Back Level", "dB"},
    {PD::kStepped, 0.0f, 2.0f, 0, "Tape Speed", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Bias", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "Noise Level", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "VU/PPM", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Wow/Flutter", nullptr},
    {PD::kLinear, -36.0f, 0.0f, 0, "Meter calibration", "dB"},
    {PD::kLinear, 0.0f, 24.0f, 0, "Fondo scala meter", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Oversampling", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Blend", "%"},
};

constexpr float kRecordTrim = 1.162f;
constexpr float kMaxNoiseGain = 5e-4f;
// Taken off the channel readings and added to the ceiling, so the two cancel: a ceiling of 12 dB
// is set as 13.5 dB, and a level of 13.5 dB reads as 12.
constexpr float kMeterOffsetDb = 1.5f;
constexpr double kHumHz = 60.0;
constexpr double kHumAmplitudes[4] = {0.3, 0.0525, 0.021, 0.015};
constexpr int64_t kHumRestartCount = 1000000;
constexpr float kPhaseTurn = 4294901760.0f;
constexpr int32_t kLfoStartPhase = static_cast<int32_t>(0x80008000u);

struct SpeedSettings
{
    float lowpassHz;
    float highpassHz; // plus the bias offset times highpassBiasShare
    float highpassBiasShare;
    float emphasisDb;
    float emphasisHz;
};
const SpeedSettings kSpeeds[3] = {
    {17500.0f, 24.0f, 1.0f, 17.0f, 2900.0f},
    {9500.0f, 19.0f, 1.0f, 20.0f, 2150.0f},
    {22000.0f, 36.0f, 0.5f, 16.0f, 3900.0f},
};

// (a s + b) / (c s + d) by the bilinear transform with the reference corner
// (rad/s) prewarped: every corner is scaled by the same factor, so the gains
// at DC and at high frequencies stay those of the prototype, and two sections
// prewarped at the same corner stay each other's inverse.
void designPrewarped(FirstOrderSection& section, float a, float b, float c, float d, double corner)
{
    const double rate = section.sampleRate;
    // tan() runs to infinity at half the sample rate and is negative just beyond, so the corner
    // stops at 0.49 of the rate. At 44.1 kHz that is 21609 Hz, which already limits the 22000 Hz
    // bandwidth of the third speed.
    const double limited = std::min(corner, 0.49 * 2.0 * M_PI * rate);
    const double warped = 2.0 * rate * std::tan(limited / (2.0 * rate));
    // Divided by the requested corner, not the limited one, since b and d carry the requested one.
    // For 17500 Hz at 44.1 kHz the factor is about 2.39.
    const double factor = warped / corner;
    section.designFromAnalog(a, static_cast<float>(b * factor), c, static_cast<float>(d * factor));
}

int32_t phaseIncrement(float rateHz, float sampleRate)
{
    // Going through int64_t keeps the float conversion in range, and the narrowing then wraps like
    // the phase itself. At the constructor's rate of 1 the product is already beyond int32_t.
    return static_cast<int32_t>(static_cast<int64_t>(rateHz * (kBlockSize / sampleRate) * kPhaseTurn));
}
} // namespace

float CakeTapeSim::RandomSteps::update(uint32_t& seed) noexcept
{
    const int32_t next =
        static_cast<int32_t>(static_cast<uint32_t>(phase) + static_cast<uint32_t>(increment));
    // The sign changes twice a turn, at the middle and at the wrap, so an oscillator at 0.8 Hz
    // draws about 1.6 values a second and holds each in between.
    if ((next < 0) != (phase < 0))
    {
        seed = seed * 1103515245u + 12345u;
        held = static_cast<float>(static_cast<int32_t>(seed)) * (1.0f / 2147483648.0f);
    }
    phase = next;
    return held;
}

CakeTapeSim::CakeTapeSim()
    : TableModel(kParameters, kParameterCount, model_class::kTapeConsoleModulationClass)
{
    recordLevel.setValue(1.0f);
    playbackLevel.setValue(1.0f);
    noiseGain.setValue(0.0f);
    blend.setValue(1.0f);
    for (auto& m : meters)
        m.setMode(0);
    clipper.configure(2, 2.0f, -1.9f, 0.0f, -0.2f);
    wow.configure(3, 1.0f, 0.5f);
    flutter.configure(3, 11.0f, 0.5f);
    prepare(1.0f, 2, -1);
    for (auto& o : oversamplers)
        o.setFactor(4);
}

std::unique_ptr<TEffect> CakeTapeSim::create()
{
    return std::make_unique<CakeTapeSim>();
}

const ParameterDescriptor* CakeTapeSim::parameterTable()
{
    return kParameters;
}

void CakeTapeSim::reset()
{
    for (int c = 0; c < kMaxChannels; ++c)
    {
        preEmphasis[c].reset();
        deEmphasis[c].reset();
        bandwidth[c].reset();
        lowCut[c].reset();
        headDip[c].reset();
        noiseShaping[c].reset();
        meters[c].reset();
        oversamplers[c].reset();
        delays[c].clear();
    }
    for (auto& h : humOscillators)
    {
        h.cosine = 1.0;
        h.sine = 0.0;
        h.counter = 0;
    }
    noiseState = 1;
    for (DelayLFO* lfo : {&wow, &flutter})
    {
        lfo->phase = kLfoStartPhase;
        lfo->update();
    }
    // The start phase is negative, so at audio rates this first update draws nothing and the drift
    // stays at 0 until the phase passes zero, about 0.6 s later at 0.8 Hz.
    for (RandomSteps* steps : {&wowRandom, &flutterRandom})
    {
        steps->phase = kLfoStartPhase;
        steps->held = 0.0f;
        steps->update(noiseState);
    }
    wowSmoother.reset();
    flutterSmoother.reset();
    previousDelay = 8192;
}

void CakeTapeSim::prepare(float newSampleRate, int numInputs, int)
{
    sampleRate = newSampleRate;
    numChannels = std::clamp(numInputs, 1, kMaxChannels);
    for (int c = 0; c < kMaxChannels; ++c)
    {
        for (FirstOrderSection* s : {&preEmphasis[c], &deEmphasis[c], &bandwidth[c], &lowCut[c]})
            s->sampleRate = sampleRate;
        headDip[c].setSampleRate(sampleRate);
        noiseShaping[c].setSampleRate(sampleRate);
        meters[c].setSampleRate(sampleRate);
    }
    for (int k = 0; k < kHumPartials; ++k)
    {
        const double w = 2.0 * M_PI * kHumHz * (k + 1) / sampleRate;
        humOscillators[k].rotationCos = std::cos(w);
        humOscillators[k].rotationSin = std::sin(w);
    }
    designTapeFilters_();
    // The drift smoothers run once per block, so they are designed for the block rate; designed
    // for the audio rate, their cutoffs would land kBlockSize times too low.
    const float blockRate = sampleRate / kBlockSize;
    wow.setSampleRate(sampleRate);
    flutter.setSampleRate(sampleRate);
    wowRandom.increment = phaseIncrement(0.8f, sampleRate);
    flutterRandom.increment = phaseIncrement(3.5f, sampleRate);
    wowSmoother.setSampleRate(blockRate);
    wowSmoother.designLowpass(1.7f, 1.2f);
    flutterSmoother.setSampleRate(blockRate);
    flutterSmoother.designLowpass(2.5f, 1.0f);
}

float CakeTapeSim::applyRow(int index, float value, float normalised)
{
    switch (index)
    {
    case kRecLevel:
        recordLevel.setDb(value);
        break;
    case kPlayBackLevel:
        playbackLevel.setDb(value);
        break;
    case kTapeSpeed:
        speed = static_cast<int>(value);
        designTapeFilters_();
        break;
    case kBias:
        bias = static_cast<int>(value);
        designTapeFilters_();
        break;
    case kNoiseLevel:
        noiseGain.setValue(kMaxNoiseGain * normalised);
        noiseOn = value > 0.01f;
        break;
    case kMeterMode:
        for (auto& m : meters)
            m.setMode(value >= 0.5f ? 1 : 0);
        break;
    case kWowFlutter:
        // Squaring gives finer control at the low end: half travel makes a depth of 0.25.
        depth = normalised * normalised;
        break;
    case kMeterCalibration:
        for (auto& m : meters)
            m.setCalibration(value);
        break;
    case kMeterCeiling:
        for (auto& m : meters)
            m.setCeiling(value + kMeterOffsetDb);
        break;
    case kOversampling:
        oversampling = value > 0.5f;
        break;
    case kBlend:
        blend.setValue(normalised);
        break;
    default:
        break;
    }
    return normalised;
}

void CakeTapeSim::designTapeFilters_()
{
    designPeak(noiseShaping[0], 8.0f, 96.0f, bias == 1 ? 0.35f : 0.3f);
    if (bias == 1)
        designPeak(headDip[0], -0.7f, 370.0f, 0.4f);
    else
        designPeak(headDip[0], -1.4f, 340.0f, 0.45f);

    const SpeedSettings& s = kSpeeds[std::clamp(speed, 0, 2)];
    const float biasOffset = bias == 1 ? 7.0f : 0.0f;
    const float lowpassW = 6.283f * s.lowpassHz;
    designPrewarped(bandwidth[0], 0.0f, lowpassW, 1.0f, lowpassW, lowpassW);
    // With the bias offset of 7 Hz the first speed cuts at 24 + 7 = 31 Hz, and the third, at half
    // share, at 36 + 3.5 = 39.5 Hz.
    designFirstOrderHighpass(lowCut[0], s.highpassBiasShare * biasOffset + s.highpassHz);

    // e is the high-frequency gain of the pre-emphasis, about 7.08 for 17 dB. In the analogue
    // prototype (e s + w) / (s + w) has gain 1 at DC, starts to rise near 2900 Hz and levels off
    // near 20500 Hz. The de-emphasis swaps numerator and denominator, so the two cancel except for
    // what the clipper does between them; change them together.
    const float e = decibelsToGain(bias == 1 ? s.emphasisDb - 9.0f : s.emphasisDb);
    const float w = 6.283f * s.emphasisHz * e;
    designPrewarped(preEmphasis[0], e, w, 1.0f, w, w / e);
    designPrewarped(deEmphasis[0], 1.0f, w, e, w, w / e);

    noiseShaping[1].copySettings(noiseShaping[0]);
    headDip[1].copySettings(headDip[0]);
    bandwidth[1].copySettings(bandwidth[0]);
    lowCut[1].copySettings(lowCut[0]);
    preEmphasis[1].copySettings(preEmphasis[0]);
    deEmphasis[1].copySettings(deEmphasis[0]);
}

float CakeTapeSim::nextNoise_() noexcept
{
    noiseState = noiseState * 1103515245u + 12345u;
    return static_cast<float>(static_cast<int32_t>(noiseState)) * (1.0f / 2147483648.0f);
}

void CakeTapeSim::process(SampleBlock* outputs, SampleBlock* inputs, int)
{
    if (enabled == 0)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            meters[ch].decayBlock();
            // Bypass stays on the oversampler's path while oversampling is on, because
            // reportedLatency goes on reporting its 4 samples whatever the power state.
            if (oversampling)
                oversamplers[ch].restoreTail(outputs[ch], inputs[ch]);
            else
                blockCopy(outputs[ch], inputs[ch]);
        }
        return;
    }

    const float r = recordLevel.smoothTowards() * kRecordTrim;
    const float p = playbackLevel.smoothTowards();
    // Playback rises by 7% for each unit of record gain above 1. At 0 dB the trim alone makes r
    // 1.162, so playback is already 1.0113 times p.
    const float playback = r <= 1.0f ? p : p * (1.0f + 0.07f * (r - 1.0f));

    for (int ch = 0; ch < numChannels; ++ch)
    {
        SampleBlock& out = outputs[ch];
        out = inputs[ch] * r;
        meters[ch].processBlock(out);
        preEmphasis[ch].processBlock(out);
        if (oversampling)
        {
            oversamplers[ch].upsample(oversampled, out);
            clipper.process(oversampled, 4 * kBlockSize);
            oversamplers[ch].downsample(out, oversampled);
        }
        else
        {
            clipper.process(out);
        }
        deEmphasis[ch].processBlock(out);
        out *= playback;
    }

    // Noise joins after the playback gain, so the playback level does not scale it, but the
    // filters and the delay below still act on it.
    if (noiseOn)
        addNoise_(outputs);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        bandwidth[ch].processBlock(outputs[ch]);
        lowCut[ch].processBlock(outputs[ch]);
        outputs[ch] += denormalNoiseBlock; // a DC input leaves the high-pass decaying towards subnormals
        headDip[ch].processBlock(outputs[ch]);
    }

    applyWowAndFlutter_(outputs);
}

void CakeTapeSim::addNoise_(SampleBlock* outputs)
{
    hum.fill(SampleBlock::kFillZeros);
    for (int k = 0; k < kHumPartials; ++k)
    {
        HumOscillator& h = humOscillators[k];
        const double amplitude = kHumAmplitudes[k];
        for (int i = 0; i < kBlockSize; ++i)
        {
            // Repeated rotation lets rounding errors build up in the phasor. The restart, due
            // after about 22.7 s at 44.1 kHz, waits for a cosine above 0.96, where the jump to 1
            // is a step of less than 0.04 of the partial's amplitude.
            if (h.counter >= kHumRestartCount && h.cosine > 0.96)
            {
                h.cosine = 1.0;
                h.sine = 0.0;
                h.counter = 0;
            }
            hum[i] += static_cast<float>(amplitude * h.cosine);
            const double c = h.cosine * h.rotationCos - h.sine * h.rotationSin;
            h.sine = h.sine * h.rotationCos + h.cosine * h.rotationSin;
            h.cosine = c;
        }
        h.counter += kBlockSize;
    }
    const float g = noiseGain.smoothTowards();
    // Inverted before noise is added to hum: taken later, the copy would also carry channel 0's
    // noise in anti-phase.
    if (numChannels == 2)
        secondHum = hum * -1.0f;

    for (int i = 0; i < kBlockSize; ++i)
        hum[i] += nextNoise_();
    noiseShaping[0].processBlock(hum);
    outputs[0] += hum * g;

    if (numChannels == 2)
    {
        for (int i = 0; i < kBlockSize; ++i)
            secondHum[i] += nextNoise_();
        noiseShaping[1].processBlock(secondHum);
        outputs[1] += secondHum * g;
    }
}

void CakeTapeSim::applyWowAndFlutter_(SampleBlock* outputs)
{
    // Written even at zero depth, so the lines hold recent signal when the modulation is turned
    // up.
    for (int ch = 0; ch < numChannels; ++ch)
        delays[ch].writeBlock(outputs[ch]);
    if (depth <= 0.0f)
    {
        previousDelay = 8192;
        return;
    }

    wow.setRate(0.8f + 0.2f * wowSmoother.processSample(wowRandom.update(noiseState)));
    const float l = wow.update() + 1.02f;
    flutter.setRate(11.0f + 1.6f * flutterSmoother.processSample(flutterRandom.update(noiseState)));
    const float f = flutter.update();
    // The two terms are in seconds. With both oscillators at 0, full depth and 44.1 kHz the delay
    // is (0.00042 + 0.00714) * 44100, about 333 samples; very small depths end at the floor of 1.
    const float delay = std::max(1.0f, ((f + 1.05f) * 4e-4f + 0.007f * l) * depth * sampleRate);

    int reached = previousDelay;
    // Both channels start from the same previousDelay, which is replaced only after the loop;
    // updating it inside would give channel 1 a different start.
    for (int ch = 0; ch < numChannels; ++ch)
        reached = delays[ch].readBlockModulated(outputs[ch], previousDelay, delay, 1.0f);
    previousDelay = reached;
}

float CakeTapeSim::getMeterValue(int index)
{
    if (index != 0 && index != 1)
        return 0.0f;
    // In mono, index 1 answers with channel 0.
    const int channel = index == 1 && numChannels == 2 ? 1 : 0;
    return meters[channel].levelDb() - kMeterOffsetDb;
}

void CakeTapeSim::decayMeters(int elapsedMilliseconds)
{
    for (auto& m : meters)
        m.decayFor(elapsedMilliseconds);
}
