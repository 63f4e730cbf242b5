/*
 * Simulates a drum echo with four playback heads, using three HeadSets that each own a drum,
 * filters, wow oscillators and noise. Control rows for the top go to sets 0 and 1, those for the
 * bottom to set 2. For each block the input is compressed, recorded together with the previous
 * block's feedback and read back by moving heads; tone, equaliser and dry mix follow. Set 0 plays
 * the first output, while the second takes set 1 or set 2 according to stereoHideShow. Set 0 has
 * to run before set 1, which follows its oscillators.
 */
#include "dsp/models/BinsonEchorec.h"

#include "dsp/dynamics/LevelConversions.h"
#include "dsp/filters/FilterDesigns.h"
#include "dsp/maths/Decibels.h"
#include "dsp/models/ModelInfo.h"
#include "dsp/models/TapeNoiseLoop.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace
{
using PD = ParameterDescriptor;
using E = BinsonEchorec;

// The order must match the indices applyRow switches on. The four play and four record switches of
// a set have to stay in eight consecutive rows, because their mask bit is found by subtraction.
const ParameterDescriptor kParameters[E::kParameterCount] = {
    {PD::kLinear, -15.0f, 15.0f, 0, "In Level", "dB"},
    {PD::kLinear, 0.0f, 10.0f, 0, "Mix", nullptr},
    {PD::kLinear, -15.0f, 15.0f, 0, "Out Level", "dB"},
    {PD::kLogarithmic, 0.07f, 1.3f, 0, "Time", "s"},
    {PD::kStepped, 0.0f, 10.0f, 0, "sync_speed", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "sync_onoff", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "Feedback Top", nullptr},
    {PD::kStepped, 0.0f, 2.0f, 0, "Selector Top", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Play 1 Top", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Play 2 Top", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Play 3 Top", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Play 4 Top", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Rec 1 Top", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Rec 2 Top", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Rec 3 Top", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Rec 4 Top", nullptr},
    {PD::kLogarithmic, 0.5f, 2.0f, 0, "2nd Time Mult", "x"},
    {PD::kLinear, 0.0f, 10.0f, 0, "Feedback Bot", nullptr},
    {PD::kStepped, 0.0f, 2.0f, 0, "Selector Bot", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Play 1 Bot", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Play 2 Bot", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Play 3 Bot", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Play 4 Bot", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Rec 1 Bot", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Rec 2 Bot", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Rec 3 Bot", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Rec 4 Bot", nullptr},
    {PD::kLinear, -10.0f, 10.0f, 0, "Tone", nullptr},
    {PD::kStepped, 0.0f, 2.0f, 0, "Stereo Mode", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "Wow", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "EQon", nullptr},
    {PD::kLinear, -15.0f, 15.0f, 0, "EQ1 Gain", nullptr},
    {PD::kLogarithmic, 40.0f, 5000.0f, 0, "EQ1 Freq", nullptr},
    {PD::kLogarithmicWithEnds, 0.2f, 20.0f, 0, "EQ1 Q", nullptr},
    {PD::kLinear, -15.0f, 15.0f, 0, "EQ2 Gain", nullptr},
    {PD::kLogarithmic, 200.0f, 20000.0f, 0, "EQ2 Freq", nullptr},
    {PD::kLogarithmicWithEnds, 0.2f, 20.0f, 0, "EQ2 Q", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Stereo hide/show", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "Noise", nullptr},
};

// Fractions of a whole note by sync_speed.
const float kSyncFractions[11] = {1.0f / 16, 3.0f / 32, 1.0f / 12, 1.0f / 8, 3.0f / 16, 1.0f / 6,
                                  1.0f / 4,  3.0f / 8,  1.0f / 3,  1.0f / 2, 3.0f / 4};

constexpr int kDrumSamples = 262144;
// Head delays as shares of the period, the last head sitting at the full period: 0.4 s puts them
// near 0.104, 0.201, 0.298 and 0.4 s.
constexpr float kHeadFractions[E::kHeads] = {0.261f, 0.503f, 0.745f, 1.0f};
constexpr float kHeadGains[E::kHeads] = {0.95f, 0.97f, 1.02f, 1.0f};
constexpr float kHeadWow[E::kHeads] = {0.006f, 0.0045f, 0.0038f, 0.003f};
constexpr float kSlowWow = 0.01f;
constexpr float kWowReferencePeriod = 0.301f;

// The feedback share of each head by the number of heads that feed back.
float feedbackScale(int heads)
{
    // The shares add up to 1.1 for two heads and 1.2 for three or four, so the loop gain barely
    // rises as heads are added. The index must be 0 to 4.
    static constexpr float kScale[E::kHeads + 1] = {1.0f, 1.0f, 0.55f, 0.4f, 0.3f};
    return kScale[heads];
}

int countBits(int mask)
{
    int n = 0;
    for (int k = 0; k < E::kHeads; ++k)
        n += (mask >> k) & 1;
    return n;
}

void setMaskBit(int& mask, int bit, bool on)
{
    mask = on ? (mask | (1 << bit)) : (mask & ~(1 << bit));
}

float quadraticWow(float u)
{
    // Zero input gives zero, but the swing is lopsided: -1 gives -0.25 and +1 gives 0.75, so a
    // head strays further towards longer delays than shorter ones.
    const float x = u * 0.5f + 0.5f;
    return x * x - 0.25f;
}
} // namespace

BinsonEchorec::HeadSet::HeadSet() : drum(kDrumSamples)
{
    for (DelayLFO& o : oscillators)
        o.configure(3, 1.0f, 0.5f);
    inputLevel.setValue(1.0f);
    feedbackAmount.setValue(0.0f);
    tapeClipper.configure(1, 0.85f, -0.8f, 0.5f, -0.35f);
    downsampler.setFactor(2);
    recordMeter.setMode(1);
    recordMeter.setInputGainDb(-14.0f);
    recordMeter.setCeiling(0.0f);
    drum.clear();
}

void BinsonEchorec::HeadSet::prepare(float rate) noexcept
{
    sampleRate = rate;
    const float blockRate = rate / kBlockSize;
    for (DelayLFO& o : oscillators)
        o.setSampleRate(rate);
    feedbackFilter.sampleRate = rate;
    // 14450.9 / (s + 14450.9) x (0.5 s + 3141.5) / (s + 3141.5)
    feedbackFilter.designFromFirstOrder(0.0f, 14450.9f, 1.0f, 14450.9f, 0.5f, 3141.5f, 1.0f, 3141.5f);
    // The two shelves work as a pair around the tape clipper: treble enters it doubled and is
    // halved afterwards, so high frequencies saturate first without ending up louder.
    for (FirstOrderSection* s : {&recordHighpass, &preEmphasis, &deEmphasis, &playHighpass})
        s->sampleRate = rate;
    designFirstOrderHighpass(recordHighpass, 132.0f);
    designFirstOrderHighpass(playHighpass, 170.0f);
    designFirstOrderHighShelf(preEmphasis, 3000.0f, 2.0f);
    designFirstOrderHighShelf(deEmphasis, 3000.0f, 0.5f);
    for (FirstOrderSection& s : positionSmoothers)
    {
        // These smoothers take one sample per block, so they are designed for the block rate; the
        // audio rate would put their 2 Hz corner far too low.
        s.sampleRate = blockRate;
        s.designLowpass(2.0f);
    }
    // The length of one block in seconds, the unit of the head positions; process uses it to limit
    // how fast a head moves.
    maxStep = kBlockSize / rate;
    // Rates below a sixth of the loop's rate read it slower than real time, within the buffer.
    noiseRatio = std::min(kTapeNoiseLoopRate / rate, 6.0f);
    noiseReader.setRatio(noiseRatio);
    recordMeter.setSampleRate(rate);
}

void BinsonEchorec::HeadSet::placeHeadsAtNominal_() noexcept
{
    // Equal past input and output put a lowpass at rest on that value, so the smoother does not
    // glide in from zero. Read positions are delays in samples with 13 fractional bits, hence the
    // factor 8192.
    for (int k = 0; k < kHeads; ++k)
    {
        currentPositions[k] = nominalPositions[k];
        positionSmoothers[k].x1 = positionSmoothers[k].y1 = nominalPositions[k];
        readPositions[k] = static_cast<int>(nominalPositions[k] * sampleRate * 8192.0f);
    }
}

void BinsonEchorec::HeadSet::reset() noexcept
{
    feedbackFilter.reset();
    for (FirstOrderSection* s : {&recordHighpass, &preEmphasis, &deEmphasis, &playHighpass})
        s->reset();
    upsampler = Interpolator4Tap{};
    downsampler.reset();
    recordMeter.reset();
    drum.clear();
    // Only the phase is taken from a newly made oscillator; the configuration and rates set
    // earlier stay as they are.
    const DelayLFO fresh;
    for (int i = 0; i < 2; ++i)
    {
        oscillators[i].phase = fresh.phase;
        oscillatorOutputs[i] = 0.0f;
    }
    placeHeadsAtNominal_();
    noiseReader.reset(0.0f);
    noiseReader.setRatio(noiseRatio);
    noiseIndex = 0;
    std::fill(std::begin(noiseBuffer), std::end(noiseBuffer), 0.0f);
}

void BinsonEchorec::HeadSet::setPeriod(float seconds) noexcept
{
    period = std::clamp(seconds, kShortestPeriod, kLongestPeriod);
    for (int k = 0; k < kHeads; ++k)
        nominalPositions[k] = kHeadFractions[k] * period;
    // Until the first block has run the heads can jump to their places. After that process moves
    // them gradually, so a time change bends the pitch instead of clicking.
    if (!running)
        placeHeadsAtNominal_();
    // Wow slows down with longer periods by a square root: four times the period halves both
    // oscillator rates. At the reference period they are 0.92 and 2.
    const float speed = std::sqrt(kWowReferencePeriod / period);
    oscillators[0].setRate(0.92f * speed);
    oscillators[1].setRate(2.0f * speed);
}

void BinsonEchorec::HeadSet::addNoise_(SampleBlock& record) noexcept
{
    // This has to come first, since it sets how many loop samples the block will consume at the
    // current ratio.
    noiseReader.prepareBlock();
    const int count = noiseReader.consumed;
    const float scale = noiseLevel * (1.0f / 32768.0f);
    // New samples go in after the first four entries, which this method leaves alone. noiseIndex
    // carries on from block to block and wraps, so the loop plays on without a gap.
    float* fresh = noiseBuffer + 4;
    for (int n = 0; n < count; ++n)
    {
        fresh[n] = static_cast<float>(kTapeNoiseLoop[noiseIndex]) * scale;
        if (++noiseIndex == kTapeNoiseLoopLength)
            noiseIndex = 0;
    }
    SampleBlock noise;
    noiseReader.processBlock(noise, noiseBuffer);
    blockAdd(record, noise);
}

// The feedback block works in both directions: on entry it holds what the heads fed back during
// the previous block, and on return what they feed back now. It is therefore used before it is
// cleared.
void BinsonEchorec::HeadSet::process(SampleBlock& out, const SampleBlock& in, SampleBlock& feedback,
                                     float override1, float override2, bool on) noexcept
{
    running = true;
    SampleBlock record;
    // During start-up silence is recorded in place of input and feedback, and the level and
    // feedback smoothers stand still.
    if (startUpCount > 0)
    {
        startUpCount -= kBlockSize;
        record.fill(SampleBlock::kFillZeros);
    }
    else
    {
        const float amount = feedbackAmount.smoothTowards();
        // The offset leaves some feedback even at a control setting of 0. Switched on, the gain
        // runs from 0.15 to 1.65; switched off, from 0.05 to 0.55, so the remaining echoes fade
        // sooner.
        blockScaleInto(record, feedback, (amount + 0.1f) * (on ? 1.5f : 0.5f));
        feedbackFilter.processBlock(record);
        blockMultiplyAdd(record, in, inputLevel.smoothTowards());
    }
    recordHighpass.processBlock(record);
    // Metering comes before the noise is added, so tape noise does not show on the meter.
    recordMeter.processBlock(record);
    if (on && noiseLevel > 0.0f)
        addNoise_(record);

    preEmphasis.processBlock(record);
    // The clipper and the polynomial create new harmonics, so both run at twice the rate to reduce
    // aliasing.
    upsampler.upsample2x(oversampled, record);
    tapeClipper.process(oversampled, 2 * kBlockSize);
    // Adds mostly even harmonics by treating the two signs differently: 0.5 becomes about 0.573
    // and -0.5 about -0.447. The offset this causes is removed by the play highpass below.
    for (float& x : oversampled)
        x += 2.0f * x * x * (0.005f * x * x + 0.04f * x + 0.125f);
    downsampler.down.downsample2x(record, oversampled);
    playHighpass.processBlock(record);
    deEmphasis.processBlock(record);
    // keeps the silent tail of the loop out of subnormal numbers
    blockAdd(record, denormalNoiseBlock);

    // kSwell plays all four heads whatever the play switches say, and kEcho feeds none back
    // whatever the record switches say. The remaining position obeys both masks.
    const int plays = selector == kSwell ? 0xF : playMask;
    const int feeds = selector == kEcho ? 0 : recordMask;
    const float share = feedbackScale(countBits(feeds));

    drum.writeBlock(record);
    out.fill(SampleBlock::kFillZeros);
    feedback.fill(SampleBlock::kFillZeros);

    // Both oscillators advance even when overridden, so their own phase keeps running. Their
    // outputs are stored because the caller passes those of set 0 to set 1.
    oscillatorOutputs[0] = oscillators[0].update();
    oscillatorOutputs[1] = oscillators[1].update();
    const float u1 = override1 != kNoOverride ? override1 : oscillatorOutputs[0];
    const float u2 = override2 != kNoOverride ? override2 : oscillatorOutputs[1];
    const float slow = quadraticWow(u1) * kSlowWow;
    const float fast = quadraticWow(u2);
    // The limit keeps the read inside the drum and the fixed-point position inside an int: 262144
    // samples times 8192 would be 2^31, one more than an int can hold.
    const float longestDelay = static_cast<float>(drum.size() - 2 * kBlockSize);

    for (int k = 0; k < kHeads; ++k)
    {
        // With both oscillators at +1 and full wow, the first head moves out by 0.75 x 0.006 +
        // 0.75 x 0.01, or 1.2 percent of its delay.
        const float target = nominalPositions[k] * (1.0f + (fast * kHeadWow[k] + slow) * wow);
        // A delay growing by one block length per block makes the read point stand still, so that
        // is the outward limit and the drum never plays backwards from this step. Inward the limit
        // is three block lengths, which reads at four times normal speed.
        if (target > currentPositions[k] + maxStep)
            currentPositions[k] += maxStep;
        else
            currentPositions[k] = std::max(currentPositions[k] - 3.0f * maxStep, target);
        const float smoothed = positionSmoothers[k].processSample(currentPositions[k]);
        const float delay = std::min(smoothed * sampleRate, longestDelay);
        const bool playing = (plays >> k) & 1;
        const bool feeding = (feeds >> k) & 1;
        // An idle head skips the read but keeps its position up to date, so switching it on again
        // does not sweep across the drum from an old place.
        if (!playing && !feeding)
        {
            readPositions[k] = static_cast<int>(delay * 8192.0f);
            continue;
        }
        SampleBlock head;
        // The read starts where the last block's ended, and the returned position is the start for
        // the next one, which keeps consecutive blocks joined.
        readPositions[k] = drum.readBlockModulated(head, readPositions[k], delay, kHeadGains[k]);
        if (playing)
            blockAdd(out, head);
        if (feeding)
            blockMultiplyAdd(feedback, head, share);
    }
}

bool BinsonEchorec::HeadSet::isFinite() const noexcept
{
    // One sum is enough because infinities and NaN survive addition. It covers the filter memories
    // of the record path and the last oversampled sample; the drum itself is not scanned.
    return std::isfinite(feedbackFilter.y1 + recordHighpass.y1 + preEmphasis.y1 + deEmphasis.y1 +
                         playHighpass.y1 + upsampler.history[2] + oversampled[2 * kBlockSize - 1]);
}

BinsonEchorec::BinsonEchorec()
    : TableModel(kParameters, kParameterCount, model_class::kDefaultClass, true, WhenOff::kRunsOn)
{
    mix.setValue(0.2f);
    outLevel.setValue(1.0f);
    zeroBlock.fill(SampleBlock::kFillZeros);
    for (SampleBlock& b : feedbackBlocks)
        b.fill(SampleBlock::kFillZeros);
    prepare(44100.0f, 2, 2);
    reset();
    // These fixed settings give 9 dB of drive, -4 dB of output and, for a ratio of 3, a slope of
    // -2.2. They are made before the compressor's first block, so its gains take them at once.
    inputCompressor.setParameter(AltecCompr::kSustain, 9.0f, false);
    inputCompressor.setParameter(AltecCompr::kRelease, 1.0f, false);
    inputCompressor.setParameter(AltecCompr::kRatio, 3.0f, false);
    inputCompressor.setParameter(AltecCompr::kLevel, -4.0f, false);
}

std::unique_ptr<TEffect> BinsonEchorec::create()
{
    return std::make_unique<BinsonEchorec>();
}

const ParameterDescriptor* BinsonEchorec::parameterTable()
{
    return kParameters;
}

void BinsonEchorec::reset()
{
    inputCompressor.reset();
    for (int c = 0; c < kMaxChannels; ++c)
    {
        tone[c].reset();
        eq1[c].reset();
        eq2[c].reset();
        feedbackBlocks[c].fill(SampleBlock::kFillZeros);
    }
    for (HeadSet& set : sets)
        set.reset();
}

void BinsonEchorec::prepare(float rate, int inputs, int outputs)
{
    sampleRate = rate;
    numInputs = std::clamp(inputs, 1, kMaxChannels);
    // An output count of 0 or less means as many outputs as inputs.
    numOutputs = std::clamp(outputs > 0 ? outputs : inputs, 1, kMaxChannels);
    inputCompressor.prepare(rate, numInputs, numInputs);
    for (HeadSet& set : sets)
        set.prepare(rate);
    for (int c = 0; c < kMaxChannels; ++c)
    {
        tone[c].sampleRate = rate;
        eq1[c].sampleRate = eq2[c].sampleRate = rate;
    }
    // The designs and head positions depend on the sample rates assigned above, so they must be
    // recomputed last.
    designTone_();
    recomputeTimes_();
    designEq_();
}

float BinsonEchorec::applyRow(int index, float value, float normalised)
{
    // controls of the bottom set, or of the top set and its copy
    const bool bottom = index >= kFeedbackBottom && index < kTone;
    auto forEach = [&](auto apply)
    {
        if (bottom)
            apply(sets[2]);
        else
        {
            apply(sets[0]);
            apply(sets[1]);
        }
    };

    switch (index)
    {
    case kInLevel:
        for (HeadSet& s : sets)
            s.inputLevel.setValue(decibelsToGain(value));
        break;
    case kMix:
        mix.setValue(normalised);
        break;
    case kOutLevel:
        outLevel.setValue(decibelsToGain(value));
        break;
    case kTime:
        time = value;
        recomputeTimes_();
        break;
    case kSyncSpeed:
        // The clamp guards the table index against a value outside the eleven entries.
        syncFraction = kSyncFractions[std::clamp(static_cast<int>(value), 0, 10)];
        recomputeTimes_();
        break;
    case kSyncOn:
        syncOn = value > 0.5f;
        recomputeTimes_();
        break;
    case kSecondTimeMult:
        secondTimeMult = value;
        recomputeTimes_();
        break;
    case kFeedbackTop:
    case kFeedbackBottom:
        forEach([&](HeadSet& s) { s.feedbackAmount.setValue(normalised); });
        break;
    case kSelectorTop:
    case kSelectorBottom:
        forEach([&](HeadSet& s) { s.selector = static_cast<int>(value); });
        break;
    case kTone:
        toneAmount = normalised;
        designTone_();
        break;
    case kStereoMode:
        stereoMode = static_cast<int>(value);
        break;
    case kWow:
        // Squaring gives finer control at the low end, and the offset means wow is never fully
        // off: settings 0, 5 and 10 give 0.1, 0.325 and 1.
        for (HeadSet& s : sets)
            s.wow = 0.9f * normalised * normalised + 0.1f;
        break;
    case kEqOn:
        eqOn = value > 0.5f;
        designEq_();
        break;
    case kEq1Gain:
        eq1Gain = value;
        designEq_();
        break;
    case kEq1Freq:
        eq1Freq = value;
        designEq_();
        break;
    case kEq1Q:
        eq1Q = value;
        designEq_();
        break;
    case kEq2Gain:
        eq2Gain = value;
        designEq_();
        break;
    case kEq2Freq:
        eq2Freq = value;
        designEq_();
        break;
    case kEq2Q:
        eq2Q = value;
        designEq_();
        break;
    case kStereoHideShow:
    {
        const int shown = static_cast<int>(value);
        if (shown != stereoHideShow)
        {
            // The set about to be heard has not been processed while hidden, so its drum still
            // holds old sound. Clearing it stops that from playing; value 1 shows set 2, otherwise
            // set 1.
            sets[shown == 1 ? 2 : 1].reset();
            stereoHideShow = shown;
        }
        break;
    }
    case kNoise:
    {
        // Zero is a true off, which lets process skip the noise altogether. Above it the level
        // runs from -64 dB to -28 dB, with -46 dB at the middle.
        const float level = normalised == 0.0f ? 0.0f : decibelsToGain(36.0f * normalised - 64.0f);
        for (HeadSet& s : sets)
            s.noiseLevel = level;
        break;
    }
    default:
    {
        // the play and record switches
        const int first = bottom ? kPlay1Bottom : kPlay1Top;
        // Offsets 0 to 3 are play switches and 4 to 7 record switches. Rec 2 Top, for example,
        // lies five rows after Play 1 Top and so sets bit 1 of recordMask.
        const int offset = index - first;
        const bool on = value > 0.5f;
        if (offset < kHeads)
            forEach([&](HeadSet& s) { setMaskBit(s.playMask, offset, on); });
        else
            forEach([&](HeadSet& s) { setMaskBit(s.recordMask, offset - kHeads, on); });
        break;
    }
    }
    return normalised;
}

void BinsonEchorec::setTempo(float beatsPerMinute)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative tempos.
    // The previous tempo stays, and recomputeTimes_ can divide by it.
    if (!(beatsPerMinute > 0.0f) || !std::isfinite(beatsPerMinute))
        return;
    tempo_ = beatsPerMinute;
    recomputeTimes_();
}

