#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/dynamics/LevelConversions.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/utilities/InstructionSet.h"

/** The ballistics of a calibrated level meter.

    A peak follower with per-sample attack and release (rectified input times
    a calibration gain, the rising branch capped at a ceiling) feeds a
    one-pole low-pass that runs once per block and gives the displayed level.
    Mode 0 (slow, 23 ms attack) uses the calibration gain, any other mode (fast,
    1.4 ms) the fixed gain 5.2; both release over 0.67 s. Time constants use
    1 - 2.7185^(-1 / (t * sampleRate)), the literal base being part of the
    calibrated ballistics. The envelope never falls below 1e-6, so silence
    keeps the state out of subnormal numbers. */
class MeterDetector
{
public:
    MeterDetector() noexcept;

    /** Recomputes every coefficient from the stored times; changes of 1 Hz
        or less are ignored. No state is reset. */
    void setSampleRate(float rate) noexcept;
    void setAttack(float seconds) noexcept;
    void setRelease(float seconds) noexcept;
    void setMode(int mode) noexcept;
    /** The level in dBFS that reads as the meter's reference: the gain is
        4.05 * 10^((-14 - dBFS) / 20). */
    void setCalibration(float dBFS) noexcept;
    void setCeiling(float gainDb) noexcept;
    void setInputGainDb(float gainDb) noexcept;

    /** Follows 32 samples; returns the new level. */
    float processBlock(const float* samples) noexcept;
    float processBlock(const SampleBlock& block) noexcept { return processBlock(block.data()); }
    /** Follows one 32-sample block on each of four meters at once, their
        envelopes side by side in one vector: the same as four processBlock
        calls, without waiting on one envelope at a time. */
    static void processFourBlocks(MeterDetector* const* meters, const float* const* samples) noexcept;
    /** Follows the mean of two channels' rectified samples; blocks[0] is the
        left channel and blocks[1] the right. */
    float processStereoBlock(const SampleBlock* blocks) noexcept;

    /** What one silent block does. */
    void decayBlock() noexcept;
    /** decayBlock on each of four meters at once, as processFourBlocks. */
    static void decayFourBlocks(MeterDetector* const* meters) noexcept;
    /** Jumps the release forward by the given time and sets the smoothed
        level to the envelope. */
    void decayFor(int milliseconds) noexcept;
    void reset() noexcept;

    float levelDb() const noexcept;
    float level() const noexcept { return level_; }
    float envelope() const noexcept { return envelope_; }
    float sampleRate() const noexcept { return sampleRate_; }
    int mode() const noexcept { return mode_; }
    float attackCoefficient() const noexcept { return attackCoefficient_; }
    float releaseCoefficient() const noexcept { return releaseCoefficient_; }
    float calibrationGain() const noexcept { return calibrationGain_; }
    float ceiling() const noexcept { return ceiling_; }
    const FirstOrderSection& smoother() const noexcept { return smoother_; }

private:
    static void processFourBlocksBody_(MeterDetector* const* meters, const float* const* samples) noexcept;
    VANTOR_AVX2_FORM static void processFourBlocksAvx2_(MeterDetector* const* meters,
                                                        const float* const* samples) noexcept;
    float follow_(float envelope, float x) const noexcept;
    void finishBlock_(float envelope) noexcept;

    float sampleRate_ = 1.0f;
    float envelope_ = 0.0f;
    float attackTime_ = 0.001f;
    float attackCoefficient_ = 0.0f;
    FirstOrderSection smoother_;
    float releaseTime_ = 0.1f;
    float releaseCoefficient_ = 0.0f;
    float level_ = 0.0f;
    int mode_ = 0;
    float calibrationGain_ = 4.05f;
    float fastGain_ = 5.2f;
    float ceiling_ = 2.0f;
    float inputGain_ = 1.0f;
};
