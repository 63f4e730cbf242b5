/*
 * Loads fixed sets of settings into an echo through its setParameter. A table row holds one
 * voicing, applyVoicing sends it field by field, and the two public functions choose the row: one
 * by model number, the other the start row after six settings of its own. Levels, mix, time and
 * sync are not part of a voicing, so changing the model leaves them as they are. The effect passed
 * in must use BinsonEchorec's parameter indices, which the TEffect type does not enforce.
 */
#include "dsp/models/SillanDelayVoicing.h"

#include "dsp/models/BinsonEchorec.h"

#include <algorithm>

namespace
{
// Head switches as bits: bit h - 1 for head h.
constexpr unsigned heads(unsigned a, unsigned b = 0, unsigned c = 0)
{
    // A 0 means no head and is skipped, which also avoids a shift by a negative count. heads(1, 3,
    // 4) gives 0b1101.
    return (a ? 1u << (a - 1) : 0u) | (b ? 1u << (b - 1) : 0u) | (c ? 1u << (c - 1) : 0u);
}

// The tables below fill these fields by position, so adding or moving one means changing every row
// to match, and a new field reaches the echo only if applyVoicing sends it.
struct DelayVoicing
{
    float feedbackTop;
    float selectorTop;
    unsigned playTop;
    unsigned recordTop;
    float secondTimeMult;
    float feedbackBottom;
    float selectorBottom;
    unsigned playBottom;
    unsigned recordBottom;
    float tone;
    float stereoMode;
    float wow;
    float eqOn;
    float eq1Gain;
    float eq1Freq;
    float eq1Q;
    float eq2Gain;
    float eq2Freq;
    float eq2Q;
    float stereoHideShow;
    float noise;
};

// Indexed by model number. The row with index 4 plays top heads 1, 3 and 4 but records on head 3
// alone, and is the only one with non-zero equaliser gains. If kSillanDelayModels grew without a
// new row, the added entry would be all zeros.
constexpr DelayVoicing kVoicings[kSillanDelayModels] = {
    {3.0f, 1, heads(4), heads(4), 1.0f, 3.0f, 1, heads(4), heads(4), 0, 0, 0, 0, 0, 190, 1, 0, 2000, 1, 0, 0},
    {4.5f, 1, heads(4), heads(4), 1.15f, 4.5f, 1,    heads(4), heads(4), 0, 1,
     1,    1, 0,        210,      50,    0,    2000, 1,        1,        0},
    {5.0f, 0, heads(2), heads(2), 1.0f, 5.0f, 0,    heads(2), heads(2), 0, 2,
     4,    1, 0,        190,      50,   0,    7000, 50,       0,        0},
    {0.0f, 0, heads(1), heads(1), 1.12f, 0.0f, 0,    heads(1), heads(1), 0, 0,
     7,    0, 0,        200,      50,    0,    2000, 1,        1,        0},
    {4.0f, 1,  heads(1, 3, 4), heads(3), 1.0f, 3.8f, 1, heads(4), heads(4), 10, 1, 10, 1, 2,
     524,  50, -1.7f,          750,      5.2f, 0,    0},
    {1.0f, 1, heads(2), heads(4), 1.0f, 1.0f, 1, heads(4), heads(4), 0, 1, 1, 0, 0, 190, 1, 0, 2000, 1, 1, 0},
    {2.5f, 2, heads(4), heads(4), 1.06f, 2.5f, 2,    heads(4), heads(4), -2, 1,
     1,    0, 0,        190,      1,     0,    2000, 1,        1,        0},
};

// The strip's start settings of the same fields.
constexpr DelayVoicing kStartVoicing = {0, 0, heads(4), heads(4), 1.0f, 0, 0,    heads(4), heads(4), 0, 0,
                                        0, 0, 0,        300,      1,    0, 2000, 1,        0,        0};

/** Sends a voicing to the echo, in the echo's parameter order. */
void applyVoicing(TEffect& echo, const DelayVoicing& v) noexcept
{
    using Echo = BinsonEchorec;
    auto set = [&echo](int index, float value) { echo.setParameter(index, value, false); };
    // head h on when bit h of mask is set, the others off
    auto setHeads = [&set](int firstHead, unsigned mask)
    {
        // Relies on the echo numbering its head switches consecutively from firstHead. A mask of
        // 0b1101 writes 1, 0, 1, 1, so heads left over from an earlier voicing are switched off.
        for (int h = 0; h < Echo::kHeads; ++h)
            set(firstHead + h, (mask & (1u << h)) != 0 ? 1.0f : 0.0f);
    };
    set(Echo::kFeedbackTop, v.feedbackTop);
    set(Echo::kSelectorTop, v.selectorTop);
    setHeads(Echo::kPlay1Top, v.playTop);
    setHeads(Echo::kRec1Top, v.recordTop);
    set(Echo::kSecondTimeMult, v.secondTimeMult);
    set(Echo::kFeedbackBottom, v.feedbackBottom);
    set(Echo::kSelectorBottom, v.selectorBottom);
    setHeads(Echo::kPlay1Bottom, v.playBottom);
    setHeads(Echo::kRec1Bottom, v.recordBottom);
    set(Echo::kTone, v.tone);
    set(Echo::kStereoMode, v.stereoMode);
    set(Echo::kWow, v.wow);
    set(Echo::kEqOn, v.eqOn);
    set(Echo::kEq1Gain, v.eq1Gain);
    set(Echo::kEq1Freq, v.eq1Freq);
    set(Echo::kEq1Q, v.eq1Q);
    set(Echo::kEq2Gain, v.eq2Gain);
    set(Echo::kEq2Freq, v.eq2Freq);
    set(Echo::kEq2Q, v.eq2Q);
    set(Echo::kStereoHideShow, v.stereoHideShow);
    set(Echo::kNoise, v.noise);
}
} // namespace

void applySillanDelayVoicing(TEffect& echo, int model) noexcept
{
    // Out-of-range models take the nearest row: -1 uses the first, and too large a number the
    // last.
    applyVoicing(echo, kVoicings[std::clamp(model, 0, kSillanDelayModels - 1)]);
}

void applySillanEchoStartSettings(TEffect& echo) noexcept
{
    // These six parameters lie outside the voicing, so applyVoicing below would not set them.
    echo.setParameter(BinsonEchorec::kInLevel, 0.0f, false);
    echo.setParameter(BinsonEchorec::kMix, 4.0f, false);
    echo.setParameter(BinsonEchorec::kOutLevel, 0.0f, false);
    echo.setParameter(BinsonEchorec::kTime, 0.33f, false);
    echo.setParameter(BinsonEchorec::kSyncSpeed, 5.0f, false);
    echo.setParameter(BinsonEchorec::kSyncOn, 0.0f, false);
    // Overwrites every voicing field, so nothing from a previously chosen model remains.
    applyVoicing(echo, kStartVoicing);
}
