/*
 * Runs the enhancer models through the shared parameterised harness, then checks their gain laws,
 * limits, channel routing, meters and recovery with tests of their own. The table supplies one row
 * per harness run, while the later tests create models, set parameters, prepare them at 44.1 kHz
 * and send buffers through them. The models carry state from block to block, so a comparison uses
 * separate instances that get the same calls in the same order. Several TaviKindra tests loop over
 * Model 0 and 1, which select its four-band and compander engines.
 */
#include "ModelHarness.h"

#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/DBX180A.h"
#include "dsp/models/Dolby361.h"
#include "dsp/models/TaviKindra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using PD = ParameterDescriptor;
using model_render::Stereo;

// The four-band engine ignores its power switch (its owner decides what off means).
ModelRow ignoringTheSwitch(ModelRow row)
{
    row.runsWhenOff = true;
    return row;
}

// TaviKindra has two rows because its Model parameter picks the engine: the first leaves it at the
// default, the second sets it to 1. The second also leaves Compression out of its settings, since
// that control does not change the compander's output. Entries are positional, so a new one must
// go in the right place in each row.
const ModelRow kEnhancerRows[] = {
    ignoringTheSwitch({"Dolby361",
                       [] { return Dolby361::create(); },
                       ModelRow::kNoTypeId,
                       6,
                       false,
                       {{"Dry", "%", PD::kLinear, 0, 100},
                        {"Vocal Mod", nullptr, PD::kStepped, 0, 1},
                        {"Compression", "%", PD::kLinear, 0, 100},
                        {"Wet", "%", PD::kLinear, 0, 100},
                        {"Level", "dB", PD::kLinear, -15, 15}},
                       ModelRow::kNoOversampling,
                       {0},
                       {{Dolby361::kCompression, 100}, {Dolby361::kWet, 100}, {Dolby361::kLevel, 6}}}),
    {"DBX180A",
     [] { return DBX180A::create(); },
     ModelRow::kNoTypeId,
     6,
     false,
     {{"Dry", "%", PD::kLinear, 0, 100},
      {"Wet", "%", PD::kLinear, 0, 100},
      {"Compression", "%", PD::kLinear, 0, 100},
      {"Level", "dB", PD::kLinear, -15, 15}},
     ModelRow::kNoOversampling,
     {0},
     {{DBX180A::kCompression, 90}, {DBX180A::kWet, 100}, {DBX180A::kLevel, 6}}},
    {"TaviKindra",
     [] { return TaviKindra::create(); },
     TaviKindra::kTypeId,
     6,
     false,
     {{"Model", nullptr, PD::kStepped, 0, 1},
      {"Dry", "%", PD::kLinear, 0, 100},
      {"Wet", "%", PD::kLinear, 0, 100},
      {"Vocal Mod", nullptr, PD::kStepped, 0, 1},
      {"Compression", "%", PD::kLinear, 0, 100},
      {"Level", "dB", PD::kLinear, -15, 15}},
     ModelRow::kNoOversampling,
     {0},
     {{TaviKindra::kCompression, 100}, {TaviKindra::kWet, 100}, {TaviKindra::kLevel, 6}}},
    {"TaviKindraCompander",
     [] { return TaviKindra::create(); },
     TaviKindra::kTypeId,
     6,
     false,
     {{"Model", nullptr, PD::kStepped, 0, 1},
      {"Dry", "%", PD::kLinear, 0, 100},
      {"Wet", "%", PD::kLinear, 0, 100},
      {"Vocal Mod", nullptr, PD::kStepped, 0, 1},
      {"Compression", "%", PD::kLinear, 0, 100},
      {"Level", "dB", PD::kLinear, -15, 15}},
     ModelRow::kNoOversampling,
     {0},
     {{TaviKindra::kModel, 1}, {TaviKindra::kWet, 100}, {TaviKindra::kLevel, 6}}},
};
INSTANTIATE_TEST_SUITE_P(Enhancer, ModelHarness, ::testing::ValuesIn(kEnhancerRows), modelRowName);

// Converts an amplitude ratio to decibels, so 0.5 becomes about -6.02 and 10 becomes 20. The gain
// must be above zero, as the logarithm of zero is minus infinity.
double db(double gain)
{
    return 20.0 * std::log10(gain);
}

