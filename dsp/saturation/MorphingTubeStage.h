#pragma once

#include "dsp/saturation/TubeCurve.h"

#include <atomic>

/** A tube curve stage with two complete settings, A (position 0) and B
    (position 1), each with its own curve family, operating point, drift and
    DC blocker; morph moves every quantity between them with one position.
    The voltages are interpolated geometrically (through their logarithms),
    drift rate, thresholds and blocker time constant linearly; the curve
    family switches at position 0.5. Bias drift is two-sided here: the drive
    is how far u leaves the band between the lower and upper thresholds, and
    the bias recovers to 1 % in 50 ms.

    The curve is double-buffered: morph rebuilds the idle buffer and then
    publishes it, so a curve being read is never half rebuilt. Call morph
    and process from the same thread (between blocks). */
class MorphingTubeStage
{
public:
    struct Pair
    {
        float a = 0.0f;
        float b = 0.0f;
    };
    /** The five morphed pairs, as setPairs stores them. */
    struct Pairs
    {
        Pair logC, logSpan, logCMinusB, driftRate, lowerThreshold;
    };

    MorphingTubeStage() noexcept;

    void setSampleRate(float sampleRate) noexcept { sampleRate_ = sampleRate; }
    void setChannelCount(int count) noexcept { channelCount_ = count == 1 ? 1 : 2; }

    /** Endpoint 0 (A) or 1 (B); stores ln c, ln(c - a), ln(c - b). Returns
        false, keeping the endpoint, unless c > 0, c > a and c > b. */
    bool setVoltages(int endpoint, float a, float b, float c) noexcept;
    /** Selects the family (false for null); thresholds c and a (from the
        stored voltages), drift rate 1 / (p q sampleRate) (0 when p q <= 0),
        blocker time constant R2 C2. */
    bool setEndpoint(int endpoint, const TubeCurveFamily* family, float p, float q, float r2,
                     float c2) noexcept;
    /** As setEndpoint with the family's loaded curve, drift rate
        1 / ((r / 220000 + 1) 0.003 sampleRate) and lower threshold -10000. */
    bool setEndpointLoaded(int endpoint, const TubeCurveFamily* family, float r, float r2, float c2) noexcept;
    void setPairs(const Pairs& pairs) noexcept;

    /** Builds the stage at position x. Returns false, changing nothing, when
        the chosen endpoint has no family. */
    bool morph(float x) noexcept;
    void process(float* channel0, float* channel1, int count) noexcept;
    /** Biases and filter states of both channels to 0. */
    void reset() noexcept;

    float bias(int channel) const noexcept { return channels_[channel].bias; }
    float upperThreshold() const noexcept { return upper_; }
    float lowerThreshold() const noexcept { return lower_; }
    float blockerPole() const noexcept { return blockerPole_; }
    const TubeCurveSegment* curveRow() const noexcept { return row_; }

private:
    struct Endpoint
    {
        const TubeCurveFamily* family = nullptr;
        const TubeCurveSegment* row = nullptr;
        float logC = 0.0f;
        float logSpan = 0.0f;
        float logCMinusB = 0.0f;
        float lower = 0.0f;
        float upper = 0.0f;
        float driftRate = 0.0f;
        float blockerTime = 0.0f;
    };
    bool selectFamily_(Endpoint& e, const TubeCurveFamily* family, bool loaded) noexcept;
    void processChannel_(TubeCurveChannel& channel, float* samples, int count) noexcept;

    float sampleRate_ = 44100.0f;
    Endpoint endpoints_[2];
    TubeCurveSegment buffers_[2][kTubeCurveSegments] = {};
    std::atomic<int> current_{0};
    const TubeCurveSegment* row_ = nullptr;
    int shift_ = 0;
    float outputOffset_ = 0.0f;
    float inverseSpan_ = 1.0f;
    float outputScale_ = -1.0f;
    float driftRate_ = 0.0f;
    float lower_ = 0.0f;
    float upper_ = 0.0f;
    float recovery_ = 1.0f;
    float blockerPole_ = 0.0f;
    int channelCount_ = 2;
    TubeCurveChannel channels_[2];
};
