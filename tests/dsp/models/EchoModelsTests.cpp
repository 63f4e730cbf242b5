/*
 * Tests two drum echo models and the noise table by rendering short signals and comparing the
 * result with figures worked out by hand. A table of rows feeds the shared model harness, and the
 * tests after it cover behaviour specific to these models. Most of those build a prepared echo at
 * 44.1 kHz, send in an impulse, noise or a sine, and look for peaks near the sample where an echo
 * is due. Others set controls and read the head sets or filter sections directly, without
 * rendering. Head sets 0 and 1 carry the top controls and set 2 the bottom ones, which is why the
 * expectations come in pairs.
 */
#include "ModelHarness.h"

#include "dsp/models/BinsonEchorec.h"
#include "dsp/models/QRVEchorec.h"
#include "dsp/models/TapeNoiseLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using PD = ParameterDescriptor;
using E = BinsonEchorec;
using Q = QRVEchorec;
using model_render::Stereo;

// Each row gives a control's name, unit, scale and range in its own units, with nullptr where
// there is no unit. The top and bottom blocks share one layout: feedback, selector, four play
// switches, four record switches. The tests rely on such runs when they reach head k through an
// offset, as in kPlay1Top + 2 for head 3.
std::vector<DescriptorExpectation> echoParameters()
{
    std::vector<DescriptorExpectation> rows = {
        {"In Level", "dB", PD::kLinear, -15, 15},
        {"Mix", nullptr, PD::kLinear, 0, 10},
        {"Out Level", "dB", PD::kLinear, -15, 15},
        {"Time", "s", PD::kLogarithmic, 0.07f, 1.3f},
        {"sync_speed", nullptr, PD::kStepped, 0, 10},
        {"sync_onoff", nullptr, PD::kStepped, 0, 1},
        {"Feedback Top", nullptr, PD::kLinear, 0, 10},
        {"Selector Top", nullptr, PD::kStepped, 0, 2},
        {"Play 1 Top", nullptr, PD::kStepped, 0, 1},
        {"Play 2 Top", nullptr, PD::kStepped, 0, 1},
        {"Play 3 Top", nullptr, PD::kStepped, 0, 1},
        {"Play 4 Top", nullptr, PD::kStepped, 0, 1},
        {"Rec 1 Top", nullptr, PD::kStepped, 0, 1},
        {"Rec 2 Top", nullptr, PD::kStepped, 0, 1},
        {"Rec 3 Top", nullptr, PD::kStepped, 0, 1},
        {"Rec 4 Top", nullptr, PD::kStepped, 0, 1},
        {"2nd Time Mult", "x", PD::kLogarithmic, 0.5f, 2},
        {"Feedback Bot", nullptr, PD::kLinear, 0, 10},
        {"Selector Bot", nullptr, PD::kStepped, 0, 2},
        {"Play 1 Bot", nullptr, PD::kStepped, 0, 1},
        {"Play 2 Bot", nullptr, PD::kStepped, 0, 1},
        {"Play 3 Bot", nullptr, PD::kStepped, 0, 1},
        {"Play 4 Bot", nullptr, PD::kStepped, 0, 1},
        {"Rec 1 Bot", nullptr, PD::kStepped, 0, 1},
        {"Rec 2 Bot", nullptr, PD::kStepped, 0, 1},
        {"Rec 3 Bot", nullptr, PD::kStepped, 0, 1},
        {"Rec 4 Bot", nullptr, PD::kStepped, 0, 1},
        {"Tone", nullptr, PD::kLinear, -10, 10},
        {"Stereo Mode", nullptr, PD::kStepped, 0, 2},
        {"Wow", nullptr, PD::kLinear, 0, 10},
        {"EQon", nullptr, PD::kStepped, 0, 1},
        {"EQ1 Gain", nullptr, PD::kLinear, -15, 15},
        {"EQ1 Freq", nullptr, PD::kLogarithmic, 40, 5000},
        {"EQ1 Q", nullptr, PD::kLogarithmicWithEnds, 0.2f, 20},
        {"EQ2 Gain", nullptr, PD::kLinear, -15, 15},
        {"EQ2 Freq", nullptr, PD::kLogarithmic, 200, 20000},
        {"EQ2 Q", nullptr, PD::kLogarithmicWithEnds, 0.2f, 20},
        {"Stereo hide/show", nullptr, PD::kStepped, 0, 1},
        {"Noise", nullptr, PD::kLinear, 0, 10},
    };
    return rows;
}

