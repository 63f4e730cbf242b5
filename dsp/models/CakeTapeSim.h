#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/SampleBlock.h"
#include "dsp/delays/DelayItem.h"
#include "dsp/delays/DelayLFO.h"
#include "dsp/dynamics/MeterDetector.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/models/TableModel.h"
#include "dsp/resampling/Oversampler.h"
#include "dsp/saturation/Clipper.h"

#include <cstdint>
#include <memory>

/** A tape recorder: record level, record pre-emphasis, tape saturation
    (optionally 4x oversampled), playback de-emphasis and level, bandwidth and
    low-frequency response by tape speed and bias, a head dip, tape noise with
    mains hum (anti-phase on the two channels), wow and flutter as a modulated
    delay, and VU/PPM input meters.

    Built to be embedded: the constructor prepares at rate 1 and does not
    reset; the owner prepares and resets before use. The noise and the random
    drift of wow and flutter come from the model's own generator, restarted by
    reset, so a reset model renders the same output every time. */
class CakeTapeSim : public TableModel
{
public:
    static constexpr int kMaxChannels = 2;
    static constexpr int kDelayLength = 16384;
    /** The pass-through delay of the 4x oversampled saturation. */
    static constexpr int kOversampledLatency = 4;

    enum Parameter
    {
        kRecLevel = 0,
        kPlayBackLevel,
        kTapeSpeed,
        kBias,
        kNoiseLevel,
        kMeterMode,
        kWowFlutter,
        kMeterCalibration,
        kMeterCeiling,
        kOversampling,
        kBlend,
        kParameterCount
    };

    CakeTapeSim();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;
    void decayMeters(int elapsedMilliseconds) override;

    /** A hum partial as a rotated phasor. */
    struct HumOscillator
    {
        double cosine = 1.0;
        double sine = 0.0;
        double rotationCos = 1.0;
        double rotationSin = 0.0;
        int64_t counter = 0;
    };

    static constexpr int kHumPartials = 4;

    bool isOversampling() const { return oversampling; }
    float noiseGainTarget() const { return noiseGain.target(); }
    const MeterDetector& meter(int channel) const { return meters[channel]; }
    const HumOscillator& humOscillator(int partial) const { return humOscillators[partial]; }
    const FirstOrderSection& preEmphasisSection() const { return preEmphasis[0]; }
    const FirstOrderSection& deEmphasisSection() const { return deEmphasis[0]; }
    const FirstOrderSection& bandwidthSection() const { return bandwidth[0]; }
    const FirstOrderSection& lowCutSection() const { return lowCut[0]; }
    const BiquadSection& headDipSection() const { return headDip[0]; }
    const BiquadSection& noiseShapingSection() const { return noiseShaping[0]; }

protected:
    float applyRow(int index, float value, float normalised) override;
    int reportedLatency() override { return oversampling ? kOversampledLatency : 0; }

private:
    /** A block-rate random-step oscillator: a new value in [-1, 1) whenever its
        phase word changes sign. */
    struct RandomSteps
    {
        int32_t phase = 0;
        int32_t increment = 0;
        float held = 0.0f;
        float update(uint32_t& seed) noexcept;
    };

    void designTapeFilters_();
    void addNoise_(SampleBlock* outputs);
    void applyWowAndFlutter_(SampleBlock* outputs);
    float nextNoise_() noexcept;

    float sampleRate = 1.0f;
    int numChannels = 2;
    SmoothedGain recordLevel;
    SmoothedGain playbackLevel;
    SmoothedGain noiseGain;
    SmoothedGain blend;
    int bias = 0;
    int speed = 0;
    bool noiseOn = false;
    float depth = 0.0f;
    bool oversampling = false;

    FirstOrderSection preEmphasis[kMaxChannels];
    FirstOrderSection deEmphasis[kMaxChannels];
    FirstOrderSection bandwidth[kMaxChannels];
    FirstOrderSection lowCut[kMaxChannels];
    BiquadSection headDip[kMaxChannels];
    MeterDetector meters[kMaxChannels];
    Oversampler oversamplers[kMaxChannels];
    BasicDelay delays[kMaxChannels] = {BasicDelay(kDelayLength), BasicDelay(kDelayLength)};
    Clipper clipper;

    SampleBlock hum;
    SampleBlock secondHum;
    BiquadSection noiseShaping[kMaxChannels];
    HumOscillator humOscillators[kHumPartials];
    uint32_t noiseState = 1;

    DelayLFO wow;
    RandomSteps wowRandom;
    DelayLFO flutter;
    RandomSteps flutterRandom;
    BiquadSection wowSmoother;
    BiquadSection flutterSmoother;
    int previousDelay = 8192;
    alignas(16) float oversampled[4 * kBlockSize] = {};
};
