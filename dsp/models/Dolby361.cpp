/*
 * Splits each channel into bands, compresses and clips them, and adds the recombined result to the
 * input as an enhancement. The Compression row sets both the drive ahead of the split and the
 * make-up behind the sum. process() gives each output its own ChannelProcessor, whose filters and
 * envelopes persist between blocks, and a non-finite result resets that channel alone. Band speeds
 * are chosen when a processor is constructed and become coefficients in prepare(), so that order
 * matters.
 */
#include "dsp/models/Dolby361.h"

#include "dsp/maths/Decibels.h"
#include "dsp/models/ModelInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
using PD = ParameterDescriptor;

const ParameterDescriptor kParameters[Dolby361::kParameterCount] = {
    {PD::kLinear, 0.0f, 100.0f, 0, "Dry", "%"},         {PD::kStepped, 0.0f, 1.0f, 0, "Vocal Mod", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Compression", "%"}, {PD::kLinear, 0.0f, 100.0f, 0, "Wet", "%"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Level", "dB"},
};

constexpr float kBandDamping = 2.0f;

// 1 - e^(-1 / (rate x seconds)) with the base of the calibrated ballistics.
float followFactor(float sampleRate, float seconds)
{
    return 1.0f - std::pow(2.7185f, -1.0f / (sampleRate * seconds));
}
} // namespace

void Dolby361::BandCompressor::prepare(float sampleRate) noexcept
{
    // Reads `fast`, so the flag must be set first; fast bands use half the times of the slow ones.
    attack = followFactor(sampleRate, fast ? 0.01f : 0.02f);
    release = followFactor(sampleRate, fast ? 0.06f : 0.12f);
}

float Dolby361::BandCompressor::gain() const noexcept
{
    // The gain is 10 at rest, 4.5 at an envelope of 0.05 and reaches the 0.01 limit near 0.091.
    // Without the limit a larger envelope would turn the gain negative and invert the signal.
    return std::max(0.01f, 10.0f - 110.0f * envelope);
}

void Dolby361::BandCompressor::process(SampleBlock& block) noexcept
{
    for (int n = 0; n < kBlockSize; ++n)
    {
        // The gain uses the envelope left by the previous sample, and the envelope then follows
        // the compressed sample, so the loop regulates its own output.
        const float y = gain() * block[n];
        block[n] = y;
        const float magnitude = std::fabs(y);
        if (magnitude > envelope)
        {
            const float rise = magnitude - envelope;
            // Squaring the rise makes small overshoots act slowly and large ones quickly.
            envelope += rise * rise * attack;
        }
        else
            envelope += (std::max(0.0f, magnitude - 0.08f) - envelope) * release;
    }
    // Clipping waits until the loop is done, so the envelope has followed the unclipped level.
    clipper.process(block);
}

Dolby361::ChannelProcessor::ChannelProcessor() noexcept
{
    for (int b = 0; b < 4; ++b)
    {
        bands[b].fast = b >= 2;
        bands[b].clipper.configure(1, 0.5f, -0.5f, 0.2f, -0.2f);
    }
    outputClipper.configure(1, 1.0f, -1.0f, 0.7f, -0.7f);
}

void Dolby361::ChannelProcessor::prepare(float sampleRate) noexcept
{
    for (BiquadSection* s : {&lowpass80, &highpass3k, &highpass9k})
        s->sampleRate = sampleRate;
    lowpass80.designLowpass(80.0f, kBandDamping);
    highpass3k.designHighpass(3000.0f, kBandDamping);
    highpass9k.designHighpass(9000.0f, kBandDamping);
    for (BandCompressor& band : bands)
        band.prepare(sampleRate);
}

void Dolby361::ChannelProcessor::reset() noexcept
{
    lowpass80.reset();
    highpass3k.reset();
    highpass9k.reset();
    for (BandCompressor& band : bands)
        band.envelope = 0.0f;
}

