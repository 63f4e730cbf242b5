/*
 * Filters one or two channels through a fixed voicing, three tone bands and a low cut, then
 * applies a smoothed output level. Setters store a control value and redesign the section it
 * affects, while a model change redesigns everything from the stored values. Designs go to channel
 * 1 and are copied to channel 2, so both channels share settings but keep separate sections.
 * Redesigning a band or the low cut also marks the display curve as changed, and the next curve
 * read goes through that cache.
 */
#include "dsp/models/SillanEqualiser.h"

#include "dsp/filters/EqualiserPrototypes.h"
#include "dsp/filters/FilterDesigns.h"
#include "dsp/maths/Decibels.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The mid band's base bandwidth at the frequency. */
float midBaseQ(float hz) noexcept
{
    // The three pieces meet without a jump: 0.2 up to 350 Hz, 0.25 at 2575 Hz, 0.3 at 4800 Hz,
    // then proportional to frequency, so 8000 Hz gives 0.5. The high band of model 4 uses this law
    // too.
    if (hz < 350.0f)
        return 0.2f;
    if (hz < 4800.0f)
        return 0.2f + 0.1f * (hz - 350.0f) / 4450.0f;
    return 6.25e-5f * hz;
}

/** The bandwidth of the fixed-frequency-law peaks: narrower as the frequency rises, wider with gain. */
float risingPeakQ(float hz, float magnitude) noexcept
{
    // The returned number falls with frequency and grows with magnitude: at 10 kHz the fourth root
    // is 10, giving about 0.46 for magnitude 0 and 0.76 for 1.
    return 9.4574f / std::pow(hz, 0.25f) * (0.49f + 0.31f * magnitude);
}

} // namespace

SillanEqualiser::SillanEqualiser()
{
    // Unity, since process multiplies the blocks by this value directly.
    level.setValue(1.0f);
    prepare(44100.0f);
}

void SillanEqualiser::prepare(float rate) noexcept
{
    sampleRate = rate;
    for (int c = 0; c < 2; ++c)
    {
        baseFirst[c].sampleRate = rate;
        for (BiquadSection* s : {&base[c], &low[c], &mid[c], &high[c], &lowCut_[c]})
            s->setSampleRate(rate);
    }
    // Comes after the rates are set, because the designs depend on them.
    setModel(model_);
}

void SillanEqualiser::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        baseFirst[c].reset();
        for (BiquadSection* s : {&base[c], &low[c], &mid[c], &high[c], &lowCut_[c]})
            s->reset();
    }
}

void SillanEqualiser::setModel(int model) noexcept
{
    // Gains and frequencies are kept, so the same control values are reinterpreted by the new
    // model's laws.
    model_ = std::clamp(model, 0, kModelCount - 1);
    updateBase_();
    updateLow_();
    updateMid_();
    updateHigh_();
    updateLowCut_();
}

void SillanEqualiser::setLowCutFrequency(float hz) noexcept
{
    // Stored even while the cut is off, so switching it on later uses the latest frequency.
    lowCutHz = hz;
    updateLowCut_();
}

void SillanEqualiser::setLowCutOn(bool on) noexcept
{
    lowCutOn = on;
    updateLowCut_();
}

void SillanEqualiser::setLowGain(float gain) noexcept
{
    lowGain = gain;
    updateLow_();
}

void SillanEqualiser::setLowFrequency(float hz) noexcept
{
    lowHz = hz;
    updateLow_();
}

void SillanEqualiser::setMidGain(float gain) noexcept
{
    midGain = gain;
    updateMid_();
}

void SillanEqualiser::setMidFrequency(float hz) noexcept
{
    midHz = hz;
    updateMid_();
}

void SillanEqualiser::setHighGain(float gain) noexcept
{
    highGain = gain;
    updateHigh_();
}

void SillanEqualiser::setHighFrequency(float hz) noexcept
{
    highHz = hz;
    updateHigh_();
}

void SillanEqualiser::correctedPeak_(BiquadSection& section, float gainDb, float hz, float q) noexcept
{
    // At flat gain the section passes its input unchanged and the corrected design is skipped.
    if (isEqualiserGainFlat(gainDb))
    {
        section.setIdentity();
        return;
    }
    const auto p = peakPrototype(gainDb, hz, q);
    designer.design(section, sampleRate, p.n2, p.n1, p.n0, p.d2, p.d1, p.d0);
}