// Feedback, every head, both sets, EQ, tone, wow and noise.
const std::vector<std::pair<int, float>> kEchoEveryStageOn = {
    {E::kFeedbackTop, 5},    {E::kSelectorTop, 1}, {E::kPlay1Top, 1},
    {E::kPlay1Top + 2, 1},   {E::kRec1Top + 1, 1}, {E::kFeedbackBottom, 4},
    {E::kSelectorBottom, 2}, {E::kRec1Bottom, 1},  {E::kTone, 4},
    {E::kStereoMode, 2},     {E::kWow, 6},         {E::kEqOn, 1},
    {E::kEq1Gain, 6},        {E::kEq2Gain, -4},    {E::kStereoHideShow, 1},
    {E::kNoise, 3},          {E::kMix, 5}};

// Switched off, both echoes keep their heads running so the tail decays.
ModelRow runningWhenOff(ModelRow row)
{
    // The row arrives by value, so the flag is set on a copy and the table entry can be written as
    // a plain braced list inside the call.
    row.runsWhenOff = true;
    return row;
}

// The creation lambdas let a test build a fresh model from its row, so delay contents and meters
// need not leak from one test into another.
const ModelRow kEchoRows[] = {
    runningWhenOff({"BinsonEchorec",
                    [] { return BinsonEchorec::create(); },
                    E::kTypeId,
                    6,
                    true,
                    echoParameters(),
                    ModelRow::kNoOversampling,
                    {0},
                    kEchoEveryStageOn,
                    0.01f}),
    runningWhenOff({"QRVEchorec",
                    [] { return QRVEchorec::create(); },
                    ModelRow::kNoTypeId,
                    6,
                    true,
                    {{"Swell", nullptr, PD::kLinear, 0, 10},
                     {"Time", "s", PD::kLogarithmic, 0.07f, 1.3f},
                     {"sync_speed", nullptr, PD::kStepped, 0, 10},
                     {"sync_onoff", nullptr, PD::kStepped, 0, 1},
                     {"Selector", nullptr, PD::kStepped, 0, 2},
                     {"Switch", nullptr, PD::kStepped, 0, 11},
                     {"Mix", nullptr, PD::kLinear, 0, 10},
                     {"Out Level", "dB", PD::kLinear, -15, 15}},
                    ModelRow::kNoOversampling,
                    {0},
                    {{Q::kSwell, 6}, {Q::kSelector, 2}, {Q::kSwitch, 9}, {Q::kMix, 5}},
                    1e-6f}),
};
// Every row becomes one parameter of the harness tests, so adding a model to the shared checks
// only takes a new row above.
INSTANTIATE_TEST_SUITE_P(DrumEcho, ModelHarness, ::testing::ValuesIn(kEchoRows), modelRowName);

// Settings go in before prepare(), and the final false means that values are given in the
// control's units, not as a 0 to 1 position. The sample positions in the tests depend on the 44100
// Hz used here: the default period of 0.301 s is 0.301 x 44100 = 13274 samples. Controls that are
// not listed keep their defaults, and several tests count on head 4 being the one that plays by
// default.
std::unique_ptr<E> makeEcho(std::initializer_list<std::pair<int, float>> settings)
{
    auto model = std::make_unique<E>();
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    model->prepare(44100.0f, 2, 2);
    return model;
}

// Both channels carry the same single sample of 0.5 and are zero elsewhere. The position must lie
// below the length, since it is used as an index unchecked.
Stereo impulseAt(int position, int length)
{
    Stereo s{std::vector<float>(length), std::vector<float>(length)};
    s.first[position] = s.second[position] = 0.5f;
    return s;
}

// The position of the largest |sample| in [from, to).
int peakIn(const std::vector<float>& x, int from, int to)
{
    // Starting at `from` gives an empty range a defined answer, and the strict comparison below
    // keeps the earliest of equal peaks. The caller must keep the whole range inside the vector.
    int best = from;
    for (int n = from; n < to; ++n)
        if (std::fabs(x[n]) > std::fabs(x[best]))
            best = n;
    return best;
}

// An echo never lands on an exact sample because wow and the signal path shift it, so tests
// measure the peak over a window of a few hundred samples instead of reading one position.
float peakLevel(const std::vector<float>& x, int from, int to)
{
    return std::fabs(x[peakIn(x, from, to)]);
}

