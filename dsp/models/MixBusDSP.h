#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/SampleBlock.h"
#include "dsp/delays/DelayItem.h"
#include "dsp/dynamics/MeterDetector.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/DoubleSections.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/models/TableModel.h"
#include "dsp/saturation/Clipper.h"

#include <memory>

/** The summing electronics of a mixing console in three console models: a
    summing stage that adds a clipped, inverted and scaled copy of the signal's
    content below 3 Hz, emphasis and de-emphasis around a soft output clipper,
    tone shaping, per-channel hard clipping, low-frequency high-passes,
    per-instance component tolerances and crosstalk between the channels.

    Built to be embedded: the constructor prepares at rate 1; the owner
    prepares at the real rate before use. Switched off or unpowered it passes
    its input through. */
class MixBusDSP : public TableModel
{
public:
    static constexpr int kMaxChannels = 2;
    static constexpr int kInstances = 16;

    enum Parameter
    {
        kConsoleModel = 0,
        kInputTrim,
        kMixLevel,
        kTolerance,
        kMeterMode,
        kInstance,
        kPower,
        kChannelBus,
        kMeterCalibration,
        kMeterCeiling,
        kParameterCount
    };

    MixBusDSP();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;
    void decayMeters(int elapsedMilliseconds) override;

    float summingDrive() const { return drive; }
    float crosstalk() const { return crosstalkGain; }
    const BiquadSectionD& summingLowpass() const { return summingLowpasses[0]; }
    const MeterDetector& meter(int channel) const { return meters[channel]; }
    const FirstOrderSection& emphasisSection() const { return emphasis[0]; }
    const FirstOrderSection& deEmphasisSection() const { return deEmphasis[0]; }
    const BiquadSection& toneSection() const { return tone[0]; }
    const Clipper& channelClipper() const { return channelClippers[0]; }
    const Clipper& outputCurve() const { return outputClipper; }

private:
    float applyRow(int index, float value, float normalised) override;
    void rebuild_();

    float sampleRate = 1.0f;
    int numChannels = 2;
    int consoleModel = -1;
    float mixLevelDb = 0.0f;
    bool tolerance = true;
    int instance = 0;
    int power = 1;
    int channelBus = 0;
    SmoothedGain inputTrim;
    SmoothedGain mixLevel;
    float drive = 4.0f;
    float crosstalkGain = 0.0f;

    // in double precision: a 3 Hz corner at high rates does not survive single precision
    BiquadSectionD summingLowpasses[kMaxChannels];
    MeterDetector meters[kMaxChannels];
    FirstOrderSection emphasis[kMaxChannels];
    FirstOrderSection deEmphasis[kMaxChannels];
    BiquadSection tone[kMaxChannels];
    BiquadSection highTolerance[kMaxChannels];
    Clipper channelClippers[kMaxChannels];
    FirstOrderSection lowCutA[kMaxChannels];
    FirstOrderSection lowCutB[kMaxChannels];
    FirstOrderSection crosstalkHighpass[kMaxChannels];
    BasicDelay crosstalkDelays[kMaxChannels] = {BasicDelay(1024), BasicDelay(1024)};
    Clipper summingClipper;
    Clipper outputClipper;
};
