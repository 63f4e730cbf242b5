#pragma once

/** Static gain curve of the VCA compressor core, in log units (natural
    logarithm of amplitude).

    Below the knee the output follows the input; above it the output rises by
    `slope` per log unit from the threshold. A quadratic a·x² + b·x + c joins
    the two lines over the knee width w with matching slopes:
        a = (slope - 1) / 2w,  lowerKnee = T - w/2,  upperKnee = T + w/2,
        b = 1 - (slope - 1)·lowerKnee / w,
        c = (upperKnee - T)·slope + T - a·upperKnee² - b·upperKnee.
*/
struct StaticCurve
{
    static constexpr float kSoftKneeWidth = 2.0f;  // log units, about 17.4 dB
    static constexpr float kHardKneeWidth = 0.25f; // about 2.2 dB
    static constexpr float kLedHysteresis = 0.4f;  // about 3.5 dB

    float thresholdLn = 0.0f;
    float thresholdDb = 0.0f;
    float slope = 1.0f;
    bool softKnee = false;
    float a = 0.0f;
    float b = 1.0f;
    float c = 0.0f;
    float upperKnee = 0.0f;
    float lowerKnee = 0.0f;

    StaticCurve() { update(); }

    /** Recomputes the threshold in log units and the knee from thresholdDb,
        slope and softKnee. */
    void update();

    float apply(float x) const
    {
        if (x < lowerKnee)
            return x;
        if (x < upperKnee)
            return (a * x + b) * x + c;
        return thresholdLn + (x - thresholdLn) * slope;
    }

    /** For 32 detector values d (in place): the gain the curve asks for,
        apply(d) - d, in log units (0 below the knee, negative above it). */
    void targetGainBlock(float* d) const noexcept;

    /** -1 well below the threshold, 1 well above it, 0 inside the hysteresis band. */
    int compareLed(float x) const
    {
        if (x < thresholdLn - kLedHysteresis)
            return -1;
        if (x > thresholdLn + kLedHysteresis)
            return 1;
        return 0;
    }
};
