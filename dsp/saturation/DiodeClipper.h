#pragma once

#include "dsp/saturation/Clipper.h"

/** A clipping stage behind a series coupling capacitor and a resistive
    divider: the input drives C in series with R1, the node behind them is
    loaded by R2 and clamped by the type-1 soft-knee curve, and the clamped
    node is the output. The capacitor charges through the clipper current
    (trapezoidal integration), so asymmetric clipping shifts the stage's DC
    level as a real coupling capacitor does.

    Per sample: v = (x - Vc) R2 / (R1 + R2), y = clip(v),
    i = (x - Vc - y) / R1, Vc += (i_previous + i) / (2 C fs). */
class DiodeClipper : public Clipper
{
public:
    /** 44100 Hz; curve limits +200 / -110 with knees from +90 / -60;
        R1 = 22 kOhm, C = 4.7 uF, R2 = 220 kOhm; the capacitor starts discharged. */
    DiodeClipper() noexcept;

    void setCircuit(float r1Ohms, float capacitanceFarads, float r2Ohms) noexcept;
    /** Stores the rate only; setCircuit must follow for it to take effect. */
    void setSampleRate(float sampleRate) noexcept { sampleRate_ = sampleRate; }
    void reset() noexcept;

    /** Processes count samples in place. */
    void process(float* samples, int count) noexcept;

    float capacitorVoltage() const noexcept { return capacitorVoltage_; }
    float dividerRatio() const noexcept { return dividerRatio_; }

private:
    float sampleRate_ = 44100.0f;
    float r1_ = 0.0f;
    float integrationFactor_ = 0.0f;
    float dividerRatio_ = 0.0f;
    float capacitorVoltage_;
    float previousCurrent_;
};
