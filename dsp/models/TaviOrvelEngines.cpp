/*
 * Makes three kinds of chorus by reading modulated delay lines and filtering around them; the dry
 * signal is left to the caller. Each engine's process first steps the shared controls, then sets
 * its LFO rates, turns LFO values, envelope e and random value r into delay times in seconds, runs
 * its lines and scales the sum by an amount. Settings arrive as row offsets through setParameter,
 * and prepare has to follow a rate change because filter designs and delay lengths depend on it.
 */
#include "dsp/models/TaviOrvelEngines.h"

#include "dsp/filters/FilterDesigns.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTwoPi = 6.28318530718f;

float clampf(float x, float lo, float hi)
{
    return std::min(hi, std::max(lo, x));
}

// Moves a corner frequency up by the tangent rule: 8000 Hz at 44100 Hz becomes about 8996. The cap
// at 0.495 of the rate keeps the tangent short of its pole at half the rate.
float prewarped(float frequencyHz, float sampleRate)
{
    const float f = std::min(0.495f * sampleRate, frequencyHz);
    return std::tan(static_cast<float>(M_PI) * f / sampleRate) * sampleRate / static_cast<float>(M_PI);
}
} // namespace

const float OrvelEngineControls::kDivisions[16] = {4.0f,       3.0f,     2.0f,    1.0f,      0.75f,   0.5f,
                                                   0.333333f,  0.375f,   0.25f,   0.166667f, 0.1875f, 0.125f,
                                                   0.0833333f, 0.09375f, 0.0625f, 0.0416667f};

OrvelEngineControls::OrvelEngineControls()
{
    speedEnv.setValue(0.0f);
    depthEnv.setValue(0.0f);
    amountEnv.setValue(0.0f);
    amount.setValue(1.0f);
}

// Advances the four shared smoothers by one block, so a process call makes it once and before
// reading current(). The result is an exponent for the LFO rate; with a speed envelope of 0.5 and
// e = 3 it is held at 1, which limits the change to one factor of 3 or 4.
float OrvelEngineControls::stepControls(float e) noexcept
{
    speedEnv.smoothTowards();
    depthEnv.smoothTowards();
    amountEnv.smoothTowards();
    amount.smoothTowards();
    return clampf(speedEnv.current() * e, -1.0f, 1.0f);
}

// ---------------------------------------------------------------- Ensemble

OrvelEnsembleEngine::OrvelEnsembleEngine()
{
    depth.setValue(0.5f);
    for (auto& channel : lfos)
        for (DelayLFO& lfo : channel)
            lfo.configure(3, 0.5f, 0.5f);
    prepare(44100.0f, 1, 2);
    for (auto& channel : lines)
        for (CombVariable& line : channel)
            line.feedback = 0.0f;
}

void OrvelEnsembleEngine::prepare(float rate, int inputs, int outputs) noexcept
{
    sampleRate = rate;
    numInputs = std::clamp(inputs, 1, 2);
    numOutputs = outputs < 0 ? numInputs : std::clamp(outputs, 1, 2);
    for (auto& channel : lfos)
        for (DelayLFO& lfo : channel)
            lfo.setSampleRate(sampleRate);
    for (int c = 0; c < 2; ++c)
    {
        for (BiquadSection* s : {&band[c], &lowPeak[c], &highPeak[c]})
            s->setSampleRate(sampleRate);
        band[c].designFromAnalog(0.0f, 18849.0f, 0.0f, 1.0f, 19351.64f, 9474262.0f);
        designPeak(lowPeak[c], -3.0f, 300.0f, 1.0f);
        designPeak(highPeak[c], 2.4f, 8000.0f, 2.0f);
    }
}

void OrvelEnsembleEngine::reset() noexcept
{
    // Six start phases spaced 0.1 apart, with 0.9 followed by 0, so no two lines move in step.
    const float phases[2][3] = {{0.5f, 0.6f, 0.7f}, {0.8f, 0.9f, 0.0f}};
    for (int c = 0; c < 2; ++c)
    {
        band[c].reset();
        lowPeak[c].reset();
        highPeak[c].reset();
        for (int k = 0; k < 3; ++k)
        {
            lines[c][k].reset();
            lines[c][k].clear();
            lfos[c][k].setStartPhase(phases[c][k]);
        }
    }
}

