#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"

/** A feedback compressor for one or two channels: the gain applied to a
    sample is also applied to the detector signal, so the detector sees the
    compressed level (the topology of the classic feedback gain-cell designs,
    whose knee and release come out of the loop rather than a static curve).

    Exponential law: the state is a gain reduction in nepers (gain = e^-state);
    above the threshold it attacks towards (level - threshold) * -slope, below
    it decays geometrically by the release coefficient. Linear law: the state
    is the gain itself, pulled down by the attack coefficient above the
    threshold and back towards 1 by the release, smoothed by gainSmoother.

    The owner sets attack, release, threshold, thresholdDb, the law
    (useExponentialMode, or linearMode with gainSmoother's coefficients) and
    gainState before the first block. */
class LevelCompressorCore
{
public:
    struct SmoothedGain
    {
        float current = 1.0f;
        float target = 1.0f;

        /** One block's step towards the target; values below 1e-6 snap to 0. */
        float advance() noexcept;
    };

    static constexpr int kCurvePoints = 120;

    LevelCompressorCore() noexcept;

    void setSampleRate(float rate, int channels) noexcept;
    /** Designs the detector high-pass at detectorHighpassHz (identity when
        negative). */
    void setSidechainHighpass() noexcept;
    void useExponentialMode() noexcept;
    void reset() noexcept;

    /** outputs: channels 0 and 1; inputs: the audio channels, then the
        side-chain channels. sidechainSource 0 detects the audio itself, 1 the
        channel after the audio channels. Outputs may be the inputs. */
    void process(SampleBlock* outputs, const SampleBlock* inputs, int sidechainSource) noexcept;

    /** The current gain in dB (negative while compressing). */
    float levelDb() const noexcept;
    /** The static input/output curve in dB, for display. */
    float staticCurveDb(float inputDb) const noexcept;
    /** Unless skip: 120 (x, y) pairs for x = -96 .. 23 dB, each y the mean of
        five neighbouring curve values including the input and output gains. */
    void computeCurvePoints(bool skip, float* destination) const noexcept;

    BiquadSection outputFilter[2];
    FirstOrderSection detectorHighpass[2];
    FirstOrderSection gainSmoother;
    int numChannels = 2;
    float sampleRate = 1.0f;
    SmoothedGain inputGain;
    SmoothedGain outputGain;
    float gainState = 0.000001f;
    float attack = 0.0f;
    float release = 0.0f;
    float threshold = 1.0f;
    float thresholdDb = 0.0f;
    float slope = -3.0f;
    int linearMode = 0;
    float detectorHighpassHz = 0.0f;
};
