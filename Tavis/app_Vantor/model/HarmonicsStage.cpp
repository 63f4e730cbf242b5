/*
 * Adds the residue of a soft clipper to each channel, between an emphasis and a de-emphasis
 * filter. prepare() stores the rate and calls setVoicing(), which designs channel 0 and copies the
 * settings to channel 1. process() runs two channels together and any other count one by one, with
 * the same order of steps. The sections carry the filter history from block to block, separately
 * for each channel.
 */
#include "Tavis/app_Vantor/model/HarmonicsStage.h"

#include "dsp/filters/DoubleDesigns.h"
#include "dsp/filters/SectionPairs.h"

#include "dsp/filters/FilterDesigns.h"
#include "dsp/utilities/InstructionSet.h"

#include <algorithm>

#include <cmath>

namespace
{
constexpr float kDriveLowpassDamping = 1.42f; // about Q 0.7
} // namespace

HarmonicsStage::HarmonicsStage()
{
    for (int c = 0; c < kMaxChannels; ++c)
    {
        preFilter[c].sampleRate = sampleRate;
        postFilter[c].sampleRate = sampleRate;
        driveLowpass[c].sampleRate = sampleRate;
        dcHighpass[c].sampleRate = sampleRate;
        // Until prepare() and setVoicing() design them, the sections pass their input unchanged.
        preFilter[c].setIdentity();
        postFilter[c].setIdentity();
        driveLowpass[c].setIdentity();
        dcHighpass[c].setIdentity();
    }
    reset();
    // The unequal limits make the even harmonics: t = 8 leaves a residue of -1, while t = -8
    // leaves about +1.33.
    clipper.configure(1, 16.0f, -12.0f, 0.0f, 0.0f);
}

void HarmonicsStage::prepare(float newSampleRate, int newChannels)
{
    sampleRate = newSampleRate;
    // Keeps the count within the arrays; with 0 channels process() does nothing.
    channels = std::clamp(newChannels, 0, kMaxChannels);
    // Channel 0 alone gets the rate for these three filters; the copies in setVoicing() bring
    // channel 1 into line.
    preFilter[0].setSampleRate(sampleRate);
    postFilter[0].setSampleRate(sampleRate);
    driveLowpass[0].sampleRate = sampleRate;
    for (auto& hp : dcHighpass)
    {
        hp.sampleRate = sampleRate;
        designFirstOrderHighpass(hp, kDcHighpassHz);
    }
    // The designs depend on the rate, so the current voicing is designed again.
    setVoicing(voicing);
}

void HarmonicsStage::setVoicing(int newVoicing)
{
    voicing = newVoicing;
    float lowpassHz = 3000.0f;
    switch (voicing)
    {
    case 1:
        designLowShelfD(preFilter[0], 4.0, 120.0, 0.7, 0.7);
        // The exact reciprocal of the shelf before it: the signal itself comes out flat, and only
        // the residue made in between keeps the shaping.
        designLowShelfD(postFilter[0], -4.0, 120.0, 0.7, 0.7);
        break;
    case 2:
        designPeakD(preFilter[0], 2.5, 65.0, 0.7);
        // These peaks do not quite cancel: about -0.7 dB remains on the signal around 64 Hz.
        designPeakD(postFilter[0], -3.2, 63.0, 0.6);
        break;
    case 4:
        designLowShelfD(preFilter[0], 5.0, 120.0, 0.7, 0.7);
        designLowShelfD(postFilter[0], -5.0, 120.0, 0.7, 0.7);
        lowpassHz = 2000.0f;
        break;
    default:
        preFilter[0].setIdentity();
        postFilter[0].setIdentity();
        break;
    }
    // Designed after the switch, since voicing 4 lowers the corner.
    driveLowpass[0].designLowpass(lowpassHz, kDriveLowpassDamping);

    for (int c = 1; c < kMaxChannels; ++c)
    {
        copySettings(preFilter[c], preFilter[0]);
        copySettings(postFilter[c], postFilter[0]);
        driveLowpass[c].copySettings(driveLowpass[0]);
    }
}

void HarmonicsStage::reset()
{
    for (int c = 0; c < kMaxChannels; ++c)
    {
        preFilter[c].reset();
        postFilter[c].reset();
        driveLowpass[c].reset();
        dcHighpass[c].reset();
    }
}

