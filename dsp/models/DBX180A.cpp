/*
 * Mixes a filtered, driven and 2:1 compressed copy of each channel with its dry input. Parameter
 * changes become smoothed mix gains and two plain factors, the drive ahead of the compressor and
 * the make-up behind it. For each block, process() sends a channel through its own Encoder, checks
 * the encoder for non-finite values and then applies the wet and dry gains. The encoder's gain
 * follows its own output, so its state carries over between blocks; prepare() sets the
 * coefficients and reset() the starting state.
 */
#include "dsp/models/DBX180A.h"

#include "dsp/filters/FilterDesigns.h"
#include "dsp/maths/Decibels.h"

#include <algorithm>
#include <cmath>

namespace
{
using PD = ParameterDescriptor;

const ParameterDescriptor kParameters[DBX180A::kParameterCount] = {
    {PD::kLinear, 0.0f, 100.0f, 0, "Dry", "%"},
    {PD::kLinear, 0.0f, 100.0f, 0, "Wet", "%"},
    {PD::kLinear, 0.0f, 100.0f, 0, "Compression", "%"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Level", "dB"},
};

constexpr float kHighpassHz = 16.0f;
constexpr float kHighpassDamping = 1.2f;
constexpr float kInputScale = 4.0f;
constexpr float kOutputScale = 0.08f;

// Share of the remaining distance covered per sample: 0.015 s at 44100 Hz gives 1 / 661.5, about
// 0.0015.
float followFactor(float sampleRate, float seconds)
{
    return 1.0f - std::pow(2.7185f, -1.0f / (sampleRate * seconds));
}
} // namespace

void DBX180A::Encoder::prepare(float rate) noexcept
{
    sampleRate = rate;
    for (BiquadSection* s : {&inputHighpass, &preEmphasis, &detectorHighpass, &detectorWeighting})
        s->sampleRate = rate;
    firstOrderHighpass.sampleRate = rate;
    inputHighpass.designHighpass(kHighpassHz, kHighpassDamping);
    designFirstOrderHighpass(firstOrderHighpass, kHighpassHz);
    // (0.42 s + 1000) / (0.42 s + 4000) x 125660 / (s + 125660)
    preEmphasis.designFromFirstOrder(0.42f, 1000.0f, 0.42f, 4000.0f, 0.0f, 125660.0f, 1.0f, 125660.0f);
    detectorHighpass.designHighpass(kHighpassHz, kHighpassDamping);
    // (0.0396 s + 400) / (0.0396 s + 3400) x s / (s + 314.15)
    detectorWeighting.designFromFirstOrder(0.0396f, 400.0f, 0.0396f, 3400.0f, 1.0f, 0.0f, 1.0f, 314.15f);
    attack = followFactor(rate, 0.015f);
    release = followFactor(rate, 0.15f);
}

void DBX180A::Encoder::reset() noexcept
{
    firstOrderHighpass.reset();
    inputHighpass.reset();
    preEmphasis.reset();
    detectorHighpass.reset();
    detectorWeighting.reset();
    // The detector starts at its floor with the gain that belongs to it, e^2.5 or about 12.2, the
    // same relation process() uses, so the first samples see no jump.
    logLevel = kFloorLogLevel;
    gain = std::exp(-kFloorLogLevel / 2.0f);
}

void DBX180A::Encoder::process(SampleBlock& out, const SampleBlock& in, float drive, float makeUp) noexcept
{
    inputHighpass.process(out, in);
    firstOrderHighpass.processBlock(out);
    preEmphasis.processBlock(out);
    blockScale(out, kInputScale * drive);
    for (int n = 0; n < kBlockSize; ++n)
    {
        // The gain comes from the previous sample, because the detector needs y first. This
        // feedback gives the 2:1 ratio: if the weighting passes the level unchanged, 0.25 settles
        // at 0.5, since ln(0.5 x 0.5) = -1.386 and e^0.693 = 2.
        const float y = gain * out[n];
        out[n] = y;
        const float v = detectorWeighting.processSample(detectorHighpass.processSample(y));
        const float e = std::max(kFloorLogLevel, std::log(v * v + 1e-7f));
        const float difference = e - logLevel;
        // The rise is quadratic and the fall linear: a difference of 2 moves the level by 4 x
        // attack, one of 0.5 by only 0.25 x attack, so small rises are followed slowly.
        if (difference > 0.0f)
            logLevel += difference * difference * attack;
        else
            logLevel += difference * release;
        gain = std::exp(-0.5f * logLevel);
    }
    blockScale(out, kOutputScale * makeUp);
}

bool DBX180A::Encoder::isFinite() const noexcept
{
    // A NaN or infinity in one term survives the addition. The filters are included because
    // std::max in process() returns the floor for a NaN logarithm, so logLevel alone could look
    // normal.
    return std::isfinite(logLevel + inputHighpass.y1 + firstOrderHighpass.y1 + preEmphasis.y1 +
                         detectorHighpass.y1 + detectorWeighting.y1);
}

DBX180A::DBX180A() : TableModel(kParameters, kParameterCount)
{
    dry.setValue(0.5f);
    wet.setValue(0.5f);
    level.setValue(1.0f);
    meter.setMode(1);
    prepare(44100.0f, 2, 2);
    reset();
}

std::unique_ptr<TEffect> DBX180A::create()
{
    return std::make_unique<DBX180A>();
}

const ParameterDescriptor* DBX180A::parameterTable()
{
    return kParameters;
}

void DBX180A::reset()
{
    for (Encoder& e : encoders)
        e.reset();
    meter.reset();
}

void DBX180A::prepare(float sampleRate, int inputs, int outputs)
{
    numInputs = std::clamp(inputs, 1, kMaxChannels);
    numOutputs = std::clamp(outputs > 0 ? outputs : inputs, 1, kMaxChannels);
    for (Encoder& e : encoders)
        e.prepare(sampleRate);
    meter.setSampleRate(sampleRate);
}

float DBX180A::applyRow(int index, float value, float normalised)
{
    switch (index)
    {
    case kDry:
        dry.setValue(value / 100.0f);
        break;
    case kWet:
        wet.setValue(value / 100.0f);
        break;
    case kCompression:
        // Drive runs from -16 to +16 dB while make-up runs from +9 to -9 dB, both 0 dB at 50 %.
        // The compressor passes about half of the 32 dB, which the 18 dB of make-up roughly
        // offsets.
        drive_ = decibelsToGain(32.0f * normalised - 16.0f);
        makeUp_ = decibelsToGain(9.0f - 18.0f * normalised);
        break;
    case kLevel:
        level.setValue(decibelsToGain(value));
        break;
    default:
        break;
    }
    return normalised;
}

void DBX180A::process(SampleBlock* outputs, SampleBlock* inputs, int)
{
    const float c = level.smoothTowards();
    const float d = dry.smoothTowards() * c;
    const float w = wet.smoothTowards() * c;
    if (enabled == 0)
    {
        meter.decayBlock();
        for (int ch = 0; ch < numOutputs; ++ch)
            blockCopy(outputs[ch], inputs[std::min(ch, numInputs - 1)]);
        return;
    }
    for (int ch = 0; ch < numOutputs; ++ch)
    {
        const SampleBlock& in = inputs[std::min(ch, numInputs - 1)];
        SampleBlock& out = outputs[ch];
        Encoder& encoder = encoders[ch];
        encoder.process(out, in, drive_, makeUp_);
        if (!encoder.isFinite())
        {
            // A non-finite input must not stay in the filters or the detector.
            encoder.reset();
            out.fill(SampleBlock::kFillZeros);
            // Skips the dry mix too, so the non-finite input is not added to the zeroed block.
            continue;
        }
        blockScale(out, w);
        // Metered after the wet and level gains but before the dry signal joins.
        if (ch == 0)
            meter.processBlock(out);
        blockMultiplyAdd(out, in, d);
    }
}

float DBX180A::getMeterValue(int)
{
    return meter.levelDb();
}