// Above zero the shape sets feedback, 0.5 giving 0.3, with LFO type 3. At zero or below feedback
// is off and type 6 takes a shape of s + 1, so -0.25 gives 0.75. The rate passed here does not
// last, since process sets it before each update.
void OrvelEnsembleEngine::setShape_(float s) noexcept
{
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 3; ++k)
        {
            if (s > 0.0f)
            {
                lines[c][k].feedback = 0.6f * s;
                lfos[c][k].configure(3, lfos[c][k].rate, lfos[c][k].shape);
            }
            else
            {
                lines[c][k].feedback = 0.0f;
                lfos[c][k].configure(6, 1.0f, s + 1.0f);
            }
        }
}

// Offsets count from the engine's first row in the parameter table. The bipolar form maps position
// 0 to 1 onto -1 to 1, so a centred knob means no envelope effect.
void OrvelEnsembleEngine::setParameter(int offset, float value, float position) noexcept
{
    const float bipolar = 2.0f * position - 1.0f;
    switch (offset)
    {
    case 0:
        controls.speed = value;
        break;
    case 1:
        controls.division = OrvelEngineControls::kDivisions[std::clamp(static_cast<int>(value), 0, 15)];
        break;
    case 2:
        controls.sync = value > 0.5f;
        break;
    case 3:
        controls.speedEnv.setValue(bipolar);
        break;
    case 4:
        depth.setValue(position);
        break;
    case 5:
        controls.depthEnv.setValue(bipolar);
        break;
    case 6:
        setShape_(bipolar);
        break;
    case 7:
        controls.amount.setValue(position);
        break;
    case 8:
        controls.amountEnv.setValue(bipolar);
        break;
    default:
        break;
    }
}

void OrvelEnsembleEngine::process(const SampleBlock* inputs, SampleBlock* outputs, float e, float r) noexcept
{
    const float se = controls.stepControls(e);
    const float d = clampf(controls.depthEnv.current() * e + depth.smoothTowards(), 0.0f, 3.0f);
    lastDepth = d;
    const float rate = std::pow(3.0f, se) * controls.speed;
    // At a speed of 1.3 with no envelope the three lines run at 5.04, 6.24 and 1.69 Hz; all three
    // scale together with speed.
    const float rates[3] = {rate * 5.04f / 1.3f, rate * 6.24f / 1.3f, rate * 1.3f};
    const float depths[3] = {0.32f, 0.5f, 0.26f};
    const float amount =
        clampf((controls.amountEnv.current() * e + controls.amount.current()) * 0.4f, 0.0f, 1.2f);
    lastAmount = amount;
    for (int c = 0; c < 2; ++c)
    {
        float l[3];
        for (int k = 0; k < 3; ++k)
        {
            lfos[c][k].setRate(rates[k]);
            l[k] = lfos[c][k].update();
        }
        // The skip comes after the LFO updates, so the second channel's phases move on even with
        // one output.
        if (c >= numOutputs)
            continue;
        SampleBlock x = inputs[c < numInputs ? c : 0];
        band[c].processBlock(x);
        lowPeak[c].processBlock(x);
        highPeak[c].processBlock(x);
        outputs[c].fill(SampleBlock::kFillZeros);
        SampleBlock read;
        for (int k = 0; k < 3; ++k)
        {
            const float seconds = (1.6f * r + depths[k] * (l[k] + 1.0f)) * 0.002f * d + 0.0005f;
            lines[c][k].processBlock(x, read, seconds * sampleRate);
            outputs[c] += read;
        }
        outputs[c] *= amount;
    }
}

// ---------------------------------------------------------------- Dimension

OrvelDimensionEngine::OrvelDimensionEngine()
{
    controls.speed = 0.51f;
    lfo.configure(0, 0.5f, 0.5f);
    prepare(44100.0f, 2, 2);
    for (CombVariable& line : lines)
        line.feedback = 0.0f;
}

