/*
 * Puts a wrapper around another effect: calls are passed straight on, and the real work happens
 * per block. process copies the inputs into guardedInputs, cleaned of non-finite samples and with
 * faint noise on the main ones, and runs the model from that copy. prepare must come first,
 * because process takes from it how many main inputs precede the extra ones and how many outputs
 * the model's non-finite check covers.
 */
#include "dsp/models/GuardedModel.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

namespace
{
/** The block generator's noise and scale from a seed of its own, leaving the process-wide seed alone. */
SampleBlock makeRightNoiseBlock() noexcept
{
    constexpr float kScale = 1.0f / 536870912.0f; // 2^-29
    std::uint32_t seed = 0x9E3779B9u;
    SampleBlock block;
    for (int i = 0; i < kBlockSize; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        // Thirty bits times 2^-29 span 0 to 2, so subtracting 1 centres the noise on zero:
        // 0x20000000 gives exactly 0.
        block[i] = static_cast<float>(seed & 0x3FFFFFFFu) * kScale - 1.0f;
    }
    block *= 1e-10f;
    return block;
}
} // namespace

const SampleBlock GuardedModel::rightNoiseBlock = makeRightNoiseBlock();

GuardedModel::GuardedModel(std::unique_ptr<TEffect> model) : model_(std::move(model))
{
    // Tests the member, since the parameter is already empty after the move.
    assert(model_ != nullptr);
    enabled = model_->isEnabled();
}

void GuardedModel::reset()
{
    model_->reset();
}

void GuardedModel::prepare(float sampleRate, int inputs, int outputs)
{
    numInputs = std::clamp(inputs, 1, kMaxMainInputs);
    // No outputs means as many as inputs: 2 in and 0 out gives 2. The clamped counts serve process
    // alone; the model receives the caller's own numbers.
    numOutputs = std::clamp(outputs > 0 ? outputs : inputs, 1, kMaxOutputs);
    model_->prepare(sampleRate, inputs, outputs);
}

const ParameterDescriptor* GuardedModel::getInfo(TEffectInfo& info)
{
    return model_->getInfo(info);
}

float GuardedModel::setNormalisedParameter(int index, float normalised, bool noApply)
{
    return model_->setNormalisedParameter(index, normalised, noApply);
}

float GuardedModel::setParameter(int index, float value, bool noApply)
{
    return model_->setParameter(index, value, noApply);
}

int GuardedModel::getDisplayData(int kind, float* buffer, int count)
{
    return model_->getDisplayData(kind, buffer, count);
}

void GuardedModel::setTempo(float beatsPerMinute)
{
    model_->setTempo(beatsPerMinute);
}

void GuardedModel::process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    // With at most 2 main and 2 extra inputs, the loop stays within the four guardedInputs.
    const int extras = std::clamp(extraInputs, 0, kMaxExtraInputs);
    for (int c = 0; c < numInputs + extras; ++c)
    {
        SampleBlock& in = guardedInputs[c];
        for (int i = 0; i < kBlockSize; ++i)
            in[i] = std::isfinite(inputs[c][i]) ? inputs[c][i] : 0.0f;
        // Extra inputs follow the main ones and get no noise.
        if (c < numInputs)
            in += c == 0 ? denormalNoiseBlock : rightNoiseBlock;
    }
    model_->processResettingOnNonFinite(outputs, guardedInputs, extras, numOutputs);
}

void GuardedModel::getTransferCurve(int curve, int skip, float* points)
{
    model_->getTransferCurve(curve, skip, points);
}

float GuardedModel::getMeterValue(int index)
{
    return model_->getMeterValue(index);
}

float GuardedModel::getMeterValueOfKind(int kind, int section, int channel)
{
    return model_->getMeterValueOfKind(kind, section, channel);
}

float GuardedModel::getCombinedMeterValue()
{
    return model_->getCombinedMeterValue();
}

void GuardedModel::setPower(int on)
{
    // Kept here as well as in the model, so that both hold the same state.
    enabled = on;
    model_->setPower(on);
}

void GuardedModel::setAuxiliaryA(int value)
{
    model_->setAuxiliaryA(value);
}

float GuardedModel::getAuxiliaryValue()
{
    return model_->getAuxiliaryValue();
}

void GuardedModel::decayMeters(int elapsedMilliseconds)
{
    model_->decayMeters(elapsedMilliseconds);
}

void GuardedModel::setAuxiliaryB(int value)
{
    model_->setAuxiliaryB(value);
}

void GuardedModel::setNonRealtime(bool nonRealtime)
{
    model_->setNonRealtime(nonRealtime);
}