void HarmonicsStage::process(SampleBlock* channelBlocks, float drive)
{
    if (channels == 2)
    {
        processStereo_(channelBlocks[0], channelBlocks[1], drive);
        return;
    }

    for (int c = 0; c < channels; ++c)
    {
        SampleBlock& x = channelBlocks[c];
        processInPlace(preFilter[c], x.data());
        // The driven copy goes to the clipper while x keeps the emphasised signal for the sum. The
        // drive is not divided out again, so below the knees the residue grows with its square.
        work[c] = x * drive;
        driveLowpass[c].processBlock(work[c]);
        // Leaves the residue S(t) - t in work, not the clipped signal.
        clipper.processBlock(work[c]);
        // The uneven clipper produces an offset, which has to go before the residue is added;
        // filtering after the sum would also cut the signal's own lowest bass.
        dcHighpass[c].processBlock(work[c]);
        x += work[c];
        processInPlace(postFilter[c], x.data());
    }
}

void HarmonicsStage::processStereo_(SampleBlock& left, SampleBlock& right, float drive)
{
    if (instruction_set::usesAvx2())
        processStereoAvx2_(left, right, drive);
    else
        processStereoBody_(left, right, drive);
}

// Holds no processing of its own: a change to the chain belongs in the shared body, so that both
// forms stay alike.
VANTOR_AVX2_FORM void HarmonicsStage::processStereoAvx2_(SampleBlock& left, SampleBlock& right, float drive)
{
    processStereoBody_(left, right, drive);
}

void HarmonicsStage::processStereoBody_(SampleBlock& left, SampleBlock& right, float drive)
{
#if defined(__SSE2__) || defined(_M_X64)
    // Both channels share one voicing: the chain runs on interleaved pairs,
    // the two channels in two lanes, in two passes of two recursions each so
    // that each pair of recursions overlaps (one pass over all of them runs
    // out of registers); the clipper between them shapes four samples at once.
    alignas(16) float pairs[2 * kBlockSize];
    alignas(16) float removed[2 * kBlockSize];
    interleavePair(pairs, left.data(), right.data());

    // the emphasis and the drive low-pass in one pass
    BiquadPairLanes<DoublePairLanes, BiquadSectionD> pre(preFilter[0], preFilter[1]);
    BiquadPairLanes<FloatPairLanes, BiquadSection> lowpass(driveLowpass[0], driveLowpass[1]);
    const __m128 gain = _mm_set1_ps(drive);
    // Each inner step takes one sample of both channels: 8 rounds of 4 steps cover a block of 32.
    for (int i = 0; i < 2 * kBlockSize; i += 8)
        for (int k = 0; k < 8; k += 2)
        {
            const __m128 emphasised =
                DoublePairLanes::toSamples(pre.step(DoublePairLanes::loadPair(pairs + i + k)));
            // Overwrites the input with the emphasised signal, which the second pass needs for its
            // sum.
            FloatPairLanes::storePair(pairs + i + k, emphasised);
            FloatPairLanes::storePair(removed + i + k, lowpass.step(_mm_mul_ps(emphasised, gain)));
        }
    // The lanes hold the running history during the loop; without these stores the next block
    // would start from the old one and click.
    pre.store(preFilter[0], preFilter[1]);
    lowpass.store(driveLowpass[0], driveLowpass[1]);

    clipper.processBlock(removed);
    // The clipper's curve depends on the current sample alone, so interleaved data can pass
    // through it as two ordinary blocks: the first holds samples 0 to 15 of both channels, the
    // second 16 to 31.
    clipper.processBlock(removed + kBlockSize);

    // the high-pass, the sum and the de-emphasis in one pass
    FirstOrderPairLanes highpass(dcHighpass[0], dcHighpass[1]);
    BiquadPairLanes<DoublePairLanes, BiquadSectionD> post(postFilter[0], postFilter[1]);
    for (int i = 0; i < 2 * kBlockSize; i += 8)
        for (int k = 0; k < 8; k += 2)
        {
            const __m128 highpassed = highpass.step(FloatPairLanes::loadPair(removed + i + k));
            const __m128 sum = _mm_add_ps(FloatPairLanes::loadPair(pairs + i + k), highpassed);
            DoublePairLanes::storePair(pairs + i + k, post.step(DoublePairLanes::fromSamples(sum)));
        }
    highpass.store(dcHighpass[0], dcHighpass[1]);
    post.store(postFilter[0], postFilter[1]);
    deinterleavePair(left.data(), right.data(), pairs);
#else
    // The same chain without SSE2; a change to the order of steps above has to be made here too.
    processBiquadPair(preFilter[0], preFilter[1], left, right);
    work[0] = left * drive;
    work[1] = right * drive;
    processBiquadPair(driveLowpass[0], driveLowpass[1], work[0], work[1]);
    clipper.processBlock(work[0]);
    clipper.processBlock(work[1]);
    processFirstOrderPair(dcHighpass[0], dcHighpass[1], work[0].data(), work[1].data());
    left += work[0];
    right += work[1];
    processBiquadPair(postFilter[0], postFilter[1], left, right);
#endif
}
