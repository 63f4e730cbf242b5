#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/SampleBlock.h"
#include "dsp/dynamics/MeterDetector.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/models/TableModel.h"
#include "dsp/resampling/Interpolator4Tap.h"
#include "dsp/resampling/Oversampler.h"

#include <memory>

/** A valve distortion unit: ten distortion types reshaped by a bias control,
    an overdrive switch, tone filters, output damping, a level and a parallel
    (dry/wet) mix. The distortion runs at four times the sample rate through an
    asymmetric sine-knee shaper whose negative-side clipping drifts the
    operating point. Changing the type fades the effect out over 20 ms,
    switches, and fades it back in over 300 ms. The latency is 4 samples, also
    while switched off. */
class TTCultureVulture : public TableModel
{
public:
    static constexpr int kTypeId = 329;
    static constexpr int kMaxChannels = 2;
    static constexpr int kLatency = 4;
    static constexpr int kTypes = 10;

    enum Parameter
    {
        kDrive = 0,
        kOverdrive,
        kDistType,
        kBias,
        kFilter,
        kLevel,
        kOutputDamping,
        kParallel,
        kMeterCalibration,
        kMeterCeiling,
        kFilterHpf,
        kParameterCount
    };

    enum FadeState
    {
        kSteady = 0,
        kFadingOut,
        kFadingIn
    };

    TTCultureVulture();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;
    void decayMeters(int elapsedMilliseconds) override;

    int fadeState() const { return fade; }
    float fadeGain() const { return fadeLevel; }
    int activeType() const { return configuredType; }
    float driveGainTarget() const { return driveGain.target(); }
    float makeupTarget() const { return makeup.target(); }

private:
    float applyRow(int index, float value, float normalised) override;
    int reportedLatency() override;
    void reconfigure_();
    void designFilters_();
    void shape_(float* samples, float& drift) const noexcept;

    float sampleRate = 44100.0f;
    int numInputs = 2;
    int numOutputs = 2;
    float driveDb = 0.0f;
    float biasPosition = 0.0f;
    bool overdrive = false;
    int type = 0;
    int configuredType = 0;
    int filter = 0;
    int filterHpf = 0;

    SmoothedGain driveGain;
    SmoothedGain level;
    SmoothedGain damping;
    SmoothedGain parallel;
    SmoothedGain makeup;
    SlewLimitedValue biasLevel;

    float upper = 0.5f;
    float upperKnee = 0.225f;
    float lower = -0.5f;
    float lowerKnee = -0.125f;
    float belowLimitPass = 0.0f;
    float driftRate = 0.0f;
    float outputFactor = 1.0f;

    int fade = kSteady;
    float fadeLevel = 1.0f;
    bool prime = true;

    FirstOrderSection inputHighpass[kMaxChannels];
    BlockResampler upsamplers[kMaxChannels];
    Oversampler downsamplers[kMaxChannels];
    BiquadSection preFilter[kMaxChannels];
    BiquadSection hpfFilter[kMaxChannels];
    BiquadSection toneFilter[kMaxChannels];
    float drift[kMaxChannels] = {1e-6f, 1e-6f};
    MeterDetector meter;
    alignas(16) float dry[4 * kBlockSize] = {};
    alignas(16) float wet[4 * kBlockSize] = {};
};
