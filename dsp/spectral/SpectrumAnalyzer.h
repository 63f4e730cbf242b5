#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/spectral/FFTransform.h"

#include <atomic>

/** Band levels in dB for a spectrum display on a logarithmic axis of 325
    positions. Blocks of one or two channels collect in a ring of 2048
    samples; every 1024 samples the latest 2048 are captured, windowed (raised
    cosine), transformed, and selected bins become band levels that fall back
    by 1.4 dB per analysis when the signal drops. The capture, the two
    transforms and the level pass fall into four different blocks so no block
    pays for more than one of them.

    Bands: every low bin whose display position lies at least two from the
    previous band gets a band of its own; above that, bands sit at every second
    position. Above 48 kHz the input is decimated by taking every second (or
    fourth) sample, without filtering, and the layout stays that of 44.1 kHz.

    pushBlock runs on the audio thread and allocates nothing. The display
    reads positions, levels and the ready flag from another thread without a
    lock; levels are relaxed atomics, so a read may see a partly updated list
    but never a torn value. */
class SpectrumAnalyzer
{
public:
    static constexpr int kFrameSize = 2048;
    static constexpr int kHop = 1024;
    static constexpr int kMaxBands = 325;
    static constexpr int kFirstBin = 1;
    static constexpr float kAnalysisRate = 44100.0f;

    explicit SpectrumAnalyzer(float topFrequency);

    void setSampleRate(float rate, int channels) noexcept;
    void reset() noexcept;
    /** One block per channel. */
    void pushBlock(const SampleBlock* blocks) noexcept;

    int bandCount() const noexcept { return bandCount_; }
    int position(int band) const noexcept { return positions_[band]; }
    int bin(int band) const noexcept { return bins_[band]; }
    float level(int band) const noexcept { return levels_[band].load(std::memory_order_relaxed); }
    int decimation() const noexcept { return decimation_; }

    bool isReady() const noexcept { return ready_.load(std::memory_order_acquire); }
    /** Reads the ready flag and clears it. */
    bool takeReady() noexcept { return ready_.exchange(false, std::memory_order_acq_rel); }

    bool decay = true;

private:
    void layoutBands_() noexcept;
    int displayPosition_(float frequency) const noexcept;
    void computeLevels_() noexcept;

    int channels_ = 2;
    float topFrequency_;
    int bandCount_ = 0;
    int writePosition_ = 0;
    int hopPosition_ = 0;
    FFTransform transform_;
    alignas(16) float rings_[2][kFrameSize];
    alignas(16) float frames_[2][kFrameSize];
    float window_[kFrameSize];
    int decimation_ = 1;
    int count_ = 1000;
    int positions_[kMaxBands] = {};
    std::atomic<float> levels_[kMaxBands];
    int bins_[kMaxBands] = {};
    std::atomic<bool> ready_{false};
};
