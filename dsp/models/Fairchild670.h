#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/SampleBlock.h"
#include "dsp/dynamics/MeterDetector.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/models/OversampledPath.h"
#include "dsp/models/TableModel.h"
#include "dsp/saturation/Clipper.h"

#include <memory>

/** A two-channel variable-mu valve limiter: per channel an input gain, a
    threshold and DC threshold feeding a rectifier into a six-position
    time-constant network whose voltage sets the gain, an output level and a
    valve output stage; a lateral/vertical (mid/side) matrix, linked keys,
    external side-chain inputs (one or two extra inputs), three voicings,
    optional 2x oversampling, a parallel mix and a master level.

    Channel 0 is the Left/Mid channel, channel 1 the Right/Side channel; each
    channel's controls set that channel alone, except the Right/Side DC
    threshold, which sets both (the Left/Mid one still sets its own). */
class Fairchild670 : public TableModel
{
public:
    static constexpr int kTypeId = 404;
    static constexpr int kMaxInputs = 4; // two channels and up to two side-chain inputs

    enum Parameter
    {
        kRightSideGain = 0,
        kRightSideThreshold,
        kRightSideDcThreshold,
        kRightSideMode,
        kLeftMidGain,
        kLeftMidThreshold,
        kLeftMidDcThreshold,
        kLeftMidMode,
        kParallelMix,
        kLevel,
        kLatVert,
        kRightSideSidechain,
        kLeftMidSidechain,
        kRightSideLevel,
        kLeftMidLevel,
        kModel,
        kMeterCalibration,
        kMeterCeiling,
        kOversampling,
        kStereoLink,
        kHarmonics,
        kParameterCount
    };

    enum Channel
    {
        kLeftMid = 0,
        kRightSide = 1
    };

    /** One gain channel: the side-chain, the time-constant network, the gain
        stage and the valve output stage. */
    struct GainChannel
    {
        // The time-constant network, stepped once a sample. Node 1 holds the control voltage V1, which
        // sets the gain to (1 - 10 V1) times the input gain (at least 0.001); the rectifier charges it
        // through G and it leaks to ground through B. Nodes 2 and 3 (V2, V3) hang on node 1 through the
        // couplings A and E. C, D and F are the steps of nodes 1, 2 and 3: one over the network rate
        // times the node's capacitance (0 where the mode has no such node).
        double C = 0.0, D = 0.0, F = 0.0;
        double A = 0.0, E = 0.0, B = 0.0;
        double G = 0.00125;
        double V1 = 0.0, V2 = 0.0, V3 = 0.0;
        float gain = 1.0f;
        SmoothedGain level;
        float threshold = 0.0f;
        float dcThreshold = 0.2f;
        int model = 0;
        int variant = 0; // which of the voicing's two valve units: 0 Left/Mid, 1 Right/Side
        int mode = 0;
        float rate = 44100.0f;
        float sidechainHz = 40.0f;
        FirstOrderSection sidechain;
        BiquadSection gainEq;
        BiquadSection preTubeEq;
        FirstOrderSection dcBlock;
        BiquadSection postTubeEq;
        Clipper tubeClipper;
        Clipper rectifier;
        float harmonic = 0.25f;
        float drive = 1.0f;
        float meterCalibration = -14.0f;
        MeterDetector inputMeter;
        MeterDetector outputMeter;
        float gainReductionDb = 0.0f;
        float tubeLevel = 0.0f;
        alignas(16) float harmonicRow[kBlockSize] = {};

        void prepare(float channelRate) noexcept;
        void recompute() noexcept;
        void designSidechain() noexcept;
        void clear() noexcept;
        /** Gain stage over one block, keyed by key; returns the channel level it applied. */
        float gainStage(SampleBlock& out, const SampleBlock& in, const SampleBlock& key) noexcept;
        /** Valve stage in place around the level levelApplied. */
        void tubeStage(SampleBlock& block, float levelApplied) noexcept;
    };

    Fairchild670();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;
    float getMeterValueOfKind(int kind, int section, int index) override;
    float getCombinedMeterValue() override;
    /** Only stores the state; switching on does not reset. */
    void setPower(int on) override;
    void decayMeters(int elapsedMilliseconds) override;

    const GainChannel& channel(int which) const { return channels[which]; }

protected:
    float applyRow(int index, float value, float normalised) override;
    int reportedLatency() override { return oversampling.latencySamples(); }

private:
    void route_(SampleBlock* outs, const SampleBlock* ins, int extraInputs) noexcept;

    GainChannel channels[2];
    SmoothedGain masterLevel;
    SmoothedGain parallelMix;
    bool latVert = true;
    bool stereoLink = false;
    float sampleRate = 44100.0f;
    int numChannels = 2;
    OversampledPath<kMaxInputs, 2> oversampling;
    SampleBlock bufferA;
    SampleBlock bufferB;
};
