#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/models/SillanDetectorLaws.h"

/** The key detector of the vocal strip's de-box band and expander gate.

    The key is the sum of the channels (twice the channel when mono) through a unity-peak band-pass;
    its rectified envelope e follows with the attack and release coefficients, and a gain g(e) is
    smoothed into G, attacking when g falls below G. Envelope and G are held in double, so that a
    gain settling towards 1 reaches it instead of stalling a float step short. */
class SillanKeyFollower
{
public:
    /** Stores the rate and channel count (1 or 2), gives the key section the rate and recomputes the
        time coefficients; the key section keeps its design until designKey. */
    void prepare(float sampleRate, int channels) noexcept;
    void designKey(float frequencyHz) noexcept;
    /** Clears the key section and the envelope; G returns to 1. */
    void reset() noexcept;

    void setThresholdDb(float thresholdDb) noexcept;
    void setAttack(float seconds) noexcept;
    void setRelease(float seconds) noexcept;

    /** The band-passed key of one block per channel. */
    void filterKey(SampleBlock& key, const SampleBlock* in) noexcept;

    /** Rectifies the filtered key, follows it sample by sample and writes write(G) into each
        sample; gainOf(e, t, 1 / t) is the gain law. */
    template <typename GainLaw, typename Write>
    void follow(SampleBlock& key, GainLaw gainOf, Write write) noexcept
    {
        key.abs();
        double envelope = envelope_;
        double gain = gain_;
        for (int i = 0; i < kBlockSize; ++i)
        {
            const float k = key[i];
            envelope += (k - envelope) * (k > envelope ? attackCoefficient_ : releaseCoefficient_);
            const float g = gainOf(static_cast<float>(envelope), threshold_, inverseThreshold_);
            gain += (g - gain) * (g < gain ? attackCoefficient_ : releaseCoefficient_);
            key[i] = write(gain);
        }
        envelope_ = sillan_detector::flushed(envelope);
        gain_ = gain;
    }

    /** Flushes a vanishing G to 0 (for a gain law that reaches 0). */
    void flushGain() noexcept { gain_ = sillan_detector::flushed(gain_); }

    /** False once a non-finite value reached the key section, the envelope or G. */
    bool hasFiniteState() const noexcept { return std::isfinite(envelope_ + gain_ + key_.y1); }

    int channels() const noexcept { return channels_; }
    double gain() const noexcept { return gain_; }
    float threshold() const noexcept { return threshold_; }
    float attack() const noexcept { return attack_; }
    float release() const noexcept { return release_; }
    float attackCoefficient() const noexcept { return attackCoefficient_; }
    float releaseCoefficient() const noexcept { return releaseCoefficient_; }

private:
    void updateCoefficients_() noexcept;

    int channels_ = 1;
    float sampleRate_ = 44100.0f;
    ResonantBandpass key_;
    double envelope_ = 0.0;
    double gain_ = 1.0;
    float attack_ = 0.0f;
    float release_ = 0.0f;
    float attackCoefficient_ = 0.0f;
    float releaseCoefficient_ = 0.0f;
    float threshold_ = 1.0f;
    float inverseThreshold_ = 1.0f;
};
