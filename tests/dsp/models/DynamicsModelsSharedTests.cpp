// What every dynamics model shares: recovery from non-finite input and external keys.
#include "ModelHarness.h"

#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/AltecCompr.h"
#include "dsp/models/DynamicsLA2A.h"
#include "dsp/models/DynamicsSSL4000.h"
#include "dsp/models/TTDynamicsLA2A.h"
#include "dsp/models/TTDynamicsLA3A.h"
#include "dsp/models/TTDynamicsSSL4000.h"
#include "dsp/models/Urei1176.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// One model with the settings it is tried at. The factory is called anew for both bad values, so
// damage done by one cannot carry over to the other.
struct RecoveryCase
{
    const char* name;
    std::function<std::unique_ptr<TEffect>()> create;
    std::vector<std::pair<int, float>> settings;
};

// Some models appear twice, so that oversampled and mid/side processing, which may carry state of
// their own, are put through the same recovery.
const RecoveryCase kCases[] = {
    {"AltecCompr", [] { return AltecCompr::create(); }, {{AltecCompr::kSustain, 24}}},
    {"Urei1176", [] { return Urei1176::create(); }, {{Urei1176::kInput, -6}, {Urei1176::kParallel, 50}}},
    {"DynamicsLA2A",
     [] { return DynamicsLA2A::create(); },
     {{DynamicsLA2A::kPeakReduction, 80}, {DynamicsLA2A::kParallel, 50}}},
    {"DynamicsLA2A at 2x",
     [] { return DynamicsLA2A::create(); },
     {{DynamicsLA2A::kOversampling, 1}, {DynamicsLA2A::kMidSideMode, 1}}},
    {"DynamicsSSL4000",
     [] { return DynamicsSSL4000::create(); },
     {{DynamicsSSL4000::kThreshold, -15}, {DynamicsSSL4000::kParallel, 50}}},
    {"DynamicsSSL4000 mid/side",
     [] { return DynamicsSSL4000::create(); },
     {{DynamicsSSL4000::kMode, 1}, {DynamicsSSL4000::kRelease, 1}}},
    {"TTDynamicsLA2A", [] { return TTDynamicsLA2A::create(); }, {{TTDynamicsLA2A::kPeakReduction, 80}}},
    {"Urei1176 at 4x",
     [] { return Urei1176::create(); },
     {{Urei1176::kOversampling, 2}, {Urei1176::kMode, 1}}},
};

// The models run as created, with settings applied but without a call to prepare. SCOPED_TRACE
// adds the model's name and the kind of bad value to a failure inside the loops.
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
            model->process(out, in, 0);
            // The bad value sits at a different sample in each channel, and the rest of the block
            // stays ordinary noise.
            in[0][7] = bad;
            in[1][3] = bad;
            model->process(out, in, 0);
            // The input must be clean again before the grace blocks, or the bad samples would be
            // fed in anew with each one.
            in[0].fill(SampleBlock::kFillNoise);
            in[1].fill(SampleBlock::kFillNoise);
            for (int b = 0; b < 8; ++b)
                model->process(out, in, 0);
            for (int b = 0; b < 100; ++b)
            {
                model->process(out, in, 0);
                for (int ch = 0; ch < 2; ++ch)
                    for (int n = 0; n < kBlockSize; ++n)
                        ASSERT_TRUE(std::isfinite(out[ch][n])) << "block " << b;
            }
            float peak = 0.0f;
            for (int n = 0; n < kBlockSize; ++n)
                peak = std::max(peak, std::fabs(out[0][n]));
            EXPECT_GT(peak, 0.0f) << "the model still passes signal";
        }
}

// Runs the same quiet tone twice, without and with a loud key, and compares the gain reduction
// reached at the end. A quiet programme must cause almost none alone and at least 3 dB more once
// the key is connected.
TEST(DynamicsModels, AnExternalKeyDrivesTheReductionOfAQuietProgramme)
{
    struct KeyCase
    {
        const char* name;
        std::function<std::unique_ptr<TEffect>()> create;
        std::vector<std::pair<int, float>> settings;
    };
    // TTDynamicsLA3A and TTDynamicsSSL4000 are addressed with the indices of DynamicsLA2A and
    // DynamicsSSL4000, while TTDynamicsLA2A has indices of its own. A change to the parameter
    // order of the two base models therefore reaches these rows too.
    const KeyCase cases[] = {
        {"Urei1176", [] { return Urei1176::create(); }, {{Urei1176::kInput, -6}, {Urei1176::kParallel, 100}}},
        {"DynamicsLA2A",
         [] { return DynamicsLA2A::create(); },
         {{DynamicsLA2A::kPeakReduction, 80}, {DynamicsLA2A::kParallel, 100}}},
        {"TTDynamicsLA3A",
         [] { return TTDynamicsLA3A::create(); },
         {{DynamicsLA2A::kPeakReduction, 80}, {DynamicsLA2A::kParallel, 100}}},
        {"TTDynamicsLA2A",
         [] { return TTDynamicsLA2A::create(); },
         {{TTDynamicsLA2A::kPeakReduction, 80}, {TTDynamicsLA2A::kParallel, 100}}},
        {"DynamicsSSL4000",
         [] { return DynamicsSSL4000::create(); },
         {{DynamicsSSL4000::kThreshold, -15}, {DynamicsSSL4000::kParallel, 100}}},
        {"TTDynamicsSSL4000",
         [] { return TTDynamicsSSL4000::create(); },
         {{DynamicsSSL4000::kThreshold, -15}, {DynamicsSSL4000::kParallel, 100}}},
    };
    for (const KeyCase& c : cases)
    {
        float reductionDb[2] = {};
        // The number of key channels doubles as the index into reductionDb.
        for (int keys : {0, 1})
        {
            auto model = c.create();
            for (const auto& [index, value] : c.settings)
                model->setParameter(index, value, false);
            // The first two blocks carry the programme and the third the key. The key is filled in
            // both runs, so the count passed to process is the only difference between them.
            SampleBlock in[3], out[2];
            for (int b = 0; b < 700; ++b)
            {
                for (int n = 0; n < kBlockSize; ++n)
                {
                    // The phase is computed from the running sample number, so the tone continues
                    // without a jump from block to block.
                    const float phase = static_cast<float>(b * kBlockSize + n) * 0.142f;
                    in[0][n] = in[1][n] = 0.01f * std::sin(phase);
                    in[2][n] = 0.9f * std::sin(phase);
                }
                model->process(out, in, keys);
                // Overwritten in each block, which leaves the reading after block 700, when the
                // reduction has had time to build up.
                reductionDb[keys] = model->getMeterValue(0);
            }
        }
        EXPECT_GT(reductionDb[0], -0.5f) << c.name << ": a -40 dBFS programme alone";
        // Reduction reads as negative decibels, so more reduction is a smaller number: from 0 dB
        // without the key it has to fall below -3 dB.
        EXPECT_LT(reductionDb[1], reductionDb[0] - 3.0f) << c.name << ": keyed by a -1 dBFS tone";
    }
}
} // namespace
