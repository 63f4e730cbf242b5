#pragma once

#include "dsp/dynamics/LevelCompressorCore.h"
#include "dsp/effect/TEffect.h"

#include <memory>

/** A four-control program compressor/limiter: sustain (input drive), release, ratio and level around one
    feedback LevelCompressorCore with a fixed -9 dB threshold, a 20 ms attack, a 200 Hz key highpass and a
    100 Hz / 18 kHz output voicing. Built to be embedded; it has no factory id and no meters. */
class AltecCompr : public TEffect
{
public:
    enum Parameter
    {
        kSustain = 0,
        kRelease,
        kRatio,
        kLevel,
        kParameterCount
    };

    static constexpr float kThresholdDb = -9.0f;
    static constexpr float kKeyHighpassHz = 200.0f;

    AltecCompr();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    const ParameterDescriptor* getInfo(TEffectInfo& info) override;
    float setNormalisedParameter(int index, float normalised, bool noApply) override;
    float setParameter(int index, float value, bool noApply) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;

    const LevelCompressorCore& core() const { return core_; }

private:
    void setGain_(LevelCompressorCore::SmoothedGain& gain, float gainDb);
    void designRelease_();
    bool stateIsFinite_(const SampleBlock* outputs) const;

    LevelCompressorCore core_;
    float sampleRate = 44100.0f;
    int numChannels = 2;
    float releaseSeconds = 1.0f;
    bool processed = false;
};
