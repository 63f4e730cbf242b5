/*
 * Checks the stored stereo impulse responses, first as data and then as sound. A row's packed
 * words are looked up, their length is read from the header, and the samples are decoded into two
 * channels. The later tests measure those channels: energy, correlation and the time the remaining
 * energy takes to fall 30 dB. Rows outside the table must come back empty.
 */
#include "dsp/models/SillanSpaceImpulses.h"
#include "dsp/tables/SampleTableCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct DecodedRow
{
    // Starts as a failure, so the early return in decodeRow() cannot be taken for a decoded row.
    SampleTableStatus status = SampleTableStatus::truncatedHeader;
    std::vector<float> left;
    std::vector<float> right;
};

DecodedRow decodeRow(int row)
{
    std::size_t words = 0;
    const std::uint32_t* table = sillanSpaceImpulseTable(row, words);
    DecodedRow decoded;
    // A negative length means the header could not be used. It has to be caught before the casts
    // below, which would turn it into a huge size.
    const int length = sampleTableLength(table, words);
    if (length < 0)
        return decoded;
    // The decoder writes through bare pointers, so both channels need their full length
    // beforehand.
    decoded.left.assign(static_cast<size_t>(length), 0.0f);
    decoded.right.assign(static_cast<size_t>(length), 0.0f);
    decoded.status = decodeSampleTable(decoded.left.data(), decoded.right.data(), length, table, words);
    return decoded;
}

// Sums the squares over from <= i < to, in double because a row can have more than 300000 small
// terms.
double energy(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return sum;
}

// Seconds until the remaining energy (backward integration) falls 30 dB.
double secondsToMinus30Db(const std::vector<float>& x)
{
    const double total = energy(x, 0, x.size());
    double remaining = total;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        // 1e-3 of the energy is -30 dB. The test comes before the subtraction, so i is the number
        // of samples already taken off. An all-zero response never gets below its total of 0 and
        // returns its full length.
        if (remaining < total * 1e-3)
            return static_cast<double>(i) / kSillanSpaceImpulseRate;
        remaining -= static_cast<double>(x[i]) * x[i];
    }
    return static_cast<double>(x.size()) / kSillanSpaceImpulseRate;
}
} // namespace

TEST(SillanSpaceImpulses, EveryRowIsAStereoTableOfItsListedLengthThatDecodes)
{
    ASSERT_EQ(kSillanSpaceImpulseCount, 25);
    for (int row = 0; row < kSillanSpaceImpulseCount; ++row)
    {
        SCOPED_TRACE(row);
        std::size_t words = 0;
        const std::uint32_t* table = sillanSpaceImpulseTable(row, words);
        ASSERT_NE(table, nullptr);
        // Must hold before table[0] is read below, hence an ASSERT that ends the test.
        ASSERT_GE(words, static_cast<std::size_t>(kSampleTableHeaderWords));
        EXPECT_EQ(table[0], kSampleTableMidSide);
        EXPECT_EQ(sampleTableLength(table, words), sillanSpaceImpulseLength(row));
        const DecodedRow decoded = decodeRow(row);
        EXPECT_EQ(decoded.status, SampleTableStatus::ok) << sampleTableStatusText(decoded.status);
    }
    // Lengths in samples per channel, in row order. The loop above only shows that the header and
    // the length function agree; this list pins the values themselves.
    const int listed[25] = {8378,  5956,   8891,   8091,   6834,  9102,   9529,   9755,  7114,
                            7225,  7463,   8360,   6987,   4677,  4377,   176401, 99831, 176401,
                            14314, 264600, 321087, 174597, 97020, 176400, 123480};
    for (int row = 0; row < 25; ++row)
        EXPECT_EQ(sillanSpaceImpulseLength(row), listed[row]) << "row " << row;
}

TEST(SillanSpaceImpulses, RowsOutsideTheTableHaveNoData)
{
    for (int row : {-1, 25, 1000})
    {
        // Starts at a value other than 0, so the check shows that the call itself clears the
        // count.
        std::size_t words = 99;
        EXPECT_EQ(sillanSpaceImpulseTable(row, words), nullptr);
        EXPECT_EQ(words, 0u);
        EXPECT_EQ(sillanSpaceImpulseLength(row), 0);
    }
}

