// Non-finite input never poisons the output that follows it, in every dynamics model.
#include "ModelHarness.h"

#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/AltecCompr.h"
#include "dsp/models/Urei1176.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct RecoveryCase
{
    const char* name;
    // A factory instead of an instance, so that the NaN run and the infinity run each get a fresh
    // model and neither inherits state from the other.
    std::function<std::unique_ptr<TEffect>()> create;
    std::vector<std::pair<int, float>> settings;
};

const RecoveryCase kCases[] = {
    {"AltecCompr", [] { return AltecCompr::create(); }, {{AltecCompr::kSustain, 24}}},
    {"Urei1176", [] { return Urei1176::create(); }, {{Urei1176::kInput, -6}, {Urei1176::kParallel, 50}}},
    {"Urei1176 at 4x",
     [] { return Urei1176::create(); },
     {{Urei1176::kOversampling, 2}, {Urei1176::kMode, 1}}},
};

// Each case runs four stages: a normal block, a block with one bad sample per channel, eight
// blocks of grace, and a hundred blocks in which every output sample must be finite.
TEST(DynamicsModels, RecoverFromNaNAndInfiniteInputWithinAFewBlocks)
{
    for (const RecoveryCase& c : kCases)
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        {
            SCOPED_TRACE(std::string(c.name) + (std::isnan(bad) ? " NaN" : " infinity"));
            auto model = c.create();
            for (const auto& [index, value] : c.settings)
                model->setParameter(index, value, false);
            SampleBlock in[2], out[2];
            in[0].fill(SampleBlock::kFillNoise);
            in[1].fill(SampleBlock::kFillNoise);
            // Gives the model signal in its state before the bad samples arrive.
            model->process(out, in, 0);
            in[0][7] = bad;
            in[1][3] = bad;
            model->process(out, in, 0);
            in[0].fill(SampleBlock::kFillNoise);
            in[1].fill(SampleBlock::kFillNoise);
            // Output during these eight blocks is not looked at; this is the time a model may take
            // to recover.
            for (int b = 0; b < 8; ++b)
                model->process(out, in, 0);
            for (int b = 0; b < 100; ++b)
            {
                model->process(out, in, 0);
                for (int ch = 0; ch < 2; ++ch)
                    for (int n = 0; n < kBlockSize; ++n)
                        ASSERT_TRUE(std::isfinite(out[ch][n])) << "block " << b;
            }
            // Silence is finite too, so the last block must also contain something other than
            // zeros.
            float peak = 0.0f;
            for (int n = 0; n < kBlockSize; ++n)
                peak = std::max(peak, std::fabs(out[0][n]));
            EXPECT_GT(peak, 0.0f) << "the model still passes signal";
        }
}
} // namespace
