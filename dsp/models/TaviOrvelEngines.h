#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/SampleBlock.h"
#include "dsp/delays/CombVariable.h"
#include "dsp/delays/DelayLFO.h"
#include "dsp/filters/BiquadSection.h"

// The three modulation engines of TaviOrvelDSP. Each takes per block the
// model's work blocks (one per input), its envelope value e and its random
// offset R, and writes one block per output; parameters arrive as (value in
// the row's units, the row's position 0..1) at the engine's own row offset.

/** What the three engines share: the envelope-modulated controls and the tempo sync. */
struct OrvelEngineControls
{
    static const float kDivisions[16];

    SmoothedGain speedEnv;
    SmoothedGain depthEnv;
    SmoothedGain amountEnv;
    SmoothedGain amount;
    float speed = 1.0f;
    float bpm = 120.0f;
    float division = 1.0f;
    bool sync = false;

    OrvelEngineControls();
    /** The synced rate in Hz: bpm / (division x 240). */
    float syncedRate() const noexcept { return bpm / (division * 240.0f); }
    /** Steps the smoothed controls and returns se = clamp(SpeedEnv x e, -1, 1). */
    float stepControls(float e) noexcept;
};

/** Three modulated delays per channel after a band filter. */
class OrvelEnsembleEngine
{
public:
    OrvelEnsembleEngine();
    void prepare(float sampleRate, int numInputs, int numOutputs) noexcept;
    void reset() noexcept;
    void setTempo(float bpm) noexcept { controls.bpm = bpm; }
    void setParameter(int offset, float value, float position) noexcept;
    void process(const SampleBlock* inputs, SampleBlock* outputs, float e, float r) noexcept;

    float speed() const noexcept { return controls.speed; }
    int waveform() const noexcept { return lfos[0][0].waveform; }
    float feedback() const noexcept { return lines[0][0].feedback; }

    /** The depth and amount of the latest block, after their clamps. */
    float depthInUse() const noexcept { return lastDepth; }
    float amountInUse() const noexcept { return lastAmount; }

private:
    void setShape_(float s) noexcept;

    OrvelEngineControls controls;
    SmoothedGain depth;
    float sampleRate = 44100.0f;
    int numInputs = 1;
    int numOutputs = 2;
    DelayLFO lfos[2][3];
    CombVariable lines[2][3];
    BiquadSection band[2];
    BiquadSection lowPeak[2];
    BiquadSection highPeak[2];
    float lastDepth = 0.0f;
    float lastAmount = 0.0f;
};

/** One modulated delay per channel, cross-mixed, with four mode switches. */
class OrvelDimensionEngine
{
public:
    OrvelDimensionEngine();
    void prepare(float sampleRate, int numInputs, int numOutputs) noexcept;
    void reset() noexcept;
    void setTempo(float bpm) noexcept { controls.bpm = bpm; }
    void setParameter(int offset, float value, float position) noexcept;
    void process(const SampleBlock* inputs, SampleBlock* outputs, float e, float r) noexcept;

    /** The LFO rate of the latest block in Hz. */
    float lfoRate() const noexcept { return lfo.rate; }
    float crossMix() const noexcept { return modes[3] ? -0.56f : -0.2f; }
    float baseTime() const noexcept { return baseSeconds; }

    /** The depth and amount of the latest block, after their clamps. */
    float depthInUse() const noexcept { return lastDepth; }
    float amountInUse() const noexcept { return lastAmount; }

private:
    void updateMode_() noexcept;
    void setShape_(float s) noexcept;

    OrvelEngineControls controls;
    float depth = 1.0f;
    bool modes[4] = {};
    float baseSeconds = 0.0041f;
    float spanSeconds = 0.00298f;
    float rateFactor = 1.0f;
    float sampleRate = 44100.0f;
    int numInputs = 2;
    int numOutputs = 2;
    DelayLFO lfo;
    CombVariable lines[2];
    BiquadSection lowpass1[2];
    BiquadSection lowpass2[2];
    BiquadSection peak[2];
    BiquadSection highpass[2];
    float lastDepth = 0.0f;
    float lastAmount = 0.0f;
};

/** Two modulated delays per channel driven by two slow sawtooth LFOs. */
class OrvelSymphonicEngine
{
public:
    OrvelSymphonicEngine();
    void prepare(float sampleRate, int numInputs, int numOutputs) noexcept;
    void reset() noexcept;
    void setTempo(float bpm) noexcept { controls.bpm = bpm; }
    void setParameter(int offset, float value, float position) noexcept;
    void process(const SampleBlock* inputs, SampleBlock* outputs, float e, float r) noexcept;

    /** The depth and amount of the latest block, after their clamps. */
    float depthInUse() const noexcept { return lastDepth; }
    float amountInUse() const noexcept { return lastAmount; }

private:
    void setShape_(float s) noexcept;

    OrvelEngineControls controls;
    SmoothedGain depth;
    float morph = 0.0f;
    float sampleRate = 44100.0f;
    int numInputs = 1;
    int numOutputs = 2;
    DelayLFO lfos[2];
    CombVariable lines[4];
    BiquadSection lowpass[2];
    float lastDepth = 0.0f;
    float lastAmount = 0.0f;
};
