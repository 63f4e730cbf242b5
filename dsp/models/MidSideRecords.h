#pragma once

#include "dsp/blocks/SampleBlock.h"

#include <algorithm>

/** The three processing records of a model that runs left/right (one record over one or two channels) or
    mid/side (one record each for mid and side), with the mode, the solos, the mid/side split and the
    choice of keys those models share.

    Record provides prepare(rate, channels), reset() and readGainReductionDb(). */
template <typename Record> struct MidSideRecords
{
    static constexpr int kMain = 0; // left/right or mono
    static constexpr int kMid = 1;
    static constexpr int kSide = 2;

    Record records[3];
    int numChannels = 2;
    bool midSide = false;
    bool midSolo = false;
    bool sideSolo = false;

    Record& main() noexcept { return records[kMain]; }
    Record& mid() noexcept { return records[kMid]; }
    Record& side() noexcept { return records[kSide]; }
    const Record& main() const noexcept { return records[kMain]; }
    const Record& mid() const noexcept { return records[kMid]; }
    const Record& side() const noexcept { return records[kSide]; }

    Record* begin() noexcept { return records; }
    Record* end() noexcept { return records + 3; }
    const Record* begin() const noexcept { return records; }
    const Record* end() const noexcept { return records + 3; }

    /** Mid/side needs two channels: a mono model runs left/right whatever its mode. */
    bool runsMidSide() const noexcept { return midSide && numChannels == 2; }

    /** The record the main strip's meters read: mid in mid/side, otherwise the main record. */
    Record& mainStrip() noexcept { return records[runsMidSide() ? kMid : kMain]; }

    /** A soloed strip plays, the other is muted; with no solo, or both, both play. */
    float midSoloFactor() const noexcept { return midSolo || !sideSolo ? 1.0f : 0.0f; }
    float sideSoloFactor() const noexcept { return sideSolo || !midSolo ? 1.0f : 0.0f; }

    /** Sets the channel count (1 or 2) and prepares the main record over it, mid and side over one. */
    void prepare(float rate, int numInputs) noexcept
    {
        numChannels = std::clamp(numInputs, 1, 2);
        records[kMain].prepare(rate, numChannels);
        records[kMid].prepare(rate, 1);
        records[kSide].prepare(rate, 1);
    }

    void reset() noexcept
    {
        for (Record& r : *this)
            r.reset();
    }

    /** The main strip's gain reduction (the mid record in mid/side), or the side's (0 dB unless
        mid/side). */
    float readGainReductionDb(bool sideStrip) noexcept
    {
        if (sideStrip)
            return runsMidSide() ? records[kSide].readGainReductionDb() : 0.0f;
        return mainStrip().readGainReductionDb();
    }

    /** The left/right record's key for a channel: the channel itself, or the external keys after the
        channels (one external key serves both). */
    const SampleBlock& leftRightKey(const SampleBlock* inputs, int extraInputs, int channel) const noexcept
    {
        if (extraInputs == 0)
            return inputs[numChannels > 1 ? channel : 0];
        return inputs[channel == 0 ? numChannels : extraInputs + 1];
    }
};

/** mid = (a + b) / 2 and side = (a - b) x sideScale. */
inline void splitMidSide(const SampleBlock& a, const SampleBlock& b, SampleBlock& mid, SampleBlock& side,
                         float sideScale) noexcept
{
    for (int n = 0; n < kBlockSize; ++n)
    {
        mid[n] = (a[n] + b[n]) * 0.5f;
        side[n] = (a[n] - b[n]) * sideScale;
    }
}

/** The mid and side keys: the mid and side signals themselves, the one external key for both, or the
    mid/side split of two external keys. */
inline void midSideKeys(const SampleBlock* keys, int extraInputs, const SampleBlock& mid,
                        const SampleBlock& side, SampleBlock& midKey, SampleBlock& sideKey,
                        float sideScale) noexcept
{
    if (extraInputs == 0)
    {
        midKey = mid;
        sideKey = side;
    }
    else if (extraInputs == 1)
        midKey = sideKey = keys[0];
    else
        splitMidSide(keys[0], keys[1], midKey, sideKey, sideScale);
}