void SillanEqualiser::correctedHighShelf_(BiquadSection& section, float gainDb, float hz, float q1,
                                          float q2) noexcept
{
    if (isEqualiserGainFlat(gainDb))
    {
        section.setIdentity();
        return;
    }
    const auto p = highShelfPrototype(gainDb, hz, q1, q2);
    designer.design(section, sampleRate, p.n2, p.n1, p.n0, p.d2, p.d1, p.d0);
}

void SillanEqualiser::updateBase_() noexcept
{
    // Depends on the model alone, so setModel is its one caller. The curve leaves the base voicing
    // out, which is why nothing is marked as changed here.
    switch (model_)
    {
    case 0:
    case 1:
        designFirstOrderHighpass(baseFirst[0], 12.0f);
        correctedPeak_(base[0], 0.5f, 8000.0f, 0.4f);
        break;
    case 2:
        designFirstOrderLowShelf(baseFirst[0], 100.0f, 0.97f);
        correctedHighShelf_(base[0], -1.0f, 8000.0f, 0.6f, 0.6f);
        break;
    case 3:
    case 4:
        designFirstOrderHighpass(baseFirst[0], 12.0f);
        designPeak(base[0], -0.5f, 1800.0f, 0.4f);
        break;
    case 5:
        designFirstOrderHighpass(baseFirst[0], 9.0f);
        designLowShelf(base[0], 0.4f, 80.0f, 0.5f, 0.5f);
        break;
    default:
        designFirstOrderHighpass(baseFirst[0], 300.0f);
        base[0].designHighpass(250.0f, 1.42f);
        break;
    }
    baseFirst[1].copySettings(baseFirst[0]);
    base[1].copySettings(base[0]);
}

void SillanEqualiser::designLowNetwork_() noexcept
{
    // A passive boost/cut network: two resistances against a capacitor scaled by the frequency.
    const double g = lowGain;
    const double a = std::fabs(g);
    // The capacitor shrinks as lowHz rises; it enters the first-order terms once and the
    // second-order terms squared, so the whole shape shifts with frequency. lowHz must be above 0.
    const double c = 4.7e-6 / lowHz;
    // Falls from about 120533 at gain 0 to 13000 / 1.3 - 2800 = 7200 at full gain.
    const double r = (37000.0 - 24000.0 * a) / (a + 0.3) - 2800.0;
    // The sign decides which resistance acts; the other stays at 1e6. Full boost has ra = 7200, so
    // n0 / d0 is about 11.4 (+21 dB) at zero frequency, and full cut mirrors it. At gain 0 both
    // are 1e6 and the ratio is nearly 1.
    const double ra = g > 0.0 ? r : 1e6;
    const double rb = g < 0.0 ? r : 1e6;
    const double n2 = 6.724e9 * c * c * ra * rb;
    const double n1 = 6.724e9 * c * rb + 164000.0 * c * ra * rb;
    const double n0 = 82000.0 * rb + ra * rb;
    const double d2 = 1.47928e12 * c * c * ra + 6.724e9 * c * c * ra * rb;
    const double d1 = 6.76008e9 * c * ra + 164000.0 * c * ra * rb;
    const double d0 = 82220.0 * ra + ra * rb;
    // Normalised by d0 so the single-precision hand-over keeps its digits.
    low[0].designFromAnalog(static_cast<float>(n2 / d0), static_cast<float>(n1 / d0),
                            static_cast<float>(n0 / d0), static_cast<float>(d2 / d0),
                            static_cast<float>(d1 / d0), 1.0f);
}