void BinsonEchorec::recomputeTimes_()
{
    // A whole note of four beats lasts 240 / tempo seconds: at 120 beats per minute a fraction of
    // 1/8 gives 0.25 s.
    const float t = syncOn ? syncFraction * 240.0f / tempo_ : time;
    sets[0].setPeriod(t);
    sets[1].setPeriod(t);
    // The bottom set has its own upper limit, applied to the multiplied time before setPeriod
    // clamps it again.
    sets[2].setPeriod(std::min(kLongestBottomTime, t * secondTimeMult));
}

void BinsonEchorec::designTone_()
{
    // The shelf gain runs from -15 dB to -3 dB, with -9 dB at the middle of the control, so this
    // stage cuts treble at every setting.
    for (FirstOrderSection& s : tone)
        designFirstOrderHighShelf(s, 700.0f, decibelsToGain(12.0f * toneAmount - 15.0f));
}

void BinsonEchorec::designEq_()
{
    for (int c = 0; c < kMaxChannels; ++c)
    {
        if (!eqOn)
        {
            // The filters are still run while the equaliser is off, so they are made to pass the
            // signal unchanged.
            eq1[c].setIdentity();
            eq2[c].setIdentity();
            continue;
        }
        // Both ends of the Q control select another filter type: a shelf at 0.2 and a steep cut at
        // 20, with small margins for rounding. In the steep cut the gain control sets the damping
        // instead, from about 2.24 at -15 dB through 0.707 at 0 dB to 0.22 at +15 dB.
        const float steepDamping1 = 0.707f * std::pow(0.1f, eq1Gain / 30.0f);
        if (eq1Q < 0.20001f)
            designLowShelf(eq1[c], eq1Gain, eq1Freq, 0.7f, 0.7f);
        else if (eq1Q > 19.99999f)
            eq1[c].designHighpass(eq1Freq, steepDamping1);
        else
            designPeak(eq1[c], eq1Gain, eq1Freq, eq1Q);

        const float steepDamping2 = 0.707f * std::pow(0.1f, eq2Gain / 30.0f);
        if (eq2Q < 0.20001f)
            designHighShelf(eq2[c], eq2Gain, eq2Freq, 0.7f, 0.7f);
        else if (eq2Q > 19.99999f)
            eq2[c].designLowpass(eq2Freq, steepDamping2);
        else
            designPeak(eq2[c], eq2Gain, eq2Freq, eq2Q);
    }
}

