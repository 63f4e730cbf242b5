#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/effect/TEffect.h"

#include <memory>

/** A library model as the factory hands it out: it owns the model and forwards every operation, and
    around each block it does what a model does not do for itself. A NaN or an infinity in an input
    counts as silence; the main inputs carry anti-denormal noise, the right input noise of its own so
    that a difference of the two (a side channel) does not cancel it, and silent tails never decay
    into subnormal numbers; and a block the model spoils with a non-finite output resets the model
    and comes out silent, so the state never stays poisoned.

    The guard sits where the library hands models out (createLibraryModel) rather than in every model:
    the models stay as they are, a model's own create serves owners that embed it (and feed it from
    their guarded path), and the rule is written and tested once. */
class GuardedModel : public TEffect
{
public:
    explicit GuardedModel(std::unique_ptr<TEffect> model);

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    const ParameterDescriptor* getInfo(TEffectInfo& info) override;
    float setNormalisedParameter(int index, float normalised, bool noApply) override;
    float setParameter(int index, float value, bool noApply) override;
    int getDisplayData(int kind, float* buffer, int count) override;
    void setTempo(float beatsPerMinute) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    void getTransferCurve(int curve, int skip, float* points) override;
    float getMeterValue(int index) override;
    float getMeterValueOfKind(int kind, int section, int channel) override;
    float getCombinedMeterValue() override;
    /** Passes the state on; the model decides what switching on resets. */
    void setPower(int on) override;
    void setAuxiliaryA(int value) override;
    float getAuxiliaryValue() override;
    void decayMeters(int elapsedMilliseconds) override;
    void setAuxiliaryB(int value) override;
    void setNonRealtime(bool nonRealtime) override;

    TEffect& model() noexcept { return *model_; }

    static constexpr int kMaxMainInputs = 2;
    static constexpr int kMaxExtraInputs = 2;
    static constexpr int kMaxOutputs = 8;

    /** The right main input's anti-denormal noise (the left one's is denormalNoiseBlock): as small, and
        differing from it in every sample. */
    static const SampleBlock rightNoiseBlock;

private:
    std::unique_ptr<TEffect> model_;
    int numInputs = 2;
    int numOutputs = 2;
    SampleBlock guardedInputs[kMaxMainInputs + kMaxExtraInputs];
};
