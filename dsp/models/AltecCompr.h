#pragma once

#include "dsp/dynamics/LevelCompressorCore.h"
#include "dsp/models/TableModel.h"

#include <memory>

/** A four-control program compressor/limiter: sustain (input drive), release, ratio and level around one
    feedback LevelCompressorCore with a fixed -9 dB threshold, a 20 ms attack, a 200 Hz key highpass and a
    100 Hz / 18 kHz output voicing. Built to be embedded; it has no factory id and no meters. */
class AltecCompr : public TableModel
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
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;

    const LevelCompressorCore& core() const { return core_; }

private:
    float applyRow(int index, float value, float normalised) override;
    void setGain_(LevelCompressorCore::SmoothedGain& gain, float gainDb);
    void designRelease_();
    bool stateIsFinite_(const SampleBlock* outputs) const;

    LevelCompressorCore core_;
    float sampleRate = 44100.0f;
    int numChannels = 2;
    float releaseSeconds = 1.0f;
    bool processed = false;
};