// Outputs must not share memory with the inputs: the dry signal is read from the inputs after the
// heads have written the outputs.
void BinsonEchorec::process(SampleBlock* outputs, SampleBlock* inputs, int)
{
    const float c = mix.smoothTowards();
    const float h = outLevel.smoothTowards();

    SampleBlock compressed[kMaxChannels];
    // The compressor runs even while the echo is off, so its gain state follows the input and is
    // current when the echo is switched on.
    inputCompressor.process(compressed, inputs, 0);
    // switched off, the heads go on playing what the drum holds while only silence is recorded
    const bool on = enabled != 0;
    const SampleBlock& left = on ? compressed[0] : zeroBlock;
    const SampleBlock& right = on ? compressed[numInputs > 1 ? 1 : 0] : zeroBlock;

    if (numOutputs == 1)
        sets[0].process(outputs[0], left, feedbackBlocks[0], HeadSet::kNoOverride, HeadSet::kNoOverride, on);
    else
    {
        // At this point the blocks hold the previous block's feedback. Mode 1 exchanges them, so
        // echoes alternate between the sides; mode 2 gives both sides the sum at 0.55, which makes
        // two equal signals 1.1 times as loud.
        if (stereoMode == 1)
            std::swap(feedbackBlocks[0], feedbackBlocks[1]);
        else if (stereoMode == 2)
        {
            blockAdd(feedbackBlocks[0], feedbackBlocks[1]);
            blockScale(feedbackBlocks[0], 0.55f);
            blockCopy(feedbackBlocks[1], feedbackBlocks[0]);
        }
        sets[0].process(outputs[0], left, feedbackBlocks[0], HeadSet::kNoOverride, HeadSet::kNoOverride, on);
        if (stereoHideShow == 0)
            sets[1].process(outputs[1], right, feedbackBlocks[1], sets[0].oscillatorOutputs[0],
                            sets[0].oscillatorOutputs[1], on);
        else
            sets[2].process(outputs[1], right, feedbackBlocks[1], HeadSet::kNoOverride, HeadSet::kNoOverride,
                            on);
    }

    bool finite = true;
    for (const HeadSet& set : sets)
        finite = finite && set.isFinite();
    for (int ch = 0; ch < numOutputs; ++ch)
    {
        SampleBlock& out = outputs[ch];
        tone[ch].processBlock(out);
        eq1[ch].processBlock(out);
        eq2[ch].processBlock(out);
        finite = finite && std::isfinite(tone[ch].y1 + eq1[ch].y1 + eq2[ch].y1);
        // Only the echo path is compressed, toned and equalised; the dry part comes from the
        // untouched input. A mix of 0.2 gives 0.178 of echo and 0.8 of dry signal before the
        // output level.
        blockScale(out, 0.89f * c * h);
        blockMultiplyAdd(out, inputs[std::min(ch, numInputs - 1)], (1.0f - c) * h);
    }
    if (!finite)
    {
        // A non-finite input must not stay on the drums or in the filters.
        reset();
        for (int ch = 0; ch < numOutputs; ++ch)
            outputs[ch].fill(SampleBlock::kFillZeros);
    }
}

float BinsonEchorec::getMeterValue(int index)
{
    switch (index)
    {
    case 0:
    {
        float level = sets[0].recordMeter.level();
        // Set 1 counts only while it is the one being played; when hidden it is not processed and
        // its meter would show an old level.
        if (stereoHideShow == 0)
            level = std::max(level, sets[1].recordMeter.level());
        return levelToDb(level);
    }
    case 1:
        return sets[2].recordMeter.levelDb();
    default:
        return -1000.0f;
    }
}