// Values are in each parameter's own units, such as 100 for a full percentage, and an empty list
// leaves the defaults. The caller owns the returned model.
template <typename Model>
std::unique_ptr<Model> makeStereo(std::initializer_list<std::pair<int, float>> settings)
{
    auto model = std::make_unique<Model>();
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    model->prepare(44100.0f, 2, 2);
    return model;
}

TEST(EnhancerDriveAndMakeUp, FollowTheCompressionControlOfEachEngine)
{
    struct Case
    {
        const char* engine;
        float compression;
        double driveDb;
        double makeUpDb;
    };
    // The expected points lie on straight lines in decibels. Dolby361 drive is -24 + 0.24 c and
    // its make-up 18 - 0.2 c, so 50 % gives -12 and 8; DBX180A uses -16 + 0.32 c and 9 - 0.18 c,
    // which cross zero together at 50 %.
    const Case cases[] = {
        {"Dolby361", 0, -24, 18}, {"Dolby361", 50, -12, 8}, {"Dolby361", 100, 0, -2},
        {"DBX180A", 0, -16, 9},   {"DBX180A", 50, 0, 0},    {"DBX180A", 100, 16, -9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.engine) + " at " + std::to_string(c.compression) + " %");
        float drive = 0.0f, makeUp = 0.0f;
        if (std::string(c.engine) == "Dolby361")
        {
            Dolby361 model;
            // Unity for both is not a point on the line, where 0 dB of drive comes with -2 dB of
            // make-up. A model whose Compression was never set therefore runs without either gain,
            // which the vocal mode test relies on.
            EXPECT_EQ(model.drive(), 1.0f) << "before the first setting";
            EXPECT_EQ(model.makeUp(), 1.0f);
            model.setParameter(Dolby361::kCompression, c.compression, false);
            drive = model.drive();
            makeUp = model.makeUp();
        }
        else
        {
            DBX180A model;
            model.setParameter(DBX180A::kCompression, c.compression, false);
            drive = model.drive();
            makeUp = model.makeUp();
        }
        EXPECT_NEAR(db(drive), c.driveDb, 1e-4);
        EXPECT_NEAR(db(makeUp), c.makeUpDb, 1e-4);
    }
    DBX180A halfway;
    halfway.setParameter(DBX180A::kCompression, 50, false);
    EXPECT_EQ(halfway.drive(), 1.0f) << "exactly unity at 50 %";
    EXPECT_EQ(halfway.makeUp(), 1.0f);
}

TEST(Dolby361, BandGainStaysBetweenOnePercentAndTenTimes)
{
    // Silence leaves every band at +20 dB; a loud band pushes the gain to its floor and no lower.
    Dolby361 model;
    model.prepare(44100.0f, 2, 2);
    for (int b = 0; b < 4; ++b)
        EXPECT_FLOAT_EQ(model.band(0, b).gain(), 10.0f) << "band " << b;

    for (bool fast : {false, true})
    {
        Dolby361::BandCompressor band;
        band.fast = fast;
        band.clipper.configure(1, 0.5f, -0.5f, 0.2f, -0.2f);
        band.prepare(44100.0f);
        float lowest = 10.0f;
        for (int b = 0; b < 200; ++b)
        {
            SampleBlock block;
            // Alternating signs keep the magnitude at 4.0 on every sample, eight times the clipper
            // limit of 0.5.
            for (int n = 0; n < kBlockSize; ++n)
                block[n] = (n % 2 == 0 ? 4.0f : -4.0f);
            band.process(block);
            lowest = std::min(lowest, band.gain());
            for (int n = 0; n < kBlockSize; ++n)
                ASSERT_LE(std::fabs(block[n]), 0.5f) << "the band clipper limits to 0.5";
        }
        // Exact equality proves two things: the gain got down to 0.01, which is -40 dB, within the
        // 200 blocks, and it went no lower in between.
        EXPECT_EQ(lowest, 0.01f) << (fast ? "fast" : "slow");
    }
}

