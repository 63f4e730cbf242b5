#pragma once

#include "dsp/dynamics/MeterDetector.h"

#include <algorithm>

/** A processor's input and output meter pairs, each metering left and right, or mid and side when the
    processor runs mid/side. */
struct InputOutputMeters
{
    /** Level readings by position: input, side input, output, side output. */
    enum Reading
    {
        kInput = 0,
        kSideInput,
        kOutput,
        kSideOutput
    };

    MeterDetector input[2];
    MeterDetector output[2];

    template <typename Action> void forEach(Action&& action) noexcept
    {
        for (MeterDetector* m : {&input[0], &input[1], &output[0], &output[1]})
            action(*m);
    }

    void setSampleRate(float rate) noexcept
    {
        forEach([rate](MeterDetector& m) { m.setSampleRate(rate); });
    }
    void setMode(int mode) noexcept
    {
        forEach([mode](MeterDetector& m) { m.setMode(mode); });
    }
    void setCalibration(float db) noexcept
    {
        forEach([db](MeterDetector& m) { m.setCalibration(db); });
    }
    void setCeiling(float db) noexcept
    {
        forEach([db](MeterDetector& m) { m.setCeiling(db); });
    }
    void decayFor(int elapsedMilliseconds) noexcept
    {
        forEach([elapsedMilliseconds](MeterDetector& m) { m.decayFor(elapsedMilliseconds); });
    }
    void reset() noexcept
    {
        forEach([](MeterDetector& m) { m.reset(); });
    }
    /** One block of decay on the meters of the channels in use, for a block that was not metered. */
    void decayBlock(int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
        {
            input[c].decayBlock();
            output[c].decayBlock();
        }
    }

    /** A reading: the main level is the mid meter in mid/side, otherwise the louder channel (in mono the
        first alone, floored at -1000 dB); the side level is the side meter in mid/side, 0 dB otherwise. */
    float levelDb(Reading reading, bool midSide, int numChannels) const noexcept
    {
        const MeterDetector(&pair)[2] = reading == kInput || reading == kSideInput ? input : output;
        if (reading == kSideInput || reading == kSideOutput)
            return midSide ? pair[1].levelDb() : 0.0f;
        if (midSide)
            return pair[0].levelDb();
        if (numChannels < 2)
            return std::max(pair[0].levelDb(), -1000.0f);
        return std::max(pair[0].levelDb(), pair[1].levelDb());
    }
};