void Dolby361::ChannelProcessor::process(SampleBlock& out, const SampleBlock& in) noexcept
{
    SampleBlock low, mid, high3k, high9k;
    lowpass80.process(low, in);
    highpass3k.process(high3k, in);
    highpass9k.process(high9k, in);
    // Low, mid and high3k add up to the input again; high9k comes on top as an overlapping band.
    // The split must be finished before the compressors run, because they overwrite their blocks.
    blockSubtractInto(mid, in, low);
    blockSubtract(mid, high3k);

    bands[0].process(low);
    bands[1].process(mid);
    bands[2].process(high3k);
    bands[3].process(high9k);

    blockAddInto(out, high3k, high9k);
    // In vocal mode low and mid are left out of the sum but have still been compressed, so their
    // envelopes are current when the mode is switched back.
    if (!vocalMod)
    {
        blockAdd(out, mid);
        blockAdd(out, low);
    }
    outputClipper.process(out);
}

bool Dolby361::ChannelProcessor::isFinite() const noexcept
{
    // An envelope can stay finite on a NaN sample, because std::max(0, NaN) yields 0, so the
    // filters have to be part of the sum.
    float sum = lowpass80.y1 + highpass3k.y1 + highpass9k.y1;
    for (const BandCompressor& band : bands)
        sum += band.envelope;
    return std::isfinite(sum);
}

Dolby361::Dolby361()
    : TableModel(kParameters, kParameterCount, model_class::kDefaultClass, false, WhenOff::kRunsOn)
{
    dry.setValue(0.5f);
    wet.setValue(0.5f);
    level.setValue(1.0f);
    prepare(44100.0f, 1, 1);
    reset();
}

std::unique_ptr<TEffect> Dolby361::create()
{
    return std::make_unique<Dolby361>();
}

const ParameterDescriptor* Dolby361::parameterTable()
{
    return kParameters;
}

void Dolby361::reset()
{
    for (ChannelProcessor& p : processors)
        p.reset();
}

void Dolby361::prepare(float sampleRate, int inputs, int outputs)
{
    numInputs = std::clamp(inputs, 1, kMaxChannels);
    numOutputs = std::clamp(outputs > 0 ? outputs : inputs, 1, kMaxChannels);
    for (ChannelProcessor& p : processors)
        p.prepare(sampleRate);
}

float Dolby361::applyRow(int index, float value, float normalised)
{
    switch (index)
    {
    case kDry:
        dry.setValue(value / 100.0f);
        break;
    case kVocalMod:
        vocalMod = value >= 0.5f ? 1 : 0;
        for (ChannelProcessor& p : processors)
            p.vocalMod = vocalMod != 0;
        break;
    case kCompression:
        // Drive runs from -24 to 0 dB and make-up from +18 to -2 dB; at 50 % they are -12 and +8
        // dB.
        drive_ = decibelsToGain(24.0f * normalised - 24.0f);
        makeUp_ = decibelsToGain(18.0f - 20.0f * normalised);
        break;
    case kWet:
        wet.setValue(value / 100.0f);
        break;
    case kLevel:
        level.setValue(decibelsToGain(value));
        break;
    default:
        break;
    }
    return normalised;
}

void Dolby361::process(SampleBlock* outputs, SampleBlock* inputs, int)
{
    // the power switch is its owner's business: this engine processes either way
    const float c = level.smoothTowards();
    const float d = dry.smoothTowards() * c;
    const float w = wet.smoothTowards() * c;
    const float wetGain = 0.5f * w * makeUp_;
    for (int ch = 0; ch < numOutputs; ++ch)
    {
        const SampleBlock& in = inputs[std::min(ch, numInputs - 1)];
        SampleBlock driven;
        blockScaleInto(driven, in, drive_);
        SampleBlock& out = outputs[ch];
        processors[ch].process(out, driven);
        if (!processors[ch].isFinite())
        {
            // A non-finite input must not stay in the filters or the envelopes.
            processors[ch].reset();
            out.fill(SampleBlock::kFillZeros);
            // Leaves before the input is added twice below, which would put the non-finite samples
            // back into the output.
            continue;
        }
        // The undriven input enters here and again through the dry gain, so its total gain is d +
        // wetGain: 0.5 + 0.5 = 1 for d = 0.5, w = 1 and makeUp_ = 1. The input is read after out
        // is written, so the two blocks must not share storage.
        blockAdd(out, in);
        blockScale(out, wetGain);
        blockMultiplyAdd(out, in, d);
    }
}