void SillanEqualiser::updateLow_() noexcept
{
    const float g = lowGain;
    const float a = std::fabs(g);
    const float f = lowHz;
    switch (model_)
    {
    case 0:
    {
        // The shelf moves up and its q drops for boost and cut alike: at 100 Hz and full gain it
        // sits at 143 Hz with q 0.44.
        const float q = 0.51f - 0.07f * a;
        designLowShelf(low[0], 14.5f * g, (1.0f + 0.43f * a) * f, q, q);
        break;
    }
    case 1:
        // The two q pieces meet at 0.55, where 1.6 + 0.72727 x 0.55 is 2.0.
        designPeak(low[0], 16.0f * g, f, a <= 0.55f ? 1.6f + 0.72727f * a : 2.0f);
        break;
    case 2:
        designLowNetwork_();
        break;
    case 3:
        // At full gain the frequency drops to 0.65 f while the two q values spread from 0.51 to
        // 0.663 and 0.306.
        designLowShelf(low[0], 16.0f * g, (1.0f - 0.35f * a) * f, 0.51f * (1.0f + 0.3f * a),
                       0.51f * (1.0f - 0.4f * a));
        break;
    case 4:
        designPeak(low[0], 14.0f * g, f, 0.9f + 0.7f * a);
        break;
    case 5:
        // The lower corner slides down as the gain grows in either direction: for 100 Hz, from
        // about 438 Hz near gain 0 to about 98 Hz at full gain.
        designBandShelf(low[0], 1.1f * f * decibelsToGain(12.0f - 13.0f * a), decibelsToGain(13.0f * g),
                        14000.0f, 0.97f);
        break;
    default:
        // Here the gain control sets the high-pass q instead of a level: -1 gives 1, 0 gives 0.5
        // and 1 gives 0.33. A frequency setting of 100 lands near 377 Hz.
        low[0].designHighpass(15.0f * std::pow(f, 0.7f), 1.0f / (g + 2.0f));
        break;
    }
    low[1].copySettings(low[0]);
    curve.markChanged();
}

void SillanEqualiser::updateMid_() noexcept
{
    const float g = midGain;
    const float a = std::fabs(g);
    const float f = midHz;
    switch (model_)
    {
    case 0:
    case 1:
        correctedPeak_(mid[0], 16.0f * g, f, risingPeakQ(f, a));
        break;
    case 2:
        correctedPeak_(mid[0], 14.0f * g, f, 0.46f + 0.26f * a);
        break;
    case 3:
    case 4:
        // The square makes boost and cut equal and triples the base q at full gain; half gain
        // gives 1.5 times.
        correctedPeak_(mid[0], 14.0f * g, f, (1.0f + 2.0f * g * g) * midBaseQ(f));
        break;
    case 5:
        // Runs from 0.21 near gain 0 to 1.13 at full gain.
        correctedPeak_(mid[0], 13.0f * g, f, 0.92f * std::pow(a, 1.3f) + 0.21f);
        break;
    default:
        designPeak(mid[0], 15.0f * g, f, 0.8f);
        break;
    }
    mid[1].copySettings(mid[0]);
    curve.markChanged();
}

void SillanEqualiser::updateHigh_() noexcept
{
    const float g = highGain;
    const float a = std::fabs(g);
    const float f = highHz;
    switch (model_)
    {
    case 0:
        correctedHighShelf_(high[0], 16.0f * g, 0.5f * f, 0.5f, 0.5f);
        break;
    case 1:
        correctedPeak_(high[0], 16.0f * g, f, risingPeakQ(f, a));
        break;
    case 2:
        // Cut and boost use different shapes. At 4000 Hz full cut puts the band shelf's corner at
        // 1600 Hz, while the boost peak slides from 8000 Hz down to 4800 Hz. Gain 0 takes the peak
        // branch, whose flat test leaves the section neutral.
        if (g < 0.0f)
            designBandShelf(high[0], 400.0f, 0.98f, std::pow(2.5f, g) * f, decibelsToGain(14.0f * g));
        else
            correctedPeak_(high[0], 14.0f * g, 2.0f * f * std::pow(0.6f, g), 0.22f * g + 0.21f);
        break;
    case 3:
    {
        // Lowers both q values as the frequency rises: the factor is 0.67 at 4000 Hz and 0.5 at
        // 8000 Hz.
        const float scale = 8000.0f / (f + 8000.0f);
        correctedHighShelf_(high[0], 16.0f * g, 0.08f * f * (1.0f + 1.18f * a), (1.0f + 0.3f * a) * scale,
                            (1.0f - 0.55f * a) * scale);
        break;
    }
    case 4:
        // The cap takes effect from 12 kHz, where midBaseQ reaches 0.75.
        correctedPeak_(high[0], 13.0f * g, f, (1.0f + 2.0f * g * g) * std::min(0.75f, midBaseQ(f)));
        break;
    case 5:
        // Mirror of the low band: the upper corner climbs with gain, from about 0.21 f near 0 to
        // about 0.94 f at full gain.
        designBandShelf(high[0], 1200.0f, 0.98f, f / (1.2f * decibelsToGain(12.0f - 13.0f * a)),
                        decibelsToGain(13.0f * g));
        break;
    default:
        // As in this model's low band, gain changes the q; a setting of 4000 puts the low-pass
        // near 1329 Hz.
        high[0].designLowpass(4.0f * std::pow(f, 0.7f), 1.0f / (g + 2.0f));
        break;
    }
    high[1].copySettings(high[0]);
    curve.markChanged();
}

