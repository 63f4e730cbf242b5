#pragma once

#include "dsp/dynamics/MeterDetector.h"

#include <algorithm>
#include <array>

// Readings of a processor's input and output meter pairs, each pair metering left and right, or mid and
// side when the processor runs mid/side.
namespace meter_pairs
{
// The four meters of an input and an output pair, for set-up and reset.
inline std::array<MeterDetector*, 4> all(MeterDetector (&input)[2], MeterDetector (&output)[2]) noexcept
{
    return {&input[0], &input[1], &output[0], &output[1]};
}

// The main level of a pair: the mid meter in mid/side, otherwise the louder channel (in mono the first
// alone, floored at -1000 dB).
inline float mainLevelDb(const MeterDetector (&pair)[2], bool midSide, int numChannels) noexcept
{
    if (midSide)
        return pair[0].levelDb();
    if (numChannels < 2)
        return std::max(pair[0].levelDb(), -1000.0f);
    return std::max(pair[0].levelDb(), pair[1].levelDb());
}

// The side level of a pair: the side meter in mid/side, 0 dB otherwise.
inline float sideLevelDb(const MeterDetector (&pair)[2], bool midSide) noexcept
{
    return midSide ? pair[1].levelDb() : 0.0f;
}
} // namespace meter_pairs
