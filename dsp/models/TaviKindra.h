#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/models/DBX180A.h"
#include "dsp/models/Dolby361.h"
#include "dsp/models/TableModel.h"

#include <memory>

/** A six-control enhancer that runs one of two engines, the four-band companding Dolby361 (Model 0) or
    the compander DBX180A (Model 1), followed by an output level. Dry and Wet reach both engines on
    square-law tapers; Compression and Vocal Mod reach only the Dolby361, whose wet share also follows the
    compression. Model starts at 0. */
class TaviKindra : public TableModel
{
public:
    static constexpr int kTypeId = 409;

    enum Parameter
    {
        kModel = 0,
        kDry,
        kWet,
        kVocalMod,
        kCompression,
        kLevel,
        kParameterCount
    };

    enum Engine
    {
        kFourBandEngine = 0,
        kCompanderEngine = 1,
    };

    TaviKindra();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;
    void setPower(int on) override;

    int engine() const { return model; }
    const Dolby361& fourBandEngine() const { return fourBand; }
    const DBX180A& companderEngine() const { return compander; }

private:
    float applyRow(int index, float value, float normalised) override;
    /** The Dolby361's wet position: the Wet taper scaled by 0.6 k + 0.3 of the Compression k. */
    void applyFourBandWet_();

    Dolby361 fourBand;
    DBX180A compander;
    int model = kFourBandEngine;
    float wetPosition = 0.5f;
    float compressionPosition = 0.5f;
    SmoothedGain level;
    int numInputs = 1;
};