void OrvelDimensionEngine::prepare(float rate, int inputs, int outputs) noexcept
{
    sampleRate = rate;
    numInputs = std::clamp(inputs, 1, 2);
    numOutputs = outputs < 0 ? numInputs : std::clamp(outputs, 1, 2);
    lfo.setSampleRate(sampleRate);
    for (int c = 0; c < 2; ++c)
    {
        for (BiquadSection* s : {&lowpass1[c], &lowpass2[c], &peak[c], &highpass[c]})
            s->setSampleRate(sampleRate);
        lowpass1[c].designLowpass(prewarped(8000.0f, sampleRate), 1.25f);
        lowpass2[c].designLowpass(prewarped(8300.0f, sampleRate), 1.25f);
        designPeak(peak[c], -4.0f, 330.0f, 1.0f);
        highpass[c].designHighpass(110.0f, 1.6f);
    }
    updateMode_();
}

void OrvelDimensionEngine::reset() noexcept
{
    lfo.setStartPhase(0.5f);
    for (int c = 0; c < 2; ++c)
    {
        lines[c].reset();
        lines[c].clear();
        for (BiquadSection* s : {&lowpass1[c], &lowpass2[c], &peak[c], &highpass[c]})
            s->reset();
    }
}

// Picks one delay range and rate factor from four switches that may be on together. Switch 2 or 3
// wins, and having none on gives the same set; otherwise switch 1 beats switch 0.
void OrvelDimensionEngine::updateMode_() noexcept
{
    if (modes[2] || modes[3] || !(modes[0] || modes[1]))
    {
        baseSeconds = 0.0041f;
        spanSeconds = 0.00298f;
        rateFactor = 1.0f;
    }
    else if (modes[1])
    {
        baseSeconds = 0.003265f;
        spanSeconds = 0.004807f;
        rateFactor = 0.53f;
    }
    else
    {
        baseSeconds = 0.006576f;
        spanSeconds = 0.003356f;
        rateFactor = 0.48f;
    }
}

// Positive shapes add feedback up to 0.6 on LFO type 0; the rest turn feedback off and use type 6
// with -s as its shape.
void OrvelDimensionEngine::setShape_(float s) noexcept
{
    if (s > 0.0f)
    {
        for (CombVariable& line : lines)
            line.feedback = 0.6f * s;
        lfo.configure(0, lfo.rate, lfo.shape);
    }
    else
    {
        for (CombVariable& line : lines)
            line.feedback = 0.0f;
        lfo.configure(6, lfo.rate, -s);
    }
}

void OrvelDimensionEngine::setParameter(int offset, float value, float position) noexcept
{
    const float bipolar = 2.0f * position - 1.0f;
    // The four mode switches come first here, so the remaining offsets lie four higher than in the
    // other two engines; speed is 4, not 0.
    if (offset >= 0 && offset <= 3)
    {
        modes[offset] = value > 0.5f;
        updateMode_();
        return;
    }
    switch (offset)
    {
    case 4:
        controls.speed = value;
        updateMode_();
        break;
    case 5:
        controls.division = OrvelEngineControls::kDivisions[std::clamp(static_cast<int>(value), 0, 15)];
        break;
    case 6:
        controls.sync = value > 0.5f;
        break;
    case 7:
        controls.speedEnv.setValue(bipolar);
        break;
    case 8:
        depth = 2.0f * position;
        break;
    case 9:
        controls.depthEnv.setValue(bipolar);
        break;
    case 10:
        setShape_(bipolar);
        break;
    case 11:
        controls.amount.setValue(position);
        break;
    case 12:
        controls.amountEnv.setValue(bipolar);
        break;
    default:
        break;
    }
}

