#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/models/RealtimeCorrectedDesigner.h"
#include "dsp/models/ResponseCurveCache.h"

/** The vocal strip's equaliser: a fixed base voicing per model, then a low, a mid and a high band whose
    shapes (shelves, peaks, band shelves, a passive network) change with the model and whose bandwidths
    move with their gains, a low cut, and an output level.

    Band gains are held as -1..1 (one unit is 15 dB on the control). Every design is made for channel 1
    and copied to channel 2; all of them run on the strip's base rate. The display curve is the product
    of the low, mid, high and low-cut magnitudes on the fixed 325-position axis. */
class SillanEqualiser
{
public:
    static constexpr int kModelCount = 7;
    static constexpr int kCurvePoints = 325;

    SillanEqualiser();

    /** Gives every section the rate and redesigns all of them. */
    void prepare(float sampleRate) noexcept;
    /** Clears the filter states. */
    void reset() noexcept;

    /** Picks the model (0..6) and redesigns the base voicing and all four bands. */
    void setModel(int model) noexcept;
    void setLowCutFrequency(float hz) noexcept;
    void setLowCutOn(bool on) noexcept;
    /** Gains in -1..1. */
    void setLowGain(float gain) noexcept;
    void setLowFrequency(float hz) noexcept;
    void setMidGain(float gain) noexcept;
    void setMidFrequency(float hz) noexcept;
    void setHighGain(float gain) noexcept;
    void setHighFrequency(float hz) noexcept;
    void setLevelDb(float gainDb) noexcept { level.setDb(gainDb); }

    /** The chain in place on the blocks (channels 1 or 2). */
    void processInPlace(SampleBlock* blocks, int channels) noexcept { process(blocks, blocks, channels); }
    /** The chain from in into out (out may be in). */
    void process(SampleBlock* out, const SampleBlock* in, int channels) noexcept;

    /** The getDisplayData answer for the curve (kind 2): min(count, 325) dB values, recomputed only
        after a change; the number written. */
    int readCurve(float* buffer, int count) noexcept;
    /** Kinds 3 and 5 on the curve's axis: the position of the frequency in buffer[0], or the whole
        hertz at the position in buffer[0]; nothing is written. */
    int convertAxis(int kind, const float* buffer) noexcept;
    bool isCurveChanged() const noexcept { return curve.isChanged(); }

    int model() const noexcept { return model_; }

private:
    void updateBase_() noexcept;
    void updateLow_() noexcept;
    void updateMid_() noexcept;
    void updateHigh_() noexcept;
    void updateLowCut_() noexcept;
    void designLowNetwork_() noexcept;
    void correctedPeak_(BiquadSection& section, float gainDb, float hz, float q) noexcept;
    void correctedHighShelf_(BiquadSection& section, float gainDb, float hz, float q1, float q2) noexcept;
    void runChain_(SampleBlock& block, int channel) noexcept;
    void computeCurve_(float* values, int count) const noexcept;

    RealtimeCorrectedDesigner designer;
    ResponseCurveCache curve;
    float sampleRate = 44100.0f;
    int model_ = 0;
    float lowGain = 0.0f, midGain = 0.0f, highGain = 0.0f;
    float lowHz = 100.0f, midHz = 700.0f, highHz = 4000.0f;
    float lowCutHz = 90.0f;
    bool lowCutOn = false;
    FirstOrderSection baseFirst[2];
    BiquadSection base[2];
    BiquadSection low[2];
    BiquadSection mid[2];
    BiquadSection high[2];
    BiquadSection lowCut_[2];
    SmoothedGain level;
};
