#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/models/TTSSLfusion.h"
#include "dsp/models/TableModel.h"

#include <memory>

/** The colour processor in left/right or mid/side operation: the channel
    stages of one TTSSLfusion per path (left/right, mid, side), each with its
    own settings, then the output stages (transformer, stereo image, output
    trim) of a fourth. Latency 4 in every mode. */
class TaviBrasaDSP : public TableModel
{
public:
    static constexpr int kTypeId = 420;

    enum Parameter
    {
        kNormalMidInputTrim = 0,
        kNormalMidFirst = 1, // rows 1 to 15 go to both left/right and mid units
        kNormalMidLowFreq = 8,
        kNormalMidHighFreq = 10,
        kNormalMidOutputTrim = 15,
        kSideInputTrim = 16,
        kSideLowFreq = 24,
        kSideHighFreq = 26,
        kSideOutputTrim = 31,
        kMasterInputTrim = 32,
        kMidSideMode = 33,
        kStereoOn = 34, // rows 34 to 43 go to the output unit's rows 15 to 24
        kOutputTrim = 39,
        kTransformerMix = 43,
        kMeterCalibration = 44,
        kParameterCount
    };

    TaviBrasaDSP();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;
    /** Stores the state and passes it to the channel units; resets nothing. */
    void setPower(int on) override;

    const TTSSLfusion& normal() const noexcept { return normalUnit; }
    const TTSSLfusion& mid() const noexcept { return midUnit; }
    const TTSSLfusion& side() const noexcept { return sideUnit; }
    const TTSSLfusion& output() const noexcept { return outputUnit; }

protected:
    float applyRow(int index, float value, float position) override;
    int reportedLatency() override { return TTSSLfusion::kLatency; }

private:
    /** What a block runs through; each uses some of the units. */
    enum Path
    {
        kLeftRightPath,
        kMidSidePath,
        kBypassPath
    };

    bool inMidSide_() const noexcept { return midSide && numChannels >= 2; }
    /** Resets the units that the new path uses and the last one did not, so an
        idle unit never replays what it held when it stopped. */
    void enterPath_(Path path) noexcept;
    float level_(TTSSLfusion& unit, int meter) noexcept;

    int numChannels = 2;
    TTSSLfusion normalUnit;
    TTSSLfusion midUnit;
    TTSSLfusion sideUnit;
    TTSSLfusion outputUnit;
    bool midSide = false;
    SmoothedGain masterTrim;
    float meterCalibrationDb = -14.0f;
    Path lastPath = kLeftRightPath;
};
