#include "dsp/models/SillanDelayVoicing.h"

#include "dsp/effect/TEffect.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kHeads = 4;
constexpr const char* kPlayTop[kHeads] = {"Play 1 Top", "Play 2 Top", "Play 3 Top", "Play 4 Top"};
constexpr const char* kRecordTop[kHeads] = {"Rec 1 Top", "Rec 2 Top", "Rec 3 Top", "Rec 4 Top"};
constexpr const char* kPlayBottom[kHeads] = {"Play 1 Bot", "Play 2 Bot", "Play 3 Bot", "Play 4 Bot"};
constexpr const char* kRecordBottom[kHeads] = {"Rec 1 Bot", "Rec 2 Bot", "Rec 3 Bot", "Rec 4 Bot"};

// Head switches as bits: bit h - 1 for head h.
constexpr unsigned heads(unsigned a, unsigned b = 0, unsigned c = 0)
{
    return (a ? 1u << (a - 1) : 0u) | (b ? 1u << (b - 1) : 0u) | (c ? 1u << (c - 1) : 0u);
}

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

/** Sets echo parameters by name through the echo's own table. */
class EchoSettings
{
public:
    explicit EchoSettings(TEffect& echo) noexcept : echo_(echo)
    {
        TEffectInfo info;
        table_ = echo.getInfo(info);
        count_ = table_ != nullptr ? info.parameterCount : 0;
    }

    void set(const char* name, float value) noexcept
    {
        for (int i = 0; i < count_; ++i)
            if (table_[i].name != nullptr && std::strcmp(table_[i].name, name) == 0)
            {
                echo_.setParameter(i, value, false);
                return;
            }
    }

    /** Switches head h on when bit h - 1 of mask is set, the others off. */
    void setHeads(const char* const (&names)[kHeads], unsigned mask) noexcept
    {
        for (int h = 0; h < kHeads; ++h)
            set(names[h], (mask & (1u << h)) != 0 ? 1.0f : 0.0f);
    }

private:
    TEffect& echo_;
    const ParameterDescriptor* table_ = nullptr;
    int count_ = 0;
};
} // namespace

void applySillanDelayVoicing(TEffect& echo, int model) noexcept
{
    const DelayVoicing& v = kVoicings[std::clamp(model, 0, kSillanDelayModels - 1)];
    EchoSettings echoSettings(echo);
    echoSettings.set("Feedback Top", v.feedbackTop);
    echoSettings.set("Selector Top", v.selectorTop);
    echoSettings.setHeads(kPlayTop, v.playTop);
    echoSettings.setHeads(kRecordTop, v.recordTop);
    echoSettings.set("2nd Time Mult", v.secondTimeMult);
    echoSettings.set("Feedback Bot", v.feedbackBottom);
    echoSettings.set("Selector Bot", v.selectorBottom);
    echoSettings.setHeads(kPlayBottom, v.playBottom);
    echoSettings.setHeads(kRecordBottom, v.recordBottom);
    echoSettings.set("Tone", v.tone);
    echoSettings.set("Stereo Mode", v.stereoMode);
    echoSettings.set("Wow", v.wow);
    echoSettings.set("EQon", v.eqOn);
    echoSettings.set("EQ1 Gain", v.eq1Gain);
    echoSettings.set("EQ1 Freq", v.eq1Freq);
    echoSettings.set("EQ1 Q", v.eq1Q);
    echoSettings.set("EQ2 Gain", v.eq2Gain);
    echoSettings.set("EQ2 Freq", v.eq2Freq);
    echoSettings.set("EQ2 Q", v.eq2Q);
    echoSettings.set("Stereo hide/show", v.stereoHideShow);
    echoSettings.set("Noise", v.noise);
}

void applySillanEchoStartSettings(TEffect& echo) noexcept
{
    EchoSettings echoSettings(echo);
    echoSettings.set("In Level", 0.0f);
    echoSettings.set("Mix", 4.0f);
    echoSettings.set("Out Level", 0.0f);
    echoSettings.set("Time", 0.33f);
    echoSettings.set("sync_speed", 5.0f);
    echoSettings.set("sync_onoff", 0.0f);
    echoSettings.set("Feedback Top", 0.0f);
    echoSettings.set("Selector Top", 0.0f);
    echoSettings.setHeads(kPlayTop, heads(4));
    echoSettings.setHeads(kRecordTop, heads(4));
    echoSettings.set("2nd Time Mult", 1.0f);
    echoSettings.set("Feedback Bot", 0.0f);
    echoSettings.set("Selector Bot", 0.0f);
    echoSettings.setHeads(kPlayBottom, heads(4));
    echoSettings.setHeads(kRecordBottom, heads(4));
    echoSettings.set("Tone", 0.0f);
    echoSettings.set("Stereo Mode", 0.0f);
    echoSettings.set("Wow", 0.0f);
    echoSettings.set("EQon", 0.0f);
    echoSettings.set("EQ1 Gain", 0.0f);
    echoSettings.set("EQ1 Freq", 300.0f);
    echoSettings.set("EQ1 Q", 1.0f);
    echoSettings.set("EQ2 Gain", 0.0f);
    echoSettings.set("EQ2 Freq", 2000.0f);
    echoSettings.set("EQ2 Q", 1.0f);
    echoSettings.set("Stereo hide/show", 0.0f);
    echoSettings.set("Noise", 0.0f);
}
