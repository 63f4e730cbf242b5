#pragma once

#include "dsp/filters/FirstOrderSection.h"

/** A two-channel first-order smoother whose response depends on direction:
    while the input is at or above the previous output the rising section's
    coefficients apply, below it the falling section's, so attack and release
    can be shaped independently. Per sample: y = b0 x + b1 x1 + a1 y1 with the
    chosen section's b0, b1 and added a1; the sections' own histories are not
    used. The owner designs the four sections and sets channelCount. */
class AsymmetricSmoother
{
public:
    struct Channel
    {
        FirstOrderSection rising;
        FirstOrderSection falling;
        float x1 = 0.0f;
        float y1 = 0.0f;
    };

    static constexpr float kInitialSetting = 30000.0f;

    /** Clears the sections' state, sets both settings to 30000 and bypasses. */
    void init() noexcept;

    /** Filters 32 samples of channel 0 in place, and of channel 1 when
        channelCount > 1; does nothing while bypassed. */
    void process(float* channel0, float* channel1) noexcept;

    static void resetChannel(Channel& channel) noexcept;

    Channel channels[2];
    // Two owner-defined settings (for example the rising and falling corner
    // frequencies the owner designed the sections for); the smoother never
    // reads them.
    float risingSetting = kInitialSetting;
    float fallingSetting = kInitialSetting;
    int bypassed = 1;
    int channelCount = 1;

private:
    static void filter_(Channel& channel, float* samples) noexcept;
};