TEST(BinsonEchorec, LimitsEveryPeriodToTheDrum)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, float>> settings;
        float tempo;
        // The expected periods in seconds, for the two top sets and for the bottom set.
        float top, bottom;
    };
    // The raw period is held to limits that differ slightly between the sets. Doubling 1.3 s gives
    // 2.6 s, cut to 1.35 s, and halving 0.07 s gives 0.035 s, raised to 0.07 s. Synced, three
    // quarter notes at 60 bpm last 3 s, cut to 1.36 s on top but 1.35 s below; a sixteenth at 300
    // bpm lasts 0.05 s, raised to 0.07 s; a half at 100 bpm lasts 1.2 s and passes unchanged.
    const Case cases[] = {
        {"defaults", {}, 120, 0.301f, 0.301f},
        {"longest time doubled for the bottom",
         {{E::kTime, 1.3f}, {E::kSecondTimeMult, 2}},
         120,
         1.3f,
         1.35f},
        {"shortest time halved for the bottom",
         {{E::kTime, 0.07f}, {E::kSecondTimeMult, 0.5f}},
         120,
         0.07f,
         0.07f},
        {"three quarters at 60 bpm", {{E::kSyncOn, 1}, {E::kSyncSpeed, 10}}, 60, 1.36f, 1.35f},
        {"a sixteenth at 300 bpm", {{E::kSyncOn, 1}, {E::kSyncSpeed, 0}}, 300, 0.07f, 0.07f},
        {"a half at 100 bpm", {{E::kSyncOn, 1}, {E::kSyncSpeed, 9}}, 100, 1.2f, 1.2f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The model is never prepared here: the periods and head positions must already be right
        // once the tempo and controls are set.
        E model;
        model.setTempo(c.tempo);
        for (const auto& [index, value] : c.settings)
            model.setParameter(index, value, false);
        // Set 1 is the copy of the top set, so it must follow the top period even when the bottom
        // one differs.
        EXPECT_NEAR(model.headSet(0).period, c.top, 1e-6f);
        EXPECT_NEAR(model.headSet(1).period, c.top, 1e-6f);
        EXPECT_NEAR(model.headSet(2).period, c.bottom, 1e-6f);
        // Head positions are in seconds and scale with the limited period, not the requested one.
        // At the default 0.301 s, head 1 sits at 0.261 x 0.301 = 0.0786 s.
        const float fractions[E::kHeads] = {0.261f, 0.503f, 0.745f, 1.0f};
        for (int k = 0; k < E::kHeads; ++k)
            EXPECT_NEAR(model.headSet(0).nominalPositions[k], fractions[k] * c.top, 1e-6f)
                << "head " << k + 1;
    }
}

