#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/dynamics/LevelConversions.h"

/** A block-peak follower: jumps up to a new peak (limited to 1.4) and falls
    by a fixed factor per block, 2.7185^(-32 / (decayTime * sampleRate)).
    The level never falls below 1e-6 once a block has been processed. */
class PeakMeter
{
public:
    PeakMeter() noexcept;

    /** Recomputes the decay from the stored time; changes of 1 Hz or less are
        ignored. */
    void setSampleRate(float rate) noexcept;
    void setTime(float seconds) noexcept;

    void processBlock(const SampleBlock& block, float gain) noexcept;
    void decay() noexcept;
    void reset() noexcept { level_ = 0.0f; }

    float level() const noexcept { return level_; }
    float levelDb() const noexcept { return levelToDb(level_); }
    float decayCoefficient() const noexcept { return decayCoefficient_; }

private:
    float sampleRate_ = 1.0f;
    float level_ = 0.0f;
    float decayTime_ = 0.15f;
    float decayCoefficient_ = 0.0f;
};
