/*
 * Models a light-controlled gain cell block by block. The setters and prepare() turn settings into
 * filter coefficients, per-sample factors and smoothed gains. process() rectifies the filtered
 * key, moves one light level sample by sample, turns it into a resistance and from that derives
 * the gain for both channels. Light and resistance persist between blocks, and each sample's gain
 * uses the resistance left by the sample before, which closes a feedback loop. applyHarmonics() is
 * a separate in-place stage that shares only the model and sample rate with the cell.
 */
#include "dsp/models/OptoChannel.h"

#include "dsp/filters/FilterDesigns.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDarkOhms = 1.0e6f;
constexpr float kDividerOhms = 68000.0f;
constexpr float kTapOhms = 2700.0f;
constexpr double kLightFloor = 1e-6;

// 1 - 10^(-2 / (seconds * rate)): the per-sample factor that covers 99 % of a step in the time.
double settleFactor(double seconds, double rate)
{
    return 1.0 - std::pow(10.0, -2.0 / (seconds * rate));
}
} // namespace

OptoChannel::OptoChannel() noexcept
{
    peakDrive_.setValue(1.0f);
    outputGain.setValue(1.0f);
    harmonicClipper.configure(1, 16.0f, -12.0f, 0.0f, 0.0f);
    lightCurve.configure(3, 0.35f, 0.0f, 0.25f, 0.0f);
    prepare(44100.0f, 2);
    reset();
}

// The rate is stored before the design calls because the time constants are computed from it.
// Channels are limited to 1 or 2, the size of the filter arrays.
void OptoChannel::prepare(float rate, int channels) noexcept
{
    sampleRate = rate;
    numChannels = std::clamp(channels, 1, 2);
    for (int c = 0; c < 2; ++c)
    {
        keyFilters[c].setSampleRate(rate);
        hfHighpass[c].sampleRate = rate;
    }
    preEq.setSampleRate(rate);
    postEq.setSampleRate(rate);
    harmonicsLowpass.setSampleRate(rate);
    harmonicsHighpass.sampleRate = rate;
    harmonicsLowpass.designLowpass(5000.0f, 1.42f);
    designKeyFilter_();
    designTimeConstants_();
    designVoicing_();
}

void OptoChannel::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        keyFilters[c].reset();
        hfHighpass[c].reset();
    }
    preEq.reset();
    postEq.reset();
    harmonicsLowpass.reset();
    harmonicsHighpass.reset();
    light = 0.0;
    resistance = kDarkOhms;
    meterDb = 0.0f;
    meterState = 0.0f;
    harmonicsLevel_ = 0.0f;
}

void OptoChannel::setModel(int newModel) noexcept
{
    model_ = newModel;
    designTimeConstants_();
    designVoicing_();
}

void OptoChannel::setSidechainSetting(float setting) noexcept
{
    sidechainSetting = setting;
    designKeyFilter_();
}

void OptoChannel::setTimeConstantMultiplier(float multiplier) noexcept
{
    timeMultiplier = multiplier;
    designTimeConstants_();
}

// Half travel gives a drive of 10^(17/20), about 7.1, and full travel about 50. The raw position
// is kept too, since it also sets the detector tap in limit mode.
void OptoChannel::setPeakReduction(float normalised) noexcept
{
    peakReduction = normalised;
    peakDrive_.setValue(std::pow(10.0f, 34.0f * normalised / 20.0f));
}

void OptoChannel::setSoloFactor(float factor) noexcept
{
    outputGain.setScale(factor);
    outputGain.setValue(outputGain.value()); // a gain that has not run yet jumps to its new target
}

// Setting 0 gives a 19 dB cut at 60 Hz with 4 dB of make-up; setting 1 leaves a 1 dB cut at 360 Hz
// and no make-up.
void OptoChannel::designKeyFilter_() noexcept
{
    const float a = 1.0f - sidechainSetting;
    designPeak(keyFilters[0], -1.0f - 18.0f * a, 60.0f * std::pow(6.0f, 1.0f - a), 0.5f - 0.15f * a);
    keyFilters[0].applyGainDb(4.0f * a);
    keyFilters[1].copySettings(keyFilters[0]);
}

// The multiplier shortens the attack but lengthens the releases, so it must be above zero: at 2,
// model 0 attacks in 0.06 s and releases in 2 s and 20 s. The meter steps once per block, hence
// the division by kBlockSize; its fall is 40 dB per second.
void OptoChannel::designTimeConstants_() noexcept
{
    const double m = timeMultiplier;
    const double fs = sampleRate;
    designFirstOrderHighpass(harmonicsHighpass, 16.0f);
    designFirstOrderHighpass(hfHighpass[0], 2500.0f);
    designFirstOrderHighpass(hfHighpass[1], 2500.0f);
    attack = settleFactor((model_ == 1 ? 0.06 : 0.12) / m, fs);
    fastRelease = settleFactor(m, fs);
    slowRelease = settleFactor(10.0 * m, fs);
    meterFall = 40.0f / (sampleRate / kBlockSize);
    meterRise = static_cast<float>(settleFactor(1.5, fs / kBlockSize));
}

void OptoChannel::designVoicing_() noexcept
{
    hfLightAmount = model_ == 1 ? 0.75f : -0.55f;
    harmonicClipper.configure(1, 16.0f, -12.0f, 0.0f, 0.0f);
    if (model_ == 1)
    {
        preEq.setIdentity();
        designPeak(postEq, 0.6f, 60.0f, 0.5f);
    }
    else
    {
        designPeak(preEq, 2.5f, 65.0f, 0.7f);
        designPeak(postEq, -3.2f, 63.0f, 0.6f);
    }
}