void OrvelDimensionEngine::process(const SampleBlock* inputs, SampleBlock* outputs, float e, float r) noexcept
{
    const float se = controls.stepControls(e);
    lfo.setRate(std::pow(4.0f, se) * (controls.sync ? controls.syncedRate() : controls.speed) * rateFactor);
    const float u = (lfo.update() + 1.0f) * 0.5f + 0.45f * r;
    const float d = clampf(controls.depthEnv.current() * e + depth, 0.0f, 3.0f);
    lastDepth = d;
    SampleBlock wet[2];
    // One LFO drives the two lines in opposition, so one delay grows by what the other loses. With
    // base 0.0041, span 0.00298, d = 1 and u = 0.25 they are 0.004845 and 0.006335 s.
    const float times[2] = {u * spanSeconds * d + baseSeconds, (1.0f - u) * spanSeconds * d + baseSeconds};
    for (int c = 0; c < 2; ++c)
    {
        lines[c].processBlock(inputs[c < numInputs ? c : 0], wet[c], times[c] * sampleRate);
        lowpass1[c].processBlock(wet[c]);
        lowpass2[c].processBlock(wet[c]);
        peak[c].processBlock(wet[c]);
        // The squared term bends the wave unevenly, 0.4 becoming 0.44 and -0.4 becoming -0.36.
        // That adds an offset, which the highpass after it removes, so the two must stay in this
        // order.
        for (int i = 0; i < kBlockSize; ++i)
            wet[c][i] += 0.25f * wet[c][i] * wet[c][i];
        highpass[c].processBlock(wet[c]);
    }
    const float amount =
        clampf((controls.amountEnv.current() * e + controls.amount.current()) * 1.1f, 0.0f, 3.0f);
    lastAmount = amount;
    // k weights a channel's own line and 0.75 the opposite one. Output 0 needs both lines, which
    // is why they run even with one output.
    const float k = crossMix();
    blockScaleInto(outputs[0].data(), wet[0].data(), k * amount);
    blockMultiplyAdd(outputs[0].data(), wet[1].data(), 0.75f * amount);
    if (numOutputs > 1)
    {
        blockScaleInto(outputs[1].data(), wet[1].data(), k * amount);
        blockMultiplyAdd(outputs[1].data(), wet[0].data(), 0.75f * amount);
    }
}

// ---------------------------------------------------------------- Symphonic

OrvelSymphonicEngine::OrvelSymphonicEngine()
{
    controls.speed = 0.7f;
    depth.setValue(0.5f);
    for (DelayLFO& lfo : lfos)
        lfo.configure(2, 0.5f, 0.5f);
    prepare(44100.0f, 1, 2);
    for (CombVariable& line : lines)
        line.feedback = 0.0f;
}

void OrvelSymphonicEngine::prepare(float rate, int inputs, int outputs) noexcept
{
    sampleRate = rate;
    numInputs = std::clamp(inputs, 1, 2);
    numOutputs = outputs < 0 ? numInputs : std::clamp(outputs, 1, 2);
    for (DelayLFO& lfo : lfos)
        lfo.setSampleRate(sampleRate);
    for (BiquadSection& s : lowpass)
    {
        s.setSampleRate(sampleRate);
        // The cap matters at low rates; at 22050 Hz the corner becomes 9922.5.
        s.designLowpass(std::min(12000.0f, 0.45f * sampleRate), 1.8f);
    }
}

void OrvelSymphonicEngine::reset() noexcept
{
    for (DelayLFO& lfo : lfos)
        lfo.setStartPhase(0.5f);
    for (CombVariable& line : lines)
    {
        line.reset();
        line.clear();
    }
    for (BiquadSection& s : lowpass)
        s.reset();
}

// Positive shapes raise the feedback, 0.4 giving 0.24. Negative ones set morph instead, which
// process uses to bend the waveform, so the LFO type stays as configured.
void OrvelSymphonicEngine::setShape_(float s) noexcept
{
    for (CombVariable& line : lines)
        line.feedback = s > 0.0f ? 0.6f * s : 0.0f;
    morph = s > 0.0f ? 0.0f : -s;
}

