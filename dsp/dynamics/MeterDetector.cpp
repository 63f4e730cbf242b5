/*
 * Turns sample blocks into a meter level in two stages: the followers move envelope_ once per
 * sample, then finishBlock_ floors it and steps the smoother once to give level_. The single,
 * stereo and four-meter routes and the silent-block decays end in finishBlock_, whereas decayFor
 * and reset write the state directly. The vector code repeats follow_ lane by lane, so a change to
 * one must also be made in the other.
 */
#include "dsp/dynamics/MeterDetector.h"

#include "dsp/maths/Decibels.h"
#include "dsp/utilities/InstructionSet.h"

#include <cmath>

#include <emmintrin.h>

namespace
{
constexpr float kEnvelopeFloor = 1e-6f;
constexpr float kReferenceGain = 4.05f;

/** One value of each of four meters as the lanes of a vector, gathered in registers. */
template <typename Value> __m128 gatherLanes(MeterDetector* const* meters, Value value) noexcept
{
    // Lane m belongs to meters[m], the order in which the results are stored back.
    return _mm_setr_ps(value(*meters[0]), value(*meters[1]), value(*meters[2]), value(*meters[3]));
}
} // namespace

MeterDetector::MeterDetector() noexcept
{
    setSampleRate(44100.0f);
    setMode(0);
    reset();
    calibrationGain_ = kReferenceGain;
    fastGain_ = 5.2f;
    ceiling_ = 2.0f;
}

void MeterDetector::setSampleRate(float rate) noexcept
{
    if (std::fabs(sampleRate_ - rate) <= 1.0f)
        return;
    sampleRate_ = rate;
    // The smoother steps once per 32 samples, so its own rate is rate / 32, or 1378.125 Hz at
    // 44100. It is set first because setAttack then redesigns the low-pass.
    smoother_.sampleRate = rate * 0.03125f;
    setAttack(attackTime_);
    setRelease(releaseTime_);
}

void MeterDetector::setAttack(float seconds) noexcept
{
    attackTime_ = seconds;
    attackCoefficient_ = followerCoefficient(seconds, sampleRate_);
    smoother_.designLowpass(1.0f / (2.5f * seconds));
}

void MeterDetector::setRelease(float seconds) noexcept
{
    releaseTime_ = seconds;
    releaseCoefficient_ = followerCoefficient(seconds, sampleRate_);
}

void MeterDetector::setMode(int mode) noexcept
{
    mode_ = mode;
    // Replaces the times set earlier through setAttack or setRelease.
    setAttack(mode != 0 ? 0.0014f : 0.023f);
    setRelease(0.67f);
}

void MeterDetector::setCalibration(float dBFS) noexcept
{
    // A calibration of -14 gives 4.05 again; -18 gives 4 dB more, about 6.42.
    calibrationGain_ = decibelsToGain(-14.0f - dBFS) * kReferenceGain;
}

void MeterDetector::setCeiling(float gainDb) noexcept
{
    ceiling_ = decibelsToGain(gainDb);
}

void MeterDetector::setInputGainDb(float gainDb) noexcept
{
    inputGain_ = decibelsToGain(gainDb);
}

float MeterDetector::follow_(float envelope, float x) const noexcept
{
    if (x > envelope)
    {
        envelope += (x - envelope) * attackCoefficient_;
        // The ceiling limits only a rise: after setCeiling lowers it, a higher envelope stays
        // above it until it releases or rises again.
        return envelope > ceiling_ ? ceiling_ : envelope;
    }
    return envelope * (1.0f - releaseCoefficient_);
}

void MeterDetector::finishBlock_(float envelope) noexcept
{
    envelope_ = envelope < kEnvelopeFloor ? kEnvelopeFloor : envelope;
    level_ = smoother_.processSample(envelope_);
}

float MeterDetector::processBlock(const float* samples) noexcept
{
    const float gain = (mode_ == 0 ? calibrationGain_ : fastGain_) * inputGain_;
    float envelope = envelope_;
    for (int i = 0; i < kBlockSize; ++i)
        envelope = follow_(envelope, std::fabs(samples[i]) * gain);
    finishBlock_(envelope);
    return level_;
}

void MeterDetector::processFourBlocks(MeterDetector* const* meters, const float* const* samples) noexcept
{
    if (instruction_set::usesAvx2())
        processFourBlocksAvx2_(meters, samples);
    else
        processFourBlocksBody_(meters, samples);
}

VANTOR_AVX2_FORM void MeterDetector::processFourBlocksAvx2_(MeterDetector* const* meters,
                                                            const float* const* samples) noexcept
{
    processFourBlocksBody_(meters, samples);
}