TEST(Dolby361, ProcessesTheSameSwitchedOffAsOn)
{
    const Stereo input = model_render::noise(0.5f, 8192, 2);
    Dolby361 on, off;
    for (Dolby361* model : {&on, &off})
        model->setParameter(Dolby361::kCompression, 80, false);
    off.setPower(0);
    const Stereo processed = model_render::renderBlocks(on, input);
    // Two models that both passed the input through would also match each other, so the processing
    // has to be shown first.
    EXPECT_NE(processed, input);
    EXPECT_EQ(model_render::renderBlocks(off, input), processed);
}

TEST(Dolby361, VocalModKeepsOnlyTheHighBands)
{
    // With the wet path alone, a 200 Hz tone lives in the mid band, which vocal mode drops.
    auto full = makeStereo<Dolby361>({{Dolby361::kDry, 0}, {Dolby361::kWet, 100}});
    auto vocal = makeStereo<Dolby361>({{Dolby361::kDry, 0}, {Dolby361::kWet, 100}, {Dolby361::kVocalMod, 1}});
    // Compression was left unset in both models, so the make-up stays at unity and does not shift
    // either measured gain.
    const double fullDb = model_render::gainDbAt(*full, 200.0f, 44100.0f);
    const double vocalDb = model_render::gainDbAt(*vocal, 200.0f, 44100.0f);
    EXPECT_GT(fullDb - vocalDb, 3.0) << "the processed bands add to the input in full mode";
    EXPECT_NEAR(vocalDb, db(0.5), 1.0) << "vocal mode leaves the input at half the wet gain, make-up 1";
}

TEST(EnhancerEngines, WithOneOutputChannelWriteOnlyTheFirst)
{
    auto check = [](TEffect& model)
    {
        model.prepare(44100.0f, 1, 1);
        SampleBlock in[2], out[2];
        in[0].fill(SampleBlock::kFillNoise);
        in[1].fill(SampleBlock::kFillNoise);
        for (int n = 0; n < kBlockSize; ++n)
            out[1][n] = 123.0f;
        model.process(out, in, 0);
        for (int n = 0; n < kBlockSize; ++n)
            ASSERT_EQ(out[1][n], 123.0f) << n;
        // A model that wrote nothing at all would also keep the 123 marker intact, so the first
        // output has to carry sound.
        EXPECT_GT(blockPeak(out[0]), 0.0f);
    };
    Dolby361 fourBand;
    DBX180A compander;
    SCOPED_TRACE("Dolby361");
    check(fourBand);
    SCOPED_TRACE("DBX180A");
    check(compander);
}

TEST(EnhancerEngines, RecoverFromNonFiniteInput)
{
    const float poison[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float bad : poison)
        for (int engine = 0; engine < 2; ++engine)
        {
            SCOPED_TRACE(std::string(engine == 0 ? "Dolby361 " : "DBX180A ") + std::to_string(bad));
            auto model = TaviKindra::create();
            model->setParameter(TaviKindra::kModel, static_cast<float>(engine), false);
            model->prepare(44100.0f, 2, 2);
            Stereo input = model_render::sine(1000.0f, 0.3f, 44100.0f, 8192);
            input.first[100] = input.second[100] = bad;
            const Stereo out = model_render::renderBlocks(*model, input);
            // The checks begin 3996 samples after the bad one, about 91 ms, so the engines may
            // take some time to recover.
            for (int n = 4096; n < 8192; ++n)
            {
                ASSERT_TRUE(std::isfinite(out.first[n])) << n;
                ASSERT_TRUE(std::isfinite(out.second[n])) << n;
            }
            // Ten samples are 0.23 of a period at 1000 Hz, so the two points cannot both fall on a
            // zero crossing. Silence would pass the finite check above, hence this one.
            EXPECT_GT(std::fabs(out.first[8000]) + std::fabs(out.first[8010]), 0.0f) << "sound returns";
        }
}