TEST(BinsonEchorec, RefusesATempoThatIsNotPositive)
{
    for (float tempo :
         {0.0f, -120.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        // Sync has to be on, because otherwise the period would not depend on the tempo and a bad
        // value could slip through unnoticed.
        auto model = makeEcho({{E::kSyncOn, 1}, {E::kSyncSpeed, 9}});
        model->setTempo(tempo);
        EXPECT_EQ(model->tempo(), 120.0f) << tempo;
        EXPECT_NEAR(model->headSet(0).period, 1.0f, 1e-6f) << "a half note at 120 bpm";
        const Stereo out = model_render::renderBlocks(*model, model_render::noise(0.3f, 4096));
        EXPECT_TRUE(std::isfinite(out.first.back()));
    }
    // The loop above cannot tell whether a refused tempo keeps the last value or returns to the
    // default, since both are 120. Here 80 is accepted first, so still reading 80 after -1 shows
    // that the last good tempo stays.
    QRVEchorec compact;
    compact.setParameter(Q::kSyncOn, 1, false);
    compact.setTempo(80.0f);
    EXPECT_EQ(compact.inner().tempo(), 80.0f) << "the adapter passes the tempo on";
    compact.setTempo(-1.0f);
    EXPECT_EQ(compact.inner().tempo(), 80.0f);
}

TEST(BinsonEchorec, RecordsSilenceForItsFirst128Samples)
{
    // Loud input for 128 samples reaches neither the record meter nor the drum; the next block does.
    auto model = makeEcho({{E::kMix, 10}});
    // Only the first 128 samples of this buffer are rendered. The same model then gets a separate
    // loud block, which is its first input after the start-up.
    const Stereo loud = model_render::noise(0.9f, E::kStartUpSamples + kBlockSize, 4);
    Stereo first{{loud.first.begin(), loud.first.begin() + E::kStartUpSamples},
                 {loud.second.begin(), loud.second.begin() + E::kStartUpSamples}};
    model_render::renderBlocks(*model, first);
    // This is the reading of a set that has recorded nothing yet, so loud input during the
    // start-up must leave it untouched.
    EXPECT_EQ(model->getMeterValue(0), -10000.0f);
    model_render::renderBlocks(*model, model_render::noise(0.9f, kBlockSize, 5));
    EXPECT_GT(model->getMeterValue(0), -60.0f);

    // Wet only, head 4 at 0.301 s: an impulse at the start leaves (almost) no echo, one after it does.
    constexpr int kEcho = 13274;
    // A new model for each position restarts the start-up count. Position 0 then falls inside the
    // silent stretch and position 200 beyond it, while the echo window moves along with the
    // impulse.
    auto echoOf = [](int position)
    {
        auto m = makeEcho({{E::kMix, 10}});
        const Stereo out = model_render::renderBlocks(*m, impulseAt(position, 20000));
        return peakLevel(out.first, position + kEcho - 300, position + kEcho + 300);
    };
    const float recorded = echoOf(200);
    EXPECT_GT(recorded, 0.01f);
    EXPECT_LT(echoOf(0), 1e-3f * recorded) << "only the input compressor's tail past 128 samples is recorded";
}

TEST(BinsonEchorec, PlaysItsHeadsAtTheirFractionsOfThePeriod)
{
    // All four heads, wet only, an impulse after the start-up: four echoes at 0.261, 0.503, 0.745 and 1 P.
    const float periods[] = {0.301f, 0.8f};
    for (float period : periods)
    {
        SCOPED_TRACE(period);
        // With Mix at 10 the dry impulse is absent, so the peaks found are echoes alone.
        auto model = makeEcho({{E::kMix, 10},
                               {E::kTime, period},
                               {E::kPlay1Top, 1},
                               {E::kPlay1Top + 1, 1},
                               {E::kPlay1Top + 2, 1},
                               {E::kPlay1Top + 3, 1}});
        constexpr int kImpulse = 1024;
        // The last head answers one period after the impulse. The extra 0.2 P leaves room for the
        // search window behind it: about 2650 samples at 0.301 s, against the 400 needed.
        const int length = kImpulse + static_cast<int>(1.2f * period * 44100.0f);
        const Stereo out = model_render::renderBlocks(*model, impulseAt(kImpulse, length));
        const float fractions[E::kHeads] = {0.261f, 0.503f, 0.745f, 1.0f};
        int previous = -1;
        for (int k = 0; k < E::kHeads; ++k)
        {
            const int expected = kImpulse + static_cast<int>(fractions[k] * period * 44100.0f);
            // The windows cannot overlap: the closest heads are 0.242 P apart, about 3200 samples
            // at the shorter period, while a window spans 800.
            const int found = peakIn(out.first, expected - 400, expected + 400);
            // wow moves a head by at most 0.12 % of its position; the path adds a few samples
            EXPECT_NEAR(found - kImpulse, expected - kImpulse, 0.0015 * (expected - kImpulse) + 8)
                << "head " << k + 1;
            if (previous >= 0)
            {
                EXPECT_GT(found, previous);
            }
            previous = found;
        }
    }
}

TEST(BinsonEchorec, FeedsBackOnlyThroughRecordSwitchesInRepeatMode)
{
    // Head 4 plays; the repeat at 2 P exists only when its record switch is on.
    constexpr int kImpulse = 1024, kPeriod = 13274;
    struct Case
    {
        int selector;
        float record;
        bool repeats;
    };
    // The first echo is expected in all three cases, since the record switch governs what is fed
    // back and not what the input records. Only repeat mode with the switch on may give a second
    // one.
    const Case cases[] = {{E::kRepeat, 0, false}, {E::kRepeat, 1, true}, {E::kEcho, 1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("selector " + std::to_string(c.selector) + ", record " + std::to_string(c.record));
        auto model = makeEcho({{E::kMix, 10},
                               {E::kSelectorTop, float(c.selector)},
                               {E::kFeedbackTop, 10},
                               {E::kRec1Top + 3, c.record}});
        const Stereo out = model_render::renderBlocks(*model, impulseAt(kImpulse, kImpulse + 3 * kPeriod));
        const float first = peakLevel(out.first, kImpulse + kPeriod - 300, kImpulse + kPeriod + 300);
        const float second = peakLevel(out.first, kImpulse + 2 * kPeriod - 300, kImpulse + 2 * kPeriod + 300);
        EXPECT_GT(first, 0.01f);
        // At full feedback the repeat must keep at least 0.3 of the first echo. Without feedback
        // it must lie more than 80 dB below it, which leaves room for rounding but not for a leak.
        if (c.repeats)
            EXPECT_GT(second, 0.3f * first);
        else
            EXPECT_LT(second, 1e-4f * first);
    }
}

TEST(BinsonEchorec, ToneAndEqBandsFollowTheirControls)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, float>> settings;
        int band; // 0 tone, 1 or 2 an EQ band
        float frequency;
        double gainDb;
        double tolerance;
    };
    // The centred tone is not flat: 15 kHz is expected at -15, -9 and -3 dB for -10, 0 and 10. The
    // Q control also picks the filter shape at its ends, a shelf at 0.2 and a highpass or lowpass
    // at 20. The highpass is read a decade below its 1000 Hz corner, where a second-order slope
    // gives -40 dB.
    const Case cases[] = {
        {"tone fully down", {{E::kTone, -10}}, 0, 15000, -15, 0.5},
        {"tone centred", {}, 0, 15000, -9, 0.5},
        {"tone fully up", {{E::kTone, 10}}, 0, 15000, -3, 0.5},
        {"tone leaves the bass", {{E::kTone, -10}}, 0, 30, 0, 0.3},
        {"EQ off", {{E::kEq1Gain, 12}}, 1, 400, 0, 1e-4},
        {"band 1 peak", {{E::kEqOn, 1}, {E::kEq1Gain, 9}, {E::kEq1Freq, 300}}, 1, 300, 9, 0.1},
        {"band 1 low shelf at the lowest Q",
         {{E::kEqOn, 1}, {E::kEq1Gain, -12}, {E::kEq1Q, 0.2f}},
         1,
         20,
         -12,
         0.5},
        {"band 1 highpass at the highest Q",
         {{E::kEqOn, 1}, {E::kEq1Freq, 1000}, {E::kEq1Q, 20}},
         1,
         100,
         -40,
         1},
        {"band 2 peak", {{E::kEqOn, 1}, {E::kEq2Gain, -6}, {E::kEq2Freq, 3000}}, 2, 3000, -6, 0.1},
        {"band 2 high shelf at the lowest Q",
         {{E::kEqOn, 1}, {E::kEq2Gain, 8}, {E::kEq2Q, 0.2f}},
         2,
         20000,
         8,
         0.6},
        {"band 2 lowpass at the highest Q",
         {{E::kEqOn, 1}, {E::kEq2Freq, 1000}, {E::kEq2Q, 20}},
         2,
         10000,
         -42, // the bilinear transform deepens the analog -40 dB towards the Nyquist frequency
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        E model;
        for (const auto& [index, value] : c.settings)
            model.setParameter(index, value, false);
        // The response is computed from the filter sections themselves, so no audio is rendered
        // and other stages cannot colour the figure.
        const double magnitude = c.band == 0 ? model.toneSection().magnitudeAt(c.frequency)
                                             : model.eqBand(c.band).magnitudeAt(c.frequency);
        EXPECT_NEAR(20.0 * std::log10(magnitude), c.gainDb, c.tolerance);
    }
}

TEST(BinsonEchorec, TopCopyMirrorsTheTopSetAndStereoModesCrossTheFeedback)
{
    // The same input on both channels with the top copy on the right gives two identical channels.
    auto mirrored = makeEcho({{E::kMix, 5}, {E::kWow, 10}, {E::kFeedbackTop, 6}, {E::kSelectorTop, 1}});
    Stereo same = model_render::noise(0.3f, 30000, 12);
    same.second = same.first;
    const Stereo out = model_render::renderBlocks(*mirrored, same);
    EXPECT_EQ(out.first, out.second);

    // A left impulse with both sets repeating: the right channel hears it only when the feedback crosses.
    constexpr int kImpulse = 1024, kPeriod = 13274;
    for (int mode = 0; mode <= 2; ++mode)
    {
        SCOPED_TRACE("stereo mode " + std::to_string(mode));
        // Showing the bottom set gives the right channel its own heads in place of the top copy.
        // Both sets keep the same default period, so crossed repeats fall on whole multiples of
        // it.
        auto model = makeEcho({{E::kMix, 10},
                               {E::kStereoMode, float(mode)},
                               {E::kStereoHideShow, 1},
                               {E::kSelectorTop, 1},
                               {E::kSelectorBottom, 1},
                               {E::kFeedbackTop, 10},
                               {E::kFeedbackBottom, 10},
                               {E::kRec1Top + 3, 1},
                               {E::kRec1Bottom + 3, 1}});
        Stereo input = impulseAt(kImpulse, kImpulse + 3 * kPeriod);
        std::fill(input.second.begin(), input.second.end(), 0.0f);
        const Stereo result = model_render::renderBlocks(*model, input);
        // The left impulse first returns on the left at 1 P. Only if that echo is fed back across
        // the channels does it come out on the right, one more period later, at 2 P.
        const float right =
            peakLevel(result.second, kImpulse + 2 * kPeriod - 300, kImpulse + 2 * kPeriod + 300);
        if (mode == 0)
            EXPECT_LT(right, 1e-6f);
        else
            EXPECT_GT(right, 1e-3f);
    }
}

TEST(BinsonEchorec, MixesDryAndWetAndScalesByOutLevel)
{
    // Before the first echo the output is the dry share: (1 - Mix/10) x Out Level x input.
    struct Case
    {
        float mix;
        float outDb;
    };
    // The expected gains are 1, 0.8, 0.5 x 1.995 = 0.998, and 0. The last shows that a full wet
    // mix leaves no dry signal at all.
    for (const Case& c : {Case{0, 0}, Case{2, 0}, Case{5, 6}, Case{10, -6}})
    {
        auto model = makeEcho({{E::kMix, c.mix}, {E::kOutLevel, c.outDb}});
        const Stereo input = model_render::noise(0.3f, 4096, 3);
        const Stereo out = model_render::renderBlocks(*model, input);
        const float gain = (1.0f - c.mix / 10.0f) * std::pow(10.0f, c.outDb / 20.0f);
        // The 4096 samples end well before the first echo at 13274, so the output can be compared
        // with the scaled input directly. A stride of 101 spot-checks the buffer.
        for (int n = 0; n < 4096; n += 101)
            ASSERT_NEAR(out.second[n], gain * input.second[n], 1e-5f) << c.mix << " " << n;
    }
}

TEST(BinsonEchorec, SwitchedOffTheHeadsRunOnSilenceWithAThirdOfTheFeedbackAndTheDryPartFollowsMix)
{
    // An impulse recorded while on, then switched off: the echoes go on, each repeat 0.5 / 1.5 of what
    // it is while on; new input reaches only the dry part, (1 - Mix/10) x input.
    constexpr int kImpulse = 1024, kPeriod = 13274, kSwitch = 2048;
    // The echo-to-echo ratio is measured once with the power on and once with it off, under
    // otherwise equal conditions.
    float ratios[2] = {};
    for (int off = 0; off < 2; ++off)
    {
        auto model = makeEcho(
            {{E::kMix, 5}, {E::kSelectorTop, float(E::kRepeat)}, {E::kFeedbackTop, 2}, {E::kRec1Top + 3, 1}});
        Stereo input = impulseAt(kImpulse, kImpulse + 3 * kPeriod);
        // The noise fills the left input from 2048 to 13274 and stops before the first echo
        // window, which starts at 13998. While the model is on, the noise is recorded too, and its
        // echo runs from 15322 to 26548. That also misses the second window, which starts at
        // 27272, so both peaks belong to the impulse.
        const Stereo noise = model_render::noise(0.3f, kPeriod - kSwitch, 4);
        std::copy(noise.first.begin(), noise.first.end(), input.first.begin() + kSwitch);
        // The input is cut at 2048 so that the power can change between two renders, after the
        // impulse at 1024 is on the drum.
        const Stereo head{std::vector<float>(input.first.begin(), input.first.begin() + kSwitch),
                          std::vector<float>(input.second.begin(), input.second.begin() + kSwitch)};
        const Stereo tail{std::vector<float>(input.first.begin() + kSwitch, input.first.end()),
                          std::vector<float>(input.second.begin() + kSwitch, input.second.end())};
        model_render::renderBlocks(*model, head);
        model->setPower(off == 1 ? 0 : 1);
        const Stereo out = model_render::renderBlocks(*model, tail);
        // Positions now count from the start of the tail: 1024 + 13274 - 2048 = 12250 for the
        // first echo and 25524 for the second.
        const int first = kImpulse + kPeriod - kSwitch, second = first + kPeriod;
        const float firstEcho = peakLevel(out.first, first - 300, first + 300);
        const float secondEcho = peakLevel(out.first, second - 300, second + 300);
        EXPECT_GT(firstEcho, 0.05f) << "off " << off;
        ratios[off] = secondEcho / firstEcho;
        // Until shortly before the first echo only the dry part can sound, so with Mix at 5 the
        // output must be half the input.
        for (int n = 0; off == 1 && n < first - 400; n += 37)
            ASSERT_NEAR(out.first[n], 0.5f * tail.first[n], 1e-5f) << "sample " << n;
    }
    // Dividing one ratio by the other cancels the normal feedback gain and leaves only the change
    // made by switching off. The low feedback setting of 2 keeps levels small enough for that to
    // hold.
    EXPECT_NEAR(ratios[1] / ratios[0], 1.0f / 3.0f, 0.03f); // the feedback path is nearly linear here
}

TEST(BinsonEchorec, SwitchedOffTheEchoTailDecaysToSilence)
{
    auto model = makeEcho(
        {{E::kMix, 5}, {E::kSelectorTop, float(E::kRepeat)}, {E::kFeedbackTop, 10}, {E::kRec1Top + 3, 1}});
    model_render::renderBlocks(*model, model_render::noise(0.5f, 44100));
    model->setPower(0);
    // The input is silent, so whatever comes out is the tail. Even with the feedback control at
    // its maximum it must fade within seven seconds, about 23 periods of 0.301 s.
    const Stereo out = model_render::renderBlocks(*model, model_render::noise(0.0f, 8 * 44100));
    EXPECT_GT(peakLevel(out.first, 0, 44100), 0.05f) << "the tail goes on";
    EXPECT_LT(peakLevel(out.first, 7 * 44100, 8 * 44100), 1e-4f) << "and dies away";
}

TEST(BinsonEchorec, NoiseAndWowFollowTheirLawsAndNoiseIsOffAtZero)
{
    struct Case
    {
        float setting;
        float level;
    };
    // Setting 5 gives -46 dB, about 0.0050, and 10 gives -28 dB, about 0.0398. Zero must give
    // exactly 0 instead of continuing that slope, so the hiss can be turned fully off.
    for (const Case& c :
         {Case{0, 0.0f}, Case{5, std::pow(10.0f, -46.0f / 20)}, Case{10, std::pow(10.0f, -28.0f / 20)}})
    {
        auto model = makeEcho({{E::kNoise, c.setting}});
        for (int s = 0; s < 3; ++s)
            EXPECT_NEAR(model->headSet(s).noiseLevel, c.level, 1e-7f) << c.setting;
    }
    // The expected values fit 0.1 + 0.9 x (setting / 10)^2: at 5 this is 0.1 + 0.225 = 0.325.
    // Unlike the noise, wow keeps a small amount at zero.
    for (const Case& c : {Case{0, 0.1f}, Case{5, 0.325f}, Case{10, 1.0f}})
    {
        auto model = makeEcho({{E::kWow, c.setting}});
        EXPECT_NEAR(model->headSet(2).wow, c.level, 1e-6f) << "wow " << c.setting;
    }
    auto hiss = makeEcho({{E::kNoise, 10}, {E::kMix, 10}});
    const Stereo out = model_render::renderBlocks(*hiss, model_render::noise(0.0f, 44100));
    // The window opens at half a second, later than the 0.301 s that head 4 needs to play back
    // what was recorded.
    EXPECT_GT(peakLevel(out.first, 22050, 44100), 1e-3f) << "the loop is heard from the heads";
}

TEST(BinsonEchorec, MetersTheRecordLevelOfItsSets)
{
    auto model = makeEcho({});
    EXPECT_EQ(model->getMeterValue(0), -10000.0f);
    // There are meters for the top and bottom sets only; an index beyond them answers -1000, which
    // differs from the -10000 of a silent set.
    EXPECT_EQ(model->getMeterValue(2), -1000.0f);
    model_render::renderBlocks(*model, model_render::sine(500.0f, 0.5f, 44100.0f, 8192));
    EXPECT_GT(model->getMeterValue(0), -30.0f);
    EXPECT_EQ(model->getMeterValue(1), -10000.0f) << "the bottom set is silent while hidden";
    // The bottom set is shown on a running model without another prepare(), and its meter has to
    // come alive from that change alone.
    model->setParameter(E::kStereoHideShow, 1, false);
    model_render::renderBlocks(*model, model_render::sine(500.0f, 0.5f, 44100.0f, 8192));
    EXPECT_GT(model->getMeterValue(1), -30.0f);
}

TEST(BinsonEchorec, RecoversFromNonFiniteInput)
{
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        // Feedback and the record switch are on so that a bad sample would have a path to
        // circulate in, the hardest case for recovery.
        auto model = makeEcho({{E::kFeedbackTop, 8}, {E::kSelectorTop, 1}, {E::kRec1Top + 3, 1}});
        Stereo input = model_render::sine(700.0f, 0.3f, 44100.0f, 44100);
        input.first[5000] = bad;
        const Stereo out = model_render::renderBlocks(*model, input);
        // The output gets 1000 samples to recover from the bad input at 5000. The range also
        // covers 18274, where that sample would return as an echo if it had reached the drum, and
        // the right channel, which never received it.
        for (int n = 6000; n < 44100; ++n)
            ASSERT_TRUE(std::isfinite(out.first[n]) && std::isfinite(out.second[n])) << n;
        // A model that fell silent for good would pass the finite check, so the end of the render
        // must also carry signal.
        EXPECT_GT(peakLevel(out.first, 40000, 44100), 0.01f) << "sound returns";
    }
}