void MeterDetector::processFourBlocksBody_(MeterDetector* const* meters, const float* const* samples) noexcept
{
    auto lanes = [meters](auto value) { return gatherLanes(meters, value); };
    // The meters' values are read once before the loop and written back once after it, so the four
    // meters must be distinct: one listed twice would not follow its two blocks in turn.
    const __m128 g = lanes([](const MeterDetector& m)
                           { return (m.mode_ == 0 ? m.calibrationGain_ : m.fastGain_) * m.inputGain_; });
    const __m128 a = lanes([](const MeterDetector& m) { return m.attackCoefficient_; });
    const __m128 k = lanes([](const MeterDetector& m) { return 1.0f - m.releaseCoefficient_; });
    const __m128 top = lanes([](const MeterDetector& m) { return m.ceiling_; });
    __m128 e = lanes([](const MeterDetector& m) { return m.envelope_; });
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));

    // As follow_: rising samples move by the attack and stop at the ceiling (min keeps a NaN
    // envelope as follow_ does), falling ones release.
    auto follow = [&](__m128 samplesOfEachMeter)
    {
        const __m128 x = _mm_mul_ps(_mm_and_ps(samplesOfEachMeter, magnitude), g);
        const __m128 rising = _mm_min_ps(top, _mm_add_ps(e, _mm_mul_ps(_mm_sub_ps(x, e), a)));
        const __m128 falling = _mm_mul_ps(e, k);
        const __m128 rises = _mm_cmpgt_ps(x, e);
        e = _mm_or_ps(_mm_and_ps(rises, rising), _mm_andnot_ps(rises, falling));
    };
    for (int i = 0; i < kBlockSize; i += 4)
    {
        __m128 r0 = _mm_loadu_ps(samples[0] + i);
        __m128 r1 = _mm_loadu_ps(samples[1] + i);
        __m128 r2 = _mm_loadu_ps(samples[2] + i);
        __m128 r3 = _mm_loadu_ps(samples[3] + i);
        // After the transpose r0 holds sample i of all four meters, r1 sample i + 1, and so on.
        // The follow calls must keep that order, since each starts from the envelope the previous
        // one left.
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        follow(r0);
        follow(r1);
        follow(r2);
        follow(r3);
    }
    alignas(16) float envelope[4];
    _mm_store_ps(envelope, e);
    for (int m = 0; m < 4; ++m)
        meters[m]->finishBlock_(envelope[m]);
}

void MeterDetector::decayFourBlocks(MeterDetector* const* meters) noexcept
{
    const __m128 k = gatherLanes(meters, [](const MeterDetector& m) { return 1.0f - m.releaseCoefficient_; });
    __m128 e = gatherLanes(meters, [](const MeterDetector& m) { return m.envelope_; });
    for (int i = 0; i < kBlockSize; ++i)
        e = _mm_mul_ps(e, k);
    alignas(16) float envelope[4];
    _mm_store_ps(envelope, e);
    for (int m = 0; m < 4; ++m)
        meters[m]->finishBlock_(envelope[m]);
}

float MeterDetector::processStereoBlock(const SampleBlock* blocks) noexcept
{
    // The 0.5 turns the sum into a mean: samples of 0.5 and 0.1 at a calibration gain of 4.05 and
    // input gain 1 give 0.6 * 4.05 * 0.5 = 1.215.
    const float gain = (mode_ == 0 ? calibrationGain_ : fastGain_) * inputGain_ * 0.5f;
    const float* left = blocks[0].data();
    const float* right = blocks[1].data();
    float envelope = envelope_;
    for (int i = 0; i < kBlockSize; ++i)
        envelope = follow_(envelope, (std::fabs(left[i]) + std::fabs(right[i])) * gain);
    finishBlock_(envelope);
    return level_;
}

void MeterDetector::decayBlock() noexcept
{
    const float keep = 1.0f - releaseCoefficient_;
    float envelope = envelope_;
    // Zero input cannot exceed a non-negative envelope, so in silence follow_ would take its
    // release branch for each sample; this loop is that branch alone.
    for (int i = 0; i < kBlockSize; ++i)
        envelope *= keep;
    finishBlock_(envelope);
}

void MeterDetector::decayFor(int milliseconds) noexcept
{
    // One exponential covers the whole span: 670 ms at a release of 0.67 s leaves about 36.8% of
    // the envelope.
    float envelope = envelope_ * std::exp(-(static_cast<float>(milliseconds) * 0.001f) / releaseTime_);
    if (envelope < kEnvelopeFloor)
        envelope = kEnvelopeFloor;
    envelope_ = envelope;
    smoother_.x1 = smoother_.y1 = level_ = envelope;
}

void MeterDetector::reset() noexcept
{
    level_ = kEnvelopeFloor;
    envelope_ = 0.0f;
    smoother_.reset();
}

float MeterDetector::levelDb() const noexcept
{
    // The envelope floor of 1e-6 lies under the 1e-4 limit in levelToDb, so a level resting there
    // reads -10000.
    return levelToDb(level_);
}
