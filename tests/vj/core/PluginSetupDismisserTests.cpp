/*
 * Checks how replaced setups are kept sounding until they may go, and that they are deleted on the
 * message thread. dismiss() hands a setup to a dismisser with room for two, runBlock() lets it mix
 * the held setups onto an output, and SetupLifetimes tells whether a setup still exists. The
 * pointers from dismiss() may dangle at any time, so they are used only while the setup is known
 * to live.
 */
#include "TestSetup.h"

#include "vj/core/PluginSetupDismisser.h"

namespace vj::test
{
namespace
{
constexpr float rate = 48000.0f;

class DismisserTest : public ::testing::Test
{
protected:
    // The dismisser goes first because it may still hold setups; only then must none be alive.
    void TearDown() override
    {
        dismisser.reset();
        EXPECT_EQ(SetupLifetimes::get().numAlive(), 0u);
        EXPECT_EQ(SetupLifetimes::get().deathsOffMessageThread, 0);
    }

    /** Dismisses a stereo 48 kHz setup that adds its offset; answers it while it lives. */
    TestSetup* dismiss(float offset, bool retirable, float sampleRate = rate)
    {
        auto setup = makeStereoSetup(offset, sampleRate);
        setup->retirable = retirable;
        auto* raw = setup.get();
        dismisser->dismiss(std::move(setup));
        return raw;
    }

    /** Runs a block whose input and output start as the given constant; answers the first output sample. */
    float runBlock(int numSamples, float input = 0.0f)
    {
        // The outputs start with the input's value too, so the tests can see that the dismisser
        // adds to them instead of overwriting.
        in.assign((size_t)numSamples, input);
        out.assign((size_t)numSamples, input);
        outRight.assign((size_t)numSamples, input);
        const float* inputs[] = {in.data(), in.data()};
        float* outputs[] = {out.data(), outRight.data()};
        dismisser->process(inputs, outputs, numSamples, stereoLayout(), rate);
        return out[0];
    }

    bool alive(TestSetup* setup) { return SetupLifetimes::get().isAlive(setup); }

    std::unique_ptr<PluginSetupDismisser> dismisser = std::make_unique<PluginSetupDismisser>(2);
    std::vector<float> in, out, outRight;
};
} // namespace

TEST_F(DismisserTest, ASetupThatMayBeRetiredIsDeletedWithoutBeingProcessed)
{
    auto* setup = dismiss(1.0f, true);
    // Deleted within dismiss() itself, before any block ran.
    EXPECT_FALSE(alive(setup));
    EXPECT_EQ(runBlock(32), 0.0f);
    EXPECT_EQ(dismisser->getNumHeld(), 0);
}

TEST_F(DismisserTest, ADismissedSetupSoundsUntilItMayBeRetired)
{
    for (const bool silence : {true, false})
    {
        SCOPED_TRACE(silence ? "silent input" : "block input");
        dismisser->setSilenceFlag(silence);
        auto* setup = dismiss(1.0f, false);
        EXPECT_TRUE(setup->isDismissed());
        // With silence the sum is 0.5 already in the output plus the offset 1.0, so 1.5; otherwise
        // the setup also hears the input, giving 2.0.
        EXPECT_EQ(runBlock(32, 0.5f), 0.5f + 1.0f + (silence ? 0.0f : 0.5f));

        setup->retirable = true;
        for (int block = 0; block < 200 && alive(setup); ++block)
            runBlock(32);
        EXPECT_FALSE(alive(setup));
        EXPECT_EQ(runBlock(32, 0.5f), 0.5f);
    }
}

TEST_F(DismisserTest, WhenEveryEntryIsTakenTheEarliestDismissalMakesRoom)
{
    // Offsets 1, 2 and 4 give every combination its own sum, so 6 means the second and third
    // setups.
    auto* first = dismiss(1.0f, false);
    runBlock(32);
    auto* second = dismiss(2.0f, false);
    runBlock(32);
    auto* third = dismiss(4.0f, false);

    EXPECT_FALSE(alive(first));
    EXPECT_TRUE(alive(second));
    EXPECT_TRUE(alive(third));
    EXPECT_EQ(dismisser->getNumHeld(), 2);
    EXPECT_EQ(runBlock(32), 6.0f);
}

TEST_F(DismisserTest, ASetupThatNeverMayBeRetiredFinishesThirtySecondsAfterItsDismissal)
{
    auto* setup = dismiss(1.0f, false);
    // A block of 4800 samples lasts 0.1 s: 299 blocks make 29.9 s, and three more reach 30.2 s.
    for (int block = 0; block < 299; ++block)
        runBlock(4800);
    EXPECT_TRUE(alive(setup));
    for (int block = 0; block < 3; ++block)
        runBlock(4800);
    EXPECT_FALSE(alive(setup));
}

TEST_F(DismisserTest, ASetupForAnotherSampleRateFinishesAtOnce)
{
    auto* setup = dismiss(1.0f, false, 44100.0f);
    EXPECT_EQ(runBlock(32), 0.0f);
    EXPECT_FALSE(alive(setup));
}

TEST_F(DismisserTest, BlocksLongerThanTheBuffersAreProcessedInPieces)
{
    auto* setup = dismiss(1.0f, false);
    runBlock(20000);
    // 20000 samples take two calls at first; after prepare() allows that length, one call
    // suffices, so the total is 3.
    EXPECT_EQ(setup->engine.processCalls.load(), 2);
    EXPECT_EQ(out[19999], 1.0f);
    dismisser->prepare(2, 20000);
    runBlock(20000);
    EXPECT_EQ(setup->engine.processCalls.load(), 3);
}

} // namespace vj::test