TEST(QRVEchorec, SwitchTurnsOnItsHeadsForPlayAndRecord)
{
    // Bit 0 stands for head 1 and bit 3 for head 4, so position 9, 0b0111, selects heads 1, 2 and
    // 3. The positions run through single heads, then pairs, then larger groups.
    const int expected[Q::kSwitchPositions] = {0b0001, 0b0010, 0b0100, 0b1000, 0b0011, 0b0110,
                                               0b1100, 0b0101, 0b1010, 0b0111, 0b1110, 0b1111};
    for (int position = 0; position < Q::kSwitchPositions; ++position)
    {
        QRVEchorec model;
        model.setParameter(Q::kSwitch, float(position), false);
        for (int set = 0; set < 2; ++set)
        {
            EXPECT_EQ(model.inner().headSet(set).playMask, expected[position]) << position;
            EXPECT_EQ(model.inner().headSet(set).recordMask, expected[position]) << position;
        }
        // A mask of 8 is head 4 alone, and it must stay so at every switch position.
        EXPECT_EQ(model.inner().headSet(2).playMask, 8) << "the bottom set keeps its own switches";
    }
}

TEST(QRVEchorec, DrivesTheInnerControlsInUnits)
{
    QRVEchorec model;
    model.setParameter(Q::kTime, 0.5f, false);
    model.setParameter(Q::kSelector, 2, false);
    model.setParameter(Q::kSwell, 5, false);
    EXPECT_NEAR(model.inner().headSet(0).period, 0.5f, 1e-6f);
    // The two constants named kSwell differ in kind: Q::kSwell is the index of a control, while
    // E::kSwell is the selector mode expected for position 2.
    EXPECT_EQ(model.inner().headSet(0).selector, E::kSwell);
    // Swell 5 out of 10 becomes a feedback amount of 0.5. The target is read, so no audio has to
    // run first.
    EXPECT_FLOAT_EQ(model.inner().headSet(0).feedbackAmount.target(), 0.5f);
    EXPECT_FLOAT_EQ(model.setParameter(Q::kMix, 7, false), 0.7f) << "returns its own position";
}