void OrvelSymphonicEngine::setParameter(int offset, float value, float position) noexcept
{
    const float bipolar = 2.0f * position - 1.0f;
    switch (offset)
    {
    case 0:
        controls.speed = value;
        break;
    case 1:
        controls.division = OrvelEngineControls::kDivisions[std::clamp(static_cast<int>(value), 0, 15)];
        break;
    case 2:
        controls.sync = value > 0.5f;
        break;
    case 3:
        controls.speedEnv.setValue(bipolar);
        break;
    case 4:
        // The depth control spans 0.3 to 1, so its lowest setting still leaves some movement.
        depth.setValue(0.7f * position + 0.3f);
        break;
    case 5:
        controls.depthEnv.setValue(bipolar);
        break;
    case 6:
        setShape_(bipolar);
        break;
    case 7:
        controls.amount.setValue(position);
        break;
    case 8:
        controls.amountEnv.setValue(bipolar);
        break;
    default:
        break;
    }
}

void OrvelSymphonicEngine::process(const SampleBlock* inputs, SampleBlock* outputs, float e, float r) noexcept
{
    const float se = controls.stepControls(e);
    const float rate = std::pow(4.0f, se) * controls.speed;
    lfos[0].setRate(rate / 7.42f);
    lfos[1].setRate(rate);
    const float q1 = (lfos[0].update() + 1.0f) * 0.5f;
    const float q2 = (lfos[1].update() + 1.0f) * 0.5f;
    const float d = clampf(controls.depthEnv.current() * e + depth.smoothTowards(), 0.0f, 3.0f);
    lastDepth = d;
    // One subtraction is enough, because q1 and q2 run from 0 to 1 and the largest offset is 0.68.
    const auto wrap = [](float x) { return x > 1.0f ? x - 1.0f : x; };
    // Blends a cosine into a triangle as morph goes from 0 to 1. Both are 1 at x = 0, 0 at 0.25
    // and -1 at 0.5, so the blend keeps its phase and range.
    const auto shape = [this](float x)
    { return std::cos(kTwoPi * x) * (1.0f - morph) + 2.0f * (std::fabs(2.0f * x - 1.0f) - 0.5f) * morph; };
    const float pairs[3][2] = {
        {q1, q2}, {wrap(q1 + 0.3f), wrap(q2 + 0.32f)}, {wrap(q1 + 0.68f), wrap(q2 + 0.66f)}};
    float t[3];
    for (int p = 0; p < 3; ++p)
    {
        const float a = std::sin(kTwoPi * shape(pairs[p][0]));
        const float b = std::sin(kTwoPi * shape(pairs[p][1]));
        // Below d = 1 the centre delay stays at 0.0039 s and the movement alone shrinks; from 1
        // upwards the centre grows too, reaching 0.0074 s at d = 2. Both formulas agree at d = 1,
        // so a depth sweep passes the switch without a jump in delay.
        t[p] = d >= 1.0f ? (0.002f * a + 0.002f + 0.0015f + 0.0015f * b + 0.0032f * r) * d + 0.0004f
                         : 0.002f * d * a + 0.0024f + 0.0015f + 0.0015f * d * b + 0.0032f * d * r;
    }
    const float amount =
        clampf((controls.amountEnv.current() * e + controls.amount.current()) * 0.7f, 0.0f, 2.0f);
    lastAmount = amount;
    SampleBlock read;
    // These are references, and the inputs are read again after outputs[0] is written, so the
    // caller has to pass separate buffers.
    const SampleBlock& left = inputs[0];
    const SampleBlock& right = inputs[numInputs > 1 ? 1 : 0];
    // Each side sums two lines. Time t[1] serves both sides, while t[0] belongs to the left and
    // t[2] to the right, which makes the sides differ even for a mono input.
    lines[0].processBlock(left, outputs[0], t[0] * sampleRate);
    lines[1].processBlock(left, read, t[1] * sampleRate);
    outputs[0] += read;
    lowpass[0].processBlock(outputs[0]);
    outputs[0] *= amount;
    // the right lines run with one output too, so the state stays the same whatever the output count
    SampleBlock rightOut;
    lines[2].processBlock(right, rightOut, t[2] * sampleRate);
    lines[3].processBlock(right, read, t[1] * sampleRate);
    rightOut += read;
    if (numOutputs > 1)
    {
        lowpass[1].processBlock(rightOut);
        outputs[1] = rightOut;
        outputs[1] *= amount;
    }
}
