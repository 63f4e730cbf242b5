#pragma once

#include "dsp/saturation/TubeCurve.h"

/** An amplifier stage that shapes the signal with a stored, normalised tube
    transfer curve around an operating point, removes the resulting DC with a
    one-pole blocker and lets large positive excursions shift the operating
    point for a while (bias drift that recovers to 1 % in 10 ms).

    The operating point is given as three voltages a < b <= c: the span
    S = c - a scales the input (t = 2 u / S) and the output (-S, so the
    stage inverts), and (b - a) / S picks the curve shift. Per sample, with
    bias beta: u = x - beta; t = 2 u / S + inputOffset; y = curve(t);
    out = DC-blocked(-S y); beta = (max(0, u - 150) driftRate + beta)
    recovery. */
class TubeCurveStage
{
public:
    /** 44100 Hz, two channels, input and output offsets 0, family 0 of the
        stored curves; setOperatingPoint must follow before processing
        makes sense. */
    TubeCurveStage() noexcept;

    /** Uses another stored family (null keeps the present one). */
    void setFamily(const TubeCurveFamily* family) noexcept;
    /** Stores the rate and sets two channels. */
    void setSampleRate(float sampleRate) noexcept;
    /** Returns false, keeping the present curve, when c - a is not positive
        or the stage has no curve family. */
    bool setOperatingPoint(float a, float b, float c) noexcept;
    /** drift rate = 1 / ((r / 220000 + 1) 0.001 sampleRate C) (0 for C <= 0);
        blocker pole (2 fs R2 C2 - 1) / (2 fs R2 C2 + 1), 0 when R2 C2 = 0. */
    void configure(float r, float c, float r2, float c2) noexcept;
    void setInputOffset(float offset) noexcept { inputOffset_ = offset; }
    void setChannelCount(int count) noexcept { channelCount_ = count == 1 ? 1 : 2; }
    /** Clears both channels' bias and DC-blocker histories. */
    void reset() noexcept;

    void process(float* channel0, float* channel1, int count) noexcept;

    float outputOffset() const noexcept { return outputOffset_; }
    float bias(int channel) const noexcept { return channels_[channel].bias; }
    int shift() const noexcept { return shift_; }
    float blockerPole() const noexcept { return blockerPole_; }

private:
    void processChannel_(TubeCurveChannel& channel, float* samples, int count) noexcept;

    const TubeCurveFamily* family_;
    float sampleRate_ = 44100.0f;
    TubeCurveSegment curve_[kTubeCurveSegments] = {};
    int shift_ = 0;
    float outputOffset_ = 0.0f;
    float inverseSpan_ = 1.0f;
    float outputScale_ = -1.0f;
    float driftRate_ = 0.0f;
    float recovery_ = 1.0f;
    float blockerPole_ = 0.0f;
    int channelCount_ = 2;
    TubeCurveChannel channels_[2];
    float inputOffset_ = 0.0f;
};