TEST(DBX180A, LogLevelNeverFallsBelowItsFloor)
{
    DBX180A model;
    model.prepare(44100.0f, 2, 2);
    const float ceiling = std::exp(2.5f);
    EXPECT_FLOAT_EQ(model.encoder(0).gain, ceiling) << "after reset";
    const Stereo input = model_render::sine(1000.0f, 0.5f, 44100.0f, 22050);
    Stereo signalThenSilence{input.first, input.second};
    // Half a second of tone is padded with zeros to two seconds, which leaves 1.5 s for the gain
    // to climb back.
    signalThenSilence.first.resize(88200, 0.0f);
    signalThenSilence.second.resize(88200, 0.0f);
    SampleBlock in[2], out[2];
    float highest = 0.0f, lowestLog = 0.0f;
    for (int start = 0; start + kBlockSize <= 88200; start += kBlockSize)
    {
        // Blocks are fed by hand so the encoder can be inspected after each one, and a brief
        // excursion is caught as well as the final state.
        for (int n = 0; n < kBlockSize; ++n)
        {
            in[0][n] = signalThenSilence.first[start + n];
            in[1][n] = signalThenSilence.second[start + n];
        }
        model.process(out, in, 0);
        highest = std::max(highest, model.encoder(0).gain);
        lowestLog = std::min(lowestLog, model.encoder(0).logLevel);
    }
    EXPECT_LT(model.encoder(0).gain, ceiling * 1.0001f);
    EXPECT_GE(lowestLog, DBX180A::kFloorLogLevel);
    EXPECT_LE(highest, ceiling * 1.0001f);
    EXPECT_NEAR(model.encoder(0).gain, ceiling, 0.05f) << "silence returns the gain to its ceiling";
}

TEST(DBX180A, CompressesTwoToOneInDecibels)
{
    // Steady sines 20 dB apart, both above the detector floor, give wet outputs about 10 dB apart.
    auto quiet = makeStereo<DBX180A>({{DBX180A::kDry, 0}, {DBX180A::kWet, 100}});
    auto loud = makeStereo<DBX180A>({{DBX180A::kDry, 0}, {DBX180A::kWet, 100}});
    const Stereo quietOut =
        model_render::renderBlocks(*quiet, model_render::sine(1000.0f, 0.1f, 44100.0f, 44100));
    const Stereo loudOut =
        model_render::renderBlocks(*loud, model_render::sine(1000.0f, 1.0f, 44100.0f, 44100));
    double q = 0.0, l = 0.0;
    for (int n = 22050; n < 44100; ++n)
    {
        q += double(quietOut.first[n]) * quietOut.first[n];
        l += double(loudOut.first[n]) * loudOut.first[n];
    }
    // The sums are energies, so the factor is 10 and not 20. A 2:1 ratio turns the 20 dB step into
    // 10 dB, an energy ratio of 10, where a linear path would give 100.
    EXPECT_NEAR(10.0 * std::log10(l / q), 10.0, 1.0);
}

TEST(DBX180A, OnlyTheFirstChannelFeedsTheMeter)
{
    auto model = makeStereo<DBX180A>({});
    // The first channel is silent and the second holds the tone, so a meter that also listened to
    // the second would move.
    Stereo input{std::vector<float>(8192, 0.0f), model_render::sine(1000.0f, 0.5f, 44100.0f, 8192).second};
    model_render::renderBlocks(*model, input);
    EXPECT_EQ(model->getMeterValue(0), -10000.0f);
    input.first = input.second;
    model_render::renderBlocks(*model, input);
    EXPECT_GT(model->getMeterValue(0), -40.0f);
    EXPECT_EQ(model->getMeterValue(7), model->getMeterValue(0)) << "every index reads the same meter";
}

TEST(TaviKindra, StartsOnTheFourBandEngine)
{
    TaviKindra model;
    EXPECT_EQ(model.engine(), TaviKindra::kFourBandEngine);
    model.prepare(44100.0f, 2, 2);
    // Neither model gets a setting, so exact equality also requires the defaults of TaviKindra to
    // have the same effect as those of Dolby361.
    Dolby361 reference;
    reference.prepare(44100.0f, 2, 2);
    const Stereo input = model_render::noise(0.3f, 4096, 9);
    EXPECT_EQ(model_render::renderBlocks(model, input), model_render::renderBlocks(reference, input));
}

