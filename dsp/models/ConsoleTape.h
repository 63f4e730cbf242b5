#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/dynamics/MeterDetector.h"
#include "dsp/models/CakeTapeSim.h"
#include "dsp/models/MixBusDSP.h"
#include "dsp/models/TableModel.h"

#include <memory>

/** A console channel strip, a tape machine and a console mix-bus stage in a
    row: the channel MixBusDSP, the CakeTapeSim, a level stage (x 1.02 and the
    mix level while the console is powered) and the bus MixBusDSP, with console
    and tape power switches, a microphone preamplifier switch and a tape output
    meter. Switched off, both console stages and the tape machine are powered
    down, which leaves the input times 1.02 (delayed by 4 samples while the tape
    oversamples). */
class ConsoleTape : public TableModel
{
public:
    static constexpr int kTypeId = 407;
    static constexpr float kLevelStageGain = 1.02f;

    enum Parameter
    {
        kConsolePower = 0,
        kConsoleModel,
        kInputTrim,
        kMicPre,
        kMixLevel,
        kTolerance,
        kInstance,
        kInputMeterMode,
        kOutputMeterMode,
        kTapePower,
        kRecLevel,
        kPlayBackLevel,
        kTapeSpeed,
        kBias,
        kWowFlutter,
        kTapeMeterMode,
        kTapeMeterSource,
        kMeterCalibration,
        kMeterCeiling,
        kOversampling,
        kParameterCount
    };

    ConsoleTape();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;
    /** Stores the state and powers the console stages and the tape machine
        down (off) or back to their switches (on); no reset. */
    void setPower(int on) override;
    void decayMeters(int elapsedMilliseconds) override;

    const MixBusDSP& channelStage() const { return channel; }
    const MixBusDSP& busStage() const { return bus; }
    const CakeTapeSim& tapeMachine() const { return tape; }

private:
    float applyRow(int index, float value, float normalised) override;
    int reportedLatency() override;
    void applyConsolePower_();
    void applyTapePower_();

    MixBusDSP channel;
    MixBusDSP bus;
    CakeTapeSim tape;
    MeterDetector tapeMeter;
    float tapeLevel = 0.01f;
    SmoothedGain mixGain;
    bool consolePowerEffective = true;
    bool tapeMeterSource = false;
    bool consolePower = true;
    bool tapePower = true;
    bool oversampling = false;
    float sampleRate = 44100.0f;
    int numChannels = 2;
};
