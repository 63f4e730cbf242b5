/*
 * Collects samples in one ring per channel and turns them into display levels in steps driven by
 * count_, the number of blocks since the last capture. pushBlock copies the rings into frames_ at
 * each hop, transforms one frame at block 4 and the other at block 8, and computes the levels at
 * block 12. A hop takes at least 32 blocks, so the frames are finished with before the next
 * capture overwrites them. layoutBands_ decides beforehand which bin feeds each band.
 */
#include "dsp/spectral/SpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr int kRingMask = SpectrumAnalyzer::kFrameSize - 1;
constexpr int kHopMask = SpectrumAnalyzer::kHop - 1;
constexpr float kLevelOffsetDb = 16.0f;
constexpr float kFallDb = 1.4f;

} // namespace

// The layout needs a top above the first bin and below half the analysis rate.
SpectrumAnalyzer::SpectrumAnalyzer(float topFrequency)
    : topFrequency_(std::clamp(topFrequency, 4.0f * kAnalysisRate / kFrameSize, 0.5f * kAnalysisRate)),
      transform_(kFrameSize)
{
    for (int i = 0; i < kHop; ++i)
    {
        const float w = 0.5f * (1.0f + std::cos(static_cast<float>(i) * 3.1415f / static_cast<float>(kHop)));
        window_[kHop - 1 - i] = w;
        window_[kHop + i] = w;
    }
    for (auto& level : levels_)
        level.store(-1000.0f, std::memory_order_relaxed);
    std::memset(frames_, 0, sizeof(frames_));
    setSampleRate(44100.0f, 2);
    reset();
}

void SpectrumAnalyzer::setSampleRate(float rate, int channels) noexcept
{
    channels_ = std::clamp(channels, 1, 2);
    decimation_ = 1;
    // 48000 Hz passes unchanged; 96000 Hz is halved once and gives a decimation of 2.
    while (rate > 48000.0f)
    {
        rate *= 0.5f;
        decimation_ *= 2;
    }
    layoutBands_();
}

void SpectrumAnalyzer::reset() noexcept
{
    std::memset(rings_, 0, sizeof(rings_));
    // Starts past 12 so that no transform or level pass runs before the first capture sets the
    // count to 0.
    count_ = 1000;
    writePosition_ = 0;
    hopPosition_ = 0;
    ready_.store(false, std::memory_order_release);
    for (auto& level : levels_)
        level.store(-1000.0f, std::memory_order_relaxed);
}

// Maps the first bin to 0 and topFrequency_ to kMaxBands on a logarithmic axis, truncating to
// whole positions. With a top of 20000 Hz, bin 2 lands on 32 and bin 3 on 52.
int SpectrumAnalyzer::displayPosition_(float frequency) const noexcept
{
    const float lowest = static_cast<float>(kFirstBin) * kAnalysisRate / kFrameSize;
    return static_cast<int>(static_cast<float>(kMaxBands) * std::log((frequency + 0.001f) / lowest) /
                            std::log(topFrequency_ / lowest));
}

void SpectrumAnalyzer::layoutBands_() noexcept
{
    const float binHz = kAnalysisRate / kFrameSize;
    const float lowest = static_cast<float>(kFirstBin) * binHz;
    int count = 0;
    int bin = kFirstBin;
    int h = displayPosition_(lowest);
    positions_[count] = h;
    bins_[count++] = bin;
    while (count < kMaxBands)
    {
        ++bin;
        const int t = displayPosition_(static_cast<float>(bin) * binHz);
        // Bins crowd together as the frequency rises; from the first one less than two positions
        // on, the loop below works the other way, from position to bin.
        if (t - h < 2)
            break;
        h = t;
        positions_[count] = h;
        bins_[count++] = bin;
    }
    const float span = topFrequency_ / lowest;
    for (int p = h + 2; p < kMaxBands && count < kMaxBands; p += 2)
    {
        positions_[count] = p;
        const float f = std::pow(span, static_cast<float>(p) / kMaxBands) * lowest;
        // The cap keeps 2 * k + 1 in computeLevels_ inside the frame.
        bins_[count++] = std::min(static_cast<int>(f / binHz), kFrameSize / 2 - 1);
    }
    bandCount_ = count;
}

void SpectrumAnalyzer::pushBlock(const SampleBlock* blocks) noexcept
{
    const int step = decimation_ == 1 ? 1 : decimation_ == 2 ? 2 : 4;
    const int taken = kBlockSize / step;
    for (int ch = 0; ch < channels_; ++ch)
        for (int i = 0; i < taken; ++i)
            rings_[ch][(writePosition_ + i) & kRingMask] = blocks[ch][i * step];
    writePosition_ = (writePosition_ + taken) & kRingMask;
    hopPosition_ = (hopPosition_ + taken) & kHopMask;
    ++count_;

    if (hopPosition_ == 0)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            // writePosition_ names the oldest sample, so the two copies unroll the ring into time
            // order.
            const int first = kFrameSize - writePosition_;
            std::memcpy(frames_[ch], rings_[ch] + writePosition_, sizeof(float) * static_cast<size_t>(first));
            std::memcpy(frames_[ch] + first, rings_[ch], sizeof(float) * static_cast<size_t>(writePosition_));
        }
        count_ = 0;
        return;
    }
    switch (count_)
    {
    case 4:
    case 8:
    {
        float* frame = frames_[count_ == 4 ? 0 : 1];
        for (int i = 0; i < kFrameSize; ++i)
            frame[i] *= window_[i];
        transform_.forward(frame);
        break;
    }
    case 12:
        computeLevels_();
        break;
    default:
        break;
    }
}

void SpectrumAnalyzer::computeLevels_() noexcept
{
    for (int j = 0; j < bandCount_; ++j)
    {
        const int k = bins_[j];
        // Bin k lies at 2k and 2k + 1 in the packed spectrum. The channels' powers are added, so
        // equal signals in both read about 3 dB above one alone.
        float power = frames_[0][2 * k] * frames_[0][2 * k] + frames_[0][2 * k + 1] * frames_[0][2 * k + 1];
        if (channels_ > 1)
            power += frames_[1][2 * k] * frames_[1][2 * k] + frames_[1][2 * k + 1] * frames_[1][2 * k + 1];
        const float fresh = 10.0f * std::log10(power) - kLevelOffsetDb;
        const float stored = levels_[j].load(std::memory_order_relaxed);
        // Rises are taken at once, falls go in fixed steps: a stored -20 dB with a fresh -50 dB
        // becomes -21.4 dB. Writing the test as a negation sends a NaN down the falling branch as
        // well.
        levels_[j].store(decay && !(fresh > stored) ? stored - kFallDb : fresh, std::memory_order_relaxed);
    }
    // The release store comes after the levels, so a reader that sees the flag through an acquire
    // load also sees this pass's levels.
    ready_.store(true, std::memory_order_release);
}