void SillanEqualiser::updateLowCut_() noexcept
{
    // Model 6 ignores the switch; its base and low band are already high-passes. The tests below
    // rely on their order: "<= 4" means models 3 and 4, and the last branch is model 5. With 90
    // Hz, models 0 and 1 cut at 86.4 Hz and model 2 at 99 Hz.
    if (!lowCutOn || model_ == 6)
        lowCut_[0].setIdentity();
    else if (model_ <= 1)
        lowCut_[0].designHighpass(0.96f * lowCutHz, 1.7f);
    else if (model_ == 2)
        lowCut_[0].designHighpass(1.1f * lowCutHz, 2.2f);
    else if (model_ <= 4)
        lowCut_[0].designHighpass(lowCutHz, 1.4f);
    else
        lowCut_[0].designHighpass(lowCutHz, 1.7f);
    lowCut_[1].copySettings(lowCut_[0]);
    curve.markChanged();
}

void SillanEqualiser::runChain_(SampleBlock& block, int c) noexcept
{
    base[c].processBlock(block);
    low[c].processBlock(block);
    mid[c].processBlock(block);
    high[c].processBlock(block);
    lowCut_[c].processBlock(block);
}

void SillanEqualiser::process(SampleBlock* out, const SampleBlock* in, int channels) noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        // The first stage reads in and writes out; the later stages then work on out alone, which
        // is why out may be the same blocks as in. channels must not exceed 2, the size of the
        // section arrays.
        baseFirst[c].process(out[c], in[c]);
        runChain_(out[c], c);
    }
    // Advanced once per block, outside the channel loops, so both channels get the same gain and
    // the smoothing speed doesn't depend on the channel count.
    const float gain = level.smoothTowards();
    for (int c = 0; c < channels; ++c)
        blockScale(out[c], gain);
}

void SillanEqualiser::computeCurve_(float* values, int count) const noexcept
{
    for (int i = 0; i < count; ++i)
    {
        // Uses the full axis size rather than count, so position i means the same frequency for
        // every caller.
        const float hz = ResponseCurveCache::frequencyAt(i, kCurvePoints);
        const double m = static_cast<double>(low[0].magnitudeAt(hz)) * mid[0].magnitudeAt(hz) *
                         high[0].magnitudeAt(hz) * lowCut_[0].magnitudeAt(hz);
        // The floor keeps log10 away from 0 and limits the result to -600 dB.
        values[i] = static_cast<float>(20.0 * std::log10(std::max(m, 1e-30)));
    }
}

int SillanEqualiser::readCurve(float* buffer, int count) noexcept
{
    if (buffer == nullptr || count <= 0)
        return 0;
    const auto compute = [this](float* values, int n) { computeCurve_(values, n); };
    // A long enough buffer is filled directly, and values past 325 stay untouched.
    if (count >= kCurvePoints)
        return curve.request(ResponseCurveCache::kMagnitudeDb, buffer, kCurvePoints, compute);
    // The cache is asked for the full curve even on a short read, so it never holds a partial one.
    // The caller gets the start of the axis, not a squeezed curve: count 100 returns positions 0
    // to 99.
    float values[kCurvePoints];
    curve.request(ResponseCurveCache::kMagnitudeDb, values, kCurvePoints, compute);
    std::copy(values, values + count, buffer);
    return count;
}

int SillanEqualiser::convertAxis(int kind, const float* buffer) noexcept
{
    if (kind != ResponseCurveCache::kFrequencyToPosition && kind != ResponseCurveCache::kPositionToFrequency)
        return 0;
    // A local copy keeps the caller's buffer unwritten. For these two kinds it must hold at least
    // one float; the empty callback is enough because no curve values are needed.
    float value = buffer[0];
    return curve.request(kind, &value, kCurvePoints, [](float*, int) {});
}
