/*
 * Turns a mono or stereo block into a modulated chorus blended with the dry input. process first
 * derives an envelope e from the raw input and a random value r from a clock LFO, because the
 * engines need both; it then conditions the input, runs one or two engines and finishes with
 * width, metering, EQ, mix and fade. applyRow sends a setting to one of six engines by row range,
 * or stores it for process and updateEq_.
 */
#include "dsp/models/TaviOrvelDSP.h"

#include "dsp/filters/FilterDesigns.h"
#include "dsp/models/ModelInfo.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
using PD = ParameterDescriptor;

// The position in this table is the parameter index, so the order must match the enum. An Ensemble
// or Symphonic group takes 9 rows and a Dimension group 13; a row inserted in a group shifts the
// offsets its engine's setParameter switches on.
const ParameterDescriptor kParameters[TaviOrvelDSP::kParameterCount] = {
    {PD::kStepped, 0.0f, 2.0f, 0, "Input Mode", nullptr},
    {PD::kLinear, -15.0f, 15.0f, 0, "In Level", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "EQon", nullptr},
    {PD::kLinear, -15.0f, 15.0f, 0, "EQ1 Gain", nullptr},
    {PD::kLogarithmic, 40.0f, 5000.0f, 0, "EQ1 Freq", nullptr},
    {PD::kLogarithmicWithEnds, 0.2f, 20.0f, 0, "EQ1 Q", nullptr},
    {PD::kLinear, -15.0f, 15.0f, 0, "EQ2 Gain", nullptr},
    {PD::kLogarithmic, 200.0f, 20000.0f, 0, "EQ2 Freq", nullptr},
    {PD::kLogarithmicWithEnds, 0.2f, 20.0f, 0, "EQ2 Q", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Random", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Timeline Sync on/off", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Dual on/off", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Stereo", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Mix", "%"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Out Level", "dB"},
    {PD::kLinear, 0.3f, 2.3f, 0, "Ensemble1 Speed", "Hz"},
    {PD::kStepped, 0.0f, 15.0f, 0, "sync_speed", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "sync_speed", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Ensemble1 Speed Env", "%"},
    {PD::kLinear, 0.0f, 100.0f, 0, "Ensemble1 Depth", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Ensemble1 Depth Env", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Ensemble1 Shape", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Ensemble1 Amount", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Ensemble1 Amount Env", nullptr},
    {PD::kLinear, 0.3f, 2.3f, 0, "Ensemble2 Speed", "Hz"},
    {PD::kStepped, 0.0f, 15.0f, 0, "sync_speed", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "sync_speed", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Ensemble2 Speed Env", "%"},
    {PD::kLinear, 0.0f, 100.0f, 0, "Ensemble2 Depth", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Ensemble2 Depth Env", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Ensemble2 Shape", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Ensemble2 Amount", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Ensemble2 Amount Env", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Dimension1 Mode1", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Dimension1 Mode2", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Dimension1 Mode3", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Dimension1 Mode4", nullptr},
    {PD::kLogarithmic, 0.1f, 2.5f, 0, "Dimension1 Speed", "Hz"},
    {PD::kStepped, 0.0f, 15.0f, 0, "sync_speed", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "sync_speed", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Dimension1 Speed Env", "%"},
    {PD::kLinear, 0.0f, 100.0f, 0, "Dimension1 Depth", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Dimension1 Depth Env", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Dimension1 Shape", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Dimension1 Amount", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Dimension1 Amount Env", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Dimension2 Mode1", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Dimension2 Mode2", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Dimension2 Mode3", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Dimension2 Mode4", nullptr},
    {PD::kLogarithmic, 0.1f, 2.5f, 0, "Dimension2 Speed", "Hz"},
    {PD::kStepped, 0.0f, 15.0f, 0, "sync_speed", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "sync_speed", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Dimension2 Speed Env", "%"},
    {PD::kLinear, 0.0f, 100.0f, 0, "Dimension2 Depth", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Dimension2 Depth Env", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Dimension2 Shape", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Dimension2 Amount", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Dimension2 Amount Env", nullptr},
    {PD::kLogarithmic, 0.1f, 5.0f, 0, "Symphonic1 Speed", "Hz"},
    {PD::kStepped, 0.0f, 15.0f, 0, "sync_speed", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "sync_speed", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Symphonic1 Speed Env", "%"},
    {PD::kLinear, 0.0f, 100.0f, 0, "Symphonic1 Depth", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Symphonic1 Depth Env", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Symphonic1 Shape", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Symphonic1 Amount", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Symphonic1 Amount Env", nullptr},
    {PD::kLogarithmic, 0.1f, 5.0f, 0, "Symphonic2 Speed", "Hz"},
    {PD::kStepped, 0.0f, 15.0f, 0, "sync_speed", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "sync_speed", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Symphonic2 Speed Env", "%"},
    {PD::kLinear, 0.0f, 100.0f, 0, "Symphonic2 Depth", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Symphonic2 Depth Env", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Symphonic2 Shape", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Symphonic2 Amount", nullptr},
    {PD::kLinear, -100.0f, 100.0f, 0, "Symphonic2 Amount Env", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Oversampling", nullptr},
};

// First rows in ascending order, which the backward search in applyRow relies on; entries 0-1, 2-3
// and 4-5 are the engine pairs.
constexpr int kEngineRows[6] = {TaviOrvelDSP::kEnsemble1,  TaviOrvelDSP::kEnsemble2,
                                TaviOrvelDSP::kDimension1, TaviOrvelDSP::kDimension2,
                                TaviOrvelDSP::kSymphonic1, TaviOrvelDSP::kSymphonic2};
constexpr int kEngineRowsEnd = TaviOrvelDSP::kOversampling;
constexpr float kStereoScale = 1.065f;
constexpr uint32_t kRandomSeed = 22222u;
} // namespace

TaviOrvelDSP::TaviOrvelDSP()
    : TableModel(kParameters, kParameterCount, model_class::kTapeConsoleModulationClass, true,
                 WhenOff::kRunsOn)
{
    inLevel.setDb(0.0f);
    outLevel.setDb(0.0f);
    stereo.setValue(1.0f);
    mix.setValue(0.5f);
    fade.setValue(1.0f);
    fade.setTarget(1.0f);
    inLevelClipper.configure(1, 1.85f, -1.85f, 0.5f, -0.5f);
    meters[0].setMode(0);
    meters[1].setMode(0);
    randomLfo.configure(0, 0.8f, 0.5f); // its phase clocks the held random values
    prepare(44100.0f, 1, 2);
    std::fill(std::begin(positions), std::end(positions), 0.0f);
}

std::unique_ptr<TEffect> TaviOrvelDSP::create()
{
    return std::make_unique<TaviOrvelDSP>();
}

std::unique_ptr<TEffect> TaviOrvelDSP::createWithInputMode(int mode)
{
    auto model = std::make_unique<TaviOrvelDSP>();
    model->setParameter(kInputMode, static_cast<float>(mode), false);
    return model;
}

const ParameterDescriptor* TaviOrvelDSP::parameterTable()
{
    return kParameters;
}

// Clears signal history, the envelope and the random generator. The smoothed gains, dualFadeValue
// and the on/off fade keep their values, so no fade is replayed.
void TaviOrvelDSP::reset()
{
    meters[0].reset();
    meters[1].reset();
    keyHighpass.reset();
    inputHighpass[0].reset();
    inputHighpass[1].reset();
    envelopeValue = 0.0f;
    randomLfo.setStartPhase(0.5f);
    randomSeed = kRandomSeed;
    randomHeld = 0.0f;
    randomSmoothing.reset();
    for (int c = 0; c < 2; ++c)
    {
        eq1[c].reset();
        eq2[c].reset();
    }
    for (int n = 0; n < 2; ++n)
    {
        dimensions[n].reset();
        symphonics[n].reset();
        ensembles[n].reset();
    }
}

void TaviOrvelDSP::prepare(float rate, int inputs, int outputs)
{
    sampleRate = rate;
    numInputs = std::clamp(inputs, 1, 2);
    numOutputs = outputs < 0 ? numInputs : std::clamp(outputs, 1, 2);
    keyHighpass.sampleRate = sampleRate;
    // The design call is given no rate, so the section's own sampleRate has to be set before it.
    designFirstOrderHighpass(keyHighpass, 240.0f);
    for (int c = 0; c < 2; ++c)
    {
        eq1[c].setSampleRate(sampleRate);
        eq2[c].setSampleRate(sampleRate);
        inputHighpass[c].sampleRate = sampleRate;
        designFirstOrderHighpass(inputHighpass[c], 16.0f);
        meters[c].setSampleRate(sampleRate);
    }
    updateEq_();
    // Per-block factor that leaves 1% of an old level after half a second. At 44100 Hz the
    // exponent is 32 / 22050 and the factor about 0.9933.
    envelopeCoefficient = std::pow(0.01f, 32.0f / (0.5f * sampleRate));
    randomLfo.setSampleRate(sampleRate);
    // This filter gets one sample per block, so its rate is the block rate.
    randomSmoothing.setSampleRate(sampleRate / static_cast<float>(kBlockSize));
    randomSmoothing.designLowpass(3.0f, 1.2f);
    for (int n = 0; n < 2; ++n)
    {
        dimensions[n].prepare(sampleRate, inputs, outputs);
        symphonics[n].prepare(sampleRate, inputs, outputs);
        ensembles[n].prepare(sampleRate, inputs, outputs);
    }
    // A full dual fade lasts 0.2 s; at 44100 Hz that is a step of about 0.00363.
    dualFadeStep = 32.0f / (0.2f * sampleRate);
}

float TaviOrvelDSP::applyRow(int index, float value, float p)
{
    positions[index] = p;

    if (index >= kEnsemble1 && index < kEngineRowsEnd)
    {
        // Steps back from the last engine until its first row is not above index. Row 50 passes 68
        // and 59 and stops at 46, which is engine 3 with offset 4, so dimensions[1] gets its
        // speed.
        int engine = 5;
        while (index < kEngineRows[engine])
            --engine;
        const int offset = index - kEngineRows[engine];
        switch (engine)
        {
        case 0:
        case 1:
            ensembles[engine].setParameter(offset, value, p);
            break;
        case 2:
        case 3:
            dimensions[engine - 2].setParameter(offset, value, p);
            break;
        default:
            symphonics[engine - 4].setParameter(offset, value, p);
            break;
        }
        return p;
    }

    switch (index)
    {
    case kInputMode:
        inputMode = static_cast<int>(value);
        break;
    case kInLevel:
        inLevel.setDb(value);
        // The limits close in as the input level rises, from 1.8 and -1.8 at p = 0 to 0.8 and -0.8
        // at p = 1. At p = 0.5 the four values are 1.3, -1.3, 0.675 and -0.65.
        inLevelClipper.configure(1, 1.8f - p, -(1.8f - p), (1.85f - p) * 0.5f, (p - 1.8f) * 0.5f);
        break;
    case kEqOn:
        eqOn = value > 0.5f;
        updateEq_();
        break;
    case kEq1Gain:
        eq1GainDb = value;
        updateEq_();
        break;
    case kEq1Freq:
        eq1Hz = value;
        updateEq_();
        break;
    case kEq1Q:
        eq1Q = value;
        updateEq_();
        break;
    case kEq2Gain:
        eq2GainDb = value;
        updateEq_();
        break;
    case kEq2Freq:
        eq2Hz = value;
        updateEq_();
        break;
    case kEq2Q:
        eq2Q = value;
        updateEq_();
        break;
    case kRandom:
        // The square root gives low settings more effect: p = 0.25 yields 1.2, half of the full
        // 2.4, with the clock rate at 1.4.
        randomAmount = 2.4f * std::sqrt(p);
        randomLfo.setRate(4.0f * p + 0.4f);
        break;
    case kTimelineSync:
    case kDual:
        dual = value > 0.5f;
        // Before the first block the fade jumps to its end, so a setting made up front is heard at
        // once; later changes ramp in process.
        if (!processedABlock)
            dualFadeValue = dual ? 1.0f : 0.0f;
        break;
    case kStereo:
        stereo.setValue(2.0f * p);
        break;
    case kMix:
        mix.setValue(p);
        break;
    case kOutLevel:
        outLevel.setDb(value);
        break;
    default:
        break;
    }
    return p;
}

// Designs both bands on channel 0 and copies the settings to channel 1. With the EQ off the
// sections become pass-through, so process runs them without a test.
void TaviOrvelDSP::updateEq_() noexcept
{
    if (!eqOn)
    {
        eq1[0].setIdentity();
        eq2[0].setIdentity();
    }
    else
    {
        // The ends of the Q range choose another shape, the bottom a low shelf and the top a
        // highpass. The limits sit just inside 0.2 and 20 so that a slightly rounded end value
        // still counts. For the highpass, gain steers the second design argument: 0 dB gives
        // 0.707, +15 dB about 0.224.
        if (eq1Q < 0.20001f)
            designLowShelf(eq1[0], eq1GainDb, eq1Hz, 0.7f, 0.7f);
        else if (eq1Q > 19.99999f)
            eq1[0].designHighpass(eq1Hz, 0.707f * std::pow(10.0f, -eq1GainDb / 30.0f));
        else
            designPeak(eq1[0], eq1GainDb, eq1Hz, eq1Q);
        // Keeps the corner below half the sample rate; at 32000 Hz a setting of 20000 becomes
        // 15680.
        const float top = std::min(eq2Hz, 0.49f * sampleRate);
        if (eq2Q < 0.20001f)
            designHighShelf(eq2[0], eq2GainDb, top, 0.7f, 0.7f);
        else if (eq2Q > 19.99999f)
            eq2[0].designLowpass(top, 0.707f * std::pow(10.0f, -eq2GainDb / 30.0f));
        else
            designPeak(eq2[0], eq2GainDb, top, eq2Q);
    }
    eq1[1].copySettings(eq1[0]);
    eq2[1].copySettings(eq2[0]);
}

void TaviOrvelDSP::setTempo(float beatsPerMinute)
{
    // NaN, infinite, zero and negative tempos are dropped. The rest go to both engines of each
    // type, so a later Input Mode change finds the current tempo.
    if (!std::isfinite(beatsPerMinute) || beatsPerMinute <= 0.0f)
        return;
    for (int n = 0; n < 2; ++n)
    {
        dimensions[n].setTempo(beatsPerMinute);
        symphonics[n].setTempo(beatsPerMinute);
        ensembles[n].setTempo(beatsPerMinute);
    }
}

// Runs member 0 or 1 of the selected pair; a mode that is neither Ensemble nor Symphonic runs
// Dimension. Engines that are not called stand still.
void TaviOrvelDSP::runEngine_(int engine, const SampleBlock* work, SampleBlock* out, float e,
                              float r) noexcept
{
    switch (inputMode)
    {
    case kEnsemblePair:
        ensembles[engine].process(work, out, e, r);
        break;
    case kSymphonicPair:
        symphonics[engine].process(work, out, e, r);
        break;
    default:
        dimensions[engine].process(work, out, e, r);
        break;
    }
}

// The engines write outputs before the inputs are read again for the dry part, so the two arrays
// must not share buffers.
void TaviOrvelDSP::process(SampleBlock* outputs, SampleBlock* inputs, int)
{
    processedABlock = true;

    // 1. key and envelope
    SampleBlock key;
    if (numInputs == 1)
        keyHighpass.process(key, inputs[0]);
    else
    {
        blockAddInto(key.data(), inputs[0].data(), inputs[1].data());
        key *= 0.6f;
        keyHighpass.processBlock(key);
    }
    const float level = 6.0f * std::sqrt(key.sumOfSquares() / static_cast<float>(kBlockSize));
    envelopeValue =
        std::max(1e-6f, envelopeCoefficient * envelopeValue + (1.0f - envelopeCoefficient) * level);
    const float e = envelopeValue;

    // 2. random
    const int phaseBefore = randomLfo.phase;
    randomLfo.update();
    if ((phaseBefore < 0) != (randomLfo.phase < 0))
    {
        // Unsigned overflow wraps modulo 2^32, which the generator needs. Dropping the weaker low
        // 8 bits leaves 24, which a float holds exactly, and the scaling maps them to -1 up to
        // just below 1.
        randomSeed = randomSeed * 1664525u + 1013904223u;
        randomHeld = static_cast<float>(randomSeed >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }
    const float v = randomHeld;
    const float r = randomSmoothing.processSample((v + 1.0f) * 0.5f) * randomAmount;

    // 3. input
    const float gain = inLevel.smoothTowards();
    SampleBlock work[2];
    // With mono input work[1] stays unfilled, and the engines read work[0] for both sides. The
    // highpass follows the clipper so that it also takes out an offset that clipping adds.
    for (int c = 0; c < numInputs; ++c)
    {
        blockScaleInto(work[c].data(), inputs[c].data(), gain);
        inLevelClipper.process(work[c]);
        inputHighpass[c].processBlock(work[c]);
    }

    // 4.-6. engines and dual operation
    dualFadeValue = std::clamp(dualFadeValue + (dual ? dualFadeStep : -dualFadeStep), 0.0f, 1.0f);
    runEngine_(0, work, outputs, e, r);
    // The second engine runs only while its share is above zero, and just its right channel is
    // used.
    if (dualFadeValue > 0.0f)
    {
        SampleBlock second[2];
        runEngine_(1, work, second, e, r);
        if (numOutputs > 1)
        {
            if (dualFadeValue >= 1.0f)
                outputs[1] = second[1];
            else
            {
                outputs[1] *= 1.0f - dualFadeValue;
                blockMultiplyAdd(outputs[1].data(), second[1].data(), dualFadeValue);
            }
        }
    }

    // 7. stereo width
    const float s = stereo.smoothTowards() * kStereoScale;
    if (numOutputs > 1)
    {
        // Both results need the original left, so it is saved before being overwritten, and
        // outputs[0] takes its share of the right before that is scaled. With s = 1.065 each side
        // keeps 1.0325 of itself and gets -0.0325 of the other.
        const SampleBlock left = outputs[0];
        blockScaleInto(outputs[0].data(), left.data(), (1.0f + s) * 0.5f);
        blockMultiplyAdd(outputs[0].data(), outputs[1].data(), (1.0f - s) * 0.5f);
        outputs[1] *= (1.0f + s) * 0.5f;
        blockMultiplyAdd(outputs[1].data(), left.data(), (1.0f - s) * 0.5f);
    }

    // 8.-10. fade, mix, meters, EQ
    const float f = fade.step();
    const float m = mix.smoothTowards();
    const float g = outLevel.smoothTowards();
    // Both parts are at full level in the middle, and each half of the range turns one down: m =
    // 0.25 gives wet 0.5 g and dry g, m = 0.75 gives wet g and dry 0.5 g.
    const float wet = m >= 0.5f ? g : 2.0f * m * g;
    const float dry = m >= 0.5f ? (1.0f - 2.0f * (m - 0.5f)) * g : g;
    for (int c = 0; c < numOutputs; ++c)
    {
        meters[c].processBlock(outputs[c]);
        eq1[c].processBlock(outputs[c]);
        eq2[c].processBlock(outputs[c]);
        outputs[c] *= wet * f;
        // The dry gain reaches 1 as f reaches 0, so the switched-off output is the input without
        // the output level; with dry = 2, f = 0.5 gives 1.5. A mono input feeds both outputs.
        blockMultiplyAdd(outputs[c].data(), inputs[c < numInputs ? c : 0].data(), dry * f + 1.0f - f);
    }
}

float TaviOrvelDSP::getMeterValue(int index)
{
    if (index == 0 || index == 1)
        return meters[index].levelDb();
    if (index >= 2 && index < 100)
        return (2.0f * positions[index] - 1.0f) * envelopeValue;
    return -1000.0f;
}

void TaviOrvelDSP::setPower(int newOn)
{
    enabled = newOn;
    on = newOn != 0;
    // Just the target moves here; process steps towards it and keeps running the engines, so their
    // state is current when the effect returns.
    fade.setTarget(on ? 1.0f : 0.0f);
}