void OptoChannel::applyHarmonics(SampleBlock& block) noexcept
{
    preEq.processBlock(block);
    SampleBlock scratch;
    blockScaleInto(scratch, block, harmonicsDrive * (model_ == 1 ? 0.6f : 1.1f));
    harmonicsLowpass.processBlock(scratch);
    harmonicClipper.processBlock(scratch);
    harmonicsHighpass.processBlock(scratch);
    blockAdd(block, scratch);
    postEq.processBlock(block);
    // A leaky sum of block peaks: with 0.995 a steady peak p settles near 99.5 p. The larger
    // factor at higher rates offsets their shorter blocks.
    const float keep = sampleRate <= 48000.0f ? 0.995f : 0.9978f;
    harmonicsLevel_ = keep * (0.5f * blockPeak(scratch) + harmonicsLevel_);
    if (harmonicsLevel_ < 1e-8f)
        harmonicsLevel_ = 0.0f;
}

void OptoChannel::process(SampleBlock* outputs, const SampleBlock* inputs, const SampleBlock& key1,
                          const SampleBlock& key2) noexcept
{
    const float b = peakDrive_.smoothTowards();
    const float o = outputGain.smoothTowards();
    const bool stereo = numChannels > 1;

    SampleBlock key;
    keyFilters[0].process(key.data(), key1.data());
    blockAbs(key);
    // Both channels share one cell, so the louder key at each sample drives it.
    if (stereo)
    {
        SampleBlock second;
        keyFilters[1].process(second.data(), key2.data());
        blockMaxAbs(key, second);
    }

    // The tap shrinks from 2700 ohms at no peak reduction to 810 at full.
    const double e = (1.0 - 0.7 * peakReduction) * kTapOhms;
    const double fs = sampleRate;
    SampleBlock gain, lightRow;
    double l = light;
    double r = resistance;
    for (int i = 0; i < kBlockSize; ++i)
    {
        double drive;
        if (compLimit == 0)
        {
            // A dark cell gives 1.068 * 1000000 / 1068000 = 1, so the gain is unity at rest. Here
            // the detector hears the key after this same gain.
            drive = 1.068 * r / (r + kDividerOhms);
            gain[i] = static_cast<float>(drive);
        }
        else
        {
            gain[i] = static_cast<float>(1.086 * r / (r + kDividerOhms));
            drive = 1.068 * (r + e) / (r + kTapOhms + kDividerOhms);
        }
        double m = drive * key[i] * b - l;
        // The remaining distance to the target picks the speed. Between light 0.57 and 0.47 the
        // release time slides from 1 s to 10 s; at 0.52 it is about 3.2 s.
        if (m >= 0.0)
            m *= attack;
        else if (l > 0.57)
            m *= fastRelease;
        else if (l > 0.47)
            m *= settleFactor(std::pow(10.0, (0.57 - l) * 10.0), fs);
        else
            m *= slowRelease;
        l += m;
        const float lit = lightCurve.overshoot(static_cast<float>(l));
        lightRow[i] = lit;
        if (lit <= 0.0f)
            r = kDarkOhms;
        else
        {
            // The sign is handled apart because a negative base with exponent 1.5 yields NaN. The
            // curve meets the dark value at 0 and passes 1000 ohms at 1; light 0.5 gives about
            // 11.5 kohm.
            const double t = lit < 1.0f ? std::pow(1.0 - lit, 1.5) : -std::pow(lit - 1.0, 1.5);
            r = 1000.0 * std::pow(1000.0, t);
        }
    }
    // The floor keeps a decaying light out of the denormal range. A NaN fails the comparison and
    // is stored, so isFinite() can still report it.
    light = std::max(l, kLightFloor);
    resistance = static_cast<float>(r);

    // The meter samples only the first gain of the block. Deeper reduction is followed at a fixed
    // rate without overshooting, recovery exponentially.
    const float f = 20.0f * std::log10(gain[0]);
    if (meterState > f)
        meterState = std::max(meterState - meterFall, f);
    else
        meterState += (f - meterState) * meterRise;
    meterDb = meterState;

    // The highs above 2500 Hz follow the light: at light 0.5, model 1 adds 0.375 of them and model
    // 0 removes 0.275, before the cell gain.
    blockScale(lightRow, hfLightAmount);
    for (int c = 0; c < (stereo ? 2 : 1); ++c)
    {
        SampleBlock highs;
        hfHighpass[c].process(highs, inputs[c]);
        for (int i = 0; i < kBlockSize; ++i)
            outputs[c][i] = (inputs[c][i] + highs[i] * lightRow[i]) * gain[i] * o;
    }
}

// Only the displayed copy decays; the next process() overwrites it from meterState.
float OptoChannel::readGainReductionDb() noexcept
{
    const float value = meterDb;
    meterDb *= 0.96f;
    return value;
}

float OptoChannel::readHarmonicsDb() noexcept
{
    harmonicsLevel_ *= 0.98f;
    return harmonicsLevel_ < 1e-5f ? -1000.0f : 7.0f * std::log10(harmonicsLevel_);
}

// A NaN in the light feeds back into itself on every sample, so it lasts until reset().
bool OptoChannel::isFinite() const noexcept
{
    return std::isfinite(light) && std::isfinite(resistance) && std::isfinite(keyFilters[0].y1) &&
           std::isfinite(keyFilters[1].y1) && std::isfinite(harmonicsLevel_);
}