// A position of 50 % is 0.5, and its square 0.25 is the gain, so a sample of 0.4 comes out as 0.1.
TEST(TaviKindra, DrySendsTheSquareOfItsPositionToBothEngines)
{
    // With Wet at 0 an engine's output is its dry share of the input.
    for (int engine = 0; engine < 2; ++engine)
    {
        SCOPED_TRACE(engine);
        auto model = makeStereo<TaviKindra>(
            {{TaviKindra::kModel, float(engine)}, {TaviKindra::kWet, 0}, {TaviKindra::kDry, 50}});
        const Stereo input = model_render::noise(0.5f, 1024, 4);
        const Stereo out = model_render::renderBlocks(*model, input);
        for (int n = 0; n < 1024; ++n)
            ASSERT_NEAR(out.first[n], 0.25f * input.first[n], 1e-6f) << n;
    }
}

TEST(TaviKindra, CompressionReachesOnlyTheFourBandEngine)
{
    const Stereo input = model_render::noise(0.3f, 8192, 6);
    for (int engine = 0; engine < 2; ++engine)
    {
        SCOPED_TRACE(engine);
        auto gentle =
            makeStereo<TaviKindra>({{TaviKindra::kModel, float(engine)}, {TaviKindra::kCompression, 0}});
        auto hard =
            makeStereo<TaviKindra>({{TaviKindra::kModel, float(engine)}, {TaviKindra::kCompression, 100}});
        // The two renders must differ for the four-band engine and match bit for bit for the
        // compander, so one flag covers both directions.
        const bool same =
            model_render::renderBlocks(*gentle, input) == model_render::renderBlocks(*hard, input);
        EXPECT_EQ(same, engine == TaviKindra::kCompanderEngine);
    }
}

TEST(TaviKindra, ReselectingTheSameEngineResetsNothing)
{
    const Stereo input = model_render::noise(0.3f, 4096, 8);
    for (int engine = 0; engine < 2; ++engine)
    {
        SCOPED_TRACE(engine);
        auto reselected = makeStereo<TaviKindra>({{TaviKindra::kModel, float(engine)}});
        auto untouched = makeStereo<TaviKindra>({{TaviKindra::kModel, float(engine)}});
        // Both models first build up the same history. Without it, a reset would leave no trace in
        // the output.
        model_render::renderBlocks(*reselected, input);
        model_render::renderBlocks(*untouched, input);
        reselected->setParameter(TaviKindra::kModel, float(engine), false);
        EXPECT_EQ(model_render::renderBlocks(*reselected, input),
                  model_render::renderBlocks(*untouched, input));
        // A detour through the other engine must clear that history, so the result equals that of
        // a model that has rendered nothing.
        auto switched = makeStereo<TaviKindra>({{TaviKindra::kModel, float(engine)}});
        model_render::renderBlocks(*switched, input);
        switched->setParameter(TaviKindra::kModel, float(1 - engine), false);
        switched->setParameter(TaviKindra::kModel, float(engine), false);
        auto fresh = makeStereo<TaviKindra>({{TaviKindra::kModel, float(engine)}});
        EXPECT_EQ(model_render::renderBlocks(*switched, input), model_render::renderBlocks(*fresh, input))
            << "selecting an engine again resets it";
    }
}

TEST(TaviKindra, LevelScalesTheEngineOutput)
{
    const Stereo input = model_render::noise(0.3f, 2048, 2);
    for (int engine = 0; engine < 2; ++engine)
    {
        // Level stays at its default here, which must mean 0 dB for the ratio below to hold. In
        // the other model 6 dB is 10^(6/20) = 10^0.3, about 1.995.
        auto unity = makeStereo<TaviKindra>({{TaviKindra::kModel, float(engine)}});
        auto boosted = makeStereo<TaviKindra>({{TaviKindra::kModel, float(engine)}, {TaviKindra::kLevel, 6}});
        const Stereo a = model_render::renderBlocks(*unity, input);
        const Stereo b = model_render::renderBlocks(*boosted, input);
        for (int n = 0; n < 2048; n += 97)
            EXPECT_NEAR(b.second[n], a.second[n] * std::pow(10.0f, 0.3f), 1e-5f) << engine << " " << n;
    }
}
} // namespace
