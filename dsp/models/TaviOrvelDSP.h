#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/delays/DelayLFO.h"
#include "dsp/dynamics/MeterDetector.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/models/TableModel.h"
#include "dsp/models/TaviOrvelEngines.h"
#include "dsp/saturation/Clipper.h"

#include <cstdint>
#include <memory>

/** A chorus/ensemble processor with three engine types, each present twice
    (Dimension, Ensemble, Symphonic): the first engine of the selected pair
    always runs, the second feeds the right output in dual operation. Around
    them: an input level stage with a level-dependent clipper, an envelope
    follower and a random source that modulate the engines, stereo width,
    dry/wet mix with output level, two output EQ bands and a slow on/off
    fade that leaves the dry input. */
class TaviOrvelDSP : public TableModel
{
public:
    static constexpr int kTypeId = 418;

    using EnsembleEngine = OrvelEnsembleEngine;
    using DimensionEngine = OrvelDimensionEngine;
    using SymphonicEngine = OrvelSymphonicEngine;

    enum Parameter
    {
        kInputMode = 0,
        kInLevel,
        kEqOn,
        kEq1Gain,
        kEq1Freq,
        kEq1Q,
        kEq2Gain,
        kEq2Freq,
        kEq2Q,
        kRandom,
        kTimelineSync,
        kDual,
        kStereo,
        kMix,
        kOutLevel,
        kEnsemble1 = 15,
        kEnsemble2 = 24,
        kDimension1 = 33,
        kDimension2 = 46,
        kSymphonic1 = 59,
        kSymphonic2 = 68,
        kOversampling = 77,
        kParameterCount
    };

    enum InputMode
    {
        kDimensionPair = 0,
        kEnsemblePair = 1,
        kSymphonicPair = 2
    };

    TaviOrvelDSP();
    static std::unique_ptr<TEffect> create();
    /** A model with its Input Mode (engine pair) set. */
    static std::unique_ptr<TEffect> createWithInputMode(int inputMode);
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    void setTempo(float beatsPerMinute) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    /** 0, 1: output meters in dB; 2..99: (2 x position - 1) x envelope; others -1000. */
    float getMeterValue(int index) override;
    /** Stores the state and fades the processed part in or out; resets nothing. */
    void setPower(int on) override;

    float envelope() const noexcept { return envelopeValue; }
    float dualFade() const noexcept { return dualFadeValue; }
    float onOffFade() const noexcept { return fade.value(); }
    const DimensionEngine& dimension(int n) const noexcept { return dimensions[n]; }
    const EnsembleEngine& ensemble(int n) const noexcept { return ensembles[n]; }
    const SymphonicEngine& symphonic(int n) const noexcept { return symphonics[n]; }
    const BiquadSection& eqBand(int band) const noexcept { return band == 0 ? eq1[0] : eq2[0]; }

protected:
    float applyRow(int index, float value, float p) override;

private:
    void updateEq_() noexcept;
    void runEngine_(int engine, const SampleBlock* work, SampleBlock* out, float e, float r) noexcept;

    float sampleRate = 44100.0f;
    int numInputs = 1;
    int numOutputs = 2;
    bool on = true;
    float positions[100] = {};
    int inputMode = 0;
    bool processedABlock = false;
    bool dual = false;
    float dualFadeValue = 0.0f;
    float dualFadeStep = 0.0f;
    DimensionEngine dimensions[2];
    SymphonicEngine symphonics[2];
    EnsembleEngine ensembles[2];
    SmoothedGain inLevel;
    SmoothedGain stereo;
    SmoothedGain mix;
    SmoothedGain outLevel;
    SlewLimitedValue fade;
    FirstOrderSection inputHighpass[2];
    Clipper inLevelClipper;
    MeterDetector meters[2];
    FirstOrderSection keyHighpass;
    float envelopeValue = 0.0f;
    float envelopeCoefficient = 0.0f;
    // Random steps: a new value each time the clock LFO's phase changes sign, from the model's own
    // generator (restarted by reset), so a render repeats exactly.
    DelayLFO randomLfo;
    uint32_t randomSeed = 22222u;
    float randomHeld = 0.0f;
    BiquadSection randomSmoothing;
    float randomAmount = 0.0f;
    bool eqOn = false;
    float eq1GainDb = 0.0f;
    float eq1Hz = 400.0f;
    float eq1Q = 1.0f;
    float eq2GainDb = 0.0f;
    float eq2Hz = 2000.0f;
    float eq2Q = 1.0f;
    BiquadSection eq1[2];
    BiquadSection eq2[2];
};
