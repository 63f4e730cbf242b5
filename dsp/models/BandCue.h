#pragma once

#include "dsp/blocks/SampleBlock.h"

/** The cue of a four-band equaliser: off, or the one band its output plays alone, between the input and
    output gains. */
struct BandCue
{
    enum Band
    {
        kCueOff = 0,
        kCueLow = 1,
        kCueMid2 = 2,
        kCueMid1 = 3,
        kCueHigh = 4,
    };

    int band = kCueOff;

    /** The band of a "Cue" row's value 0..4. */
    void setFromRow(float value) noexcept { band = static_cast<int>(value); }
    bool isOn() const noexcept { return band != kCueOff; }
    bool selects(Band b) const noexcept { return band == b; }

    /** Every channel's input times inGain through playBand(block, channel), then times outGain. */
    template <typename PlayBand>
    void play(SampleBlock* outputs, const SampleBlock* inputs, int numChannels, float inGain, float outGain,
              PlayBand&& playBand) const noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            SampleBlock& out = outputs[ch];
            out = inputs[ch] * inGain;
            playBand(out, ch);
            out *= outGain;
        }
    }
};