TEST(TapeNoiseLoop, IsZeroMeanHissThatLoopsWithoutAClick)
{
    double sum = 0.0, power = 0.0, stepPower = 0.0;
    for (int n = 0; n < kTapeNoiseLoopLength; ++n)
    {
        const double x = kTapeNoiseLoop[n];
        sum += x;
        power += x * x;
        // The first sample is compared with the last one, so the wrap from the end of the loop to
        // its start counts as a step like any other.
        const double step = x - kTapeNoiseLoop[n == 0 ? kTapeNoiseLoopLength - 1 : n - 1];
        stepPower += step * step;
    }
    const double rms = std::sqrt(power / kTapeNoiseLoopLength);
    const double stepRms = std::sqrt(stepPower / kTapeNoiseLoopLength);
    EXPECT_NEAR(rms, 5000.0, 50.0);
    EXPECT_LT(std::fabs(sum / kTapeNoiseLoopLength), 20.0);
    // Slow rumble changes little from sample to sample, so its steps would be small against its
    // level. Uncorrelated noise has a step RMS of about 1.41 times its own, and the limit of 0.5
    // leaves room for some treble loss.
    EXPECT_GT(stepRms, 0.5 * rms) << "hiss: much of the energy is in the treble";
    const double seam = kTapeNoiseLoop[0] - kTapeNoiseLoop[kTapeNoiseLoopLength - 1];
    EXPECT_LT(std::fabs(seam), 4.0 * stepRms) << "the seam is no larger than an ordinary step";
}
} // namespace
