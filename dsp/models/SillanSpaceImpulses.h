#pragma once

#include <cstddef>
#include <cstdint>

// The vocal strip's 25 stored stereo impulse responses, recorded at 44100 Hz
// and generated at build time by tools/space_impulses. Each row is a sample
// table (dsp/tables/SampleTableCodec.h) in mid-side mode that
// decodeSampleTable turns into a left and a right buffer. Rows 0 to 14 are
// short spaces (rooms, booths, chambers, small plates); rows 15 to 24 are long
// reverberation (halls, plates, large chambers, cathedrals).

constexpr int kSillanSpaceImpulseCount = 25;
constexpr int kSillanSpaceLastShortRow = 14;
constexpr float kSillanSpaceImpulseRate = 44100.0f;

/** Samples per channel of each row. */
constexpr int kSillanSpaceImpulseLengths[kSillanSpaceImpulseCount] = {
    8378, 5956, 8891,   8091,  6834,   9102,  9529,   9755,   7114,   7225,  7463,   8360,  6987,
    4677, 4377, 176401, 99831, 176401, 14314, 264600, 321087, 174597, 97020, 176400, 123480};

/** Where a row's table lies in the stored words. */
struct SillanSpaceImpulseRow
{
    std::uint32_t offset;
    std::uint32_t words;
};

// Generated data: the rows' tables one after the other, and their places.
extern const std::uint32_t kSillanSpaceImpulseWords[];
extern const SillanSpaceImpulseRow kSillanSpaceImpulseRows[kSillanSpaceImpulseCount];

/** Samples per channel of the row, 0 for a row outside 0..24. */
inline int sillanSpaceImpulseLength(int row) noexcept
{
    return row >= 0 && row < kSillanSpaceImpulseCount ? kSillanSpaceImpulseLengths[row] : 0;
}

/** The row's stored table and its size in words; null (and 0 words) for a
    row outside 0..24. */
inline const std::uint32_t* sillanSpaceImpulseTable(int row, std::size_t& words) noexcept
{
    if (row < 0 || row >= kSillanSpaceImpulseCount)
    {
        words = 0;
        return nullptr;
    }
    words = kSillanSpaceImpulseRows[row].words;
    return kSillanSpaceImpulseWords + kSillanSpaceImpulseRows[row].offset;
}