// The wet responses: decorrelated channels of equal energy, silent at the end,
// short spaces dying within a fraction of a second and the long rows ringing on.
TEST(SillanSpaceImpulses, ResponsesAreDecorrelatedLevelMatchedAndDecay)
{
    double firstEnergy = 0.0;
    for (int row = 0; row < kSillanSpaceImpulseCount; ++row)
    {
        SCOPED_TRACE(row);
        const DecodedRow decoded = decodeRow(row);
        ASSERT_EQ(decoded.status, SampleTableStatus::ok);
        const std::size_t n = decoded.left.size();

        // Divided by the root of both energies this becomes the correlation at zero lag, between 0
        // for unrelated channels and 1 for equal ones. The level of the row drops out.
        double cross = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            cross += static_cast<double>(decoded.left[i]) * decoded.right[i];
        const double left = energy(decoded.left, 0, n);
        const double right = energy(decoded.right, 0, n);
        EXPECT_LT(std::fabs(cross) / std::sqrt(left * right), 0.3) << "channels decorrelated";

        // Row 0 comes first and sets the reference for all later rows and for its own right
        // channel.
        if (row == 0)
            firstEnergy = left;
        EXPECT_NEAR(left / firstEnergy, 1.0, 0.01) << "every channel of every row has the same energy";
        EXPECT_NEAR(right / firstEnergy, 1.0, 0.01);

        for (const std::vector<float>* channel : {&decoded.left, &decoded.right})
        {
            const double head = energy(*channel, 0, n / 10);
            const double tail = energy(*channel, n - n / 10, n);
            EXPECT_LT(tail, head * 1e-4) << "the last tenth lies 40 dB below the first";
            EXPECT_EQ((*channel)[n - 1], 0.0f) << "the stored end is silent";
        }

        const double decay = secondsToMinus30Db(decoded.left);
        // A row past the short ones is held to the long decay only if it has more than 50000
        // samples; otherwise its decay time is not checked.
        if (row <= kSillanSpaceLastShortRow)
        {
            EXPECT_LT(decay, 0.15) << "a short space";
        }
        else if (n > 50000)
        {
            EXPECT_GT(decay, 0.6) << "a long reverberation";
        }
    }
}

TEST(SillanSpaceImpulses, TheBassOfAHallOutlastsItsTreble)
{
    for (int row : {15, 19, 20, 23})
    {
        SCOPED_TRACE(row);
        const DecodedRow decoded = decodeRow(row);
        ASSERT_EQ(decoded.status, SampleTableStatus::ok);
        // Complementary one-pole split at 300 Hz and a one-pole highpass at 5 kHz.
        std::vector<float> low(decoded.left.size()), high(decoded.left.size());
        // 1 - exp(-2 pi f / rate) is the share of the distance to the input that a one-pole
        // lowpass with corner f covers per sample.
        const float lowCoefficient = 1.0f - std::exp(-2.0f * 3.14159265f * 300.0f / kSillanSpaceImpulseRate);
        const float highCoefficient =
            1.0f - std::exp(-2.0f * 3.14159265f * 5000.0f / kSillanSpaceImpulseRate);
        float lowState = 0.0f, highState = 0.0f;
        for (std::size_t i = 0; i < decoded.left.size(); ++i)
        {
            lowState += (decoded.left[i] - lowState) * lowCoefficient;
            highState += (decoded.left[i] - highState) * highCoefficient;
            low[i] = lowState;
            // Taking the 5 kHz lowpass away from the input leaves the treble. The state must
            // already include this sample, so the update comes first.
            high[i] = decoded.left[i] - highState;
        }
        // Both times are measured against the band's own total energy, so it does not matter that
        // the bands differ in level. The bass must take at least 15 % longer.
        EXPECT_GT(secondsToMinus30Db(low), 1.15 * secondsToMinus30Db(high));
    }
}
